// Real spectrometer data for tests. A file is taken from the shared data folder beside the
// repository when that has it, else from the lean copy in tests/data/real. When neither holds a
// sound copy (absent, or bytes that differ from tests/data/real/SHA256SUMS), the running test is
// skipped with a message naming the file: a plain clone lacks what only the shared folder has.
//
//   const std::string fid = test::RealData("varian/1H.fid/fid");
//
// Call it from a test body, a fixture's SetUp or constructor, or anything they call. It leaves
// the test by throwing a gtest AssertionException, which gtest takes as "already reported".
#pragma once

#include <gtest/gtest.h>

#include <source_location>
#include <string>
#include <string_view>

namespace sorvel::test {

// Thrown after the skip is recorded; caught by gtest or by ForEachRealCase.
class RealDataMissing : public ::testing::AssertionException {
 public:
  using ::testing::AssertionException::AssertionException;
};

// Path of `rel`, a path under the data root such as "bruker/aspirin_1h_300_xwinnmr/1/acqus".
std::string RealData(std::string_view rel, std::source_location where = std::source_location::current());

// Runs `body` on every case of a table; a case whose real data are missing is skipped (the test
// then ends as skipped, naming the files) while the other cases still run.
template <class Cases, class Body>
void ForEachRealCase(const Cases& cases, Body body) {
  for (const auto& c : cases) {
    try {
      body(c);
    } catch (const RealDataMissing&) {
    }
  }
}

}  // namespace sorvel::test
