#pragma once
// A grid line whose values are looked up by name only, as the conditions look them up.

#include <QtCore/QString>
#include <map>
#include <memory>

#include "datamodel/DataValue.h"
#include "datamodel/GridRow.h"

class TNamedLine : public IGridRow {
public:
  TDataDstAbs* GetValueForColumn(IGridColumn*) override { return nullptr; }
  TDataDstAbs* FindValueByName(const QString& name) override {
    auto found = Values.find(name);
    return found == Values.end() ? nullptr : found->second.get();
  }
  std::map<QString, std::unique_ptr<TDataDstAbs>> Values;
};
