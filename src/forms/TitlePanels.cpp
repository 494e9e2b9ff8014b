/*
 * Draws the title bars above tables and the information bar, and the label that shows a text
 * template filled from the current row. A title bar is built in two steps: AfterConstruction makes
 * the title label, then SetUp adds what the particular bar needs. Text setters and resizing place
 * the parts again. The label listens to models and tables, waits for a delay after a change and
 * then expands its template anew. It holds their listeners and takes them off in its destructor.
 */
#include "forms/TitlePanels.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

#include "datamodel/TableDst.h"
#include "drawing/Fonts.h"
#include "editing/ParserTextVariable.h"
#include "forms/FormDst.h"
#include "forms/LayoutForm.h"
#include "foundation/GlobalState.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PStdControls.h"
#include "ui/Buttons.h"
#include "ui/IconSet.h"
#include "ui/Separator.h"
#include "ui/UITheme.h"

namespace {

// Keeps a line as wide as the panel it lies on.
class TFollowWidth : public QObject {
public:
  // The panel owns this object, so it needs no deletion of its own; the line is held by a QPointer
  // because it may be destroyed first.
  TFollowWidth(QWidget* panel, QWidget* line) : QObject(panel), FLine(line) {
    panel->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && FLine)
      FLine->setGeometry(0, 0, static_cast<QWidget*>(watched)->width(), 1);
    // The event is only observed; returning true would keep the resize from the panel itself.
    return false;
  }

private:
  QPointer<QWidget> FLine;
};

void StyleLabel(TPLabel* label, int points, TColor color) {
  QFont font;
  SetFontFamily(font, QStringLiteral("Segoe UI Semibold"));
  font.setPointSize(points);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ColorToQColor(color));
  label->setPalette(palette);
  label->setAttribute(Qt::WA_TranslucentBackground);
  // The size is fitted last because it depends on the font set above.
  label->adjustSize();
}

// The place is taken from the parent's size at this moment, so the parent's height must be set
// first: a height of 32 puts the line at 30. Later sizes are followed by the panels' resize
// handling.
TSeparatorDst* BottomSeparator(QWidget* parent) {
  auto* separator = PNew<TSeparatorDst>(nullptr);
  separator->setParent(parent);
  separator->Horizontal = true;
  separator->FirstColor = 0xD0D0D0;
  separator->SecondColor = 0xFFFFFF;
  separator->setGeometry(0, parent->height() - 2, parent->width(), 2);
  return separator;
}

int DesktopWidth() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().width() : 1024;
}

}  // namespace

// --- title panels ------------------------------------------------------------------------------

TTitlePanel::TTitlePanel(TPComponent* owner) : TGradientPanel(owner) {}

// SetUp is virtual and would not reach the derived panel from the constructor. The title must
// exist before it, since the SetUp methods style, move or hide it.
void TTitlePanel::AfterConstruction() {
  TGradientPanel::AfterConstruction();
  FTitle = PNew<TPLabel>(nullptr);
  FTitle->setParent(this);
  FTitle->setAttribute(Qt::WA_TranslucentBackground);
  SetUp();
}

void TTitlePanel::SetTitle(const QString& text) {
  FTitle->setText(text);
  FTitle->adjustSize();
}

QString TTitlePanel::GetTitle() const { return FTitle->text(); }

void TTableTitlePanel::SetUp() {
  setFixedHeight(32);
  GradientTop = 0xEAEAEA;
  GradientBottom = 0xE4E4E4;
  BandVisible = false;
  FSeparator = BottomSeparator(this);
  StyleLabel(FTitle, 10, 0x51094F);
  FTitle->move(7, 7);
  const TColor secondary = TUIThemeFactory::GetTheme()->GetTextColor();
  FDescription = PNew<TPLabel>(nullptr);
  FDescription->setParent(this);
  StyleLabel(FDescription, 9, secondary);
  // Only the y given to these labels lasts: SetDescription sets the description's x, and Relayout
  // that of the two right-hand labels.
  FDescription->move(0, 9);
  FDescription->hide();
  FSecondRight = PNew<TPLabel>(nullptr);
  FSecondRight->setParent(this);
  StyleLabel(FSecondRight, 8, secondary);
  FSecondRight->move(0, 10);
  FRight = PNew<TPLabel>(nullptr);
  FRight->setParent(this);
  StyleLabel(FRight, 8, secondary);
  FRight->move(0, 10);
}

// The whole text is kept aside because Relayout may show a shortened one. The description starts 7
// px after the title, so a title at 7 that is 100 wide puts it at 114. SetTitle does not move it,
// so the title is to be set first.
void TTableTitlePanel::SetDescription(const QString& text) {
  FFullDescription = text;
  FDescription->setText(text);
  FDescription->adjustSize();
  FDescription->setVisible(!text.isEmpty());
  if (!text.isEmpty()) FDescription->move(FTitle->x() + FTitle->width() + 7, FDescription->y());
  Relayout();
}

