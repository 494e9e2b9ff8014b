#pragma once
// Three invoice lines of one table for the grouping tests: two cities, the city met first
// ("Łódź") coming last in alphabetical order, and a summable net amount.

#include <QtCore/QStringList>
#include <memory>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/GridData.h"
#include "editing/Domains.h"
#include "filters/SystemFilter.h"
#include "options/OptionManager.h"
#include "views/GridContracts.h"

class GroupRowsFixture : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    domains.field = [this](const QString& key) { return registries.FieldDomain(key); };
    TTestDataBase* db = MakeDataBase();
    db->LoadDictionary(
        QStringLiteral(R"({"5000":{"id":5000}})"),
        JsonObjectOf({FieldRowJson(99, 5000, QStringLiteral("id"), QStringLiteral("2")),
                      FieldRowJson(100, 5000, QStringLiteral("miasto"), QStringLiteral("1")),
                      FieldRowJson(101, 5000, QStringLiteral("netto"), QStringLiteral("12"))}));
    TTableDst* table =
        db->AddTable(5000, QStringLiteral(R"({"1":{"id":1,"miasto":"Łódź","netto":"10.50"},)"
                                          R"("2":{"id":2,"miasto":"Kraków","netto":"1.25"},)"
                                          R"("3":{"id":3,"miasto":"Łódź","netto":"0.05"}})"));
    grid = TSystemFilter::CreateGridData(table);
  }
  void TearDown() override {
    grid.reset();
    DataModelTest::TearDown();
  }
  // The grouped lines as "value|value|…" of the named columns.
  static QStringList Lines(TGridData* grouped, const QStringList& names) {
    QStringList lines;
    for (int i = 0; grouped && i < grouped->GetRowCount(); ++i) {
      QStringList values;
      for (const QString& name : names)
        values << grouped->GetRow(i)->FindValueByName(name)->GetString();
      lines << values.join(u'|');
    }
    return lines;
  }
  // The lines the manager's grid shows.
  static QStringList Lines(TOptionManager& manager, const QStringList& names) {
    return Lines(manager.GetGridLink() ? manager.GetGridLink()->GetGridData() : nullptr, names);
  }

  TDomainRegistries registries;
  std::unique_ptr<TGridData> grid;
};
