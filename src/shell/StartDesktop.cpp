/*
 * Builds the desktop: a title bar over a grid of tiles read from the session's menu pack, where a
 * click on a tile runs its action. LoadDesktopRows reads the pack, makes tiles for the items that
 * may be shown and adds them to the grid layout; when the panel is resized, the layout cuts the
 * tile area into equal cells and gives the tiles their parent and place. Placed tiles belong to
 * the layout, while a separate list keeps the objects that answer their clicks, so the two are
 * filled and cleared together.
 */
#include "shell/StartDesktop.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <cstdlib>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/LayoutReadBounded.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "drawing/Colors.h"
#include "drawing/Fonts.h"
#include "forms/TitlePanels.h"
#include "foundation/GlobalState.h"
#include "foundation/Json.h"
#include "foundation/JsonBuilders.h"
#include "foundation/Log.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "platform/PException.h"
#include "platformwidgets/PEventLoop.h"
#include "ui/IconSet.h"
#include "ui/UITheme.h"

namespace {

const QColor TileFocusFrame(0x97, 0x43, 0x9B);

// The special picture drawn into the rectangle from the area's left and bottom edges, as large
// as the picture but no larger than the area.
QRect SpecialPictureRect(const QRect& area, const QSize& picture) {
  // QRect's bottom is the last row inside, hence the + 1 below: an area 100 high and a picture 60
  // high give the top 99 + 1 - 60 = 40. Width and height are limited separately, so a picture too
  // wide is squeezed, not scaled in proportion.
  const int width = std::min(picture.width(), area.width());
  const int height = std::min(picture.height(), area.height());
  return QRect(area.left(), area.bottom() + 1 - height, width, height);
}

// A placeable that owns its panel: the layout's element frees the panel with it.
class TOwningPanelPlaceable : public IPlaceable {
public:
  explicit TOwningPanelPlaceable(TPanelDst* panel) : FPanel(panel) {}
  ~TOwningPanelPlaceable() override { delete FPanel.data(); }
  void SetParent(QWidget* parent) override {
    if (FPanel) FPanel->setParent(parent);
  }
  void SetBounds(int left, int top, int width, int height) override {
    if (!FPanel) return;
    FPanel->setGeometry(left, top, width, height);
    // Qt hides a widget when its parent changes, so the panel is shown again once it has its
    // place.
    FPanel->show();
  }
  void SetFocus() override {}
  bool CanFocus() override { return false; }

private:
  QPointer<TPanelDst> FPanel;
};

}  // namespace

// --- icons ---------------------------------------------------------------------------------------

int TDesktopIconFactory::GetIconIndex(const QString& key) {
  static const std::pair<int, QStringList> words[] = {
      {-1, {"ue"}},
      {1, {"dokument", "dok", "dokumenty"}},
      {2, {"kontrahent", "kontrahenci", "kontrah"}},
      {3, {"raport", "raporty", "rejestr", "rejestry"}},
      {4, {QStringLiteral("samochód"), "samochody", "auto", "auta"}},
      {5, {"towar", "towary", QStringLiteral("usługi"), QStringLiteral("usługa"), "usluga"}},
      {6, {"zakup", "zakupy", "magazyn", "magazyny"}},
      {7, {"zdarzenia", "gospodarcze", "zdarzenia gospodarcze"}},
      {8, {"kopiarki", "kopiarka"}},
  };
  // The whole key is compared, without regard to case or outer spaces: " Raporty " gives 3, but
  // "raporty roczne" gives 0, as does an empty key. The -1 of "ue" is no list index; paintEvent
  // takes it as the sign for the special picture.
  const QString trimmed = key.trimmed();
  for (const auto& [index, list] : words)
    for (const QString& word : list)
      if (trimmed.compare(word, Qt::CaseInsensitive) == 0) return index;
  return 0;
}

const QImage* DesktopIcon(int index, int size) {
  const TImageList* list = IconImageList(QStringLiteral("ilDesktop") + QString::number(size));
  if (!list || index < 0 || index >= list->Images.size()) return nullptr;
  return &list->Images.at(index);
}

