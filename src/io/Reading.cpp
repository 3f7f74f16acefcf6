/*
 * Converts text and bytes the way the file readers need them: a lenient decimal parse, strict
 * conversions that throw ConvertError, helpers that shape values for messages, and byte-order
 * decoders for stored blocks. TextLines loads a whole text file once, refusing it by size before
 * reading, and then hands out lines by moving one offset through the loaded text; ReadByChars and
 * ReadLine differ only in how a CR LF pair is consumed. BinFile keeps one descriptor and the size
 * found at Open, and every ReadAt is checked against that size, so Open must succeed before any
 * read.
 */
#include "io/Reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "basics/Numbers.h"
#include "basics/TextFormat.h"
#include "basics/Files.h"
#include "basics/Paths.h"

namespace sorvel {

// ---------------------------------------------------------------- conversions

// Blanks, an optional sign, digits with at most one point, an optional exponent. The number is
// what precedes the first character that does not fit; the decimal point is always ".".
double Val(std::string_view text) {
  // The scan only finds where the number ends and from_chars converts that span, so "  -12.5e3xyz"
  // gives -12500, while "e5" or "." gives 0 because no digit was seen.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::size_t begin = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch >= '0' && ch <= '9') ++digits;
    else if (ch == '.' && !point) point = true;
    else break;
  }
  if (digits == 0) return 0.0;
  std::size_t end = i;
  // An exponent counts only when at least one digit follows it: in "3e" or "3e+" the end stays
  // after the 3, giving 3.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t expDigits = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++expDigits;
    if (expDigits > 0) end = j;
  }
  if (text[begin] == '+') ++begin;  // from_chars takes no plus sign
  double v = 0;
  auto r = std::from_chars(text.data() + begin, text.data() + end, v, std::chars_format::general);
  // An out-of-range text such as "1e999" makes from_chars report an error, so the result is 0 like
  // any other unreadable text.
  if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
  return v;
}

std::int32_t RoundCount(double value) { return ClampedInt<std::int32_t>(value); }

std::string Shown(std::string_view text) {
  constexpr std::size_t Most = 40;
  // Only the first 160 characters are trimmed, so a line of megabytes is never copied whole; a
  // trimmed result over 40 characters is cut to 40 and marked with "...".
  const std::string t = Trim(text.substr(0, 4 * Most));
  return t.size() <= Most ? t : t.substr(0, Most) + "...";
}

long long StrToIntOrThrow(std::string_view text) {
  long long v = 0;
  if (!StrToIntStrict(text, v)) throw ConvertError("'" + Shown(text) + "' is not a valid integer value");
  return v;
}

double StrToFloatOrThrow(std::string_view text) {
  double v = 0;
  // "nan" and "inf" convert, but a parameter must be a usable number.
  if (!StrToFloatStrict(text, v) || !std::isfinite(v))
    throw ConvertError("'" + Shown(text) + "' is not a valid floating point value");
  return v;
}

long long LineNumber(std::string_view text, std::size_t at) {
  const std::string_view before = text.substr(0, at);
  // Lines are counted by LF; only a text with no LF before `at` counts CRs instead. So "a\nb\nc"
  // at 4 gives 3, "a\rb\rc" at 4 gives 3, and a CR LF pair counts once.
  return 1 + std::count(before.begin(), before.end(), '\n') +
         (before.find('\n') == std::string_view::npos ? std::count(before.begin(), before.end(), '\r') : 0);
}

std::string SizeText(std::int64_t bytes) {
  // Below 1 MiB only the exact count is shown; 3145728 bytes gives mib = 3.0 and is shown in MiB,
  // and from 1024 MiB on the figure is divided again and shown in GiB, with the exact count in
  // brackets.
  if (bytes < 1024 * 1024) return I(bytes) + " bytes";
  const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
  const std::string unit = mib < 1024 ? Fw(mib, 0, 1) + " MiB" : Fw(mib / 1024, 0, 1) + " GiB";
  return unit + " (" + I(bytes) + " bytes)";
}

std::string ValueText(std::string_view line, std::size_t from, bool dropLast) {
  // A `from` of 0 is taken as 1 and a start past the end gives an empty string; for "Point   =
  // 512" and from 11 the result is "512".
  if (from < 1) from = 1;
  if (from - 1 >= line.size()) return {};
  std::string_view v = line.substr(from - 1);
  if (dropLast && !v.empty()) v.remove_suffix(1);
  return std::string(v);
}

std::string StoredName(std::string_view text) {
  std::string v = Trim(text);
  // Only one enclosing pair is removed and the inside is trimmed again, so "< CDCl3 >" gives
  // "CDCl3"; a bracket on one side only is kept.
  if (v.size() >= 2 && ((v.front() == '<' && v.back() == '>') || (v.front() == '"' && v.back() == '"')))
    v = Trim(std::string_view(v).substr(1, v.size() - 2));
  // The limit applies after unwrapping, so the brackets do not count toward the 64 characters.
  if (v.size() > 64) v.resize(64);
  return v;
}

// ---------------------------------------------------------------- text lines

bool TextLines::Open(const std::string& path, std::int64_t limit) {
  // Resetting first means a failed Open leaves nothing of an earlier file and TooLarge() reflects
  // only this call.
  pos_ = 0;
  data_.clear();
  tooLarge_ = false;
  std::error_code ec;
  // A missing file gets size 0 and goes on to ReadWholeFile, whose result decides; a size query
  // that fails sets `ec` and ends Open with false.
  size_ = FileExists(path) ? static_cast<std::int64_t>(std::filesystem::file_size(path, ec)) : 0;
  if (ec) return false;
  // Refused before reading: a damaged file of gigabytes must not be loaded to find that out.
  if (size_ > limit) {
    tooLarge_ = true;
    return false;
  }
  return ReadWholeFile(path, data_);
}

