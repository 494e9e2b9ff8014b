/*
 * Runs blocking socket calls for one connection, moving data in chunks and reporting progress
 * between them. FLock guards the connection state and the work handlers but is released during
 * transfers, so another thread can still call Disconnect. Each transfer holds a TUse, which counts
 * it as a user of the socket and delays the close until it has finished. The reads of a byte count
 * all end in ReadInPlace, while word reads go through Receive. System errors in either direction
 * meet in RaiseTransferError, which disconnects before it throws.
 */
#include "platform/PTcpClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QIODevice>
#include <QtCore/QtEndian>
#include <cerrno>
#include <cstring>

namespace {

// Reads and writes go in chunks of this size so that progress moves on long transfers.
constexpr qint64 kChunkSize = 64 * 1024;

QString SystemErrorText(int error) {
  char buffer[256];
  return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

// A blocking connect interrupted by a signal goes on in the background; wait for its outcome
// instead of connecting again.
bool ConnectSocket(int socket, const sockaddr* address, socklen_t length, int& error) {
  if (::connect(socket, address, length) == 0) return true;
  if (errno != EINTR) {
    error = errno;
    return false;
  }
  pollfd waiting{socket, POLLOUT, 0};
  while (::poll(&waiting, 1, -1) < 0) {
    if (errno != EINTR) {
      error = errno;
      return false;
    }
  }
  // Writability only says that the attempt has ended; SO_ERROR says whether it succeeded.
  int outcome = 0;
  socklen_t size = sizeof outcome;
  if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &outcome, &size) < 0) outcome = errno;
  if (outcome == 0) return true;
  error = outcome;
  return false;
}

// Selects the FWorking flag, so that reading and writing work start and end independently.
int ModeIndex(TWorkMode mode) { return mode == TWorkMode::Read ? 0 : 1; }

}  // namespace

EConnClosedGracefully::EConnClosedGracefully()
    : Exception(QStringLiteral("Connection closed gracefully")) {}

ESocketError::ESocketError(int errorCode, const QString& message)
    : Exception(message), FErrorCode(errorCode) {}

// Keeps the socket open while a read or write runs on it: a Disconnect from another thread
// only shuts it down, and the last user closes it, so that its number cannot be reused under
// a running call.
class TTcpClient::TUse {
public:
  explicit TUse(TTcpClient& client) : FClient(client) {
    std::lock_guard<std::mutex> guard(client.FLock);
    // Checked under the same lock that raises the count, so a Disconnect comes either before, and
    // the transfer is refused, or after, and it sees the user and leaves the socket open.
    if (!client.FConnected) throw Exception(QStringLiteral("Not connected"));
    ++client.FUsers;
    FSocket = client.FSocket;
  }
  ~TUse() {
    std::lock_guard<std::mutex> guard(FClient.FLock);
    // The last user carries out the close that Disconnect put off.
    if (--FClient.FUsers == 0 && FClient.FCloseWhenUnused) FClient.CloseLocked();
  }
  TUse(const TUse&) = delete;
  TUse& operator=(const TUse&) = delete;

  int Socket() const { return FSocket; }

private:
  TTcpClient& FClient;
  int FSocket = -1;
};

TTcpClient::~TTcpClient() { Disconnect(); }

void TTcpClient::Connect(const QString& host, int port) {
  {
    std::lock_guard<std::mutex> guard(FLock);
    // After a Disconnect during a transfer, FSocket keeps its number until the last TUse ends.
    // Connecting before then is refused, as it would overwrite a descriptor still in use.
    if (FConnected || FSocket >= 0) throw Exception(QStringLiteral("Already connected"));
    FHost = host;
    FPort = port;
  }
  if (port < 1 || port > 65535) throw Exception(QStringLiteral("Invalid port number %1").arg(port));

  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* addresses = nullptr;
  int resolved = ::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(),
                               &hints, &addresses);
  if (resolved != 0) {
    // EAI_SYSTEM means that the real cause is in errno; other resolver codes have their own texts.
    int code = resolved == EAI_SYSTEM ? errno : resolved;
    QString text = resolved == EAI_SYSTEM ? SystemErrorText(code)
                                          : QString::fromLocal8Bit(::gai_strerror(resolved));
    throw ESocketError(code, host + QStringLiteral(": ") + text);
  }

  int connected = -1;
  // Each failed address overwrites this, so the exception carries the error of the last one tried.
  // The loop stops at the first address that accepts.
  int error = ECONNREFUSED;
  for (addrinfo* address = addresses; address && connected < 0; address = address->ai_next) {
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (socket < 0) {
      error = errno;
      continue;
    }
    // Frames go out as a header and a body in separate writes; do not hold the body back.
    int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (ConnectSocket(socket, address->ai_addr, address->ai_addrlen, error))
      connected = socket;
    else
      ::close(socket);
  }
  ::freeaddrinfo(addresses);
  if (connected < 0) throw ESocketError(error, SystemErrorText(error));

  // The lookup and the connect ran without the lock, so Connected and Disconnect did not have to
  // wait for them.
  std::lock_guard<std::mutex> guard(FLock);
  FSocket = connected;
  FConnected = true;
  FCloseWhenUnused = false;
}

