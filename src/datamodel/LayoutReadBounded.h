#pragma once
// Counts, spans, sizes and lengths of definitions, read within a bound (see LayoutRead in
// LayoutTablesBase.h for the other readings).

#include <cmath>
#include <type_traits>

#include "datamodel/LayoutTablesBase.h"

namespace LayoutRead {

// The largest count, span, position or point size a definition may give (boxes, grid cells and
// their places, desktop places, font points, copies, percents).
constexpr qint64 CountLimit = 1000;
// The longest length a definition may give, in millimetres (widths, heights, positions, insets,
// pen widths, margins): ten metres, beyond any paper.
constexpr double LengthLimit = 10000;

// The largest size in pixels a definition may give a window, a tab sheet, a component or a
// column: beyond any screen, and far enough from the integer's end that sums of many stay whole.
constexpr qint64 PixelLimit = 10000;

// The member's number, when it lies within the limit either way; otherwise false, and the
// refusal is logged with the member's key.
bool ReadWithin(TJsonValue* member, qint64 limit, qint64& value);
// The member's number, when it lies from 0 to PixelLimit; otherwise false, and the refusal is
// logged with the member's key and the reason.
bool ReadPixels(TJsonValue* member, qint64& value);
// The same for a fraction; a number that is not finite is refused as well.
bool ReadWithin(TJsonValue* member, double limit, double& value);

// An integer or fractional count, span, position or size within CountLimit. Beyond it the
// member keeps its value, so that a definition never sizes an allocation or a loop without bound.
template <auto Member>
void Bounded(RowOf<Member>& row, TJsonValue* member) {
  using T = typename TMember<decltype(Member)>::Type;
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, "a count is a number");
  if constexpr (std::is_integral_v<T>) {
    qint64 value = 0;
    if (ReadWithin(member, CountLimit, value)) row.*Member = static_cast<T>(value);
  } else {
    double value = 0;
    if (ReadWithin(member, double(CountLimit), value)) row.*Member = value;
  }
}

// A length in millimetres kept as the member's type (an integer member, or Whole, takes the
// text cut at the first "."), within LengthLimit; beyond it the member keeps its value.
template <auto Member, bool Whole = std::is_integral_v<typename TMember<decltype(Member)>::Type>>
void BoundedLength(RowOf<Member>& row, TJsonValue* member) {
  using T = typename TMember<decltype(Member)>::Type;
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, "a length is a number");
  if constexpr (Whole) {
    qint64 value = 0;
    if (ReadWithin(member, qint64(LengthLimit), value)) row.*Member = static_cast<T>(value);
  } else {
    double value = 0;
    if (ReadWithin(member, LengthLimit, value)) row.*Member = static_cast<T>(value);
  }
}

// A size in pixels (a minimum or fixed width or height) from 0 to PixelLimit. A negative or
// larger one is refused and the member keeps its value, so that no window, row or column is sized
// beyond the screen and no sum of sizes overflows.
template <auto Member>
void BoundedPixels(RowOf<Member>& row, TJsonValue* member) {
  using T = typename TMember<decltype(Member)>::Type;
  static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "pixels are whole");
  qint64 value = 0;
  if (ReadPixels(member, value)) row.*Member = static_cast<T>(value);
}

// A length in millimetres kept in 1/10000 mm (as Mm), within LengthLimit; beyond it the member
// keeps its value.
template <auto Member>
void BoundedMm(RowOf<Member>& row, TJsonValue* member) {
  double value = 0;
  if (ReadWithin(member, LengthLimit, value))
    row.*Member = static_cast<qint64>(std::nearbyint(value * 10000.0));
}

}  // namespace LayoutRead
