// The data grid painted offscreen: stripes, marks, the row look and the colour rules of rows
// entered by hand and rows with a status, the header's height, and the sum rows.

#include <QtWidgets/QScrollBar>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "ViewsTestSupport.h"
#include "drawing/PCanvas.h"
#include "editing/DomainValues.h"
#include "ui/UITheme.h"
#include "views/GridLook.h"

namespace {

TUIThemeAbs* Theme() { return TUIThemeFactory::GetTheme(); }

std::unique_ptr<TJsonValue> Look(const char* json) {
  auto look = PMake<TJsonValue>();
  TJsonParser::Parse(QString::fromUtf8(json), look.get());
  return look;
}

}  // namespace

using GridLookTest = ViewsTest;
using GridPaintTest = ViewsTest;

TEST_F(GridLookTest, RowColoursFollowHandStatusAndLookInThatOrder) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3});
  IGridRow* may31 = gridData->GetRow(0);
  IGridRow* june1 = gridData->GetRow(1);
  IGridRow* undated = gridData->GetRow(2);
  for (TTableRowDstAbs* row : {may31->GetRow(), june1->GetRow(), undated->GetRow()})
    row->SetChildString(QStringLiteral("_sys_row_status"), QStringLiteral("1"));
  const TColor even = 0xF4F4F4;
  struct TCase {
    const char* name;
    const char* look;
    IGridRow* row;
    bool group1;
    TColor expected;
  } cases[] = {
      {"a status before June 2017 keeps the stripe", "{}", may31, true, even},
      {"a status from June 2017", "{}", june1, true, 0xB0B0FF},
      {"a status without a date", "{}", undated, true, 0xB0B0FF},
      {"a status seen by other groups", "{}", june1, false, even},
      {"darker by 20", R"({"make_darker":"20"})", nullptr, true, 0xE0E0E0},
      {"darker, then its own colour", R"({"make_darker":"20","background_color":"255"})", nullptr,
       true, 0x0000FF},
      {"empty members are ignored", R"({"make_darker":"","background_color":""})", nullptr, true,
       even},
  };
  for (const TCase& c : cases) {
    std::unique_ptr<TJsonValue> look = Look(c.look);
    EXPECT_EQ(RowLookBackground(look.get(), c.row, even, c.group1), c.expected) << c.name;
  }
  undated->GetRow()->SetChildString(QStringLiteral("_by_hand"), QStringLiteral("1"));
  undated->GetRow()->SetChildString(QStringLiteral("_sys_row_status"), QStringLiteral("0"));
  EXPECT_EQ(RowLookBackground(nullptr, undated, even, true), TColor(0x9DFFFF));
}

TEST_F(GridLookTest, AStatusRowsDateValueDecidesWhetherItKeepsItsStripe) {
  // Undated invoices, one for each case.
  std::unique_ptr<TGridData> gridData = MakeGridData({3, 4, 5});
  const TColor even = 0xF4F4F4;
  const struct {
    const char* date;
    TColor expected;
  } cases[] = {{"2017-05-31", even}, {"2017-06-01", 0xB0B0FF}, {"2024-03-15", 0xB0B0FF}};
  int line = 0;
  for (const auto& c : cases) {
    IGridRow* gridRow = gridData->GetRow(line++);
    gridRow->GetRow()->SetChildString(QStringLiteral("_sys_row_status"), QStringLiteral("1"));
    // The value a date field holds, as the server sends it.
    auto* date = PNew<TDateTimeData>();
    date->SetKey(QStringLiteral("doc_date"));
    date->AttachToRow(gridRow->GetRow(), nullptr);
    date->SetText(QString::fromUtf8(c.date));
    ASSERT_NE(date->GetDateTime(), 0) << c.date;
    EXPECT_EQ(RowLookBackground(nullptr, gridRow, even, true), c.expected) << c.date;
  }
}

TEST_F(GridLookTest, LookFontAddsBoldItalicAndItsColour) {
  TPCanvas canvas;
  std::unique_ptr<TJsonValue> look = Look(R"({"bold":"1","italic":"true","font_color":"128"})");
  EXPECT_TRUE(TGridLookControl::IsBold(look.get()));
  EXPECT_TRUE(TGridLookControl::IsItalic(look.get()));
  EXPECT_FALSE(TGridLookControl::IsBold(nullptr));
  ApplyRowLookFont(look.get(), &canvas);
  EXPECT_EQ(canvas.GetFont().Style, fsBold | fsItalic);
  EXPECT_EQ(canvas.GetFont().Color, TColor(128));
}