void TTcpClient::Disconnect() {
  // May be called repeatedly: without a socket it only clears the flag. FConnected goes false at
  // once even if the close has to wait, so no new transfer can begin.
  std::lock_guard<std::mutex> guard(FLock);
  FConnected = false;
  if (FSocket < 0) return;
  // Wakes a read or write blocked on the socket in another thread.
  ::shutdown(FSocket, SHUT_RDWR);
  if (FUsers == 0)
    CloseLocked();
  else
    FCloseWhenUnused = true;
}

// The caller holds FLock and has made sure that FUsers is 0.
void TTcpClient::CloseLocked() {
  ::close(FSocket);
  FSocket = -1;
  FCloseWhenUnused = false;
}

bool TTcpClient::Connected() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FConnected;
}

QString TTcpClient::Host() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FHost;
}

int TTcpClient::Port() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FPort;
}

void TTcpClient::RaiseTransferError(int error) {
  bool closedHere;
  {
    // Read before the Disconnect below, which clears FConnected itself. A flag already false means
    // that a Disconnect caused the failure, so the caller gets "Disconnected" rather than the
    // socket error it produced. An error of 0 stands for an orderly end from the peer.
    std::lock_guard<std::mutex> guard(FLock);
    closedHere = !FConnected;
  }
  Disconnect();
  if (closedHere) throw Exception(QStringLiteral("Disconnected"));
  if (error == 0) throw EConnClosedGracefully();
  throw ESocketError(error, SystemErrorText(error));
}

void TTcpClient::Send(int socket, const char* data, qint64 size) {
  qint64 done = 0;
  while (done < size) {
    const size_t chunk = static_cast<size_t>(std::min(size - done, kChunkSize));
    // May accept fewer bytes than asked, so the loop goes on from what was really taken.
    ssize_t sent = ::send(socket, data + done, chunk, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      RaiseTransferError(errno);
    }
    done += sent;
  }
}

void TTcpClient::Write(const QByteArray& bytes) {
  // Declared outside the try, so that it outlives the catch block: the Disconnect there finds a
  // user and only shuts the socket down, and the close follows when this object is destroyed. When
  // not connected it throws here, before any work event.
  TUse use(*this);
  const qint64 size = bytes.size();
  try {
    BeginWork(TWorkMode::Write, size);
    qint64 done = 0;
    while (done < size) {
      const qint64 chunk = std::min(size - done, kChunkSize);
      Send(use.Socket(), bytes.constData() + done, chunk);
      done += chunk;
      // For 150000 bytes the handler sees 65536, 131072 and 150000.
      DoWork(TWorkMode::Write, done);
    }
  } catch (...) {
    Disconnect();
    try {
      EndWork(TWorkMode::Write);
    } catch (...) {
      // The transfer's own failure is the one to report.
    }
    throw;
  }
  // Outside the try: the bytes are all handed over, so an exception from the end handler reaches
  // the caller without a disconnect.
  EndWork(TWorkMode::Write);
}

void TTcpClient::WriteStream(QIODevice& stream, qint64 byteCount) {
  // Thrown before the socket is touched, so the connection stays usable.
  if (byteCount < 0) throw Exception(QStringLiteral("Invalid byte count %1").arg(byteCount));
  TUse use(*this);
  try {
    BeginWork(TWorkMode::Write, byteCount);
    QByteArray piece(static_cast<qsizetype>(std::min(byteCount, kChunkSize)), Qt::Uninitialized);
    qint64 done = 0;
    while (done < byteCount) {
      const qint64 wanted = std::min(byteCount - done, kChunkSize);
      const qint64 got = stream.read(piece.data(), wanted);
      if (got <= 0)
        throw Exception(
            QStringLiteral("Cannot read the bytes to send: ") +
            (got < 0 ? stream.errorString() : QStringLiteral("the stream ended early")));
      // Sends what the stream gave, which may be less than wanted; the next round asks for the
      // rest.
      Send(use.Socket(), piece.constData(), got);
      done += got;
      DoWork(TWorkMode::Write, done);
    }
  } catch (...) {
    Disconnect();
    try {
      EndWork(TWorkMode::Write);
    } catch (...) {
      // The transfer's own failure is the one to report.
    }
    throw;
  }
  EndWork(TWorkMode::Write);
}

