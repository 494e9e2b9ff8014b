// Sub-tables inside their parent lines: spread into generated sum columns by a group key, or
// shown line by line within one cell.

#include <QtGui/QPainter>
#include <optional>

#include "ViewsTestSupport.h"
#include "drawing/PCanvas.h"
#include "editing/Domains.h"
#include "filters/SystemFilter.h"
#include "views/GridLook.h"
#include "views/ManyRowData.h"
#include "views/ViewValueParts.h"

namespace {

// Rights that hide the listed rows from the user.
class THiddenRows : public IAccessRights {
public:
  QList<TTableRowDstAbs*> rows;
  bool GetAccess(TTableRowDstAbs* row, TPObject*) override { return !rows.contains(row); }
};

struct TSubTableCase {
  const char* name;
  const char* groupToColumn;
  const char* groupToTable;
  bool showTable;
};

}  // namespace

class SubTableColumnsTest : public ViewsTest {
protected:
  // The running viewer's parts: a group column still shown itself when its lines are added is
  // filled through them, and must not be filled a second time by the grid data.
  void SetUp() override {
    ViewsTest::SetUp();
    standIns.Install<IValueParts>(&viewParts);
    standIns.Install<ITableGridData>(&tableGrids);
  }
  TViewValueParts viewParts;
  TSystemFilterGridData tableGrids;

  // Grid data of the invoices with the ids, the lines spread by the group column.
  std::unique_ptr<TGridData> Spread(const QList<qint64>& ids, const TSubTableCase& c) {
    TFieldDstAbs* lines = table->FindField(QStringLiteral("pozycje"));
    TDataDefinition* definition = lines->GetFieldDefinition();
    definition->GroupToColumn = QString::fromUtf8(c.groupToColumn);
    definition->GroupToTable = QString::fromUtf8(c.groupToTable);
    definition->ShowTable = c.showTable;
    auto gridData = std::make_unique<TGridData>();
    gridData->SetTable(table);
    auto owned = PMake<TGridGroupColumn>();
    TGridGroupColumn* group = owned.get();
    group->BindComponent(lines, QStringLiteral("pozycje"));
    group->ColumnType = 4;
    gridData->AddColumn(std::move(owned));
    for (qint64 id : ids) gridData->AddRow(table->FindRowById(id));
    gridData->RebuildDisplayColumns();
    return gridData;
  }
  QString Shown(TGridData& gridData, int line, const QString& column) {
    IGridColumn* found = gridData.GetColumnList()->FindByName(column);
    if (!found) return QStringLiteral("no column");
    TDataDstAbs* value = gridData.GetRow(line)->GetValueForColumn(found);
    return value ? value->GetString() : QStringLiteral("no value");
  }
  QStringList Captions(TGridData& gridData) {
    QStringList captions;
    for (int i = 0; i < gridData.GetColumnList()->GetCount(); ++i)
      captions << gridData.GetColumnList()->GetColumn(i)->Name + QLatin1Char('=') +
                      gridData.GetColumnList()->GetColumn(i)->GetCaption();
    return captions;
  }
};

TEST_F(SubTableColumnsTest, GroupKeysMakeSumColumnsSharedByTheLines) {
  std::unique_ptr<TGridData> gridData = Spread({1, 2}, {"by rate", "stawka", "", false});
  EXPECT_EQ(Captions(*gridData).join(u'|'),
            QStringLiteral(
                "pozycje_faktur.wartosc.23=wartosc 23|pozycje_faktur.wartosc.-NN=wartosc nieokr.|"
                "pozycje_faktur.wartosc.8=wartosc 8"));
  EXPECT_EQ(gridData->GetRow(0)->LineCount, 1);
  EXPECT_EQ(Shown(*gridData, 0, QStringLiteral("pozycje_faktur.wartosc.23")), QStringLiteral("17"));
  EXPECT_EQ(Shown(*gridData, 0, QStringLiteral("pozycje_faktur.wartosc.-NN")), QStringLiteral("5"));
  // A line without a group shows nothing in its column.
  EXPECT_EQ(Shown(*gridData, 1, QStringLiteral("pozycje_faktur.wartosc.23")),
            QStringLiteral("no value"));
  EXPECT_EQ(Shown(*gridData, 1, QStringLiteral("pozycje_faktur.wartosc.8")), QStringLiteral("4"));
}

