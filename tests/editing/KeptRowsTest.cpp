// Rows of a select answer kept as text until their values are asked for: measured for the grid's
// widths and summed without making their values, with the widths and sums of rows read at once;
// read, edited and written back as those are.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "EditingTestSupport.h"
#include "datamodel/ColumnValueReader.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DataModelText.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/KeptRowValues.h"
#include "datamodel/Utf8Widths.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "foundation/JsonParser.h"

namespace {

// A character outside ASCII is wider than one inside, so that a text decoded otherwise measures
// otherwise; words are separated by blanks.
class TLetterCanvas : public IValueCanvas {
public:
  void TextRect(const QRect&, int, int, const QString&) override {}
  int GetTextWidth(const QString& text) override {
    int width = 0;
    for (QChar c : text) width += c.unicode() < 128 ? 7 : 11;
    return Bold ? width + text.size() : width;
  }
  int GetMaxLineWidth(const QString& text) override {
    int widest = 0;
    for (const QString& line : QString(text).replace(QLatin1Char('\r'), QString()).split(u'\n'))
      widest = std::max(widest, GetTextWidth(line));
    return widest;
  }
  int GetMaxWordWidth(const QString& text) override {
    int widest = 0;
    for (const QString& word : text.split(QLatin1Char(' ')))
      widest = std::max(widest, GetTextWidth(word));
    return widest;
  }
  bool IsBold() override { return Bold; }
  void SetBold(bool bold) override { Bold = bold; }
  void DrawRichTextUnits(const TUnitRect&, const QString&, IValueCanvas*, THorizontalAlign,
                         TVerticalAlign) override {}
  bool Bold = false;
};

// The same widths, also told from a text's UTF-8 bytes as they stand (escapes, quotes and all):
// a member handed over other than as the bytes of its text measures otherwise.
class TUtf8LetterCanvas : public TLetterCanvas, public IUtf8Widths {
public:
  bool MeasureUtf8(QByteArrayView text, int& word, int& width) override {
    ++Measured;
    const QString decoded = QString::fromUtf8(text);
    word = GetMaxWordWidth(decoded);
    width = GetTextWidth(decoded);
    return true;
  }
  bool MeasureFixedNumber(const TFixedNumberText& number, int& word, int& width) override {
    ++MeasuredNumbers;
    const QString text = FixedNumberTextOf(number);
    word = GetMaxWordWidth(text);
    width = GetTextWidth(text);
    return true;
  }
  // As the program's canvas: widths of the weight in force when asked, whatever comes after.
  IUtf8Widths* FontWidthsNow() override { return Bold ? &FBold : &FPlain; }
  int Measured = 0;
  int MeasuredNumbers = 0;

private:
  class TWeight : public IUtf8Widths {
  public:
    TWeight(TUtf8LetterCanvas& canvas, bool bold) : FCanvas(canvas), FWeight(bold) {}
    bool MeasureUtf8(QByteArrayView text, int& word, int& width) override {
      return InWeight([&] { return FCanvas.MeasureUtf8(text, word, width); });
    }
    bool MeasureFixedNumber(const TFixedNumberText& number, int& word, int& width) override {
      return InWeight([&] { return FCanvas.MeasureFixedNumber(number, word, width); });
    }

  private:
    template <class TMeasure>
    bool InWeight(TMeasure measure) {
      const bool was = FCanvas.Bold;
      FCanvas.Bold = FWeight;
      const bool measured = measure();
      FCanvas.Bold = was;
      return measured;
    }
    TUtf8LetterCanvas& FCanvas;
    bool FWeight;
  };
  TWeight FPlain{*this, false}, FBold{*this, true};
};

class KeptRowsTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    domains.field = [this](const QString& key) { return registries.FieldDomain(key); };
    // The fraction's complex domain makes tables; no other is known.
    domains.table = [this](const QString& key) {
      return key == QLatin1String("26") ? Domain(QStringLiteral("20")) : nullptr;
    };
    const QString tableDomain = QStringLiteral(R"("id_sys_table_domain-fk":%1)");
    descriptor = MakeDataBase();
    descriptor->LoadDictionary(
        QStringLiteral(R"({"5000":{"id":5000},"5100":{"id":5100},"5200":{"id":5200}})"),
        JsonObjectOf(
            {FieldRowJson(1, 5000, QStringLiteral("id"), QStringLiteral("2")),
             FieldRowJson(2, 5000, QStringLiteral("nazwa"), QStringLiteral("1")),
             FieldRowJson(3, 5000, QStringLiteral("netto"), QStringLiteral("12")),
             FieldRowJson(4, 5000, QStringLiteral("ilosc"), QStringLiteral("12")),
             FieldRowJson(5, 5000, QStringLiteral("aktywny"), QStringLiteral("4")),
             FieldRowJson(6, 5000, QStringLiteral("data"), QStringLiteral("10")),
             FieldRowJson(7, 5000, QStringLiteral("numer"), QStringLiteral("8")),
             FieldRowJson(8, 5000, QStringLiteral("uwagi"), QStringLiteral("7")),
             FieldRowJson(9, 5000, QStringLiteral("kontrahent"), QStringLiteral("3")),
             FieldRowJson(10, 5000, QStringLiteral("code"), QStringLiteral("1")),
             FieldRowJson(11, 5000, QStringLiteral("opis"), QStringLiteral("15")),
             // Tasks whose resources and progress are of complex domains nobody knows, which
             // makes them plain values, and of the fraction's, which makes them tables.
             FieldRowJson(20, 5100, QStringLiteral("id"), QStringLiteral("2")),
             FieldRowJson(21, 5100, QStringLiteral("name"), QStringLiteral("1")),
             FieldRowJson(22, 5100, QStringLiteral("resources"), QStringLiteral("16"),
                          tableDomain.arg(101)),
             FieldRowJson(23, 5100, QStringLiteral("progress"), QStringLiteral("16"),
                          tableDomain.arg(102)),
             FieldRowJson(24, 5100, QStringLiteral("id_contractor"), QStringLiteral("3")),
             FieldRowJson(25, 5100, QStringLiteral("id_document_type"), QStringLiteral("3")),
             FieldRowJson(30, 5200, QStringLiteral("id"), QStringLiteral("2")),
             FieldRowJson(31, 5200, QStringLiteral("name"), QStringLiteral("1")),
             FieldRowJson(32, 5200, QStringLiteral("resources"), QStringLiteral("16"),
                          tableDomain.arg(26)),
             FieldRowJson(33, 5200, QStringLiteral("progress"), QStringLiteral("16"),
                          tableDomain.arg(26)),
             FieldRowJson(34, 5200, QStringLiteral("id_contractor"), QStringLiteral("3")),
             FieldRowJson(35, 5200, QStringLiteral("id_document_type"), QStringLiteral("3"))}));
  }

  // The same answer read into a table that keeps its rows as text and into one that reads them
  // at once.
  void Read(const QByteArray& answer, qint64 option = 5000) {
    for (TTableDst* table : {&kept, &atOnce}) table->SetSysOption(descriptor->GetSysOption(option));
    ASSERT_TRUE(TJsonParser::ParseUtf8(answer, &kept));
    ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(answer), &atOnce));
    ASSERT_EQ(kept.GetRowCount(), atOnce.GetRowCount());
    ASSERT_TRUE(kept.GetRow(0)->HasDeferredMembers());
    ASSERT_FALSE(atOnce.GetRow(0)->HasDeferredMembers());
  }

  // A grid of the table's rows with a column of each field named; a field whose domain gives
  // no column is shown as one text column, as an administrator sees it.
  std::unique_ptr<TGridData> Grid(TTableDst& table, const QStringList& names) {
    auto grid = std::make_unique<TGridData>();
    grid->SetTable(&table);
    for (const QString& name : names) {
      TFieldDstAbs* field = table.FindField(name);
      std::unique_ptr<IGridColumn> column = field->GetFieldDefinition()->CreateGridColumn();
      if (!column) {
        column = std::make_unique<TGridColumnString>();
        column->BindComponent(field, field->GetName());
      }
      grid->AddColumn(std::move(column));
    }
    for (int i = 0; i < table.GetRowCount(); ++i) grid->AddRow(table.GetRow(i));
    return grid;
  }

  // Sorts the grid by the column the first way, then turned round, checking the rows' ids in
  // order after each.
  static void ExpectSortedBothWays(TGridData& grid, IGridColumn* column, bool first,
                                   const QString& ascending, const QString& descending) {
    for (const bool way : {first, !first}) {
      grid.GetRows().Ascending = way;
      grid.GetRows().Sort(column);
      EXPECT_EQ(grid.GetRows().GetIdsText(), way ? ascending : descending)
          << (way ? "ascending" : "descending") << (way == first ? ", first" : ", turned");
    }
  }

  // Each column's statistic measured over the kept rows is the one over the rows read at once.
  static void ExpectSameStatistics(TGridData& kept, TGridData& atOnce, const QStringList& names) {
    for (int i = 0; i < names.size(); ++i) {
      SCOPED_TRACE(names.at(i).toStdString());
      auto statistic = [i](TGridData& grid) {
        return static_cast<TGridColumnAbs*>(grid.GetColumnList()->GetColumn(i))->GetStatistic();
      };
      const TColStatistic* mine = statistic(kept);
      const TColStatistic* theirs = statistic(atOnce);
      ASSERT_TRUE(mine && theirs);
      EXPECT_EQ(mine->MaxWidthWord, theirs->MaxWidthWord);
      EXPECT_EQ(mine->MaxWidth, theirs->MaxWidth);
      EXPECT_EQ(mine->TotAvgWidth, theirs->TotAvgWidth);
      EXPECT_EQ(mine->RowCountToStatistic, theirs->RowCountToStatistic);
    }
  }

  int KeptRows() { return KeptRows(kept); }
  // Rows of the kept table whose id value is made.
  int MadeIds() {
    int count = 0;
    for (int i = 0; i < kept.GetRowCount(); ++i) count += kept.GetRow(i)->FindIdValue() != nullptr;
    return count;
  }
  static int KeptRows(TTableDst& table) {
    int count = 0;
    for (int i = 0; i < table.GetRowCount(); ++i) count += table.GetRow(i)->HasDeferredMembers();
    return count;
  }

  TDomainRegistries registries;
  TTestDataBase* descriptor = nullptr;
  TTableDst kept, atOnce;
};

// Rows of names with letters beyond ASCII and escapes, amounts of up to four decimals, empty
// and negative ones, yes and no, dates, whole numbers and notes of two lines; more rows than a
// sum adds at once.
QByteArray Answer(int rows) {
  const char* const names[] = {R"(Zażółć \"gęślą\" jaźń)", R"(Łódź \/ Śródmieście\\dział)",
                               R"(Wiersz\u0020z\tTabem)", "Krótka", R"(A\nB)"};
  const char* const amounts[] = {"1234.5", "0.1", "", "-17.05", "99999999.9999", "0.3333", "7"};
  QByteArray text = "{";
  for (int i = 1; i <= rows; ++i) {
    if (i > 1) text += ',';
    const QByteArray id = QByteArray::number(i);
    text += '"' + id + R"(":{"id":)" + id + R"(,"nazwa":")" + names[i % 5] + " " + id +
            R"(","netto":")" + amounts[i % 7] + R"(","ilosc":")" + amounts[(i * 3) % 7] +
            R"(","aktywny":)" + (i % 3 ? "1" : "0") + R"(,"data":"2026-0)" +
            QByteArray::number(1 + i % 9) + "-1" + QByteArray::number(i % 10) + R"(","numer":)" +
            QByteArray::number(i * 37) + R"(,"uwagi":"linia\npo linii )" + id + "\"}";
  }
  return text + "}";
}

const QStringList kShown = {"id", "nazwa", "netto", "ilosc", "aktywny", "data", "numer", "uwagi"};

// Rows for the quick search: names with Polish and Greek letters, escapes and a character beyond
// the basic plane, a code (a member the search always looks at) that no column shows, amounts,
// yes and no in both spellings, dates, notes of two lines as help text and as a memo; every fourth
// row names a contractor (a reference, shown from another row).
QByteArray SearchAnswer(int rows) {
  const char* const names[] = {R"(Zażółć \"gęślą\" jaźń)",
                               R"(Łódź \/ Śródmieście\\dział)",
                               R"(Wiersz\u0020z\tTabem \u0104\u017bUR)",
                               "KRAKÓW Krótka",
                               R"(A\nB)",
                               "Łódzka Spółdzielnia Mleczarska",
                               "Σίσυφος 😀 sp. j.",
                               "ΣΊΣΥΦΟΣ Żuk"};
  // The last amount is written with an exponent: its text holds a letter.
  const char* const amounts[] = {"1234.5",        "0.1",    "",  "-17.05",
                                 "99999999.9999", "0.3333", "7", "2.5e3"};
  QByteArray text = "{";
  for (int i = 1; i <= rows; ++i) {
    if (i > 1) text += ',';
    const QByteArray id = QByteArray::number(i);
    const QByteArray code = R"("code":"KOD-)" + QByteArray::number(i * 7) + R"(",)";
    // Yes and no are written in both of their spellings.
    const char* const flag = i % 3 ? (i % 2 ? "1" : "true") : (i % 2 ? "0" : "false");
    // Every fifth row holds its members in another order.
    text += '"' + id + R"(":{"id":)" + id + (i % 5 ? "," + code : ",") + R"("nazwa":")" +
            names[i % 8] + " " + id + R"(","netto":")" + amounts[i % 8] + R"(","aktywny":)" + flag +
            R"(,"data":"2026-0)" + QByteArray::number(1 + i % 9) + "-1" +
            QByteArray::number(i % 10) + R"(","numer":)" + QByteArray::number(i * 37) +
            R"(,"uwagi":"linia\npo linii )" + id + R"(","opis":"kraków\r\nul. Długa )" + id + '"' +
            (i % 5 ? "" : "," + code.chopped(1)) +
            (i % 4 ? QByteArray() : R"(,"kontrahent":)" + QByteArray::number(9000 + i)) + "}";
  }
  return text + "}";
}