TEST_F(GridLookTest, TheWidestWordIsMeasuredWithAndWithoutTheWidthCache) {
  TPCanvas surface;
  TValueCanvas canvas(&surface);
  const int wide = surface.TextWidth(QStringLiteral("Spółdzielnia"));
  const int narrow = surface.TextWidth(QStringLiteral("nr"));
  struct TCase {
    const char* text;
    int expected;
  } cases[] = {{"", 0},
               {"   ", 0},
               {"nr", narrow},
               {"Spółdzielnia", wide},
               {"nr Spółdzielnia", wide},
               {"Spółdzielnia\tnr", wide},
               {"\r\nnr\r\n", narrow},
               {" nr ", narrow}};
  for (bool cached : {false, true}) {
    std::optional<TValueCanvas::TWidthCacheScope> scope;
    if (cached) scope.emplace(canvas);
    for (const TCase& c : cases)
      EXPECT_EQ(canvas.GetMaxWordWidth(QString::fromUtf8(c.text)), c.expected)
          << '"' << c.text << (cached ? "\" cached" : "\"");
  }
}

// While caching, widths are added up from parts (runs of number signs by their characters,
// words shaped on their own): every text must still measure as shaping it whole does, in both
// weights, well past the first texts that are checked both ways.
TEST_F(GridLookTest, CachedWidthsAreTheWidthsOfTheWholeTexts) {
  TPCanvas surface;
  TValueCanvas canvas(&surface);
  QStringList texts = {"",
                       " ",
                       "0",
                       "1 234,56",
                       "-0,01",
                       "2018-01-05",
                       "2018-01-05 12:34:56",
                       "123-456-78-90",
                       "FV/4995/08",
                       "Zażółć gęślą jaźń 12345",
                       "Łódzka Spółdzielnia 7",
                       "PHU „Żuraw” 3",
                       "Źródło sp. z o.o. 99",
                       "AV 1.0",
                       "Te 12",
                       "LT 7,5 %",
                       "(12) +4",
                       "11:11 1/1",
                       "Uwaga: \"pilne\" / sprawdzić\n",
                       "a\tb 12",
                       "ff 1 fi 2 ffi 3",
                       "12\u00a0345,00 zł",
                       "Ωmega 12 Жук 34",
                       "x\u0301 1",
                       "שלום 12",
                       "Tak",
                       "Nie",
                       "1\u202f000",
                       "Spółdzielnia",
                       "Kraków",
                       "WAT",
                       "AVE",
                       "ł",
                       "ffi",
                       "Żółw",
                       "x\u0301",
                       "שלום",
                       "Жук",
                       "„Żuraw”"};
  quint64 seed = 7;
  const char* words[] = {"Kraków", "WAT", "faktura", "Łódź", "nr", "AVE", "To", "ł"};
  for (int i = 0; i < 400; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const int n = int(seed >> 40);
    texts << QStringLiteral("%1 %2/%3 %4,%5")
                 .arg(QString::fromUtf8(words[n % 8]))
                 .arg(n % 977)
                 .arg(n % 13)
                 .arg(n % 100000)
                 .arg(n % 100, 2, 10, QLatin1Char('0'));
  }
  // The same words alone, after they were met inside longer texts.
  for (const char* word : words) texts << QString::fromUtf8(word);
  for (bool bold : {false, true}) {
    canvas.SetBold(bold);
    QList<int> whole, widest;
    for (const QString& text : texts) {
      whole << canvas.GetTextWidth(text);
      widest << canvas.GetMaxWordWidth(text);
    }
    TValueCanvas::TWidthCacheScope scope(canvas);
    for (int round = 0; round < 2; ++round) {
      for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(canvas.GetMaxWordWidth(texts.at(i)), widest.at(i)) << texts.at(i).toStdString();
        EXPECT_EQ(canvas.GetTextWidth(texts.at(i)), whole.at(i)) << texts.at(i).toStdString();
      }
    }
  }
}