TEST_F(SubTableColumnsTest, ShownTablesMakeOneLinePerSubRowWithTheirSum) {
  std::unique_ptr<TGridData> gridData = Spread({1}, {"table", "", "", true});
  IGridRow* invoice = gridData->GetRow(0);
  EXPECT_EQ(invoice->LineCount, 3);
  EXPECT_EQ(invoice->Height, 72);
  auto* amounts = dynamic_cast<TManyRowDataDst*>(
      invoice->GetColumnValues()->GetValueByName(QStringLiteral("pozycje_faktur.wartosc.")));
  ASSERT_NE(amounts, nullptr) << Captions(*gridData).join(u'|').toStdString();
  EXPECT_EQ(amounts->GetItemCount(), 3);
  EXPECT_EQ(*amounts->GetKeyList(), (QStringList{"0", "1", "2"}));
  EXPECT_EQ(amounts->GetString(), QStringLiteral("22"));
  auto* goods = dynamic_cast<TManyRowDataDst*>(
      invoice->GetColumnValues()->GetValueByName(QStringLiteral("pozycje_faktur.towar.")));
  ASSERT_NE(goods, nullptr);
  EXPECT_EQ(goods->GetString(), QStringLiteral("a, b, c"));
  EXPECT_EQ(goods->GetCopyText(), QStringLiteral("a;b;c"));
  EXPECT_FALSE(goods->IsEmpty());
}

// A line the user may not see stays out of the sums and of the lines shown, as it stays out of
// every grid of a table's values.
TEST_F(SubTableColumnsTest, LinesTheUserMayNotSeeStayOutOfSumsAndShownLines) {
  auto* lines =
      dynamic_cast<TTableDstAbs*>(table->FindRowById(1)->FindValue(QStringLiteral("pozycje")));
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->GetRowCount(), 3);
  THiddenRows hidden;
  hidden.rows << lines->GetRow(2);
  standIns.Install<IAccessRights>(&hidden);

  std::unique_ptr<TGridData> grouped = Spread({1}, {"by rate", "stawka", "", false});
  EXPECT_EQ(Shown(*grouped, 0, QStringLiteral("pozycje_faktur.wartosc.23")), QStringLiteral("10"));
  EXPECT_EQ(Shown(*grouped, 0, QStringLiteral("pozycje_faktur.wartosc.-NN")), QStringLiteral("5"));

  std::unique_ptr<TGridData> shown = Spread({1}, {"table", "", "", true});
  IGridRow* invoice = shown->GetRow(0);
  EXPECT_EQ(invoice->LineCount, 2);
  auto* goods = dynamic_cast<TManyRowDataDst*>(
      invoice->GetColumnValues()->GetValueByName(QStringLiteral("pozycje_faktur.towar.")));
  ASSERT_NE(goods, nullptr);
  EXPECT_EQ(goods->GetString(), QStringLiteral("a, b"));
  auto* amounts = dynamic_cast<TManyRowDataDst*>(
      invoice->GetColumnValues()->GetValueByName(QStringLiteral("pozycje_faktur.wartosc.")));
  ASSERT_NE(amounts, nullptr);
  EXPECT_EQ(amounts->GetString(), QStringLiteral("15"));
}

// Lines added while the columns are resolved once take what lines added one by one take, kind
// by kind of column (a group column only the defined list holds among them); once the resolving
// ends a column added later is bound again.
TEST_F(SubTableColumnsTest, LinesBoundThroughColumnsResolvedOnceTakeWhatEachLineWouldTake) {
  const struct {
    const char* name;
    const char* parent;
    const char* field;
    quint8 kind;
  } columns[] = {
      {"towary", "pozycje", "towar", 2},
      {"suma", "pozycje", "wartosc", 3},
      {"pozycje.towar", "", "towar", 9},
      {"numer", "", "", 7},
  };
  // The line's value of the column: a made one, or one of the row it points to.
  const auto valueOf = [](IGridRow* line, const QString& name) -> TDataDstAbs* {
    if (TDataDstAbs* made = line->FindColumnValue(name)) return made;
    return line->FindNamedValue(name);
  };
  // Every line's line count and its value of each column, defined or shown.
  const auto bound = [&](TGridData& gridData) {
    QStringList lines;
    for (int i = 0; i < gridData.GetRowCount(); ++i) {
      IGridRow* line = gridData.GetRow(i);
      QStringList values{QString::number(line->LineCount)};
      for (TGridColumnList* list : {gridData.GetDefinedColumns(), gridData.GetColumnList()})
        for (int c = 0; c < list->GetCount(); ++c) {
          const QString& name = list->GetColumn(c)->Name;
          TDataDstAbs* value = valueOf(line, name);
          auto* many = dynamic_cast<TManyRowDataDst*>(value);
          values << name + u'=' +
                        (many    ? many->GetCopyText()
                         : value ? value->GetString()
                                 : QStringLiteral("-"));
        }
      lines << values.join(u' ');
    }
    return lines;
  };
  QStringList oneByOne;
  for (const bool resolved : {false, true}) {
    std::unique_ptr<TGridData> gridData = Spread({1}, {"by rate", "stawka", "", false});
    for (const auto& c : columns) {
      auto column = PMake<TGridColumnString>();
      column->Name = QString::fromUtf8(c.name);
      column->ParentFieldName = QString::fromUtf8(c.parent);
      column->FieldName = QString::fromUtf8(c.field);
      column->ColumnType = c.kind;
      gridData->AddColumn(std::move(column));
    }
    {
      std::optional<TGridDataAbs::TRowBindingScope> scope;
      if (resolved) scope.emplace(*gridData);
      for (qint64 id : {1, 2, 3}) gridData->AddRow(table->FindRowById(id));
    }
    if (!resolved) {
      oneByOne = bound(*gridData);
      ASSERT_EQ(oneByOne.size(), 4);
      EXPECT_TRUE(oneByOne[1].startsWith(QStringLiteral("3 "))) << oneByOne[1].toStdString();
      for (const char* shown : {"pozycje.towar=a;b;c", "suma=22", "numer=FV/1", "wartosc.23=17"})
        EXPECT_TRUE(oneByOne[1].contains(QString::fromUtf8(shown)))
            << shown << " in " << oneByOne[1].toStdString();
    } else {
      EXPECT_EQ(bound(*gridData), oneByOne);
    }
    auto later = PMake<TGridColumnString>();
    later->Name = QStringLiteral("kwota");
    later->ColumnType = 7;
    gridData->AddColumn(std::move(later));
    IGridRow* line = gridData->AddRow(table->FindRowById(2));
    const TDataDstAbs* amount = valueOf(line, QStringLiteral("kwota"));
    ASSERT_NE(amount, nullptr) << resolved;
    EXPECT_EQ(amount->GetString(), QStringLiteral("250")) << resolved;
  }
}

