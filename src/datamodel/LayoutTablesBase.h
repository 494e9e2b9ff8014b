#pragma once
// What every family of layout tables shares: the table class of the registry's default and the
// one reader that sets a row's members by the server's keys. The visibility of layout rows asks
// the script cache (IConditionScripts) and the parameter values ask the text variables
// (ITextVariables; without them a value stands as it is).

#include <QtCore/QHash>
#include <QtCore/QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>

#include "datamodel/DefinitionTables.h"
#include "datamodel/TableDst.h"
#include "foundation/libGlobalType.h"

// A table held in a table-typed value: an array of rows; the default class of the registry.
// The value keeps the option manager that shows its rows (made by the option managers' library
// on first need), so the manager goes before the rows it shows.
class TTableData : public TTableDomainDst {
public:
  TPObject* GetManager() const { return FManager.get(); }
  void SetManager(std::unique_ptr<TPObject> manager) { FManager = std::move(manager); }

private:
  std::unique_ptr<TPObject> FManager;
};

// Readings of the layout rows beside SysRead's: a float times 10000, rounded half to even.
namespace SysRead {
qint64 Mm(TJsonValue* member);
}

// One row class's members by the server's keys, each with the way its member is read. A key
// the table does not list is kept as JSON only. Keys compare exactly.
template <class TRow>
class TLayoutKeys {
public:
  using TRead = void (*)(TRow& row, TJsonValue* member);

  TLayoutKeys(std::initializer_list<std::pair<const char*, TRead>> keys) {
    FKeys.reserve(static_cast<qsizetype>(keys.size()));
    for (const auto& [key, read] : keys) FKeys.insert(QString::fromLatin1(key), read);
  }

  // Sets the member the key names; false for a key the table does not list.
  bool Read(TRow& row, TJsonValue* member) const {
    const TRead read = FKeys.value(member->GetKey());
    if (!read) return false;
    read(row, member);
    return true;
  }

private:
  QHash<QString, TRead> FKeys;
};

// The readings a key table pairs with a member (a pointer to a data member of the row class).
namespace LayoutRead {

template <class>
struct TMember;
template <class TRow, class T>
struct TMember<T TRow::*> {
  using Row = TRow;
  using Type = T;
};
template <auto Member>
using RowOf = typename TMember<decltype(Member)>::Row;

// By the member's type: text, flag ("1" or "true"), 32- or 64-bit integer (the text cut at the
// first "."), float ("," or "." before the fraction).
template <auto Member>
void Plain(RowOf<Member>& row, TJsonValue* member) {
  using T = typename TMember<decltype(Member)>::Type;
  if constexpr (std::is_same_v<T, QString>)
    row.*Member = SysRead::Text(member);
  else if constexpr (std::is_same_v<T, bool>)
    row.*Member = SysRead::Flag(member);
  else if constexpr (std::is_same_v<T, qint32>)
    row.*Member = SysRead::Int32(member);
  else if constexpr (std::is_same_v<T, qint64>)
    row.*Member = SysRead::Int64(member);
  else if constexpr (std::is_same_v<T, double>)
    row.*Member = SysRead::Float(member);
  else
    static_assert(sizeof(T) == 0, "no plain reading for this member type");
}

// A float in 1/10000 mm.
template <auto Member>
void Mm(RowOf<Member>& row, TJsonValue* member) {
  row.*Member = SysRead::Mm(member);
}

template <auto Member>
void DateTime(RowOf<Member>& row, TJsonValue* member) {
  row.*Member = member->GetDateTime();
}

// An integer kept as a float.
template <auto Member>
void WholeNumber(RowOf<Member>& row, TJsonValue* member) {
  row.*Member = static_cast<double>(SysRead::Int64(member));
}

// A constant id mapped from the member's text.
template <auto Member, auto Map>
void FromText(RowOf<Member>& row, TJsonValue* member) {
  row.*Member = Map(SysRead::Text(member));
}

// A constant id mapped from the member's integer.
template <auto Member, auto Map>
void FromId(RowOf<Member>& row, TJsonValue* member) {
  row.*Member = Map(SysRead::Int64(member));
}

// A constant id of an inline choice: an id the choice does not list keeps the member's value.
template <auto Member, auto Map>
void FromIdOr(RowOf<Member>& row, TJsonValue* member) {
  row.*Member = Map(SysRead::Int64(member), row.*Member);
}

}  // namespace LayoutRead

// The table's row at the index as the row class, nil for another class or no row.
template <class TRow>
TRow* LayoutRowAt(TTableDst* table, int index) {
  return dynamic_cast<TRow*>(table->GetRow(index));
}