const QImage* SpecialDesktopPicture(bool big) {
  return IconPicture(big ? QStringLiteral("IEUBig") : QStringLiteral("IEU"));
}

// --- the grid layout -------------------------------------------------------------------------

void TDesktopGridLayout::Arrange() {
  if (!FHost || !FHost->parentWidget() || Columns == 0 || Rows == 0) return;
  // Whole pixels only: a host 1003 wide with margins of 20 and 4 columns gives (1003 - 40) / 4 =
  // 240, and the 3 left over stay free at the right.
  const int cellWidth = (FHost->width() - MarginLeft - MarginRight) / Columns;
  const int cellHeight = (FHost->height() - MarginTop - MarginBottom) / Rows;
  for (const auto& element : FElements) {
    if (!element->Placeable) continue;
    element->Placeable->SetParent(FHost);
    // With cells 240 wide, a margin of 20 and side insets of 5, column 1 starts at 20 + 240 + 5 =
    // 265 and is 230 wide. An element over two columns is 480 - 10 = 470 wide, as the insets are
    // taken off only at its outer edges.
    element->Placeable->SetBounds(MarginLeft + cellWidth * element->Column + InsetLeft,
                                  MarginTop + cellHeight * element->Row + InsetTop,
                                  cellWidth * element->ColumnSpan - InsetLeft - InsetRight,
                                  cellHeight * element->RowSpan - InsetTop - InsetBottom);
  }
}

void TDesktopGridLayout::Clear() { FElements.clear(); }

void TDesktopGridLayout::AddElement(std::unique_ptr<IPlaceable> placeable, int row, int column) {
  AddSpanElement(std::move(placeable), row, column, 1, 1);
}

// Row and column count from 0, since Arrange multiplies them by the cell size. The element is only
// stored here; it gets its parent and place at the next Arrange.
void TDesktopGridLayout::AddSpanElement(std::unique_ptr<IPlaceable> placeable, int row, int column,
                                        int rowSpan, int columnSpan) {
  auto element = PMake<TGridElement>();
  element->Placeable = std::move(placeable);
  element->Row = row;
  element->Column = column;
  element->RowSpan = rowSpan;
  element->ColumnSpan = columnSpan;
  FElements.push_back(std::move(element));
}

void TDesktopGridLayout::SetMargins(int value) {
  MarginTop = MarginBottom = MarginLeft = MarginRight = value;
}

// --- the tile --------------------------------------------------------------------------------

TActionButton::TActionButton(TPComponent* owner) : TCustomButtonAbs(owner) {}

void TActionButton::AfterConstruction() {
  TCustomButtonAbs::AfterConstruction();
  QFont font;
  SetFontFamily(font, QStringLiteral("Segoe UI Semibold"));
  font.setPointSize(12);
  setFont(font);
  SetFontColor(TUIThemeFactory::GetTheme()->GetTileFontColor());
  // StrongFocus takes the focus by Tab and by click, and the arrow keys need a focused tile to
  // start from. WA_Hover below has Qt repaint the tile as the mouse enters and leaves.
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
}

void TActionButton::SetIconKey(const QString& key) {
  FIconKey = key;
  FIconIndex = TDesktopIconFactory::GetIconIndex(key);
  update();
}

QRect TActionButton::GetIconRect() const {
  QRect area = rect();
  // In a tile 150 high the icon gets the rows 0 to 114 and the caption the rows 103 to 144, so the
  // two share 12 rows and a tall icon can reach under the text.
  area.setBottom(area.bottom() - 35);
  return area;
}

QRect TActionButton::GetCaptionRect() const { return QRect(0, height() - 47, width(), 47 - 5); }

int TActionButton::GetFontSizeForIcons(int iconHeight) {
  if (iconHeight >= 128) return 12;
  if (iconHeight < 96) return 10;
  return 11;
}

