/*
 * Lays a framed panel with a bar and a cancel button over a parent widget and reports a transfer's
 * progress in it. Start sets the size, Step moves the position and Finish fills the bar and hides
 * the panel, which another Start shows again. Position and maximum stay in bytes; only the bar's
 * own values are scaled. The widgets are held by QPointer because the parent may delete them
 * first.
 */
#include "forms/TransferProgress.h"

#include <QtGui/QFont>
#include <algorithm>
#include <limits>

#include "platformwidgets/PControls.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PStdControls.h"

namespace {

// The bar counts in ints: a file over 2 GB is shown in thousandths.
constexpr qint64 kLargeScale = 1000;

bool IsLarge(qint64 maximum) { return maximum > std::numeric_limits<int>::max(); }

}  // namespace

TTcpProgressFiles::TTcpProgressFiles(QWidget* parent) {
  FPanel = PNew<TPPanel>(nullptr);
  FPanel->setObjectName(QStringLiteral("TTcpProgressFiles"));
  FPanel->setAutoFillBackground(true);
  FPanel->setFrameShape(QFrame::Box);
  const int parentWidth = parent ? parent->width() : PanelWidth;
  const int parentHeight = parent ? parent->height() : 2 * PanelHeight;
  // In a parent of 600 by 400 the panel's left edge is 600 / 2 - 100 = 200 and its top 200.
  FPanel->setGeometry(parentWidth / 2 - PanelWidth / 2, parentHeight / 2, PanelWidth, PanelHeight);

  FLabel = PNew<TPLabel>(nullptr);
  QFont small = FLabel->font();
  small.setPointSize(8);
  FLabel->setFont(small);
  FLabel->setText(QStringLiteral("Proszę czekać..."));
  FLabel->setGeometry(10, 2, PanelWidth - 20, 14);
  SetParentControl(FLabel, FPanel);

  FBar = PNew<TPProgressBar>(nullptr);
  FBar->setTextVisible(false);
  FBar->setGeometry(17, 17, PanelWidth - 34, 10);
  // An empty range makes the bar a busy indicator until Start gives it a size.
  FBar->setRange(0, 0);
  SetParentControl(FBar, FPanel);

  FCancel = PNew<TPButton>(nullptr);
  FCancel->setText(QStringLiteral("Przerwij"));
  const int buttonWidth = 75;
  const int buttonHeight = 25;
  FCancel->setGeometry((PanelWidth - buttonWidth) / 2, 17 + 10 + 10, buttonWidth, buttonHeight);
  FCancel->setEnabled(true);
  SetParentControl(FCancel, FPanel);
  // The connection has no receiver object, so it would last as long as the button; the destructor
  // has to cut it.
  QObject::connect(FCancel, &QPushButton::clicked, [this] {
    GuardEventHandler([this] {
      if (OnCancel) OnCancel();
    });
  });

  SetParentControl(FPanel, parent);
  FPanel->raise();
  FPanel->show();
}

TTcpProgressFiles::~TTcpProgressFiles() {
  // The button's handler must not outlive the panel's keeper.
  if (FCancel) QObject::disconnect(FCancel, nullptr, nullptr, nullptr);
  // Does nothing when the parent has already deleted the panel, as the QPointer is then null.
  delete FPanel.data();
}

void TTcpProgressFiles::Start(qint64 maximum) {
  // A negative size counts as 0, which also keeps the bounds of the clamp in Step in order.
  FMaximum = std::max<qint64>(0, maximum);
  FPosition = 0;
  if (!FBar || !FPanel) return;
  FBar->setRange(0, IsLarge(FMaximum) ? int(kLargeScale) : int(FMaximum));
  FBar->setValue(0);
  FBar->show();
  FPanel->show();
  FPanel->raise();
}

void TTcpProgressFiles::Step(qint64 position) {
  FPosition = std::clamp<qint64>(position, 0, FMaximum);
  ShowPosition();
}

void TTcpProgressFiles::Finish() {
  FPosition = FMaximum;
  ShowPosition();
  if (FBar) FBar->hide();
  if (FPanel) FPanel->hide();
}

bool TTcpProgressFiles::IsShown() const { return FPanel && FPanel->isVisible(); }

// At 1,500,000,000 of 3,000,000,000 bytes the bar gets 1,500,000,000 * 1000 / 3,000,000,000 = 500.
// Multiplying comes first, since the integer division alone would give 0.
void TTcpProgressFiles::ShowPosition() {
  if (!FBar) return;
  const qint64 shown =
      IsLarge(FMaximum) ? FPosition * kLargeScale / std::max<qint64>(1, FMaximum) : FPosition;
  FBar->setValue(int(shown));
  FBar->update();
}