// Rows to sort, each member written in one of the ways the server may write it: names with
// Polish letters (in either case, escaped or not), escapes, empty, null and absent names, and
// names equal to another's; amounts and whole numbers as strings and as numbers, with trailing
// zeros, negative, null and absent, and a whole number beyond a double's exact range (ordered
// by its value, not by a key); dates, yes and no in both spellings and notes, some absent.
QByteArray SortAnswer(int rows) {
  const char* const names[] = {R"("Zażółć \"gęślą\" jaźń")",
                               R"("zażółć")",
                               R"("Łódź")",
                               R"("lodz")",
                               R"("\u0141\u00f3d\u017a")",
                               R"("Ćma")",
                               R"("Cma")",
                               R"("")",
                               "null",
                               nullptr,
                               R"("A\tB")",
                               R"("a b")",
                               R"("Żuk")",
                               R"("Zuk")"};
  const char* const amounts[] = {
      R"("1234.5")", R"("1234.50")", "1234.5",      R"("0.1")", R"("")",  "null",
      nullptr,       R"("-17")",     R"("-17.00")", "7",        R"("7")", R"("99999999.9999")"};
  const char* const numbers[] = {"37", R"("37")", "-5", "0", "null", nullptr, "12", R"("12")"};
  const char* const dates[] = {R"("2026-03-01")", R"("")", "null", nullptr, R"("2025-12-31")"};
  const char* const flags[] = {"1", "0", "true", "false"};
  const char* const notes[] = {R"("linia\npo linii")", R"("Ącki")", R"("")", nullptr};
  QByteArray text = "{";
  for (int i = 1; i <= rows; ++i) {
    const QByteArray id = QByteArray::number(i);
    text += (i > 1 ? ",\"" : "\"") + id + R"(":{"id":)" + id;
    auto member = [&](const char* key, const char* value) {
      if (value) text += QByteArray(",\"") + key + "\":" + value;
    };
    member("nazwa", names[i % 14]);
    member("netto", amounts[(i * 5) % 12]);
    // Only one row holds the number beyond a double's exact range.
    member("numer", i == 17 ? "9007199254740993" : numbers[i % 8]);
    member("data", dates[(i * 3) % 5]);
    member("aktywny", flags[i % 4]);
    member("uwagi", notes[(i * 7) % 4]);
    text += '}';
  }
  return text + "}";
}

}  // namespace

// Widths, the sums' widths among them, are those of the rows read at once; measuring leaves the
// rows kept (it made every row's values before), also beside a column whose value shows another
// row when no row holds that member.
TEST_F(KeptRowsTest, KeptRowsMeasureAsRowsReadAtOnceAndStayKept) {
  Read(Answer(700));
  const struct {
    const char* name;
    QStringList columns;
    bool stayKept;
  } cases[] = {
      {"own texts", kShown, true},
      {"with a reference no row holds", kShown + QStringList{QStringLiteral("kontrahent")}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLetterCanvas canvas;
    std::unique_ptr<TGridData> keptGrid = Grid(kept, c.columns);
    std::unique_ptr<TGridData> atOnceGrid = Grid(atOnce, c.columns);
    const int madeIds = MadeIds();
    keptGrid->MeasureColumns(&canvas, 20);
    atOnceGrid->MeasureColumns(&canvas, 20);
    EXPECT_EQ(KeptRows(), c.stayKept ? kept.GetRowCount() : 0);
    // The id column measures the ids without making the values still due.
    EXPECT_EQ(MadeIds(), madeIds);
    ExpectSameStatistics(*keptGrid, *atOnceGrid, c.columns);
  }
}

// Members in every way a row may hold them measure as in rows read at once, whether a text is
// measured as kept, a value read for it, or a token's widths measured before reused: texts with
// escapes, line breaks (LF, CR LF, escaped as \u), a number or null where a text is due, a key
// given twice in a row (the last one counts), tokens that come back row after row (hundreds of
// them, many of one length but of other widths) and tokens that never do (more rows than a
// column tries before it stops looking them up), amounts that are summed; a key given again in
// capitals, a number too long for any number type where a text is due. Alike on a canvas that
// measures texts from their bytes, also where a caption is measured in bold before the lines.
TEST_F(KeptRowsTest, KeptRowsMeasureAsRowsReadAtOnceWhateverTheirMembers) {
  const char* const names[] = {R"("Krótka")",
                               "123456789012345678901234567890",
                               R"("Żółw ffi AV\/x")",
                               R"("Zażółć \"gęślą\" jaźń")",
                               R"("A\nB")",
                               R"("Wiersz\r\nDrugi wiersz")",
                               "12",
                               "null",
                               R"("\u0141\u00f3d\u017a")",
                               nullptr,
                               R"("")",
                               R"("Ten sam tekst\twe wnętrzu")"};
  QByteArray answer = "{";
  for (int i = 1; i <= 3000; ++i) {
    const QByteArray id = QByteArray::number(i);
    QByteArray name = names[i % 12] ? QByteArray(names[i % 12])
                                    : R"("Nazwa )" + QByteArray::number(i * 31) + " długa\"";
    if (i % 7 == 0) name = R"("Pierwsza wersja", "nazwa":"Druga\nwersja")";
    if (i % 11 == 0) name = R"("X\nY", "nazwa":"Ostatnia wersja")";
    if (i % 13 == 0) name = R"("mała", "NAZWA":"WIELKA Ł")";
    const int k = i % 700;
    const char* const tails[] = {"ł", "ab", "ąę", " x", "W"};
    const QByteArray symbol = "S" + QByteArray::number(1000 + k) + tails[k % 5];
    answer += (i > 1 ? ",\"" : "\"") + id + R"(":{"id":)" + id + R"(,"nazwa":)" + name +
              R"(,"uwagi":")" + symbol + "\"" + R"(,"code":"KOD-)" + QByteArray::number(i * 7) +
              R"(","numer":)" + QByteArray::number(i % 50) + R"(,"data":"2026-0)" +
              QByteArray::number(1 + i % 9) + R"(-15","aktywny":)" + (i % 3 ? "1" : "0") +
              R"(,"opis":"kraków\r\nul. Długa",)" + R"("netto":")" + QByteArray::number(i % 13) +
              "." + QByteArray::number(i % 100) + "\"}";
  }
  Read(answer + "}");
  const QStringList columns = {"id",   "nazwa",   "uwagi", "code", "numer",
                               "data", "aktywny", "opis",  "netto"};
  TLetterCanvas canvas;
  TUtf8LetterCanvas bytesCanvas;
  const struct {
    const char* name;
    TLetterCanvas* measuring;
    // The names' caption is measured in bold, their texts are not.
    bool distinctive;
  } measures[] = {{"texts", &canvas, false},
                  {"bytes", &bytesCanvas, false},
                  {"bytes, a caption in bold", &bytesCanvas, true}};
  for (const auto& m : measures) {
    SCOPED_TRACE(m.name);
    for (TTableDst* table : {&kept, &atOnce})
      table->FindField(QStringLiteral("nazwa"))->GetFieldDefinition()->Distinctive = m.distinctive;
    std::unique_ptr<TGridData> keptGrid = Grid(kept, columns);
    std::unique_ptr<TGridData> atOnceGrid = Grid(atOnce, columns);
    keptGrid->MeasureColumns(m.measuring, 20);
    atOnceGrid->MeasureColumns(&canvas, 20);
    ExpectSameStatistics(*keptGrid, *atOnceGrid, columns);
  }
  for (TTableDst* table : {&kept, &atOnce})
    table->FindField(QStringLiteral("nazwa"))->GetFieldDefinition()->Distinctive = false;
  EXPECT_GT(bytesCanvas.Measured, 0);
}

// A line break, or an escape that is none, at every place around the sixteen bytes of a text
// looked at together: a text that may hold one measures by its lines, as read at once, and is
// never measured from its kept bytes; the others are.
TEST_F(KeptRowsTest, LineBreaksAnywhereInAKeptTextMeasureAsRowsReadAtOnce) {
  const struct {
    const char* inserted;
    bool breaks;
  } escapes[] = {{R"(\n)", true},  {R"(\r)", true},  {R"(\u000a)", true},
                 {R"(\")", false}, {R"(\t)", false}, {R"(\\)", false}};
  std::vector<bool> breaks;
  QByteArray answer = "{";
  for (int at : {0, 1, 13, 14, 15, 16, 17, 29, 30, 31, 32, 33, 47})
    for (const auto& escape : escapes) {
      const QByteArray id = QByteArray::number(int(breaks.size()) + 1);
      answer += (breaks.empty() ? "\"" : ",\"") + id + R"(":{"id":)" + id + R"(,"nazwa":")" +
                QByteArray(at, 'x') + escape.inserted + QByteArray(20, 'y') + "\"}";
      breaks.push_back(escape.breaks);
    }
  Read(answer + "}");
  const QStringList columns = {"nazwa"};
  std::unique_ptr<TGridData> keptGrid = Grid(kept, columns);
  TColumnValueReader reader({keptGrid->GetColumnList()->GetColumn(0)});
  reader.ReadShownValues();
  reader.WantShownText(0);
  for (int r = 0; r < keptGrid->GetRowCount(); ++r) {
    reader.Take(keptGrid->GetRows().GetRow(r));
    QByteArrayView token;
    EXPECT_EQ(reader.ShownTokenOf(0, token), !breaks.at(size_t(r))) << "row " << r;
  }
  TUtf8LetterCanvas canvas;
  std::unique_ptr<TGridData> atOnceGrid = Grid(atOnce, columns);
  keptGrid->MeasureColumns(&canvas, 20);
  atOnceGrid->MeasureColumns(&canvas, 20);
  EXPECT_EQ(KeptRows(), kept.GetRowCount());
  ExpectSameStatistics(*keptGrid, *atOnceGrid, columns);
}

// Rows of one key layout one after another are read by the places of their keys: a key given
// twice (the last counts, also after a text of two lines), a text of two lines, an array or an
// object where a text or an amount is due (the row is then read as made, after the members
// before it were stepped over) read, measure and sum as rows read at once, whichever shape came
// before.
TEST_F(KeptRowsTest, RowsOfOneLayoutOneAfterAnotherReadAsRowsReadAtOnce) {
  const char* const shapes[] = {
      R"("nazwa":"Krótka %1","uwagi":"u %1","netto":"%1.5","numer":%1)",
      R"("nazwa":"Pierwsza %1","uwagi":"u","nazwa":"Druga %1","netto":"%1","numer":%1)",
      R"("nazwa":"A\nB %1","uwagi":"u","nazwa":"C %1","netto":"0.%1","numer":%1)",
      R"("nazwa":"Jedna\nDruga %1","uwagi":"u\r\n%1","netto":"-%1","numer":%1)",
      R"("nazwa":"N %1","uwagi":["u",%1],"netto":"%1","numer":%1)",
      R"("nazwa":"N %1","uwagi":"u","netto":{"kwota":%1},"numer":%1)",
      R"("nazwa":"N %1","uwagi":"u %1","netto":"%1","numer":[%1])",
  };
  // Each shape on three rows running, the shapes forth and back, so that each follows itself and
  // the others.
  std::vector<int> order;
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < int(std::size(shapes)); ++i)
      for (int k = 0; k < 3; ++k) order.push_back(pass ? int(std::size(shapes)) - 1 - i : i);
  QByteArray answer = "{";
  for (size_t r = 0; r < order.size(); ++r) {
    const QByteArray id = QByteArray::number(qsizetype(r) + 1);
    answer += (r ? ",\"" : "\"") + id + R"(":{"id":)" + id + "," +
              QString::fromUtf8(shapes[order[r]]).arg(int(r) + 3).toUtf8() + "}";
  }
  Read(answer + "}");
  const QStringList columns = {"nazwa", "uwagi", "netto", "numer"};
  std::unique_ptr<TGridData> keptGrid = Grid(kept, columns);
  std::unique_ptr<TGridData> atOnceGrid = Grid(atOnce, columns);
  {
    std::vector<IGridColumn*> shown;
    for (int c = 0; c < keptGrid->GetColumnList()->GetCount(); ++c)
      shown.push_back(keptGrid->GetColumnList()->GetColumn(c));
    TColumnValueReader reader(shown);
    reader.ReadShownValues();
    for (size_t c = 0; c < size_t(columns.size()); ++c) reader.WantShownText(c);
    QString text;
    for (int r = 0; r < keptGrid->GetRowCount(); ++r) {
      reader.Take(keptGrid->GetRows().GetRow(r));
      IGridRow* made = atOnceGrid->GetRows().GetRow(r);
      for (size_t c = 0; c < size_t(columns.size()); ++c) {
        TDataDstAbs* expected =
            made->GetValueForColumn(atOnceGrid->GetColumnList()->GetColumn(int(c)));
        ASSERT_TRUE(expected);
        if (!reader.ShownTextOf(c, text)) {
          TDataDstAbs* value = reader.ValueOf(c);
          ASSERT_TRUE(value) << "row " << r << ", " << columns.at(int(c)).toStdString();
          text = value->GetDisplayText();
        }
        EXPECT_EQ(text, expected->GetDisplayText()) << "row " << r << " (shape " << order[size_t(r)]
                                                    << "), " << columns.at(int(c)).toStdString();
      }
      reader.Recycle();
    }
  }
  for (TLetterCanvas* canvas :
       {static_cast<TLetterCanvas*>(new TUtf8LetterCanvas), new TLetterCanvas}) {
    const std::unique_ptr<TLetterCanvas> owned(canvas);
    std::unique_ptr<TGridData> measuredKept = Grid(kept, columns);
    std::unique_ptr<TGridData> measuredAtOnce = Grid(atOnce, columns);
    measuredKept->MeasureColumns(canvas, 20);
    measuredAtOnce->MeasureColumns(canvas, 20);
    ExpectSameStatistics(*measuredKept, *measuredAtOnce, columns);
    const auto sumOf = [](TGridData& grid) {
      TDataDstAbs* sum =
          grid.MeasuredSumOf(grid.GetColumnList()->FindByName(QStringLiteral("netto")));
      return sum ? sum->GetDisplayText() : QStringLiteral("none");
    };
    EXPECT_EQ(sumOf(*measuredKept), sumOf(*measuredAtOnce));
  }
  for (int r = 0; r < kept.GetRowCount(); ++r)
    EXPECT_EQ(kept.GetRow(r)->GetJson(), atOnce.GetRow(r)->GetJson()) << "row " << r;
}

