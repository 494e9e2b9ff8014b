/*
 * Shows a laid-out report as a column of paper-sized panels under a toolbar, and hands saving,
 * printing and mailing to the report maker. SetMaker builds a TPreviewPage for each page and needs
 * SetPreviewCanvas called before it, because the pages take the canvas then and use it to turn
 * paper units into pixels. When a paint box repaints, its page lends the shared canvas a painter
 * and has the print manager draw that page number. FCurrentPage ties navigation together: the
 * arrows and the number edit scroll the box through GoToPage, while the box's scroll callback
 * works the current page out from what is visible.
 */
#include "printwindows/Preview.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegularExpressionValidator>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "foundation/Log.h"
#include "foundation/Services.h"
#include "foundation/libGlobalType.h"
#include "platformwidgets/PEventLoop.h"
#include "print/PreviewCanvas.h"
#include "print/PrintManager.h"
#include "print/ReportMaker.h"
#include "printwindows/ProgramTexts.h"
#include "ui/Panels.h"
#include "ui/UITheme.h"

// --- the page number ---------------------------------------------------------------------

TPageNumberEdit::TPageNumberEdit(TPComponent* owner) : TPLabelEdit(owner) {
  setAlignment(Qt::AlignCenter);
  // The pattern admits an empty field as well as digits, so the number can be wiped before a new
  // one is typed. The range is left to Commit, since the page count arrives later.
  setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
  setAccessibleName(QStringLiteral("Numer strony"));
  SetLabelPosition(TLabelPosition::lpRight);
  SetPageNumber(1);
}

// Does not call OnPageChanged, so the window can make the field follow the scrolling without
// setting off another jump.
void TPageNumberEdit::SetPageNumber(int n) {
  FPageNumber = n;
  setText(QString::number(n));
}

void TPageNumberEdit::SetPageCount(int n) {
  // The count is also the upper limit in Commit; while it is still 0, no typed number is accepted.
  FPageCount = n;
  EditLabel()->setText(QStringLiteral("/ ") + QString::number(n));
  // The label grows with the count and keeps its place beside the edit.
  SetLabelSpacing(LabelSpacing());
}

// Checks the text against 1 to FPageCount. With 5 pages and page 2 current, "9", "0" and an empty
// field all bring "2" back; a run of digits too long for an int fails in toInt and ends the same
// way.
void TPageNumberEdit::Commit() {
  bool ok = false;
  const int typed = text().trimmed().toInt(&ok);
  if (!ok || typed <= 0 || typed > FPageCount) {
    SetPageNumber(FPageNumber);
    return;
  }
  // Enter followed by leaving the field commits twice; the second time the number is already
  // current and no second jump follows.
  if (typed == FPageNumber) return;
  // Stored before the callback runs, so a Commit started from within it finds nothing left to do.
  FPageNumber = typed;
  if (OnPageChanged) OnPageChanged(typed);
}

// Leaving the field confirms the number as Enter does. Exceptions stop here because Qt's event
// delivery is not built to let them through, and the base class still gets its event after a
// failure.
void TPageNumberEdit::focusOutEvent(QFocusEvent* event) {
  try {
    Commit();
  } catch (const std::exception& error) {
    TGlobalLogger::LogInfo(QStringLiteral("Numer strony: ") + QString::fromUtf8(error.what()));
  }
  TPLabelEdit::focusOutEvent(event);
}

void TPageNumberEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    try {
      Commit();
    } catch (const std::exception& error) {
      TGlobalLogger::LogInfo(QStringLiteral("Numer strony: ") + QString::fromUtf8(error.what()));
    }
    // Enter ends here and is not passed to the base class or a parent widget, where it could set
    // off something else.
    event->accept();
    return;
  }
  TPLabelEdit::keyPressEvent(event);
}

// --- a page ------------------------------------------------------------------------------

TPreviewPanel::TPreviewPanel(TPComponent* owner) : TPPanel(owner) {
  BandColor = TUIThemeFactory::GetTheme()->GetPreviewBackgroundColor();
}

// The top and bottom bands take the full width and the side bands fill just the height between
// them. A panel 1000 high with bands of 20 and 30 gets side bands 950 high, starting at y = 20.
void TPreviewPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const QColor band = ColorToQColor(BandColor);
  const int middle = height() - TopBand - BottomBand;
  painter.fillRect(QRect(0, 0, width(), TopBand), band);
  painter.fillRect(QRect(0, height() - BottomBand, width(), BottomBand), band);
  painter.fillRect(QRect(0, TopBand, LeftBand, middle), band);
  painter.fillRect(QRect(width() - RightBand, TopBand, RightBand, middle), band);
}

