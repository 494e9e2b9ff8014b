#pragma once

// The largest block asked of the allocator while the caller's filter says a block counts, and
// the bytes in use. Both come from AddressSanitizer's allocator: without it nothing is counted
// and the caller skips its heap checks.

#include <QtCore/QtGlobal>
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*,
                                                                          size_t),
                                                         void (*onFree)(const volatile void*));
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace HeapBlocks {

// Called inside the allocator: it must not allocate.
using TCounts = bool (*)();

inline std::atomic<TCounts> gCounts{nullptr};
inline std::atomic<size_t> gLargest{0};

inline void NoteBlock(const volatile void*, size_t size) {
  const TCounts counts = gCounts.load(std::memory_order_relaxed);
  if (!counts || !counts()) return;
  size_t seen = gLargest.load(std::memory_order_relaxed);
  while (size > seen && !gLargest.compare_exchange_weak(seen, size)) {}
}

inline void NoteFree(const volatile void*) {}

// Installs the hooks once, with the filter that decides which blocks count; false where the
// allocator has no hooks.
inline bool Watch(TCounts counts) {
  gCounts.store(counts);
#if defined(__SANITIZE_ADDRESS__)
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(NoteBlock, NoteFree) != 0;
  return installed;
#else
  return false;
#endif
}

inline void ResetLargest() { gLargest.store(0); }
inline size_t Largest() { return gLargest.load(); }

inline qint64 AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return qint64(__sanitizer_get_current_allocated_bytes());
#else
  return 0;
#endif
}

}  // namespace HeapBlocks
