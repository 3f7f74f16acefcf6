// The processing lines that record an analysis step: the baseline subtracted and the solvent the
// reference was set on, written and read back.
#include <gtest/gtest.h>

#include "session/ProcessingConditions.h"

using namespace sorvel;

TEST(AnalysisLines, BaselineRecordsReadBackAsWritten) {
  using M = dsp::BaselineModel;
  BaselineRecord off;
  BaselineRecord poly{true, M::Polynomial, 5, 0, {}};
  BaselineRecord picked{true, M::Polynomial, 2, 0, {{120, 900}, {2000, 1500}}};
  BaselineRecord smooth{true, M::Whittaker, 3, 1.234567e6, {}};
  BaselineRecord smoothDefault{true, M::Whittaker, 3, 0, {}};
  BaselineRecord automatic{true, M::Auto, 3, 0, {}};
  const struct {
    BaselineRecord record;
    const char* line;
  } cases[] = {
      {off, "bsl=off"},
      {poly, "bsl=poly 5"},
      {picked, "bsl=poly 2 120-900 2000-1500"},
      {smooth, "bsl=whittaker 1.23456700000000E+0006"},
      {smoothDefault, "bsl=whittaker"},
      {automatic, "bsl=auto"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto lines = AnalysisLines(c.record, "CDCl3");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].prefix, "bsl=");
    EXPECT_EQ(lines[0].line, c.line);
    EXPECT_EQ(lines[1].line, "rsv=CDCl3");
    BaselineRecord back{true, M::Polynomial, 7, 9, {{1, 2}}};
    ASSERT_TRUE(ParseBaselineLine(std::string(c.line).substr(4), back));
    EXPECT_EQ(back, c.record);
    // The order 3 a record carries for a later polynomial is not written: compared as read.
  }
  EXPECT_EQ(AnalysisLines(off, "")[1].line, "rsv=");
}

TEST(AnalysisLines, DamagedLinesAreRefusedAndChangeNothing) {
  const BaselineRecord before{true, dsp::BaselineModel::Whittaker, 3, 1e5, {}};
  for (const char* bad : {"", "  ", "poly", "poly 8", "poly -1", "poly x", "poly 3 5", "poly 3 0-5", "poly 3 5-",
                          "poly 3 1-99999999", "whittaker -1", "whittaker nan", "whittaker 1 2", "auto 3", "spline",
                          "off now"}) {
    SCOPED_TRACE(bad);
    BaselineRecord r = before;
    EXPECT_FALSE(ParseBaselineLine(bad, r));
    EXPECT_EQ(r, before);
  }
}
