// Amounts in a foreign currency get their home-currency value on a second line.

#include "ViewsTestSupport.h"
#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/SysTables.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "platform/PException.h"
#include "views/CurrencyDisplay.h"

TEST(CurrencyDisplayTest, ConvertedAmountsAreRoundedToCents) {
  // Each expected value is amount times rate divided by multiplier, rounded to two decimals:
  // 4356.70 * 1 / 100 = 43.567 gives 43.57, and 43.57 * 4.2135 = 183.582 gives 183.58. A
  // multiplier of 0 must count as 1, so 10 * 2 stays 20 instead of dividing by zero.
  struct TCase {
    double amount, rate, multiplier, expected;
  } cases[] = {{4356.70, 1, 100, 43.57}, {43.57, 4.2135, 1, 183.58}, {10, 2, 0, 20}};
  for (const TCase& c : cases)
    EXPECT_DOUBLE_EQ(ConvertCurrencyAmount(c.amount, c.rate, c.multiplier), c.expected)
        << c.amount << " x " << c.rate << " / " << c.multiplier;
}

class CurrencyLinesTest : public ViewsTest {
protected:
  // A line with an amount of the currency at the rate (no currency value for 0; no amount for
  // a negative one).
  void AddLine(TGridData& gridData, double amount, qint64 currency, const char* rate) {
    IGridRow* line = gridData.AddEmptyRow();
    if (amount >= 0) {
      auto* value = PNew<TCurrencyData>();
      value->SetDefinition(amountDefinition.get());
      value->SetKey(QStringLiteral("kwota_wal"));
      value->SetAmount(amount);
      line->GetColumnValues()->AddNamed(QStringLiteral("kwota_wal"), value);
    }
    // All number values share one definition, so the key set here is what tells the currency from
    // the rate.
    auto addNumber = [&](const QString& name, const QString& text) {
      TDataDstAbs* number = numberDefinition->CreateValue();
      number->SetKey(name);
      number->SetText(text);
      line->GetColumnValues()->AddNamed(name, number);
    };
    if (currency) addNumber(QStringLiteral("id_currency"), QString::number(currency));
    addNumber(QStringLiteral("exch_rate"), QString::fromUtf8(rate));
  }
  std::unique_ptr<TGridData> Lines() {
    amountDefinition->Name = QStringLiteral("kwota_wal");
    amountDefinition->IsCurrency = true;
    amountDefinition->Domain = &currencyDomain;
    numberDefinition->Domain = Domain(QStringLiteral("11"));
    auto gridData = std::make_unique<TGridData>();
    auto owned = PMake<TGridColumnCurrency>();
    TGridColumnCurrency* column = owned.get();
    column->BindDefinition(amountDefinition.get());
    column->ColumnType = 6;
    gridData->AddColumn(std::move(owned));
    AddLine(*gridData, 4356.70, 7, "1");
    AddLine(*gridData, 50, kHomeCurrencyId, "1");
    AddLine(*gridData, 80, 0, "1");
    return gridData;
  }
  // Gives -1 when the line has no amount or its amount was not converted. The test amounts are not
  // negative, so -1 cannot be mistaken for a converted value.
  double Paired(TGridData& gridData, int line) {
    auto* amount = dynamic_cast<TCurrencyData*>(
        gridData.GetRow(line)->GetColumnValues()->GetValueByName(QStringLiteral("kwota_wal")));
    return amount && amount->IsTwoCurrency() ? amount->GetPairedAmount() : -1;
  }

  // Declared before the definitions because amountDefinition points at it: members are destroyed
  // in reverse order, so the domain goes last.
  TCurrencyDomain currencyDomain;
  std::unique_ptr<TDataDefinition> amountDefinition = PMake<TDataDefinition>();
  std::unique_ptr<TDataDefinition> numberDefinition = PMake<TDataDefinition>();
  std::unique_ptr<TDataDefinition> currencyDefinition = PMake<TDataDefinition>();
};