void TActionButton::ChooseImageList() {
  const QRect area = GetIconRect();
  // 64 is the fallback, taken even if the area is smaller. The sizes are tried upwards, so the
  // largest that fits wins: with lists as large as their names say, an area of 140 x 115 takes 96
  // and the font becomes 11 points.
  int chosen = 64;
  for (int size : {96, 128}) {
    const TImageList* list = IconImageList(QStringLiteral("ilDesktop") + QString::number(size));
    if (!list) continue;
    if (list->Width <= area.width() && list->Height <= area.height() && list->Width > chosen &&
        list->Height > chosen)
      chosen = size;
  }
  FIconSize = chosen;
  QFont changed = font();
  changed.setPointSize(GetFontSizeForIcons(chosen));
  setFont(changed);
}

void TActionButton::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // The keypad modifier is let through because arrow keys can carry it; an arrow with Ctrl, Shift
  // or Alt goes to the base class.
  if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
    TCustomButtonAbs::keyPressEvent(event);
    return;
  }
  const bool across = key == Qt::Key_Left || key == Qt::Key_Right;
  const int sign = key == Qt::Key_Right || key == Qt::Key_Down ? 1 : -1;
  if (!across && key != Qt::Key_Up && key != Qt::Key_Down) {
    TCustomButtonAbs::keyPressEvent(event);
    return;
  }
  // The nearest tile that way: the nearest row (or column) first, then the nearest within it.
  const QPoint here = geometry().center();
  TActionButton* best = nullptr;
  int bestAlong = 0, bestAcross = 0;
  for (TActionButton* tile :
       parentWidget()->findChildren<TActionButton*>(Qt::FindDirectChildrenOnly)) {
    if (tile == this || !tile->isVisible() || !tile->isEnabled()) continue;
    const QPoint there = tile->geometry().center();
    const int along = sign * (across ? there.x() - here.x() : there.y() - here.y());
    const int aside = std::abs(across ? there.y() - here.y() : there.x() - here.x());
    // Only tiles beyond this one's cell that way, and for Left and Right in its row.
    if (along <= 0 || (across && aside >= height() / 2)) continue;
    // From (150, 100), Down with tiles at (150, 300), (400, 300) and (150, 500) gives distances of
    // 200, 200 and 400. The last drops out, and between the first two the offsets 0 and 250 decide
    // for the tile straight below.
    if (!best || along < bestAlong || (along == bestAlong && aside < bestAcross)) {
      best = tile;
      bestAlong = along;
      bestAcross = aside;
    }
  }
  if (best) best->setFocus(Qt::TabFocusReason);
  // Accepted even when no tile was found, so at the edge the focus stays where it is and the key
  // does not go on to the parent.
  event->accept();
}

void TActionButton::resizeEvent(QResizeEvent* event) {
  TCustomButtonAbs::resizeEvent(event);
  ChooseImageList();
}

void TActionButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect iconArea = GetIconRect();
  if (FIconIndex >= 0) {
    const bool down = Pressed();
    const bool hot = Hot() || underMouse();
    if (down || hot) {
      TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
      QLinearGradient gradient(0, 0, 0, height());
      gradient.setColorAt(
          0, ColorToQColor(down ? theme->GetTileDownTopColor() : theme->GetTileHotTopColor()));
      gradient.setColorAt(1, ColorToQColor(down ? theme->GetTileDownBottomColor()
                                                : theme->GetTileHotBottomColor()));
      painter.fillRect(rect(), gradient);
      painter.setPen(
          ColorToQColor(down ? theme->GetTileDownFrameColor() : theme->GetTileHotFrameColor()));
      // With a one-pixel pen drawRect reaches one pixel past the width and height, so without the
      // -1 the right and bottom edges would fall outside the tile.
      painter.drawRect(rect().adjusted(0, 0, -1, -1));
    } else {
      painter.fillRect(rect(), Qt::white);
      if (hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(TileFocusFrame);
        painter.drawRect(0, 0, width(), 2);
        painter.drawRect(0, height() - 2, width(), 2);
        painter.drawRect(0, 0, 2, height());
        painter.drawRect(width() - 2, 0, 2, height());
      }
    }
    if (const QImage* icon = DesktopIcon(FIconIndex, FIconSize))
      painter.drawImage(iconArea.left() + (iconArea.width() - icon->width()) / 2,
                        iconArea.top() + (iconArea.height() - icon->height()) / 2, *icon);
  } else {
    if (const QImage* picture = SpecialDesktopPicture(false))
      painter.drawImage(SpecialPictureRect(iconArea, picture->size()), *picture);
    // The special picture stands without a text. The test keeps SetCaption to a paint that still
    // finds a caption, instead of calling it at each one.
    if (!Caption().isEmpty()) SetCaption(QString());
  }
  if (!Caption().isEmpty()) {
    painter.setFont(font());
    painter.setPen(ColorToQColor(TUIThemeFactory::GetTheme()->GetTileFontColor()));
    painter.drawText(GetCaptionRect(), Qt::AlignCenter | Qt::TextSingleLine, Caption());
  }
}

// --- the desktop's tab ---------------------------------------------------------------------------

void TDesktopButton::InitLook() {
  TTabButton::InitLook();
  resize(Side, Side);
  ShowClose = false;
  SelectedBottom = 0xEAEAEA;
  setToolTip(QStringLiteral("Pulpit"));
  setAccessibleName(QStringLiteral("Pulpit"));
}

void TDesktopButton::paintEvent(QPaintEvent* event) {
  TTabButton::paintEvent(event);
  const QImage* picture = TUIThemeFactory::GetTheme()->GetDesktopPicture();
  if (!picture) return;
  QPainter painter(this);
  painter.drawImage((width() - picture->width()) / 2, (height() - picture->height()) / 2, *picture);
}

// --- the tile's widget -------------------------------------------------------------------------

TActionButtonWidget::TActionButtonWidget() {
  // Made without a parent; the layout's Arrange gives it one, and the destructor below tells by
  // this whether the tile was placed.
  FButton = PNew<TActionButton>(nullptr);
  // The handler holds this object's address, so the widget has to be there as long as its tile can
  // be clicked.
  FButton->OnClick = [this](TPObject* sender) { OnClick(sender); };
}

TActionButtonWidget::~TActionButtonWidget() {
  // The placeable frees the tile once a layout has it; a tile never placed goes with its widget.
  if (FButton && !FButton->parentWidget()) delete FButton.data();
}

IPlaceable* TActionButtonWidget::GetPlaceable() {
  return FButton ? FButton->GetPlaceable() : nullptr;
}

void TActionButtonWidget::SetAction(TSysActionDst* action) {
  FAction = action;
  if (FButton && FButton->Caption().isEmpty() && action && !action->GetName().isEmpty())
    FButton->SetCaption(action->GetName());
}

void TActionButtonWidget::OnClick(TPObject*) {
  if (!FAction) return;
  // The lambda takes a copy of the pointer and not this object, so the call does not rest on the
  // widget, which a reload of the desktop frees.
  TSysActionDst* action = FAction;
  GuardEventHandler([action] { Service<IActionRunner>().ExecuteAction(action, nullptr, true); });
}

// --- the about tile ------------------------------------------------------------------------------

void TAboutPanel::paintEvent(QPaintEvent*) {
  // Qt does not support exceptions that leave an event handler, so they end here.
  try {
    QPainter painter(this);
    if (const QImage* picture = SpecialDesktopPicture(Big))
      painter.drawImage(SpecialPictureRect(rect(), picture->size()), *picture);
  } catch (...) {
    // A picture that cannot be painted leaves the panel blank.
  }
}

TAboutWidget::TAboutWidget() {
  FPanel = PNew<TAboutPanel>(nullptr);
  // A picture alone: its name tells what it is to whoever cannot see it.
  FPanel->setObjectName(QStringLiteral("aboutTile"));
  FPanel->setAccessibleName(QStringLiteral("O programie"));
}

