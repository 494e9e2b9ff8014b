/*
 * Builds the fixture that grid tests run on and lets them look at the result. SetUp loads a
 * dictionary and six invoices into a table, MakeGridData picks rows and columns of it, and
 * ShowPanel puts that grid data on a visible window through the shared link. ColourAt reads the
 * painted grid, so it needs ShowPanel first, while PickMenuItem supplies an answer for a menu that
 * opens as a modal request.
 */
#include "ViewsTestSupport.h"

#include <QtGui/QAction>

namespace {

// The option id is the second argument of FieldRowJson but comes after the domain here, so that
// invoice fields can leave it at 5000.
QString Field(qint64 id, const char* name, const char* domain, qint64 option = 5000,
              const char* extra = "") {
  return FieldRowJson(id, option, QString::fromUtf8(name), QString::fromUtf8(domain),
                      QString::fromUtf8(extra));
}

}  // namespace

void ViewsTest::SetUp() {
  DataModelTest::SetUp();
  standIns.Install<IStateWidgets>(&stateWidgets);
  // The earlier handler is copied before it is replaced; calling domains.field from inside the new
  // lambda would recurse without end.
  auto standIn = domains.field;
  domains.field = [this, standIn](const QString& key) -> TDomainDstAbs* {
    if (TDomainDstAbs* own = FieldDomainFor(key)) return own;
    return standIn(key);
  };
  TTestDataBase* dataBase = MakeDataBase();
  const QString fields = JsonObjectOf(
      {Field(100, "numer", "1"), Field(101, "kontrahent", "1"), Field(102, "kwota", "11"),
       Field(103, "doc_date", "11"), Field(104, "_sys_row_status", "11"),
       Field(105, "_by_hand", "1"), Field(106, "inactive", "1"),
       // A chain of references: invoices -> B -> C -> D -> E, and C back to the invoices.
       Field(107, "id_b", "3", 5000, R"("id_sys_option-rel":5001)"),
       Field(110, "nazwa_b", "1", 5001), Field(111, "_sys_row_status", "11", 5001),
       Field(112, "id_c", "3", 5001, R"("id_sys_option-rel":5002)"),
       Field(120, "nazwa_c", "1", 5002),
       Field(121, "id_d", "3", 5002, R"("id_sys_option-rel":5003)"),
       Field(122, "id_a", "3", 5002, R"("id_sys_option-rel":5000)"),
       Field(130, "nazwa_d", "1", 5003),
       Field(131, "id_e", "3", 5003, R"("id_sys_option-rel":5004)"),
       Field(140, "nazwa_e", "1", 5004),
       // Invoice lines: a sub-table of option 6000.
       Field(108, "pozycje", "20", 5000, R"("id_sys_table_domain-fk":6000)"),
       Field(150, "towar", "1", 6000), Field(151, "stawka", "1", 6000),
       Field(152, "wartosc", "11", 6000)});
  dataBase->LoadDictionary(
      QStringLiteral(
          R"({"5000":{"id":5000},"5001":{"id":5001},"5002":{"id":5002},)"
          R"("5003":{"id":5003},"5004":{"id":5004},"6000":{"id":6000,"name":"pozycje_faktur"}})"),
      fields);
  // Tests can lean on these values: row 3 has no kontrahent, rows 2 and 5 share Nowak, and rows 3
  // and 4 share the amount 40. Amounts also order differently as text ("100" before "12" before
  // "7") than as numbers.
  table = dataBase->AddTable(
      5000,
      QStringLiteral(
          R"({"1":{"id":1,"numer":"FV/1","kontrahent":"Kowalski","kwota":"100","doc_date":"42886",)"
          R"("pozycje":[{"towar":"a","stawka":"23","wartosc":"10"},{"towar":"b","wartosc":"5"},)"
          R"({"towar":"c","stawka":"23","wartosc":"7"}]},)"
          R"("2":{"id":2,"numer":"FV/2","kontrahent":"Nowak","kwota":"250","doc_date":"42887",)"
          R"("pozycje":[{"towar":"d","stawka":"8","wartosc":"4"}]},)"
          R"("3":{"id":3,"numer":"FV/3","kwota":"40"},)"
          R"("4":{"id":4,"numer":"FV/4","kontrahent":"Adamski","kwota":"40"},)"
          R"("5":{"id":5,"numer":"FV/5","kontrahent":"Nowak","kwota":"7"},)"
          R"("6":{"id":6,"numer":"FV/6","kontrahent":"Zieliński","kwota":"12"}})"));
  link = std::make_unique<TGridModelLink>();
}

void ViewsTest::TearDown() {
  // The window goes first because it owns the panel, which was given the link as its model; the
  // link must outlive it.
  window.reset();
  link.reset();
  DataModelTest::TearDown();
}

std::unique_ptr<TGridData> ViewsTest::MakeGridData(const QList<qint64>& ids,
                                                   const QStringList& columns) {
  auto gridData = std::make_unique<TGridData>();
  gridData->SetTable(table);
  for (const QString& name : columns) {
    auto column = PMake<TGridColumnString>();
    // A name the table does not know still gives a column, with its name set but no field bound to
    // it.
    if (TFieldDstAbs* field = table->FindField(name))
      column->BindComponent(field, name);
    else
      column->Name = name;
    column->SetWidthFactor(80);
    gridData->AddColumn(std::move(column));
  }
  // Rows are added in the order of ids, not in table order.
  for (qint64 id : ids) gridData->AddRow(table->FindRowById(id));
  return gridData;
}

void ViewsTest::ShowPanel(TGridData* gridData, bool withSummary) {
  window = std::make_unique<QWidget>();
  window->resize(420, 300);
  panel = new TGridDst(nullptr, withSummary);
  // From here the window owns the panel, so it is never deleted directly.
  panel->setParent(window.get());
  panel->setGeometry(0, 0, 420, 300);
  panel->SetOptionManager(&manager);
  panel->ApplyGridOptions();
  panel->MainGrid()->SetScrollBars(TScrollStyle::ssNone);
  panel->SetModel(link.get());
  window->show();
  QApplication::setActiveWindow(window.get());
  panel->MainGrid()->setFocus();
  link->SetGridData(gridData);
  panel->Rebuild();
  // Runs the events already queued by showing and rebuilding before the test goes on.
  QCoreApplication::processEvents();
}

TColor ViewsTest::ColourAt(int col, int row) {
  const QImage picture = Picture();
  const TRect cell = panel->MainGrid()->GetCellBounds(col, row);
  // For a cell with Left 80 and width 80 the sample is at x = 80 + 60 = 140, halfway down the
  // cell.
  const QRgb rgb = picture.pixel(cell.Left + cell.Width() * 3 / 4, (cell.Top + cell.Bottom) / 2);
  // TColor keeps red in the lowest byte, the reverse of QRgb: pure red becomes 0x0000FF and pure
  // blue 0xFF0000.
  return static_cast<TColor>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

// The caption is captured by value since the returned function runs after this call has ended.
// Only the menu's own entries are compared, by exact text, and the first match is triggered; no
// match records a test failure.
std::function<void(const TModalRequest&)> PickMenuItem(const QString& caption) {
  return [caption](const TModalRequest& request) {
    auto* menu = qobject_cast<QMenu*>(request.window);
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions())
      if (action->text() == caption) return action->trigger();
    ADD_FAILURE() << "no menu item " << caption.toStdString();
  };
}
