#pragma once
// The benchmarks' loopback server of a select answer: a peer that answers every request frame with
// the same answer, a bare client that reads the answer frame whole (the references' road), and the
// program's main link to such a peer (its own road).

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "LoopbackSend.h"
#include "foundation/ConfigJson.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

namespace bench {

// The option a select asks for: the measuring option's id, a business option's table.
class TBenchOption : public IOrderOption {
public:
  explicit TBenchOption(qint64 id) : FId(id) {}
  qint64 GetOrderOptionId() const override { return FId; }
  QString GetOrderTableName() const override { return QStringLiteral("faktura"); }
  bool IsNeverCached() const override { return false; }
  qint64 GetOrderOptionType() const override { return 31; }
  QString GetOrderOptionTitle() const override { return QStringLiteral("Faktury"); }

private:
  qint64 FId;
};

// A server on loopback that answers every request frame (plain framing) with the same answer,
// under the request's own id.
class TAnswerPeer {
public:
  explicit TAnswerPeer(const QByteArray& answer) {
    // The answer starts {"id":<n>: what follows the number is sent as it stands.
    qsizetype rest = answer.indexOf("\"id\":") + 5;
    while (rest < answer.size() && answer[rest] >= '0' && answer[rest] <= '9') ++rest;
    FRest = answer.sliced(rest);
    FListener = ListenOnLoopback(FPort);
    FThread = std::thread([this] { Run(); });
  }
  ~TAnswerPeer() {
    FStopping = true;
    ::shutdown(FListener, SHUT_RDWR);
    FThread.join();
    ::close(FListener);
  }
  quint16 Port() const { return FPort; }

private:
  void Run() {
    while (!FStopping) {
      const int socket = ::accept(FListener, nullptr, nullptr);
      if (socket < 0) return;
      SetNoDelay(socket);
      while (Serve(socket)) {}
      ::close(socket);
    }
  }
  bool Serve(int socket) {
    QByteArray request;
    if (!ReadPlainFrame(socket, request)) return false;
    const qsizetype at = request.indexOf("\"id\":") + 5;
    qsizetype end = at;
    while (end < request.size() && request[end] >= '0' && request[end] <= '9') ++end;
    QByteArray head(4, Qt::Uninitialized);
    head += "{\"id\":" + request.mid(at, end - at);
    qToBigEndian(quint32(head.size() - 4 + FRest.size()), head.data());
    return SendParts(socket, {std::string_view(head.constData(), size_t(head.size())),
                              std::string_view(FRest.constData(), size_t(FRest.size()))});
  }

  QByteArray FRest;
  int FListener = -1;
  quint16 FPort = 0;
  std::atomic<bool> FStopping{false};
  std::thread FThread;
};

// A bare client of the peer: one request frame sent, the answer frame read into memory whole.
class TRawClient {
public:
  explicit TRawClient(quint16 port) {
    FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (FSocket < 0 ||
        ::connect(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      std::perror("loopback client");
      std::exit(2);
    }
    SetNoDelay(FSocket);
  }
  ~TRawClient() { ::close(FSocket); }
  // The answer's text; empty when the peer went away.
  QByteArray Ask() {
    static const QByteArray request = R"({"id":1,"order":"select"})";
    QByteArray answer;
    if (!SendPlainFrame(FSocket, request) || !ReadPlainFrame(FSocket, answer)) return {};
    return answer;
  }

private:
  int FSocket = -1;
};

// The main link to the peer, as a local installation with the plain framing.
class TLinkToPeer {
public:
  explicit TLinkToPeer(quint16 port) {
    QFile file(FSettings.filePath(QStringLiteral("config.dst")));
    if (!file.open(QIODevice::WriteOnly)) std::exit(2);
    file.write(R"({"port":")" + QByteArray::number(port) + R"("})");
    file.close();
    FConfig.reset(PNew<TConfigJSON>(FSettings.path() + QStringLiteral("/"), QStringList()));
    SetConfigJSON(FConfig.get());
    FLink = TPortSender::Create();
  }
  ~TLinkToPeer() {
    FLink.reset();
    SetConfigJSON(nullptr);
  }
  TPortSender& Link() { return *FLink; }

private:
  QTemporaryDir FSettings;
  std::unique_ptr<TConfigJSON> FConfig;
  std::unique_ptr<TPortSender> FLink;
};

}  // namespace bench
