#pragma once
// What the filter benchmarks share: the table benchmark's answer read into a typed table of its
// 13 fields, the data model over it, the same rows as plain structs for the references, and the
// timing.

#include <QtCore/QAbstractTableModel>
#include <QtCore/QByteArray>
#include <QtCore/QDate>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "Growth.h"
#include "SelectAnswer.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/SharedValues.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "filters/ConditionFilters.h"
#include "filters/RowSelection.h"
#include "filters/SystemFilter.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/libDate.h"

namespace bench {

// The fields of the table benchmark's answer, with the domains a register gives them.
inline const std::pair<const char*, const char*> kFilterFields[] = {
    {"nazwa", "1"},       {"symbol", "1"},  {"netto", "12"},  {"brutto", "12"},
    {"data", "10"},       {"zmiana", "11"}, {"aktywny", "4"}, {"id_sys_option", "8"},
    {"id_sys_user", "8"}, {"nip", "1"},     {"ilosc", "12"},  {"uwagi", "1"}};

inline TSysOptionDst* MakeFilterDefinition(qint64 optionId) {
  auto* option = PNew<TSysOptionDst>();
  option->SetRowId(optionId);
  option->GetFieldList()->SetOwnsObjects(true);
  qint64 fieldId = optionId * 100;
  for (const auto& [name, domain] : kFilterFields) {
    auto* field = PNew<TFieldDst>();
    field->SetRowId(++fieldId);
    field->SetOptionId(optionId);
    TDataDefinition* definition = field->GetFieldDefinition();
    definition->Name = QString::fromLatin1(name);
    definition->SetTitle(QString::fromLatin1(name));
    definition->Domain = FindFieldDomain(QString::fromLatin1(domain));
    option->GetFieldList()->Add(field);
  }
  return option;
}

// The services a data model's filters need, installed for the benchmark's life; parts are the
// benchmark's own model parts.
class TFilterBenchServices {
public:
  explicit TFilterBenchServices(IModelParts* parts) {
    InstallService<IDomainRegistries>(&FDomains);
    InstallService<IValueParts>(&FValues);
    InstallService<IModelFilterFactory>(&FFilters);
    InstallService<IModelParts>(parts);
    InstallService<ITableGridData>(&FGridData);
    SetSharedZeroAmount(PMake<TCurrencyData>());
    SetDefaultFieldDomain(PMake<TDefaultDomain>());
  }

private:
  TDomainRegistries FDomains;
  TEditingValueParts FValues;
  TFilterModelFilters FFilters;
  TSystemFilterGridData FGridData;
};

// The answer of that many rows read into a table of the option; nullptr (after saying so) when it
// was not read whole.
inline std::unique_ptr<TTableDst> ReadFilterTable(TSysOptionDst* option, const QByteArray& answer,
                                                  int rows = kRows) {
  auto table = std::unique_ptr<TTableDst>(PNew<TTableDst>());
  table->SetSysOption(option);
  if (!TJsonParser::ParseUtf8(answer, table.get()) || table->GetRowCount() != rows) {
    std::fprintf(stderr, "the answer was not read whole\n");
    return nullptr;
  }
  return table;
}

// The option manager the filters find their model through.
class TFilterBenchOwner : public TPObject, public IDataModelOwner {
public:
  bool IsMainManager() override { return true; }
  TPObject* AsOptionManager() override { return this; }
  TDataBaseModelDst* GetModel() override { return Model; }
  void ReloadTable(TTableDst*) override {}
  TDataBaseModelDst* Model = nullptr;
};

// A row as a plain struct, the reference.
struct TPlainRow {
  qint64 id = 0;
  QString nazwa, symbol, nip, uwagi;
  // "id_sys_option" as the value's stored text.
  QString option;
  double netto = 0, brutto = 0, ilosc = 0;
  QDate data;
};

// The typed values of the table's rows as plain structs.
inline std::vector<TPlainRow> ReadPlainRows(TTableDst* table) {
  std::vector<TPlainRow> plain;
  plain.reserve(size_t(table->GetRowCount()));
  for (int i = 0; i < table->GetRowCount(); ++i) {
    TTableRowDstAbs* row = table->GetRow(i);
    auto value = [row](const char* name) { return row->GetValueByName(QString::fromLatin1(name)); };
    TPlainRow p;
    p.id = row->GetRowId();
    p.nazwa = value("nazwa")->GetString();
    p.symbol = value("symbol")->GetString();
    p.nip = value("nip")->GetString();
    p.uwagi = value("uwagi")->GetString();
    p.option = value("id_sys_option")->GetRawText();
    p.netto = value("netto")->GetAsFloat();
    p.brutto = value("brutto")->GetAsFloat();
    p.ilosc = value("ilosc")->GetAsFloat();
    p.data = QDate::fromString(DateToJsonText(value("data")->GetDateTime()), Qt::ISODate);
    plain.push_back(std::move(p));
  }
  return plain;
}

// Milliseconds by the clock the run chose (the wall clock, or the process's CPU time).
inline double Time(const std::function<void()>& work) {
  TTimer timer;
  work();
  return double(timer.nsecsElapsed()) / 1e6;
}

struct TFigures {
  std::vector<double> runs;
  double Median() {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
  }
  double Min() { return *std::min_element(runs.begin(), runs.end()); }
  TSpread Spread() const { return SpreadOf(runs); }
  double Max() { return *std::max_element(runs.begin(), runs.end()); }
  void Print(const char* name) {
    std::printf("  %-34s %8.2f / %8.2f / %8.2f ms\n", name, Min(), Median(), Max());
  }
};

inline int RowCount(TGridDataAbs* grid) { return grid ? grid->GetRowCount() : -1; }

// The plain rows as a Qt developer shows them: a table model over the vector, its texts and the
// date as display values (columns "nazwa", "symbol", "nip", "uwagi", then "data" when asked for).
class TPlainRowsModel : public QAbstractTableModel {
public:
  TPlainRowsModel(const std::vector<TPlainRow>& rows, bool withDate)
      : FRows(rows), FColumns(withDate ? 5 : 4) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : int(FRows.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : FColumns;
  }
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const TPlainRow& row = FRows[size_t(index.row())];
    switch (index.column()) {
      case 0:
        return row.nazwa;
      case 1:
        return row.symbol;
      case 2:
        return row.nip;
      case 3:
        return row.uwagi;
      case 4:
        return row.data;
      default:
        return {};
    }
  }

private:
  const std::vector<TPlainRow>& FRows;
  int FColumns;
};

