#pragma once
// The progress panel a file transfer shows over its attached-file view: "Proszę czekać...", a
// bar over the file's bytes and "Przerwij". Main thread only; the transfer's worker reaches it
// through the events the transfer posts.

#include <QtCore/QPointer>
#include <QtCore/QtGlobal>
#include <functional>

class QWidget;
class TPButton;
class TPLabel;
class TPPanel;
class TPProgressBar;

class TTcpProgressFiles {
public:
  static constexpr int PanelWidth = 200;
  static constexpr int PanelHeight = 70;

  // The panel shows at once, centred horizontally on the parent, its top at half its height.
  explicit TTcpProgressFiles(QWidget* parent);
  ~TTcpProgressFiles();
  TTcpProgressFiles(const TTcpProgressFiles&) = delete;
  TTcpProgressFiles& operator=(const TTcpProgressFiles&) = delete;

  // The file part begins: the bar from 0 to its size.
  void Start(qint64 maximum);
  void Step(qint64 position);
  // The bar full, then the panel hidden.
  void Finish();
  bool IsShown() const;

  // "Przerwij" clicked.
  std::function<void()> OnCancel;

  TPPanel* Panel() const { return FPanel; }
  TPLabel* Label() const { return FLabel; }
  TPProgressBar* Bar() const { return FBar; }
  TPButton* CancelButton() const { return FCancel; }
  qint64 Maximum() const { return FMaximum; }
  qint64 Position() const { return FPosition; }

private:
  void ShowPosition();

  QPointer<TPPanel> FPanel;
  QPointer<TPLabel> FLabel;
  QPointer<TPProgressBar> FBar;
  QPointer<TPButton> FCancel;
  qint64 FMaximum = 0;
  qint64 FPosition = 0;
};
