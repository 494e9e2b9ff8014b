// After a real sign-in to the demo server, "Faktury sprzedaży" in a window of its own as a user
// works it: the invoices over their positions, painted as the screen paints them while every
// message of a save is open; an invoice edited and committed, one opened again after the
// positions followed another invoice; the positions tab of the edit window narrowed to the
// edited invoice; and a row added through the edit window shown at once with its sum.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <memory>

#include "ProgramServicesEndToEnd.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/GridData.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "datamodel/UserConfig.h"
#include "editing/EditBuffer.h"
#include "editing/OptionValues.h"
#include "filters/ConditionFilters.h"
#include "filters/RowSelection.h"
#include "forms/FormEdit.h"
#include "forms/LayoutEdit.h"
#include "options/Browse.h"
#include "options/OptionManagerList.h"
#include "options/TableValueManagers.h"
#include "platformwidgets/PKeys.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 DemoUser = Company + 2;

class InvoiceBrowseEndToEnd : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    standIns.Install<IBrowseSettingsStore>(&settingsStore);
    // The program's own conditions and filters: details show only their master's rows.
    standIns.Install<IModelParts>(&programParts);
    standIns.Install<IModelFilterFactory>(&programFilters);
    // An option-typed field (the invoice's positions) gets its own manager, as in the program.
    standIns.Install<IValueManagers>(&valueManagers);
    SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
    NewUserSettings();
    form = OpenWindow(1004);
    ASSERT_TRUE(form);
    form->resize(1200, 800);
    TLayoutBrowse* layout = form->BrowsePanel()->Layout();
    ASSERT_NE(layout, nullptr);
    invoices = LayoutManager(layout, QStringLiteral("faktury"));
    positions = LayoutManager(layout, QStringLiteral("pozycje"));
    ASSERT_NE(invoices, nullptr);
    ASSERT_NE(positions, nullptr);
    ASSERT_NE(invoices->GetGrid(), nullptr);
    ASSERT_NE(positions->GetGrid(), nullptr);
    Paint();
  }
  // Every grid of the window painted, as the screen does after any change.
  void Paint() {
    if (form) form->grab();
  }
  // Lets the window's timers run until the positions were selected that many times in all.
  void WaitForPositionSelects(int count) { WaitUntilLogged(PositionSelect(), count); }
  static QString PositionSelect() { return QStringLiteral("\"invoice_pos\""); }
  static QString Text(TTableRowDstAbs* row, const char* name) {
    TDataDstAbs* value = row ? row->GetValueByName(QString::fromLatin1(name)) : nullptr;
    return value ? value->GetString() : QString();
  }
  // The invoice of that number in the invoices' grid.
  IGridRow* InvoiceLine(const QString& number) {
    TGridData* data = invoices->GetGrid()->GetGridData();
    if (!data) return nullptr;
    for (IGridRow* line : data->GetRows())
      if (Text(line->GetRow(), "number") == number) return line;
    return nullptr;
  }

  // The sum of every line that the sum row under the positions shows for the column.
  QString PositionsSum(const char* column) {
    TGridSummary* summary = positions->GetGrid()->Summary();
    IGridRow* sum = summary ? summary->FindSumRow(0) : nullptr;
    TGridData* data = summary ? summary->GetSumGridData() : nullptr;
    IGridColumn* found =
        data ? data->GetColumnList()->FindByName(QString::fromLatin1(column)) : nullptr;
    TDataDstAbs* value = sum && found ? sum->GetValueForColumn(found) : nullptr;
    return value ? value->GetDisplayText() : QStringLiteral("(none)");
  }
  // The positions' lines the grid shows, by row id, in order.
  QList<qint64> ShownPositions() {
    QList<qint64> ids;
    TGridMain* grid = positions->GetGrid()->MainGrid();
    for (int row = 1; row <= grid->GetDataRowCount(); ++row)
      if (IGridRow* line = grid->GetGridRowAt(row)) ids << line->GetRowId();
    return ids;
  }
  // Invoice 2 (two positions: 4 and 120) chosen, its positions shown.
  void ChooseSecondInvoice() {
    TTableRowDstAbs* row = invoices->GetModel()->GetTable()->FindRowById(Company + 2);
    ASSERT_NE(row, nullptr);
    const int selects = Logged(PositionSelect());
    invoices->GetModel()->SetActRow(row);
    WaitForPositionSelects(selects + 1);
    Paint();
    ASSERT_EQ(ShownPositions(), (QList<qint64>{Company + 3, Company + 4}));
  }

  TFilterModelParts programParts;
  TFilterModelFilters programFilters;
  TOptionValueManagers valueManagers;
  QPointer<TBasicBrowseForm> form;
  TOptionManager* invoices = nullptr;
  TOptionManager* positions = nullptr;
};

