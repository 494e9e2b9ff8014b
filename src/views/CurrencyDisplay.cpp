/*
 * Gives each foreign-currency amount of a grid its converted second value and marks its line as
 * taller. ApplyCurrencyDisplay sorts the columns into amount columns and columns that refer to the
 * currency table, then walks the lines twice. The first walk only registers the related rows the
 * conversion will read, one fetch then loads them, and the second walk reads currency, rate and
 * multiplier and writes the results. Both walks must look up the same names, or the second would
 * ask for rows the fetch did not bring.
 */
#include "views/CurrencyDisplay.h"

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutRowCache.h"
#include "datamodel/RowCache.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "editing/DomainValues.h"
#include "foundation/libNumber.h"

namespace {

// Also called in the collecting walk with its result dropped: there the look-up alone registers
// the currency's row for the fetch.
TTableRowDstAbs* CurrencyRow(qint64 currencyId) {
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  return descriptor ? descriptor->GetRow(currencyId, TSysOptionDstTable::GetMultiplyOptionId())
                    : nullptr;
}

// A missing table, row or field gives 0, which ConvertCurrencyAmount then counts as 1.
double MultiplierFromTable(qint64 currencyId) {
  TTableRowDstAbs* row = CurrencyRow(currencyId);
  TDataDstAbs* multiply = row ? row->FindValue(QStringLiteral("multiply")) : nullptr;
  return multiply ? multiply->GetAsFloat() : 0;
}

// A line without a currency field is passed in as 0 and so counts as not foreign.
bool IsForeignCurrency(qint64 currencyId) {
  return currencyId != 0 && currencyId != kHomeCurrencyId;
}

// Row look-ups only register what they miss while it lives, also when one raises.
class TCollectingRows {
public:
  TCollectingRows() { SetCollectingRowIds(true); }
  ~TCollectingRows() { SetCollectingRowIds(false); }
  TCollectingRows(const TCollectingRows&) = delete;
  TCollectingRows& operator=(const TCollectingRows&) = delete;
};

// The layout cache the value's related rows are looked up in: its table's, else its own.
TCacheLayoutTable* LayoutCacheOf(TDataDstAbs* value) {
  TTableRowDstAbs* row = value->GetOwnerRow();
  TTableDstAbs* table = row ? row->GetTable() : nullptr;
  TCacheLayoutTableAbs* cache = table ? table->GetTableLayoutCache() : nullptr;
  // Reached too when the value has no row, or its row no table.
  if (!cache) cache = value->GetLayoutCache();
  // A cache of another class gives null, and the caller then turns to the global row cache.
  return dynamic_cast<TCacheLayoutTable*>(cache);
}

// How the line reaches the currency and rate of an amount column.
struct TCurrencyColumn {
  IGridColumn* column;
  // Empty for the grid's own option, else the path through the line's reference to the
  // amount's option.
  QString prefix;
  QString currencyName;
  QString rateName;
};

}  // namespace

// For example 250 at a rate of 3.2 with a multiplier of 100 is 250 × 3.2 / 100 = 8.
double ConvertCurrencyAmount(double amount, double rate, double multiplier) {
  return MulDivRound(amount, rate, multiplier == 0 ? 1 : multiplier);
}

