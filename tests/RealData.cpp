#include "RealData.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace sorvel::test {

namespace {

// SHA-256 (FIPS 180-4) of a file, as lower-case hex; empty when it cannot be read.
std::string Sha256File(const fs::path& p) {
  static constexpr std::uint32_t K[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
      0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
      0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
      0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
      0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
      0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
      0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
  std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  auto rotr = [](std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
  auto block = [&](const unsigned char* b) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = std::uint32_t(b[4 * i]) << 24 | std::uint32_t(b[4 * i + 1]) << 16 | std::uint32_t(b[4 * i + 2]) << 8 | b[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
      const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = h[0], bb = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; ++i) {
      const std::uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
      const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & bb) ^ (a & c) ^ (bb & c));
      hh = g; g = f; f = e; e = d + t1; d = c; c = bb; bb = a; a = t1 + t2;
    }
    h[0] += a; h[1] += bb; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
  };

  std::ifstream in(p, std::ios::binary);
  if (!in) return {};
  std::vector<unsigned char> buf(1 << 16);
  std::uint64_t total = 0;
  std::size_t have = 0;  // bytes of a partial block at the front of buf
  for (;;) {
    in.read(reinterpret_cast<char*>(buf.data() + have), static_cast<std::streamsize>(buf.size() - have));
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    total += got;
    have += got;
    std::size_t off = 0;
    for (; have - off >= 64; off += 64) block(buf.data() + off);
    std::memmove(buf.data(), buf.data() + off, have - off);
    have -= off;
    if (!in) break;
  }
  if (in.bad()) return {};
  // Padding: 0x80, zeros, the length in bits.
  unsigned char tail[128] = {};
  std::memcpy(tail, buf.data(), have);
  tail[have] = 0x80;
  const std::size_t len = have + 1 + 8 <= 64 ? 64 : 128;
  const std::uint64_t bits = total * 8;
  for (int i = 0; i < 8; ++i) tail[len - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
  for (std::size_t off = 0; off < len; off += 64) block(tail + off);
  std::ostringstream hex;
  hex << std::hex;
  for (std::uint32_t v : h) {
    hex.width(8);
    hex.fill('0');
    hex << v;
  }
  return hex.str();
}

// tests/data/real/SHA256SUMS: "<hex>  <path>" per file of the repository copy.
const std::map<std::string, std::string>& Manifest() {
  static const std::map<std::string, std::string> m = [] {
    std::map<std::string, std::string> r;
    std::ifstream in(fs::path(SORVEL_REPO_REAL_DATA) / "SHA256SUMS");
    std::string line;
    while (std::getline(in, line)) {
      if (line.size() < 67 || line[64] != ' ') continue;
      r[line.substr(66)] = line.substr(0, 64);
    }
    return r;
  }();
  return m;
}

// tests/data/real/PARTIAL: folders of the repository copy that hold only part of what the full
// data folder has ("." for the top). A test that asks for such a folder wants all of it.
const std::set<std::string>& Partial() {
  static const std::set<std::string> s = [] {
    std::set<std::string> r;
    std::ifstream in(fs::path(SORVEL_REPO_REAL_DATA) / "PARTIAL");
    std::string line;
    while (std::getline(in, line))
      if (!line.empty()) r.insert(line);
    return r;
  }();
  return s;
}

// A file is sound when the manifest does not know it or its bytes match; checked once a process.
bool Sound(const fs::path& p, const std::string& rel) {
  static std::map<std::string, bool> seen;
  const auto it = Manifest().find(rel);
  if (it == Manifest().end()) return true;
  auto [s, fresh] = seen.try_emplace(p.string(), false);
  if (fresh) s->second = Sha256File(p) == it->second;
  return s->second;
}

// A folder is sound when every file the manifest lists under it is present and sound.
bool SoundFolder(const fs::path& root, const std::string& rel) {
  const std::string prefix = rel + "/";
  for (auto it = Manifest().lower_bound(prefix); it != Manifest().end() && it->first.starts_with(prefix); ++it) {
    std::error_code ec;
    if (!fs::is_regular_file(root / it->first, ec) || !Sound(root / it->first, it->first)) return false;
  }
  return true;
}

}  // namespace

std::string RealData(std::string_view relView, std::source_location where) {
  std::string rel(relView);
  while (rel.size() > 1 && rel.back() == '/') rel.pop_back();
  std::string damaged, part;
  for (const char* root : {SORVEL_SHARED_REAL_DATA, SORVEL_REPO_REAL_DATA}) {
    const fs::path p = fs::path(root) / rel;
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) {
      if (Sound(p, rel)) return p.string();
      damaged = p.string();
    } else if (fs::is_directory(p, ec)) {
      if (root == std::string_view(SORVEL_REPO_REAL_DATA) && Partial().count(rel.empty() ? "." : rel)) {
        part = p.string();
        continue;
      }
      if (SoundFolder(root, rel)) return p.string();
      damaged = p.string();
    }
  }
  const std::string why =
      !damaged.empty() ? "damaged " + rel + ": " + damaged + " differs from tests/data/real/SHA256SUMS"
      : !part.empty()  ? "missing " + rel + " as a whole (tests/data/real has only part of it, and no ../shared/data/real)"
                       : "missing " + rel + " (neither ../shared/data/real nor tests/data/real has it)";
  GTEST_MESSAGE_AT_(where.file_name(), static_cast<int>(where.line()), why.c_str(), ::testing::TestPartResult::kSkip);
  throw RealDataMissing(
      ::testing::TestPartResult(::testing::TestPartResult::kSkip, where.file_name(), static_cast<int>(where.line()), why.c_str()));
}

}  // namespace sorvel::test