TEST_F(InvoiceBrowseEndToEnd, AnInvoiceSavedAndCommittedRepaintsTheBrowseUnderEveryMessage) {
  TGridData* data = invoices->GetGrid()->GetGridData();
  ASSERT_NE(data, nullptr);
  ASSERT_GT(data->GetRowCount(), 1);
  invoices->GetModel()->SetActRow(data->GetRow(0)->GetRow());
  WaitForPositionSelects(Logged(PositionSelect()) + 1);
  Paint();
  const qint64 id = invoices->GetModel()->GetActRow()->GetRowId();
  int painted = 0;
  dialogs.Expect(QStringLiteral("Poprawa pozycji"), TModalResult::Ok,
                 [&](const TModalRequest& request) {
                   auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                   ASSERT_NE(window, nullptr);
                   window->EditBuffer->GetValueByName(QStringLiteral("notes"))
                       ->SetText(QStringLiteral("Dostawa do magazynu"));
                   Paint();
                   ++painted;
                 });
  // The message shows over the browse, which paints the rows read again meanwhile.
  dialogs.Expect(QStringLiteral("Faktura została zatwierdzona."), TModalResult::Ok,
                 [&](const TModalRequest&) {
                   Paint();
                   ++painted;
                 });
  EXPECT_TRUE(invoices->EditRow());
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(painted, 2);
  Paint();
  TTableRowDstAbs* act = invoices->GetModel()->GetActRow();
  ASSERT_NE(act, nullptr);
  EXPECT_EQ(act->GetRowId(), id);
  EXPECT_EQ(Text(act, "notes"), QStringLiteral("Dostawa do magazynu"));
  EXPECT_EQ(Text(act, "committed"), QStringLiteral("1"));
}

TEST_F(InvoiceBrowseEndToEnd, AnInvoiceOpenedAfterThePositionsFollowedItOpensAndPaints) {
  TGridMain* grid = invoices->GetGrid()->MainGrid();
  IGridRow* first = invoices->GetGrid()->GetGridData()->GetRow(0);
  ASSERT_NE(first, nullptr);
  invoices->GetModel()->SetActGridRow(first);
  grid->SetCurrentGridRow(first);
  int selects = Logged(PositionSelect());
  WaitForPositionSelects(selects + 1);
  Paint();
  // Down to the next invoice; the positions follow it after their delay.
  selects = Logged(PositionSelect());
  Word down = VK_DOWN;
  grid->KeyDown(down, 0);
  IGridRow* second = invoices->GetModel()->GetActGridRow();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  Paint();
  WaitForPositionSelects(selects + 1);
  EXPECT_EQ(Logged(PositionSelect()), selects + 1);
  Paint();
  const qint64 id = second->GetRow()->GetRowId();
  // A double click opens the edit window over the browse, which paints meanwhile.
  bool opened = false;
  dialogs.Expect(QStringLiteral("Poprawa pozycji"), TModalResult::Cancel,
                 [&](const TModalRequest& request) {
                   auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                   ASSERT_NE(window, nullptr);
                   EXPECT_EQ(window->EditBuffer->GetRowId(), id);
                   Paint();
                   window->grab();
                   opened = true;
                 });
  ASSERT_TRUE(grid->OnRowsDblClick);
  grid->OnRowsDblClick(grid);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(dialogs.AllAnswered());
  Paint();
  EXPECT_EQ(invoices->GetModel()->GetActRow()->GetRowId(), id);
}

// The positions under the list read the current invoice's lines only, once for each invoice the
// user moves to and not again for the invoice they already show.
TEST_F(InvoiceBrowseEndToEnd, ThePositionsReadOnlyTheCurrentInvoicesLinesOncePerMove) {
  const auto selects = [&] {
    QStringList found;
    QFile log(session.LogPath());
    if (log.open(QIODevice::ReadOnly))
      for (const QByteArray& line : log.readAll().split('\n'))
        if (line.contains(" Q: ") && line.contains(R"("action":"select")") &&
            line.contains(R"("name":"invoice_pos")"))
          found << QString::fromUtf8(line);
    return found;
  };
  const auto narrowedTo = [](qint64 invoice) {
    return QStringLiteral(R"("type":"master_rel","items":[{"kind":"or","items":[)"
                          R"({"fieldname":"id_invoice","comparison":"=","value":"%1"}]}]})")
        .arg(invoice);
  };
  TTableRowDstAbs* current = invoices->GetModel()->GetActRow();
  ASSERT_NE(current, nullptr);
  const QStringList opened = selects();
  ASSERT_EQ(opened.size(), 1) << "the window reads the positions once as it opens";
  EXPECT_TRUE(opened.first().contains(narrowedTo(current->GetRowId())))
      << opened.first().toStdString();

  // The invoice shown already, made current again, and then two moves.
  invoices->GetModel()->SetActRow(current);
  const QList<qint64> moves{Company + 2, Company + 1};
  ASSERT_NE(current->GetRowId(), moves.first());
  for (int move = 0; move < moves.size(); ++move) {
    SCOPED_TRACE(moves[move]);
    TTableRowDstAbs* row = invoices->GetModel()->GetTable()->FindRowById(moves[move]);
    ASSERT_NE(row, nullptr);
    invoices->GetModel()->SetActRow(row);
    WaitForPositionSelects(opened.size() + move + 1);
    const QStringList read = selects().mid(opened.size() + move);
    ASSERT_EQ(read.size(), 1) << "one read for the move";
    EXPECT_TRUE(read.first().contains(narrowedTo(moves[move]))) << read.first().toStdString();
    Paint();
  }
  EXPECT_EQ(ShownPositions(), (QList<qint64>{Company + 1, Company + 2}));
}