TEST_F(CurrencyLinesTest, ForeignAmountsAreConvertedAndTheirLinesGrowUnlessOneLineIsShown) {
  const auto hundred = [](qint64 currency) { return currency == 7 ? 100.0 : 0.0; };
  for (quint8 displayType : {0, 1, 2}) {
    // Fresh lines for each display type, so that a height or paired amount left by one pass cannot
    // satisfy the next.
    std::unique_ptr<TGridData> gridData = Lines();
    EXPECT_TRUE(ApplyCurrencyDisplay(*gridData, 11, displayType, hundred));
    EXPECT_DOUBLE_EQ(Paired(*gridData, 0), 43.57);
    // The home currency and no currency are not converted.
    EXPECT_EQ(Paired(*gridData, 1), -1);
    EXPECT_EQ(Paired(*gridData, 2), -1);
    // The paired amount is set for all three display types, but only type 0 makes the line taller,
    // from 24 to 35.
    EXPECT_EQ(gridData->GetRow(0)->Height, displayType == 0 ? 35 : 24) << int(displayType);
    EXPECT_EQ(gridData->GetRow(1)->Height, 24);
  }
  // A grid without a currency column has nothing to convert, and the result tells the caller so.
  std::unique_ptr<TGridData> plain = MakeGridData({1});
  EXPECT_FALSE(ApplyCurrencyDisplay(*plain, 11, 0, hundred));
}

TEST_F(CurrencyLinesTest, AColumnOfTheCurrencyItselfMakesForeignLinesTallerToo) {
  std::unique_ptr<TGridData> gridData = Lines();
  currencyDefinition->Name = QStringLiteral("id_currency");
  currencyDefinition->RelatedOptionId = TSysOptionDstTable::GetMultiplyOptionId();
  currencyDefinition->Domain = Domain(QStringLiteral("11"));
  auto owned = PMake<TGridColumnInteger>();
  owned->BindDefinition(currencyDefinition.get());
  owned->ColumnType = 6;
  // The pointer is taken from AddColumn because owned is empty after the move, and the column is
  // needed below to find its cell values.
  IGridColumn* currencyColumn = gridData->AddColumn(std::move(owned));
  // Lines without an amount: one in a foreign currency, one in the home currency.
  AddLine(*gridData, -1, 7, "1");
  AddLine(*gridData, -1, kHomeCurrencyId, "1");
  EXPECT_TRUE(ApplyCurrencyDisplay(*gridData, 11, 0, [](qint64) { return 1.0; }));
  EXPECT_EQ(gridData->GetRow(3)->Height, 35);
  EXPECT_TRUE(gridData->GetRow(3)->GetValueForColumn(currencyColumn)->IsTwoCurrency());
  EXPECT_EQ(gridData->GetRow(4)->Height, 24);
  EXPECT_FALSE(gridData->GetRow(4)->GetValueForColumn(currencyColumn)->IsTwoCurrency());
}

namespace {

// Records each currency row asked for and whether it was only queued for the batch.
class TRecordingDataBase : public TTestDataBase {
public:
  // The request is noted before the possible throw and otherwise goes on to the base class, so
  // recording does not change what the look-up returns.
  TTableRowDstAbs* GetRow(qint64 rowId, qint64 optionId) override {
    const bool queued = IsCollectingRowIds();
    Asked << QStringLiteral("%1 %2").arg(rowId).arg(queued ? "queued" : "read");
    // Failing only while ids are collected breaks the pass halfway through, the state from which
    // collecting must still be switched off.
    if (queued && FailWhileQueueing) throw PException(QStringLiteral("link down"));
    return TTestDataBase::GetRow(rowId, optionId);
  }
  QStringList Asked;
  bool FailWhileQueueing = false;
};

}  // namespace

TEST_F(CurrencyLinesTest, CurrencyRowsAreQueuedForOneBatchBeforeAnyIsRead) {
  TDataBaseDstAbs* previous = TDataBaseDstAbs::Instance();
  for (bool fail : {false, true}) {
    TRecordingDataBase descriptor;
    descriptor.FailWhileQueueing = fail;
    TDataBaseDstAbs::SetInstance(&descriptor);
    std::unique_ptr<TGridData> gridData = Lines();
    // A second line of currency 7, so the row is asked for twice in each phase. With the
    // multiplier of 1 its paired amount is 12 * 2 = 24.
    AddLine(*gridData, 12, 7, "2");
    if (fail) {
      EXPECT_THROW(ApplyCurrencyDisplay(*gridData, 11, 0), PException);
    } else {
      EXPECT_TRUE(ApplyCurrencyDisplay(*gridData, 11, 0));
      // The home currency and no currency ask for nothing.
      EXPECT_EQ(descriptor.Asked, QStringList({"7 queued", "7 queued", "7 read", "7 read"}));
      // An unknown currency row multiplies by 1.
      EXPECT_DOUBLE_EQ(Paired(*gridData, 3), 24);
    }
    // Look-ups ask the server again afterwards, also when the pass failed.
    EXPECT_FALSE(IsCollectingRowIds());
    // The descriptor is local to this round, so the previous instance must be back before it is
    // destroyed, or the global pointer would dangle.
    TDataBaseDstAbs::SetInstance(previous);
  }
}