void TTcpClient::SetOnSilence(int ms, TSilenceEvent handler) {
  FSilenceMs = ms;
  FOnSilence = std::move(handler);
}

void TTcpClient::AwaitData(int socket) {
  // Without a handler the wait is left to recv, which blocks by itself.
  if (FSilenceMs <= 0 || !FOnSilence) return;
  for (;;) {
    pollfd waiting{socket, POLLIN, 0};
    // Bytes, an end, an error or a signal: recv tells which.
    if (::poll(&waiting, 1, FSilenceMs) != 0) return;
    FOnSilence();
    // The handler may have disconnected the client. Returning lets recv report the end, which
    // RaiseTransferError then turns into "Disconnected".
    if (!Connected()) return;
  }
}

void TTcpClient::Receive(int socket, char* data, qint64 size) {
  qint64 done = 0;
  while (done < size) {
    AwaitData(socket);
    ssize_t received = ::recv(socket, data + done, static_cast<size_t>(size - done), 0);
    if (received > 0) {
      done += received;
    } else if (received == 0) {
      RaiseTransferError(0);
    } else if (errno != EINTR) {
      RaiseTransferError(errno);
    }
  }
}

// Loops in Receive until the four bytes are there, however they are split: 00 00 01 02 gives 258.
quint32 TTcpClient::ReadUInt32() {
  TUse use(*this);
  char word[4];
  Receive(use.Socket(), word, sizeof word);
  return qFromBigEndian<quint32>(word);
}

void TTcpClient::ReadInto(qint64 byteCount, bool reportWork, const TSink& sink) {
  // One buffer of at most a chunk serves the whole read, so the sink must use or copy the bytes
  // before it returns. A negative count is clamped to 0 here and refused in ReadInPlace.
  QByteArray buffer(static_cast<qsizetype>(std::clamp<qint64>(byteCount, 0, kChunkSize)),
                    Qt::Uninitialized);
  ReadInPlace(
      byteCount, reportWork, [&buffer](qint64) { return buffer.data(); },
      [&buffer, &sink](qint64 size) {
        // Drops the zero report that an interrupted recv produces, so the sink gets no empty
        // chunk.
        if (size > 0) sink(buffer.constData(), size);
      });
}

void TTcpClient::ReadInPlace(qint64 byteCount, bool reportWork,
                             const std::function<char*(qint64 size)>& room,
                             const std::function<void(qint64 size)>& received) {
  if (byteCount < 0) throw Exception(QStringLiteral("Invalid byte count %1").arg(byteCount));
  TUse use(*this);
  try {
    if (reportWork) BeginWork(TWorkMode::Read, byteCount);
    qint64 done = 0;
    while (done < byteCount) {
      const qint64 wanted = std::min(byteCount - done, kChunkSize);
      char* target = room(wanted);
      AwaitData(use.Socket());
      ssize_t got = ::recv(use.Socket(), target, static_cast<size_t>(wanted), 0);
      if (got == 0) RaiseTransferError(0);
      if (got < 0) {
        if (errno == EINTR) {
          // Answers the room call just made with "nothing came"; the loop then asks for room
          // again. A recv that fails for good gives no such answer, only the exception.
          received(0);
          continue;
        }
        RaiseTransferError(errno);
      }
      received(got);
      done += got;
      if (reportWork) DoWork(TWorkMode::Read, done);
    }
  } catch (...) {
    // Covers exceptions from the callbacks as well: a sink that throws leaves unread bytes in the
    // stream, and the next read would take them for its own.
    Disconnect();
    if (reportWork) {
      try {
        EndWork(TWorkMode::Read);
      } catch (...) {
        // The transfer's own failure is the one to report.
      }
    }
    throw;
  }
  if (reportWork) EndWork(TWorkMode::Read);
}

QByteArray TTcpClient::ReadBytes(qint64 byteCount) {
  QByteArray bytes;
  // A length that is garbage must not allocate before the bytes are really there.
  bytes.reserve(static_cast<qsizetype>(std::clamp<qint64>(byteCount, 0, 1024 * 1024)));
  ReadInto(byteCount, true, [&bytes](const char* data, qint64 size) {
    bytes.append(data, static_cast<qsizetype>(size));
  });
  return bytes;
}

