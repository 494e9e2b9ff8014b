#include "foundation/NodePool.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr std::size_t kGrain = 16;
constexpr int kClasses = int(TNodePool::kLargest / kGrain);
constexpr std::size_t kBlock = std::size_t(2) << 20;

struct TFreeItem {
  TFreeItem* next;
};

// One thread's lists. Plain data without a destructor: a node freed by a static object at exit,
// after the thread's own objects are gone, still finds it.
struct TCache {
  TFreeItem* heads[kClasses];
  char* bump;
  char* bumpEnd;
  std::atomic<qint64> inUse;
  bool registered;
};

thread_local constinit TCache cache{};

// Lists of threads that ended, the caches alive, and the totals of those that ended.
struct TShared {
  std::mutex lock;
  TFreeItem* heads[kClasses] = {};
  std::vector<TCache*> caches;
  qint64 retiredInUse = 0;
  std::atomic<qint64> reserved{0};
};

// Whether ended threads left lists: asked at every allocation that finds its own list empty, so
// it stands apart from the rest, read without a call.
constinit std::atomic<bool> sharedHasItems{false};

TShared& Shared() {
  // Never destroyed: threads may end after the static objects of the program.
  static TShared* shared = new TShared;
  return *shared;
}

// Hands the thread's lists to the others when it ends.
struct TRetirer {
  ~TRetirer() {
    TShared& shared = Shared();
    std::lock_guard guard(shared.lock);
    for (int k = 0; k < kClasses; ++k) {
      TFreeItem* head = cache.heads[k];
      if (!head) continue;
      TFreeItem* tail = head;
      while (tail->next) tail = tail->next;
      tail->next = shared.heads[k];
      shared.heads[k] = head;
      cache.heads[k] = nullptr;
      sharedHasItems.store(true, std::memory_order_relaxed);
    }
    shared.caches.erase(std::remove(shared.caches.begin(), shared.caches.end(), &cache),
                        shared.caches.end());
    shared.retiredInUse += cache.inUse.load(std::memory_order_relaxed);
    cache.inUse.store(0, std::memory_order_relaxed);
    // The lists of a thread's last moments stay with it; its room left in the block is lost.
    cache.bump = cache.bumpEnd = nullptr;
  }
};

void Register() {
  thread_local TRetirer retirer;
  (void)&retirer;
  TShared& shared = Shared();
  std::lock_guard guard(shared.lock);
  shared.caches.push_back(&cache);
  cache.registered = true;
}

void Count(qint64 bytes) {
  cache.inUse.store(cache.inUse.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
}

// A new block, aligned to its size so that the system can back it with one huge page.
void NewBlock() {
  void* mapped =
      ::mmap(nullptr, kBlock * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kBlock - 1) & ~(kBlock - 1);
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t end = start + kBlock * 2;
  if (end > aligned + kBlock)
    ::munmap(reinterpret_cast<void*>(aligned + kBlock), end - aligned - kBlock);
#ifdef MADV_HUGEPAGE
  ::madvise(reinterpret_cast<void*>(aligned), kBlock, MADV_HUGEPAGE);
#endif
  cache.bump = reinterpret_cast<char*>(aligned);
  cache.bumpEnd = cache.bump + kBlock;
  Shared().reserved.fetch_add(qint64(kBlock), std::memory_order_relaxed);
}

// The lists of ended threads for one class, taken whole.
TFreeItem* TakeShared(int k) {
  if (!sharedHasItems.load(std::memory_order_relaxed)) return nullptr;
  TShared& shared = Shared();
  std::lock_guard guard(shared.lock);
  TFreeItem* head = shared.heads[k];
  shared.heads[k] = nullptr;
  bool any = false;
  for (TFreeItem* other : shared.heads) any = any || other;
  sharedHasItems.store(any, std::memory_order_relaxed);
  return head;
}

// The class of a size of 1 to kLargest bytes (0 counts as 1).
int ClassOf(std::size_t size) { return size == 0 ? 0 : int((size - 1) / kGrain); }

// Everything but the two common cases: the thread's first object, the lists of ended threads,
// a new block.
[[gnu::noinline]] void* TakeSlow(int k) {
  if (!cache.registered) Register();
  const std::size_t rounded = std::size_t(k + 1) * kGrain;
  Count(qint64(rounded));
  if (TFreeItem* item = cache.heads[k]) {
    cache.heads[k] = item->next;
    return item;
  }
  if (TFreeItem* items = TakeShared(k)) {
    cache.heads[k] = items->next;
    return items;
  }
  if (std::size_t(cache.bumpEnd - cache.bump) < rounded) {
    try {
      NewBlock();
    } catch (...) {
      Count(-qint64(rounded));
      throw;
    }
  }
  void* memory = cache.bump;
  cache.bump += rounded;
  return memory;
}

// An answer's read takes a handful of objects a row: the thread's own list, else room left in
// its block, without a call. A thread not registered yet has neither.
inline void* TakeFast(std::size_t size) {
  if (size > TNodePool::kLargest) [[unlikely]]
    return ::operator new(size);
  const int k = ClassOf(size);
  const std::size_t rounded = std::size_t(k + 1) * kGrain;
  if (TFreeItem* item = cache.heads[k]) {
    cache.heads[k] = item->next;
    Count(qint64(rounded));
    return item;
  }
  if (!sharedHasItems.load(std::memory_order_relaxed) &&
      std::size_t(cache.bumpEnd - cache.bump) >= rounded) {
    void* memory = cache.bump;
    cache.bump += rounded;
    Count(qint64(rounded));
    return memory;
  }
  return TakeSlow(k);
}

}  // namespace

void* TNodePool::Take(std::size_t size) { return TakeFast(size); }

void TNodePool::Give(void* memory, std::size_t size) {
  if (!memory) return;
  if (size > kLargest) {
    ::operator delete(memory);
    return;
  }
  if (!cache.registered) [[unlikely]]
    Register();
  const int k = ClassOf(size);
  Count(-qint64(std::size_t(k + 1) * kGrain));
  auto* item = static_cast<TFreeItem*>(memory);
  item->next = cache.heads[k];
  cache.heads[k] = item;
}

#if defined(__SANITIZE_ADDRESS__)
#define VIEWER_NODE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIEWER_NODE_POOL 0
#endif
#endif
#ifndef VIEWER_NODE_POOL
#define VIEWER_NODE_POOL 1
#endif

void* TNodePool::Allocate(std::size_t size) {
#if VIEWER_NODE_POOL
  return TakeFast(size);
#else
  return ::operator new(size);
#endif
}

void TNodePool::Free(void* memory, std::size_t size) {
#if VIEWER_NODE_POOL
  Give(memory, size);
#else
  (void)size;
  ::operator delete(memory);
#endif
}

qint64 TNodePool::BytesInUse() {
  TShared& shared = Shared();
  std::lock_guard guard(shared.lock);
  qint64 total = shared.retiredInUse;
  for (const TCache* each : shared.caches) total += each->inUse.load(std::memory_order_relaxed);
  return total;
}

qint64 TNodePool::BytesReserved() { return Shared().reserved.load(std::memory_order_relaxed); }