bool ApplyCurrencyDisplay(TGridData& gridData, int extra, quint8 displayType,
                          const TCurrencyMultiplier& multiplier) {
  TGridColumnList* columns = gridData.GetColumnList();
  const qint64 ownOption = gridData.GetTable() ? gridData.GetTable()->GetOptionId() : 0;
  const qint64 currencyOption = TSysOptionDstTable::GetMultiplyOptionId();
  QList<TCurrencyColumn> currencyColumns;
  QList<IGridColumn*> referenceColumns;
  for (int i = 0; i < columns->GetCount(); ++i) {
    IGridColumn* column = columns->GetColumn(i);
    TDataDefinition* definition = column->Definition;
    if (!definition) continue;
    if (!definition->IsCurrency) {
      if (definition->RelatedOptionId == currencyOption) referenceColumns << column;
      continue;
    }
    const qint64 option = definition->OptionId;
    QString prefix;
    // An amount of another option is reached through the line's reference to it: with an option
    // named "order" and a currency field "cur" the path is "id_order.cur".
    if (option != 0 && option != ownOption && TDataBaseDstAbs::Instance())
      if (TSysOptionDst* other = TDataBaseDstAbs::Instance()->GetSysOption(option))
        prefix = QStringLiteral("id_") + other->GetOptionName() + QLatin1Char('.');
    currencyColumns << TCurrencyColumn{column, prefix,
                                       prefix + definition->GetCurrencyFieldName(option),
                                       prefix + definition->GetExchRateFieldName(option)};
  }
  // Columns that only refer to a currency do not count, so such a grid is left as it was.
  if (currencyColumns.isEmpty()) return false;
  const QList<IGridRow*> rows = gridData.GetRows().Rows();

  // One pass registers every related row the conversion reads; one fetch reads them all.
  TCacheLayoutTable* layoutCache = nullptr;
  bool cacheChosen = false;
  {
    TCollectingRows collecting;
    for (IGridRow* gridRow : rows) {
      for (const TCurrencyColumn& c : currencyColumns) {
        auto* amount = dynamic_cast<TCurrencyData*>(gridRow->GetValueForColumn(c.column));
        if (!amount) continue;
        // The first amount met decides the cache for the whole grid, even when it yields none.
        if (!cacheChosen) {
          layoutCache = LayoutCacheOf(amount);
          cacheChosen = true;
        }
        TDataDstAbs* currency = gridRow->FindValueByName(c.currencyName);
        // Looked up only to register the row that holds the rate.
        gridRow->FindValueByName(c.rateName);
        const qint64 currencyId = currency ? currency->GetInt64() : 0;
        // A multiplier given by the caller makes the currency table's row unnecessary.
        if (IsForeignCurrency(currencyId) && !multiplier) CurrencyRow(currencyId);
      }
    }
  }
  // The global cache is asked only when there is no layout cache or nothing is pending in it.
  if (layoutCache && layoutCache->HasPendingRows()) {
    layoutCache->FetchPendingRows();
  } else if (TDataBaseDst* descriptor = TDataBaseDst::Instance()) {
    TCacheRowTable* global = descriptor->GetGlobalRowCache();
    if (global && global->HasPendingRows()) global->FetchPendingRows();
  }

  auto taller = [&](IGridRow* gridRow) {
    if (displayType == 0) gridRow->SetHeightMark(true, extra);
  };
  for (IGridRow* gridRow : rows) {
    for (const TCurrencyColumn& c : currencyColumns) {
      auto* amount = dynamic_cast<TCurrencyData*>(gridRow->GetValueForColumn(c.column));
      if (!amount) continue;
      TDataDstAbs* currency = gridRow->FindValueByName(c.currencyName);
      const qint64 currencyId = currency ? currency->GetInt64() : 0;
      if (!IsForeignCurrency(currencyId)) continue;
      TDataDstAbs* rate = gridRow->FindValueByName(c.rateName);
      // By now the rows are fetched, so the default reading of the table finds them loaded.
      const double times = multiplier ? multiplier(currencyId) : MultiplierFromTable(currencyId);
      amount->SetPairedAmount(
          ConvertCurrencyAmount(amount->GetAmount(), rate ? rate->GetAsFloat() : 0, times));
      amount->SetTwoCurrency(true);
      taller(gridRow);
    }
    // A column of the currency itself shows a foreign one on two lines too.
    for (IGridColumn* column : referenceColumns) {
      TDataDstAbs* currency = gridRow->GetValueForColumn(column);
      if (!currency || !IsForeignCurrency(currency->GetInt64())) continue;
      currency->SetTwoCurrency(true);
      taller(gridRow);
    }
  }
  // True even if no line held a foreign amount: the answer is about the columns.
  return true;
}