// Texts measured from their UTF-8 bytes, as the columns measure members kept as text, measure
// as the texts themselves or not at all: bytes that do not read as UTF-8 (each of which would be
// a replacement character, an overlong form, a surrogate), characters beyond the basic plane,
// combining marks, right-to-left letters, controls and pairs that shape together. Characters
// beyond the tables (typographic quotes, Greek, the euro) are measured too; the widths taken for
// a weight keep measuring in it when the canvas changes its weight.
TEST_F(GridLookTest, TextsMeasuredFromTheirBytesMeasureAsTheTextsOrNotAtAll) {
  TPCanvas surface;
  TValueCanvas canvas(&surface);
  QList<QByteArray> texts = {
      "",
      " ",
      "0",
      "  ",
      "FV/4995/08",
      "2018-01-05 12:34:56",
      "Zażółć gęślą jaźń 12345",
      "Łódzka Spółdzielnia 7",
      "  dwa  słowa  ",
      "PHU „Żuraw” 3",
      "AV 1.0",
      "Te 12",
      "ff 1 fi 2 ffi 3",
      "fi",
      "12\xc2\xa0"
      "345,00 zł",
      "1\xe2\x80\xaf"
      "000",
      "Ωmega 12",
      "x\xcc\x81 1",
      "a\tb 12",
      "Uwaga: \"pilne\" \\ sprawdzić",
      "WAT",
      "Tak",
      "123456789012345678901234567890",
      "null",
      "\xe2\x82\xac",
      "12 \xe2\x82\xac",
      "\xe2\x80\x9e\xc5\xbburaw\xe2\x80\x9d \xe2\x80\x9e\xc5\x81o\xc5\x9b\xe2\x80\x9d",
      "\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1 3"};
  // Wide and narrow glyphs, a word at either end, blanks in runs; amounts as they show (many
  // digits, negative, grouped).
  for (const char* text : {"W", "WWWWWWWWWWWWWWWWWWWWWWWW", "iiii WWW", "WWW iiii", " Wm", "mW ",
                           "a  b", "\xc5\x81\xc5\x81\xc5\x81 \xc5\x81 \xc5\x82\xc5\x82",
                           "-123\xc2\xa0"
                           "456\xc2\xa0"
                           "789\xc2\xa0"
                           "012,3456",
                           "-0,01", "0,00",
                           // The word measured so far carried past a character beyond the tables.
                           "WWWW ii\xe2\x80\x9e", "i WWWW\xe2\x80\x9d i", "WWWW \xe2\x80\x9ei",
                           " \xe2\x80\x9eW", "Wm  \xe2\x80\x9e"})
    texts << QByteArray(text);
  const QList<QByteArray> unreadable = {"\xc3",
                                        "a\xc3",
                                        "\xc0\xaf",
                                        "\xff z",
                                        "\xc3\xc3",
                                        "a\nb",
                                        "a\rb",
                                        "\x01",
                                        "ab\x1f",
                                        "\xe2\x82",
                                        "a\xe2\x82 b",
                                        "\xe0\x80\xaf",
                                        "\xed\xa0\x80",
                                        "\xf0\x9f\x98\x80",
                                        "a\xcc\x81",
                                        "\xd7\x90 1",
                                        "\xe2\x80\x9e\x01"};
  quint64 seed = 11;
  const char* words[] = {"Kraków", "WAT", "faktura", "Łódź", "nr", "AVE", "To", "ł", "fi"};
  for (int i = 0; i < 300; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const int n = int(seed >> 40);
    texts << QByteArray(words[n % 9]) + ' ' + QByteArray::number(n % 977) + '/' +
                 QByteArray::number(n % 13) + ' ' + words[(n / 9) % 9];
  }
  for (bool bold : {false, true}) {
    SCOPED_TRACE(bold ? "bold" : "plain");
    canvas.SetBold(bold);
    QList<int> whole, widest;
    for (const QByteArray& text : texts) {
      whole << canvas.GetTextWidth(QString::fromUtf8(text));
      widest << canvas.GetMaxWordWidth(QString::fromUtf8(text));
    }
    int word = 0, width = 0;
    // Without the cache the surface measures every text itself.
    EXPECT_FALSE(canvas.MeasureUtf8("FV/4995/08", word, width));
    EXPECT_EQ(canvas.FontWidthsNow(), nullptr);
    TValueCanvas::TWidthCacheScope scope(canvas);
    IUtf8Widths* const inThisWeight = canvas.FontWidthsNow();
    ASSERT_NE(inThisWeight, nullptr);
    int measured = 0, beyond = 0;
    for (int round = 0; round < 2; ++round) {
      // Again through the widths taken in this weight, the canvas meanwhile in the other one.
      IUtf8Widths* const measuring = round == 0 ? static_cast<IUtf8Widths*>(&canvas) : inThisWeight;
      if (round == 1) canvas.SetBold(!bold);
      for (qsizetype i = 0; i < texts.size(); ++i) {
        if (!measuring->MeasureUtf8(texts.at(i), word, width)) continue;
        ++measured;
        const QString text = QString::fromUtf8(texts.at(i));
        beyond += std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'\u0180'; });
        EXPECT_EQ(word, widest.at(i)) << texts.at(i).toStdString();
        EXPECT_EQ(width, whole.at(i)) << texts.at(i).toStdString();
      }
      for (const QByteArray& text : unreadable)
        EXPECT_FALSE(measuring->MeasureUtf8(text, word, width)) << text.toHex().toStdString();
    }
    canvas.SetBold(bold);
    EXPECT_GT(measured, texts.size());
    EXPECT_GT(beyond, 0);
  }
}

