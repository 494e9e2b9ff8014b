/*
 * Shows the PDF attached to a record inside a panel and lets the user attach another file or
 * unlink the present one. RefreshView chooses between a message, the cached copy and a download;
 * GetLocalFilePath gives it the cache path and, on the way, sets the checksum that the copy is
 * compared with. Uploads and downloads both go through Begin, which ties the transfer's events to
 * the progress panel and starts it. Their finished handlers call Settle first, then decide what to
 * show, what to write to the record and, after an upload, whether the source file may go. FFileId,
 * FExpectedChecksum and FTransfer are the state these steps share.
 */
#include "forms/AttachedFileView.h"

#include "forms/AttachedFileViewPdf.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtGui/QFont>
#include <QtPdf/QPdfDocument>
#include <QtWidgets/QFileDialog>
#include <cerrno>

#include "datamodel/DataBaseDst.h"
#include "datamodel/RowCache.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableRow.h"
#include "editing/ParserTextVariable.h"
#include "forms/FormEdit.h"
#include "forms/TransferProgress.h"
#include "foundation/FileCachePaths.h"
#include "foundation/Folders.h"
#include "foundation/libMessages.h"
#include "platform/PModal.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PStdControls.h"

namespace {

constexpr int kButtonBarHeight = 50;
// Name of a dynamic property on the window, so that views standing in the same window read and
// write one common count.
const char* const kTransferCount = "velmoraTransferCount";

// The fallback serves twice: as the default handed to the expansion and as the result when the
// expansion throws, so building the view or showing a message doesn't fail over a text.
QString Expand(const char* token, const char* fallback) {
  try {
    TTextVariableContext context;
    context.KeepUnresolved = false;
    return TParserTextVariable::ExpandTextOrDefault(QString::fromUtf8(token),
                                                    QString::fromUtf8(fallback), context);
  } catch (...) {
    return QString::fromUtf8(fallback);
  }
}

// Top 10 and height 30 leave 10 pixels below the button in the 50-pixel bar. With a width of 100,
// buttons at left 10 and 120 stand 10 pixels apart.
TPButton* MakeButton(QWidget* parent, int left, const QString& caption) {
  TPButton* button = PNew<TPButton>(nullptr);
  QFont font = button->font();
  font.setPointSize(10);
  button->setFont(font);
  button->setText(caption);
  button->setGeometry(left, 10, 100, 30);
  // Reached by Tab and pressed by Enter as well as Space, as the window's other buttons are.
  button->setFocusPolicy(Qt::StrongFocus);
  button->setAutoDefault(true);
  SetParentControl(button, parent);
  return button;
}

// The attached-file row through the row cache of the descriptor.
TFileRowInfo ReadFromRowCache(qint64 id) {
  TFileRowInfo info;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TCacheRowTable* cache = descriptor ? descriptor->GetGlobalRowCache() : nullptr;
  TTableRowDstAbs* row =
      cache ? cache->GetRow(id, TSysOptionDstTable::GetSysFileTableId()) : nullptr;
  if (!row) return info;
  info.found = true;
  // A row that reports 0 as its row id is identified by its "id" field instead.
  info.id = row->GetRowId() ? row->GetRowId() : row->GetChildInteger(QStringLiteral("id"));
  info.relativePath = row->GetChildString(QStringLiteral("relative_path"));
  info.checksum = row->GetChildString(QStringLiteral("file_checksum"));
  return info;
}

}  // namespace

// --- the reader ------------------------------------------------------------------------------

TAcroPDF::TAcroPDF() : FDocument(std::make_unique<QPdfDocument>()) {
  setObjectName(QStringLiteral("TAcroPDF"));
  setDocument(FDocument.get());
  setPageMode(QPdfView::PageMode::MultiPage);
  setZoomMode(QPdfView::ZoomMode::FitToWidth);
}

// The document is a member and is destroyed before the base class, so the view must let go of it
// first or it would hold a dangling pointer.
TAcroPDF::~TAcroPDF() { setDocument(nullptr); }

