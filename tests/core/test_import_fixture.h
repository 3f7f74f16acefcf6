// Shared set-up of the reader tests: a session with the reader of its data set (nothing else of
// the program), a recorder of messages, a temporary folder and builders for the bytes of binary
// fixture files.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "ScriptedDesktop.h"
#include "TempDir.h"
#include "session/FidReader.h"

namespace sorvel::test {

class ImportTest : public ::testing::Test {
 protected:
  TempDir dir;
  ScriptedDesktop D;
  Session S;
  FidReader F{S, [this](const std::string& m) { D.ShowMessage(m); }};

  // Opens `path` the way the open workflow does.
  void Open(const std::string& path) {
    S.DataFile = path;
    D.messages.clear();
    F.get_FID_data();
  }
  // One step of the reader (a parameter or data reader) on S.DataFile, copied into the session.
  template <class Member, class... Args>
  void Step(Member member, Args... args) {
    F.ReadStep([&](DataReader& r) { (r.*member)(args...); });
  }
  std::string Messages() const {
    std::string r;
    for (auto& m : D.messages) r += m + "|";
    return r;
  }
};

inline void PutBE32(std::string& s, std::uint32_t v) {
  for (int k = 3; k >= 0; --k) s.push_back(static_cast<char>(v >> (8 * k) & 0xFF));
}
inline void PutLE32(std::string& s, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>(v >> (8 * k) & 0xFF));
}
inline void PutLE64(std::string& s, std::uint64_t v) {
  for (int k = 0; k < 8; ++k) s.push_back(static_cast<char>(v >> (8 * k) & 0xFF));
}
inline std::string BEi(std::int32_t v) { std::string s; PutBE32(s, static_cast<std::uint32_t>(v)); return s; }
inline std::string BEf(float v) { std::string s; PutBE32(s, std::bit_cast<std::uint32_t>(v)); return s; }
inline std::string LEf(float v) { std::string s; PutLE32(s, std::bit_cast<std::uint32_t>(v)); return s; }
inline std::string LEd(double v) { std::string s; PutLE64(s, std::bit_cast<std::uint64_t>(v)); return s; }

}  // namespace sorvel::test