void TTableTitlePanel::SetRightText(const QString& text) {
  FRight->setText(text);
  FRight->adjustSize();
  Relayout();
}

void TTableTitlePanel::SetSecondRightText(const QString& text) {
  FSecondRight->setText(text);
  FSecondRight->adjustSize();
  FSecondRight->setVisible(!text.isEmpty());
  Relayout();
}

void TTableTitlePanel::resizeEvent(QResizeEvent* event) {
  TTitlePanel::resizeEvent(event);
  GuardEventHandler([this] { Relayout(); });
}

// Places the labels from the right edge inwards and shortens the description if it runs under the
// right text. With a panel 1000 wide and a right text of 100, that text starts at 892, and a
// second one of 80 at 804. A desktopWidth of 0 or less stands for the real desktop.
void TTableTitlePanel::Relayout(int desktopWidth) {
  if (FSeparator) FSeparator->setGeometry(0, height() - 2, width(), 2);
  FRight->move(width() - FRight->width() - 8, FRight->y());
  // isHidden() asks for the label's own state; isVisible() would be false as long as the panel is
  // not on the screen, and the label would be left unplaced.
  if (!FSecondRight->isHidden())
    FSecondRight->move(FRight->x() - FSecondRight->width() - 8, FSecondRight->y());
  if (FDescription->isHidden()) return;
  // The overlap is judged by the whole description, not by one cut before.
  FDescription->setText(FFullDescription);
  FDescription->adjustSize();
  const int desktop = desktopWidth > 0 ? desktopWidth : DesktopWidth();
  // The room is counted from the desktop's width, not the panel's: 1920 with the description at
  // 114 and a right text of 100 leaves 1676.
  const int room = desktop - FDescription->x() - FRight->width() - 30;
  // The text stays whole when the right text begins in the left half of the desktop, or when it
  // begins at or after the description's end.
  if (FRight->x() <= desktop / 2 || FRight->x() >= FDescription->x() + FDescription->width())
    return;
  // Shortening stops at an empty text: with no room at all nothing is left but the dots.
  QString text = FFullDescription;
  const QFontMetrics metrics(FDescription->font());
  while (!text.isEmpty() && room < metrics.horizontalAdvance(text)) text.chop(1);
  FDescription->setText(text + QStringLiteral("..."));
  FDescription->adjustSize();
}

// The table panel's parts are built first and then restyled for the lower bar. The separator,
// placed for a height of 32, comes to 24 with the resize to 26.
void TDomainTabelTitlePanel::SetUp() {
  TTableTitlePanel::SetUp();
  setFixedHeight(26);
  StyleLabel(FTitle, 9, 0x51094F);
  FTitle->move(5, 5);
  StyleLabel(FDescription, 9, TUIThemeFactory::GetTheme()->GetTextColor());
  // The x is kept, as SetDescription works it out from the title.
  FDescription->move(FDescription->x(), 5);
  FTopLine = PNew<TPShape>(nullptr);
  FTopLine->setParent(this);
  FTopLine->setGeometry(0, 0, width(), 1);
  FTopLine->setStyleSheet(QStringLiteral("background-color: #D0D0D0"));
  new TFollowWidth(this, FTopLine);
}

void TInfoPanel::SetUp() {
  setFixedHeight(32);
  GradientTop = 0xFFFFFF;
  GradientBottom = 0xFFFFFF;
  BandVisible = false;
  // The bar has no title: its picture stands where the title would.
  FTitle->hide();
  FSeparator = BottomSeparator(this);
  FImage = PNew<TPImage>(nullptr);
  FImage->setParent(this);
  // The picture is centred in the bar's 32 px: one 20 high starts at 6. Without a picture the
  // image stays empty and the link is still placed after it.
  if (const QImage* picture = IconPicture(QStringLiteral("IInfoPanel"))) {
    FImage->setPixmap(QPixmap::fromImage(*picture));
    FImage->setGeometry(5, (32 - picture->height()) / 2, picture->width(), picture->height());
  }
  FLink = PNew<TPLinkLabel>(nullptr);
  FLink->setParent(this);
  QFont font;
  SetFontFamily(font, QStringLiteral("Segoe UI Semibold"));
  font.setPointSize(11);
  FLink->setFont(font);
  FLink->move(FImage->x() + FImage->width() + 7, 5);
  // The address inside the link's text is ignored. LinkTarget is read at the click, so it may be
  // set or changed after the panel was built.
  QObject::connect(FLink, &QLabel::linkActivated, FLink, [this](const QString&) {
    GuardEventHandler([this] { RunProgram(LinkTarget, QString()); });
  });
  FDismiss = PNew<TPButton>(nullptr);
  FDismiss->setParent(this);
  FDismiss->setText(QStringLiteral("Nie pokazuj ponownie"));
  // The x of 750 is provisional; resizeEvent keeps the button 10 px from the right edge.
  FDismiss->setGeometry(750, 5, WidthShowingCaption(FDismiss, 120), 20);
  QObject::connect(FDismiss, &QPushButton::clicked, FDismiss, [this] {
    // The click only records the choice and disables the button; the bar stays in view.
    FDismissed = true;
    FDismiss->setEnabled(false);
  });
}