// The row count a browse's title shows.
class TRowCountListener : public TDescriptionChangeListener {
public:
  void DescriptionChanged(QObject*, int kind, const QString& text, const QString&) override {
    if (kind == 1) Shown = text;
  }
  void TitleChanged(QObject*, const QString&) override {}
  void SubtitleChanged(QObject*, const QString&) override {}
  QString Shown;
};

TEST_F(InvoiceBrowseEndToEnd, APositionAddedThroughTheEditWindowShowsAtOnceWithItsSum) {
  ChooseSecondInvoice();
  EXPECT_EQ(PositionsSum("quantity"), QStringLiteral("124,00"));
  auto count = PMake<TRowCountListener>();
  positions->AddBrowseDescriptionListener(count.get());
  EXPECT_EQ(count->Shown, TOptionManagerAbs::RowCountText(2, 0));
  dialogs.Expect(
      QStringLiteral("Dodanie pozycji"), TModalResult::Ok, [&](const TModalRequest& request) {
        auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
        ASSERT_NE(window, nullptr);
        TDataEditManager* buffer = window->EditBuffer;
        buffer->GetValueByName(QStringLiteral("name"))->SetText(QStringLiteral("Pakowanie"));
        buffer->GetValueByName(QStringLiteral("quantity"))->SetText(QStringLiteral("6"));
        buffer->GetValueByName(QStringLiteral("price_net"))->SetText(QStringLiteral("3.5"));
      });
  EXPECT_TRUE(positions->AddRow());
  EXPECT_TRUE(dialogs.AllAnswered());
  Paint();
  TTableRowDstAbs* added = positions->GetModel()->GetActRow();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(Text(added, "name"), QStringLiteral("Pakowanie"));
  // Shown without a refresh of the positions.
  EXPECT_EQ(ShownPositions(), (QList<qint64>{Company + 3, Company + 4, added->GetRowId()}));
  TGridMain* grid = positions->GetGrid()->MainGrid();
  EXPECT_EQ(grid->GetGridRowAt(grid->Row()), positions->GetModel()->GetActGridRow())
      << "the added row is the current one";
  EXPECT_EQ(PositionsSum("quantity"), QStringLiteral("130,00"));
  EXPECT_EQ(count->Shown, TOptionManagerAbs::RowCountText(3, 0)) << "the title counts it too";
}

TEST_F(InvoiceBrowseEndToEnd, AnEditedPositionChangesItsSumAndTheSumRowStaysAboveTheScrollBar) {
  ChooseSecondInvoice();
  TTableRowDstAbs* transport = positions->GetModel()->GetTable()->FindRowById(Company + 4);
  ASSERT_NE(transport, nullptr);
  positions->GetModel()->SetActRow(transport);
  dialogs.Expect(QStringLiteral("Poprawa pozycji"), TModalResult::Ok,
                 [&](const TModalRequest& request) {
                   auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                   ASSERT_NE(window, nullptr);
                   window->EditBuffer->GetValueByName(QStringLiteral("quantity"))
                       ->SetText(QStringLiteral("100"));
                 });
  EXPECT_TRUE(positions->EditRow());
  EXPECT_TRUE(dialogs.AllAnswered());
  Paint();
  EXPECT_EQ(Text(transport, "quantity"), QStringLiteral("100"));
  EXPECT_EQ(PositionsSum("quantity"), QStringLiteral("104,00"));

  // A window too narrow for the columns: the sum row keeps its line above its scroll bar.
  form->resize(420, 800);
  QCoreApplication::processEvents();
  Paint();
  TGridSummary* summary = positions->GetGrid()->Summary();
  ASSERT_NE(summary, nullptr);
  ASSERT_TRUE(summary->isVisible());
  ASSERT_TRUE(summary->horizontalScrollBar()->isVisible()) << "the columns are wider than the row";
  IGridRow* sum = summary->FindSumRow(0);
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(summary->viewport()->height(), sum->Height);
}

}  // namespace
