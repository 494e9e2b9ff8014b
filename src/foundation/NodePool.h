#pragma once
// Memory of the JSON nodes and their member lists. A select answer makes a dozen small objects a
// row and hundreds of thousands of rows at once; from the general heap each costs a search of its
// bins and, the first time, a page fault for every few dozen of them. Here objects of up to 256
// bytes come from size classes of 16 bytes cut from blocks of 2 MB (huge pages where the system
// grants them: one fault for thousands of nodes). Freed memory joins its class's free list on the
// freeing thread and serves the next object of that size; it is never given back to the system,
// and a thread that ends hands its lists to the others.
//
// Built with AddressSanitizer, Allocate and Free use the ordinary heap so that every misuse of a
// node is still caught; Take and Give are the pool itself, always.

#include <QtCore/QtGlobal>
#include <cstddef>

class TNodePool {
public:
  static constexpr std::size_t kLargest = 256;

  // The pool, or the ordinary heap in a sanitized build.
  static void* Allocate(std::size_t size);
  static void Free(void* memory, std::size_t size);

  // Room for an object of this size from the pool (the ordinary heap above kLargest), and back.
  static void* Take(std::size_t size);
  static void Give(void* memory, std::size_t size);

  // Bytes taken and not given back, over all threads; and those reserved from the system.
  static qint64 BytesInUse();
  static qint64 BytesReserved();
};
