// Values painting and measuring themselves on a canvas, making their editor, and the value maps.
#include "DataModelTestSupport.h"

namespace {

// Every character is 7 pixels wide; calls are recorded.
class TFixedCanvas : public IValueCanvas {
public:
  void TextRect(const QRect& rect, int x, int y, const QString& text) override {
    Calls.append(QStringLiteral("text %1,%2 in %3x%4: %5")
                     .arg(x)
                     .arg(y)
                     .arg(rect.width())
                     .arg(rect.height())
                     .arg(text));
  }
  int GetTextWidth(const QString& text) override { return 7 * int(text.size()); }
  int GetMaxLineWidth(const QString& text) override {
    int widest = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
      widest = std::max(widest, GetTextWidth(line));
    return widest;
  }
  int GetMaxWordWidth(const QString& text) override {
    int widest = 0;
    for (const QString& word : text.split(QLatin1Char(' ')))
      widest = std::max(widest, GetTextWidth(word));
    return widest;
  }
  void DrawRichTextUnits(const TUnitRect& rect, const QString& text, IValueCanvas*, int horizontal,
                         int vertical) override {
    Calls.append(QStringLiteral("rich %1..%2 align %3/%4: %5")
                     .arg(rect.Left)
                     .arg(rect.Right)
                     .arg(horizontal)
                     .arg(vertical)
                     .arg(text));
  }
  QStringList Calls;
};

class TShowingEditor : public IDataEditComponent {
public:
  void SetShowPreviousValue(quint8 mode) override { Mode = mode; }
  int Mode = -1;
};

class TEditorDomain : public TTestDomain {
public:
  IDataEditComponent* GetComponentEdit(TDataDefinition*, TPComponent*, int mode) override {
    Modes.append(mode);
    return &Editor;
  }
  TShowingEditor Editor;
  QList<int> Modes;
};

class PaintAndMapTest : public DataModelTest {};

TEST_F(PaintAndMapTest, CellsAreDrawnAtTheThemesMarginAndPrintedAsRichText) {
  TDataDefinition definition;
  definition.Name = QStringLiteral("opis");
  std::unique_ptr<TDataDstAbs> value(definition.CreateBoundValue());
  value->SetString(QStringLiteral("Dwa słowa"));
  TFixedCanvas canvas;
  value->PaintCell(QRect(10, 20, 100, 24), &canvas);
  cellMetrics.margin = 5;
  value->PaintCell(QRect(10, 20, 100, 24), &canvas);
  value->PaintOnCanvas({100, 0, 900, 50}, &canvas, 3, 1, nullptr);
  EXPECT_EQ(canvas.Calls,
            QStringList({"text 12,22 in 100x24: Dwa słowa", "text 15,22 in 100x24: Dwa słowa",
                         "rich 100..900 align 3/1: Dwa słowa"}));
}

TEST_F(PaintAndMapTest, MeasuringWidensTheColumnStatistic) {
  TDataDefinition definition;
  std::unique_ptr<TDataDstAbs> value(definition.CreateBoundValue());
  value->SetString(QStringLiteral("krótki najdłuższy\r\nx"));
  TFixedCanvas canvas;
  int width = 0;
  value->MeasureWidth(&canvas, width, dttString);
  EXPECT_EQ(width, 7 * 20);
  value->MeasureLineWidth(&canvas, width, dttDisplay);
  EXPECT_EQ(width, 7 * 17);
  TColStatistic statistic;
  statistic.MaxWidth = 200;
  value->MeasureText(&statistic, &canvas, dttString);
  EXPECT_EQ(statistic.MaxWidthWord, 7 * 13)
      << "the widest word; this canvas splits words at blanks only";
  EXPECT_EQ(statistic.MaxWidth, 200);
  TManyRowMeasure measure{50, 50};
  value->MeasureManyRowValue(measure, &canvas, dttString);
  EXPECT_EQ(measure.MaxWidth, 7 * 17);
  EXPECT_EQ(measure.TotalWidth, 50 + 7 * 17 - 50);
}

TEST_F(PaintAndMapTest, AValueMakesItsEditorThroughItsDomainShowingItsAdjustState) {
  TEditorDomain domain;
  TDataDefinition definition;
  definition.Domain = &domain;
  std::unique_ptr<TDataDstAbs> value(definition.CreateBoundValue());
  value->SetAdjustStateSilently(2);
  EXPECT_EQ(value->CreateEditComponent(nullptr, 4), &domain.Editor);
  EXPECT_EQ(domain.Editor.Mode, 2);
  EXPECT_EQ(domain.Modes, QList<int>({4}));
  TDataDefinition bare;
  std::unique_ptr<TDataDstAbs> plain(bare.CreateBoundValue());
  EXPECT_EQ(plain->CreateEditComponent(nullptr, 0), nullptr) << "no domain, no editor";
}

TEST_F(PaintAndMapTest, ValueMapsReplaceByNameAndKeepTheOrderOfFirstAddition) {
  TDataDefinition a;
  a.Name = QStringLiteral("a");
  TDataDefinition b;
  b.Name = QStringLiteral("b");
  TDataMap map(true);
  map.Add(a.CreateBoundValue());
  map.Add(b.CreateBoundValue());
  TDataDstAbs* replacement = a.CreateBoundValue();
  map.Add(replacement);
  EXPECT_EQ(map.GetCount(), 2);
  EXPECT_EQ(map.GetValue(0), replacement);
  EXPECT_EQ(map.GetValueByName(QStringLiteral("b")), map.GetValue(1));
  std::unique_ptr<TDataDstAbs> sameName(a.CreateBoundValue());
  EXPECT_TRUE(map.ContainsValue(sameName.get())) << "by name";
  std::unique_ptr<TDataDstAbs> nameless(PNew<TDataDstAbs>());
  map.Add(nameless.get());
  EXPECT_EQ(map.GetCount(), 2) << "a value without definition or field has no name";
  map.Remove(replacement);
  EXPECT_EQ(map.FindByName(QStringLiteral("a")), nullptr);
  delete replacement;
  EXPECT_EQ(map.GetValue(0)->GetDefinition(), &b);
}

}  // namespace
