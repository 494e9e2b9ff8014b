// The start desktop's tiles: icon keys, the grid's cells, the tile's areas and picture size, and
// a click running the tile's action.

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

#include "datamodel/DataModelServices.h"
#include "datamodel/SysTables.h"
#include "shell/BrowseManager.h"
#include "shell/StartDesktop.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"

namespace {

// Index 0 is the answer for empty and unknown keys, -1 belongs to "ue", and 1 to 8 are the
// subjects. Case and outer blanks do not count, while an inner blank does: "u e" gives 0. A known
// word at the start is not enough either, as "dokumenty sprzedaży" shows.
TEST(StartDesktop, IconKeysGiveTheirPicture) {
  const struct {
    const char* key;
    int index;
  } cases[] = {
      {" Dokumenty ", 1},
      {"DOK", 1},
      {"ue", -1},
      {" UE ", -1},
      {"Kontrah", 2},
      {"rejestry", 3},
      {"Samochód", 4},
      {"USŁUGI", 5},
      {"usluga", 5},
      {"Magazyn", 6},
      {"zdarzenia gospodarcze", 7},
      {"kopiarka", 8},
      {"", 0},
      {"faktury", 0},
      {"dokumenty sprzedaży", 0},
      {"u e", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TDesktopIconFactory::GetIconIndex(QString::fromUtf8(c.key)), c.index) << c.key;
}

// Writes down where the layout puts it.
class TRecordingPlaceable : public IPlaceable {
public:
  void SetParent(QWidget* value) override { parent = value; }
  void SetBounds(int left, int top, int width, int height) override {
    bounds = QRect(left, top, width, height);
  }
  void SetFocus() override {}
  bool CanFocus() override { return false; }
  QWidget* parent = nullptr;
  // Stays a null rectangle until SetBounds is called, which is how a test sees that a tile was
  // left alone.
  QRect bounds;
};

// The margin runs around the whole grid, while the insets are taken off inside each cell.
void SetUpTiles(TDesktopGridLayout& layout, int columns, int rows) {
  layout.Columns = columns;
  layout.Rows = rows;
  layout.SetMargins(20);
  layout.InsetTop = 10;
  layout.InsetBottom = 10;
  layout.InsetLeft = 5;
  layout.InsetRight = 5;
}

TEST(StartDesktop, TilesTakeTheirCellsOfTheHostLessTheMarginsAndInsets) {
  // Host 1000 × 600: cells of 240 × 186 inside margins of 20.
  const struct {
    const char* what;
    int columns, rows;
    // Counted from 0. Row 1, column 2 starts at 20 + 2 × 240 = 500 and 20 + 186 = 206; the insets
    // move it to (505, 216) and leave 230 × 166. A span of two columns is 480 wide before the
    // insets and 470 after.
    int row, column, rowSpan, columnSpan;
    QRect expected;
  } cases[] = {
      {"row 2, column 3 (1-based)", 4, 3, 1, 2, 1, 1, QRect(505, 216, 230, 166)},
      {"the first cell", 4, 3, 0, 0, 1, 1, QRect(25, 30, 230, 166)},
      {"the about tile across two cells of the third row", 4, 3, 2, 0, 1, 2,
       QRect(25, 402, 470, 166)},
      {"beyond the rows: below the visible cells", 4, 3, 3, 0, 1, 1, QRect(25, 588, 230, 166)},
      {"a 2 × 2 grid", 2, 2, 1, 1, 1, 1, QRect(505, 310, 470, 260)},
  };
  // The host needs a parent of its own, because Arrange leaves the tiles of a host without one
  // untouched.
  QWidget parent;
  QWidget host(&parent);
  host.setGeometry(0, 0, 1000, 600);
  for (const auto& c : cases) {
    TDesktopGridLayout layout;
    SetUpTiles(layout, c.columns, c.rows);
    layout.SetHost(&host);
    auto placeable = std::make_unique<TRecordingPlaceable>();
    // The raw pointer is taken before the move, since the layout owns the element afterwards. It
    // may be used as long as the layout keeps the element.
    TRecordingPlaceable* seen = placeable.get();
    layout.AddSpanElement(std::move(placeable), c.row, c.column, c.rowSpan, c.columnSpan);
    layout.Arrange();
    EXPECT_EQ(seen->bounds, c.expected) << c.what;
    EXPECT_EQ(seen->parent, &host) << c.what;
  }
}

// Arrange must give up before it touches an element: neither the parent nor the bounds may be set.
// Each row spoils one condition and keeps the others valid.
TEST(StartDesktop, NoColumnsNoRowsOrAnUnplacedHostLeaveTheTilesWhereTheyAre) {
  QWidget parent;
  QWidget host(&parent);
  host.setGeometry(0, 0, 1000, 600);
  QWidget alone;
  alone.setGeometry(0, 0, 1000, 600);
  const struct {
    const char* what;
    int columns, rows;
    QWidget* host;
  } cases[] = {
      {"no columns", 0, 3, &host},
      {"no rows", 4, 0, &host},
      {"a host without a parent", 4, 3, &alone},
  };
  for (const auto& c : cases) {
    TDesktopGridLayout layout;
    SetUpTiles(layout, c.columns, c.rows);
    layout.SetHost(c.host);
    auto placeable = std::make_unique<TRecordingPlaceable>();
    TRecordingPlaceable* seen = placeable.get();
    layout.AddElement(std::move(placeable), 0, 0);
    layout.Arrange();
    EXPECT_EQ(seen->parent, nullptr) << c.what;
    EXPECT_TRUE(seen->bounds.isNull()) << c.what;
  }
}

// Adding to an occupied cell neither replaces nor shifts anything; both elements get the same
// bounds. Row 1, column 1 starts at 20 + 240 + 5 = 265 and 20 + 186 + 10 = 216.
TEST(StartDesktop, TwoTilesOfOneCellAreBothPlacedThere) {
  QWidget parent;
  QWidget host(&parent);
  host.setGeometry(0, 0, 1000, 600);
  TDesktopGridLayout layout;
  SetUpTiles(layout, 4, 3);
  layout.SetHost(&host);
  auto first = std::make_unique<TRecordingPlaceable>();
  auto second = std::make_unique<TRecordingPlaceable>();
  TRecordingPlaceable* a = first.get();
  TRecordingPlaceable* b = second.get();
  layout.AddElement(std::move(first), 1, 1);
  layout.AddElement(std::move(second), 1, 1);
  layout.Arrange();
  EXPECT_EQ(a->bounds, QRect(265, 216, 230, 166));
  EXPECT_EQ(b->bounds, a->bounds);
  // The layout owned both elements, so a and b must not be followed from here on.
  layout.Clear();
  EXPECT_EQ(layout.ElementCount(), 0);
}

// The icon area is the tile less 35 pixels of height, and the caption starts 47 above the bottom,
// so the two overlap by 12. The shorter side of the icon area decides the picture: at 230 × 166 it
// is 131, which holds 128; at 150 × 120 it is 85, which holds 64. The narrow tile of 100 × 300 is
// limited by its width and gets 96.
TEST(StartDesktop, TheTilePicksTheLargestPictureItsIconAreaHoldsAndTheFontFollows) {
  const struct {
    int width, height;
    QRect iconArea, captionArea;
    int iconSize, fontSize;
  } cases[] = {
      {230, 166, QRect(0, 0, 230, 131), QRect(0, 119, 230, 42), 128, 12},
      {150, 140, QRect(0, 0, 150, 105), QRect(0, 93, 150, 42), 96, 11},
      {150, 120, QRect(0, 0, 150, 85), QRect(0, 73, 150, 42), 64, 10},
      {100, 300, QRect(0, 0, 100, 265), QRect(0, 253, 100, 42), 96, 11},
  };
  for (const auto& c : cases) {
    auto tile = PMake<TActionButton>();
    tile->resize(c.width, c.height);
    tile->ChooseImageList();
    EXPECT_EQ(tile->GetIconRect(), c.iconArea) << c.width << "x" << c.height;
    EXPECT_EQ(tile->GetCaptionRect(), c.captionArea) << c.width << "x" << c.height;
    EXPECT_EQ(tile->IconSize(), c.iconSize) << c.width << "x" << c.height;
    EXPECT_EQ(tile->font().pointSize(), c.fontSize) << c.width << "x" << c.height;
  }
}

TEST(StartDesktop, TheSpecialIconKeyShowsThePictureWithoutACaption) {
  auto tile = PMake<TActionButton>();
  tile->resize(230, 166);
  tile->SetCaption(QStringLiteral("Unia"));
  tile->SetIconKey(QStringLiteral("ue"));
  EXPECT_EQ(tile->IconIndex(), -1);
  (void)tile->grab();
  EXPECT_EQ(tile->Caption(), QString());

  // The same tile goes back to an ordinary key, to show that the special one leaves no lasting
  // effect on later captions.
  tile->SetCaption(QStringLiteral("Kontrahenci"));
  tile->SetIconKey(QStringLiteral("kontrahenci"));
  (void)tile->grab();
  EXPECT_EQ(tile->Caption(), QStringLiteral("Kontrahenci"));
}

// Writes down the actions run and with what.
class TRecordingRunner : public IActionRunner {
public:
  void ExecuteAction(TSysActionDst* action, TPObject* manager, bool refresh) override {
    runs.append({action, manager, refresh});
  }
  struct TRun {
    TSysActionDst* action;
    TPObject* manager;
    bool refresh;
  };
  QList<TRun> runs;
};

// Throws a standard exception, so the click has to cope with more than the program's own exception
// types.
class TFailingRunner : public IActionRunner {
public:
  void ExecuteAction(TSysActionDst*, TPObject*, bool) override {
    throw std::runtime_error("the action failed");
  }
};

TEST(StartDesktop, AClickRunsTheTilesActionWithoutAWindowAndAFailureIsShown) {
  TRecordingRunner runner;
  StandIns standIns;
  standIns.Install<IActionRunner>(&runner);
  auto action = PMake<TSysActionDst>();
  auto widget = PMake<TActionButtonWidget>();
  widget->SetAction(action.get());
  widget->Button()->Click();
  ASSERT_EQ(runner.runs.size(), 1);
  EXPECT_EQ(runner.runs[0].action, action.get());
  EXPECT_EQ(runner.runs[0].manager, nullptr);
  EXPECT_TRUE(runner.runs[0].refresh);

  // A failing action is reported, and the failure does not leave the click.
  TFailingRunner failing;
  // Takes the place of the first runner for the same interface. The widget keeps its action, so
  // the same button now reaches the failing one.
  standIns.Install<IActionRunner>(&failing);
  ScriptedDialogs dialogs;
  dialogs.Expect(QStringLiteral("the action failed"), TModalResult::Ok);
  EXPECT_NO_THROW(widget->Button()->Click());
  // Shows that the message did appear; a click that swallowed the failure silently would pass the
  // line above as well.
  EXPECT_TRUE(dialogs.AllAnswered());
}

}  // namespace

// The desktop's tab is a small square of its own: the desktop picture on the tab's face, and
// "Pulpit" as its hint and as the name a screen reader reads out, never a close cross.
TEST(StartDesktop, TheDesktopTabShowsItsPictureAndIsCalledPulpit) {
  auto belt = PMake<TBrowsePanel>();
  belt->resize(600, 30);
  TTabButton* tab = belt->AddDesktopTab(1, [](TTabKey, Qt::MouseButton) {});
  ASSERT_NE(dynamic_cast<TDesktopButton*>(tab), nullptr);
  EXPECT_EQ(tab->size(), QSize(24, 24));
  EXPECT_EQ(tab->toolTip(), QStringLiteral("Pulpit"));
  EXPECT_EQ(tab->accessibleName(), QStringLiteral("Pulpit"));
  EXPECT_FALSE(tab->ShowClose);
  EXPECT_EQ(tab->SelectedBottom, TColor(0xEAEAEA));

  // The 16-pixel picture of four tiles, centred: its first tile from (4 + 2, 4 + 2) to (10, 10),
  // the gap between the tiles at 11 and 12.
  const QImage face = tab->grab().toImage();
  const QColor violet(0x75, 0x30, 0x6F);
  // The face is 24 wide and the picture 16, so the picture starts at 4 and ends at 19. Tiles cover
  // 6 to 10 and 13 to 17 in both directions; the samples sit on their edges, in the gap and in the
  // picture's empty border at 5 and 19.
  const struct {
    int x, y;
    bool tile;
  } samples[] = {{6, 6, true},   {10, 10, true},  {13, 6, true}, {17, 17, true},
                 {11, 6, false}, {12, 12, false}, {5, 5, false}, {19, 19, false}};
  for (const auto& sample : samples)
    EXPECT_EQ(face.pixelColor(sample.x, sample.y) == violet, sample.tile)
        << sample.x << "," << sample.y;
}

// Each tile subject has a picture of its own at each of the three sizes, drawn at that size.
TEST(StartDesktop, EverySubjectHasAPictureOfItsOwnAtEachSize) {
  for (int size : {64, 96, 128}) {
    // Starts empty for each size, so a picture is compared with the others of its own size.
    QList<QImage> seen;
    // Indices 0 to 8 are the ones GetIconIndex gives apart from -1, the fallback picture included.
    for (int index = 0; index < 9; ++index) {
      const QImage* icon = DesktopIcon(index, size);
      ASSERT_NE(icon, nullptr) << index << " at " << size;
      EXPECT_EQ(icon->size(), QSize(size, size));
      for (int other = 0; other < seen.size(); ++other)
        EXPECT_NE(*icon, seen.at(other)) << index << " draws as " << other << " at " << size;
      seen << *icon;
    }
    // One past the last picture, where the answer is null.
    EXPECT_EQ(DesktopIcon(9, size), nullptr);
  }
}
