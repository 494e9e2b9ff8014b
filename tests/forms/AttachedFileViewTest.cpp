/*
 * Drives the attached-PDF view against a scripted peer on the local machine: showing a cached
 * file, downloading, uploading, cancelling and unlinking. FileViewTest sets up the global state
 * and the links, and MakeView connects the view to them: rows plays the server's table, while
 * written and cancelLocks record what the view reports back. A test fills rows and scripts the
 * peer and the expected dialogs before the step that needs them. Where a transfer runs, it pumps
 * the event loop until IsTransferring turns false before it checks the final files, messages and
 * frames.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>
#include <atomic>
#include <memory>
#include <vector>

#include "forms/AttachedFileView.h"
#include "forms/AttachedFileViewPdf.h"
#include "forms/TransferProgress.h"
#include "foundation/ConfigJson.h"
#include "foundation/FileCachePaths.h"
#include "foundation/Folders.h"
#include "foundation/GlobalState.h"
#include "platformwidgets/PStdControls.h"
#include "serverlink/LinkServices.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"
#include "support/DeliveryNotePdf.h"
#include "support/FramePeer.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"

namespace {

using TFraming = TFramePeer::TFraming;

// The scripts below begin with this answer. It goes to the frame a link sends before its file
// request, so one transfer takes two answers and the request itself is frames[1].
const QString kOk = QStringLiteral(R"({"id":1,"isresponse":1,"data":{"success":1}})");

// A file that cannot be opened reads as empty, so a missing file fails the comparison with the
// expected PDF instead of stopping the test.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// toHex gives lower-case digits. A test that needs the other spelling converts the result itself.
QString Md5(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Runs the event loop in slices of about 10 ms, because transfers report back through it and a
// plain wait would block them. The condition is checked first, so one that already holds returns
// at once. After the timeout the result is false, and the callers have to assert it.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 60000) {
  QElapsedTimer waited;
  waited.start();
  while (!condition()) {
    if (waited.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Dark pixels of the reader once it has painted its page.
bool PageShowsInk(QWidget* reader) {
  // The page may be painted some time after the reader becomes visible, so the picture is grabbed
  // anew on each round, for up to 20 seconds.
  return PumpUntil(
      [reader] {
        const QImage image = reader->grab().toImage();
        int dark = 0;
        // Looks at every second pixel of every second row, a quarter of the picture. More than 50
        // hits therefore stand for roughly 200 dark pixels.
        for (int y = 0; y < image.height(); y += 2)
          for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) < 80) ++dark;
        return dark > 50;
      },
      20000);
}

// The attached-file table as the descriptor names it to the orders.
class TFileTableOption : public IOrderOption {
public:
  qint64 GetOrderOptionId() const override { return 54; }
  QString GetOrderTableName() const override { return QStringLiteral("sys_file"); }
  bool IsNeverCached() const override { return false; }
  qint64 GetOrderOptionType() const override { return 31; }
  QString GetOrderOptionTitle() const override { return QStringLiteral("Pliki"); }
};

class TFileTableCatalog : public IOptionCatalog {
public:
  // Knows only id 54, the one TFileTableOption returns, and gives null for others. The pointer
  // refers to the member below, so the catalog has to live as long as anyone uses the option.
  const IOrderOption* FindOption(qint64 id) override { return id == 54 ? &option : nullptr; }
  TFileTableOption option;
};

class FileViewTest : public ::testing::Test {
protected:
  // The order matters: the peer must exist before the settings are written, because they carry its
  // port, and the configuration must be installed before the links are created.
  void SetUp() override {
    standIns.Install<IOptionCatalog>(&catalog);
    SetCompanyDatabaseNumber(QStringLiteral("1234"));
    SetLoginCredentials(QStringLiteral("jan"), QStringLiteral("tajne"));
    ASSERT_TRUE(root.isValid());
    cache = root.filePath(QStringLiteral("cache/Orvane/"));
    SetFileCacheFolder(cache);
    peer = std::make_unique<TFramePeer>(TFraming::Extended);
    // A remote server (the settings name its host): the extended framing carries files.
    QFile settings(root.filePath(QStringLiteral("config.dst")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // The port is written as a JSON string, not as a number.
    settings.write(R"({"host":"127.0.0.1","port":")" + QByteArray::number(peer->Port()) + R"("})");
    settings.close();
    config.reset(PNew<TConfigJSON>(root.path() + QStringLiteral("/"), QStringList()));
    SetConfigJSON(config.get());
    // One link per transfer, three in all. A fourth request in one test would make links.at()
    // throw.
    for (int i = 0; i < 3; ++i) links.push_back(TPortSender::CreateSecondary(true));
    // Kept because a test replaces this global factory. TearDown puts it back for the tests that
    // follow.
    savedFactory = TFileViewDst::ReaderFactory();
    window.resize(640, 520);
  }
  void TearDown() override {
    // The view goes first: its callbacks capture this fixture and hand out raw pointers to the
    // links. The links follow, and only then is the global state they were created under cleared.
    view.reset();
    links.clear();
    TFileViewDst::ReaderFactory() = savedFactory;
    SetFileCacheFolder(QString());
    SetConfigJSON(nullptr);
    SetProgramArguments({});
    SetCompanyDatabaseNumber(QString());
    SetLoginCredentials(QString(), QString());
    standIns.Restore();
  }

  // The callbacks are set before SetFileId and RefreshView, since the refresh may already read the
  // row and ask for a link. Without editable there is no RecordWriter, and the attach and unlink
  // buttons are then disabled.
  void MakeView(qint64 fileId, bool editable) {
    view = PMake<TFileViewDst>();
    // An id missing from rows gives a default TFileRowInfo, which is how the tests play a row that
    // is gone from the server.
    view->RowReader = [this](qint64 id) { return rows.value(id); };
    // The peer serves one connection at a time: the link before is cut.
    view->LinkProvider = [this] {
      // The counter is not reset between views of one test, so a second view goes on with the next
      // link. The first request gets link 0 and has nothing to cut.
      const int next = nextLink++;
      if (next > 0) links.at(size_t(next - 1))->AbortConnection();
      return links.at(size_t(next)).get();
    };
    if (editable) {
      view->RecordWriter = [this](const QString& text) { written << text; };
      view->LockEditFormCancel = [this] { ++cancelLocks; };
    }
    view->SetFileId(fileId);
    view->GetPlaceable()->SetParent(&window);
    view->GetPlaceable()->SetBounds(0, 0, 640, 520);
    // The window has to be shown, because isVisible() of the label and the reader is false while a
    // parent is hidden.
    window.show();
    view->RefreshView();
  }
  // Creates missing folders and replaces an existing file completely, so writing half the bytes
  // leaves half a file. The file is closed on return, and the view then reads it in full.
  QString WriteFile(const QString& relative, const QByteArray& bytes) {
    const QString path = root.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  // The text alone is not enough: a label that keeps its text while hidden does not count as
  // shown. Without a label the result is false.
  bool MessageIs(const QString& text) const {
    return view->MessageLabel() && view->MessageLabel()->isVisible() &&
           view->MessageLabel()->text() == text;
  }

  TFileTableCatalog catalog;
  StandIns standIns;
  std::unique_ptr<TConfigJSON> config;
  QTemporaryDir root;
  QString cache;
  std::unique_ptr<TFramePeer> peer;
  std::vector<std::unique_ptr<TPortSender>> links;
  std::atomic<int> nextLink{0};
  QMap<qint64, TFileRowInfo> rows;
  // Texts passed to RecordWriter, in order: the new file id as a number, or "0" after unlinking.
  QStringList written;
  int cancelLocks = 0;
  TFileViewDst::TReaderFactory savedFactory;
  QWidget window;
  std::unique_ptr<TFileViewDst> view;
};

TEST_F(FileViewTest, MessagesAndButtonsFollowTheRecordAndTheReader) {
  // Three paths that are not relative paths inside the cache: one climbs out of it, one is
  // absolute and one starts with a drive letter. Each has to end in a warning and the message for
  // no attached file.
  rows[14507] = {true, 14507, QStringLiteral("../x.pdf"), QString()};
  rows[14508] = {true, 14508, QStringLiteral("/tmp/x.pdf"), QString()};
  rows[14509] = {true, 14509, QStringLiteral("C:\\x.pdf"), QString()};
  struct TCase {
    const char* name;
    bool reader;
    qint64 fileId;
    bool editable;
    const char* warning;  // nullptr: none
    const char* message;
    bool buttonsEnabled;
  } const cases[] = {
      {"nothing attached", true, 0, true, nullptr, "Brak załączonego pliku", true},
      {"read-only", true, 0, false, nullptr, "Brak załączonego pliku", false},
      {"row gone from the server", true, 14506, true,
       "Brak zasobu plikowego na serwerze <br> ID zasobu = 14506", "Brak załączonego pliku", true},
      {"path leading out", true, 14507, true, "brak jest ścieżki względnej",
       "Brak załączonego pliku", true},
      {"absolute path", true, 14508, true, "ID zasobu = 14508", "Brak załączonego pliku", true},
      {"drive letter", true, 14509, true, "ID zasobu = 14509", "Brak załączonego pliku", true},
      {"no reader", false, 0, true, nullptr, "Brak przeglądarki plików PDF.", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A factory that throws stands for a machine without a PDF reader. The view has to survive
    // that and say so in its message. The other cases put the saved factory back.
    TFileViewDst::ReaderFactory() =
        c.reader ? savedFactory : TFileViewDst::TReaderFactory([]() -> std::unique_ptr<TAcroPDF> {
          throw std::runtime_error("no reader");
        });
    ScriptedDialogs dialogs;
    // Expected before MakeView, because the warning comes up during its RefreshView.
    if (c.warning) dialogs.Expect(QString::fromUtf8(c.warning), TModalResult::Ok);
    MakeView(c.fileId, c.editable);
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_TRUE(MessageIs(QString::fromUtf8(c.message)))
        << view->MessageLabel()->text().toStdString();
    EXPECT_EQ(view->IsReaderAvailable(), c.reader);
    if (c.reader) {
      ASSERT_NE(view->AttachButton(), nullptr);
      EXPECT_EQ(view->AttachButton()->text(), QStringLiteral("Załącz plik"));
      EXPECT_EQ(view->UnlinkButton()->text(), QStringLiteral("Odepnij plik"));
      EXPECT_EQ(view->AttachButton()->isEnabled(), c.buttonsEnabled);
      EXPECT_EQ(view->UnlinkButton()->isEnabled(), c.buttonsEnabled);
      EXPECT_EQ(view->AttachButton()->geometry(), QRect(10, 10, 100, 30));
      EXPECT_EQ(view->UnlinkButton()->geometry(), QRect(120, 10, 100, 30));
    } else {
      // Without a reader the buttons are not created at all, so this case must not touch their
      // text or geometry.
      EXPECT_EQ(view->AttachButton(), nullptr);
    }
    EXPECT_FALSE(view->IsTransferring());
    view.reset();
  }
  // Nothing was fetched, and nothing written beside the cache.
  EXPECT_TRUE(peer->Frames().isEmpty());
  // This is where "../x.pdf" would land when resolved against the cache folder, cache/Orvane/.
  EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("cache/x.pdf"))));
}

TEST_F(FileViewTest, ACachedFileShowsWithoutATransferAndAChangedOneIsFetchedAgain) {
  const QByteArray pdf = DeliveryNotePdf(QStringLiteral("17/12/2026"));
  const QString local = WriteFile(QStringLiteral("cache/Orvane/faktury/WZ-17.pdf"), pdf);
  // The server wrote its digest in lower case.
  rows[14501] = {true, 14501, QStringLiteral("faktury\\WZ-17.pdf"), Md5(pdf)};
  // The backslash in the row's path has to lead to the same local file as a slash, and the
  // matching digest makes a transfer unnecessary. The peer has no script yet, so nothing could be
  // fetched here.
  MakeView(14501, true);
  EXPECT_FALSE(view->IsTransferring());
  ASSERT_TRUE(view->Reader()->isVisible());
  EXPECT_EQ(view->Reader()->Src(), local);
  EXPECT_EQ(view->Reader()->PageCount(), 1);
  EXPECT_FALSE(view->MessageLabel()->isVisible());
  EXPECT_TRUE(PageShowsInk(view->Reader()));

  // Half the file no longer matches the digest in the row, so the next refresh has to fetch it
  // again.
  WriteFile(QStringLiteral("cache/Orvane/faktury/WZ-17.pdf"), pdf.left(pdf.size() / 2));
  peer->Script({Peer::Answer(kOk), Peer::Answer(kOk, pdf)});
  view->RefreshView();
  // RefreshView returns while the transfer is running. The event loop has not been pumped since,
  // so the disabled button can be checked before the transfer is reported as finished.
  ASSERT_TRUE(view->IsTransferring());
  EXPECT_FALSE(view->AttachButton()->isEnabled());
  ASSERT_TRUE(PumpUntil([&] { return !view->IsTransferring(); }));
  EXPECT_TRUE(view->IsDownloaded());
  EXPECT_EQ(ReadAll(local), pdf);
  EXPECT_TRUE(view->Reader()->isVisible());
  EXPECT_TRUE(view->AttachButton()->isEnabled());
  EXPECT_EQ(view->GetTransferCount(), 0);
  const QList<TPeerFrame> frames = peer->Frames();
  ASSERT_EQ(frames.size(), 2);
  EXPECT_TRUE(frames[1].json.contains(QLatin1String(R"("id":14501)")));
}

TEST_F(FileViewTest, ADownloadCutMidFileSaysSoAndKeepsTheOlderCopy) {
  const QByteArray pdf = DeliveryNotePdf(QStringLiteral("18/12/2026"));
  const QByteArray older = DeliveryNotePdf(QStringLiteral("18/12/2026 (stara)"));
  const QString local = WriteFile(QStringLiteral("cache/Orvane/faktury/WZ-18.pdf"), older);
  // The digest belongs to the new PDF while the cache holds the older one, so the view starts a
  // download as soon as it is made.
  rows[14503] = {true, 14503, QStringLiteral("faktury/WZ-18.pdf"), Md5(pdf)};
  // The connection closes after half of the PDF's bytes.
  peer->Script({Peer::Answer(kOk), Peer::CloseMidAnswer(kOk, pdf.size() / 2, pdf)});
  ScriptedDialogs dialogs;
  dialogs.Expect(QStringLiteral("Wystąpił błąd podczas odbierania załączonego pliku z serwera."),
                 TModalResult::Ok);
  MakeView(14503, true);
  ASSERT_TRUE(PumpUntil([&] { return !view->IsTransferring(); }));
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_TRUE(MessageIs(QStringLiteral("Błąd pobierania zasobu z serwera: \r\n") + local));
  EXPECT_EQ(ReadAll(local), older);
  // Hidden files are listed too, so a partial download left beside the old copy would be noticed.
  EXPECT_EQ(QDir(QFileInfo(local).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("WZ-18.pdf")});
  EXPECT_FALSE(view->IsDownloaded());
}

TEST_F(FileViewTest, AnAttachedFileIsSentLinkedCachedAndItsOriginalRemovedOrKept) {
  // Both rounds use the same source path. It is free again for the second, since the first removes
  // the file.
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "-not_remove" : "plain");
    SetProgramArguments(keep ? QStringList{QStringLiteral("Velmora"), QStringLiteral("-not_remove")}
                             : QStringList{QStringLiteral("Velmora")});
    const QByteArray pdf =
        DeliveryNotePdf(keep ? QStringLiteral("20/12") : QStringLiteral("19/12"));
    const QString source = WriteFile(QStringLiteral("skany/dostawa.pdf"), pdf);
    const qint64 id = keep ? 14511 : 14510;
    // The row for the new id must be ready beforehand, because the view reads it once the upload
    // has returned that id. The digest is in upper case here, so the comparison has to ignore
    // case.
    rows[id] = {true, id, QStringLiteral("faktury/%1.pdf").arg(id), Md5(pdf).toUpper()};
    peer->Script(
        {Peer::Answer(kOk),
         Peer::Answer(QStringLiteral(R"({"id":1,"data":{"success":1,"id":%1}})").arg(id))});
    // The fixture lives through both rounds, so the records of the first are cleared to let the
    // second expect exactly one write and one lock.
    written.clear();
    cancelLocks = 0;
    MakeView(0, true);
    ScriptedDialogs dialogs;
    // The handler runs while the dialog is open inside click(), so it has to be set up before the
    // click. An ASSERT in it leaves only the handler, not the test.
    dialogs.Expect(QStringLiteral("TOpenDialog"), TModalResult::Ok, [&](const TModalRequest& r) {
      auto* dialog = qobject_cast<QFileDialog*>(r.window);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("*.pdf")});
      dialog->selectFile(source);
    });
    view->AttachButton()->click();
    ASSERT_TRUE(view->IsTransferring());
    EXPECT_GE(view->GetTransferCount(), 1);
    ASSERT_TRUE(PumpUntil([&] { return !view->IsTransferring(); }));
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_EQ(view->GetFileId(), id);
    EXPECT_EQ(written, QStringList{QString::number(id)});
    EXPECT_EQ(cancelLocks, 1);
    // The sent file is also stored in the cache under the path from the row, not under its
    // original name.
    EXPECT_EQ(ReadAll(cache + QStringLiteral("faktury/%1.pdf").arg(id)), pdf);
    // The source leaves its place in both rounds. With -not_remove it is found in the Zalaczone
    // subfolder, without it the file is gone.
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(QFileInfo::exists(root.filePath(QStringLiteral("skany/Zalaczone/dostawa.pdf"))),
              keep);
    EXPECT_TRUE(view->Reader()->isVisible());
    EXPECT_EQ(view->GetTransferCount(), 0);
    view.reset();
  }
  const QList<TPeerFrame> frames = peer->Frames();
  // Two rounds of two frames each. The cached copy made after an upload is therefore not
  // downloaded again.
  ASSERT_EQ(frames.size(), 4);
  EXPECT_TRUE(frames[1].json.contains(QLatin1String(R"("filename":"dostawa.pdf")")));
}

TEST_F(FileViewTest, PrzerwijKeepsTheSourceAndTheNextAttachWorks) {
  const QByteArray pdf = DeliveryNotePdf(QStringLiteral("21/12/2026"));
  const QString source = WriteFile(QStringLiteral("skany/WZ-21.pdf"), pdf);
  rows[14512] = {true, 14512, QStringLiteral("faktury/14512.pdf"), Md5(pdf)};
  // The first two answers serve the cancelled upload, the third its logout, and the last two the
  // second attempt. The delayed answer carries id 14599, which must not be taken over: written
  // stays empty and the file id stays 0.
  peer->Script(
      {Peer::Answer(kOk),
       // The server holds its answer: the upload runs until "Przerwij".
       Peer::Answer(QStringLiteral(R"({"id":1,"data":{"success":1,"id":14599}})")).Delayed(8000),
       // "Przerwij" logs the link out after the whole request.
       Peer::CloseBeforeAnswer(), Peer::Answer(kOk),
       Peer::Answer(QStringLiteral(R"({"id":1,"data":{"success":1,"id":14512}})"))});
  MakeView(0, true);
  auto choose = [&](const TModalRequest& r) {
    qobject_cast<QFileDialog*>(r.window)->selectFile(source);
  };
  ScriptedDialogs dialogs;
  dialogs.Expect(QStringLiteral("TOpenDialog"), TModalResult::Ok, choose);
  // The message about the interruption is queued after the file dialog, as it appears only once
  // the button in the progress panel is pressed.
  dialogs.Expect(QStringLiteral("Przerwano załączanie pliku : <br>") + source, TModalResult::Ok);
  view->AttachButton()->click();
  // The panel came with the transfer; a small file's bar may be full and hidden already.
  ASSERT_TRUE(PumpUntil([&] { return view->Progress() != nullptr && peer->Frames().size() == 2; }));
  TTcpProgressFiles* progress = view->Progress();
  EXPECT_EQ(progress->Panel()->size(), QSize(200, 70));
  // The panel is centred across the view, 320 - 100 = 220, and its top edge lies at half the
  // height, 260. The bar is centred in the panel: 17 + 166 + 17 = 200.
  EXPECT_EQ(progress->Panel()->pos(), QPoint(640 / 2 - 100, 520 / 2));
  EXPECT_EQ(progress->CancelButton()->text(), QStringLiteral("Przerwij"));
  EXPECT_EQ(progress->Label()->text(), QStringLiteral("Proszę czekać..."));
  EXPECT_EQ(progress->Bar()->geometry(), QRect(17, 17, 166, 10));
  EXPECT_EQ(view->GetTransferCount(), 1);
  progress->CancelButton()->click();
  // The panel disappears and the count drops within the click, but the transfer itself ends later,
  // so the loop has to be pumped before the source and the record are checked.
  EXPECT_FALSE(progress->IsShown());
  EXPECT_EQ(view->GetTransferCount(), 0);
  ASSERT_TRUE(PumpUntil([&] { return !view->IsTransferring(); }));
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(ReadAll(source), pdf);
  EXPECT_TRUE(written.isEmpty());
  EXPECT_EQ(view->GetFileId(), 0);

  dialogs.Expect(QStringLiteral("TOpenDialog"), TModalResult::Ok, choose);
  // The second attempt gets the next link, and the provider cuts the cancelled one first. This
  // time the source is removed, as after any completed upload without -not_remove.
  view->AttachButton()->click();
  ASSERT_TRUE(PumpUntil([&] { return !view->IsTransferring(); }));
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(written, QStringList{QStringLiteral("14512")});
  EXPECT_FALSE(QFileInfo::exists(source));
}

TEST_F(FileViewTest, UnlinkingAsksFirst) {
  const QByteArray pdf = DeliveryNotePdf(QStringLiteral("22/12/2026"));
  WriteFile(QStringLiteral("cache/Orvane/faktury/WZ-22.pdf"), pdf);
  rows[14504] = {true, 14504, QStringLiteral("faktury/WZ-22.pdf"), Md5(pdf)};
  MakeView(14504, true);
  ScriptedDialogs dialogs;
  const QString question = QStringLiteral("Czy chcesz odpiąć załączony do dokumentu plik PDF ?");
  // No has to leave everything as it was: the id, the record and the visible reader. The second
  // question is queued only after these checks.
  dialogs.Expect(question, TModalResult::No);
  view->UnlinkButton()->click();
  EXPECT_EQ(view->GetFileId(), 14504);
  EXPECT_TRUE(written.isEmpty());
  EXPECT_TRUE(view->Reader()->isVisible());
  dialogs.Expect(question, TModalResult::Yes);
  view->UnlinkButton()->click();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(view->GetFileId(), 0);
  EXPECT_EQ(written, QStringList{QStringLiteral("0")});
  // Only the confirmed unlinking locks the form's cancel; a refused one would have raised this to
  // 2.
  EXPECT_EQ(cancelLocks, 1);
  EXPECT_TRUE(MessageIs(QStringLiteral("Brak załączonego pliku")));
  // The cache keeps the file.
  EXPECT_TRUE(QFileInfo::exists(cache + QStringLiteral("faktury/WZ-22.pdf")));
}

// Both buttons take the keys as every other button does: Tab reaches them, Enter and Space
// press them.
TEST_F(FileViewTest, TheButtonsAreReachedAndPressedByKeys) {
  // An editable view without a file is enough, since its buttons are enabled. The window is then
  // activated so that setFocus takes effect.
  MakeView(0, true);
  QApplication::setActiveWindow(&window);
  struct Case {
    const char* name;
    QPushButton* button;
    Qt::Key key;
    const char* dialog;
  };
  for (const Case& c : {
           Case{"Załącz plik, Enter", view->AttachButton(), Qt::Key_Return, "TOpenDialog"},
           Case{"Załącz plik, Space", view->AttachButton(), Qt::Key_Space, "TOpenDialog"},
       }) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.button, nullptr);
    EXPECT_TRUE(c.button->focusPolicy() & Qt::TabFocus);
    ScriptedDialogs dialogs;
    // Cancel ends the attach before anything is sent, so the peer needs no script.
    dialogs.Expect(QString::fromUtf8(c.dialog), TModalResult::Cancel);
    c.button->setFocus(Qt::TabFocusReason);
    // Both halves are sent because Qt's push buttons react to Enter on the press, if autoDefault
    // is set, and to Space on the release.
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
    QCoreApplication::sendEvent(c.button, &press);
    QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier);
    QCoreApplication::sendEvent(c.button, &release);
    EXPECT_TRUE(dialogs.AllAnswered());
  }
  // The unlink button is not pressed here. Its focus policy and autoDefault are checked instead,
  // the two properties that let Tab reach it and Enter press it.
  EXPECT_TRUE(view->UnlinkButton()->focusPolicy() & Qt::TabFocus);
  EXPECT_TRUE(view->UnlinkButton()->autoDefault()) << "Enter presses it";
}

}  // namespace
