#include "printwindows/Preview.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QIntValidator>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "foundation/Log.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "print/PrintManager.h"
#include "print/ReportMaker.h"

namespace {

constexpr int kPreviewPpi = 96;

int UnitsToPreviewPixels(qint64 units) {
  return int(std::lround(double(units) / 10000.0 / 25.4 * kPreviewPpi));
}

// Runs a toolbar's output; its failure is shown, never lets the event loop see it.
template <class TAction>
void Guarded(TAction action) {
  try {
    action();
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
  }
}

}  // namespace

// --- the page number ---------------------------------------------------------------------

TPageNumberEdit::TPageNumberEdit(QWidget* parent) : QLineEdit(parent) {
  setAlignment(Qt::AlignCenter);
  setValidator(new QIntValidator(0, 999999, this));
  setAccessibleName(QStringLiteral("Numer strony"));
  FLabel = new QLabel(parent);
  SetPageNumber(1);
}

void TPageNumberEdit::SetPageNumber(int n) {
  FCurrent = n;
  setText(QString::number(n));
}

void TPageNumberEdit::SetPageCount(int n) {
  FPageCount = n;
  if (FLabel) FLabel->setText(QStringLiteral("/ ") + QString::number(n));
}

void TPageNumberEdit::Commit() {
  bool ok = false;
  const int typed = text().trimmed().toInt(&ok);
  if (!ok || typed <= 0 || typed > FPageCount) {
    SetPageNumber(FCurrent);
    return;
  }
  if (typed == FCurrent) return;
  FCurrent = typed;
  if (OnPageChanged) OnPageChanged(typed);
}

void TPageNumberEdit::focusOutEvent(QFocusEvent* event) {
  Commit();
  QLineEdit::focusOutEvent(event);
}

void TPageNumberEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Commit();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// --- a page ------------------------------------------------------------------------------

TPreviewPage::TPreviewPage(QWidget* parent, TPrintManager* manager, int number)
    : QWidget(parent), FManager(manager), FNumber(number) {
  const TPaperDim& paper = manager->Paper();
  setFixedSize(UnitsToPreviewPixels(paper.PaperWidth), UnitsToPreviewPixels(paper.PaperHeight));
  FBands =
      QMargins(UnitsToPreviewPixels(paper.LeftOffset), UnitsToPreviewPixels(paper.TopOffset),
               UnitsToPreviewPixels(paper.RightOffset), UnitsToPreviewPixels(paper.BottomOffset));
  setAccessibleName(QStringLiteral("Strona ") + QString::number(number));
}

void TPreviewPage::paintEvent(QPaintEvent*) {
  try {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QColor band(0xEE, 0xEE, 0xEE);
    painter.fillRect(QRect(0, 0, width(), FBands.top()), band);
    painter.fillRect(QRect(0, height() - FBands.bottom(), width(), FBands.bottom()), band);
    painter.fillRect(
        QRect(0, FBands.top(), FBands.left(), height() - FBands.top() - FBands.bottom()), band);
    painter.fillRect(QRect(width() - FBands.right(), FBands.top(), FBands.right(),
                           height() - FBands.top() - FBands.bottom()),
                     band);
    auto* canvas = dynamic_cast<TPCanvas*>(FManager->TargetCanvas);
    if (!canvas) return;
    painter.translate(FBands.left(), FBands.top());
    canvas->SetPainter(&painter);
    FManager->DrawPage(FNumber);
    canvas->SetPainter(nullptr);
  } catch (const std::exception& error) {
    TGlobalLogger::LogInfo(QStringLiteral("Podgląd strony ") + QString::number(FNumber) +
                           QStringLiteral(": ") + QString::fromUtf8(error.what()));
  }
}

// --- the window --------------------------------------------------------------------------

