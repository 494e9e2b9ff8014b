// Tax-form fields and the line: numbering per print, character boxes and combs, check boxes,
// areas holding fields, heights and placing, drawn on a canvas that records what it was asked.

#include "PrintTestSupport.h"
#include "datamodel/Registrations.h"
#include "foundation/Registries.h"
#include "foundation/Services.h"
#include "platform/PException.h"
#include "print/LineObjects.h"
#include "print/TaxForm.h"
#include "support/StandIns.h"

namespace {

// Records the tax-form operations in device pixels of 1200 ppi.
class TFormCanvas : public TRecordingCanvas {
public:
  // The side mask comes first, so an entry reads like "21 x,y WxH". The last two arguments are
  // dropped, which means no expectation in these tests covers them.
  void DrawFrame(int x, int y, int width, int height, quint8 sides, qint64, qint64) override {
    Frames.append(QStringLiteral("%1 %2,%3 %4x%5").arg(sides).arg(x).arg(y).arg(width).arg(height));
  }
  void DrawCross(int x, int y, int width, int height) override {
    Crosses.append(QStringLiteral("%1,%2 %3x%4").arg(x).arg(y).arg(width).arg(height));
  }
  void FillShadedRect(int x, int y, int width, int height, quint8 style) override {
    Shaded.append(QStringLiteral("%1 %2,%3 %4x%5").arg(style).arg(x).arg(y).arg(width).arg(height));
  }
  // Only position and length are kept. The thickness of a line therefore has to be checked through
  // PenWidth() and through the height at which the line is drawn.
  void DrawHorzLine(int x, int y, int length) override {
    Lines.append(QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(length));
  }
  QStringList Frames;
  QStringList Crosses;
  QStringList Shaded;
  QStringList Lines;
};

// Fixture that gives the inherited manager the print object classes and lets it draw on a
// recording canvas. The lists in target grow until a test clears them, so tests that loop over
// cases empty the ones they read. standIns is declared after classes and so is destroyed before
// the object it was given a pointer to.
class TaxFormTest : public PrintTest {
protected:
  TaxFormTest() {
    standIns.Install<IPrintObjectClasses>(&classes);
    manager.SetPrintObjects(&registry);
    RegisterPrintObjectClasses(&registry);
  }
  // Builds an object from the inside of a JSON object, without the outer braces, and appends it to
  // the report body. The raw pointer is taken before the move because made is null afterwards;
  // ownership goes to the manager.
  template <class T>
  T* Add(const QString& members) {
    std::unique_ptr<T> made = Make<T>(members);
    T* field = made.get();
    manager.AddBodyObject(std::move(made));
    return field;
  }
  // Lays out and draws page 1 on the recording canvas.
  void Draw() {
    manager.LayoutPages();
    // The recording canvas is set only once the layout is done, and measuring is put back
    // afterwards, so a later LayoutPages() does not run against target.
    manager.TargetCanvas = &target;
    manager.DrawPage(1);
    manager.TargetCanvas = &measuring;
  }
  // Expected pixels go through the canvas's own conversion, so they are rounded as the drawn ones
  // are. Convert a whole position, not its parts: 6 mm is about 283.46 pixels at 1200 ppi, and
  // adding up rounded steps would drift.
  int Px(qint64 units) { return target.UnitsToPixelsX(units); }
  int Py(qint64 units) { return target.UnitsToPixelsY(units); }

