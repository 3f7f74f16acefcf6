// Memory that starts as zeros without being written: large blocks come straight from the system
// (untouched pages read as zero), in huge pages where the kernel offers them, so a matrix of
// megabytes costs a handful of page faults instead of one per 4 KiB and no pass of zeroing.
#pragma once

#include <cstddef>

namespace sorvel::dsp {

class ZeroedMemory {
 public:
  ZeroedMemory() = default;
  ZeroedMemory(const ZeroedMemory&) = delete;
  ZeroedMemory& operator=(const ZeroedMemory&) = delete;
  ZeroedMemory(ZeroedMemory&& o) noexcept;
  ZeroedMemory& operator=(ZeroedMemory&& o) noexcept;
  ~ZeroedMemory() { Release(); }

  // `bytes` of zeros (the old block released); false, and nothing held, when they cannot be had.
  bool Allocate(std::size_t bytes) noexcept;
  void Release() noexcept;
  void* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
  void* base_ = nullptr;     // what the system gave (mapped blocks)
  std::size_t mapped_ = 0;   // its length; 0 for a block from the C heap
};

}  // namespace sorvel::dsp