// Stepping over a row's members, the key met at a place before is told apart from the key there
// whatever their lengths: short and long keys, keys one byte longer or shorter, differing in
// their first, middle or last byte only, or in the case of a letter.
TEST_F(KeptRowsTest, KeysMetAtAPlaceBeforeAreToldApartFromTheKeysThere) {
  const struct {
    const char* known;
    const char* key;
  } cases[] = {
      {"a", "a"},
      {"a", "b"},
      {"ab", "ab"},
      {"ab", "aB"},
      {"nazw", "nazwa"},
      {"nazwa", "nazwa"},
      {"nazwa", "nazw"},
      {"nazwa", "nazwy"},
      {"symbol1", "symbol2"},
      {"numer_op", "numer_op"},
      {"numer_op", "numer_oq"},
      {"numer_op", "numer_opc"},
      {"numer_opcji", "numer_opcji"},
      {"numer_opcji", "xumer_opcji"},
      {"numer_opcji", "numer_Opcji"},
      {"numer_uzytkownika", "numer_uzytkownika"},
      {"numer_uzytkownika", "numer_uzytkownikb"},
      {"numer_uzytkownika", "numer_uzytkownik"},
      {"numer_uzytkownika_o_bardzo_dlugiej_nazwie", "numer_uzytkownika_o_bardzo_dlugiej_nazwie"},
      {"numer_uzytkownika_o_bardzo_dlugiej_nazwie", "numer_uzytkownika_o_bardzo_dlugiej_nazwiE"},
  };
  QByteArray answer = "{";
  int id = 0;
  for (const auto& c : cases) {
    const QByteArray number = QByteArray::number(++id);
    // The key at the first place, then at later ones.
    answer += (id > 1 ? ",\"" : "\"") + number + R"(":{"id":)" + number + R"(,")" + c.key +
              R"(":"x","a":1,")" + c.key + R"(":2,"zz":"\")" + c.key + R"(\""})";
  }
  Read(answer + "}");
  for (int r = 0; r < kept.GetRowCount(); ++r) {
    const auto& c = cases[r];
    SCOPED_TRACE(std::string(c.known) + " / " + c.key);
    TKeptMemberSteps steps(kept.GetRow(r));
    TJsonParser::TKeptMember member;
    std::vector<QByteArray> keys;
    bool same = false;
    while (steps.Next(member, QByteArrayView(c.known), &same)) {
      EXPECT_EQ(same, member.key == QByteArrayView(c.known)) << member.key.toByteArray().data();
      // The row's id may be read before the rest.
      if (member.key != "id") keys.push_back(member.key.toByteArray());
    }
    EXPECT_EQ(keys, (std::vector<QByteArray>{c.key, "a", c.key, "zz"}));
  }
}

// Rows whose members are not where the rows before held them: members left out in turn, in
// another order, a key written in capitals at a place where the row before held it in small
// letters, the id among the other members; each layout row after row, or in runs of rows (two
// of them holding keys of the same sizes at every place). Each column's value read from the
// kept text is the value of the row read at once (none where that row holds none), and the
// widths are the same.
TEST_F(KeptRowsTest, RowsWhoseMembersMovePlacesReadAsRowsReadAtOnce) {
  // A row's members in the order written; "-" leaves the member out. Each layout holds `run`
  // rows in turn.
  const struct {
    const char* name;
    std::vector<std::vector<const char*>> layouts;
    int run = 1;
  } cases[] = {
      {"left out in turn",
       {{"id", "nazwa", "netto", "data", "numer", "aktywny"},
        {"id", "-", "netto", "data", "numer", "aktywny"},
        {"id", "nazwa", "-", "-", "numer", "aktywny"},
        {"id", "nazwa", "netto", "data", "-", "-"}}},
      {"in another order",
       {{"id", "nazwa", "netto", "data", "numer", "aktywny"},
        {"id", "aktywny", "numer", "data", "netto", "nazwa"},
        {"id", "netto", "nazwa", "aktywny", "data", "numer"}}},
      {"in capitals at another place",
       {{"id", "nazwa", "NETTO", "data", "numer", "aktywny"},
        {"id", "NETTO", "nazwa", "-", "numer", "aktywny"},
        {"id", "netto", "NAZWA", "data", "-", "aktywny"}}},
      {"the id among the others",
       {{"nazwa", "id", "netto", "data", "numer", "aktywny"},
        {"id", "nazwa", "netto", "data", "numer", "aktywny"},
        {"nazwa", "netto", "ID", "-", "numer", "aktywny"}}},
      {"in runs, keys of the same sizes swapped",
       {{"id", "nazwa", "netto", "data", "numer", "aktywny"},
        {"id", "netto", "nazwa", "data", "numer", "aktywny"},
        {"id", "NAZWA", "netto", "data", "numer", "aktywny"}},
       7},
      {"in runs, members left out and moved",
       {{"id", "nazwa", "netto", "data", "numer", "aktywny"},
        {"id", "-", "netto", "aktywny", "numer", "data"},
        {"nazwa", "id", "netto", "data", "-", "aktywny"}},
       5},
  };
  const QStringList columns = {"id", "nazwa", "netto", "data", "numer", "aktywny"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray answer = "{";
    for (int i = 1; i <= 600; ++i) {
      const QByteArray id = QByteArray::number(i);
      const std::vector<const char*>& layout = c.layouts[size_t(i / c.run) % c.layouts.size()];
      answer += (i > 1 ? ",\"" : "\"") + id + "\":{";
      bool first = true;
      for (const char* key : layout) {
        const QByteArray lower = QByteArray(key).toLower();
        QByteArray value;
        if (lower == "id")
          value = id;
        else if (lower == "nazwa")
          value = "\"Nazwa " + QByteArray::number(i % 17) + " żółć\"";
        else if (lower == "netto")
          value = "\"" + QByteArray::number(i % 23) + ".5\"";
        else if (lower == "data")
          value = "\"2026-0" + QByteArray::number(1 + i % 9) + "-12\"";
        else if (lower == "numer")
          value = QByteArray::number(i * 37);
        else if (lower == "aktywny")
          value = i % 3 ? "1" : "0";
        else
          continue;
        answer += (first ? "\"" : ",\"") + QByteArray(key) + "\":" + value;
        first = false;
      }
      answer += '}';
    }
    Read(answer + "}");
    std::unique_ptr<TGridData> keptGrid = Grid(kept, columns);
    std::vector<IGridColumn*> shown;
    for (int i = 0; i < columns.size(); ++i)
      shown.push_back(keptGrid->GetColumnList()->GetColumn(i));
    TColumnValueReader reader(shown);
    for (int r = 0; r < keptGrid->GetRowCount(); ++r) {
      reader.Take(keptGrid->GetRows().GetRow(r));
      ASSERT_TRUE(reader.TookKeptText()) << "row " << r;
      for (int i = 0; i < columns.size(); ++i) {
        TDataDstAbs* mine = reader.ValueOf(size_t(i));
        TDataDstAbs* theirs = atOnce.GetRow(r)->FindValue(columns.at(i));
        ASSERT_EQ(mine == nullptr, theirs == nullptr)
            << "row " << r << ", " << columns.at(i).toStdString();
        if (mine) {
          EXPECT_EQ(mine->GetText(), theirs->GetText())
              << "row " << r << ", " << columns.at(i).toStdString();
        }
      }
      if ((r + 1) % 64 == 0) reader.Recycle();
    }
    std::unique_ptr<TGridData> atOnceGrid = Grid(atOnce, columns);
    // The quick search finds what the rows read at once show, each row searched in its text.
    TKeptRowSearch search(keptGrid.get());
    const QStringList texts = {"nazwa 5 ż", "ÓŁĆ", "12.5", "2026-07", "37", "xyz"};
    for (const QString& text : texts) {
      SCOPED_TRACE(text.toStdString());
      int found = 0;
      for (int r = 0; r < keptGrid->GetRowCount(); ++r) {
        const bool expected =
            atOnceGrid->GetRows().GetRow(r)->MatchesSearchText(text, atOnceGrid.get());
        ASSERT_EQ(search.Matches(keptGrid->GetRows().GetRow(r), text), expected) << "row " << r;
        ASSERT_TRUE(search.SearchedKeptText()) << "row " << r;
        found += expected;
      }
      if (text != QLatin1String("xyz")) {
        EXPECT_GT(found, 0);
      }
    }
    TLetterCanvas canvas;
    std::unique_ptr<TGridData> measured = Grid(kept, columns);
    measured->MeasureColumns(&canvas, 20);
    atOnceGrid->MeasureColumns(&canvas, 20);
    EXPECT_EQ(KeptRows(), kept.GetRowCount());
    ExpectSameStatistics(*measured, *atOnceGrid, columns);
  }
}

// A column whose value shows another row measures the rows that hold that member from their kept
// text as well, Polish letters and escapes among their texts: every row stays kept. The widths
// are those of the rows read at once.
TEST_F(KeptRowsTest, RowsHoldingAReferenceShownAreMeasuredKept) {
  Read(SearchAnswer(240));
  const QStringList columns = {"id",   "nazwa", "netto", "aktywny",
                               "data", "numer", "uwagi", "kontrahent"};
  TLetterCanvas canvas;
  std::unique_ptr<TGridData> keptGrid = Grid(kept, columns);
  std::unique_ptr<TGridData> atOnceGrid = Grid(atOnce, columns);
  keptGrid->MeasureColumns(&canvas, 20);
  atOnceGrid->MeasureColumns(&canvas, 20);
  EXPECT_EQ(KeptRows(), kept.GetRowCount());
  for (int i = 0; i < columns.size(); ++i) {
    SCOPED_TRACE(columns.at(i).toStdString());
    auto statistic = [i](TGridData& grid) {
      return static_cast<TGridColumnAbs*>(grid.GetColumnList()->GetColumn(i))->GetStatistic();
    };
    const TColStatistic* mine = statistic(*keptGrid);
    const TColStatistic* theirs = statistic(*atOnceGrid);
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(mine->MaxWidthWord, theirs->MaxWidthWord);
    EXPECT_EQ(mine->MaxWidth, theirs->MaxWidth);
    EXPECT_EQ(mine->TotAvgWidth, theirs->TotAvgWidth);
    EXPECT_EQ(mine->RowCountToStatistic, theirs->RowCountToStatistic);
  }
}

// A sum of kept rows read in parts through the reader (its stand-ins used again after each part)
// is the sum of the values added one by one, and so is each part's own text along the way.
TEST_F(KeptRowsTest, SumsInPartsOfKeptRowsEqualOneByOneAddition) {
  Read(Answer(1000));
  for (const char* name : {"netto", "ilosc", "numer"}) {
    SCOPED_TRACE(name);
    TDataDefinition* definition = kept.FindField(QLatin1String(name))->GetFieldDefinition();
    std::unique_ptr<TGridData> grid = Grid(kept, {QLatin1String(name)});
    std::unique_ptr<TDataDstAbs> inParts(definition->CreateValue());
    std::unique_ptr<TDataDstAbs> oneByOne(definition->CreateValue());
    // The column twice: both read the one member.
    IGridColumn* column = grid->GetColumnList()->GetColumn(0);
    TColumnValueReader reader({column, column});
    QList<TDataDstAbs*> part;
    for (int i = 0; i < grid->GetRowCount(); ++i) {
      reader.Take(grid->GetRows().GetRow(i));
      ASSERT_TRUE(reader.TookKeptText());
      ASSERT_EQ(reader.ValueOf(1), reader.ValueOf(0));
      if (TDataDstAbs* value = reader.ValueOf(0)) part.append(value);
      oneByOne->AddValue(atOnce.GetRow(i)->FindValue(QLatin1String(name)), false, false);
      if (part.size() == 97 || i + 1 == grid->GetRowCount()) {
        inParts->AddValues(part, false, false);
        part.clear();
        reader.Recycle();
        ASSERT_EQ(inParts->GetText(), oneByOne->GetText()) << "after row " << i;
      }
    }
    EXPECT_FALSE(oneByOne->GetText().isEmpty());
    EXPECT_EQ(KeptRows(), kept.GetRowCount());
  }
}

