// The attached-file view against the demo server over the extended framing, with the program's
// own background link and row cache: a 50 MB scan attached through the file dialog, "Przerwij"
// in the middle of an upload, a download the server cuts, and rows whose place would lead out of
// the cache.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QWidget>
#include <atomic>
#include <functional>
#include <memory>

#include "SignedInEndToEnd.h"
#include "forms/AttachedFileView.h"
#include "forms/AttachedFileViewPdf.h"
#include "forms/TransferProgress.h"
#include "foundation/ConfigJson.h"
#include "foundation/FileCachePaths.h"
#include "platformwidgets/PStdControls.h"
#include "serverlink/Links.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"
#include "support/DeliveryNotePdf.h"
#include "support/HeapBlocks.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 DemoUser = Company + 2;
constexpr qint64 FileOption = 54;
// The delivery note scanned for the third invoice.
constexpr qint64 ScanRow = Company + 14501;
constexpr qint64 FiftyMegabytes = 50LL * 1024 * 1024;
// What the link may add to the heap while it carries a file.
constexpr qint64 HeapGoal = 8LL * 1024 * 1024;

// A transfer is measured on any thread.
std::atomic<bool> gMeasuring{false};

bool HeapIsMeasured() {
  return HeapBlocks::Watch([] { return gMeasuring.load(std::memory_order_relaxed); });
}

// The heap while one transfer runs: its largest block and how far the bytes in use grew.
struct THeapWatch {
  qint64 base = 0;
  qint64 peak = 0;
  void Begin() {
    HeapBlocks::ResetLargest();
    base = peak = HeapBlocks::AllocatedBytes();
    gMeasuring.store(true);
  }
  void Sample() {
    if (gMeasuring.load()) peak = std::max(peak, HeapBlocks::AllocatedBytes());
  }
  void End() {
    Sample();
    gMeasuring.store(false);
  }
  qint64 Growth() const { return peak - base; }
};

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Md5Of(const QString& path) { return FileMd5Hex(path); }

QString WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

// Runs the event loop until the condition holds; the limit is there for a stalled link only.
bool PumpUntil(const std::function<bool()>& condition, THeapWatch* heap = nullptr) {
  QDeadlineTimer limit(300000);
  while (!condition()) {
    if (limit.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (heap) heap->Sample();
  }
  return true;
}

class AttachedFileViewEndToEnd : public SignedInEndToEnd {
protected:
  explicit AttachedFileViewEndToEnd(QStringList switches = {}) {
    serverSwitches =
        QStringList{QStringLiteral("--framing"), QStringLiteral("extended")} + switches;
  }

  void SetUp() override {
    SignedInEndToEnd::SetUp();
    ASSERT_TRUE(root.isValid());
    cache = root.filePath(QStringLiteral("cache/Orvane/"));
    ASSERT_TRUE(QDir().mkpath(cache));
    SetFileCacheFolder(cache);
    // The settings name the host: both links speak the framing that carries file parts.
    ASSERT_NE(GetConfigJSON(), nullptr);
    GetConfigJSON()->host = QStringLiteral("127.0.0.1");
    GetConfigJSON()->local = false;
    SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
    window.resize(640, 520);
  }

  void TearDown() override {
    view.reset();
    FreeBackgroundPortSender();
    SetFileCacheFolder(QString());
    SignedInEndToEnd::TearDown();
  }

  void MakeView(qint64 fileId) {
    view = PMake<TFileViewDst>();
    view->RecordWriter = [this](const QString& text) { written << text; };
    view->LockEditFormCancel = [] {};
    view->SetFileId(fileId);
    view->GetPlaceable()->SetParent(&window);
    view->GetPlaceable()->SetBounds(0, 0, 640, 520);
    window.show();
    view->RefreshView();
  }

  bool MessageIs(const QString& text) const {
    return view->MessageLabel() && view->MessageLabel()->isVisible() &&
           view->MessageLabel()->text() == text;
  }

  // The file dialog answered with the path, as a user picks a file.
  void ChooseInDialog(const QString& path, THeapWatch* heap = nullptr) {
    dialogs.Expect(QStringLiteral("TOpenDialog"), TModalResult::Ok,
                   [path, heap](const TModalRequest& request) {
                     auto* dialog = qobject_cast<QFileDialog*>(request.window);
                     ASSERT_NE(dialog, nullptr);
                     EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("*.pdf")});
                     dialog->selectFile(path);
                     if (heap) heap->Begin();
                   });
  }

  // The server's rows of the attached-file table that the where text selects.
  std::unique_ptr<TJsonValue> FileRows(const QString& where) {
    auto rows = PMake<TJsonValue>();
    session.Link()->SendOrderAndWait(
        TSelectFromOrder::CreateForOptionId(FileOption, false, nullptr, where, QString(), 0),
        rows.get(), true);
    return rows;
  }

  std::unique_ptr<TJsonValue> FileRow(qint64 id) {
    std::unique_ptr<TJsonValue> rows = FileRows(QStringLiteral("id = %1").arg(id));
    TJsonValue* row = rows->FindChild(QString::number(id));
    return row ? row->Clone() : nullptr;
  }

  int FileRowsNamed(const QString& fileName) {
    QString quoted = fileName;
    quoted.replace(u'\'', QStringLiteral("''"));
    std::unique_ptr<TJsonValue> rows = FileRows(QStringLiteral("filename = '%1'").arg(quoted));
    int count = 0;
    for (int i = 0; i < rows->Count(); ++i)
      if (rows->GetItem(i)->GetChildString(QStringLiteral("filename")) == fileName) ++count;
    return count;
  }

  QString ServerLog() const { return QString::fromUtf8(ReadAll(session.LogPath())); }

  QTemporaryDir root;
  QString cache;
  QWidget window;
  QStringList written;
  std::unique_ptr<TFileViewDst> view;
};