// Decodes only after the last byte has come, so a character split between two chunks stays whole.
QString TTcpClient::ReadString(qint64 byteCount) { return QString::fromUtf8(ReadBytes(byteCount)); }

void TTcpClient::ReadStream(QIODevice& stream, qint64 byteCount) {
  ReadInto(byteCount, true, [&stream](const char* data, qint64 size) {
    // A short write counts as a failure. The exception passes through ReadInPlace, which
    // disconnects.
    if (stream.write(data, size) != size)
      throw Exception(QStringLiteral("Cannot store the received bytes: ") + stream.errorString());
  });
}

void TTcpClient::ReadChunks(qint64 byteCount,
                            const std::function<void(const char* data, qint64 size)>& sink) {
  ReadInto(byteCount, true, sink);
}

void TTcpClient::ReadChunksInPlace(qint64 byteCount, const std::function<char*(qint64 size)>& room,
                                   const std::function<void(qint64 size)>& received) {
  ReadInPlace(byteCount, true, room, received);
}

void TTcpClient::SetKeepAlive(int idleSeconds, int intervalSeconds, int probes) {
  std::lock_guard<std::mutex> guard(FLock);
  if (FSocket < 0) return;
  int on = 1;
  // The same span as the probes need, in milliseconds: idle 30, interval 10 and 3 probes give 30 +
  // 10 * 3 = 60 seconds, so 60000.
  const unsigned int userTimeoutMs = unsigned(idleSeconds + intervalSeconds * probes) * 1000u;
  ::setsockopt(FSocket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(FSocket, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds);
  ::setsockopt(FSocket, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds);
  ::setsockopt(FSocket, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
  ::setsockopt(FSocket, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs);
}

int TTcpClient::GetDeadPeerSeconds() const {
  std::lock_guard<std::mutex> guard(FLock);
  if (FSocket < 0) return 0;
  int on = 0, idle = 0, interval = 0, probes = 0;
  socklen_t size = sizeof on;
  if (::getsockopt(FSocket, SOL_SOCKET, SO_KEEPALIVE, &on, &size) < 0 || !on) return 0;
  size = sizeof idle;
  ::getsockopt(FSocket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &size);
  size = sizeof interval;
  ::getsockopt(FSocket, IPPROTO_TCP, TCP_KEEPINTVL, &interval, &size);
  size = sizeof probes;
  ::getsockopt(FSocket, IPPROTO_TCP, TCP_KEEPCNT, &probes, &size);
  // Uses the formula of SetKeepAlive on the values read back from the socket, so 30, 10 and 3 give
  // 60.
  return idle + interval * probes;
}

void TTcpClient::SetOnWorkBegin(TWorkBeginEvent handler) {
  std::lock_guard<std::mutex> guard(FLock);
  FOnWorkBegin = std::move(handler);
}

void TTcpClient::SetOnWork(TWorkEvent handler) {
  std::lock_guard<std::mutex> guard(FLock);
  FOnWork = std::move(handler);
}

void TTcpClient::SetOnWorkEnd(TWorkEndEvent handler) {
  std::lock_guard<std::mutex> guard(FLock);
  FOnWorkEnd = std::move(handler);
}

void TTcpClient::BeginWork(TWorkMode mode, qint64 countMax) {
  // The handler is copied under the lock and called after its release. It may therefore call
  // Disconnect or EndWork, which take the same non-recursive mutex, and a setter on another thread
  // cannot destroy it during the call.
  TWorkBeginEvent handler;
  {
    std::lock_guard<std::mutex> guard(FLock);
    FWorking[ModeIndex(mode)] = true;
    handler = FOnWorkBegin;
  }
  if (handler) handler(mode, countMax);
}

void TTcpClient::DoWork(TWorkMode mode, qint64 count) {
  TWorkEvent handler;
  {
    std::lock_guard<std::mutex> guard(FLock);
    // After an EndWork from another thread the transfer may still be moving bytes, but its
    // progress is dropped here.
    if (!FWorking[ModeIndex(mode)]) return;
    handler = FOnWork;
  }
  if (handler) handler(mode, count);
}

void TTcpClient::EndWork(TWorkMode mode) {
  TWorkEndEvent handler;
  {
    std::lock_guard<std::mutex> guard(FLock);
    // Makes the end event fire once per work: whichever call comes first clears the flag, and the
    // transfer's own EndWork then returns silently.
    if (!FWorking[ModeIndex(mode)]) return;
    FWorking[ModeIndex(mode)] = false;
    handler = FOnWorkEnd;
  }
  if (handler) handler(mode);
}
