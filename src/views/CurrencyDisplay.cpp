#include "views/CurrencyDisplay.h"

#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/GridData.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "editing/DomainValues.h"
#include "foundation/libNumber.h"

namespace {

double MultiplierFromTable(qint64 currencyId) {
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  TTableRowDstAbs* row =
      descriptor ? descriptor->GetRow(currencyId, TSysOptionDstTable::GetMultiplyOptionId())
                 : nullptr;
  TDataDstAbs* multiply = row ? row->FindValue(QStringLiteral("multiply")) : nullptr;
  return multiply ? multiply->GetAsFloat() : 0;
}

}  // namespace

double ConvertCurrencyAmount(double amount, double rate, double multiplier) {
  return MulDivRound(amount, rate, multiplier == 0 ? 1 : multiplier);
}

bool ApplyCurrencyDisplay(TGridData& gridData, int extra, quint8 displayType,
                          const TCurrencyMultiplier& multiplier) {
  TGridColumnList* columns = gridData.GetColumnList();
  QList<IGridColumn*> currencyColumns;
  for (int i = 0; i < columns->GetCount(); ++i)
    if (columns->GetColumn(i)->Definition && columns->GetColumn(i)->Definition->IsCurrency)
      currencyColumns << columns->GetColumn(i);
  if (currencyColumns.isEmpty()) return false;
  const qint64 ownOption = gridData.GetTable() ? gridData.GetTable()->GetOptionId() : 0;
  for (IGridRow* gridRow : gridData.GetRows()) {
    for (IGridColumn* column : currencyColumns) {
      auto* amount = dynamic_cast<TCurrencyData*>(gridRow->GetValueForColumn(column));
      if (!amount) continue;
      TDataDefinition* definition = column->Definition;
      // An amount of another option is reached through the line's reference to that option.
      const qint64 option = definition->OptionId;
      QString prefix;
      if (option != 0 && option != ownOption && TDataBaseDstAbs::Instance())
        if (TSysOptionDst* other = TDataBaseDstAbs::Instance()->GetSysOption(option))
          prefix = QStringLiteral("id_") + other->GetOptionName() + QLatin1Char('.');
      TDataDstAbs* currency =
          gridRow->FindValueByName(prefix + definition->GetCurrencyFieldName(option));
      const qint64 currencyId = currency ? currency->GetInt64() : 0;
      if (currencyId == 0 || currencyId == kHomeCurrencyId) continue;
      TDataDstAbs* rate =
          gridRow->FindValueByName(prefix + definition->GetExchRateFieldName(option));
      const double times = multiplier ? multiplier(currencyId) : MultiplierFromTable(currencyId);
      amount->SetPairedAmount(
          ConvertCurrencyAmount(amount->GetAmount(), rate ? rate->GetAsFloat() : 0, times));
      amount->SetTwoCurrency(true);
      if (displayType == 0) gridRow->SetHeightMark(true, extra);
    }
  }
  return true;
}
