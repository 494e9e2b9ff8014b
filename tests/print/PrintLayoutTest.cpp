// Paper and units, page numbering by sections, and the print manager's layout of pages as a
// table of cases: objects and room in, pages with each piece's top and height out.

#include <functional>

#include "PrintTestSupport.h"
#include "datamodel/SystemConstMappers.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/Registries.h"
#include "foundation/Services.h"
#include "print/GridObjects.h"
#include "print/TableObjects.h"
#include "support/StandIns.h"

// One millimetre is 10000 units. 0.00016 mm is 1.6 units and becomes 2, while 0.00005 mm, half a
// unit, gives 0. Negative lengths keep their sign.
TEST(PrintUnitsTest, MillimetresBecomeTenThousandthsRoundedToTheNearest) {
  struct TCase {
    double millimetres;
    qint64 units;
  } cases[] = {{10, 100000}, {12.5, 125000},  {0.2, 2000},   {0.00005, 0},
               {0.00016, 2}, {-3.25, -32500}, {210, 2100000}};
  for (const TCase& c : cases)
    EXPECT_EQ(MillimetresToUnits(c.millimetres), c.units) << c.millimetres;
}

// An effective margin is what remains of the margin beyond the device's unprintable offset: 100000
// - 50000 = 50000. The body loses the larger of margin and offset on each side, so with margins of
// 100000 the width is 2100000 - 200000 = 1900000, and with margins of 30000 it is 2100000 - 100000
// = 2000000.
TEST(PrintUnitsTest, PaperGivesEffectiveMarginsAndTheBody) {
  struct TCase {
    qint64 margin, offset;
    qint64 effective, bodyWidth, bodyHeight;
  } cases[] = {
      // A4 with 10 mm margins on a device with 5 mm offsets.
      {100000, 50000, 50000, 1900000, 2770000},
      // Margins inside the unprintable strip: 0, never negative.
      {30000, 50000, 0, 2000000, 2870000},
      // Margins larger than the paper: the body falls back to the printable area of A4.
      {20000000, 50000, 19950000, 2000000, 2870000},
  };
  for (const TCase& c : cases) {
    TPaperDim paper;
    // All four sides get the same margin and offset, so one expected value serves for every
    // effective margin.
    paper.TopMargin = paper.LeftMargin = paper.BottomMargin = paper.RightMargin = c.margin;
    paper.TopOffset = paper.LeftOffset = paper.BottomOffset = paper.RightOffset = c.offset;
    SCOPED_TRACE(c.margin);
    EXPECT_EQ(paper.EffectiveTopMargin(), c.effective);
    EXPECT_EQ(paper.EffectiveLeftMargin(), c.effective);
    EXPECT_EQ(paper.EffectiveBottomMargin(), c.effective);
    EXPECT_EQ(paper.EffectiveRightMargin(), c.effective);
    EXPECT_EQ(paper.BodyWidth(), c.bodyWidth);
    EXPECT_EQ(paper.BodyHeight(), c.bodyHeight);
  }
}

// A reset point is the last page of its section. With points 3 and 5 on seven pages the sections
// are 1 to 3, 4 to 5 and 6 to 7; the last one runs to the end without a point of its own.
TEST(PrintNumberingTest, SectionsRestartAfterTheirResetPoints) {
  struct TCase {
    QList<int> resets;
    int pages;
    // For each page, its number within the section and the page count of that section.
    const char* shown;
  } cases[] = {
      {{3, 5}, 7, "1/3 2/3 3/3 1/2 2/2 1/2 2/2"},
      {{}, 4, "1/4 2/4 3/4 4/4"},
      {{3}, 5, "1/3 2/3 3/3 1/2 2/2"},
      {{1}, 2, "1/1 1/1"},
  };
  for (const TCase& c : cases) {
    TPageList pages;
    for (int n = 1; n <= c.pages; ++n) pages.Add(std::make_unique<TPage>(n, nullptr));
    for (int point : c.resets) pages.AddResetPoint(point);
    QStringList shown;
    for (int n = 1; n <= c.pages; ++n)
      shown.append(QString::number(pages.SectionPageNumber(n)) + u'/' +
                   QString::number(pages.SectionPageCount(n)));
    EXPECT_EQ(shown.join(u' '), QLatin1String(c.shown));
    // Pages are numbered from 1, and a number outside the list gives null instead of an error.
    EXPECT_EQ(pages.GetPage(0), nullptr);
    EXPECT_EQ(pages.GetPage(c.pages + 1), nullptr);
  }
}

