// An invoice's scan fetched from the demo server over the extended framing into a cache of the
// test's own: the file the link writes is the one the server's row describes.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <memory>

#include "SignedInEndToEnd.h"
#include "foundation/ConfigJson.h"
#include "foundation/FileCachePaths.h"
#include "serverlink/FileTransfer.h"
#include "serverlink/Links.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 DemoUser = Company + 2;
constexpr qint64 FileOption = 54;
// The delivery note scanned for the third invoice.
constexpr qint64 ScanRow = Company + 14501;

class AttachedFileEndToEnd : public SignedInEndToEnd {
protected:
  AttachedFileEndToEnd() {
    serverSwitches = {QStringLiteral("--framing"), QStringLiteral("extended")};
  }

  // The settings name the host: the link speaks the framing that carries file parts.
  void SignInOverExtendedFraming() {
    ASSERT_NE(GetConfigJSON(), nullptr);
    GetConfigJSON()->host = QStringLiteral("127.0.0.1");
    GetConfigJSON()->local = false;
    SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  }

  std::unique_ptr<TJsonValue> FileRow(qint64 id) {
    auto rows = PMake<TJsonValue>();
    session.Link()->SendOrderAndWait(
        TSelectFromOrder::CreateForOptionId(FileOption, false, nullptr,
                                            QStringLiteral("id = %1").arg(id), QString(), 0),
        rows.get(), true);
    TJsonValue* row = rows->FindChild(QString::number(id));
    return row ? row->Clone() : nullptr;
  }
};

TEST_F(AttachedFileEndToEnd, ScanIsFetchedIntoTheCacheWithTheServersChecksum) {
  SignInOverExtendedFraming();
  std::unique_ptr<TJsonValue> row = FileRow(ScanRow);
  ASSERT_NE(row, nullptr) << "the demo server has no file row " << ScanRow;
  const QString checksum = row->GetChildString(QStringLiteral("file_checksum"));
  ASSERT_EQ(checksum.size(), 32);

  QTemporaryDir cache;
  ASSERT_TRUE(cache.isValid());
  const QString target = CacheFileOf(cache.path() + QStringLiteral("/"),
                                     row->GetChildString(QStringLiteral("relative_path")));
  ASSERT_FALSE(target.isEmpty());
  ASSERT_TRUE(target.startsWith(cache.path() + QStringLiteral("/")));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));

  // The transfer takes the program's background link, which signs in on its own.
  struct TBackgroundLinkFreed {
    ~TBackgroundLinkFreed() { FreeBackgroundPortSender(); }
  } freed;
  TTCPRecvFile transfer(nullptr, 1, target);
  transfer.SetFileRowId(ScanRow);
  bool finished = false;
  transfer.Events.Finished = [&finished](TTcpTransportFile&) { finished = true; };
  const int gets = Logged(QStringLiteral(R"("id":"file","action":"get")"));
  transfer.Start();
  // A limit for a stalled link only, far above any machine's time for two kilobytes.
  QDeadlineTimer limit(120000);
  while (!finished && !limit.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(finished);
  ASSERT_TRUE(transfer.IsSuccess()) << transfer.GetFailureText().toStdString();
  EXPECT_EQ(Logged(QStringLiteral(R"("id":"file","action":"get")")), gets + 1);

  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  EXPECT_EQ(bytes.size(), row->GetChildInteger(QStringLiteral("file_size")));
  EXPECT_EQ(QString::fromLatin1(
                QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper()),
            checksum.trimmed().toUpper());
  // Nothing but the file is left in its folder: the download's temporary file is gone.
  EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QFileInfo(target).fileName()});
}

}  // namespace