// A number's text told by its parts measures as the same text from its bytes, or not at all:
// before the first texts were shaped whole, for signs of no plain advance (a group beyond the
// tables, a blank parting words), and for whatever its parts do not tell as digits. Signs of
// several locales, negatives, many digits, decimals padded with zeros, both weights.
TEST_F(GridLookTest, ANumberToldByItsPartsMeasuresAsItsText) {
  struct TNumber {
    bool negative;
    const char* whole;
    const char* fraction;
    int decimals;
  };
  const TNumber numbers[] = {{false, "0", "5", 2},         {true, "0", "01", 2},
                             {false, "7", "", 2},          {false, "123", "4567", 4},
                             {true, "1234", "5", 3},       {false, "99999999999", "9999", 4},
                             {true, "12345678901", "", 2}, {false, "1000", "0001", 4},
                             {false, "11111", "11", 2},    {true, "888", "8", 2},
                             {false, "20", "", 2},         {true, "345678", "9", 2},
                             {false, "6789012", "34", 3},  {false, "90123456", "7", 4},
                             {true, "567890123", "", 2},   {false, "4567890123", "456", 4}};
  struct TSigns {
    const char* name;
    std::u16string group;
    char16_t point;
    bool mayMeasure;
  };
  const TSigns signs[] = {{"Polish", u"\u00a0", u',', true},
                          {"English", u",", u'.', true},
                          {"no group", u"", u',', true},
                          {"two characters", u"'.", u',', true},
                          {"beyond the tables", u"\u202f", u',', false},
                          {"a blank", u" ", u',', false},
                          {"a control", u"\u0001", u',', false}};
  TPCanvas surface;
  TValueCanvas canvas(&surface);
  const auto textOf = [](const TNumber& number, const TSigns& sign) {
    QString text = number.negative ? QStringLiteral("-") : QString();
    const QString whole = QString::fromLatin1(number.whole);
    for (qsizetype i = 0; i < whole.size(); ++i) {
      if (i > 0 && (whole.size() - i) % 3 == 0) text += QString::fromStdU16String(sign.group);
      text += whole.at(i);
    }
    text += QChar(sign.point) + QString::fromLatin1(number.fraction);
    return text.leftJustified(text.size() + number.decimals - int(strlen(number.fraction)), u'0');
  };
  const auto partsOf = [](const TNumber& number, const TSigns& sign) {
    TFixedNumberText parts;
    parts.negative = number.negative;
    parts.whole = number.whole;
    parts.fraction = number.fraction;
    parts.decimals = number.decimals;
    parts.groupSize = int(sign.group.size());
    std::copy(sign.group.begin(), sign.group.end(), parts.group);
    parts.point = sign.point;
    return parts;
  };
  for (bool bold : {false, true}) {
    SCOPED_TRACE(bold ? "bold" : "plain");
    canvas.SetBold(bold);
    int word = 0, width = 0;
    EXPECT_FALSE(canvas.MeasureFixedNumber(partsOf(numbers[0], signs[0]), word, width));
    TValueCanvas::TWidthCacheScope scope(canvas);
    // Until the first texts were shaped whole, the text is to be measured.
    EXPECT_FALSE(canvas.MeasureFixedNumber(partsOf(numbers[0], signs[0]), word, width));
    for (int i = 0; i < 100; ++i)
      canvas.MeasureUtf8(textOf(numbers[i % 10], signs[i % 2]).toUtf8(), word, width);
    for (const TSigns& sign : signs)
      for (const TNumber& number : numbers) {
        const QString text = textOf(number, sign);
        SCOPED_TRACE(std::string(sign.name) + ' ' + text.toStdString());
        int fromBytes = 0, widestFromBytes = 0;
        const bool measuredFromBytes =
            canvas.MeasureUtf8(text.toUtf8(), widestFromBytes, fromBytes);
        const bool measured = canvas.MeasureFixedNumber(partsOf(number, sign), word, width);
        // Pairs of the signs may shape together in another font; ours adds up the Polish ones.
        EXPECT_TRUE(sign.mayMeasure || !measured);
        if (sign.name == std::string("Polish")) {
          EXPECT_TRUE(measured);
        }
        if (!measured) continue;
        ASSERT_TRUE(measuredFromBytes);
        EXPECT_EQ(width, fromBytes);
        EXPECT_EQ(word, widestFromBytes);
        EXPECT_EQ(width, canvas.GetTextWidth(text));
      }
    TFixedNumberText letters = partsOf(numbers[3], signs[0]);
    letters.whole = "12a";
    EXPECT_FALSE(canvas.MeasureFixedNumber(letters, word, width));
    // Any byte but a digit, at any place of parts of any length; the signs next to the digits
    // ('/' and ':') too.
    for (const char sign : {'/', ':', 'a', ' ', '\xc5'})
      for (int length = 1; length <= 12; ++length)
        for (int at = 0; at < length; ++at) {
          std::string digits(size_t(length), '5');
          digits[size_t(at)] = sign;
          SCOPED_TRACE(digits);
          TFixedNumberText parts = partsOf(numbers[3], signs[0]);
          parts.whole = QByteArrayView(digits.data(), length);
          EXPECT_FALSE(canvas.MeasureFixedNumber(parts, word, width));
          parts.whole = "1";
          parts.fraction = QByteArrayView(digits.data(), length);
          parts.decimals = length;
          EXPECT_FALSE(canvas.MeasureFixedNumber(parts, word, width));
        }
  }
}