TPreview::TPreview(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Podgląd wydruku"));
  setObjectName(QStringLiteral("TPreview"));
  setMinimumSize(301, 201);
  FCanvas.SetResolution(kPreviewPpi);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* toolbar = new QFrame(this);
  toolbar->setFixedHeight(42);
  toolbar->setAutoFillBackground(true);
  toolbar->setStyleSheet(QStringLiteral(
      "QFrame{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #4A6FA5,stop:1 #2F4F7F);}"));
  auto* bar = new QHBoxLayout(toolbar);
  bar->setContentsMargins(6, 3, 6, 3);
  bar->setSpacing(6);
  // The buttons show pictures of their own: a text glyph the font may lack draws an empty box.
  auto button = [&](const QString& hint, TPicture picture) {
    auto* made = new QPushButton(toolbar);
    made->setFixedSize(34, 34);
    made->setToolTip(hint);
    made->setAccessibleName(hint);
    made->setIcon(QIcon(QPixmap::fromImage(Picture(picture, kPictureSide))));
    made->setIconSize(QSize(kPictureSide, kPictureSide));
    bar->addWidget(made);
    return made;
  };
  FSave = button(QStringLiteral("Zapisz PDF"), pSavePdf);
  FPrint = button(QStringLiteral("Drukuj"), pPrint);
  FMail = button(QStringLiteral("E-Mail"), pMail);
  auto* separator = new QFrame(toolbar);
  separator->setFixedSize(2, 24);
  separator->setFrameShape(QFrame::VLine);
  bar->addWidget(separator);
  FPrevious = button(QStringLiteral("Poprzednia strona"), pPrevious);
  FNext = button(QStringLiteral("Następna strona"), pNext);
  FPageEdit = new TPageNumberEdit(toolbar);
  QFont font = FPageEdit->font();
  font.setPointSize(11);
  FPageEdit->setFont(font);
  FPageEdit->setFixedWidth(30);
  FPageEdit->CountLabel()->setFont(font);
  FPageEdit->CountLabel()->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
  FPageEdit->CountLabel()->setMinimumWidth(20);
  bar->addWidget(FPageEdit);
  bar->addWidget(FPageEdit->CountLabel());
  bar->addStretch(1);
  layout->addWidget(toolbar);

  FScroll = new QScrollArea(this);
  FScroll->setFrameShape(QFrame::NoFrame);
  FScroll->setWidgetResizable(false);
  FPageHost = new QWidget();
  FScroll->setWidget(FPageHost);
  layout->addWidget(FScroll, 1);

  connect(FPrevious, &QPushButton::clicked, this, [this] {
    GoToPage(FCurrentPage - 1);
    FPageEdit->SetPageNumber(FCurrentPage);
  });
  connect(FNext, &QPushButton::clicked, this, [this] {
    GoToPage(FCurrentPage + 1);
    FPageEdit->SetPageNumber(FCurrentPage);
  });
  connect(FSave, &QPushButton::clicked, this, [this] { SaveToPdfAction(); });
  connect(FPrint, &QPushButton::clicked, this, [this] { PrintAction(); });
  connect(FMail, &QPushButton::clicked, this, [this] { MailAction(); });
  connect(FScroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { UpdateCurrentPage(); });
  FPageEdit->OnPageChanged = [this](int n) { GoToPage(n); };
  UpdateButtons();
  // Maximized; without a window manager nobody else gives it the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    setGeometry(screen->availableGeometry());
  setWindowState(windowState() | Qt::WindowMaximized);
}

TPreview::~TPreview() {
  if (FManager && FCanvasesSet) FManager->RestoreCanvases();
}

QImage TPreview::Picture(TPicture picture, int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour(0x2F, 0x4F, 0x7F);
  const qreal s = side;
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
      painter.drawRect(box(0.3, 0.12, 0.4, 0.22));
      painter.setBrush(colour.lighter(185));
      painter.drawRoundedRect(box(0.12, 0.34, 0.76, 0.34), s / 16, s / 16);
      painter.setBrush(Qt::white);
      painter.drawRect(box(0.3, 0.56, 0.4, 0.3));
      break;
    case pMail:  // an envelope
      painter.drawRect(box(0.12, 0.24, 0.76, 0.52));
      painter.drawPolyline(QPolygonF({at(0.12, 0.24), at(0.5, 0.54), at(0.88, 0.24)}));
      break;
    case pPrevious:
    case pNext: {  // an arrow head, left or right, each the other's mirror image
      const qreal tip = picture == pNext ? 0.7 : 0.3;
      const qreal back = picture == pNext ? 0.36 : 0.64;
      painter.setBrush(colour);
      painter.drawPolygon(QPolygonF({at(back, 0.22), at(tip, 0.5), at(back, 0.78)}));
      break;
    }
  }
  return image;
}

