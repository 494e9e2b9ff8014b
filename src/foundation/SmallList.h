#pragma once
// A list of cheaply movable items that holds its first item in place: most lists of a calendar's
// tasks and regions hold one, and tens of thousands of them would each be a block of the heap.
// From the second item on all items live in a vector, so that they stay contiguous.

#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

template <class T>
class TSmallList {
public:
  TSmallList() = default;
  TSmallList(const TSmallList&) = delete;
  TSmallList& operator=(const TSmallList&) = delete;

  std::size_t size() const { return FMany.empty() ? std::size_t(FHasOne) : FMany.size(); }
  bool empty() const { return size() == 0; }
  T* begin() { return FMany.empty() ? &FOne : FMany.data(); }
  T* end() { return begin() + size(); }
  const T* begin() const { return FMany.empty() ? &FOne : FMany.data(); }
  const T* end() const { return begin() + size(); }
  T& operator[](std::size_t index) { return begin()[index]; }
  const T& operator[](std::size_t index) const { return begin()[index]; }
  const T& at(std::size_t index) const {
    if (index >= size()) throw std::out_of_range("TSmallList::at");
    return begin()[index];
  }
  const T& front() const { return at(0); }

  // Room for that many items; none is needed for one.
  void reserve(std::size_t count) {
    if (count > 1) Spill(count);
  }
  void push_back(T item) {
    if (FMany.empty() && !FHasOne) {
      FOne = std::move(item);
      FHasOne = true;
      return;
    }
    Spill(2);
    FMany.push_back(std::move(item));
  }
  // Removes the item at the position; the items after it move up.
  void erase(const T* at) {
    if (FMany.empty()) {
      FOne = T();
      FHasOne = false;
      return;
    }
    FMany.erase(FMany.begin() + (at - FMany.data()));
  }
  void clear() {
    FOne = T();
    FHasOne = false;
    FMany.clear();
  }

private:
  // Moves the item held in place into the vector, with room for count items.
  void Spill(std::size_t count) {
    FMany.reserve(count);
    if (!FHasOne) return;
    FMany.push_back(std::move(FOne));
    FOne = T();
    FHasOne = false;
  }

  T FOne{};
  bool FHasOne = false;
  std::vector<T> FMany;
};
