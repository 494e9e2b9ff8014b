// Values painting and measuring themselves on a canvas, making their editor, and the value maps.
#include "DataModelTestSupport.h"

namespace {

// Every character is 7 pixels wide; calls are recorded.
class TFixedCanvas : public IValueCanvas {
public:
  // Notes the text position and the size of the rectangle, but not the rectangle's own origin.
  void TextRect(const QRect& rect, int x, int y, const QString& text) override {
    Calls.append(QStringLiteral("text %1,%2 in %3x%4: %5")
                     .arg(x)
                     .arg(y)
                     .arg(rect.width())
                     .arg(rect.height())
                     .arg(text));
  }
  // QString::size counts UTF-16 units. The Polish letters used here take one unit each, so "Dwa
  // słowa" is 9 units, or 63 pixels.
  int GetTextWidth(const QString& text) override { return 7 * int(text.size()); }
  bool IsBold() override { return false; }
  void SetBold(bool) override {}
  // Lines end at "\r\n" only; a lone "\n" would be counted as one more character of its line.
  int GetMaxLineWidth(const QString& text) override {
    int widest = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
      widest = std::max(widest, GetTextWidth(line));
    return widest;
  }
  // A line break doesn't end a word here, so "najdłuższy\r\nx" is one word of 10 + 2 + 1 = 13
  // characters.
  int GetMaxWordWidth(const QString& text) override {
    int widest = 0;
    for (const QString& word : text.split(QLatin1Char(' ')))
      widest = std::max(widest, GetTextWidth(word));
    return widest;
  }
  // Writes the alignments as their enum numbers and leaves out the top, the bottom and the second
  // canvas.
  void DrawRichTextUnits(const TUnitRect& rect, const QString& text, IValueCanvas*,
                         THorizontalAlign horizontal, TVerticalAlign vertical) override {
    Calls.append(QStringLiteral("rich %1..%2 align %3/%4: %5")
                     .arg(rect.Left)
                     .arg(rect.Right)
                     .arg(int(horizontal))
                     .arg(int(vertical))
                     .arg(text));
  }
  QStringList Calls;
};

class TShowingEditor : public IDataEditComponent {
public:
  void SetShowPreviousValue(TShowPreviousValue mode) override { Mode = int(mode); }
  // -1 stands for an editor that was never told a mode, which keeps it apart from the states a
  // value can hand over.
  int Mode = -1;
};

class TEditorDomain : public TTestDomain {
public:
  // Hands out the same member object on each call and notes the mode asked for. The domain keeps
  // the editor, so callers must not delete it.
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
  // With the margin the test starts with, the text lands 2 pixels inside the cell on both axes: 10
  // + 2 and 20 + 2.
  value->PaintCell(QRect(10, 20, 100, 24), &canvas);
  // Changed between two paints of the same value: the second text moves to x = 10 + 5 while y
  // stays at 22. The margin is thus read at each paint and applies to the horizontal position
  // alone.
  cellMetrics.margin = 5;
  value->PaintCell(QRect(10, 20, 100, 24), &canvas);
  // Printing goes through the rich text call with the rectangle and alignments passed on
  // unchanged; haRight and vaCenter appear as 3 and 1 in the log.
  value->PaintOnCanvas({100, 0, 900, 50}, &canvas, THorizontalAlign::haRight,
                       TVerticalAlign::vaCenter, nullptr);
  EXPECT_EQ(canvas.Calls,
            QStringList({"text 12,22 in 100x24: Dwa słowa", "text 15,22 in 100x24: Dwa słowa",
                         "rich 100..900 align 3/1: Dwa słowa"}));
}

TEST_F(PaintAndMapTest, MeasuringWidensTheColumnStatistic) {
  TDataDefinition definition;
  std::unique_ptr<TDataDstAbs> value(definition.CreateBoundValue());
  // The first line has 6 + 1 + 10 = 17 characters. With the line break (2) and the "x" (1) the
  // whole text has 20, so each way of measuring gives a number of its own.
  value->SetString(QStringLiteral("krótki najdłuższy\r\nx"));
  TFixedCanvas canvas;
  int width = 0;
  value->MeasureWidth(&canvas, width, TDataTextType::dttString);
  EXPECT_EQ(width, 7 * 20);
  // The same variable goes from 140 down to 119, so these two methods assign the width and don't
  // keep the larger one.
  value->MeasureLineWidth(&canvas, width, TDataTextType::dttDisplay);
  EXPECT_EQ(width, 7 * 17);
  TColStatistic statistic;
  // Already wider than the text, so measuring must leave it at 200: the statistic grows and never
  // shrinks here.
  statistic.MaxWidth = 200;
  value->MeasureText(&statistic, &canvas, TDataTextType::dttString);
  EXPECT_EQ(statistic.MaxWidthWord, 7 * 13)
      << "the widest word; this canvas splits words at blanks only";
  EXPECT_EQ(statistic.MaxWidth, 200);
  // Starts with a column of 50 in a total of 50. The value needs 119, so the column becomes 119
  // and the total grows by the difference, 119 - 50.
  TManyRowMeasure measure{50, 50};
  value->MeasureManyRowValue(measure, &canvas, TDataTextType::dttString);
  EXPECT_EQ(measure.MaxWidth, 7 * 17);
  EXPECT_EQ(measure.TotalWidth, 50 + 7 * 17 - 50);
}

TEST_F(PaintAndMapTest, AValueMakesItsEditorThroughItsDomainShowingItsAdjustState) {
  // Declared before the value that uses it, so the domain and the editor inside it are destroyed
  // after the value.
  TEditorDomain domain;
  TDataDefinition definition;
  definition.Domain = &domain;
  std::unique_ptr<TDataDstAbs> value(definition.CreateBoundValue());
  // The state set here has to arrive at the editor as its mode 2, while the 4 given to
  // CreateEditComponent goes to the domain. Two different numbers show that they aren't mixed up.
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
  // The map owns its values, so adding the replacement below frees this first one. No pointer to
  // it is kept for that reason.
  map.Add(a.CreateBoundValue());
  map.Add(b.CreateBoundValue());
  TDataDstAbs* replacement = a.CreateBoundValue();
  map.Add(replacement);
  EXPECT_EQ(map.GetCount(), 2);
  // The replacement takes over place 0 and is not moved behind "b".
  EXPECT_EQ(map.GetValue(0), replacement);
  EXPECT_EQ(map.GetValueByName(QStringLiteral("b")), map.GetValue(1));
  std::unique_ptr<TDataDstAbs> sameName(a.CreateBoundValue());
  EXPECT_TRUE(map.ContainsValue(sameName.get())) << "by name";
  std::unique_ptr<TDataDstAbs> nameless(PNew<TDataDstAbs>());
  // The map declines a value without a name, so the unique_ptr stays its owner and it is freed
  // once.
  map.Add(nameless.get());
  EXPECT_EQ(map.GetCount(), 2) << "a value without definition or field has no name";
  // Removing hands the value back without freeing it, even from an owning map, so the test deletes
  // it. "b" then moves up to index 0.
  map.Remove(replacement);
  EXPECT_EQ(map.FindByName(QStringLiteral("a")), nullptr);
  delete replacement;
  EXPECT_EQ(map.GetValue(0)->GetDefinition(), &b);
}

// Every sequence of add, add-named, add-unless-named, remove and replace leaves the map as a plain
// list of (name, value) pairs would be: one entry per name in the order of first addition, and an
// owning map frees a value only once no name holds it any more.
TEST_F(PaintAndMapTest, ValueMapsStayInStepWithAPlainListOfNamedValues) {
  // Each step is a verb, for "named" also an alias, and last the tag of a value. The letter of a
  // tag is the value's own name and the digit picks one of two values with that name, so "named x
  // a2" puts the second value called "a" under "x".
  const char* const sequences[] = {
      // A value under an alias and its own name, removed, then a new value under the alias.
      "named x a1; add a1; remove a1; named x a2; add b1; add b2",
      "named x a1; add a1; add a2; named y a1",
      "add a1; add b1; remove a1; add a2; named x b1",
      "add a1; named x b1; add b1; named x a1; add b2; named x b2",
      "add a1; add a1; remove b1; named x a1; named y a1; remove a1; add b1",
      "named x a1; named x a2; named x b1; remove b1; add b1; add b2",
      // Adding unless the name is taken: never replaces, and adds once the name is free.
      "unless a1; unless a2; add b1; unless b2; remove a1; unless a2; named x b1",
      "named a b1; unless a1; remove b1; unless a1; add a2; unless a1",
      // A name removed from the front and the middle: the names after it move up.
      "add a1; add b1; named x a2; named y b2; remove a1; named x b1; remove b2; add a1",
      // Places shared while the map holds values, and values added at their place.
      "add a1; named x b1; share; add b2; at a2; remove a1; at a2; named y a2; share; remove b2",
      "named y a1; share; at b1; named x b2; remove a1; share; at a1; add a2",
  };
  TDataDefinition a;
  a.Name = QStringLiteral("a");
  TDataDefinition b;
  b.Name = QStringLiteral("b");
  const QStringList names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x"),
                             QStringLiteral("y")};
  // Names at shared places, one list after another at each "share": none of the names, some, all.
  const QList<QStringList> placeLists[] = {
      {{}},
      {{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("y"), QStringLiteral("b")}},
      {{QStringLiteral("y"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")},
       {},
       {QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("y"), QStringLiteral("b")}},
  };
  for (const char* sequence : sequences) {
    for (const QList<QStringList>& places : placeLists)
      for (bool owning : {true, false}) {
        SCOPED_TRACE(QStringLiteral("%1 (%2, places %3)")
                         .arg(QString::fromUtf8(sequence), owning ? "owning" : "not owning",
                              places.first().join(u','))
                         .toStdString());
        // Four values made by the test. By the end each is either freed by an owning map or
        // deleted in the last loop, never both.
        QHash<QString, TDataDstAbs*> pool;
        for (const char* tag : {"a1", "a2"})
          pool.insert(QString::fromUtf8(tag), a.CreateBoundValue());
        for (const char* tag : {"b1", "b2"})
          pool.insert(QString::fromUtf8(tag), b.CreateBoundValue());
        QList<QPair<QString, TDataDstAbs*>> model;
        QSet<TDataDstAbs*> freed;
        auto held = [&](TDataDstAbs* value) {
          return std::any_of(model.begin(), model.end(),
                             [&](const auto& e) { return e.second == value; });
        };
        // The expected effect of adding under a name: a new name goes to the end, a known one
        // keeps its position and changes its value.
        auto put = [&](const QString& name, TDataDstAbs* value) {
          auto entry = std::find_if(model.begin(), model.end(),
                                    [&](const auto& e) { return e.first == name; });
          if (entry == model.end()) {
            model.append({name, value});
            return;
          }
          TDataDstAbs* previous = entry->second;
          entry->second = value;
          // A replaced value is freed only if no other name holds it. In "named x a1; add a1; add
          // a2" the name "a" changes to a2, but a1 still stands under "x" and must survive.
          if (owning && previous != value && !held(previous)) freed.insert(previous);
        };
        {
          // The map lives in this inner block so that its destructor has run before the test
          // deletes the remaining values.
          TDataMap map(owning);
          int shared = 0;
          auto share = [&] {
            const QStringList& names = places[shared++ % places.size()];
            map.SharePlaces(names.isEmpty() ? nullptr : std::make_shared<TNamePlaces>(names));
          };
          // Called before the first step, so even sequences without a "share" step run with the
          // first list of places.
          share();
          for (const QString& step : QString::fromUtf8(sequence).split(QStringLiteral("; "))) {
            const QStringList words = step.split(QLatin1Char(' '));
            if (words[0] == "share") {
              share();
              continue;
            }
            TDataDstAbs* value = pool.value(words.last());
            // Guards the sequences themselves: a step using a value that the map has already freed
            // would read released memory.
            ASSERT_FALSE(freed.contains(value)) << "the sequence reuses a freed value";
            const QString own = value->GetDefinition()->Name;
            if (words[0] == "add") {
              map.Add(value);
              put(own, value);
            } else if (words[0] == "named") {
              map.AddNamed(words[1], value);
              put(words[1], value);
            } else if (words[0] == "unless" || words[0] == "at") {
              // Worked out before the map is touched, since the call below may take the name and
              // the expectation needs the state before it.
              const bool free = std::none_of(model.begin(), model.end(),
                                             [&](const auto& e) { return e.first == own; });
              // At its place when the map has one for its name.
              const int place = map.GetPlaces() ? map.GetPlaces()->PlaceOf(own) : -1;
              // An "at" step needs a place for the value's own name. Without one it falls back to
              // the plain call, so the same sequence runs under each set of places.
              if (words[0] == "at" && place >= 0)
                EXPECT_EQ(map.AddUnlessAt(place, value), free);
              else
                EXPECT_EQ(map.AddUnlessNamed(value), free);
              if (free) model.append({own, value});
            } else {
              map.Remove(value);
              // Removal goes by the value's own name and leaves aliases alone. In the sequence
              // with "named y b2" and "remove b2", the entry "b" goes although it holds b1, and
              // "y" keeps b2. Nothing is added to freed, as a removed value belongs to the test
              // again.
              model.removeIf([&](const auto& e) { return e.first == own; });
            }
            SCOPED_TRACE(step.toStdString());
            ASSERT_EQ(map.GetCount(), model.size());
            for (int i = 0; i < model.size(); ++i) EXPECT_EQ(map.GetValue(i), model[i].second) << i;
            // One past the last index answers nullptr.
            EXPECT_EQ(map.GetValue(int(model.size())), nullptr);
            for (const QString& name : names) {
              auto entry = std::find_if(model.begin(), model.end(),
                                        [&](const auto& e) { return e.first == name; });
              TDataDstAbs* held = entry == model.end() ? nullptr : entry->second;
              EXPECT_EQ(map.GetValueByName(name), held) << name.toStdString();
              const int place = map.GetPlaces() ? map.GetPlaces()->PlaceOf(name) : -1;
              if (place >= 0) {
                EXPECT_EQ(map.GetValueAt(place), held) << name.toStdString();
              }
              if (held) {
                // A value may stand under several names and IndexOf gives one position, so the
                // value found there is compared and not the index.
                EXPECT_EQ(map.GetValue(map.IndexOf(held)), held) << name.toStdString();
              }
            }
          }
          // What the map still holds goes with it when it owns it.
          for (TDataDstAbs* value : pool)
            if (owning && held(value)) freed.insert(value);
        }
        // What is left over was removed from the map, was never added, or was held by a map that
        // doesn't own its values.
        for (TDataDstAbs* value : pool)
          if (!freed.contains(value)) delete value;
      }
  }
}

}  // namespace