  TPrintObjectClasses classes;
  StandIns standIns;
  TRTTIObjectList registry;
  TFormCanvas target;
};

TEST_F(TaxFormTest, NumbersRunThroughThePrintSkippingFieldsWithoutThem) {
  auto* a = Add<TPrintPitEditObject>(R"("name":"a","title":"Nazwisko","min_height":10)");
  auto* b = Add<TPrintPitEditObject>(
      R"("name":"b","title":"PESEL","min_height":10,"auto_number_off":true)");
  // A numbered check field shows "2." without the trailing blank that the edit fields have. The
  // text field after it has no number and uses none up, so the last field gets 3.
  auto* c =
      Add<TPrintPitCheckObject>(R"("name":"c","title":"Cel","min_height":10,"text_value":"1",)"
                                R"("checkbox_position":[{"pos_x":5,"pos_y":8,"text":"A",)"
                                R"("field_value":"1"}])");
  auto* d = Add<TPrintPitTextObject>(R"("name":"d","title":"Uwagi","min_height":10)");
  auto* e = Add<TPrintPitEditObject>(R"("name":"e","title":"Imię","min_height":10)");
  // The second pass shows that each layout starts counting afresh; a counter that ran on would
  // give the first field "4. ".
  for (int pass = 0; pass < 2; ++pass) {
    manager.LayoutPages();
    EXPECT_EQ(QStringList({a->NumberText(), b->NumberText(), c->NumberText(), d->NumberText(),
                           e->NumberText()}),
              QStringList({"1. ", "", "2.", "", "3. "}))
        << "pass " << pass;
  }
  // Entries read as name, top+height in millimetres, and "~" is the room left on the page. The
  // body is 273 mm high, so five fields of 10 leave 223.
  EXPECT_EQ(Pages(), "a 0+10, b 10+10, c 20+10, d 30+10, e 40+10, ~ 50+223");
}

TEST_F(TaxFormTest, BoxesShowOneCharacterEachCutToTheirCountAndCombsLikewise) {
  struct Case {
    const char* value;
    int style;
    // One entry for each of the three boxes: a longer value is cut ("12345" gives 1, 2, 3) and a
    // shorter one is filled up with blanks, which are drawn as texts too.
    QStringList shown;
  } cases[] = {
      {"12345", 177, {"1", "2", "3"}},
      {"7", 177, {"7", " ", " "}},
      {"AB", 176, {"A", "B", " "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Without this the field of the previous case would stay first in the body, and Item(0) below
    // would be its piece.
    manager.ClearObjectLists();
    target.Texts.clear();
    target.Places.clear();
    Add<TPrintPitEditObject>(
        QStringLiteral(R"("name":"k","title":"","auto_number_off":true,"min_height":12,)"
                       R"("text_value":"%1","frame_data_count":3,"frame_data_width":5,)"
                       R"("frame_data_space_between":1,"frame_data_space_left":2,)"
                       R"("frame_data_space_top":4,"id_sys_const_list-frame_data":%2)")
            .arg(QString::fromUtf8(c.value))
            .arg(c.style));
    Draw();
    TPageObjectAbs* piece = manager.Pages().GetPage(1)->BodyObjects().Item(0);
    ASSERT_NE(piece, nullptr);
    ASSERT_EQ(target.Texts.size(), 3);
    EXPECT_EQ(target.Texts, c.shown);
    // Boxes 5 mm wide with 1 mm between them, from 2 mm in; combs stand on the line 4 mm down.
    const qint64 x0 = piece->Left + 20000;
    // With style 177 the character's place is 4 mm below the top of the piece. With 176 the 5 mm
    // of the box are taken off, so 40000 - 50000 puts it 1 mm above the top.
    const qint64 y = c.style == 177 ? piece->Top + 40000 : piece->Top + 40000 - 50000;
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(target.Places[k],
                QStringLiteral("%1 %2,%3").arg(c.shown[k]).arg(Px(x0 + k * 60000)).arg(Py(y)));
  }
}

TEST_F(TaxFormTest, CheckBoxesAreTickedByTheWholeNumberOfTheValue) {
  struct Case {
    const char* value;
    // One flag per box, in the order of checkbox_position. "9" matches no field_value and leaves
    // all three empty without an error, while the blank in " 3" does not stop it from ticking the
    // third.
    QList<bool> checked;
  } cases[] = {
      {"2", {false, true, false}}, {"9", {false, false, false}}, {" 3", {false, false, true}}};
  const QString boxes = QStringLiteral(
      R"("checkbox_position":[{"pos_x":5,"pos_y":8,"text":"kawaler","field_value":"1"},)"
      R"({"pos_x":35,"pos_y":8,"text":"żonaty","field_value":"2"},)"
      R"({"pos_x":65,"pos_y":8,"text":"wdowiec","field_value":"3"}])");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    manager.ClearObjectLists();
    target.Crosses.clear();
    target.Frames.clear();
    auto* field = Add<TPrintPitCheckObject>(
        QStringLiteral(R"("name":"s","title":"Stan cywilny","min_height":12,"text_value":"%1",)")
            .arg(QString::fromUtf8(c.value)) +
        boxes);
    Draw();
    QList<bool> checked;
    for (const TCheckItem& item : field->Items()) checked.append(item.check->Checked);
    EXPECT_EQ(checked, c.checked);
    EXPECT_EQ(field->Items()[1].label, QStringLiteral("żonaty"));
    // The field's frame, then a square of 3 mm for each box whose bottom is at pos_y.
    TPageObjectAbs* piece = manager.Pages().GetPage(1)->BodyObjects().Item(0);
    // One frame for the field and one for each of the three boxes. The order matters below, where
    // index 2 is the second box.
    ASSERT_EQ(target.Frames.size(), 4);
    // The second box has pos_x 35 and pos_y 8. As pos_y is its bottom, its top lies at 80000 -
    // 30000 = 50000, which is 5 mm below the top of the piece.
    EXPECT_EQ(target.Frames[2], QStringLiteral("21 %1,%2 %3x%4")
                                    .arg(Px(piece->Left + 350000))
                                    .arg(Py(piece->Top + 80000 - 30000))
                                    .arg(Px(30000))
                                    .arg(Py(30000)));
    // A cross is drawn for a ticked box only, so "9" leaves the list empty.
    EXPECT_EQ(target.Crosses.size(), c.checked.count(true));
  }
}

TEST_F(TaxFormTest, ACheckValueThatIsNoWholeNumberAbandonsThePrint) {
  Add<TPrintPitCheckObject>(
      R"("name":"s","min_height":12,"text_value":"tak",)"
      R"("checkbox_position":[{"pos_x":5,"pos_y":8,"text":"A","field_value":"1"}])");
  // The field itself is created outside the expectation, so reading "tak" must succeed and the
  // error must come from the layout. A number that fits no box is no error, as the "9" of the test
  // above shows.
  EXPECT_THROW(manager.LayoutPages(), EConvertError);
}

TEST_F(TaxFormTest, AFieldWithoutTitleAlignsItsValueRightUnlessTheComponentSaysOtherwise) {
  struct Case {
    const char* members;
    // An empty title turns the value to the right, but an alignment given in the component wins
    // over that: 60 gives haCenter although the title is empty too. The title's own alignment
    // stays left in each case.
    THorizontalAlign align;
  } cases[] = {
      {R"("title":"Kwota")", THorizontalAlign::haNone},
      {R"("title":"")", THorizontalAlign::haRight},
      {R"("title":"","id_sys_const_list-horizontal_align":60)", THorizontalAlign::haCenter},
  };
  for (const Case& c : cases) {
    auto field = Make<TPrintPitEditObject>(QString::fromUtf8(c.members));
    EXPECT_EQ(field->ValueHorizontalAlign(), c.align) << c.members;
    EXPECT_EQ(field->TitleHorizontalAlign(), THorizontalAlign::haLeft);
  }
}

TEST_F(TaxFormTest, FieldsTakeTheirHeightOrGrowToTheirValueAndMoveWholeToTheNextPage) {
  Add<TPrintPitEditObject>(R"("name":"A","title":"Adres","min_height":100)");
  auto* grown =
      Add<TPrintPitEditObject>(R"("name":"G","title":"Adres","text_value":"ul. Długa 5")");
  // The doubled backslashes leave the escapes for the JSON reader, which turns them into a line
  // break, so the value takes two lines.
  auto* twoLines = Add<TPrintPitEditObject>(
      "\"name\":\"T\",\"title\":\"Adres\",\"text_value\":\"ul. Długa "
      "5\\r\\n00-950 Warszawa\"");
  // A field taller than an empty page is placed cut, once, and the report goes on.
  Add<TPrintPitTextObject>(R"("name":"H","title":"Załącznik","min_height":300)");
  manager.LayoutPages();
  // Heights that follow from the text are read back rather than written as constants. Only their
  // order is fixed here: above zero, and two lines higher than one.
  const qint64 one = grown->GetHeight();
  const qint64 two = twoLines->GetHeight();
  EXPECT_GT(one, 0);
  EXPECT_GT(two, one);
  // The grown fields take their room: the next one starts below them.
  EXPECT_EQ(Pages(),
            QStringLiteral("A 0+100, G 100+%1, T %2+%3, ~ %4+%5 / H! 0+273")
                .arg(Millimetres(one), Millimetres(1000000 + one), Millimetres(two),
                     Millimetres(1000000 + one + two), Millimetres(2730000 - 1000000 - one - two)));
}

TEST_F(TaxFormTest, AnAreaStacksItsFieldsInsideItsFrameAndAFrameBelowLeavesAMillimetre) {
  auto* area = Add<TPrintPitAreaObject>(
      R"("name":"R","title":"Dane podatnika","text_prefix":"B.","space_left":3,"space_top":2,)"
      R"("id_sys_const_list-frame":179,"components":[)"
      R"({"name":"p1","id_sys_const_list-print_component_type":"168","title":"Nazwisko","min_height":10},)"
      R"({"name":"p2","id_sys_const_list-print_component_type":"168","title":"Imię","min_height":12}]})");
  // The area shows its prefix instead of a number and uses none up. Its two fields take 1 and 2,
  // so the field after it continues with 3.
  auto* after = Add<TPrintPitEditObject>(R"("name":"N","title":"NIP","min_height":10)");
  Draw();
  EXPECT_EQ(area->NumberText(), QStringLiteral("B."));
  ASSERT_EQ(area->GetChildren().Count(), 2);
  EXPECT_EQ(static_cast<TPrintPitObject*>(area->GetChildren().Item(0))->NumberText(), "1. ");
  EXPECT_EQ(static_cast<TPrintPitObject*>(area->GetChildren().Item(1))->NumberText(), "2. ");
  EXPECT_EQ(after->NumberText(), QStringLiteral("3. "));
  // 2 mm inset and both fields: 24 mm; the next field starts 1 mm below the area.
  EXPECT_EQ(Pages(), "R 0+24, N 25+10, ~ 35+239");
  TPageObjectAbs* piece = manager.Pages().GetPage(1)->BodyObjects().Item(0);
  ASSERT_EQ(piece->GetChildren().Count(), 2);
  EXPECT_EQ(piece->GetChildren().Item(0)->Top, piece->Top + 20000);
  // The second field starts below the inset and the first field: 20000 + 100000. Both offsets are
  // relative to the area's piece, not to the page.
  EXPECT_EQ(piece->GetChildren().Item(1)->Top, piece->Top + 120000);
  EXPECT_EQ(piece->GetChildren().Item(1)->Left, piece->Left + 30000);
  // The area's own frame is recorded ahead of those of its fields, so it is found at index 0.
  EXPECT_EQ(target.Frames[0], QStringLiteral("20 %1,%2 %3x%4")
                                  .arg(Px(piece->Left))
                                  .arg(Py(piece->Top))
                                  .arg(Px(piece->Width))
                                  .arg(Py(240000)));
}

TEST_F(TaxFormTest, ALineIsDrawnMidwayOrAsABarOfItsBackgroundAndMovesWholeWhenItDoesNotFit) {
  struct Case {
    const char* members;
    const char* pages;
    // In units of 10000 to the millimetre. The first case gives neither value and so pins the
    // defaults: 2 mm of height and a pen of 0.4 mm.
    qint64 height, pen;
    bool shaded;
  } cases[] = {
      {R"("name":"L")", "B 0+270, L 270+2, ~ 272+1", 20000, 4000, false},
      {R"("name":"L","min_height":5,"pen_width":1)", "B 0+270, ~ 270+3 / L 0+5, ~ 5+268", 50000,
       10000, false},
      {R"("name":"L","min_height":3,"pen_width":2,"id_sys_const_list-print_background_type":145)",
       "B 0+270, L 270+3", 30000, 20000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    manager.ClearObjectLists();
    target.Lines.clear();
    target.Shaded.clear();
    // Leaves 3 mm of the 273. The default 2 mm fit with 1 to spare, 5 mm go to page 2, and 3 mm
    // fill the page exactly, so no "~" follows.
    manager.AddBodyObject(Block("B", 270));
    auto* line = Add<TPrintLineObject>(QString::fromUtf8(c.members));
    manager.LayoutPages();
    EXPECT_EQ(Pages(), QLatin1String(c.pages));
    EXPECT_EQ(line->GetHeight(), c.height);
    EXPECT_EQ(line->PenWidth(), c.pen);
    TPageObjectAbs* piece = nullptr;
    int page = 0;
    // The piece is looked up by the object it came from, since the line may stand on either page.
    // Its page number is kept because Draw() handles page 1 only.
    for (int n = 1; n <= manager.PageCount() && !piece; ++n)
      for (const auto& item : manager.Pages().GetPage(n)->BodyObjects())
        if (item->PrintObject == line) piece = item.get(), page = n;
    ASSERT_NE(piece, nullptr);
    manager.TargetCanvas = &target;
    manager.DrawPage(page);
    manager.TargetCanvas = &measuring;
    // Top edge of the stroke when it is centred in the height: for the defaults (20000 - 4000) / 2
    // = 8000, for the bar (30000 - 20000) / 2 = 5000.
    const qint64 y = piece->Top + (c.height - c.pen) / 2;
    if (c.shaded) {
      // Exactly one of the two operations may happen, so the other list has to be empty. The bar
      // is as high as the pen, not as the whole line object.
      EXPECT_TRUE(target.Lines.isEmpty());
      EXPECT_EQ(target.Shaded, QStringList({QStringLiteral("3 %1,%2 %3x%4")
                                                .arg(Px(piece->Left))
                                                .arg(Py(y))
                                                .arg(Px(piece->Width))
                                                .arg(Py(c.pen))}));
    } else {
      EXPECT_TRUE(target.Shaded.isEmpty());
      EXPECT_EQ(
          target.Lines,
          QStringList(
              {QStringLiteral("%1,%2 %3").arg(Px(piece->Left)).arg(Py(y)).arg(Px(piece->Width))}));
    }
  }
}

}  // namespace