TEST_F(AttachedFileViewEndToEnd, AFiftyMegabyteScanArrivesWholeAndShowsAgainWithoutAGet) {
  const QByteArray scan = DeliveryNotePdf(QStringLiteral("15/12/2026"), FiftyMegabytes);
  ASSERT_EQ(scan.size(), FiftyMegabytes);
  const QString source = WriteFile(root.filePath(QStringLiteral("skany/WZ-15-12-2026.pdf")), scan);
  const QString md5 = Md5Of(source);
  MakeView(0);
  EXPECT_TRUE(MessageIs(QStringLiteral("Brak załączonego pliku")));

  THeapWatch heap;
  ChooseInDialog(source, HeapIsMeasured() ? &heap : nullptr);
  view->AttachButton()->click();
  ASSERT_TRUE(view->IsTransferring());
  EXPECT_EQ(view->GetTransferCount(), 1);
  EXPECT_FALSE(view->AttachButton()->isEnabled());
  // The heap is read up to the end of the transfer, before the reader opens the file.
  TTcpTransportFile* transfer = view->Transfer();
  auto finished = transfer->Events.Finished;
  transfer->Events.Finished = [&heap, finished](TTcpTransportFile& done) {
    heap.End();
    finished(done);
  };
  ASSERT_TRUE(PumpUntil([&] { return !view->IsTransferring(); }, &heap));
  EXPECT_TRUE(dialogs.AllAnswered());

  // The server holds the whole file, the record its row, the cache the same bytes.
  const qint64 id = view->GetFileId();
  ASSERT_NE(id, 0);
  EXPECT_EQ(written, QStringList{QString::number(id)});
  std::unique_ptr<TJsonValue> row = FileRow(id);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetChildString(QStringLiteral("file_checksum")).trimmed().toUpper(), md5);
  EXPECT_EQ(row->GetChildInteger(QStringLiteral("file_size")), FiftyMegabytes);
  EXPECT_EQ(row->GetChildString(QStringLiteral("filename")), QStringLiteral("WZ-15-12-2026.pdf"));
  const QString local = CacheFileOf(cache, row->GetChildString(QStringLiteral("relative_path")));
  ASSERT_FALSE(local.isEmpty());
  EXPECT_EQ(QFileInfo(local).size(), FiftyMegabytes);
  EXPECT_EQ(Md5Of(local), md5);
  EXPECT_FALSE(QFileInfo::exists(source));
  EXPECT_TRUE(view->Reader()->isVisible());
  EXPECT_EQ(view->Reader()->Src(), local);
  EXPECT_EQ(view->GetTransferCount(), 0);
  if (HeapIsMeasured()) {
    EXPECT_LT(HeapBlocks::Largest(), size_t(HeapGoal));
    EXPECT_LT(heap.Growth(), HeapGoal);
  }

  // Opened again, the cached copy shows with no transfer at all.
  const int gets = Logged(QStringLiteral(R"("id":"file","action":"get")"));
  MakeView(id);
  EXPECT_FALSE(view->IsTransferring());
  EXPECT_TRUE(view->Reader()->isVisible());
  EXPECT_EQ(view->Reader()->Src(), local);
  EXPECT_EQ(Logged(QStringLiteral(R"("id":"file","action":"get")")), gets);
}