TPreviewPage::TPreviewPage(int number) : FPageNumber(number) {
  // The page owns the panel through the unique_ptr, although SetScrollBox also puts it under a
  // parent widget. The page therefore has to go before that parent, or the panel would be deleted
  // twice.
  FPanel = std::make_unique<TPreviewPanel>();
  FPanel->setAccessibleName(QStringLiteral("Strona ") + QString::number(number));
  FPaintBox = PNew<TPPaintBox>(FPanel.get());
  SetParentControl(FPaintBox, FPanel.get());
  // The callback holds a bare pointer to the page; that works because the paint box belongs to the
  // panel, which the page takes down with it.
  FPaintBox->OnPaint = [this](TPObject*) { Paint(); };
}

TPreviewPage::~TPreviewPage() = default;

// The panel goes into the box's content widget, not the box itself, so that it moves with the
// scrolling. The content widget must be set by then; a null box leaves the panel without a parent.
void TPreviewPage::SetScrollBox(TPScrollBox* scrollBox) {
  FScrollBox = scrollBox;
  SetParentControl(FPanel.get(), scrollBox ? scrollBox->widget() : nullptr);
}

// Needs the canvas from SetPreviewCanvas first; without it the manager is stored but the panel
// keeps its size and bands.
void TPreviewPage::SetPrintManager(TPrintManager* manager) {
  FPrintManager = manager;
  // The preview canvas converts the paper, as it draws the page.
  if (!manager || !FPreviewCanvas) return;
  const TPaperDim& paper = manager->Paper();
  TPreviewCanvasGraph& canvas = *FPreviewCanvas;
  // The size is fixed first because the paint box's rectangle is cut from the panel's rect()
  // below. An A4 width of 210 mm comes out at about 794 pixels at 96 per inch.
  FPanel->setFixedSize(canvas.UnitsToPixelsX(paper.PaperWidth),
                       canvas.UnitsToPixelsY(paper.PaperHeight));
  FPanel->TopBand = canvas.UnitsToPixelsY(paper.TopOffset);
  FPanel->BottomBand = canvas.UnitsToPixelsY(paper.BottomOffset);
  FPanel->LeftBand = canvas.UnitsToPixelsX(paper.LeftOffset);
  FPanel->RightBand = canvas.UnitsToPixelsX(paper.RightOffset);
  // The padding keeps the paint box on the printable area.
  FPaintBox->setGeometry(FPanel->rect().adjusted(FPanel->LeftBand, FPanel->TopBand,
                                                 -FPanel->RightBand, -FPanel->BottomBand));
}

// The position is kept in the page host's coordinates, the same scale as the scroll bars' values,
// so GoToPage and UpdateCurrentPage can compare the two directly.
void TPreviewPage::SetPosition(int left, int top) {
  FLeft = left;
  FTop = top;
  FPanel->move(left, top);
}

// The canvas merely borrows the local painter, so both the normal and the failing path set it back
// to null; otherwise it would keep pointing at a painter that is gone. A failure is logged and
// leaves the page partly drawn, rather than escaping from a paint event.
void TPreviewPage::Paint() {
  if (!FPrintManager || !FPreviewCanvas) return;
  try {
    QPainter painter(FPaintBox);
    FPreviewCanvas->SetCanvas(&painter);
    FPrintManager->DrawPage(FPageNumber);
    FPreviewCanvas->SetCanvas(nullptr);
  } catch (const std::exception& error) {
    FPreviewCanvas->SetCanvas(nullptr);
    TGlobalLogger::LogInfo(QStringLiteral("Podgląd strony ") + QString::number(FPageNumber) +
                           QStringLiteral(": ") + QString::fromUtf8(error.what()));
  }
}

// --- the window --------------------------------------------------------------------------

