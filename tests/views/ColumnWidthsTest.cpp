// Columns sized by what they show: a grid of contractors fitted to its width from its values as
// the grid's own canvas measures them, with the widths the user set by hand standing over them.

#include <cmath>

#include "ViewsTestSupport.h"
#include "datamodel/DataModelServices.h"
#include "drawing/PCanvas.h"
#include "foundation/libString.h"

namespace {

QString ContractorField(qint64 id, const char* name) {
  return FieldRowJson(id, 7000, QString::fromUtf8(name), QStringLiteral("1"));
}

// Six contractors: names of several words beside one-word codes, towns and addresses.
const char* const Contractors[][4] = {
    {"ZIELAR", "Zielarnia Pod Lipą Sp. z o.o.", "Warszawa", "biuro@zielarnia.invalid"},
    {"KOWAL", "Kowalski i Synowie s.c.", "Kraków", "kontakt@kowalscy.invalid"},
    {"BALTYK", "Hurtownia Bałtyk S.A.", "Gdańsk", "zamowienia@baltyk.invalid"},
    {"OBRIEN", "Pub O'Brien Sp. z o.o.", "Katowice", ""},
    {"ZAKPOL", "Zakład Ślusarski „Żuraw”", "Poznań", ""},
    {"NORD", "Nordic Supplies AB", "Stockholm", "sales@nordic.invalid"}};
const char* const Columns[] = {"kod", "nazwa", "miasto", "email"};

class ColumnWidthsTest : public ViewsTest {
protected:
  void SetUp() override {
    ViewsTest::SetUp();
    TTestDataBase* dataBase = MakeDataBase();
    dataBase->LoadDictionary(
        QStringLiteral(R"({"7000":{"id":7000,"name":"kontrahent"}})"),
        JsonObjectOf({ContractorField(700, "kod"), ContractorField(701, "nazwa"),
                      ContractorField(702, "miasto"), ContractorField(703, "email")}));
    QStringList rows;
    for (int i = 0; i < 6; ++i) {
      QStringList members{QStringLiteral("\"id\":%1").arg(i + 1)};
      for (int c = 0; c < 4; ++c)
        if (*Contractors[i][c])
          members << QuoteJsonString(QLatin1String(Columns[c])) + QLatin1Char(':') +
                         QuoteJsonString(QString::fromUtf8(Contractors[i][c]));
      rows << QStringLiteral("\"%1\":{%2}").arg(i + 1).arg(members.join(QLatin1Char(',')));
    }
    table =
        dataBase->AddTable(7000, QLatin1Char('{') + rows.join(QLatin1Char(',')) + QLatin1Char('}'));
  }

  // What a column needs to show every value whole: its widest text, and at least the widest
  // word of its caption, on the grid's own canvas.
  int Widest(int column) {
    TPCanvas& canvas = panel->MainGrid()->Canvas();
    int widest = canvas.TextWidth(QLatin1String(Columns[column]));
    for (const auto& contractor : Contractors)
      widest = std::max(widest, canvas.TextWidth(QString::fromUtf8(contractor[column])));
    return widest;
  }
  QList<int> Widths() {
    TGridMain* grid = panel->MainGrid();
    QList<int> widths;
    for (int col = grid->SelectColumnCount(); col < grid->ColCount(); ++col)
      widths << grid->GetColWidths(col);
    return widths;
  }
  void ShowAt(TGridData* gridData, int width) {
    ShowPanel(gridData);
    window->resize(width, 300);
    panel->setGeometry(0, 0, width, 300);
    QCoreApplication::processEvents();
  }
};

int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

TEST_F(ColumnWidthsTest, ColumnsShowTheirWholeTextsAndShareTheWidthToSpareByThem) {
  const QStringList names{QStringLiteral("kod"), QStringLiteral("nazwa"), QStringLiteral("miasto"),
                          QStringLiteral("email")};
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3, 4, 5, 6}, names);
  ShowAt(gridData.get(), 800);
  ASSERT_TRUE(gridData->IsAutoWidth()) << "six lines are sized automatically";
  const int total = panel->MainGrid()->ClientWidth();
  const int margin = GetCellTextMargin() + 15;
  // Room for every whole text: each column gets its widest text stretched by the share of the
  // room left (at most twice), and its text margin.
  const int available = total - (margin * 5 + 55);
  int sum = 0;
  for (int c = 0; c < 4; ++c) sum += Widest(c);
  ASSERT_GE(available, sum) << "the case needs room for every text";
  const double stretch = std::min(2.0, double(available) / sum);
  QList<int> expected;
  for (int c = 0; c < 4; ++c) {
    const int width = std::min(RoundHalfEven(Widest(c) * stretch), total / 2 - 3 * margin);
    expected << width + margin;
  }
  EXPECT_EQ(Widths(), expected) << "grid width " << total;
  EXPECT_GE(Widths().at(1) - margin, Widest(1)) << "every name shows whole";
}

TEST_F(ColumnWidthsTest, AWidthSetByHandStandsOverTheFittedOne) {
  manager.Settings->Clear();
  TJsonParser::Parse(
      QStringLiteral(
          R"({"name":"grid","column_list_width":[{"column_name":"nazwa","column_width":150}]})"),
      manager.Settings.get());
  std::unique_ptr<TGridData> gridData =
      MakeGridData({1, 2, 3, 4, 5, 6}, {QStringLiteral("kod"), QStringLiteral("nazwa"),
                                        QStringLiteral("miasto"), QStringLiteral("email")});
  ShowAt(gridData.get(), 800);
  const QList<int> shown = Widths();
  ASSERT_EQ(shown.size(), 4);
  EXPECT_EQ(shown.at(1), 150);
  // Fitting to another width leaves it too.
  panel->setGeometry(0, 0, 700, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(Widths().at(1), 150);
  EXPECT_NE(Widths().at(3), shown.at(3)) << "the other columns follow the width";
}