// The server reads uploads at 4 MiB a second: a 50 MB file is in the middle of its way long
// enough for "Przerwij".
class AttachedFileViewSlowUpload : public AttachedFileViewEndToEnd {
protected:
  AttachedFileViewSlowUpload()
      : AttachedFileViewEndToEnd({QStringLiteral("--upload-rate"), QStringLiteral("4096")}) {}
};

TEST_F(AttachedFileViewSlowUpload, PrzerwijAtTwentyMegabytesLeavesNoRowAndTheNextAttachWorks) {
  const QByteArray scan = DeliveryNotePdf(QStringLiteral("18/12/2026"), FiftyMegabytes);
  const QString big = WriteFile(root.filePath(QStringLiteral("skany/WZ-18-12-2026.pdf")), scan);
  const QByteArray note = DeliveryNotePdf(QStringLiteral("17/12/2026"));
  const QString small = WriteFile(root.filePath(QStringLiteral("skany/WZ-17-12-2026.pdf")), note);
  MakeView(0);

  ChooseInDialog(big);
  dialogs.Expect(QStringLiteral("Przerwano załączanie pliku : <br>") + big, TModalResult::Ok);
  view->AttachButton()->click();
  ASSERT_TRUE(PumpUntil(
      [&] { return view->Progress() && view->Progress()->Position() >= 20LL * 1024 * 1024; }));
  ASSERT_LT(view->Progress()->Position(), FiftyMegabytes);
  EXPECT_EQ(view->GetTransferCount(), 1);
  view->Progress()->CancelButton()->click();
  EXPECT_EQ(view->GetTransferCount(), 0);
  ASSERT_TRUE(PumpUntil([&] { return !view->IsTransferring(); }));
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(view->GetFileId(), 0);
  EXPECT_TRUE(written.isEmpty());
  EXPECT_TRUE(MessageIs(QStringLiteral("Brak załączonego pliku")));
  EXPECT_EQ(ReadAll(big), scan);
  // The server took no part of it: no insert was read whole, no row holds it.
  EXPECT_EQ(Logged(QStringLiteral(R"("action":"insert")")), 0);
  EXPECT_EQ(FileRowsNamed(QStringLiteral("WZ-18-12-2026.pdf")), 0);

  // The program goes on: the next file travels on a new background link.
  ChooseInDialog(small);
  view->AttachButton()->click();
  ASSERT_TRUE(PumpUntil([&] { return !view->IsTransferring(); }));
  EXPECT_TRUE(dialogs.AllAnswered());
  const qint64 id = view->GetFileId();
  ASSERT_NE(id, 0);
  EXPECT_EQ(written, QStringList{QString::number(id)});
  std::unique_ptr<TJsonValue> row = FileRow(id);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetChildInteger(QStringLiteral("file_size")), note.size());
  EXPECT_EQ(ReadAll(CacheFileOf(cache, row->GetChildString(QStringLiteral("relative_path")))),
            note);
  EXPECT_FALSE(QFileInfo::exists(small));
  EXPECT_EQ(FileRowsNamed(QStringLiteral("WZ-18-12-2026.pdf")), 0);
}

// The server cuts the first file it sends in the middle.
class AttachedFileViewCutDownload : public AttachedFileViewEndToEnd {
protected:
  AttachedFileViewCutDownload() : AttachedFileViewEndToEnd({QStringLiteral("--cut-file")}) {}
};

