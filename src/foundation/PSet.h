#pragma once
// The program's set of keys (row ids, mostly) on a hash table.

#include <unordered_set>

#include "platform/PObject.h"

template <class TKey>
class TPSet : public TPObject {
public:
  // No effect when the key is there already.
  void Add(const TKey& aKey) { FKeys.insert(aKey); }
  bool Contains(const TKey& aKey) const { return FKeys.count(aKey) != 0; }
  bool IsEmpty() const { return FKeys.empty(); }
  void Clear() { FKeys.clear(); }

private:
  std::unordered_set<TKey> FKeys;
};