// The sums the measure of the columns adds up serve the summary line while no line changed: the
// summary line's amount, added to its empty value as a sum of one, has the text and display of
// the sum the line would add up from the rows read at once (in parts, as it does); amounts of up
// to four decimals and beyond, negative, tiny, with an exponent, empty, huge and whole numbers.
// A line made since, marked a summary line, a changed order or a line without the member leave
// the summary line to add up the lines itself.
TEST_F(KeptRowsTest, MeasuredSumsServeTheSummaryLineOnlyWhileNoLineChanged) {
  const struct {
    const char* name;
    std::vector<const char*> amounts;
  } cases[] = {
      {"cents", {"1234.5", "0.1", "0.2", "-17.05", "7"}},
      {"four decimals and more", {"0.3333", "0.66666", "99999999.9999", "0.00005", "1.00005"}},
      {"tiny amounts last", {"100.01", "0.00000001", "0.000000004", "1e-9"}},
      {"exponents and empties", {"2.5e3", "", "-1E2", "", "0"}},
      {"huge", {"900000000000000", "0.01", "-0.015", "123456789012.3456"}},
      {"only empties", {"", ""}},
  };
  TLetterCanvas canvas;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // More rows than a part of a sum, of lines or of amounts read from their tokens, the
    // amounts over and over.
    QByteArray answer = "{";
    for (int i = 1; i <= 4500; ++i) {
      const QByteArray id = QByteArray::number(i);
      answer += (i > 1 ? ",\"" : "\"") + id + R"(":{"id":)" + id + R"(,"netto":")" +
                c.amounts[size_t(i) % c.amounts.size()] + R"(","numer":)" +
                QByteArray::number(i * 37 - 5000) + "}";
    }
    answer += "}";
    TTableDst mine, theirs;
    for (TTableDst* table : {&mine, &theirs}) table->SetSysOption(descriptor->GetSysOption(5000));
    ASSERT_TRUE(TJsonParser::ParseUtf8(answer, &mine));
    ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(answer), &theirs));
    std::unique_ptr<TGridData> grid = Grid(mine, {"netto", "numer"});
    grid->MeasureColumns(&canvas, 20);
    for (const char* name : {"netto", "numer"}) {
      SCOPED_TRACE(name);
      IGridColumn* column = grid->GetColumnList()->FindByName(QLatin1String(name));
      if (!static_cast<TGridColumnAbs*>(column)->IsCountable()) {
        EXPECT_EQ(grid->MeasuredSumOf(column), nullptr);
        continue;
      }
      TDataDefinition* definition = mine.FindField(QLatin1String(name))->GetFieldDefinition();
      // The summary line's own way: the lines' values added in parts of 256.
      std::unique_ptr<TDataDstAbs> added(definition->CreateValue());
      QList<TDataDstAbs*> part;
      for (int i = 0; i < theirs.GetRowCount(); ++i) {
        part.append(theirs.GetRow(i)->FindValue(QLatin1String(name)));
        if (part.size() == 256 || i + 1 == theirs.GetRowCount()) {
          added->AddValues(part, false, false);
          part.clear();
        }
      }
      TDataDstAbs* measured = grid->MeasuredSumOf(column);
      ASSERT_NE(measured, nullptr);
      std::unique_ptr<TDataDstAbs> handed(definition->CreateValue());
      handed->AddValues({measured}, false, false);
      EXPECT_EQ(handed->GetText(), added->GetText());
      EXPECT_EQ(handed->GetDisplayTextPlain(), added->GetDisplayTextPlain());
      EXPECT_EQ(handed->GetJson(), added->GetJson());
    }
  }
  IGridColumn* netto = nullptr;
  // Asked for several columns at once, the sums come all or none, each the one asked alone.
  auto measuredNow = [&netto](TGridData& grid) {
    netto = grid.GetColumnList()->FindByName(QStringLiteral("netto"));
    IGridColumn* numer = grid.GetColumnList()->FindByName(QStringLiteral("numer"));
    TDataDstAbs* alone = grid.MeasuredSumOf(netto);
    const std::vector<TDataDstAbs*> twice = grid.MeasuredSumsOf({netto, netto});
    const std::vector<TDataDstAbs*> expected =
        alone ? std::vector<TDataDstAbs*>{alone, alone} : std::vector<TDataDstAbs*>{};
    EXPECT_EQ(twice, expected);
    EXPECT_TRUE(grid.MeasuredSumsOf({netto, numer}).empty());
    EXPECT_TRUE(grid.MeasuredSumsOf({netto, nullptr}).empty());
    return alone != nullptr;
  };
  // Each change to a measured grid of its own rows.
  const std::vector<std::pair<const char*, std::function<void(TGridData&)>>> changes = {
      {"a line's values made (and so perhaps changed)",
       [](TGridData& grid) { grid.GetRow(5)->GetRow()->FindValue(QStringLiteral("netto")); }},
      {"a line marked a summary line",
       [](TGridData& grid) { grid.GetRow(7)->GetRow()->GetRowInfo()->SetSummary(true); }},
      // The lines at either end of the walk.
      {"the first line marked a summary line",
       [](TGridData& grid) { grid.GetRow(0)->GetRow()->GetRowInfo()->SetSummary(true); }},
      {"the last line's values made",
       [](TGridData& grid) {
         grid.GetRow(grid.GetRowCount() - 1)->GetRow()->FindValue(QStringLiteral("netto"));
       }},
      {"the lines sorted", [&netto](TGridData& grid) { grid.SortByColumn(netto); }},
      {"a line showing another row",
       [](TGridData& grid) { grid.GetRow(9)->SetRow(grid.GetRow(10)->GetRow()); }},
      {"a line's row read anew",
       [](TGridData& grid) {
         ASSERT_TRUE(TJsonParser::ParseUtf8(QByteArray(R"({"netto":"2.5","numer":4})"),
                                            grid.GetRow(11)->GetRow()));
       }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    TTableDst mine;
    mine.SetSysOption(descriptor->GetSysOption(5000));
    ASSERT_TRUE(TJsonParser::ParseUtf8(Answer(300), &mine));
    ASSERT_TRUE(mine.FindField(QStringLiteral("netto"))->GetFieldDefinition()->IsCountable());
    std::unique_ptr<TGridData> grid = Grid(mine, {"netto", "numer"});
    grid->MeasureColumns(&canvas, 20);
    ASSERT_TRUE(measuredNow(*grid));
    change(*grid);
    EXPECT_FALSE(measuredNow(*grid));
  }
  {
    // A line without the member.
    TTableDst mine;
    mine.SetSysOption(descriptor->GetSysOption(5000));
    ASSERT_TRUE(TJsonParser::ParseUtf8(
        QByteArray(R"({"1":{"id":1,"netto":"5"},"2":{"id":2,"numer":3},"3":{"id":3,"netto":"1"}})"),
        &mine));
    std::unique_ptr<TGridData> grid = Grid(mine, {"netto", "numer"});
    grid->MeasureColumns(&canvas, 20);
    EXPECT_FALSE(measuredNow(*grid));
  }
  // Lines made before the measure (the current line) count while each summed value is the one
  // added and adds the same: its text, its amount to the last bit, emptiness.
  auto amountOf = [](TTableRowDstAbs* row) {
    return static_cast<TCurrencyData*>(row->FindValue(QStringLiteral("netto")));
  };
  const std::vector<std::pair<const char*, std::function<void(TTableRowDstAbs*)>>> madeChanges = {
      {"nothing", [](TTableRowDstAbs*) {}},
      {"another amount", [&](TTableRowDstAbs* row) { amountOf(row)->SetText("12.5"); }},
      {"the same text of another amount",
       [&](TTableRowDstAbs* row) {
         TCurrencyData* amount = amountOf(row);
         amount->SetAmount(std::nextafter(amount->GetAmount(), 1e300));
         ASSERT_EQ(amount->GetText(), QStringLiteral("1234.5"));
       }},
      {"emptied", [&](TTableRowDstAbs* row) { amountOf(row)->SetText(QString()); }},
  };
  for (const auto& [what, change] : madeChanges) {
    SCOPED_TRACE(what);
    TTableDst mine;
    mine.SetSysOption(descriptor->GetSysOption(5000));
    ASSERT_TRUE(TJsonParser::ParseUtf8(Answer(300), &mine));
    // Row 7 holds "1234.5".
    for (int i : {0, 6, 150}) amountOf(mine.GetRow(i));
    std::unique_ptr<TGridData> grid = Grid(mine, {"netto", "numer"});
    grid->MeasureColumns(&canvas, 20);
    ASSERT_TRUE(measuredNow(*grid));
    change(mine.GetRow(6));
    if (what == std::string("nothing")) {
      TDataDefinition* definition = mine.FindField(QStringLiteral("netto"))->GetFieldDefinition();
      std::unique_ptr<TDataDstAbs> handed(definition->CreateValue());
      handed->AddValues({grid->MeasuredSumOf(netto)}, false, false);
      std::unique_ptr<TDataDstAbs> added(definition->CreateValue());
      QList<TDataDstAbs*> values;
      for (int i = 0; i < mine.GetRowCount(); ++i) values.append(amountOf(mine.GetRow(i)));
      added->AddValues(values, false, false);
      EXPECT_EQ(handed->GetText(), added->GetText());
    } else {
      EXPECT_FALSE(measuredNow(*grid));
    }
  }
}

// Summed amounts of kept rows, each member written in one of the ways a server may write it,
// measure and add up as the rows read at once: canonical texts, zeros closing the decimals,
// numbers as literals, zeros with and without a sign, texts that are no canonical number (a plus,
// leading zeros, a comma, a blank, Polish letters, escapes), empty, null, huge and tiny amounts,
// exponents, sums beyond the finite numbers, a key given twice or again in capitals; a member
// absent from some rows leaves the summary line to add up the lines itself; amounts that come
// back row after row, and amounts that seldom do, with some that come back among them. Two summed
// columns, more rows than a sum adds at once, on a canvas that measures texts from their bytes.
TEST_F(KeptRowsTest, SummedAmountsOfKeptRowsMeasureAndAddAsRowsReadAtOnce) {
  // Amounts that seldom come back: distinct ones, each fifth a few quantities again.
  std::vector<QByteArray> seldomTexts;
  for (int i = 0; i < 1500; ++i)
    seldomTexts.push_back(i % 5 == 0 ? QByteArray::number(i % 15) + ".5"
                                     : '"' + QByteArray::number(i * 7919 % 100003) + ".0" +
                                           QByteArray::number(i % 10) + '"');
  std::vector<const char*> seldom;
  for (const QByteArray& text : seldomTexts) seldom.push_back(text.constData());
  const struct {
    const char* name;
    std::vector<const char*> amounts;
    bool summedFromKeptText;
    int rows = 600;
  } cases[] = {
      {"canonical",
       {R"("1234.5")", R"("0.1")", R"("-17.05")", R"("99999999.9999")", R"("7")"},
       true},
      {"zeros closing the decimals",
       {R"("12.50")", R"("7.00")", R"("1.23450")", R"("-0.10")", R"("100.0000")", R"("5.0")"},
       true},
      {"literals", {"12.5", "-3", "0.25", "7.00", "0.3333"}, true},
      {"zeros and signs",
       {R"("-0.00")", R"("0")", R"("0.00")", R"("-0")", "0", R"("+5")", R"("00.5")", R"("05")",
        R"(".5")", R"("5.")", R"("3")"},
       true},
      {"no canonical number",
       {R"("12\u002e5")", R"("1\u0032")", R"("12,5")", R"("12,50 zł")", R"("Zażółć")", R"("abc")",
        R"("1 234,50")", R"("\"5\"")", R"("0.1")"},
       true},
      {"empty and null", {R"("")", "null", R"("null")", R"("2.5")"}, true},
      {"huge and tiny",
       {R"("900000000000000")", R"("899999999999999.9")", R"("123456789012345678")",
        R"("99999999999.99995")", R"("0.00005")", R"("0.00000001")", R"("1e-9")", R"("2.5e3")",
        R"("-1E2")", R"("0.0001")"},
       true},
      {"beyond the finite numbers", {R"("1e308")", R"("1e308")", R"("-1e308")", R"("1.5")"}, true},
      {"keys twice and in capitals",
       {R"("5","netto":"7")", R"("1.5","NETTO":"2.25")", R"("abc","netto":"3.10")",
        R"("4.4","netto":"")"},
       true},
      {"absent members", {R"("1.25")", nullptr, R"("3")"}, false},
      {"seldom coming back", seldom, true, 4000},
  };
  TLetterCanvas canvas;
  TUtf8LetterCanvas bytesCanvas;
  const QStringList columns = {"netto", "ilosc", "numer"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray answer = "{";
    const size_t n = c.amounts.size();
    for (int i = 1; i <= c.rows; ++i) {
      const QByteArray id = QByteArray::number(i);
      answer += (i > 1 ? ",\"" : "\"") + id + R"(":{"id":)" + id;
      if (const char* netto = c.amounts[size_t(i) % n])
        answer += QByteArray(R"(,"netto":)") + netto;
      if (const char* ilosc = c.amounts[size_t(i) * 3 % n])
        answer += QByteArray(R"(,"ilosc":)") + ilosc;
      answer += R"(,"numer":)" + QByteArray::number(i * 37) + "}";
    }
    TTableDst mine, theirs;
    for (TTableDst* table : {&mine, &theirs}) table->SetSysOption(descriptor->GetSysOption(5000));
    ASSERT_TRUE(TJsonParser::ParseUtf8(answer + "}", &mine));
    ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(answer + "}"), &theirs));
    ASSERT_TRUE(mine.GetRow(0)->HasDeferredMembers());
    std::unique_ptr<TGridData> keptGrid = Grid(mine, columns);
    std::unique_ptr<TGridData> atOnceGrid = Grid(theirs, columns);
    keptGrid->MeasureColumns(&bytesCanvas, 20);
    atOnceGrid->MeasureColumns(&canvas, 20);
    ExpectSameStatistics(*keptGrid, *atOnceGrid, columns);
    for (const char* name : {"netto", "ilosc"}) {
      SCOPED_TRACE(name);
      IGridColumn* column = keptGrid->GetColumnList()->FindByName(QLatin1String(name));
      TDataDstAbs* measured = keptGrid->MeasuredSumOf(column);
      ASSERT_EQ(measured != nullptr, c.summedFromKeptText);
      if (!measured) continue;
      // The summary line's own way: the lines' values added in parts of 256.
      TDataDefinition* definition = theirs.FindField(QLatin1String(name))->GetFieldDefinition();
      std::unique_ptr<TDataDstAbs> added(definition->CreateValue());
      QList<TDataDstAbs*> part;
      for (int i = 0; i < theirs.GetRowCount(); ++i) {
        part.append(theirs.GetRow(i)->FindValue(QLatin1String(name)));
        if (part.size() == 256 || i + 1 == theirs.GetRowCount()) {
          added->AddValues(part, false, false);
          part.clear();
        }
      }
      std::unique_ptr<TDataDstAbs> handed(definition->CreateValue());
      handed->AddValues({measured}, false, false);
      EXPECT_EQ(handed->GetText(), added->GetText());
      EXPECT_EQ(handed->GetDisplayTextPlain(), added->GetDisplayTextPlain());
      EXPECT_EQ(handed->GetJson(), added->GetJson());
      EXPECT_EQ(static_cast<TCurrencyData*>(handed.get())->GetAmount(),
                static_cast<TCurrencyData*>(added.get())->GetAmount());
    }
    EXPECT_EQ(KeptRows(mine), mine.GetRowCount());
  }
  // Amounts of the plain form are measured from their parts.
  EXPECT_GT(bytesCanvas.MeasuredNumbers, 0);
}

// After measuring, a kept row's values read, edited and written back are those of the row read
// at once; their texts, Polish letters and escapes included, come back as they were read.
TEST_F(KeptRowsTest, AMeasuredKeptRowIsReadEditedAndWrittenAsARowReadAtOnce) {
  Read(Answer(12));
  TLetterCanvas canvas;
  Grid(kept, kShown)->MeasureColumns(&canvas, 20);
  for (int i = 0; i < kept.GetRowCount(); ++i) {
    TTableRowDstAbs* mine = kept.GetRow(i);
    TTableRowDstAbs* theirs = atOnce.GetRow(i);
    SCOPED_TRACE(mine->GetRowId());
    ASSERT_TRUE(mine->HasDeferredMembers());
    for (const QString& name : kShown) {
      EXPECT_EQ(mine->FindValue(name)->GetText(), theirs->FindValue(name)->GetText())
          << name.toStdString();
      EXPECT_EQ(mine->FindValue(name)->GetDisplayTextPlain(),
                theirs->FindValue(name)->GetDisplayTextPlain())
          << name.toStdString();
    }
    EXPECT_EQ(mine->GetUpdateJson(), theirs->GetUpdateJson());
    for (TTableRowDstAbs* row : {mine, theirs}) {
      row->FindValue(QStringLiteral("nazwa"))->SetText(QStringLiteral("Źródło \"nowe\"\r\n2"));
      row->FindValue(QStringLiteral("netto"))->SetText(QStringLiteral("12.345"));
    }
    EXPECT_EQ(mine->GetUpdateJson(), theirs->GetUpdateJson());
  }
  EXPECT_EQ(kept.GetJson(), atOnce.GetJson());
}

