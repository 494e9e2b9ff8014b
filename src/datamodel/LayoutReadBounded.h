#pragma once
// Counts, spans and sizes of layout definitions, read within a bound (see LayoutRead in
// LayoutTablesBase.h for the other readings).

#include <type_traits>

#include "datamodel/LayoutTablesBase.h"

namespace LayoutRead {

// The largest count, span or point size a definition may give (boxes, grid cells, desktop
// places, font points).
constexpr qint64 CountLimit = 1000;
// Logs a count beyond CountLimit that a definition gave and that was refused.
void LogRefusedCount(TJsonValue* member, qint64 value);

// An integer count, span or size: one beyond CountLimit either way is refused with a logged
// reason and the member keeps its value, so that a definition never sizes an allocation or a
// loop without bound.
template <auto Member>
void Bounded(RowOf<Member>& row, TJsonValue* member) {
  using T = typename TMember<decltype(Member)>::Type;
  static_assert(std::is_integral_v<T>, "a count is an integer");
  const qint64 value = SysRead::Int64(member);
  if (value > CountLimit || value < -CountLimit) return LogRefusedCount(member, value);
  row.*Member = static_cast<T>(value);
}

}  // namespace LayoutRead