// The path is kept even when loading fails. Closing first drops the document shown before, so a
// failed load doesn't leave the old pages in place.
bool TAcroPDF::SetSrc(const QString& path) {
  FSrc = path;
  FDocument->close();
  return FDocument->load(path) == QPdfDocument::Error::None;
}

int TAcroPDF::PageCount() const { return FDocument->pageCount(); }

// --- the panel -------------------------------------------------------------------------------

void TPanelPlaceable::SetParent(QWidget* parent) {
  if (FPanel) SetParentControl(FPanel, parent);
}

void TPanelPlaceable::SetBounds(int left, int top, int width, int height) {
  if (FPanel) FPanel->setGeometry(left, top, width, height);
}

// isVisible is also false while a parent is hidden, so a panel in a window not yet shown can't
// take the focus.
bool TPanelPlaceable::CanFocus() { return FPanel && FPanel->isEnabled() && FPanel->isVisible(); }

TPanelViewDst::TPanelViewDst() { setObjectName(QStringLiteral("TPanelViewDst")); }
TPanelViewDst::~TPanelViewDst() = default;

// Made on the first call and owned by the panel: later calls return the same object, and it dies
// with the panel, so callers must not delete it.
TPanelPlaceable* TPanelViewDst::GetPlaceable() {
  if (!FPlaceable) FPlaceable = std::make_unique<TPanelPlaceable>(this);
  return FPlaceable.get();
}

void TPanelViewDst::resizeEvent(QResizeEvent* event) {
  TPPanel::resizeEvent(event);
  GuardEventHandler([this] {
    if (OnResize) OnResize();
  });
}

// --- the view --------------------------------------------------------------------------------

TFileViewDst::TReaderFactory& TFileViewDst::ReaderFactory() {
  static TReaderFactory factory = [] { return std::make_unique<TAcroPDF>(); };
  return factory;
}

TFileViewDst::TFileViewDst() : RowReader(&ReadFromRowCache) {
  FPanel = PNew<TPanelViewDst>();
  // The callback holds a bare pointer to this view; the destructor clears it before the panel is
  // deleted.
  FPanel->OnResize = [this] { Arrange(); };
  FMessage = PNew<TPLabel>(nullptr);
  FMessage->setObjectName(QStringLiteral("FileViewMessage"));
  SetParentControl(FMessage, FPanel);
  try {
    // An empty factory, a null result and a throw all end the same way: the view lives on without
    // a reader.
    std::unique_ptr<TAcroPDF> reader = ReaderFactory() ? ReaderFactory()() : nullptr;
    FReader = reader.release();
  } catch (...) {
    FReader = nullptr;
  }
  // Decided once, here. Without a reader there is no button bar and there are no buttons either,
  // which is why the other methods test those pointers before use.
  FReaderAvailable = FReader != nullptr;
  if (FReaderAvailable) {
    FReader->hide();
    SetParentControl(FReader, FPanel);
    FButtonBar = PNew<TPPanel>(nullptr);
    SetParentControl(FButtonBar, FPanel);
    FAttach = MakeButton(FButtonBar, 10, Expand("<?$text.link_file?>", "Załącz plik"));
    FUnlink = MakeButton(FButtonBar, 120, Expand("<?$text.unlink_file?>", "Odepnij plik"));
    QObject::connect(FAttach, &QPushButton::clicked,
                     [this] { GuardEventHandler([this] { AttachClick(); }); });
    QObject::connect(FUnlink, &QPushButton::clicked,
                     [this] { GuardEventHandler([this] { UnlinkClick(); }); });
  }
  Arrange();
}

TFileViewDst::~TFileViewDst() {
  // A running transfer is cut and waited for before the panel it reports to goes.
  FTransfer.reset();
  FDoneTransfer.reset();
  FProgress.reset();
  // The click handlers capture this view, so they are cut off before the view's members go.
  if (FAttach) QObject::disconnect(FAttach, nullptr, nullptr, nullptr);
  if (FUnlink) QObject::disconnect(FUnlink, nullptr, nullptr, nullptr);
  if (FPanel) FPanel->OnResize = nullptr;
  // The pointer is null if the panel was already destroyed elsewhere, for example by its parent,
  // and deleting null does nothing.
  delete FPanel.data();
}