TEST_F(AttachedFileViewCutDownload, ACutDownloadKeepsTheOlderCopyAndSaysWhy) {
  std::unique_ptr<TJsonValue> row = FileRow(ScanRow);
  ASSERT_NE(row, nullptr);
  const QString local = CacheFileOf(cache, row->GetChildString(QStringLiteral("relative_path")));
  ASSERT_FALSE(local.isEmpty());
  const QByteArray older = DeliveryNotePdf(QStringLiteral("14/12/2026 (wcześniejszy skan)"));
  WriteFile(local, older);

  dialogs.Expect(QStringLiteral("Wystąpił błąd podczas odbierania załączonego pliku z serwera."),
                 TModalResult::Ok);
  MakeView(ScanRow);
  ASSERT_TRUE(view->IsTransferring());
  ASSERT_TRUE(PumpUntil([&] { return !view->IsTransferring(); }));
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_TRUE(ServerLog().contains(QStringLiteral("urwana w połowie pliku")));
  EXPECT_TRUE(MessageIs(QStringLiteral("Błąd pobierania zasobu z serwera: \r\n") + local))
      << view->MessageLabel()->text().toStdString();
  EXPECT_FALSE(view->IsDownloaded());
  EXPECT_EQ(ReadAll(local), older);
  EXPECT_EQ(QDir(QFileInfo(local).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QFileInfo(local).fileName()});

  // The next refresh fetches it whole.
  view->RefreshView();
  ASSERT_TRUE(PumpUntil([&] { return !view->IsTransferring(); }));
  EXPECT_TRUE(view->IsDownloaded());
  EXPECT_EQ(Md5Of(local), row->GetChildString(QStringLiteral("file_checksum")).trimmed().toUpper());
  EXPECT_TRUE(view->Reader()->isVisible());
}

TEST_F(AttachedFileViewEndToEnd, HostileRowsWriteNothingOutsideTheCache) {
  const struct {
    qint64 id;
    const char* what;
    bool refused;
  } cases[] = {
      {Company + 14502, "a path leading up", true},
      {Company + 14503, "an absolute path", true},
      {Company + 14504, "a drive letter", true},
      {Company + 18000, "a control character", true},
      {Company + 18001, "a file name too long", true},
      {Company + 18002, "a size that lies", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int gets = Logged(QStringLiteral(R"("id":"file","action":"get")"));
    if (c.refused)
      dialogs.Expect(QStringLiteral("W zasobie plikowym brak jest ścieżki względnej<br>lub jest "
                                    "ona błędna.<br>ID zasobu = ") +
                         QString::number(c.id),
                     TModalResult::Ok);
    MakeView(c.id);
    ASSERT_TRUE(PumpUntil([&] { return !view->IsTransferring(); }));
    EXPECT_TRUE(dialogs.AllAnswered());
    if (c.refused) {
      EXPECT_TRUE(MessageIs(QStringLiteral("Brak załączonego pliku")));
      EXPECT_EQ(Logged(QStringLiteral(R"("id":"file","action":"get")")), gets);
      continue;
    }
    // The row's size plays no part: the cache holds the bytes the server sent, which its
    // checksum describes.
    std::unique_ptr<TJsonValue> row = FileRow(c.id);
    ASSERT_NE(row, nullptr);
    const QString local = CacheFileOf(cache, row->GetChildString(QStringLiteral("relative_path")));
    EXPECT_TRUE(view->IsDownloaded());
    EXPECT_NE(QFileInfo(local).size(), row->GetChildInteger(QStringLiteral("file_size")));
    EXPECT_EQ(Md5Of(local),
              row->GetChildString(QStringLiteral("file_checksum")).trimmed().toUpper());
  }
  view.reset();
  // The only file written anywhere below the test's folder is the one inside the cache.
  QStringList files;
  QDirIterator walk(root.path(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
  while (walk.hasNext()) files << walk.next();
  EXPECT_EQ(files, QStringList{cache + QStringLiteral("demo/18002/WZ-16-12-2026.pdf")});
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/etc/passwd.pdf")));
}

}  // namespace
