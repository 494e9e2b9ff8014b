#pragma once
// A blocking TCP client for the server link: connect, write bytes, read big-endian words and
// counted byte strings, with progress events for long reads and writes. No time-outs: a read
// waits until the data arrives or the connection fails.
//
// Threads: reads and writes of one client come from one thread at a time (the link serialises
// its exchanges). Disconnect, Connected, EndWork and the event setters may be called from any
// thread; a Disconnect from another thread ends a read or write blocked on this client at once
// (cancelling a file transfer relies on it). Writes from two threads at once would interleave.
// Free the client only when no read or write runs on it.
//
// Errors: a failed read or write disconnects the client, since the position in the byte stream
// is lost; Connected() then answers false, and every further read or write fails.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <functional>
#include <mutex>

#include "platform/PException.h"
#include "platform/PObject.h"

class QIODevice;

// The peer closed the connection in an orderly way while we were reading.
class EConnClosedGracefully : public Exception {
public:
  EConnClosedGracefully();
  QString ClassName() const override { return QStringLiteral("EConnClosedGracefully"); }
};

// A socket call failed; the code is the system's error number (errno), or the resolver's
// code when a host name cannot be resolved.
class ESocketError : public Exception {
public:
  ESocketError(int errorCode, const QString& message);
  int ErrorCode() const { return FErrorCode; }
  QString ClassName() const override { return QStringLiteral("ESocketError"); }

private:
  int FErrorCode;
};

enum class TWorkMode { Read, Write };

class TTcpClient : public TPObject {
public:
  // Work events of every Write and every read of a byte count (not of word reads): begin with
  // the count expected, then the count done so far after every chunk, then end, also when the
  // work fails. Called on the thread doing the work, without any lock held.
  using TWorkBeginEvent = std::function<void(TWorkMode mode, qint64 countMax)>;
  using TWorkEvent = std::function<void(TWorkMode mode, qint64 count)>;
  using TWorkEndEvent = std::function<void(TWorkMode mode)>;

  TTcpClient() = default;
  ~TTcpClient() override;

  // Resolves the host (an IPv4 name or address) and connects; blocks as long as the system's
  // connect does. Raises ESocketError when no address accepts.
  void Connect(const QString& host, int port);
  void Disconnect();
  bool Connected() const;
  QString Host() const;
  int Port() const;

  // Writes all the bytes. A peer that has gone raises an error here, never SIGPIPE.
  void Write(const QByteArray& bytes);
  // Writes byteCount bytes read from the stream, one 64 KiB piece at a time, as one work. A
  // stream that ends early or fails raises and disconnects: the peer was promised the count.
  void WriteStream(QIODevice& stream, qint64 byteCount);
  // Reads a 32-bit word sent in network byte order.
  quint32 ReadUInt32();
  // Each reads exactly byteCount bytes; the stream gets them written at its position.
  QByteArray ReadBytes(qint64 byteCount);
  QString ReadString(qint64 byteCount);  // the bytes as UTF-8
  void ReadStream(QIODevice& stream, qint64 byteCount);
  // Reads exactly byteCount bytes and hands them to the sink as they arrive, in chunks.
  void ReadChunks(qint64 byteCount, const std::function<void(const char* data, qint64 size)>& sink);
  // The same received straight into the caller's memory: `room` gives where up to `size` bytes
  // go, `received` how many came there.
  void ReadChunksInPlace(qint64 byteCount, const std::function<char*(qint64 size)>& room,
                         const std::function<void(qint64 size)>& received);

  // TCP keep-alive probes: after idleSeconds of silence a probe every intervalSeconds, and
  // after `probes` unanswered ones the connection fails; unacknowledged writes fail after as
  // long. A dead peer or a cut cable then ends a blocked read instead of leaving it for ever.
  void SetKeepAlive(int idleSeconds, int intervalSeconds, int probes);
  // Seconds after which the socket gives up on a silent peer, as the system reports it; 0 when
  // keep-alive probes are off or the client is not connected.
  int GetDeadPeerSeconds() const;

  // A read that has waited `ms` for its next bytes calls the handler on the reading thread,
  // then waits again; 0 waits as long as it must. The handler may raise, which ends the read
  // (disconnect first: the stream is left in the middle of a frame). Set while no read runs.
  using TSilenceEvent = std::function<void()>;
  void SetOnSilence(int ms, TSilenceEvent handler);

  void SetOnWorkBegin(TWorkBeginEvent handler);
  void SetOnWork(TWorkEvent handler);
  void SetOnWorkEnd(TWorkEndEvent handler);
  // Ends the running work of that mode now: its end event fires here, and the work reports
  // nothing more (a cancelled transfer hides its progress at once).
  void EndWork(TWorkMode mode);

private:
  class TUse;
  using TSink = std::function<void(const char* data, qint64 size)>;

  void Send(int socket, const char* data, qint64 size);
  void ReadInto(qint64 byteCount, bool reportWork, const TSink& sink);
  void ReadInPlace(qint64 byteCount, bool reportWork, const std::function<char*(qint64 size)>& room,
                   const std::function<void(qint64 size)>& received);
  void Receive(int socket, char* data, qint64 size);
  // Returns when the socket has bytes, an end or an error for recv to tell; calls the silence
  // handler each time the wait lasts its time.
  void AwaitData(int socket);
  [[noreturn]] void RaiseTransferError(int error);
  void BeginWork(TWorkMode mode, qint64 countMax);
  void DoWork(TWorkMode mode, qint64 count);
  void CloseLocked();

  mutable std::mutex FLock;
  QString FHost;
  int FPort = 0;
  int FSocket = -1;
  bool FConnected = false;
  int FUsers = 0;  // reads and writes running on FSocket
  bool FCloseWhenUnused = false;
  bool FWorking[2] = {false, false};
  TWorkBeginEvent FOnWorkBegin;
  TWorkEvent FOnWork;
  TWorkEndEvent FOnWorkEnd;
  int FSilenceMs = 0;
  TSilenceEvent FOnSilence;
};
