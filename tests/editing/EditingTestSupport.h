#pragma once
// What the editing tests share: an edit map over values it does not own, and rows that own the
// values a test puts in them.

#include <QtCore/QList>
#include <memory>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/EditValues.h"
#include "datamodel/TableRow.h"
#include "datamodel/Utf8Widths.h"
#include "support/QtPrinters.h"

class TTestEditMap : public TDataEditValuesAbs {
public:
  void Add(TDataDstAbs* value) override;
  TDataDstAbs* GetValue(int index) override { return FValues.value(index); }
  TDataDstAbs* FindByName(const QString& name) override;
  QString GetMembersText(bool, bool) override { return QString(); }
  bool HasNonEmptyValue() override { return false; }
  void ValueChanged(TDataDstAbs*) override {}
  int Count() override { return static_cast<int>(FValues.size()); }
  void Clear() override { FValues.clear(); }
  void Remove(TDataDstAbs* value) override { FValues.removeAll(value); }
  bool Contains(TDataDstAbs* value) override { return FValues.contains(value); }

private:
  QList<TDataDstAbs*> FValues;
};

// The text a number's parts tell.
QString FixedNumberTextOf(const TFixedNumberText& number);

// A row without a table; the plain members a test gives become its children.
std::unique_ptr<TTableRowDst> MakeRow(const QString& membersJson = QString());
// Puts a value into the row under the key.
template <class T>
T* AddValue(TTableRowDst* row, const QString& key, const QString& text = QString()) {
  T* value = PNew<T>();
  value->SetKey(key);
  value->AttachToRow(row, nullptr);
  if (!text.isEmpty()) value->SetText(text);
  return value;
}

// A domain that makes one value class.
template <class T>
class TClassDomain : public TTestDomain {
public:
  TDataDstAbs* CreateData(TDataDefinition* definition) override {
    T* value = PNew<T>();
    value->SetDefinition(definition);
    return value;
  }
};