QPushButton* TPreview::Button(int index) const {
  const QPushButton* buttons[] = {FSave, FPrint, FMail, FPrevious, FNext};
  return index >= 0 && index < 5 ? const_cast<QPushButton*>(buttons[index]) : nullptr;
}

void TPreview::SetMaker(TReportMaker* maker) {
  FMaker = maker;
  FManager = maker ? maker->PrintManager() : nullptr;
  if (!FManager) return;
  FMail->setVisible(InstalledService<IReportMailer>() != nullptr);
  FManager->SetCanvases(&FCanvas, &FMeasuring);
  FCanvasesSet = true;
  FManager->LayoutPages();
  for (int n = 1; n <= FManager->PageCount(); ++n) {
    auto* page = new TPreviewPage(FPageHost, FManager, n);
    page->show();
    FPages.emplace_back(page);
  }
  FPageEdit->SetPageCount(PageCount());
  FPageEdit->SetPageNumber(1);
  LayoutPages();
  UpdateButtons();
}

TPreviewPage* TPreview::Page(int n) const {
  return n >= 1 && n <= PageCount() ? FPages[n - 1].data() : nullptr;
}

void TPreview::LayoutPages() {
  if (!FScroll || !FPageHost) return;
  // The scroll box takes the window's new width only when the layout runs, and sizes its view
  // only once shown: before that a page would be centred in a width the box no longer has.
  if (layout()) layout()->activate();
  const int clientWidth =
      FScroll->isVisible() ? FScroll->viewport()->width() : FScroll->maximumViewportSize().width();
  int y = kGap;
  int widest = 0;
  for (const auto& page : FPages) {
    if (!page) continue;
    const int left = std::max(kGap, (clientWidth - page->width() - 2 * kGap) / 2);
    page->move(left, y);
    y += page->height() + 2 * kGap;
    widest = std::max(widest, left + page->width() + kGap);
  }
  FPageHost->resize(std::max(widest, clientWidth), y);
}

void TPreview::GoToPage(int n) {
  if (n < 1 || n > PageCount()) return;
  FCurrentPage = n;
  // The scroll that follows is this jump's own, not the user's.
  FJumping = true;
  if (TPreviewPage* page = Page(n)) FScroll->verticalScrollBar()->setValue(page->y() - kGap);
  FJumping = false;
  UpdateButtons();
}

void TPreview::UpdateCurrentPage() {
  if (PageCount() == 0 || FJumping) return;
  const int top = FScroll->verticalScrollBar()->value();
  const int bottom = top + FScroll->viewport()->height();
  auto visible = [&](TPreviewPage* page) {
    return std::max(0, std::min(bottom, page->y() + page->height()) - std::max(top, page->y()));
  };
  int found = 0;
  for (int n = 1; n <= PageCount(); ++n) {
    if (visible(Page(n)) > 0) {
      found = n;
      break;
    }
  }
  if (found == 0) return;
  if (found < PageCount() && visible(Page(found + 1)) > visible(Page(found))) ++found;
  if (found == FCurrentPage) return;
  FCurrentPage = found;
  FPageEdit->SetPageNumber(found);
  UpdateButtons();
}

void TPreview::UpdateButtons() {
  FPrevious->setEnabled(FCurrentPage > 1);
  FNext->setEnabled(FCurrentPage < PageCount());
}

void TPreview::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayoutPages();
}

void TPreview::SaveToPdfAction() {
  TGlobalLogger::LogInfo(QStringLiteral("TPreview.SaveToPdfAction - 1/7"));
  Guarded([this] {
    if (FMaker) FMaker->SaveAsPdf();
  });
  TGlobalLogger::LogInfo(QStringLiteral("TPreview.SaveToPdfAction - 7/7"));
  Relayout();
}

void TPreview::PrintAction() {
  Guarded([this] {
    if (FMaker) FMaker->Print();
  });
}

void TPreview::MailAction() {
  Guarded([this] {
    if (FMaker) FMaker->SendByMail();
  });
  Relayout();
}

void TPreview::Relayout() {
  // The PDF left its geometry and pages behind; the preview's come back.
  Guarded([this] {
    if (!FMaker || !FManager) return;
    if (!FMaker->ReadPrinterGeometry(false)) FMaker->SetScreenGeometry();
    FManager->LayoutPages();
  });
  for (const auto& page : FPages)
    if (page) page->update();
}