// The quick search of kept rows finds in every line what the search of the rows read at once
// finds: Polish letters in either case, escaped characters, line breaks as each class shows them,
// amounts and dates as displayed, members no column shows that the search always looks at, the
// administrator's id, members in another order from row to row; and so does the same search
// over rows whose values are made. Rows whose members all show their own text stay kept; a row
// with a reference shown is searched through its made values.
TEST_F(KeptRowsTest, TheQuickSearchOfKeptRowsFindsWhatTheRowsReadAtOnceShow) {
  Read(SearchAnswer(60));
  const QStringList texts = {
      "łódź", "ZAŻÓŁĆ", "\"gęślą\"", "\\dział", "/ śród", "wiersz z", "z\tTab", "a b", "linia po",
      "KRAKÓW\r\nul", "kraków ul", "1234,5", "1234.5", "0,33", "99 999 999", "-17,05", "kod-14",
      "2026-03", "tak", "37", "7", "", "xyz", "ążur", "2 500", "e3", "E",
      // Yes and no, whose texts are not in the row's text.
      "NIE", "ta", "k",
      // Texts searched in their bytes: across Polish letters, at a text's end, in Greek (final
      // sigma folds as sigma), beside and of a character beyond the basic plane, and a search
      // longer than the bytes can be searched for.
      "ÓDZKA SPÓŁ", "krótka 3", "ska 13", "a", "σίσυφος", "ΣΊΣΥΦΟς", "😀 sp", "😀",
      "łódzka spółdzielnia mleczarska 13"};
  const struct {
    const char* name;
    QStringList columns;
    bool admin;
    bool stayKept;
    // Members read into stand-ins by a search that finds nothing (-1: not counted).
    int readByNoMatch;
  } cases[] = {
      {"own texts", kShown + QStringList{QStringLiteral("opis")}, false, true, -1},
      {"own texts, administrator", kShown, true, true, -1},
      // Texts are searched in their kept text, and only the amounts written with a letter can
      // show the letters searched for (rows 7, 15, …, 55).
      {"amounts only", {QStringLiteral("netto")}, false, true, 7},
      // A date shows no letter its text lacks: none is read.
      {"dates only", {QStringLiteral("data")}, false, true, 0},
      {"with a reference", kShown + QStringList{QStringLiteral("kontrahent")}, false, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != cases) {
      // Rows made by a search stay made: each case starts from kept rows.
      kept.ClearRows();
      atOnce.ClearRows();
      Read(SearchAnswer(60));
    }
    SetAdmin(c.admin);
    std::unique_ptr<TGridData> keptGrid = Grid(kept, c.columns);
    std::unique_ptr<TGridData> atOnceGrid = Grid(atOnce, c.columns);
    TKeptRowSearch search(keptGrid.get());
    // The same search over rows whose values are made.
    TKeptRowSearch madeSearch(atOnceGrid.get());
    int allFound = 0;
    for (const QString& text : texts) {
      SCOPED_TRACE(text.toStdString());
      int found = 0, searchedKept = 0;
      const quint64 readBefore = search.MembersRead();
      for (int i = 0; i < keptGrid->GetRowCount(); ++i) {
        const bool expected =
            atOnceGrid->GetRows().GetRow(i)->MatchesSearchText(text, atOnceGrid.get());
        EXPECT_EQ(search.Matches(keptGrid->GetRows().GetRow(i), text), expected) << "row " << i;
        EXPECT_EQ(madeSearch.Matches(atOnceGrid->GetRows().GetRow(i), text), expected)
            << "made row " << i;
        found += expected;
        searchedKept += search.SearchedKeptText();
      }
      allFound += found;
      if (found == 0 && c.readByNoMatch >= 0 && TDataDstAbs::HoldsLetter(text)) {
        EXPECT_EQ(search.MembersRead() - readBefore, quint64(c.readByNoMatch));
      }
      if (c.stayKept) {
        EXPECT_EQ(searchedKept, keptGrid->GetRowCount());
      }
    }
    // Some lines pass and some do not.
    EXPECT_GT(allFound, keptGrid->GetRowCount());
    EXPECT_LT(allFound, keptGrid->GetRowCount() * (texts.size() - 1));
    EXPECT_EQ(KeptRows(), c.stayKept ? kept.GetRowCount() : kept.GetRowCount() * 3 / 4);
  }
}

// Rows whose members include arrays and objects (a list of items with escapes and Polish text,
// an empty list, an address object), in changing places, as the server writes a task's
// resources.
QByteArray NestedAnswer(int rows) {
  const char* const items[] = {
      R"([{"towar":"Młotek \"duży\"","ilosc":2},{"towar":"Gwóźdź\\stal","ilosc":"15"}])", "[]",
      R"([{"towar":"Łopata","uwagi":["a","b\nc"]}])", R"([[1,2],[]])"};
  QByteArray text = "{";
  for (int i = 1; i <= rows; ++i) {
    if (i > 1) text += ',';
    const QByteArray id = QByteArray::number(i);
    const QByteArray list = QByteArray(R"("uwagi":)") + items[i % 4];
    const QByteArray address = R"("opis":{"ulica":"Długa )" + id + R"(","kod":"00-95)" +
                               QByteArray::number(i % 10) + R"("})";
    text += '"' + id + R"(":{"id":)" + id + (i % 3 ? "," + list : QByteArray()) +
            R"(,"nazwa":"Zażółć )" + id + R"(","netto":")" + QByteArray::number(i * 7) + ".5\"" +
            (i % 2 ? "," + address : QByteArray()) + R"(,"data":"2026-0)" +
            QByteArray::number(1 + i % 9) + "-1" + QByteArray::number(i % 10) + '"' +
            (i % 3 ? QByteArray() : "," + list) + "}";
  }
  return text + "}";
}

// Rows holding arrays and objects read as the same rows read at once, every way kept rows are
// read: widths measured with and without a column of such a member, the quick search, members
// read by name into stand-ins; an array or an object is made as the row makes it.
TEST_F(KeptRowsTest, RowsWithArraysAndObjectsReadAsRowsReadAtOnce) {
  const QByteArray answer = NestedAnswer(40);
  const QStringList plainColumns = {"id", "nazwa", "netto", "data"};
  const QStringList nestedColumns = plainColumns + QStringList{"uwagi", "opis"};
  for (const QStringList& columns : {plainColumns, nestedColumns}) {
    SCOPED_TRACE(columns.join(u' ').toStdString());
    kept.ClearRows();
    atOnce.ClearRows();
    for (TTableDst* table : {&kept, &atOnce}) table->SetSysOption(descriptor->GetSysOption(5000));
    ASSERT_TRUE(TJsonParser::ParseUtf8(answer, &kept));
    ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(answer), &atOnce));
    ASSERT_EQ(kept.GetRowCount(), atOnce.GetRowCount());

    // Members by name, as the made row's FindValue gives them.
    TKeptRowValues values({"nazwa", "uwagi", "opis", "data", "brak", "id"});
    const char* const names[] = {"nazwa", "uwagi", "opis", "data", "brak", "id"};
    for (int r = 0; r < kept.GetRowCount(); ++r) {
      TTableRowDstAbs* row = kept.GetRow(r);
      if (!values.Take(row)) continue;
      TTableRowDstAbs* made = atOnce.GetRow(r);
      for (size_t k = 0; k < std::size(names); ++k) {
        SCOPED_TRACE(names[k]);
        TDataDstAbs* value = values.Value(k);
        TDataDstAbs* expected = made->FindValue(QString::fromLatin1(names[k]));
        ASSERT_EQ(value != nullptr, expected != nullptr) << "row " << r;
        if (!value) continue;
        EXPECT_EQ(value->GetKind(), expected->GetKind());
        EXPECT_EQ(value->GetJson(), expected->GetJson());
        EXPECT_EQ(value->GetDisplayText(), expected->GetDisplayText());
        EXPECT_EQ(value->Count(), expected->Count());
        EXPECT_EQ(value->GetDefinition(), expected->GetDefinition());
        if (k == std::size(names) - 1) {
          EXPECT_EQ(value, row->GetIdValue());
        }
      }
      EXPECT_TRUE(row->HasDeferredMembers());
    }

    TLetterCanvas canvas;
    std::unique_ptr<TGridData> keptGrid = Grid(kept, columns);
    std::unique_ptr<TGridData> atOnceGrid = Grid(atOnce, columns);
    for (const QString& text :
         {QStringLiteral("zażółć 1"), QStringLiteral("młotek"), QStringLiteral("długa"),
          QStringLiteral("35"), QStringLiteral("")}) {
      SCOPED_TRACE(text.toStdString());
      TKeptRowSearch search(keptGrid.get());
      for (int i = 0; i < keptGrid->GetRowCount(); ++i)
        EXPECT_EQ(search.Matches(keptGrid->GetRows().GetRow(i), text),
                  atOnceGrid->GetRows().GetRow(i)->MatchesSearchText(text, atOnceGrid.get()))
            << "row " << i;
    }
    keptGrid->MeasureColumns(&canvas, 20);
    atOnceGrid->MeasureColumns(&canvas, 20);
    ExpectSameStatistics(*keptGrid, *atOnceGrid, columns);
    // Every row is read as it would have been at once.
    for (int r = 0; r < kept.GetRowCount(); ++r)
      EXPECT_EQ(kept.GetRow(r)->GetJson(), atOnce.GetRow(r)->GetJson()) << "row " << r;
  }
}

// Members found by their keys wherever the rows hold them: keys left out, moved, in capitals or
// given twice from one row to the next, and rows of the first keys again after the others.
TEST_F(KeptRowsTest, MembersFoundByKeyWhereverRowsHoldThem) {
  const char* const rows[] = {
      R"("id":1,"nazwa":"A","uwagi":"u1","data":"2026-01-01")",
      R"("id":2,"uwagi":"u2","data":"2026-01-02")",
      R"("id":3,"data":"2026-01-03","nazwa":"C","uwagi":"u3")",
      R"("id":4,"nazwa":"D","data":"2026-01-04")",
      R"("id":5,"nazwa":"E","uwagi":"u5","data":"2026-01-05")",
      R"("id":6,"NAZWA":"F","uwagi":"u6")",
      R"("id":7,"nazwa":"G1","uwagi":"u7","nazwa":"G2")",
      R"("id":8,"uwagi":"u8","uwagi":"u8b","data":"2026-01-08","nazwa":"H")",
      R"("id":9)",
      R"("id":10,"nazwa":"J","uwagi":"u10","data":"2026-01-10")",
      R"("id":11,"data":"2026-01-11","nazwa":"K","uwagi":"u11")",
      // keys of the same sizes as another row's, in other bytes; a key not asked for last; a
      // text holding closers within an object; each such row again after the others
      R"("id":12,"opis":"o12","nazwa":"L")",
      R"("id":13,"data":"2026-01-13","nazwa":"M")",
      R"("id":14,"opis":{"a":"]}"},"nazwa":"N","netto":"1.5")",
      R"("id":15,"opis":"o15","nazwa":"O")",
      R"("id":16,"data":"2026-01-16","nazwa":"P")",
      R"("id":17,"opis":{"a":"]}"},"nazwa":"Q","netto":"2.5")",
      R"("id":18,"NAZWA":"R","UWAGI":"u18")",
      R"("id":19,"nazwa":"S","uwagi":"u19")",
      // the last member asked for after rows of its keys: lists, objects and texts holding
      // closers, escapes and brackets, empty ones, null, a comma before the brace
      R"("id":20,"nazwa":"T","uwagi":[{"a":"]}"},{"b":"\"]\\"}])",
      R"("id":21,"nazwa":"U","uwagi":[])",
      R"("id":22,"nazwa":"V","uwagi":"w \"cudzysłowie\" }]\\")",
      R"("id":23,"nazwa":"W","uwagi":{"x":[1,{"y":"}"}],"z":"\""})",
      R"("id":24,"nazwa":"X","uwagi":null)",
      R"("id":25,"nazwa":"Y","uwagi":[1,[2]],)",
      R"("id":26,"nazwa":"Z","uwagi":"",)",
      R"("id":27,"nazwa":"AA","uwagi":"")",
      R"("id":28,"nazwa":"AB","uwagi":{})",
      R"("id":29,"nazwa":"AC","uwagi":["}"])",
  };
  QByteArray answer = "{";
  for (size_t i = 0; i < std::size(rows); ++i)
    answer += (i ? ",\"" : "\"") + QByteArray::number(qsizetype(i) + 1) + "\":{" + rows[i] + '}';
  answer += '}';
  for (TTableDst* table : {&kept, &atOnce}) table->SetSysOption(descriptor->GetSysOption(5000));
  ASSERT_TRUE(TJsonParser::ParseUtf8(answer, &kept));
  ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(answer), &atOnce));
  ASSERT_EQ(kept.GetRowCount(), int(std::size(rows)));

  const char* const names[] = {"data", "nazwa", "uwagi", "id"};
  TKeptRowValues values({"data", "nazwa", "uwagi", "id"});
  for (int r = 0; r < kept.GetRowCount(); ++r) {
    SCOPED_TRACE(rows[r]);
    TTableRowDstAbs* row = kept.GetRow(r);
    ASSERT_TRUE(values.Take(row));
    TTableRowDstAbs* made = atOnce.GetRow(r);
    for (size_t k = 0; k < std::size(names); ++k) {
      SCOPED_TRACE(names[k]);
      TDataDstAbs* value = values.Value(k);
      TDataDstAbs* expected = made->FindValue(QString::fromLatin1(names[k]));
      ASSERT_EQ(value != nullptr, expected != nullptr);
      if (value) {
        EXPECT_EQ(value->GetDisplayText(), expected->GetDisplayText());
        EXPECT_EQ(value->GetJson(), expected->GetJson());
      }
      // The member's text as the row holds it; none for the id, which the row's id value
      // answers.
      const QByteArrayView token = values.Token(k);
      EXPECT_EQ(token.isEmpty(), !value || k == 3);
      if (!token.isEmpty()) {
        EXPECT_TRUE(QByteArray(rows[r]).contains(token.toByteArray()))
            << token.toByteArray().constData();
      }
    }
    EXPECT_TRUE(row->HasDeferredMembers());
  }
}

