// The hand-over file "sorvel.tmp": the processing conditions a copy passes to the second copy it
// starts with "Open" ("=" on a spectrum). Fifteen lines of text; reals in the 23-character
// scientific field, booleans as TRUE or FALSE, integers plain, fields separated by one blank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "session/ProcessingConditions.h"

namespace sorvel {

struct HandOver {
  // Lines 1 (phase), 3 (reference), 9 to 13 (conditioning), 14 (swap) and 15 (magnitude). The
  // file keeps no window file and no step list: the second copy replays the steps in their
  // fixed order.
  ProcessingConditions conditions;
  bool Equal_Phase = false;                        // 2
  std::int32_t points = 0;                         // 4: the processed length of the first copy
  std::int32_t start_p = 1, stop_p = 1;            // 5
  std::string unit = "ppm  ";                      // 6: "ppm  ", "kHz  ", "Hz   " or "point"
  bool AbsOffset = false;                          // 7
  double Y_100 = 100, Y_0 = 0;                     // 8: the expand dialog's percentages

  bool operator==(const HandOver&) const = default;
};

std::string HandOverText(const HandOver& h);
// Reads the text back; false with the reason when a line is missing or a field is not what it
// should be (a truncated or foreign file).
bool ParseHandOver(std::string_view text, HandOver& h, std::string& error);
// "sorvel.tmp" in the folder of the settings file (beside the executable when that is writable).
std::string HandOverPath(const std::string& exePath);
// The unit text of line 6 for an axis unit index (ppm, kHz, Hz, point), and back (-1: unknown).
std::string UnitText(int unit);
int UnitOfText(const std::string& text);

}  // namespace sorvel