TAcroPDF* TFileViewDst::Reader() const { return FReader; }

IPlaceable* TFileViewDst::GetPlaceable() { return FPanel ? FPanel->GetPlaceable() : nullptr; }

void TFileViewDst::SetReadOnly(bool value) {
  FReadOnly = value;
  EnableButtons();
}

QWidget* TFileViewDst::Window() const { return FPanel ? FPanel->window() : nullptr; }

// A panel that is its own window has no window to share a count with, so the view uses FOwnCount.
// On a window where the property was never set, the missing value reads as 0.
int TFileViewDst::GetTransferCount() const {
  QWidget* window = Window();
  if (!window || window == FPanel) return FOwnCount;
  return window->property(kTransferCount).toInt();
}

void TFileViewDst::SetTransferCount(int count) {
  QWidget* window = Window();
  if (!window || window == FPanel) {
    FOwnCount = count;
    return;
  }
  window->setProperty(kTransferCount, count);
  // The edit window is released only at zero: a count going from 2 to 1 still reports running
  // transfers.
  if (auto* edit = dynamic_cast<TBasicFormEditAbs*>(window)) edit->SetRunningTransfers(count > 0);
}

// A callback that is set replaces the default entirely; the edit window is then not touched from
// here.
void TFileViewDst::LockCancel() {
  if (LockEditFormCancel) {
    LockEditFormCancel();
    return;
  }
  if (auto* edit = dynamic_cast<TBasicFormEditAbs*>(Window())) edit->SetCancelAllowed(false);
}

void TFileViewDst::Arrange() {
  if (!FPanel) return;
  const int top = FButtonBar ? kButtonBarHeight : 0;
  // Message and reader get the same rectangle. With the bar, a 400 by 300 panel gives them 400 by
  // 250 starting at 50; a panel only 30 high gives height 0 instead of -20.
  const QRect client(0, top, FPanel->width(), std::max(0, FPanel->height() - top));
  if (FButtonBar) FButtonBar->setGeometry(0, 0, FPanel->width(), kButtonBarHeight);
  if (FMessage) FMessage->setGeometry(client);
  if (FReader) FReader->setGeometry(client);
}

void TFileViewDst::EnableButtons() {
  // IsReadOnly is also true while no RecordWriter is set, so the buttons stay disabled until there
  // is a way to store the result. Call this again whenever FTransfer or the read-only state
  // changes.
  const bool enabled = !IsReadOnly() && !FTransfer;
  if (FAttach) FAttach->setEnabled(enabled);
  if (FUnlink) FUnlink->setEnabled(enabled);
}

void TFileViewDst::ShowWarningText(const QString& text) { ShowWarning(text); }

// The size is in points. The reader is hidden first because it covers the same area as the
// message.
void TFileViewDst::ShowMessageText(const QString& text, int size) {
  if (FReader) FReader->hide();
  if (FPanel) {
    FPanel->setAutoFillBackground(true);
    QPalette palette = FPanel->palette();
    palette.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA4));
    FPanel->setPalette(palette);
  }
  if (!FMessage) return;
  FMessage->setAlignment(Qt::AlignCenter);
  FMessage->setWordWrap(true);
  QFont font = FMessage->font();
  font.setPointSize(size);
  FMessage->setFont(font);
  FMessage->setText(text);
  FMessage->show();
  Arrange();
}

