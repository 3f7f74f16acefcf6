// One reader family, through the program's own open path: the input is a bundle (FuzzBundle.h)
// of a data set of the family named by SORVEL_FUZZ_FAMILY.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzApp.h"
#include "FuzzBundle.h"

using namespace sorvel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scratch scratch;
  static const auto kinds = FamilyKinds(SORVEL_FUZZ_FAMILY);
  const Bundle b = SplitBundle(std::string_view(reinterpret_cast<const char*>(data), size), kinds);
  const std::string path = scratch.Write(b);
  // One program for the whole run, as a user opens one file after another: a fresh one per
  // input would spend the run allocating its buffers.
  static FuzzApp f(scratch.Root() + "/sorvel");
  OpenTransformAndStep(f, path);
  scratch.CheckUntouched();
  return 0;
}
