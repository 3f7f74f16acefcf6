/*
 * Holds one block of zero-filled memory. Requests of at least 2 MiB are mapped anonymously with
 * one spare huge page, so the data can start on a 2 MiB boundary; smaller requests, or a refused
 * mapping, come from calloc. mapped_ records which path was taken, and Release undoes that path;
 * Allocate and move assignment release any earlier block first.
 */
#include "dsp/ZeroedMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace sorvel::dsp {

namespace {
constexpr std::size_t HugePage = std::size_t{2} << 20;
}  // namespace

ZeroedMemory::ZeroedMemory(ZeroedMemory&& o) noexcept
    : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)), base_(std::exchange(o.base_, nullptr)),
      mapped_(std::exchange(o.mapped_, 0)) {}

ZeroedMemory& ZeroedMemory::operator=(ZeroedMemory&& o) noexcept {
  if (this != &o) {
    Release();
    data_ = std::exchange(o.data_, nullptr);
    size_ = std::exchange(o.size_, 0);
    base_ = std::exchange(o.base_, nullptr);
    mapped_ = std::exchange(o.mapped_, 0);
  }
  return *this;
}

bool ZeroedMemory::Allocate(std::size_t bytes) noexcept {
  Release();
  if (bytes == 0) return true;
  // The upper bound keeps the rounded length plus the spare page from overflowing. For example, 3
  // MiB rounds to 4 MiB, and 6 MiB is mapped.
  if (bytes >= HugePage && bytes <= SIZE_MAX - 2 * HugePage) {
    // Whole huge pages, aligned to them: map a page more than needed and start at the boundary.
    const std::size_t length = (bytes + HugePage - 1) / HugePage * HugePage;
    void* p = ::mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
      // Rounding up skips less than one huge page, so the aligned length still fits inside the
      // mapping.
      const auto at = (reinterpret_cast<std::uintptr_t>(p) + HugePage - 1) & ~(HugePage - 1);
      ::madvise(reinterpret_cast<void*>(at), length, MADV_HUGEPAGE);  // a hint: refused, 4 KiB pages do
      base_ = p;
      mapped_ = length + HugePage;
      data_ = reinterpret_cast<void*>(at);
      size_ = bytes;
      return true;
    }
  }
  data_ = std::calloc(bytes, 1);
  if (!data_) return false;
  size_ = bytes;
  return true;
}

void ZeroedMemory::Release() noexcept {
  // munmap needs the mapping's own start and full length, not data_ and size_.
  if (mapped_ != 0) ::munmap(base_, mapped_);
  else std::free(data_);
  data_ = base_ = nullptr;
  size_ = mapped_ = 0;
}

}  // namespace sorvel::dsp