// The maximum is applied last. An offered 10 mm is raised to the minimum of 50 and then lowered to
// the maximum of 40. A maximum of 0 means that there is none, so the offered width stays.
TEST_F(PrintTest, WidthsAreClampedByTheDefinitionAndAMaximumBelowTheMinimumWins) {
  struct TCase {
    const char* members;
    qint64 available, width;
  } cases[] = {
      {R"("min_width":50,"max_width":40)", 1900000, 400000},
      {R"("min_width":50,"max_width":40)", 100000, 400000},
      {R"("min_width":50)", 100000, 500000},
      {R"("max_width":75)", 1900000, 750000},
      {R"("max_width":0)", 1900000, 1900000},
  };
  for (const TCase& c : cases) {
    auto block = Make<TBlockObject>(QString::fromUtf8(c.members));
    block->SetWidth(c.available);
    EXPECT_EQ(block->Width(), c.width) << c.members;
    // Clamping does not touch the offered width, which can still be read.
    EXPECT_EQ(block->AvailableWidth(), c.available);
  }
}

namespace {

QString KindKey(TPrintComponentKind kind) {
  QString key;
  GetPrintComponentTypeId(kind, key);
  return key;
}

}  // namespace

// The default A4 body is 277 mm; the footer reserve without default footers is 4 mm, so the
// flow has 273 mm a page.
TEST_F(PrintTest, PagesAreLaidOutAsTheObjectsAndTheRoomDemand) {
  struct TCase {
    const char* name;
    // Fills an empty manager; the objects are handed over to it, in the order in which they are to
    // flow.
    std::function<void(PrintTest&)> fill;
    // Each piece is its name, top and height in millimetres. A slash parts the pages, "~" is free
    // room, and "!" marks a piece that was cut.
    const char* pages;
  } cases[] = {
      {"blocks flow and move whole to the next page",
       [](PrintTest& t) {
         // A and B leave 73 mm, too little for C, which is not split.
         t.manager.AddBodyObject(t.Block("A", 100));
         t.manager.AddBodyObject(t.Block("B", 100));
         t.manager.AddBodyObject(t.Block("C", 100));
       },
       "A 0+100, B 100+100, ~ 200+73 / C 0+100, ~ 100+173"},
      {"a repeated object stands at its place on page 1 and at the top of later pages",
       [](PrintTest& t) {
         // B needs 100 of the 43 mm left. On the second page H comes first and B follows at 10 mm;
         // T is not repeated.
         t.manager.AddBodyObject(t.Block("T", 20));
         t.manager.AddBodyObject(t.Block("H", 10, true));
         t.manager.AddBodyObject(t.Block("A", 200));
         t.manager.AddBodyObject(t.Block("B", 100));
       },
       "T 0+20, H 20+10, A 30+200, ~ 230+43 / H 0+10, B 10+100, ~ 110+163"},
      {"a space of 30 mm with 12 mm left takes those 12 mm and the next object starts a page",
       [](PrintTest& t) {
         // The 18 mm of the space that did not fit are dropped, not carried over, so B stands at
         // the very top.
         t.manager.AddBodyObject(t.Block("A", 261));
         t.manager.AddBodyObject(t.Make<TPrintSpaceObject>(R"("name":"S","min_height":30)"));
         t.manager.AddBodyObject(t.Block("B", 10));
       },
       "A 0+261, S 261+12 / B 0+10, ~ 10+263"},
      {"a default footer of 6 mm keeps 10 mm free at the bottom of every page",
       [](PrintTest& t) {
         // The 6 mm footer and the 4 mm reserve leave 277 - 10 = 267 mm for the flow. B would need
         // 270 with A, so it moves on, and F stands at 267 on both pages.
         t.manager.AddDefaultFooterObject(t.Block("F", 6));
         t.manager.AddBodyObject(t.Block("A", 200));
         t.manager.AddBodyObject(t.Block("B", 70));
       },
       "A 0+200, ~ 200+67, F 267+6 / B 0+70, ~ 70+197, F 267+6"},
      {"a footer of 20 mm with 50 mm left ends exactly at the bottom of the flow",
       [](PrintTest& t) {
         // The free room goes before the footer, not after it: 273 - 20 = 253 is its top.
         t.manager.AddBodyObject(t.Block("A", 223));
         t.manager.AddFooterObject(t.Block("Z", 20));
       },
       "A 0+223, ~ 223+30, Z 253+20"},
      {"a footer that does not fit goes to a new last page",
       [](PrintTest& t) {
         // Only 10 mm are left for a 20 mm footer. The new page has nothing else on it, and the
         // footer still stands at its bottom.
         t.manager.AddBodyObject(t.Block("A", 263));
         t.manager.AddFooterObject(t.Block("Z", 20));
       },
       "A 0+263, ~ 263+10 / ~ 0+253, Z 253+20"},
      {"a footer on every page ends each page's flow and the last page once",
       [](PrintTest& t) {
         // On a page that is not the last, Z follows the flow directly, at 200 mm. On the last
         // page it goes to the bottom, at 263, and is not placed a second time.
         t.manager.AddBodyObject(t.Block("A", 200));
         t.manager.AddBodyObject(t.Block("B", 100));
         t.manager.AddFooterObject(t.Block("Z", 10, true));
       },
       "A 0+200, Z 200+10, ~ 210+63 / B 0+100, ~ 100+163, Z 263+10"},
      {"a hidden component takes no room and breaks no page",
       [](PrintTest& t) {
         // Were X laid out, its 100 mm would not fit into the 73 mm left and B would follow on a
         // later page. B beside A shows that X counts for nothing.
         t.manager.AddBodyObject(t.Block("A", 200));
         t.manager.AddBodyObject(
             t.Make<TBlockObject>(R"("name":"X","visible":[{"id_sys_script":5}])",
                                  std::make_unique<TBlockObject>(Mm(100))));
         t.manager.AddBodyObject(t.Block("B", 70));
       },
       "A 0+200, B 200+70, ~ 270+3"},
      {"an object higher than an empty page is cut at the body's bottom and the report ends",
       [](PrintTest& t) {
         // Moving A to another page could not help, as none is higher than 273 mm. The last 27 mm
         // are not printed on the next page, which starts with B.
         t.manager.AddBodyObject(t.Block("A", 300));
         t.manager.AddBodyObject(t.Block("B", 10));
       },
       "A! 0+273 / B 0+10, ~ 10+263"},
      {"repeated headers that leave no room cut the object on the next page",
       [](PrintTest& t) {
         // After H each page offers the same 73 mm, so moving A on again would repeat without end.
         // It is cut on the second page instead.
         t.manager.AddBodyObject(t.Block("H", 200, true));
         t.manager.AddBodyObject(t.Block("A", 100));
       },
       "H 0+200, ~ 200+73 / H 0+200, A! 200+73"},
      {"a page break fills the page and the next object opens a new one",
       [](PrintTest& t) {
         // The break is an ordinary piece that takes all the room left, 273 - 50 = 223 mm, so B
         // finds none on this page.
         t.manager.AddBodyObject(t.Block("A", 50));
         t.manager.AddBodyObject(t.Make<TPrintNewPageObject>(R"("name":"N")"));
         t.manager.AddBodyObject(t.Block("B", 50));
       },
       "A 0+50, N 50+223 / B 0+50, ~ 50+223"},
      {"an empty text prints its components_if_empty in its place",
       [](PrintTest& t) {
         // The text keeps its place with a height of 0, and its substitute E takes 7 mm from the
         // same top, so B starts at 7.
         t.manager.AddBodyObject(t.Make<TPrintTextObject>(
             QStringLiteral(R"("name":"T","text_value":"","components_if_empty":[)"
                            R"({"name":"E","id_sys_const_list-print_component_type":"%1",)"
                            R"("min_height":7}])")
                 .arg(KindKey(TPrintComponentKind::pcSpace))));
         t.manager.AddBodyObject(t.Block("B", 10));
       },
       "T 0+0, E 0+7, B 7+10, ~ 17+256"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    manager.ClearObjectLists();
    c.fill(*this);
    manager.LayoutPages();
    EXPECT_EQ(Pages(), QLatin1String(c.pages));
    // A second pass (preview, then print) gives the same pages.
    manager.LayoutPages();
    EXPECT_EQ(Pages(), QLatin1String(c.pages));
  }
}

// No two neighbouring blocks fit into 273 mm together, so each has a page of its own. The break
// after C stands on page 3 and ends the first section there; D and E form the second.
TEST_F(PrintTest, AForcedBreakThatRestartsTheCounterMakesSectionsOfPages) {
  manager.AddBodyObject(Block("A", 200));
  manager.AddBodyObject(Block("B", 200));
  manager.AddBodyObject(Block("C", 100));
  manager.AddBodyObject(Make<TPrintNewPageObject>(R"("name":"N","reset_page_counter":true)"));
  manager.AddBodyObject(Block("D", 200));
  manager.AddBodyObject(Block("E", 200));
  manager.LayoutPages();
  // The numbers below are read for five pages, so a wrong count stops the test here.
  ASSERT_EQ(manager.PageCount(), 5);
  QStringList shown;
  for (int n = 1; n <= 5; ++n)
    shown.append(QString::number(manager.SectionPageNumber(n)) + u'/' +
                 QString::number(manager.SectionPageCount(n)));
  EXPECT_EQ(shown.join(u' '), QStringLiteral("1/3 2/3 3/3 1/2 2/2"));
}

TEST_F(PrintTest, AnEndlessReportStopsWithAnErrorInsteadOfOpeningPagesForever) {
  // Every page is fresh and takes one tiny piece: the pass would never end without its limit.
  class TEndless : public TBlockObject {
  public:
    // The height is a single unit, a ten-thousandth of a millimetre, so the piece fits on every
    // page and is never stopped for lack of room.
    TEndless() : TBlockObject(1) {}
    void PlaceOnPage(TPage* page, bool& done, bool positioned) override {
      TBlockObject::PlaceOnPage(page, done, positioned);
      // The base class has placed the piece; reporting it as unfinished makes the manager go on
      // with it on another page.
      done = false;
    }
  };
  manager.AddBodyObject(Make<TEndless>(R"("name":"X")", std::make_unique<TEndless>()));
  EXPECT_THROW(manager.LayoutPages(), PException);
  // The pages made before the error stay in the list, and their number is exactly the limit.
  EXPECT_EQ(manager.PageCount(), TPrintManager::kMaxPages);
}

TEST_F(PrintTest, PositionedObjectsStandAtPaperCoordinatesAndAPageBreakMovesTheRestOn) {
  // Two blocks of 200 mm give the report its two pages. Positioned objects are spread over the
  // pages that the body has made and add none of their own.
  manager.AddBodyObject(Block("A", 200));
  manager.AddBodyObject(Block("B", 200));
  manager.AddPositionedObject(
      Make<TBlockObject>(R"("name":"P","xmm":20,"ymm":30)", std::make_unique<TBlockObject>(Mm(5))));
  // Among positioned objects a break takes no room; it only sends those after it to the next page.
  manager.AddPositionedObject(Make<TPrintNewPageObject>(R"("name":"N")"));
  manager.AddPositionedObject(
      Make<TBlockObject>(R"("name":"Q","xmm":40,"ymm":50)", std::make_unique<TBlockObject>(Mm(5))));
  manager.AddPositionedObject(Make<TPrintNewPageObject>(R"("name":"M")"));
  // No third page: what would go there is dropped.
  manager.AddPositionedObject(
      Make<TBlockObject>(R"("name":"R")", std::make_unique<TBlockObject>(Mm(5))));
  manager.LayoutPages();
  ASSERT_EQ(manager.PageCount(), 2);
  // Names the positioned pieces of a page in the order they were placed, with their x and y in
  // millimetres. A break is listed too, at 0,0, since its definition has no coordinates.
  auto names = [&](int n) {
    QStringList placed;
    for (const auto& piece : manager.Pages().GetPage(n)->PositionedObjects())
      placed.append(piece->PrintObject->Definition()->Name + u' ' + Millimetres(piece->PositionX) +
                    u',' + Millimetres(piece->PositionY));
    return placed.join(QStringLiteral(", "));
  };
  EXPECT_EQ(names(1), QStringLiteral("P 20,30, N 0,0"));
  EXPECT_EQ(names(2), QStringLiteral("Q 40,50, M 0,0"));
}

// The path is followed from the root: the parent's entry first, then the component's name inside
// it. The search goes no deeper by itself, so "total" without its parent, or under another one, is
// not found. The text "true" hides a component just as the JSON value does.
TEST_F(PrintTest, UserOverridesAreFoundByTheComponentsNamePath) {
  std::unique_ptr<TJsonValue> overrides = std::make_unique<TJsonValue>();
  ASSERT_TRUE(TJsonParser::Parse(
      QStringLiteral(R"({"components":{"summary":{"not_visible":false,"components":{)"
                     R"("total":{"new_text":"Razem do zapłaty"}},"note":{"not_visible":true}},)"
                     R"("Stopka":{"not_visible":"true"}}})"),
      overrides.get()));
  manager.SetOverrides(std::move(overrides));
  struct TCase {
    const char* name;
    const char* parent;
    // Whether an entry exists, and whether the component is then shown. Without an entry a
    // component stays visible.
    bool found, visible;
    // The new text; empty when the overrides give none, whether or not an entry was found.
    const char* text;
  } cases[] = {
      {"total", "summary", true, true, "Razem do zapłaty"},
      // Beside the entry's own members, not inside its "components".
      {"note", "summary", true, false, ""},
      {"Stopka", "", true, false, ""},
      {"summary", "", true, true, ""},
      {"total", "", false, true, ""},
      {"total", "other", false, true, ""},
      {" ", "", false, true, ""},
  };
  for (const TCase& c : cases) {
    TReportComponentData* row =
        Row(QStringLiteral("\"name\":\"%1\",\"text_value\":\"Suma\"").arg(QLatin1String(c.name)));
    // Both start with values that a missing override must not leave behind, so the cases not found
    // prove that the call sets visible to true and empties the text.
    bool visible = false;
    QString text = QStringLiteral("x");
    SCOPED_TRACE(
        QStringLiteral("%1/%2").arg(QLatin1String(c.parent), QLatin1String(c.name)).toStdString());
    EXPECT_EQ(manager.ApplyUserOverride(row, QString::fromUtf8(c.parent), visible, text), c.found);
    EXPECT_EQ(visible, c.visible);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
    // The row itself keeps its text: overrides go into a copy.
    EXPECT_EQ(row->TextValue, QStringLiteral("Suma"));
  }
}

// The library registers its classes under the server's component types, and objects are then
// created by such a key. Five of the keys are checked for the class they give, among them 58 for a
// plain table and 143 for a grouped one.
TEST(PrintRegistryTest, TheLibraryOffersItsClassesForTheRegistrationKeys) {
  TPrintObjectClasses classes;
  StandIns standIns;
  standIns.Install<IPrintObjectClasses>(&classes);
  TRTTIObjectList registry;
  const QStringList keys = RegisterPrintObjectClasses(&registry);
  EXPECT_EQ(keys, QStringList({"54", "55", "56", "57", "58", "70", "91", "143", "167", "168", "173",
                               "174", "271", "274"}));
  EXPECT_NE(dynamic_cast<TPrintTextObject*>(CreatePrintObject(&registry, "54").get()), nullptr);
  EXPECT_NE(dynamic_cast<TPrintImageObject*>(CreatePrintObject(&registry, "271").get()), nullptr);
  EXPECT_NE(dynamic_cast<TPrintFrameObject*>(CreatePrintObject(&registry, "91").get()), nullptr);
  EXPECT_NE(dynamic_cast<TPrintTableObject*>(CreatePrintObject(&registry, "58").get()), nullptr);
  EXPECT_NE(dynamic_cast<TPrintGroupGridObject*>(CreatePrintObject(&registry, "143").get()),
            nullptr);
  // A key that was not registered gives null, so a caller has to check the result.
  EXPECT_EQ(CreatePrintObject(&registry, "59"), nullptr);
}

// Each name has its own counter, so "kp" starts at 1 although "fv" has reached 2. A new layout
// pass sets them back, which gives a second pass the same document numbers as the first.
TEST_F(PrintTest, CountersRestartAtOneInEveryPassAndTextVariablesReachThem) {
  manager.AddBodyObject(Block("A", 10));
  manager.LayoutPages();
  EXPECT_EQ(manager.NextDocumentNumber(QStringLiteral("fv")), QStringLiteral("1"));
  EXPECT_EQ(manager.NextDocumentNumber(QStringLiteral("fv")), QStringLiteral("2"));
  EXPECT_EQ(manager.NextDocumentNumber(QStringLiteral("kp")), QStringLiteral("1"));
  // Text variables see the print manager only as an object of their context.
  auto* numbering = dynamic_cast<TDocumentNumbering*>(static_cast<TPObject*>(&manager));
  ASSERT_NE(numbering, nullptr);
  // The interface gives 3, the number after the two taken from the manager itself: both ways use
  // the same counter.
  EXPECT_EQ(numbering->NextDocumentNumber(QStringLiteral("fv")), 3);
  manager.LayoutPages();
  EXPECT_EQ(manager.NextDocumentNumber(QStringLiteral("fv")), QStringLiteral("1"));
}