TEST_F(SubTableColumnsTest, GroupCopiesCloneTheirSubColumns) {
  std::unique_ptr<TGridData> gridData = Spread({1, 2}, {"by rate", "stawka", "", false});
  std::unique_ptr<TGridData> copy = TGridData::CreateCopy(*gridData);
  EXPECT_EQ(Captions(*copy), Captions(*gridData));
  EXPECT_NE(copy->GetColumnList()->GetColumn(0), gridData->GetColumnList()->GetColumn(0));
  // A copy of what is shown: the spread sub-columns stand as columns of their own.
  std::unique_ptr<TGridData> shown = TGridData::CreateFromDisplayColumns(*gridData);
  EXPECT_EQ(Captions(*shown), Captions(*gridData));
  EXPECT_EQ(shown->GetDefinedColumns()->GetCount(), gridData->GetColumnList()->GetCount());
  EXPECT_TRUE(shown->IsDerived());
}

TEST_F(SubTableColumnsTest, CopiedAmountsAreNormalisedByTheirDomainWhateverTheirCurrency) {
  std::unique_ptr<TDomainDstAbs> amounts = PMake<TCurrencyDomain>();
  auto definition = PMake<TDataDefinition>();
  definition->Name = QStringLiteral("wartosc");
  definition->Domain = amounts.get();
  ASSERT_FALSE(definition->IsCurrency) << "an amount in the home currency";
  std::unique_ptr<TManyRowDataDst> many(PNew<TManyRowDataDst>());
  int line = 0;
  for (const char* text : {"1234.5", "7"}) {
    TDataDstAbs* item = definition->CreateValue();
    item->SetText(QString::fromUtf8(text));
    many->AddItem(QString::number(line++), item);
  }
  EXPECT_EQ(many->GetCopyText(), QStringLiteral("1234,5;7"));
}

TEST_F(SubTableColumnsTest, LinesOfACellAreParted2PixelsAboveEachLineAndPrintedWithGaps) {
  std::unique_ptr<TGridData> gridData = Spread({1}, {"table", "", "", true});
  auto* amounts =
      dynamic_cast<TManyRowDataDst*>(gridData->GetRow(0)->GetColumnValues()->GetValueByName(
          QStringLiteral("pozycje_faktur.wartosc.")));
  ASSERT_NE(amounts, nullptr);
  QImage image(60, 80, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    TPCanvas canvas(&painter);
    TValueCanvas values(&canvas);
    amounts->PaintCell(QRect(5, 0, 50, 72), &values);
  }
  // Three lines: a parting line across the cell 2 pixels above the second and the third.
  for (int y : {22, 46}) {
    SCOPED_TRACE(y);
    EXPECT_NE(image.pixel(5, y), QColor(Qt::white).rgb());
    EXPECT_NE(image.pixel(54, y), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixel(4, y), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixel(55, y), QColor(Qt::white).rgb());
  }

  TPCanvas printer;
  printer.SetResolution(1200);
  const qint64 a = printer.GetTextHeightUnits(QStringLiteral("a"));
  EXPECT_EQ(amounts->GetPrintHeight(&printer), 3 * a + 2 * 15000);
}
