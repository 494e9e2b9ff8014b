#pragma once
// A list of cheaply movable items that holds its first item in place: most lists of a calendar's
// tasks and regions hold one, and tens of thousands of them would each be a block of the heap.
// From the second item on all items live in one block of their own, so that they stay contiguous;
// the list itself is one item and two words, as a period makes three of them a task.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

template <class T>
class TSmallList {
public:
  TSmallList() = default;
  TSmallList(const TSmallList&) = delete;
  TSmallList& operator=(const TSmallList&) = delete;

  std::size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  T* begin() { return FMany ? FMany.get() : &FOne; }
  T* end() { return begin() + FSize; }
  const T* begin() const { return FMany ? FMany.get() : &FOne; }
  const T* end() const { return begin() + FSize; }
  T& operator[](std::size_t index) { return begin()[index]; }
  const T& operator[](std::size_t index) const { return begin()[index]; }
  const T& at(std::size_t index) const {
    if (index >= size()) throw std::out_of_range("TSmallList::at");
    return begin()[index];
  }
  const T& front() const { return at(0); }

  // Room for that many items; none is needed for one.
  void reserve(std::size_t count) {
    if (count > 1 && count > FCapacity) Spill(count);
  }
  void push_back(T item) {
    if (!FMany && FSize == 0) {
      FOne = std::move(item);
      FSize = 1;
      return;
    }
    if (!FMany || FSize == FCapacity) Spill(FCapacity < 2 ? 2 : std::size_t(FCapacity) * 2);
    FMany[FSize++] = std::move(item);
  }
  // Removes the item at the position; the items after it move up.
  void erase(const T* at) {
    T* first = begin();
    T* item = first + (at - first);
    for (T* next = item + 1; next != first + FSize; ++item, ++next) *item = std::move(*next);
    *item = T();
    --FSize;
  }
  void clear() {
    for (T& item : *this) item = T();
    FSize = 0;
  }

private:
  // Moves the items into a block of room for count items.
  void Spill(std::size_t count) {
    std::unique_ptr<T[]> many = std::make_unique<T[]>(count);
    T* from = begin();
    for (std::uint32_t i = 0; i < FSize; ++i) many[i] = std::move(from[i]);
    FOne = T();
    FMany = std::move(many);
    FCapacity = static_cast<std::uint32_t>(count);
  }

  T FOne{};
  std::unique_ptr<T[]> FMany;
  std::uint32_t FSize = 0;
  // The block's room; 0 while there is none.
  std::uint32_t FCapacity = 0;
};