// The texts the grid shows, a row's columns side by side as a Qt developer's table model would
// hold them: made once from the typed values, then read by the proxy and the loop alike.
class TShownTextsModel : public QAbstractTableModel {
public:
  TShownTextsModel(std::vector<QString> texts, int columns)
      : FTexts(std::move(texts)), FColumns(columns) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() || FColumns == 0 ? 0 : int(FTexts.size() / size_t(FColumns));
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : FColumns;
  }
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return Text(index.row(), index.column());
  }
  const QString& Text(int row, int column) const {
    return FTexts[size_t(row) * size_t(FColumns) + size_t(column)];
  }
  int Columns() const { return FColumns; }

private:
  std::vector<QString> FTexts;
  int FColumns;
};

// A proxy whose rows pass a test of the source's row, as a Qt developer filters by more than a
// key column's text; without the test, Qt's own filter.
class TAcceptProxy : public QSortFilterProxyModel {
public:
  std::function<bool(QAbstractItemModel* source, int row)> Accept;
  // The test changed: the rows are filtered again.
  void Refilter() { invalidateFilter(); }

protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    // Without a test of its own the proxy filters as Qt's does.
    if (!Accept) return QSortFilterProxyModel::filterAcceptsRow(row, parent);
    return Accept(sourceModel(), row);
  }
};

}  // namespace bench
