// Benchtop acquisitions followed in time: when each folder of a series was started.
#pragma once

#include <string>
#include <vector>

namespace sorvel {

// The startTime of each folder's acqu.par in seconds from the first folder's; empty when any
// folder states none that reads.
std::vector<double> SpinsolveStartTimes(const std::vector<std::string>& folders);

}  // namespace sorvel