TEST_F(GridPaintTest, StripesMarksAndTheCurrentRowArePaintedInTheirColours) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3, 4});
  ShowPanel(gridData.get());
  TGridMain* grid = panel->MainGrid();
  ASSERT_EQ(grid->RowCount(), 5);
  EXPECT_EQ(grid->GetCurrentGridRow(), gridData->GetRow(0));
  link->SelectRow(gridData->GetRow(2));
  QCoreApplication::processEvents();
  EXPECT_EQ(ColourAt(2, 2), Theme()->GetEvenRowColor());
  EXPECT_EQ(ColourAt(2, 3), Theme()->GetMarkedRowColor());
  EXPECT_EQ(ColourAt(2, 4), Theme()->GetEvenRowColor());
  // The current row's gradient lies between its two colours.
  const TColor current = ColourAt(2, 1);
  EXPECT_NE(current, Theme()->GetRowColor());
  // A list of plain rows paints its current row as any other.
  manager.Kind = 2;
  grid->viewport()->update();
  EXPECT_EQ(ColourAt(2, 1), Theme()->GetRowColor());
}

TEST_F(GridPaintTest, AnEmptyGridKeepsOneLineAndTheHeaderHasTwoToFourCaptionLines) {
  std::unique_ptr<TGridData> gridData = MakeGridData({});
  ShowPanel(gridData.get());
  TGridMain* grid = panel->MainGrid();
  EXPECT_EQ(grid->RowCount(), 2);
  const int line = gridData->GetLineHeight();
  ASSERT_GT(line, 0);
  const int margins = 2 * Theme()->GetGridMargin();
  EXPECT_EQ(gridData->GetHeaderLineCount(), 2);
  EXPECT_EQ(grid->GetRowHeights(0), margins + 2 * line);
  auto* number = dynamic_cast<TGridColumnAbs*>(Column(*gridData, QStringLiteral("numer")));
  number->Caption = QStringLiteral(
      "bardzo długi nagłówek kolumny z numerem dokumentu sprzedaży "
      "który zawija się w wiele wierszy");
  grid->ComputeHeaderLines();
  EXPECT_EQ(gridData->GetHeaderLineCount(), 4);
  EXPECT_EQ(grid->GetRowHeights(0), margins + 4 * line);
  grid->HeaderHidden = true;
  EXPECT_EQ(grid->GetHeaderHeight(), 0);
}

