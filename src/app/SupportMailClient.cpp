#include "app/SupportMailClient.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QWidget>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DataValue.h"
#include "datamodel/TableRow.h"
#include "foundation/GlobalState.h"
#include "serverlink/ServiceClients.h"
#include "ui/UIGraphics.h"

namespace {

QString UserField(TTableRowDstAbs* user, const char* key) {
  if (!user) return QString();
  TJsonValue* value = user->FindChild(QString::fromLatin1(key));
  return value ? value->GetString() : QString();
}

QByteArray Jpeg(const QImage& picture) {
  if (picture.isNull()) return QByteArray();
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "JPEG", 80);
  return jpeg;
}

}  // namespace

QByteArray TSupportMailClient::TakeScreenshot() {
  // The report window has just been hidden; the screen shows what the user saw before it.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  QByteArray jpeg = CaptureScreenAsJpeg();
  if (!jpeg.isEmpty() && QGuiApplication::platformName() != QLatin1String("offscreen")) return jpeg;
  // Offscreen the screen holds no pixels of its own: the main window stands for it.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(widget) && widget->isVisible())
      return Jpeg(widget->grab().toImage());
  return jpeg;
}

TSupportMailFacts TSupportMailClient::CollectFacts(const QString& userEmail) {
  TSupportMailFacts facts;
  facts.companyNumber = GetCompanyDatabaseNumber();
  TSupportUserData data;
  data.dbnum = facts.companyNumber;
  data.userEmail = userEmail;
  // Each fact is worth its try: a report about a failure must not fail on the failure.
  auto tryRead = [](auto read) {
    try {
      read();
    } catch (...) {}
  };
  tryRead([&] { data.connectorid = GetConnectedId(); });
  tryRead([&] { data.programVersion = GetProgramVersion(); });
  tryRead([&] { data.userlogin = GetUserLogin(); });
  tryRead([&] { data.compname = GetLocalComputerName(); });
  tryRead([&] { data.lastSynch = GetSyncTimeText(); });
  tryRead([&] { data.version = GetBuildText(); });
  if (TDataBaseDst* descriptor = TDataBaseDst::Instance()) {
    tryRead([&] {
      if (TDataDstAbs* name = descriptor->GetSysParamValue(2))
        facts.companyName = name->GetString();
    });
    tryRead([&] {
      TAccessRight* rights = TAccessRight::Installed();
      TTableRowDstAbs* user = rights ? descriptor->GetSysUserRow(rights->GetUserId()) : nullptr;
      facts.firstName = UserField(user, "first_name");
      facts.lastName = UserField(user, "last_name");
    });
  }
  facts.userDataJson = BuildSupportUserDataJson(data);
  return facts;
}

QString TSupportMailClient::SendSupportReport(const TSupportReport& report) {
  THttpMailProxyClient client;
  client.Http().SetCaFile(FCaFile);
  client.SetScreenshot(report.screenshot);
  TSupportMailFacts facts = CollectFacts(report.returnEmail);
  if (report.screenshot) facts.screenshot = TakeScreenshot();
  try {
    return client.SendSupportMail(report.errorText, report.userText, report.baseAddress,
                                  report.titlePrefix, report.returnEmail, report.log, facts);
  } catch (const ETlsMissing& error) {
    throw ETlsUnavailable(error.Message());
  }
}