IPlaceable* TAboutWidget::GetPlaceable() { return FPanel ? FPanel->GetPlaceable() : nullptr; }

// --- the desktop's panel ---------------------------------------------------------------------

TDesktopPanelDst::TDesktopPanelDst(TPComponent* owner) : TPanelDst(owner) {
  FTitle = PNew<TDesktopTitlePanel>(nullptr);
  FTitle->setParent(this);
  FArea = PNew<TPanelDst>(nullptr);
  FArea->setParent(this);
  FArea->setObjectName(QStringLiteral("desktopTiles"));
  // A widget hidden by an explicit hide() is not shown along with its parent, so whoever places
  // the panel has to show it.
  hide();
}

void TDesktopPanelDst::SetLayout(TDesktopGridLayout* layout) {
  // The layout is borrowed and has to outlive the panel. Tiles already added are not placed here
  // but at the next resize.
  FLayout = layout;
  if (FLayout) FLayout->SetHost(FArea);
}

void TDesktopPanelDst::resizeEvent(QResizeEvent* event) {
  TPanelDst::resizeEvent(event);
  const int titleHeight = FTitle ? FTitle->height() : 0;
  if (FTitle) FTitle->setGeometry(0, 0, width(), titleHeight);
  // The area must have its new size before Arrange runs, since the cells are measured from it.
  if (FArea) FArea->setGeometry(0, titleHeight, width(), std::max(0, height() - titleHeight));
  if (FLayout) FLayout->Arrange();
}

// --- the desktop manager -------------------------------------------------------------------------

namespace {

// The member's count within the definitions' bound (0 when it is missing); false for a refused
// one.
bool ReadCount(TJsonValue* owner, const QString& key, qint64& value) {
  value = 0;
  TJsonValue* member = owner->FindChild(key);
  return !member || LayoutRead::ReadWithin(member, LayoutRead::CountLimit, value);
}

}  // namespace

TDesktopMananger::TDesktopMananger() : FLayout(std::make_unique<TDesktopGridLayout>()) {
  FLayout->Columns = 4;
  FLayout->Rows = 3;
  FLayout->SetMargins(20);
  // The insets apply to each side of a cell, so neighbouring tiles are 10 + 10 = 20 apart
  // downwards and 5 + 5 = 10 across.
  FLayout->InsetTop = 10;
  FLayout->InsetBottom = 10;
  FLayout->InsetLeft = 5;
  FLayout->InsetRight = 5;
}

TDesktopMananger::~TDesktopMananger() {
  // The widgets go while their tiles still exist, because their destructor asks whether the tile
  // has a parent. Then the layout frees the placed tiles, and the panel goes last, while the
  // layout object it points at is still there.
  FWidgets.clear();
  FLayout->Clear();
  delete FPanel.data();
}

QWidget* TDesktopMananger::GetDesktopPanel() {
  // The QPointer goes null when a Qt parent frees the panel, and the next call then makes a new
  // one.
  if (!FPanel) {
    FPanel = PNew<TDesktopPanelDst>(nullptr);
    FPanel->setObjectName(QStringLiteral("desktopPanel"));
    FPanel->setAccessibleName(QStringLiteral("Pulpit"));
    QString title;
    QString description;
    try {
      title = ExpandDialogText(QStringLiteral("<?$text.desktop?>"));
      description = u' ' + ExpandDialogText(QStringLiteral("<?$text.lets_start?>"));
    } catch (const std::exception&) {
      // A session without those captions shows the bar without texts.
    }
    FPanel->TitlePanel()->SetTitle(title);
    FPanel->TitlePanel()->SetDescription(description);
    FPanel->SetLayout(FLayout.get());
  }
  return FPanel;
}

