#include "LinkFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QFile>

#include "serverlink/Links.h"

TTestWorkContext::TTestWorkContext(const QString& member) : FJson(PNew<TJsonValue>()) {
  FJson->SetKey(QStringLiteral("work_context"));
  if (!member.isEmpty()) FJson->SetChildString(member, QStringLiteral("x"));
}

TTestWorkContext::~TTestWorkContext() { delete FJson; }

void LinkTest::SetUp() {
  options[8] = std::make_shared<TTestOption>(8, QStringLiteral("sys_user"));
  options[100] = std::make_shared<TTestOption>(100, QStringLiteral("towary"));
  options[200] = std::make_shared<TTestOption>(200, QStringLiteral("dziennik"), true, 31,
                                               QStringLiteral("Dziennik"));
  options[300] = std::make_shared<TTestOption>(300, QStringLiteral("widok"), true, 45,
                                               QStringLiteral("Widok"));
  standIns.Install<IOptionCatalog>(&catalog);
  standIns.Install<IAdminRole>(&role);
  standIns.Install<ILinkUserInterface>(&linkUi);
  SetCompanyDatabaseNumber(QStringLiteral("1234"));
  SetLoginCredentials(QStringLiteral("jan"), QStringLiteral("tajne\"hasło"));
  SetSessionId(0);
  SetProtocolLevel(1);
}

void LinkTest::TearDown() {
  SetMainPortSender(nullptr);
  standIns.Restore();
  // The global pointer is cleared while config still owns the object, which goes only with the
  // fixture.
  SetConfigJSON(nullptr);
  SetProgramArguments({});
  SetCompanyDatabaseNumber(QString());
  SetLoginCredentials(QString(), QString());
  SetSessionId(0);
  SetProtocolLevel(1);
}

void LinkTest::UseSettings(int port, bool local) {
  QFile file(settingsFolder.filePath(QStringLiteral("config.dst")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // A local installation is one without the host key: port 1617 gives {"port":"1617"}.
  QByteArray host = local ? QByteArray() : QByteArray(R"("host":"127.0.0.1",)");
  file.write("{" + host + R"("port":")" + QByteArray::number(port) + R"("})");
  file.close();
  // The reset below destroys any earlier settings, so the global must stop pointing at them first.
  SetConfigJSON(nullptr);
  config.reset(PNew<TConfigJSON>(settingsFolder.path() + QStringLiteral("/"), QStringList()));
  SetConfigJSON(config.get());
}

// Binding to port 0 lets the system pick a free port; getsockname reads it back, and closing the
// socket leaves nothing listening there.
int LinkTest::DeadPort() {
  int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(socket);
  return ntohs(address.sin_port);
}
