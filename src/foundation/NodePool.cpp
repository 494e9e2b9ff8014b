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
  std::atomic<bool> hasItems{false};
  std::vector<TCache*> caches;
  qint64 retiredInUse = 0;
  std::atomic<qint64> reserved{0};
};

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
      shared.hasItems.store(true, std::memory_order_relaxed);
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
  TShared& shared = Shared();
  if (!shared.hasItems.load(std::memory_order_relaxed)) return nullptr;
  std::lock_guard guard(shared.lock);
  TFreeItem* head = shared.heads[k];
  shared.heads[k] = nullptr;
  bool any = false;
  for (TFreeItem* other : shared.heads) any = any || other;
  shared.hasItems.store(any, std::memory_order_relaxed);
  return head;
}

}  // namespace

void* TNodePool::Take(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kLargest) return ::operator new(size);
  if (!cache.registered) Register();
  const int k = int((size + kGrain - 1) / kGrain) - 1;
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

void TNodePool::Give(void* memory, std::size_t size) {
  if (!memory) return;
  if (size == 0) size = 1;
  if (size > kLargest) {
    ::operator delete(memory);
    return;
  }
  if (!cache.registered) Register();
  const int k = int((size + kGrain - 1) / kGrain) - 1;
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
  return Take(size);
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
