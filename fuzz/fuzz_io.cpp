// One reader family alone, without the program around it: the input is a bundle (FuzzBundle.h)
// of a data set of the family named by SORVEL_FUZZ_FAMILY, written into a scratch folder and read
// into a value as the open command does, with a few further FIDs by number. The files must stay
// as they were, and what a read reports as sound must be a trace a spectrometer can write.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzBundle.h"
#include "io/Formats.h"
#include "io/Reader.h"

using namespace sorvel;
using namespace sorvel::fuzz;

namespace {

void CheckSound(const DataReader& r) {
  if (r.File_error) return;
  const DataSetValue& v = r.Out;
  if (r.Out.mask == ".2dp") return;
  if (v.points < 1 || v.points > MaxPoints || v.todat < 1 || !(v.fr >= 1e-3 && v.fr <= 1e9) ||
      !(v.obsrf >= 1e-3 && v.obsrf <= 1e6))
    Finding("a read reported as sound gave points " + std::to_string(v.points) + ", width " + std::to_string(v.fr) +
            ", frequency " + std::to_string(v.obsrf));
  if (v.sigr.size() < static_cast<std::size_t>(v.points) + 1 || v.sigi.size() < static_cast<std::size_t>(v.points) + 1)
    Finding("the buffers do not hold the points read");
  for (std::int32_t k = 1; k <= v.points; ++k)
    if (!std::isfinite(v.sigr[k]) || !std::isfinite(v.sigi[k])) Finding("a sound read holds values that are no numbers");
  if (v.vendorCentre && !std::isfinite(*v.vendorCentre)) Finding("the axis is no number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scratch scratch;
  static const auto kinds = FamilyKinds(SORVEL_FUZZ_FAMILY);
  static DataReader reader;
  const Bundle b = SplitBundle(std::string_view(reinterpret_cast<const char*>(data), size), kinds);
  const std::string path = scratch.Write(b);
  reader.Open(path);
  (void)WhatPathHolds(path);
  CheckSound(reader);
  if (!reader.File_error) {
    // The second, the last, one past the last and none; FID 1 was read by the open and a read
    // repeated on the same files finds nothing new, so each number is read once.
    const std::int32_t todat = reader.Out.todat;
    std::int32_t done[4];
    int count = 0;
    for (std::int32_t n : {2, todat, todat + 1, 0}) {
      if (n < 0 || n == 1 || std::find(done, done + count, n) != done + count) continue;
      done[count++] = n;
      reader.ReadFID(n);
      CheckSound(reader);
    }
  }
  scratch.CheckUntouched();
  return 0;
}