TPreview::TPreview(TPComponent* owner) : TPForm(owner) {
  setObjectName(QStringLiteral("TPreview"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  FToolbar = PNew<TGradientPanel>(this);
  FToolbar->GradientTop = theme->GetToolbarGradientTop();
  FToolbar->GradientBottom = theme->GetToolbarGradientBottom();
  FToolbar->BandTop = FToolbar->BandBottom = theme->GetToolbarBandColor();
  FToolbar->setFixedHeight(kToolbarHeight);
  // Child widgets inherit the palette, so labels on the toolbar are written in white on its
  // gradient.
  QPalette white = FToolbar->palette();
  white.setColor(QPalette::WindowText, Qt::white);
  FToolbar->setPalette(white);
  layout->addWidget(FToolbar);

  // The toolbar has no layout: each item starts 6 pixels after the one before. QRect::right() is
  // left + width - 1, hence the + 1: the first button at 6, 34 wide, has right() 39, so the second
  // starts at 46 and the third at 86.
  FSave = AddButton(GlobalCaptions().bt_save + QStringLiteral(" PDF"), pSavePdf, 6);
  FPrint = AddButton(ProgramText(QStringLiteral("<?$text.print?>"), QStringLiteral("Drukuj")),
                     pPrint, FSave->geometry().right() + 1 + 6);
  FMail = AddButton(QStringLiteral("E-Mail"), pMail, FPrint->geometry().right() + 1 + 6);
  auto* separator = PNew<TPShape>(FToolbar);
  SetParentControl(separator, FToolbar);
  separator->SetPen(Qt::NoPen);
  separator->SetBrush(ColorToQColor(theme->GetToolbarBandColor()));
  separator->setGeometry(FMail->geometry().right() + 1 + 6, 8, 2, 24);
  FPrevious = AddButton(QStringLiteral("Poprzednia strona"), pPrevious,
                        separator->geometry().right() + 1 + 6);
  FNext =
      AddButton(QStringLiteral("Następna strona"), pNext, FPrevious->geometry().right() + 1 + 6);
  FPageNumberEdit = PNew<TPageNumberEdit>(FToolbar);
  QFont font = FPageNumberEdit->font();
  font.setPointSize(11);
  FPageNumberEdit->setFont(font);
  FPageNumberEdit->EditLabel()->setFont(font);
  FPageNumberEdit->EditLabel()->setMinimumWidth(20);
  SetParentControl(FPageNumberEdit, FToolbar);
  // The font is set before this, because sizeHint gives the height for the font in use.
  FPageNumberEdit->setGeometry(FNext->geometry().right() + 1 + 6, 7, 30,
                               FPageNumberEdit->sizeHint().height());
  FPageNumberEdit->OnPageChanged = [this](int n) { GoToPage(n); };

  FScrollBox = PNew<TPScrollBox>(this);
  FScrollBox->setFrameShape(QFrame::NoFrame);
  // LayoutPages sizes the host itself; a resizable widget would be stretched or shrunk to the view
  // instead.
  FScrollBox->setWidgetResizable(false);
  // A line of the scroll bars is 8 pixels, as the wheel's steps count them.
  FScrollBox->horizontalScrollBar()->setSingleStep(8);
  FScrollBox->verticalScrollBar()->setSingleStep(8);
  FPageHost = new QWidget();
  FScrollBox->setWidget(FPageHost);
  layout->addWidget(FScrollBox, 1);
  // Keeps the number field and the arrows in step when the user scrolls by hand.
  FScrollBox->FHScrollEvent = [this](TPObject*) { UpdateCurrentPage(); };
  for (QWidget* watched : {static_cast<QWidget*>(FScrollBox->viewport()),
                           static_cast<QWidget*>(FScrollBox->horizontalScrollBar()),
                           static_cast<QWidget*>(FScrollBox->verticalScrollBar())})
    watched->installEventFilter(this);

  // GoToPage ignores a page that does not exist and leaves the number field alone, so the field is
  // filled afterwards from FCurrentPage, not from the number asked for.
  connect(FPrevious, &QToolButton::clicked, this, [this] {
    GoToPage(FCurrentPage - 1);
    FPageNumberEdit->SetPageNumber(FCurrentPage);
  });
  connect(FNext, &QToolButton::clicked, this, [this] {
    GoToPage(FCurrentPage + 1);
    FPageNumberEdit->SetPageNumber(FCurrentPage);
  });
  connect(FSave, &QToolButton::clicked, this, [this] { SaveToPdfAction(); });
  connect(FPrint, &QToolButton::clicked, this, [this] { PrintAction(); });
  connect(FMail, &QToolButton::clicked, this, [this] { MailAction(); });
  // With no pages yet, this switches both arrows off.
  UpdateButtons();

  setWindowTitle(QStringLiteral("Podgląd wydruku"));
  setMinimumSize(301, 201);
  // Maximized; without a window manager nobody else gives it the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    setGeometry(screen->availableGeometry());
  setWindowState(windowState() | Qt::WindowMaximized);
}

// The members, the page list among them, are destroyed before the base class deletes the remaining
// child widgets, which is the order the panels need.
TPreview::~TPreview() = default;

TPSpeedButton* TPreview::AddButton(const QString& hint, TPicture picture, int left) {
  auto* button = PNew<TPSpeedButton>(FToolbar);
  SetParentControl(button, FToolbar);
  button->setAutoRaise(true);
  button->setGeometry(left, 3, 34, 34);
  button->setToolTip(hint);
  button->setAccessibleName(hint);
  // A click takes no focus from the number field, so it does not set off that field's Commit.
  button->setFocusPolicy(Qt::NoFocus);
  QIcon icon(QPixmap::fromImage(Picture(picture, kPictureSide)));
  // An icon with its own disabled picture keeps Qt from deriving a greyed one in the style's
  // manner.
  icon.addPixmap(QPixmap::fromImage(Picture(picture, kPictureSide, false)), QIcon::Disabled);
  button->setIcon(icon);
  button->setIconSize(QSize(kPictureSide, kPictureSide));
  return button;
}

QImage TPreview::Picture(TPicture picture, int side, bool enabled) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Drawn as the toolbar writes, in white on its dark gradient.
  const QColor colour(Qt::white);
  // Coordinates below are fractions of the side, so a picture scales to any size: at side 26,
  // at(0.5, 0.5) is the point (13, 13).
  const qreal s = side;
  // At side 26 the line is 26 / 14, about 1.86 pixels; below side 21 the minimum of 1.5 keeps it
  // from getting too thin.
  painter.setPen(QPen(colour, std::max(1.5, s / 14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  auto at = [s](qreal x, qreal y) { return QPointF(x * s, y * s); };
  auto box = [s](qreal x, qreal y, qreal w, qreal h) { return QRectF(x * s, y * s, w * s, h * s); };
  switch (picture) {
    case pSavePdf:  // a page with a folded corner and an arrow down into it
      painter.drawPolygon(QPolygonF(
          {at(0.24, 0.12), at(0.6, 0.12), at(0.76, 0.28), at(0.76, 0.88), at(0.24, 0.88)}));
      painter.drawPolyline(QPolygonF({at(0.6, 0.12), at(0.6, 0.28), at(0.76, 0.28)}));
      painter.drawLine(at(0.5, 0.36), at(0.5, 0.74));
      painter.drawPolyline(QPolygonF({at(0.38, 0.62), at(0.5, 0.74), at(0.62, 0.62)}));
      break;
    case pPrint:  // a printer with a sheet in and a sheet out
    {
      painter.drawRect(box(0.3, 0.12, 0.4, 0.22));
      // The sheet coming out stands in front of the body: the body is drawn around it.
      QPainterPath body;
      body.addRoundedRect(box(0.12, 0.34, 0.76, 0.34), s / 16, s / 16);
      QPainterPath sheet;
      // The sheet reaches from 0.56 to 0.86 in height while the body ends at 0.68, so it cuts
      // through the body's lower edge and hangs out below.
      sheet.addRect(box(0.3, 0.56, 0.4, 0.3));
      painter.drawPath(body.subtracted(sheet));
      painter.drawPath(sheet);
      break;
    }
    case pMail:  // an envelope
      painter.drawRect(box(0.12, 0.24, 0.76, 0.52));
      painter.drawPolyline(QPolygonF({at(0.12, 0.24), at(0.5, 0.54), at(0.88, 0.24)}));
      break;
    case pPrevious:
    case pNext: {  // an arrow head, left or right, each the other's mirror image
      // The two arrows mirror about 0.5, so each pair adds up to 1: 0.7 and 0.3, 0.36 and 0.64.
      // Change them together.
      const qreal tip = picture == pNext ? 0.7 : 0.3;
      const qreal back = picture == pNext ? 0.36 : 0.64;
      painter.setBrush(colour);
      painter.drawPolygon(QPolygonF({at(back, 0.22), at(tip, 0.5), at(back, 0.78)}));
      break;
    }
  }
  // The painter lets go of the image before it is returned or drawn into another one.
  painter.end();
  if (enabled) return image;
  // A disabled one fades into the toolbar as a whole, its strokes' overlaps too.
  QImage faded(side, side, QImage::Format_ARGB32_Premultiplied);
  faded.fill(Qt::transparent);
  QPainter fading(&faded);
  fading.setOpacity(0.4);
  fading.drawImage(0, 0, image);
  return faded;
}

// The order must stay that of TPicture, so that a picture's value also finds its button. An index
// outside 0 to 4 gives nullptr.
TPSpeedButton* TPreview::Button(int index) const {
  TPSpeedButton* const buttons[] = {FSave, FPrint, FMail, FPrevious, FNext};
  return index >= 0 && index < 5 ? buttons[index] : nullptr;
}

// The report must be laid out already, as the page count is read here. Without a maker the
// toolbar's actions do nothing, since each checks FReportMaker.
void TPreview::SetMaker(TReportMaker* maker) {
  FReportMaker = maker;
  FPrintManager = maker ? maker->PrintManager() : nullptr;
  if (!FPrintManager) return;
  // Mailing is offered only where a mailer service is installed. The other buttons were placed in
  // the constructor, so a hidden one leaves its place empty.
  FMail->setVisible(InstalledService<IReportMailer>() != nullptr);
  for (int n = 1; n <= FPrintManager->PageCount(); ++n) {
    auto page = PMake<TPreviewPage>(n);
    page->SetScrollBox(FScrollBox);
    // The canvas goes in before the manager, because SetPrintManager sizes the panel and needs the
    // canvas for it.
    page->SetPreviewCanvas(FPreviewCanvas);
    page->SetPrintManager(FPrintManager);
    FPageList.Add(std::move(page));
  }
  LayoutPages();
  FPageNumberEdit->SetPageCount(PageCount());
  UpdateButtons();
}

TPreviewPage* TPreview::Page(int n) const {
  // The range check lets GoToPage be asked for FCurrentPage - 1 on the first page without harm.
  return n >= 1 && n <= PageCount() ? FPageList.Items(n - 1) : nullptr;
}

// Stacks the pages with 16 pixels between them and centres each in the window, but no nearer than
// 8 to the left edge. Two panels of 794 by 1123 in a window 1000 wide get left 95 and tops 8 and
// 1147, and the host becomes 897 by 2286.
void TPreview::LayoutPages() {
  // A resize may come before the box and its host exist.
  if (!FScrollBox || !FPageHost) return;
  int y = kGap;
  int widest = 0;
  for (TPreviewPage* page : FPageList) {
    const int panelWidth = page->Panel()->width();
    const int left = std::max(kGap, (width() - panelWidth - 2 * kGap) / 2);
    page->SetPosition(left, y);
    y += page->Panel()->height() + 2 * kGap;
    widest = std::max(widest, left + panelWidth + kGap);
  }
  // As wide as the pages and their margin: the box scrolls sideways only when they need it.
  FPageHost->resize(widest, y);
}

void TPreview::GoToPage(int n) {
  TPreviewPage* page = Page(n);
  if (!page) return;
  // Set before the bars move, so a scroll callback on the way compares against the new page.
  FCurrentPage = n;
  // Into view as little as it takes, a page taller than the view from its top; then the gap
  // above it shows too.
  auto intoView = [](QScrollBar* bar, int start, int length, int client) {
    // A page starting above the view moves the position up to its start; one that ends below moves
    // it down. For a page at 1147, 1123 high, in a view of 800 at position 0, the position becomes
    // 1147 + 800 - 800 = 1147, and the gap makes it 1139.
    int position = bar->value();
    const int from = start - position;
    if (from < 0)
      position += from;
    else if (from + length > client)
      position += (length > client ? from + client : from + length) - client;
    return position;
  };
  QScrollBar* vertical = FScrollBox->verticalScrollBar();
  QScrollBar* horizontal = FScrollBox->horizontalScrollBar();
  const QSize view = FScrollBox->viewport()->size();
  // setValue keeps the result within the bar's range, so a target before the start or past the end
  // needs no check here.
  horizontal->setValue(intoView(horizontal, page->Left(), page->Panel()->width(), view.width()));
  vertical->setValue(intoView(vertical, page->Top(), page->Panel()->height(), view.height()) -
                     kGap);
  UpdateButtons();
}

// Takes the first page with any visible part, then the next one if more of that shows; a tie keeps
// the earlier page. With tops 8 and 1147, height 1123 and a view of 800, position 700 shows 431
// and 353 pixels and gives page 1, while position 800 shows 331 and 453 and gives page 2.
void TPreview::UpdateCurrentPage() {
  if (PageCount() == 0) return;
  const int top = FScrollBox->verticalScrollBar()->value();
  const int bottom = top + FScrollBox->height();
  auto visible = [&](const TPreviewPage* page) {
    // The overlap of the page with the view; zero or negative means that the page is out of sight.
    return std::min(bottom, page->Top() + page->Panel()->height()) - std::max(top, page->Top());
  };
  int found = 0;
  for (int n = 1; n <= PageCount() && found == 0; ++n)
    if (visible(Page(n)) > 0) found = n;
  if (found == 0) return;
  if (found < PageCount() && visible(Page(found + 1)) > visible(Page(found))) ++found;
  // Returning here leaves a half-typed number alone while scrolling stays on the same page.
  if (found == FCurrentPage) return;
  FCurrentPage = found;
  FPageNumberEdit->SetPageNumber(found);
  UpdateButtons();
}

void TPreview::UpdateButtons() {
  FPrevious->setEnabled(FCurrentPage > 1);
  FNext->setEnabled(FCurrentPage < PageCount());
}

// The pages are centred on the window's width, so their places are worked out again at each
// resize.
void TPreview::resizeEvent(QResizeEvent* event) {
  TPForm::resizeEvent(event);
  LayoutPages();
}

bool TPreview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Returning true keeps the wheel event from the watched widget, which would otherwise scroll a
    // second time by Qt's own steps.
    if (widget && WheelScroll(widget, static_cast<QWheelEvent*>(event))) return true;
  }
  return TPForm::eventFilter(watched, event);
}

bool TPreview::WheelScroll(QWidget* under, const QWheelEvent* event) {
  TPScrollBox* box = nullptr;
  // Climbs from the widget under the mouse to the nearest scroll box around it, which for a scroll
  // bar or the viewport is the box they sit in.
  for (QWidget* at = under; at && !box; at = at->parentWidget())
    box = dynamic_cast<TPScrollBox*>(at);
  if (!box) return false;
  const QPoint delta = event->angleDelta();
  // The vertical turn counts first and the sideways one stands in when there is none. Which bar
  // moves depends on Shift alone.
  const int turned = delta.y() != 0 ? delta.y() : delta.x();
  // An event without any turn is used up without scrolling.
  if (turned == 0) return true;
  QScrollBar* bar = event->modifiers() & Qt::ShiftModifier ? box->horizontalScrollBar()
                                                           : box->verticalScrollBar();
  // Turned towards the user: down (or right).
  const auto step =
      turned < 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub;
  // The distance does not depend on how far the wheel turned: with 3 wheel lines set, an event
  // makes 9 steps of 8 pixels, 72 in all.
  for (int i = 0; i < 3 * QApplication::wheelScrollLines(); ++i) bar->triggerAction(step);
  return true;
}

void TPreview::SaveToPdfAction() {
  TGlobalLogger::LogInfo(QStringLiteral("TPreview.SaveToPdfAction - 1/7"));
  GuardEventHandler([this] {
    if (FReportMaker) FReportMaker->SaveAsPdf();
  });
  TGlobalLogger::LogInfo(QStringLiteral("TPreview.SaveToPdfAction - 7/7"));
  // Comes after the guarded call has finished, since saving needs its own layout until then.
  Relayout();
}

void TPreview::PrintAction() {
  GuardEventHandler([this] {
    if (FReportMaker) FReportMaker->Print();
  });
}

void TPreview::MailAction() {
  GuardEventHandler([this] {
    if (FReportMaker) FReportMaker->SendByMail();
  });
  Relayout();
}

void TPreview::Relayout() {
  // The other output left its geometry and pages behind: the preview's come back.
  GuardEventHandler([this] {
    if (!FReportMaker || !FPrintManager) return;
    // The geometry is read again before the layout, which has to fit the pages to it.
    FReportMaker->RefreshPrinterGeometry();
    FPrintManager->LayoutPages();
  });
  update();
  // The panels are kept and just repainted, their paint boxes drawing through the print manager
  // again; this counts on the new layout giving the same pages as before.
  for (TPreviewPage* page : FPageList) page->Panel()->update();
}
