// Work spread over the machine's cores: independent items (the rows or columns of a 2D pass, the
// FIDs of a series), each done exactly once, so a result never depends on how many threads ran.
#pragma once

#include <cstdint>
#include <functional>

namespace sorvel::dsp {

// The number of threads the machine runs at once (at least 1).
int Cores();

// Calls body(begin, end, worker) for consecutive slices [begin, end) covering [0, count), on up to
// `threads` threads (the calling one among them; 0: Cores()). Slices hold `grain` items at most and
// are handed out in order as threads come free; `worker` (0 .. threads-1) tells a thread's own
// scratch apart. An exception in any slice stops the handing out and is raised here, after every
// thread has finished.
void ParallelFor(std::int64_t count, int threads, std::int64_t grain,
                 const std::function<void(std::int64_t begin, std::int64_t end, int worker)>& body);

}  // namespace sorvel::dsp
