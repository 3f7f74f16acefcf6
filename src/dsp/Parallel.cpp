/*
 * Runs a loop body over [0, count) in slices of at most grain items, which the calling thread and
 * a pool of threads claim from one shared atomic counter. The first exception stops further claims
 * and is rethrown once every thread has joined. With only one thread, the slices run in order on
 * the calling thread.
 */
#include "dsp/Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace sorvel::dsp {

int Cores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

void ParallelFor(std::int64_t count, int threads, std::int64_t grain,
                 const std::function<void(std::int64_t begin, std::int64_t end, int worker)>& body) {
  if (count <= 0) return;
  grain = std::max<std::int64_t>(grain, 1);
  if (threads <= 0) threads = Cores();
  // No more threads than there are slices: count 10 with grain 4 gives (10 + 3) / 4 = 3.
  threads = static_cast<int>(std::min<std::int64_t>(threads, (count + grain - 1) / grain));
  if (threads <= 1) {
    for (std::int64_t b = 0; b < count; b += grain) body(b, std::min(count, b + grain), 0);
    return;
  }
  std::atomic<std::int64_t> next{0};
  std::atomic<bool> stop{false};
  std::exception_ptr failure;
  std::mutex lock;
  auto run = [&](int worker) {
    try {
      for (;;) {
        if (stop.load(std::memory_order_relaxed)) return;
        // The counter may run past count; a thread whose claim lands there stops.
        const std::int64_t b = next.fetch_add(grain, std::memory_order_relaxed);
        if (b >= count) return;
        body(b, std::min(count, b + grain), worker);
      }
    } catch (...) {
      std::lock_guard<std::mutex> g(lock);
      if (!failure) failure = std::current_exception();
      stop = true;
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(threads - 1));
  try {
    // If a thread cannot be started, the threads already running share the work.
    for (int w = 1; w < threads; ++w) pool.emplace_back(run, w);
  } catch (...) {
    // No more threads to be had: those running and this one share the work.
  }
  // The calling thread works as worker 0 before it joins the others.
  run(0);
  for (auto& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace sorvel::dsp
