#pragma once
// A list of cheaply movable items that holds its first item in place: most lists of a calendar's
// tasks and regions hold one, and tens of thousands of them would each be a block of the heap.
// From the second item on all items live in one block of their own, so that they stay contiguous;
// the block's room is a power of two, kept as its exponent beside the size, so that the list is
// one item and two words with bytes to spare, as a period makes three of them a task.

#include <algorithm>
#include <bit>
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
    if (count > 1 && count > Capacity()) Spill(count);
  }
  void push_back(T item) {
    if (!FMany && FSize == 0) {
      FOne = std::move(item);
      FSize = 1;
      return;
    }
    if (FSize >= Capacity()) Spill(std::size_t(FSize) + 1);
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
  std::size_t Capacity() const { return FMany ? std::size_t(1) << FRoomLog : 0; }
  // Moves the items into a block of room for count items at least.
  void Spill(std::size_t count) {
    const std::size_t room = std::max<std::size_t>(std::bit_ceil(count), 2);
    std::unique_ptr<T[]> many = std::make_unique<T[]>(room);
    T* from = begin();
    for (std::uint32_t i = 0; i < FSize; ++i) many[i] = std::move(from[i]);
    FOne = T();
    FMany = std::move(many);
    FRoomLog = static_cast<std::uint8_t>(std::countr_zero(room));
  }

  T FOne{};
  std::unique_ptr<T[]> FMany;
  std::uint32_t FSize = 0;
  // The block's room: two to this power.
  std::uint8_t FRoomLog = 0;
};