// Tasks as the server writes them: resources as lists of objects (with hours, of two
// definitions, empty), progress as a list of one fraction (numbers as numbers or texts), and
// where a list is due also null, nothing, a text with escapes, a number or an object; a key
// given twice (a text, then a list, and the other way round, once in capitals); a contractor
// that comes back row after row, or is an object or a list; every eighth row a document type.
// Half the rows list their resources first.
QByteArray TaskAnswer(int rows) {
  QByteArray text = "{";
  for (int i = 1; i <= rows; ++i) {
    const QByteArray id = QByteArray::number(i);
    const QByteArray employee = QByteArray::number(8589934592LL + i % 37);
    const QByteArray resources[] = {
        R"("resources":[{"resource":)" + employee + R"(,"id_resource_definition":1}])",
        R"("resources":[{"resource":)" + employee +
            R"(,"id_resource_definition":1,"hours":"2"},{"resource":7,"id_resource_definition":2}])",
        R"("resources":[])",
        R"("resources":null)",
        QByteArray(),
        R"("resources":"Zasób \"główny\" \u2013 Łódź")",
        R"("resources":17)",
        R"("resources":{"resource":)" + employee + R"(,"id_resource_definition":1})",
        R"("resources":"najpierw tekst","resources":[{"resource":)" + employee + "}]",
        R"("resources":[{"resource":)" + employee + R"(}],"RESOURCES":"potem tekst")"};
    const char* const progress[] = {R"("progress":[{"numerator":3,"denominator":4}])",
                                    R"("progress":[{"numerator":1,"denominator":1}])",
                                    R"("progress":null)",
                                    nullptr,
                                    R"("progress":{"numerator":1,"denominator":2})",
                                    R"("progress":"3/4")",
                                    R"("progress":[{"numerator":"2","denominator":"5"},)"
                                    R"({"numerator":1,"denominator":3}])"};
    const QByteArray contractors[] = {QByteArray::number(9000 + i % 4),
                                      QByteArray(),
                                      R"("9001")",
                                      "null",
                                      R"({"id":9001})",
                                      "[9002]"};
    QByteArrayList members = {R"("id":)" + id, R"("name":"Zadanie \")" + id + R"(\" Żółw")"};
    const QByteArray& resource = resources[i % 10];
    if (!resource.isEmpty()) members.insert(i % 2 ? 1 : 2, resource);
    if (progress[i % 7]) members.append(progress[i % 7]);
    if (!contractors[i % 6].isEmpty()) members.append(R"("id_contractor":)" + contractors[i % 6]);
    if (i % 8 == 0) members.append(R"("id_document_type":7)");
    text += (i > 1 ? ",\"" : "\"") + id + "\":{" + members.join(',') + '}';
  }
  return text + "}";
}

// Columns of resources and progress (lists, objects, texts, numbers, null, keys twice), of a
// contractor and of a document type measure over rows kept as text as over the same rows read
// at once, whether the members are plain values or tables: all columns at once and each alone,
// on a canvas of texts and one of bytes. What the rows show afterwards is what the rows read at
// once show.
TEST_F(KeptRowsTest, ResourcesAndProgressOfTasksMeasureAsRowsReadAtOnce) {
  const QStringList columns = {"id",       "name",          "resources",
                               "progress", "id_contractor", "id_document_type"};
  const struct {
    const char* name;
    qint64 option;
  } cases[] = {{"plain values", 5100}, {"tables", 5200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kept.ClearRows();
    atOnce.ClearRows();
    Read(TaskAnswer(700), c.option);
    TLetterCanvas canvas;
    TUtf8LetterCanvas bytesCanvas;
    for (TLetterCanvas* measuring : {&canvas, static_cast<TLetterCanvas*>(&bytesCanvas)}) {
      SCOPED_TRACE(measuring == &canvas ? "texts" : "bytes");
      std::unique_ptr<TGridData> keptGrid = Grid(kept, columns);
      std::unique_ptr<TGridData> atOnceGrid = Grid(atOnce, columns);
      keptGrid->MeasureColumns(measuring, 20);
      atOnceGrid->MeasureColumns(&canvas, 20);
      ExpectSameStatistics(*keptGrid, *atOnceGrid, columns);
      for (int i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(columns.at(i).toStdString() + " alone");
        auto alone = [&](TGridData& grid, IValueCanvas* on) {
          return static_cast<TGridColumnAbs*>(grid.GetColumnList()->GetColumn(i))
              ->ComputeStatistic(on, TDataTextType::dttDisplay, grid.GetRows().Rows(), QString());
        };
        const std::unique_ptr<TColStatistic> mine = alone(*keptGrid, measuring);
        const std::unique_ptr<TColStatistic> theirs = alone(*atOnceGrid, &canvas);
        EXPECT_EQ(mine->MaxWidthWord, theirs->MaxWidthWord);
        EXPECT_EQ(mine->MaxWidth, theirs->MaxWidth);
        EXPECT_EQ(mine->TotAvgWidth, theirs->TotAvgWidth);
        EXPECT_EQ(mine->RowCountToStatistic, theirs->RowCountToStatistic);
      }
    }
    for (int r = 0; r < kept.GetRowCount(); ++r) {
      for (const QString& name : columns) {
        TDataDstAbs* mine = kept.GetRow(r)->FindValue(name);
        TDataDstAbs* theirs = atOnce.GetRow(r)->FindValue(name);
        ASSERT_EQ(mine != nullptr, theirs != nullptr) << "row " << r << ' ' << name.toStdString();
        if (!mine) continue;
        EXPECT_EQ(mine->GetDisplayText(), theirs->GetDisplayText())
            << "row " << r << ' ' << name.toStdString();
      }
      EXPECT_EQ(kept.GetRow(r)->GetJson(), atOnce.GetRow(r)->GetJson()) << "row " << r;
    }
  }
}

// A sort of kept rows orders them as the sort of the same rows read at once: texts by the
// grid's collation, numbers as numbers however written, empty, null and absent members where
// those sort, equal keys by the second column, the sort names and then by id, either way
// round; yes and no, and a number a key cannot hold, compared as values; also among rows made
// before the sort (as an editor makes them). The rows kept stay kept.
TEST_F(KeptRowsTest, KeptRowsSortAsRowsReadAtOnce) {
  const QStringList columns = {"id", "nazwa", "netto", "numer", "data", "aktywny", "uwagi"};
  const struct {
    const char* column;
    const char* second;
    QStringList sortNames;
  } cases[] = {{"nazwa", nullptr, {}},
               {"nazwa", "numer", {}},
               {"netto", nullptr, {}},
               {"netto", "nazwa", {}},
               {"numer", nullptr, {}},
               {"numer", "data", {}},
               {"data", "netto", {}},
               {"aktywny", "uwagi", {}},
               {"aktywny", nullptr, {"uwagi", "netto"}},
               {"uwagi", "data", {"numer"}},
               {"id", nullptr, {}}};
  for (const auto& c : cases) {
    for (const bool ascending : {true, false}) {
      for (const int madeEvery : {0, 6}) {
        SCOPED_TRACE(std::string(c.column) + " then " + (c.second ? c.second : "") + " " +
                     c.sortNames.join(QLatin1Char(' ')).toStdString() +
                     (ascending ? ", ascending" : ", descending") +
                     (madeEvery ? ", some made" : ""));
        kept.ClearRows();
        atOnce.ClearRows();
        Read(SortAnswer(70));
        int made = 0;
        for (int i = 0; madeEvery && i < kept.GetRowCount(); i += madeEvery, ++made)
          kept.GetRow(i)->FindValue(QStringLiteral("uwagi"));
        std::unique_ptr<TGridData> keptGrid = Grid(kept, columns);
        std::unique_ptr<TGridData> atOnceGrid = Grid(atOnce, columns);
        std::vector<qint64> mine, theirs;
        for (TGridData* grid : {keptGrid.get(), atOnceGrid.get()}) {
          TGridColumnList* list = grid->GetColumnList();
          grid->GetRows().SortKeys = c.sortNames;
          // Turned round the second time, which reuses the first sort's keys.
          for (const bool way : {ascending, !ascending}) {
            grid->GetRows().Ascending = way;
            grid->GetRows().Sort(list->FindByName(QLatin1String(c.column)),
                                 c.second ? list->FindByName(QLatin1String(c.second)) : nullptr);
            std::vector<qint64>& ids = grid == keptGrid.get() ? mine : theirs;
            for (int i = 0; i < grid->GetRowCount(); ++i)
              ids.push_back(grid->GetRows().GetRow(i)->GetRowId());
          }
        }
        EXPECT_EQ(mine, theirs);
        EXPECT_EQ(KeptRows(), kept.GetRowCount() - made);
      }
    }
  }
}

// Kept members sort as the values read from them, whatever their tokens: names as written,
// escaped, with a combining mark, in other scripts, beyond the basic plane, with line breaks,
// as literals and longer than most; amounts in the form the server writes, with zeros closing
// their decimals and in every other form a value reads; either way round, first and turned,
// and turned again after some of the rows were read.
TEST_F(KeptRowsTest, KeptMembersSortAsTheValuesReadFromThem) {
  const char* const names[] = {"\"Łąka\"",
                               R"("\u0141\u0105ka")",
                               "\"\xC5\x81"
                               "a\xCC\xA8ka\"",
                               "\"ŁĄKA\"",
                               "\"lato\"",
                               "\"中文\"",
                               "\"\xF0\x9F\x98\x80 uśmiech\"",
                               R"("linia\r\npo linii")",
                               R"("linia\npo linii")",
                               "\"linia po linii\"",
                               R"("\"cudzysłów\"")",
                               "123",
                               "true",
                               "null",
                               R"("")",
                               "\"ß\"",
                               "\"ss\"",
                               R"("a\tb")",
                               "\"a b\""};
  const char* const amounts[] = {R"("0.00001")",
                                 R"("007")",
                                 R"("+5")",
                                 R"("1e2")",
                                 R"("\u0037")",
                                 R"("7")",
                                 R"("12345678901234567890")",
                                 R"("0.123456789012")",
                                 R"("-0.50")",
                                 R"("-0.5")",
                                 R"("00.5")",
                                 R"(".5")",
                                 R"("5.")",
                                 R"("-0.0")",
                                 R"("0.0")",
                                 R"("12.5000")",
                                 R"("12.5")",
                                 "12.50",
                                 "-3",
                                 R"("1,5")",
                                 R"("")",
                                 "null",
                                 R"("99999999.99990")",
                                 R"("10000.00")",
                                 R"("1000000.000")",
                                 R"("0.0001")",
                                 R"("-1234.560")"};
  QByteArray answer = "{";
  QByteArray longName = "\"";
  for (int i = 0; i < 30; ++i) longName += "Łódź ";
  const int count = 3 * int(std::size(amounts));
  for (int i = 1; i <= count; ++i) {
    const QByteArray id = QByteArray::number(i);
    answer += (i > 1 ? ",\"" : "\"") + id + R"(":{"id":)" + id + R"(,"nazwa":)";
    // Two long names alike but for their ends.
    if (i % 10 == 0)
      answer += longName + QByteArray::number(i % 3) + '"';
    else
      answer += names[size_t(i) % std::size(names)];
    answer += QByteArray(R"(,"netto":)") + amounts[size_t(i * 7) % std::size(amounts)] + '}';
  }
  answer += '}';
  for (const char* column : {"nazwa", "netto"}) {
    for (const bool ascending : {true, false}) {
      SCOPED_TRACE(std::string(column) + (ascending ? ", ascending" : ", descending"));
      kept.ClearRows();
      atOnce.ClearRows();
      Read(answer);
      std::unique_ptr<TGridData> keptGrid = Grid(kept, {"id", "nazwa", "netto"});
      std::unique_ptr<TGridData> atOnceGrid = Grid(atOnce, {"id", "nazwa", "netto"});
      const bool ways[] = {ascending, !ascending, ascending};
      for (int step = 0; step < 3; ++step) {
        // Before the third sort some rows were read: the keys kept from the last one no longer
        // serve those.
        for (int i = 0; step == 2 && i < kept.GetRowCount(); i += 3)
          kept.GetRow(i)->FindValue(QStringLiteral("nazwa"));
        for (TGridData* grid : {keptGrid.get(), atOnceGrid.get()}) {
          grid->GetRows().Ascending = ways[step];
          grid->GetRows().Sort(grid->GetColumnList()->FindByName(QLatin1String(column)));
        }
        EXPECT_EQ(keptGrid->GetRows().GetIdsText(), atOnceGrid->GetRows().GetIdsText());
      }
    }
  }
}

// The order users see, pinned: texts by Polish collation with letter case ignored, empty and
// null texts first, equal keys by id whichever way round; amounts as numbers, negative ones
// and those written otherwise among them; the same for kept rows, rows read at once and kept
// rows some of which were read since, on the first sort of a column and when it is turned
// round.
TEST_F(KeptRowsTest, SortsOrderPolishTextsAndAmountsAsUsersSeeThem) {
  const QByteArray answer = R"({"1":{"id":1,"nazwa":"Żuk","netto":"-17.05"},)"
                            R"("2":{"id":2,"nazwa":"zuk","netto":"7"},)"
                            R"("3":{"id":3,"nazwa":"Zuk","netto":""},)"
                            R"("4":{"id":4,"nazwa":"Łódź","netto":"7.00"},)"
                            R"("5":{"id":5,"nazwa":"lodz","netto":"-17.05"},)"
                            R"("6":{"id":6,"nazwa":"Ćma","netto":"1234.5"},)"
                            R"("7":{"id":7,"nazwa":"cma","netto":7},)"
                            R"("8":{"id":8,"nazwa":"","netto":"0.1"},)"
                            R"("9":{"id":9,"nazwa":null,"netto":null},)"
                            R"("10":{"id":10,"nazwa":"Ala","netto":"-3"},)"
                            R"("11":{"id":11,"nazwa":"ala","netto":"1234.50"},)"
                            R"("12":{"id":12,"nazwa":"Ącki","netto":"0"},)"
                            R"("13":{"id":13,"nazwa":"ŻUK","netto":"-17.050"},)"
                            R"("14":{"id":14,"netto":"99999999.9999"},)"
                            // Long names alike for many letters, and equal but for case.
                            R"("15":{"id":15,"nazwa":"Zażółć gęślą jaźń 10","netto":"7"},)"
                            R"("16":{"id":16,"nazwa":"Zażółć gęślą jaźń 9","netto":"-3"},)"
                            R"("17":{"id":17,"nazwa":"ZAŻÓŁĆ GĘŚLĄ JAŹŃ 9","netto":"0"},)"
                            R"("18":{"id":18,"nazwa":"Zażółć gęślą jaźń","netto":"7"},)"
                            R"("19":{"id":19,"nazwa":"Zażółć gęślą jaźń 9 ","netto":"-3"},)"
                            R"("20":{"id":20,"nazwa":"Zazolc gesla jazn 9","netto":"0"},)"
                            R"("21":{"id":21,"nazwa":"Zażółć gęślą jaźń 9","netto":"7"}})";
  const struct {
    const char* column;
    const char* ascending;
    const char* descending;
  } cases[] = {
      // No name, an empty one, then by letters (a before ą, c before ć, l before ł, z before ż);
      // a null name sorts as the text "null". Names differing in case alone go by id.
      {"nazwa", "14,8,10,11,12,7,6,5,4,9,20,18,15,16,17,21,19,2,3,1,13",
       "13,1,3,2,19,21,17,16,15,18,20,9,4,5,6,7,12,11,10,8,14"},
      // Equal amounts however written go by id; an empty and a null amount count as 0.
      {"netto", "1,5,13,10,16,19,3,9,12,17,20,8,2,4,7,15,18,21,6,11,14",
       "14,11,6,21,18,15,7,4,2,8,20,17,12,9,3,19,16,10,13,5,1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    for (const int madeEvery : {0, 1, 4}) {
      SCOPED_TRACE(madeEvery == 0 ? "kept" : madeEvery == 1 ? "read at once" : "some read since");
      // Either way round first, then turned round.
      for (const bool first : {true, false}) {
        TTableDst table;
        table.SetSysOption(descriptor->GetSysOption(5000));
        if (madeEvery == 1) {
          ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(answer), &table));
        } else {
          ASSERT_TRUE(TJsonParser::ParseUtf8(answer, &table));
        }
        for (int i = 0; madeEvery == 4 && i < table.GetRowCount(); i += 4)
          table.GetRow(i)->FindValue(QStringLiteral("nazwa"));
        std::unique_ptr<TGridData> grid = Grid(table, {"id", "nazwa", "netto"});
        IGridColumn* column = grid->GetColumnList()->FindByName(QLatin1String(c.column));
        ExpectSortedBothWays(*grid, column, first, QString::fromLatin1(c.ascending),
                             QString::fromLatin1(c.descending));
      }
    }
  }
}