void TInfoPanel::SetText(const QString& text) {
  FLink->setText(text);
  FLink->adjustSize();
}

void TInfoPanel::resizeEvent(QResizeEvent* event) {
  TTitlePanel::resizeEvent(event);
  FDismiss->move(width() - FDismiss->width() - 10, FDismiss->y());
  if (FSeparator) FSeparator->setGeometry(0, height() - 2, width(), 2);
}

// --- the label component -----------------------------------------------------------------------

THtmlLabel::THtmlLabel(QWidget* parent) : QWidget(parent) {}

void THtmlLabel::SetText(const QString& text) {
  FText = text;
  update();
}

void THtmlLabel::paintEvent(QPaintEvent*) {
  GuardEventHandler([this] {
    QPainter painter(this);
    TPCanvas canvas(&painter);
    const QRect area = rect().adjusted(3, 3, -3, -3);
    // QRect::right() names the last pixel inside, so 1 is added to get the edge: in a label 120
    // wide the area starts at 3, right() is 116 and the edge 117, again 3 px from the border.
    canvas.DrawRichText(TRect{area.left(), area.top(), area.right() + 1, area.bottom() + 1}, FText,
                        THorizontalAlign::haLeft, TVerticalAlign::vaTop, nullptr);
  });
}

TLabelOptionActrowListener::TLabelOptionActrowListener(TLabelComponentText* label) : FLabel(label) {
  CreateDelayTimer();
}

// The change only restarts the delay; the text is expanded later, in DelayedNotify.
void TLabelOptionActrowListener::ActRowChanged(TDataBaseModelDst*) { RestartDelay(); }

void TLabelOptionActrowListener::DelayedNotify() { FLabel->Refresh(); }

TLabelOptionRowChangeListner::TLabelOptionRowChangeListner(TLabelComponentText* label)
    : FLabel(label) {
  CreateDelayTimer();
}

void TLabelOptionRowChangeListner::DelayedNotify() { FLabel->Refresh(); }

// The listeners are freed right after this body, so they have to be unregistered here, or the
// models and tables would keep pointers to freed objects. Those models and tables must therefore
// still exist when the label goes.
TLabelComponentText::~TLabelComponentText() {
  for (auto& [model, listener] : FActRow) model->UnregisterActRowListener(listener.get());
  for (auto& [table, listener] : FRowChange) table->UnregisterRowListener(listener.get());
}

QWidget* TLabelComponentText::CreateControl(int) {
  auto* label = new THtmlLabel();
  label->resize(120, 20);
  return label;
}

void TLabelComponentText::SetControlColor(TColor color) {
  if (MainControl()) FillWithColor(MainControl(), color);
}

// Variables are filled from the source model's current row, or from FallbackRow when there is no
// source model. The result starts as the raw template, which is what is returned if the guarded
// expansion does not get as far as the assignment.
QString TLabelComponentText::Expanded() {
  TTextVariableContext context;
  context.Source = Layout;
  context.ActRow = FSourceModel ? FSourceModel->GetActRow() : FallbackRow;
  context.OptionManager = FSourceModel;
  context.TextKind = TDataTextType::dttDisplay;
  QString text = FTemplate;
  GuardEventHandler([&] { text = TParserTextVariable::ExpandTextVariables(FTemplate, context); });
  return text;
}

// An empty template is passed on too and clears the label, whereas Refresh skips it. The control
// must have been created before.
void TLabelComponentText::SetTemplate(const QString& text) {
  FTemplate = text;
  Label()->SetText(Expanded());
}

void TLabelComponentText::Refresh() {
  if (FTemplate.isEmpty()) return;
  Label()->SetText(Expanded());
}

// Relation type 0 follows the model's current row, 1 the changes of its table's rows and 2 both;
// any other number registers nothing. A repeated call for the same model adds further listeners
// and replaces none.
void TLabelComponentText::Listen(TDataBaseModelDst* model, int relationType) {
  if (!model) return;
  if (relationType == 0 || relationType == 2) {
    // The listener lives on the heap, so the pointer registered below stays valid when the list
    // grows.
    FActRow.emplace_back(model, std::make_unique<TLabelOptionActrowListener>(this));
    model->RegisterActRowListener(FActRow.back().second.get());
  }
  if ((relationType == 1 || relationType == 2) && model->GetTable()) {
    // The table is stored with its listener, so the destructor unregisters from the same table
    // even if the model has another by then.
    FRowChange.emplace_back(model->GetTable(),
                            std::make_unique<TLabelOptionRowChangeListner>(this));
    model->GetTable()->RegisterRowListener(FRowChange.back().second.get());
  }
}