std::string TakeLineByChars(const std::string& data, std::size_t& pos, char* ended) {
  // Found first and copied once: parameter files are read a line at a time, often many times.
  std::size_t end = pos;
  while (end < data.size() && data[end] != '\r' && data[end] != '\n') ++end;
  // Clamped to the text's size, so a `pos` at or past the end yields an empty string and leaves
  // `pos` where it was.
  std::string r(data, std::min(pos, data.size()), end - std::min(pos, data.size()));
  if (r.find('\0') != std::string::npos) std::erase(r, '\0');
  if (ended) *ended = end < data.size() ? data[end] : 0;
  // Only one mark is passed, so for "a\r\nb" the first call gives "a", the second an empty line
  // with `ended` = '\n', the third "b".
  pos = end < data.size() ? end + 1 : end;
  return r;
}

std::string TextLines::ReadByChars() { return TakeLineByChars(data_, pos_); }

std::string TextLines::ReadLine() {
  const std::size_t from = std::min(pos_, data_.size());
  std::size_t end = from;
  while (end < data_.size() && data_[end] != '\r' && data_[end] != '\n') ++end;
  std::string r(data_, from, end - from);
  pos_ = end;
  // A lone CR or LF ends the line and a CR directly followed by LF is consumed as one mark, so
  // "a\r\nb" reads as "a" then "b"; at the end of the text pos_ stays at data_.size() and Eof()
  // turns true.
  if (pos_ < data_.size()) {
    const bool cr = data_[pos_++] == '\r';
    if (cr && pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
  }
  return r;
}

// ---------------------------------------------------------------- bytes

std::int32_t I32BE(const std::uint8_t* p) {
  // The bytes are assembled unsigned and then converted, so FF FF FF FE gives -2 rather than an
  // overflow.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                                   static_cast<std::uint32_t>(p[2]) << 8 | p[3]);
}
std::int32_t I32LE(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
                                   static_cast<std::uint32_t>(p[1]) << 8 | p[0]);
}
// The shift is done in int and narrowed to 16 bits, so bytes 80 00 give -32768.
std::int16_t I16BE(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] << 8 | p[1]); }
std::int16_t I16LE(const std::uint8_t* p) { return static_cast<std::int16_t>(p[1] << 8 | p[0]); }
// The integer's bit pattern is reinterpreted, not converted, so the stored IEEE single comes back
// exactly.
float F32BE(const std::uint8_t* p) { return std::bit_cast<float>(static_cast<std::uint32_t>(I32BE(p))); }
float F32LE(const std::uint8_t* p) { return std::bit_cast<float>(static_cast<std::uint32_t>(I32LE(p))); }
double F64BE(const std::uint8_t* p) {
  std::uint64_t v = 0;
  // Shifting in bytes from first to last makes p[0] the most significant; F64LE below runs the
  // other way.
  for (int k = 0; k < 8; ++k) v = v << 8 | p[k];
  return std::bit_cast<double>(v);
}
double F64LE(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int k = 7; k >= 0; --k) v = v << 8 | p[k];
  return std::bit_cast<double>(v);
}

void SWAP_I(std::vector<four_byte> X, fid_data& Y, std::int32_t point) {
  // Element 0 of X and Y is not used: at most `point` values go into Y[1..n], with n also bounded
  // by each size less one, and the rest of Y is left as it was. With point 100, X of 51 and Y of
  // 1025, n = 50.
  if (point < 1 || X.size() < 2 || Y.size() < 2) return;
  const auto n = std::min<std::size_t>({static_cast<std::size_t>(point), X.size() - 1, Y.size() - 1});
  for (std::size_t i = 1; i <= n; ++i) Y[i] = I32BE(X[i].data());
}

void SWAP_S(std::vector<four_byte> X, fid_data& Y, std::int32_t point) {
  if (point < 1 || X.size() < 2 || Y.size() < 2) return;
  const auto n = std::min<std::size_t>({static_cast<std::size_t>(point), X.size() - 1, Y.size() - 1});
  for (std::size_t i = 1; i <= n; ++i) Y[i] = F32BE(X[i].data());
}

void Two4to8(eight_byte& x8, const four_byte& x4_1, const four_byte& x4_2) {
  // The first block fills bytes 0 to 3 and the second bytes 4 to 7, with no change of byte order.
  std::memcpy(x8.data(), x4_1.data(), 4);
  std::memcpy(x8.data() + 4, x4_2.data(), 4);
}

bool BinFile::Open(const std::string& path) {
  // A second Open releases the earlier descriptor, so a BinFile holds at most one.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  // Non-blocking, so that a pipe named like a data file does not wait for a writer; only a
  // regular file is kept. (Asked of the open file: a 2D pass opens the data file once per FID,
  // and every look-up by name costs.)
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) return false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  // The size is taken once here; every later ReadAt is checked against it, even if the file
  // changes.
  size_ = st.st_size;
  return true;
}

bool BinFile::ReadAt(std::int64_t pos, std::size_t n, std::uint8_t* out) {
  // Because of the check against the size from Open, a `pos` equal to the size passes only for n =
  // 0.
  if (fd_ < 0 || pos < 0 || pos > size_ || n > static_cast<std::uint64_t>(size_ - pos)) return false;
  if (n == 0) return true;
  std::size_t got = 0;
  // pread may return fewer bytes than asked: the loop continues from where it stopped, retries
  // after a signal (EINTR), and fails on an error or on 0 bytes, which means the file is now
  // shorter than at Open.
  while (got < n) {
    ssize_t r = ::pread(fd_, out + got, n - got, pos + static_cast<std::int64_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

BinFile::~BinFile() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace sorvel