// Every Polish letter, either case, first in a name and further on; the same name in rows whose
// ids run against their order; empty, null and absent names and amounts; amounts negative,
// below one, with trailing zeros, a decimal comma, an exponent and blanks: the order users see,
// pinned, either way round, first and turned, kept or read at once.
TEST_F(KeptRowsTest, SortsKeepTheOrderOfEveryPolishLetterAndEveryKindOfAmount) {
  const struct {
    int id;
    const char* name;
    const char* amount;
  } rows[] = {{31, R"("żaba")", R"("-1234.56")"},
              {7, R"("Żaba")", R"("-0.5")"},
              {19, R"("zebra")", R"("-0.05")"},
              {3, R"("Źdźbło")", R"("0.05")"},
              {44, R"("źle")", R"("0.5")"},
              {12, R"("Zebra")", R"("12.5")"},
              {25, R"("śliwa")", R"("12.50")"},
              {9, R"("Ślad")", R"("100")"},
              {40, R"("sad")", R"("99.99")"},
              {2, R"("Sad")", R"("")"},
              {38, R"("óśmy")", "null"},
              {5, R"("Ósemka")", nullptr},
              {27, R"("osa")", R"("-0")"},
              {14, R"("Osa")", R"("2.5e3")"},
              {33, R"("ńaki")", R"("1,5")"},
              {1, R"("Ńa")", R"(" 7 ")"},
              {21, R"("nora")", "-3"},
              {16, R"("Nora")", "0.25"},
              {42, R"("łąka")", R"("-1234.56")"},
              {6, R"("Łąka")", R"("0.05")"},
              {29, R"("lato")", R"("12.5")"},
              {11, R"("Lato")", R"("-0.5")"},
              {36, R"("ęsi")", R"("100.0")"},
              {4, R"("Ęsy")", R"("1e2")"},
              {23, R"("echo")", R"("-17")"},
              {18, R"("Echo")", R"("0.1")"},
              {35, R"("ćma")", R"("0.10")"},
              {8, R"("Ćwierć")", R"("-17.000")"},
              {20, R"("cma")", R"("1")"},
              {13, R"("Cma")", R"("0")"},
              {39, R"("ąs")", R"("")"},
              {10, R"("Ąb")", "null"},
              {26, R"("as")", nullptr},
              {15, R"("As")", R"("5")"},
              {43, R"("")", R"("-5")"},
              {17, "null", R"("5.00")"},
              {30, nullptr, R"("12.5")"},
              {22, R"("zażółć gęślą jaźń")", R"("3")"},
              {37, R"("ZAŻÓŁĆ GĘŚLĄ JAŹŃ")", R"("3")"},
              {24, R"("Zażółć gęślą jaźń")", R"("3.0")"},
              {34, R"("Zazolc gesla jazn")", R"("-3")"},
              {28, R"("żaba")", R"("-1234.560")"}};
  QByteArray answer = "{";
  for (const auto& row : rows) {
    const QByteArray id = QByteArray::number(row.id);
    answer += (answer.size() > 1 ? ",\"" : "\"") + id + R"(":{"id":)" + id;
    if (row.name) answer += QByteArray(R"(,"nazwa":)") + row.name;
    if (row.amount) answer += QByteArray(R"(,"netto":)") + row.amount;
    answer += '}';
  }
  answer += '}';
  const struct {
    const char* column;
    const char* ascending;
  } cases[] = {
      // Absent, empty, then by letters (a before ą ... z before ź before ż), case ignored; a null
      // name as the text "null"; equal names by id.
      {"nazwa",
       "30,43,15,26,10,39,13,20,35,8,18,23,36,4,11,29,6,42,16,21,17,1,33,14,27,5,38,2,40,9,25,34,"
       "22,24,37,12,19,3,44,7,28,31"},
      // Absent first; empty, null and -0 as 0; a decimal comma, an exponent and blanks read as
      // numbers; equal amounts however written by id.
      {"netto",
       "5,26,28,31,42,8,23,43,21,34,7,11,19,2,10,13,27,38,39,3,6,18,35,16,44,20,33,22,24,37,15,17,"
       "1,12,25,29,30,40,4,9,36,14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    QStringList descending = QString::fromLatin1(c.ascending).split(u',');
    std::reverse(descending.begin(), descending.end());
    for (const bool atOnce : {false, true}) {
      SCOPED_TRACE(atOnce ? "read at once" : "kept");
      for (const bool first : {true, false}) {
        TTableDst table;
        table.SetSysOption(descriptor->GetSysOption(5000));
        if (atOnce) {
          ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(answer), &table));
        } else {
          ASSERT_TRUE(TJsonParser::ParseUtf8(answer, &table));
        }
        std::unique_ptr<TGridData> grid = Grid(table, {"id", "nazwa", "netto"});
        IGridColumn* column = grid->GetColumnList()->FindByName(QLatin1String(c.column));
        ExpectSortedBothWays(*grid, column, first, QString::fromLatin1(c.ascending),
                             descending.join(u','));
      }
    }
  }
}

// Many rows whose names and amounts each recur many times (as most do in a large select), names
// equal but for letter case and accents among them, ids running against the rows' order: the
// rows come in the order of their names by the grid's collation or of their amounts as
// numbers, equal ones by id, the other way round wholly reversed; kept, some read before the
// sort, or read at once; the first sort of the column and when it is turned round.
TEST_F(KeptRowsTest, ManyRowsWithRecurringKeysSortByTheKeysThenById) {
  const char* const prefixes[] = {"Zażółć gęślą jaźń", "ZAŻÓŁĆ GĘŚLĄ JAŹŃ", "Łódzka Spółdzielnia",
                                  "lodzka spoldzielnia", "Ćma"};
  constexpr int kRows = 1500;
  struct TRow {
    qint64 id;
    QString name;
    int cents;
  };
  std::vector<TRow> rows;
  QByteArray answer = "{";
  for (int i = 0; i < kRows; ++i) {
    TRow row;
    row.id = 1 + (qint64(i) * 613) % kRows;
    row.name = i % 97 == 0 ? QString()
                           : QString::fromUtf8(prefixes[i % 5]) + u' ' + QString::number(i % 30);
    row.cents = (i * 37) % 300 - 150;
    const int whole = std::abs(row.cents);
    QByteArray amount = (row.cents < 0 || (row.cents == 0 && i % 2) ? "-" : "") +
                        QByteArray::number(whole / 100) + '.' +
                        QByteArray::number(whole % 100).rightJustified(2, '0');
    const QByteArray id = QByteArray::number(row.id);
    answer += (i > 0 ? ",\"" : "\"") + id + R"(":{"id":)" + id + R"(,"nazwa":")" +
              row.name.toUtf8() + R"(","netto":")" + amount + "\"}";
    rows.push_back(row);
  }
  answer += '}';
  const struct {
    const char* column;
    std::function<int(const TRow&, const TRow&)> compare;
  } columns[] = {
      {"nazwa", [](const TRow& a, const TRow& b) { return CompareTextLocale(a.name, b.name); }},
      {"netto", [](const TRow& a, const TRow& b) { return a.cents - b.cents; }}};
  for (const auto& c : columns) {
    SCOPED_TRACE(c.column);
    std::vector<TRow> sorted = rows;
    std::sort(sorted.begin(), sorted.end(), [&c](const TRow& a, const TRow& b) {
      const int result = c.compare(a, b);
      return result != 0 ? result < 0 : a.id < b.id;
    });
    QStringList ascending;
    for (const TRow& row : sorted) ascending.append(QString::number(row.id));
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    for (const int madeEvery : {0, 3, 1}) {
      SCOPED_TRACE(madeEvery == 0 ? "kept" : madeEvery == 1 ? "read at once" : "some read since");
      for (const bool first : {true, false}) {
        kept.ClearRows();
        atOnce.ClearRows();
        Read(answer);
        TTableDst& table = madeEvery == 1 ? atOnce : kept;
        for (int i = 0; madeEvery == 3 && i < table.GetRowCount(); i += 3)
          table.GetRow(i)->FindValue(QStringLiteral("nazwa"));
        std::unique_ptr<TGridData> grid = Grid(table, {"id", "nazwa", "netto"});
        IGridColumn* column = grid->GetColumnList()->FindByName(QLatin1String(c.column));
        ExpectSortedBothWays(*grid, column, first, ascending.join(u','), descending.join(u','));
      }
    }
  }
}

// Lines that their keys tell apart are sorted again as their keys then stand, whatever became of
// them since the last sort of the column: nothing, a member changed, two lines exchanged, a line
// taken out; the same way round again and turned round; kept rows and rows read at once.
TEST_F(KeptRowsTest, ASortAgainFollowsWhatChangedSinceTheLastOne) {
  struct TKeys {
    QString name;
    int cents = 0;
  };
  constexpr int kRows = 300;
  std::map<qint64, TKeys> initial;
  QByteArray answer = "{";
  for (int i = 0; i < kRows; ++i) {
    const qint64 id = 1 + (qint64(i) * 101) % kRows;
    TKeys& keys = initial[id];
    keys.name = QStringLiteral("Łąka %1").arg(i);
    keys.cents = (i * 37) % 1000 - 500;
    const int whole = std::abs(keys.cents);
    const QByteArray amount = (keys.cents < 0 ? "-" : "") + QByteArray::number(whole / 100) + '.' +
                              QByteArray::number(whole % 100).rightJustified(2, '0');
    answer += (i > 0 ? ",\"" : "\"") + QByteArray::number(id) + R"(":{"id":)" +
              QByteArray::number(id) + R"(,"nazwa":")" + keys.name.toUtf8() + R"(","netto":")" +
              amount + "\"}";
  }
  answer += '}';
  using TChange = std::function<void(TTableDst&, TGridData&, std::map<qint64, TKeys>&)>;
  const struct {
    const char* name;
    TChange apply;
  } changes[] = {
      {"nothing", [](TTableDst&, TGridData&, std::map<qint64, TKeys>&) {}},
      {"a member changed",
       [](TTableDst& table, TGridData&, std::map<qint64, TKeys>& keys) {
         TTableRowDstAbs* row = table.GetRow(7);
         row->FindValue(QStringLiteral("nazwa"))->SetText(QStringLiteral("Aaa"));
         row->FindValue(QStringLiteral("netto"))->SetText(QStringLiteral("-999.99"));
         keys[row->GetRowId()] = {QStringLiteral("Aaa"), -99999};
       }},
      {"lines exchanged", [](TTableDst&, TGridData& grid,
                             std::map<qint64, TKeys>&) { grid.GetRows().Exchange(3, 250); }},
      {"a line taken out",
       [](TTableDst&, TGridData& grid, std::map<qint64, TKeys>& keys) {
         keys.erase(grid.GetRows().GetRow(10)->GetRowId());
         grid.GetRows().Delete(10);
       }},
  };
  for (const char* column : {"nazwa", "netto"}) {
    for (const auto& change : changes) {
      for (const bool readAtOnce : {false, true}) {
        for (const bool turned : {false, true}) {
          SCOPED_TRACE(std::string(column) + ", " + change.name +
                       (readAtOnce ? ", read at once" : "") +
                       (turned ? ", turned" : ", the same way"));
          kept.ClearRows();
          atOnce.ClearRows();
          Read(answer);
          TTableDst& table = readAtOnce ? atOnce : kept;
          std::unique_ptr<TGridData> grid = Grid(table, {"id", "nazwa", "netto"});
          IGridColumn* by = grid->GetColumnList()->FindByName(QLatin1String(column));
          grid->GetRows().Ascending = true;
          grid->GetRows().Sort(by);
          std::map<qint64, TKeys> keys = initial;
          change.apply(table, *grid, keys);
          grid->GetRows().Ascending = !turned;
          grid->GetRows().Sort(by);
          std::vector<std::pair<TKeys, qint64>> expected;
          for (const auto& [id, key] : keys) expected.push_back({key, id});
          std::sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
            const int result = QLatin1String(column) == QLatin1String("nazwa")
                                   ? CompareTextLocale(a.first.name, b.first.name)
                                   : a.first.cents - b.first.cents;
            return turned ? result > 0 : result < 0;
          });
          QStringList ids;
          for (const auto& entry : expected) ids.append(QString::number(entry.second));
          EXPECT_EQ(grid->GetRows().GetIdsText(), ids.join(u','));
        }
      }
    }
  }
}

