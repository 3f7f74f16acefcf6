// The conventions every reader follows: decimal and strict conversions, text lines, byte order,
// bounded binary reads and the messages about sizes.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "io/Trace.h"

namespace sorvel {

using two_byte = std::array<std::uint8_t, 2>;
using four_byte = std::array<std::uint8_t, 4>;
using eight_byte = std::array<std::uint8_t, 8>;
using ten_byte = std::array<std::uint8_t, 10>;

// Raised only by the SMD reader.
class BadSmdFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The strict conversions of some readers fail with this; the open is abandoned and the text shown.
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decimal conversion of the text readers: leading blanks skipped, then the longest number prefix.
// Never fails: a text that is not a number gives 0. Independent of the locale.
double Val(std::string_view text);
// Strict conversions (blanks allowed around; reals must be finite); throw ConvertError with a
// readable message.
long long StrToIntOrThrow(std::string_view text);
double StrToFloatOrThrow(std::string_view text);
// A stored count rounded to an integer and clamped to the 32-bit range (NaN gives 0), so that
// absurd values in a file cannot overflow the conversion.
std::int32_t RoundCount(double value);

// The largest text file a reader loads: far above any parameter file or text FID of 2^20
// points, far below what would make a damaged or wrong file exhaust the machine's memory.
constexpr std::int64_t MaxTextBytes = std::int64_t{64} << 20;

// Line-by-line access to a text file, both ways of the readers.
// The text from `pos` up to the next CR or LF, without NULs; `pos` is moved past that mark, which
// `ended` receives (0 at the end of the text).
std::string TakeLineByChars(const std::string& data, std::size_t& pos, char* ended = nullptr);

class TextLines {
 public:
  // Loads the file; false when it cannot be read or is larger than `limit` bytes (TooLarge()).
  bool Open(const std::string& path, std::int64_t limit = MaxTextBytes);
  bool TooLarge() const { return tooLarge_; }
  std::int64_t FileSize() const { return size_; }
  bool Eof() const { return pos_ >= data_.size(); }
  // By characters: up to and including one CR or LF; CR, LF and NUL are dropped. A CR LF pair
  // therefore gives the line and then an empty line.
  std::string ReadByChars();
  // By lines: up to the end-of-line mark (CR, LF or CR LF), which is consumed.
  std::string ReadLine();
  const std::string& Data() const { return data_; }
  // Offset of the next unread character in Data().
  std::size_t Position() const { return pos_; }

 private:
  std::string data_;
  std::size_t pos_ = 0;
  bool tooLarge_ = false;
  std::int64_t size_ = 0;
};

// The 1-based number of the line that starts at offset `at` of a text.
long long LineNumber(std::string_view text, std::size_t at);
// A byte count for messages: "8 MiB (8388608 bytes)", "512 bytes".
std::string SizeText(std::int64_t bytes);
// The start of a value for a message: a damaged file may hold a line of megabytes.
std::string Shown(std::string_view text);

// Does `line` begin with `key`?
inline bool KeyIs(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }
// Substring from 1-based position `from` to the end (dropLast: without the last character).
std::string ValueText(std::string_view line, std::size_t from, bool dropLast = false);

// A name as a parameter file stores it ("<CDCl3>", "\"cdcl3\"", " DMSO-D6 "): blanks and one pair
// of angle brackets or quotes around it removed, at most 64 characters kept.
std::string StoredName(std::string_view text);

// Byte-order helpers over stored blocks.
void SWAP_I(std::vector<four_byte> X, fid_data& Y, std::int32_t point);
void SWAP_S(std::vector<four_byte> X, fid_data& Y, std::int32_t point);
void Two4to8(eight_byte& x8, const four_byte& x4_1, const four_byte& x4_2);
// Reads a stored big- or little-endian value from bytes.
std::int32_t I32BE(const std::uint8_t* p);
std::int32_t I32LE(const std::uint8_t* p);
std::int16_t I16BE(const std::uint8_t* p);
std::int16_t I16LE(const std::uint8_t* p);
float F32BE(const std::uint8_t* p);
float F32LE(const std::uint8_t* p);
double F64BE(const std::uint8_t* p);
double F64LE(const std::uint8_t* p);

// A binary file read in blocks with bounds checks: a read past the end fails instead of
// returning garbage.
class BinFile {
 public:
  BinFile() = default;
  BinFile(const BinFile&) = delete;
  BinFile& operator=(const BinFile&) = delete;
  bool Open(const std::string& path);
  std::int64_t Size() const { return size_; }
  // Reads `n` bytes at byte offset `pos` into `out`; false when the file holds fewer.
  bool ReadAt(std::int64_t pos, std::size_t n, std::uint8_t* out);
  bool ReadAt(std::int64_t pos, std::size_t n, std::vector<std::uint8_t>& out) {
    // A count from a damaged file must not allocate more than the file could give.
    if (pos < 0 || pos > size_ || n > static_cast<std::uint64_t>(size_ - pos)) return false;
    out.resize(n);
    return ReadAt(pos, n, out.data());
  }
  ~BinFile();

 private:
  int fd_ = -1;
  std::int64_t size_ = 0;
};

// The status word of a Varian fid file header or block header.
struct VarianStatus {
  bool data = false;          // holds data (an FID or a spectrum)
  bool spectrum = false;      // transformed data
  bool int32 = false;         // 32-bit integers (else 16-bit ones, unless float)
  bool float32 = false;       // IEEE singles
  bool complex = false;
  bool hypercomplex = false;
};
VarianStatus DecodeVarianStatus(std::uint16_t status);

}  // namespace sorvel
