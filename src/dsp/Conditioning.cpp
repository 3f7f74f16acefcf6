#include "dsp/Conditioning.h"

#include <algorithm>

namespace sorvel::dsp {

namespace {
std::int32_t Room(std::span<double> re, std::span<double> im) {
  return static_cast<std::int32_t>(std::min({re.size(), im.size(), std::size_t{0x7fffffff}}));
}
}  // namespace

DcResult DcOffset(std::span<double> re, std::span<double> im, std::int32_t acquired, std::int32_t k) {
  DcResult r;
  if (acquired < k || k < 0) {
    r.status = Fail(Fault::DcOffset, k);
    return r;
  }
  const std::int32_t o = std::min(acquired, Room(re, im));
  double di = 0, dr = 0;
  for (std::int32_t i = std::max(0, o - k); i < o; ++i) {
    di = di + im[i] / k;
    dr = dr + re[i] / k;
  }
  for (std::int32_t i = 0; i < o; ++i) {
    im[i] -= di;
    re[i] -= dr;
  }
  r.offsetRe = dr;
  r.offsetIm = di;
  return r;
}

Status CutHead(std::span<double> re, std::span<double> im, std::int32_t points, std::int32_t i) {
  // Moving data to the right would read before the arrays.
  if (i < 0) return Fail(Fault::CutNegative, i);
  if (points < i) return Fail(Fault::CutTooMany, points);
  const std::int32_t n = std::min(points, Room(re, im));
  for (std::int32_t j = 0; j < n - i; ++j) {
    re[j] = re[j + i];
    im[j] = im[j + i];
  }
  for (std::int32_t j = std::max(0, n - i); j < n; ++j) {
    re[j] = 0;
    im[j] = 0;
  }
  return Ok();
}

Status ZeroFill(std::span<double> re, std::span<double> im, std::int32_t acquired, std::int32_t target) {
  if (target < 1 || target > Room(re, im)) return Fail(Fault::ZeroFillRange, target);
  for (std::int32_t i = std::max(0, acquired); i < target; ++i) {
    im[i] = 0;
    re[i] = 0;
  }
  return Ok();
}

Status CutEnd(std::span<double> re, std::span<double> im, std::int32_t points, std::int32_t target) {
  if (points < target) return Fail(Fault::CutEndTooLong, points);
  if (target < 1) return Fail(Fault::CutEndTooShort, target);
  const std::int32_t n = std::min(points, Room(re, im));
  for (std::int32_t i = target; i < n; ++i) {
    im[i] = 0;
    re[i] = 0;
  }
  return Ok();
}

}  // namespace sorvel::dsp