// Lines whose keys recur, told apart by their ids, sorted again after what became of them since
// the last sort of the column: nothing, a tied line's id changed, two tied lines exchanged, a line
// taken out, a member changed to another line's key, two tied lines given one id (those then keep
// the order they stood in, whichever way round); the same way round again and turned round; kept
// rows and rows read at once.
TEST_F(KeptRowsTest, ASortAgainFollowsWhatChangedAmongTiedLines) {
  struct TKeys {
    QString name;
    int cents = 0;
    qint64 sortId = 0;
  };
  const char* const names[] = {"Łąka", "łąka", "Żuk", "zuk", "Ćma", "Zażółć gęślą jaźń"};
  constexpr int kRows = 240;
  QByteArray answer = "{";
  for (int i = 0; i < kRows; ++i) {
    const qint64 id = 1 + (qint64(i) * 101) % kRows;
    const int cents = (i * 37) % 9 * 125 - 500;
    const int whole = std::abs(cents);
    const QByteArray amount = (cents < 0 ? "-" : "") + QByteArray::number(whole / 100) + '.' +
                              QByteArray::number(whole % 100).rightJustified(2, '0');
    answer += (i > 0 ? ",\"" : "\"") + QByteArray::number(id) + R"(":{"id":)" +
              QByteArray::number(id) + R"(,"nazwa":")" + names[i % 6] + R"(","netto":")" + amount +
              "\"}";
  }
  answer += '}';
  // The keys each line's row holds now, by the line's id.
  auto keysOf = [](TGridData& grid) {
    std::map<qint64, TKeys> keys;
    for (int i = 0; i < grid.GetRowCount(); ++i) {
      TTableRowDstAbs* row = grid.GetRows().GetRow(i)->GetRow();
      TKeys& key = keys[grid.GetRows().GetRow(i)->GetRowId()];
      key.name = row->FindValue(QStringLiteral("nazwa"))->GetText();
      key.cents =
          int(std::lround(row->FindValue(QStringLiteral("netto"))->GetText().toDouble() * 100));
      key.sortId = row->GetIdValue()->GetText().toLongLong();
    }
    return keys;
  };
  // The rows of the line at that place and of the next one, whose keys (either column's) are
  // the same after the first sort.
  auto tiedPair = [](TGridData& grid, int place) {
    return std::make_pair(grid.GetRows().GetRow(place)->GetRow(),
                          grid.GetRows().GetRow(place + 1)->GetRow());
  };
  using TChange = std::function<void(TGridData&)>;
  const struct {
    const char* name;
    TChange apply;
  } changes[] = {
      {"nothing", [](TGridData&) {}},
      {"a tied line's id changed",
       [&](TGridData& grid) { tiedPair(grid, 40).first->GetIdValue()->SetInt64(100000); }},
      {"tied lines exchanged", [](TGridData& grid) { grid.GetRows().Exchange(60, 61); }},
      {"a line taken out", [](TGridData& grid) { grid.GetRows().Delete(10); }},
      {"a member changed to another line's key",
       [](TGridData& grid) {
         TTableRowDstAbs* row = grid.GetRows().GetRow(5)->GetRow();
         TTableRowDstAbs* other = grid.GetRows().GetRow(200)->GetRow();
         for (const QString& name : {QStringLiteral("nazwa"), QStringLiteral("netto")})
           row->FindValue(name)->SetText(other->FindValue(name)->GetText());
       }},
      {"tied lines given one id",
       [&](TGridData& grid) {
         const auto [row, other] = tiedPair(grid, 90);
         row->GetIdValue()->SetText(other->GetIdValue()->GetText());
       }},
  };
  for (const char* column : {"nazwa", "netto"}) {
    const bool byName = QLatin1String(column) == QLatin1String("nazwa");
    for (const auto& change : changes) {
      for (const bool readAtOnce : {false, true}) {
        for (const bool turned : {false, true}) {
          SCOPED_TRACE(std::string(column) + ", " + change.name +
                       (readAtOnce ? ", read at once" : "") +
                       (turned ? ", turned" : ", the same way"));
          // The grid sorted once and changed: made twice alike, the first time to read the keys
          // as they then stand (which makes the rows' values), the second time to sort again.
          TTableDst& table = readAtOnce ? atOnce : kept;
          std::unique_ptr<TGridData> grid;
          IGridColumn* by = nullptr;
          auto prepare = [&] {
            grid.reset();
            kept.ClearRows();
            atOnce.ClearRows();
            Read(answer);
            grid = Grid(table, {"id", "nazwa", "netto"});
            by = grid->GetColumnList()->FindByName(QLatin1String(column));
            grid->GetRows().Ascending = true;
            grid->GetRows().Sort(by);
            change.apply(*grid);
          };
          prepare();
          std::map<qint64, TKeys> keys = keysOf(*grid);
          // The lines' order before the next sort.
          std::vector<qint64> before;
          for (int i = 0; i < grid->GetRowCount(); ++i)
            before.push_back(grid->GetRows().GetRow(i)->GetRowId());
          const QString order = grid->GetRows().GetIdsText();
          prepare();
          ASSERT_EQ(grid->GetRows().GetIdsText(), order);
          grid->GetRows().Ascending = !turned;
          grid->GetRows().Sort(by);
          std::stable_sort(before.begin(), before.end(), [&](qint64 a, qint64 b) {
            const TKeys& x = keys[a];
            const TKeys& y = keys[b];
            int result = byName ? CompareTextLocale(x.name, y.name) : x.cents - y.cents;
            if (result == 0) result = x.sortId < y.sortId ? -1 : (x.sortId > y.sortId ? 1 : 0);
            return (turned ? -result : result) < 0;
          });
          QStringList ids;
          for (const qint64 id : before) ids.append(QString::number(id));
          EXPECT_EQ(grid->GetRows().GetIdsText(), ids.join(u','));
        }
      }
    }
  }
}

// Every line's name changed between some of the sorts, time after time, the column turned round
// or sorted the same way again between them: each sort orders the lines by the names as they then
// stand, kept rows first, then rows whose values were made by the change.
TEST_F(KeptRowsTest, SortsAfterEveryNameChangedTimeAfterTimeFollowTheNames) {
  constexpr int kRows = 300;
  QByteArray answer = "{";
  for (int i = 0; i < kRows; ++i) {
    const QByteArray id = QByteArray::number(1 + (qint64(i) * 101) % kRows);
    answer += (i > 0 ? ",\"" : "\"") + id + R"(":{"id":)" + id + R"(,"nazwa":"Łąka zielona )" +
              QByteArray::number(i) + "\"}";
  }
  answer += '}';
  Read(answer);
  std::unique_ptr<TGridData> grid = Grid(kept, {"id", "nazwa"});
  IGridColumn* by = grid->GetColumnList()->FindByName(QStringLiteral("nazwa"));
  const struct {
    bool change;
    bool ascending;
  } rounds[] = {{false, true}, {true, false},  {true, false}, {false, true},
                {true, true},  {false, false}, {true, true},  {false, true}};
  for (size_t round = 0; round < std::size(rounds); ++round) {
    SCOPED_TRACE(round);
    if (rounds[round].change)
      for (int r = 0; r < kept.GetRowCount(); ++r)
        kept.GetRow(r)
            ->FindValue(QStringLiteral("nazwa"))
            ->SetText(QStringLiteral("Łąka zielona %1 %2")
                          .arg((r * 7 + int(round) * 13) % kRows)
                          .arg(round));
    grid->GetRows().Ascending = rounds[round].ascending;
    grid->GetRows().Sort(by);
    std::vector<std::pair<QString, qint64>> expected;
    for (int r = 0; r < kept.GetRowCount(); ++r) {
      TTableRowDstAbs* row = kept.GetRow(r);
      // Reading the kept rows' names would make their values: the first round's are known.
      expected.push_back({round < 1 ? QStringLiteral("Łąka zielona %1").arg(r)
                                    : row->FindValue(QStringLiteral("nazwa"))->GetText(),
                          row->GetRowId()});
    }
    std::sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
      const int result = CompareTextLocale(a.first, b.first);
      return rounds[round].ascending ? result < 0 : result > 0;
    });
    QStringList ids;
    for (const auto& entry : expected) ids.append(QString::number(entry.second));
    EXPECT_EQ(grid->GetRows().GetIdsText(), ids.join(u','));
  }
}

// One column sorted time after time, with a sort by the other column, a line taken out, lines
// exchanged, members and ids changed, rows brought up to date from the server's copies between
// some of the sorts: each sort orders the lines by their keys as they then stand, ties by their
// ids (turned round with the keys); names and amounts that recur, empty names, escapes and
// -0.00; kept rows and rows read at once.
TEST_F(KeptRowsTest, SortsTimeAfterTimeFollowEveryChangeBetweenThem) {
  struct TKeys {
    QString name;
    int cents = 0;
    qint64 sortId = 0;
  };
  const char* const names[] = {"Łąka", "ŁĄKA", "Żuk \\\"mały\\\"", "", "zuk", "Ćma", "Źdźbło"};
  const QString shown[] = {
      QStringLiteral("Łąka"), QStringLiteral("ŁĄKA"), QStringLiteral("Żuk \"mały\""), QString(),
      QStringLiteral("zuk"),  QStringLiteral("Ćma"),  QStringLiteral("Źdźbło")};
  constexpr int kRows = 280;
  std::map<qint64, TKeys> initial;
  QByteArray answer = "{";
  for (int i = 0; i < kRows; ++i) {
    const qint64 id = 1 + (qint64(i) * 101) % kRows;
    TKeys& keys = initial[id];
    keys.name = shown[i % 7];
    keys.cents = (i * 37) % 11 * 125 - 500;
    keys.sortId = id;
    const int whole = std::abs(keys.cents);
    const QByteArray amount = (keys.cents < 0 || (keys.cents == 0 && i % 2) ? "-" : "") +
                              QByteArray::number(whole / 100) + '.' +
                              QByteArray::number(whole % 100).rightJustified(2, '0');
    answer += (i > 0 ? ",\"" : "\"") + QByteArray::number(id) + R"(":{"id":)" +
              QByteArray::number(id) + R"(,"nazwa":")" + names[i % 7] + R"(","netto":")" + amount +
              "\"}";
  }
  answer += '}';
  using TChange = std::function<void(TGridData&, std::map<qint64, TKeys>&)>;
  auto setMembers = [](TGridData& grid, int place, const QString& name, int cents,
                       std::map<qint64, TKeys>& keys) {
    IGridRow* line = grid.GetRows().GetRow(place);
    TTableRowDstAbs* row = line->GetRow();
    row->FindValue(QStringLiteral("nazwa"))->SetText(name);
    row->FindValue(QStringLiteral("netto"))->SetText(QString::number(cents / 100.0, 'f', 2));
    keys[line->GetRowId()].name = name;
    keys[line->GetRowId()].cents = cents;
  };
  const struct {
    const char* name;
    TChange apply;
  } changes[] = {
      {"nothing", [](TGridData&, std::map<qint64, TKeys>&) {}},
      {"lines exchanged",
       [](TGridData& grid, std::map<qint64, TKeys>&) {
         grid.GetRows().Exchange(3, 200);
         grid.GetRows().Exchange(60, 61);
       }},
      {"members changed",
       [&](TGridData& grid, std::map<qint64, TKeys>& keys) {
         setMembers(grid, 7, QStringLiteral("Aaa"), -99999, keys);
         setMembers(grid, 150, QStringLiteral("łąka"), 125, keys);
       }},
      {"a tied line's id changed",
       [](TGridData& grid, std::map<qint64, TKeys>& keys) {
         IGridRow* line = grid.GetRows().GetRow(40);
         line->GetRow()->GetIdValue()->SetInt64(100000);
         keys[line->GetRowId()].sortId = 100000;
       }},
      {"sorted by the other column",
       [](TGridData& grid, std::map<qint64, TKeys>&) {
         IGridColumn* other = grid.GetColumnList()->FindByName(QStringLiteral("id"));
         grid.GetRows().Sort(other);
       }},
      {"a line taken out",
       [](TGridData& grid, std::map<qint64, TKeys>& keys) {
         keys.erase(grid.GetRows().GetRow(10)->GetRowId());
         grid.GetRows().Delete(10);
       }},
      {"rows brought up to date from the server's copies",
       [](TGridData& grid, std::map<qint64, TKeys>& keys) {
         // One line to a key of its own, one to another line's key.
         const struct {
           int place;
           const char* name;
           int cents;
         } copies[] = {{20, "Bób", 375}, {120, "ŁĄKA", -125}};
         for (const auto& copy : copies) {
           IGridRow* line = grid.GetRows().GetRow(copy.place);
           const QByteArray id = QByteArray::number(line->GetRowId());
           auto json = PMake<TJsonValue>();
           TJsonParser::ParseUtf8(R"({"id":)" + id + R"(,"nazwa":")" + copy.name +
                                      R"(","netto":")" +
                                      QByteArray::number(copy.cents / 100.0, 'f', 2) + "\"}",
                                  json.get());
           TDataBaseDst::RowRefreshFromJsonCopy(line->GetRow(), json.get(), true, 1);
           keys[line->GetRowId()].name = QString::fromUtf8(copy.name);
           keys[line->GetRowId()].cents = copy.cents;
         }
       }},
  };
  // Which change comes before each sort, and which way round that sort goes.
  const struct {
    int change;
    bool ascending;
  } rounds[] = {{0, true},  {0, false}, {1, false}, {0, true},  {2, true},  {3, false},
                {1, true},  {4, true},  {0, true},  {5, false}, {1, false}, {2, true},
                {0, false}, {3, true},  {0, true},  {6, true},  {0, false}, {6, false}};
  for (const char* column : {"nazwa", "netto"}) {
    const bool byName = QLatin1String(column) == QLatin1String("nazwa");
    for (const bool readAtOnce : {false, true}) {
      kept.ClearRows();
      atOnce.ClearRows();
      Read(answer);
      TTableDst& table = readAtOnce ? atOnce : kept;
      std::unique_ptr<TGridData> grid = Grid(table, {"id", "nazwa", "netto"});
      IGridColumn* by = grid->GetColumnList()->FindByName(QLatin1String(column));
      std::map<qint64, TKeys> keys = initial;
      for (size_t round = 0; round < std::size(rounds); ++round) {
        SCOPED_TRACE(std::string(column) + (readAtOnce ? ", read at once" : ", kept") + ", round " +
                     std::to_string(round) + ", " + changes[rounds[round].change].name);
        changes[rounds[round].change].apply(*grid, keys);
        grid->GetRows().Ascending = rounds[round].ascending;
        grid->GetRows().Sort(by);
        std::vector<qint64> expected;
        for (const auto& entry : keys) expected.push_back(entry.first);
        std::sort(expected.begin(), expected.end(), [&](qint64 a, qint64 b) {
          const TKeys& x = keys[a];
          const TKeys& y = keys[b];
          int result = byName ? CompareTextLocale(x.name, y.name) : x.cents - y.cents;
          if (result == 0) result = x.sortId < y.sortId ? -1 : (x.sortId > y.sortId ? 1 : 0);
          return (rounds[round].ascending ? result : -result) < 0;
        });
        QStringList ids;
        for (const qint64 id : expected) ids.append(QString::number(id));
        ASSERT_EQ(grid->GetRows().GetIdsText(), ids.join(u','));
      }
    }
  }
}
