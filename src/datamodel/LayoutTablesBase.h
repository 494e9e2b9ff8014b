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

// What a table value asks of the manager that shows its rows; the option managers' library
// implements it.
class ITableValueView {
public:
  virtual ~ITableValueView() = default;
  // Around an assignment the component does not redraw; it is drawn once at the end.
  virtual void BeginAssign() = 0;
  virtual void EndAssign() = 0;
  // The rows are shown in a grid (else as a stack of row forms).
  virtual bool ShowsGrid() = 0;
  // The row-count kind of the component's layout row; 0 for none.
  virtual quint8 GetLayoutRowCountKind() = 0;
  // The first row form takes the row's values as script changes named by the text.
  virtual void ApplyRowToFirstEdit(TTableRowDstAbs* row, const QString& text) = 0;
};

// A table held in a table-typed value: an array of rows; the default class of the registry.
// The value keeps the option manager that shows its rows (made by the option managers' library
// on first need), so the manager goes before the rows it shows.
class TTableData : public TTableDomainDst {
public:
  ~TTableData() override;

  TPObject* GetManager() const { return FManager.get(); }
  void SetManager(std::unique_ptr<TPObject> manager) { FManager = std::move(manager); }
  ITableValueView* GetView() const { return dynamic_cast<ITableValueView*>(FManager.get()); }

  // Empty for no rows; "(...)" unless shown as text; a fraction "3/4" ("1" for 1/1); else the
  // first row's caption.
  QString GetDisplayText(const TFormatArgs& args = TFormatArgs()) override;
  // One row whose complex domain names "field_relation_to_show", or a fraction.
  bool IsShownAsText();
  // The rows without their ids, as an array; nothing at all without a written row, so that the
  // record leaves the member out.
  QString GetJson() const override;
  bool IsEmpty() const override;
  bool IsNullOrEmpty() const override { return IsEmpty(); }
  void MeasureWidth(IValueCanvas* canvas, int& width, TDataTextType textType) override;
  // Every row goes; the rows but the last while the model is told nothing.
  void Clear() override;
  // The source's rows (a table value's, or the items of a JSON array) in place of the value's,
  // drawn once.
  void AssignValue(TJsonValue* source, TDataDefinition* definition) override;
  // AssignValue, then the related rows' display texts in one batch and the single-row push.
  void AssignFrom(TJsonValue* source, TDataDefinition* definition,
                  const QString& scriptName) override;
  // Kinds 2 to 5 start with one new row.
  void AfterAssign() override;
  // The value's own kind, else the component's layout row's, else the definition's, else 1.
  quint8 GetRowCountKind() override;
  void SetTextDirect(const QString& text) { TDataDstAbs::SetText(text); }
  // True when the manager shows the rows in a grid, false for row forms or without a manager.
  bool IsShownInGrid();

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
