#pragma once
// The attached-file view of an edit window (layout component kind 13). The record refers to a
// row of the server's attached-file table, which names the file's place in the local cache
// ("relative_path") and its MD5 ("file_checksum"). The view shows the cached copy of a PDF,
// fetching it first when it is missing or differs; "Załącz plik" sends a chosen file as a new
// row, links it into the record and removes the original ("-not_remove" keeps a copy in
// "Zalaczone"); "Odepnij plik" unlinks it after asking. Transfers run on worker threads
// (serverlink/FileTransfer.h) under a progress panel; the edit window refuses closing
// meanwhile. Main thread only.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <functional>
#include <memory>

#include "platform/PObject.h"
#include "platformwidgets/PControls.h"
#include "serverlink/FileTransfer.h"
#include "ui/IVelmora.h"

class TAcroPDF;
class TFileViewDst;
class TPButton;
class TPLabel;
class TTcpProgressFiles;

class TPanelViewDst;

// Places the view's panel in its layout.
class TPanelPlaceable : public IPlaceable {
public:
  explicit TPanelPlaceable(TPanelViewDst* panel) : FPanel(panel) {}
  void SetParent(QWidget* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetFocus() override {}
  bool CanFocus() override;

private:
  QPointer<TPanelViewDst> FPanel;
};

class TPanelViewDst : public TPPanel {
public:
  TPanelViewDst();
  ~TPanelViewDst() override;
  TPanelPlaceable* GetPlaceable();
  // The view's message and reader fill the panel below its button bar.
  std::function<void()> OnResize;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  std::unique_ptr<TPanelPlaceable> FPlaceable;
};

// What the view knows of an attached-file row.
struct TFileRowInfo {
  bool found = false;
  qint64 id = 0;
  QString relativePath;
  QString checksum;
};

class TFileViewDst : public TPObject, public ITransferCounter {
public:
  // Makes the reader; tests put in one that fails (nullptr or a throw: no reader).
  using TReaderFactory = std::function<std::unique_ptr<TAcroPDF>()>;
  static TReaderFactory& ReaderFactory();
  // Reads an attached-file row (the row cache by default).
  using TRowReader = std::function<TFileRowInfo(qint64 id)>;

  TFileViewDst();
  ~TFileViewDst() override;

  IPlaceable* GetPlaceable();
  TPanelViewDst* ViewPanel() const { return FPanel; }

  // Set by the factory before RefreshView.
  QString FieldName;
  qint64 ResourceType = 0;
  bool AnyFileMode = false;
  // Writes the record's file id (its decimal text); without one the view is read-only.
  std::function<void(const QString& idText)> RecordWriter;
  // Makes the edit window refuse cancelling: the record's file changed (the view's edit window
  // unless set).
  std::function<void()> LockEditFormCancel;
  TRowReader RowReader;
  // Where the transfers find their link (tests); the background link otherwise.
  std::function<TPortSender*()> LinkProvider;

  void SetFileId(qint64 id) { FFileId = id; }
  qint64 GetFileId() const { return FFileId; }
  void SetReadOnly(bool value);
  bool IsReadOnly() const { return FReadOnly || !RecordWriter; }
  bool IsReaderAvailable() const { return FReaderAvailable; }
  bool IsDownloaded() const { return FDownloaded; }
  bool IsTransferring() const { return FTransfer != nullptr; }
  const QString& GetSourcePath() const { return FSourcePath; }
  const QString& GetExpectedChecksum() const { return FExpectedChecksum; }

  void RefreshView();
  QString GetLocalFilePath(qint64 id);
  void ShowPdf(const QString& path);
  void ShowMessageText(const QString& text, int size);
  void AttachClick();
  void StartUpload(const QString& path, qint64 resourceType);
  void UploadFinished(TTcpTransportFile& transfer);
  void UnlinkClick();
  void StartDownload();
  void DownloadFinished(TTcpTransportFile& transfer);
  bool CopySourceToLocal(const QString& local);
  bool DeleteSourceFile();

  // The window's count of running transfers (its edit window refuses closing meanwhile).
  int GetTransferCount() const override;
  void SetTransferCount(int count) override;

  TAcroPDF* Reader() const;
  TPLabel* MessageLabel() const { return FMessage; }
  TPButton* AttachButton() const { return FAttach; }
  TPButton* UnlinkButton() const { return FUnlink; }
  TTcpProgressFiles* Progress() const { return FProgress.get(); }
  TTcpTransportFile* Transfer() const { return FTransfer.get(); }

private:
  void ShowWarningText(const QString& text);
  void LockCancel();
  void Arrange();
  void EnableButtons();
  void Begin(std::unique_ptr<TTcpTransportFile> transfer);
  void Settle();
  QWidget* Window() const;

  QPointer<TPanelViewDst> FPanel;
  QPointer<TAcroPDF> FReader;
  QPointer<TPLabel> FMessage;
  QPointer<TPPanel> FButtonBar;
  QPointer<TPButton> FAttach;
  QPointer<TPButton> FUnlink;
  qint64 FFileId = 0;
  bool FReadOnly = false;
  QString FExpectedChecksum;
  bool FDownloaded = false;
  bool FReaderAvailable = false;
  QString FSourcePath;
  int FOwnCount = 0;
  std::unique_ptr<TTcpProgressFiles> FProgress;
  std::unique_ptr<TTcpTransportFile> FTransfer;
  // A transfer whose finished handler is running, freed at the next one or with the view.
  std::unique_ptr<TTcpTransportFile> FDoneTransfer;
};

// The placeable a layout keeps for a view it owns: the view goes with it.
class TFileViewHolder : public IPlaceable {
public:
  explicit TFileViewHolder(std::unique_ptr<TFileViewDst> view) : FView(std::move(view)) {}
  void SetParent(QWidget* parent) override { FView->GetPlaceable()->SetParent(parent); }
  void SetBounds(int left, int top, int width, int height) override {
    FView->GetPlaceable()->SetBounds(left, top, width, height);
  }
  void SetFocus() override {}
  bool CanFocus() override { return FView->GetPlaceable()->CanFocus(); }
  TFileViewDst* View() const { return FView.get(); }

private:
  std::unique_ptr<TFileViewDst> FView;
};