void TFileViewDst::RefreshView() {
  // In this mode nothing is displayed or fetched; only the buttons follow the state.
  if (AnyFileMode) {
    EnableButtons();
    return;
  }
  if (!FReaderAvailable) {
    ShowMessageText(Expand("<?$text.pdf_plugin?>", "Brak przeglądarki plików PDF."), 16);
    return;
  }
  const QString none = Expand("<?$text.no_file_attached?>", "Brak załączonego pliku");
  if (FFileId == 0) {
    ShowMessageText(none, 16);
  } else {
    // Must come before the comparison below, since it sets FExpectedChecksum. An existing file
    // whose MD5 differs is treated like a missing one and fetched again.
    const QString local = GetLocalFilePath(FFileId);
    if (local.isEmpty()) {
      ShowMessageText(none, 16);
    } else if (QFileInfo(local).isFile() && ChecksumMatches(FExpectedChecksum, FileMd5Hex(local))) {
      ShowPdf(local);
    } else {
      StartDownload();
    }
  }
  EnableButtons();
}

QString TFileViewDst::GetLocalFilePath(qint64 id) {
  // Cleared first so that a failed lookup can't leave the checksum of an earlier file behind.
  FExpectedChecksum.clear();
  TFileRowInfo row;
  // Only a row that exists but has a blank path is read again; a missing row ends the loop at
  // once. Six reads with five pauses of 200 ms block the calling thread for up to one second, plus
  // the reads themselves.
  for (int attempt = 0; attempt < 6; ++attempt) {
    row = RowReader ? RowReader(id) : TFileRowInfo();
    if (!row.found || !row.relativePath.trimmed().isEmpty()) break;
    if (attempt < 5) QThread::msleep(200);
  }
  if (!row.found) {
    ShowWarningText(QStringLiteral("<h1>Błąd w zasobach</h1>Brak zasobu plikowego na serwerze <br> "
                                   "ID zasobu = ") +
                    QString::number(id));
    return QString();
  }
  FFileId = row.id;
  // Brought to one form for the comparison: " ab12 " becomes "AB12".
  FExpectedChecksum = row.checksum.trimmed().toUpper();
  // A row with another id than the one asked for yields no path and so ends in the same warning as
  // a blank path.
  const QString local =
      row.id == id ? CacheFileOf(GetFileCacheFolder(), row.relativePath) : QString();
  if (local.isEmpty()) {
    ShowWarningText(QStringLiteral("<h1>Błąd w zasobach</h1>W zasobie plikowym brak jest ścieżki "
                                   "względnej<br>lub jest ona błędna.<br>ID zasobu = ") +
                    QString::number(id));
    return QString();
  }
  return local;
}

void TFileViewDst::ShowPdf(const QString& path) {
  if (!QFileInfo(path).isFile()) {
    ShowMessageText(QStringLiteral("Brak pliku w zasobach lokalnych: \r\n") + path, 12);
    return;
  }
  // Compared in upper case, so "scan.pdf" and "SCAN.PDF" both pass. Another type only brings up a
  // notice and leaves the view as it was.
  const QString extension = FileExtWithoutDot(path).toUpper();
  if (extension != QLatin1String("PDF")) {
    ShowInfo(QStringLiteral("Nie obsługiwany format pliku: *.") + extension);
    return;
  }
  if (!FReader) return;
  if (!FReader->SetSrc(path)) {
    ShowMessageText(QStringLiteral("Brak pliku w zasobach lokalnych: \r\n") + path, 12);
    return;
  }
  // The message is hidden only after a successful load, so a failure still has its label to report
  // in.
  if (FMessage) FMessage->hide();
  Arrange();
  FReader->show();
}