bool TDesktopMananger::LoadDesktopRows() {
  // The old tiles go before anything is read, so a false result leaves an empty desktop.
  FWidgets.clear();
  FLayout->Clear();
  TVariableList* variables = GetVariableList();
  const qint64 packId =
      variables ? variables->GetChildString(QStringLiteral("id_desktop_menu_pack")).toLongLong()
                : 0;
  if (packId <= 0) return false;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!descriptor) return false;
  TTableRef table = descriptor->GetTable(TSysOptionDstTable::GetSysMenuPackTableId());
  TTableRowDstAbs* pack = table.get() ? table.get()->FindRowById(packId) : nullptr;
  TJsonValue* desktop = pack ? pack->FindChild(QStringLiteral("desktop")) : nullptr;
  TJsonValue* first = desktop && desktop->Count() > 0 ? desktop->GetItem(0) : nullptr;
  if (!first) return false;
  // The grid's size and the tiles' cells are bounded: a count beyond the bound is refused and
  // logged (the grid keeps its size, the tile is left out), so that no cell's place overflows.
  qint64 count = 0;
  if (ReadCount(first, QStringLiteral("row_count"), count)) FLayout->Rows = int(count);
  if (ReadCount(first, QStringLiteral("col_count"), count)) FLayout->Columns = int(count);
  TJsonValue* items = first->FindChild(QStringLiteral("items"));
  if (!items || items->Count() == 0) return false;
  for (int i = 0; i < items->Count(); ++i) {
    TJsonValue* item = items->GetItem(i);
    qint64 row = 0;
    qint64 column = 0;
    if (!ReadCount(item, QStringLiteral("row"), row) ||
        !ReadCount(item, QStringLiteral("col"), column))
      continue;
    // Cells in the pack count from 1, so a 0, which is also what a missing member gives, names no
    // cell and the tile is left out. Row 1, column 2 becomes the layout's cell 0, 1.
    if (row == 0 || column == 0) continue;
    std::unique_ptr<TActionButtonWidget> tile = CreateTile(item);
    if (!tile) continue;
    FLayout->AddElement(std::unique_ptr<IPlaceable>(tile->GetPlaceable()), int(row - 1),
                        int(column - 1));
    FWidgets.push_back(std::move(tile));
  }
  if (packId == AboutPackId) {
    auto about = PMake<TAboutWidget>();
    about->Panel()->Big = GetCompanyDatabaseNumber() == QLatin1String("1011135");
    // Row 2, column 0, one row high and two columns wide: the lower left corner of the default 4 x
    // 3 grid. The placeable owns the panel from here on.
    FLayout->AddSpanElement(std::make_unique<TOwningPanelPlaceable>(about->Panel()), 2, 0, 1, 2);
    FWidgets.push_back(std::move(about));
  }
  // A pack whose items were all left out counts as no desktop.
  return !FWidgets.empty();
}

std::unique_ptr<TActionButtonWidget> TDesktopMananger::CreateTile(TJsonValue* item) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TSysActionDst* action =
      descriptor ? descriptor->GetSysAction(item->GetChildInteger(QStringLiteral("id_sys_action")))
                 : nullptr;
  if (!action || !EvaluateConditionValue(item->FindChild(QStringLiteral("visible"))))
    return nullptr;
  auto tile = PMake<TActionButtonWidget>();
  tile->SetAction(action);
  tile->Button()->SetIconKey(item->GetChildString(QStringLiteral("id_icon")));
  const QString title = item->GetChildString(QStringLiteral("title"));
  // An empty title leaves the action's name that SetAction has put in.
  if (!title.isEmpty()) tile->Button()->SetCaption(ExpandPlainTextVariables(title));
  const QString hint =
      ExpandPlainTextVariables(item->GetChildString(QStringLiteral("description")));
  tile->Button()->setToolTip(hint);
  // Has to follow SetCaption, as it copies the text. A tile with the special picture loses its
  // caption when painted but keeps this name.
  tile->Button()->setAccessibleName(tile->Button()->Caption());
  tile->Button()->setAccessibleDescription(hint);
  return tile;
}