TEST_F(GridPaintTest, SumRowsSumEveryLineAndTheMarkedOnesWhileAnyIsMarked) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3});
  ShowPanel(gridData.get());
  TGridSummary* summary = panel->Summary();
  ASSERT_NE(summary, nullptr);
  EXPECT_TRUE(summary->isVisibleTo(panel));
  EXPECT_TRUE(panel->Strip()->isVisibleTo(panel));
  auto sumOf = [&](qint64 rowId) -> QString {
    IGridRow* sum = summary->FindSumRow(rowId);
    if (!sum) return QStringLiteral("none");
    TDataDstAbs* value = sum->FindValueByName(QStringLiteral("kwota"));
    return value ? value->GetString() : QStringLiteral("no value");
  };
  EXPECT_EQ(sumOf(0), QStringLiteral("390"));
  EXPECT_EQ(sumOf(1), QStringLiteral("none"));
  link->SelectRow(gridData->GetRow(0));
  link->SelectRow(gridData->GetRow(2));
  EXPECT_EQ(sumOf(1), QStringLiteral("140"));
  EXPECT_EQ(summary->GetSumGridData()->GetRow(0)->GetRowId(), 1);
  link->ClearSelection();
  EXPECT_EQ(sumOf(1), QStringLiteral("none"));
  // A summary line is never counted again.
  gridData->GetRow(1)->GetRow()->GetRowInfo()->SetSummary(true);
  summary->Refresh(link.get(), &manager);
  EXPECT_EQ(sumOf(0), QStringLiteral("140"));
  // Without countable columns there is no sum row, and the strip goes with it.
  std::unique_ptr<TGridData> names = MakeGridData({1, 2}, {QStringLiteral("numer")});
  link->SetGridData(names.get());
  panel->Rebuild();
  EXPECT_FALSE(summary->isVisibleTo(panel));
  EXPECT_FALSE(panel->Strip()->isVisibleTo(panel));
}

TEST_F(GridPaintTest, TheSumRowStaysInsideItsPanelAsItsScrollBarComesAndGoes) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3});
  ShowPanel(gridData.get());
  TGridSummary* summary = panel->Summary();
  ASSERT_NE(summary, nullptr);
  ASSERT_TRUE(summary->isVisible());
  const int rowHeight = summary->height();
  const int bar = summary->horizontalScrollBar()->sizeHint().height();
  const int strip = Theme()->GetSummaryBarHeight();
  // Column widths of the sum row: wider than the panel brings its scroll bar, narrow takes it.
  const struct {
    int width;
    int height;
  } cases[] = {{900, rowHeight + bar}, {60, rowHeight}, {900, rowHeight + bar}};
  for (const auto& step : cases) {
    SCOPED_TRACE(step.width);
    for (int col = 0; col < summary->ColCount(); ++col) summary->SetColWidths(col, step.width);
    QCoreApplication::processEvents();
    EXPECT_EQ(summary->height(), step.height);
    EXPECT_EQ(summary->y() + summary->height(), panel->height() - 2);
    EXPECT_EQ(panel->Strip()->y() + strip, summary->y());
    const QRect grid = panel->MainGrid()->geometry();
    EXPECT_EQ(grid.y() + grid.height(), panel->Strip()->y());
  }
}

TEST_F(GridPaintTest, APanelWithoutSumRowHasNoStrip) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2});
  ShowPanel(gridData.get(), false);
  EXPECT_EQ(panel->Summary(), nullptr);
  EXPECT_EQ(panel->Strip(), nullptr);
  panel->Rebuild();
}