void TFileViewDst::AttachClick() {
  // Tested here as well as through the disabled buttons, because the method is public and can be
  // called without a click.
  if (FTransfer || IsReadOnly()) return;
  if (FReader) FReader->hide();
  ShowMessageText(QStringLiteral("Wybór pliku."), 16);
  const QString filter = AnyFileMode ? QStringLiteral("*.*") : QStringLiteral("*.pdf");
  QString name;
  {
    QFileDialog dialog(nullptr, QStringLiteral("Otwórz"), QString(), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    TModal::CheckMainThread(QStringLiteral("Otwórz"));
    if (TModal::Execute(&dialog, QStringLiteral("TOpenDialog"), QStringLiteral("Otwórz"), filter) ==
            TModalResult::Ok &&
        !dialog.selectedFiles().isEmpty())
      name = dialog.selectedFiles().first().trimmed();
  }
  // Cancelling the dialog, or accepting it with nothing selected, leaves FFileId untouched, so the
  // refresh works from the file held before.
  if (name.isEmpty()) {
    RefreshView();
    return;
  }
  if (!QFileInfo(name).isFile()) return;
  if (FMessage) FMessage->clear();
  FFileId = 0;
  StartUpload(name, ResourceType);
}

// Takes ownership of the transfer. The handlers must all be set before Start, and FTransfer must
// be filled before EnableButtons, which disables both buttons because of it.
void TFileViewDst::Begin(std::unique_ptr<TTcpTransportFile> transfer) {
  FTransfer = std::move(transfer);
  FTransfer->LinkProvider = LinkProvider;
  FTransfer->Events.BeginTransfer = [this] {
    // The panel shows over an empty view; the end of the transfer shows the file or says why not.
    if (FMessage) FMessage->hide();
    if (FReader) FReader->hide();
    FProgress = std::make_unique<TTcpProgressFiles>(FPanel);
    // FTransfer is tested because Settle empties it, after which there is nothing left to cancel.
    FProgress->OnCancel = [this] {
      if (FTransfer) FTransfer->Cancel();
    };
  };
  FTransfer->Events.Start = [this](qint64 maximum) {
    if (FProgress) FProgress->Start(maximum);
  };
  FTransfer->Events.Step = [this](qint64 position) {
    if (FProgress) FProgress->Step(position);
  };
  FTransfer->Events.Finish = [this] {
    if (FProgress) FProgress->Finish();
  };
  FTransfer->Events.ShowServerError = [](const QString& message, const QString& details) {
    ShowServerError(message, details, QString());
  };
  EnableButtons();
  FTransfer->Start();
}

// The finished transfer is kept until the next one: its own handler is running.
void TFileViewDst::Settle() {
  // Moving the pointer leaves the object where it is, so the reference held by the running handler
  // stays valid. FTransfer is now empty, which lets the buttons come back and a new transfer
  // begin.
  FDoneTransfer = std::move(FTransfer);
  FProgress.reset();
  EnableButtons();
}

void TFileViewDst::StartUpload(const QString& path, qint64 resourceType) {
  // The view passes itself as the transfer counter, so it must outlive the transfer; the
  // destructor sees to that by resetting FTransfer first.
  auto transfer = std::make_unique<TTCPSendFile>(this, resourceType, path);
  transfer->Events.Finished = [this](TTcpTransportFile& done) { UploadFinished(done); };
  Begin(std::move(transfer));
}

void TFileViewDst::UploadFinished(TTcpTransportFile& transfer) {
  Settle();
  const QString path = transfer.GetPath();
  if (transfer.IsCancelled()) {
    ShowWarningText(QStringLiteral("Przerwano załączanie pliku : <br>") + path);
    FFileId = 0;
    RefreshView();
    return;
  }
  // An id of 0 means that no row came back, so neither the record nor the source file is touched.
  FFileId = transfer.GetFileRowId();
  if (FFileId == 0) {
    ShowWarningText(QStringLiteral("Nie załączono pliku : <br>") + path);
    RefreshView();
    return;
  }
  FSourcePath = path;
  const QString local = GetLocalFilePath(FFileId);
  // Without a usable path the record is not written and the source file stays, so the user can
  // attach it again.
  if (local.isEmpty()) {
    ShowWarningText(QStringLiteral("Załącz plik ponownie : <br>") + FSourcePath);
    return;
  }
  ForceFolder(QFileInfo(local).absolutePath());
  // A failed copy ends here, before the record is written and before the source could be deleted.
  if (!CopySourceToLocal(local)) return;
  if (RecordWriter) {
    RecordWriter(QString::number(FFileId));
    LockCancel();
  }
  if (!AnyFileMode) ShowPdf(local);
  // The original goes only once the record holds the row and the cache holds what the server has.
  if (!RecordWriter || !ChecksumMatches(FExpectedChecksum, FileMd5Hex(local))) {
    ShowWarningText(QStringLiteral("Załącz plik ponownie : <br>") + FSourcePath);
    return;
  }
  if (HasParamContaining(QStringLiteral("-not_remove"))) {
    const QString kept = QFileInfo(FSourcePath).absolutePath() + QStringLiteral("/Zalaczone");
    ForceFolder(kept);
    const QString copy = kept + QLatin1Char('/') + QFileInfo(FSourcePath).fileName();
    // QFile::copy doesn't overwrite, so a copy of the same name from earlier has to go first. The
    // source is deleted only if the new copy succeeded.
    QFile::remove(copy);
    if (QFile::copy(FSourcePath, copy)) DeleteSourceFile();
    return;
  }
  DeleteSourceFile();
}

bool TFileViewDst::CopySourceToLocal(const QString& local) {
  // QFile::copy refuses an existing target, so an outdated cached file is removed beforehand.
  QFile::remove(local);
  QFile source(FSourcePath);
  if (source.copy(local)) return true;
  ShowError(QStringLiteral("Błąd kopiowania pliku: ") + FSourcePath +
            QStringLiteral(" Wystąpił błąd I/O nr ") + QString::number(int(source.error())));
  return false;
}

// A file that is already gone counts as deleted. After failed attempts 1 to 5 it waits 100, 200,
// 300, 400 and 500 ms, 1.5 seconds in all, on the calling thread; only the sixth failure is
// reported.
bool TFileViewDst::DeleteSourceFile() {
  for (int attempt = 1; attempt <= 6; ++attempt) {
    // Reset so that a value left by some earlier call isn't reported as the reason for this
    // failure.
    errno = 0;
    if (QFile::remove(FSourcePath) || !QFileInfo::exists(FSourcePath)) return true;
    const int error = errno;
    if (attempt == 6) {
      ShowError(QStringLiteral("Błąd kasowania pliku: ") + FSourcePath +
                QStringLiteral(" Wystąpił błąd I/O nr ") + QString::number(error));
      return false;
    }
    QThread::msleep(attempt * 100);
  }
  return false;
}

void TFileViewDst::UnlinkClick() {
  if (FFileId == 0 || FTransfer || IsReadOnly()) return;
  if (!AskQuestion(QStringLiteral("Czy chcesz odpiąć załączony do dokumentu plik PDF ?"))) return;
  // Zeroed before the refresh, which then shows the "no file" message instead of loading the old
  // file. The record gets "0"; the cached copy on disk is not removed.
  FFileId = 0;
  if (RecordWriter) RecordWriter(QStringLiteral("0"));
  LockCancel();
  RefreshView();
}

void TFileViewDst::StartDownload() {
  const QString local = GetLocalFilePath(FFileId);
  if (local.isEmpty()) return;
  auto transfer = std::make_unique<TTCPRecvFile>(this, 0, local);
  // A download names its file by row id; the 0 above stands where an upload passes its resource
  // type.
  transfer->SetFileRowId(FFileId);
  transfer->Events.Finished = [this](TTcpTransportFile& done) { DownloadFinished(done); };
  Begin(std::move(transfer));
}

void TFileViewDst::DownloadFinished(TTcpTransportFile& transfer) {
  Settle();
  FDownloaded = false;
  // Looked up again because the checks below need the path, which the view doesn't store.
  const QString local = GetLocalFilePath(FFileId);
  if (local.isEmpty()) return;
  if (!QFileInfo(local).isFile()) {
    ShowMessageText(QStringLiteral("Brak pliku w zasobach lokalnych: \r\n") + local, 12);
  } else if (transfer.IsSuccess()) {
    // Reached only when the transfer succeeded and the file is on disk. If it failed while an
    // older copy is still there, the last branch shows an error instead of that copy.
    if (!IsReadOnly() && RecordWriter) RecordWriter(QString::number(FFileId));
    ShowPdf(local);
    FDownloaded = true;
  } else {
    ShowMessageText(QStringLiteral("Błąd pobierania zasobu z serwera: \r\n") + transfer.GetPath(),
                    12);
  }
}
