#pragma once
// One TCP connection to the server (or to the local connector service). Orders are written as
// frames and answers read back into answer objects, one request at a time.
//
// Frames (all words unsigned 32-bit big-endian):
//   plain:    L, then L bytes of UTF-8 JSON
//   extended: J + F + 12, 0, J, F, then J bytes of JSON and F bytes of file
// Answers use the same framing; zero words before an answer are skipped. A header that breaks
// the framing is a connection error; an answer carries its order's "id" (an answer to an earlier
// order is skipped, any other is a connection error); a whole answer that cannot be parsed is a
// failure of that exchange only.
//
// A link keeps the server's login alive with a periodic select, reconnects and signs in again
// when the connection drops during a request that may be repeated, and ends the program when a
// request on a foreground link cannot be completed. With the log switch it writes every request
// and answer to a communication log.
//
// Threads: the main and local-service links live on the main thread. The background link is
// used by worker threads: its exchanges are serialised by a lock, and it never shows a dialog
// or a wait cursor; its failures reach the caller as exceptions.

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/PException.h"
#include "platform/PObject.h"
#include "serverlink/FrameReader.h"

class QFile;
class QSaveFile;
class TOrder;
class TJsonValue;
class TPTimer;
class TTcpClient;
enum class TWorkMode;

// Builds the frame of one request.
class TOrderSender : public TPObject {
public:
  ~TOrderSender() override;
  // Fills header, JSON and file parts for the order whose text is already in the JSON part.
  void PrepareFrame(const TOrder* order, bool extended);
  // Empties header and file parts and puts the current first word back into the header.
  void Clear();

  QByteArray headerStream;
  // The upload's file, open for reading; it goes out in pieces straight from the disk.
  std::unique_ptr<QFile> fileStream;
  QByteArray jsonStream;
  quint32 words[4] = {0, 0, 0, 0};
  qint64 fileLength = 0;
};

// State of reading answers; the bytes themselves go through a TFrameReader.
class TOrderReceiver : public TPObject {
public:
  // Where the file part of the answer goes; set by an order that names an answer file.
  QString targetPath;
};

// A whole answer frame whose JSON cannot be read (cut inside a value, not JSON, nested too
// deep, empty, or refused by the answer object). The link stays in step.
class EUnreadableAnswer : public PException {
public:
  EUnreadableAnswer(const QString& message, bool alreadyShown)
      : PException(message), FAlreadyShown(alreadyShown) {}
  // The parser showed the server-error dialog itself.
  bool AlreadyShown() const { return FAlreadyShown; }
  QString ClassName() const override { return QStringLiteral("EUnreadableAnswer"); }

private:
  bool FAlreadyShown;
};

class TPortSender : public TPObject {
public:
  enum class TLinkKind { Main, Secondary, Local };

  // Largest answer part (JSON or file) accepted; anything longer means the byte stream is out of
  // step and ends the exchange as a connection error.
  static constexpr quint32 MaxFramePart = TFrameReader::MaxPart;

  // The main link: host and port from the settings; connects at once. A failed connect shows
  // "Nie można podłączyć się do bazy danych. ..." and ends with a silent abort.
  static std::unique_ptr<TPortSender> Create();
  // A further link made like the main one. A background link shows nothing: its failed connect
  // raises an exception with that text.
  static std::unique_ptr<TPortSender> CreateSecondary(bool background = false);
  // The link to the local connector service on this computer (127.0.0.1:1617, extended framing).
  static std::unique_ptr<TPortSender> CreateLocal();

  explicit TPortSender(TLinkKind kind, bool background = false);
  ~TPortSender() override;
  void AfterConstruction() override;

  // One exchange; frees the order in every case. Either the order's own answer is read into
  // the answer, or the caller learns of the failure: on a worker's link a TAnswer is marked
  // unsuccessful (any other answer object raises PException), on the other links the failure is
  // shown and the silent abort (EAbort) raised. An upload whose file does not exist fails before
  // anything is sent.
  void SendOrderAndWait(std::unique_ptr<TOrder> order, TJsonValue* answer, bool showWait);
  // Writes the order; reads nothing.
  void SendOrder(TOrder* order);
  void SendAndFree(std::unique_ptr<TOrder> order);
  // Sends LOGOUT without reading an answer and disconnects.
  void Logout();
  // Signs in on this link; the server's "msg" comes back in the message.
  bool Login(const QString& company, const QString& login, QString& message,
             const QString& password);
  bool Echo(QString& message, bool resendable);
  // A login has been running on this link for more than 10 seconds.
  bool IsLoginStale() const;
  // The link owns the timer; nullptr frees the one it has.
  void SetKeepAliveTimer(std::unique_ptr<TPTimer> timer);
  TPTimer* GetKeepAliveTimer() const { return FKeepAliveTimer.get(); }
  // "Q: " + last request + two line breaks + "A: " + last answer (the password masked), each
  // cut to its first 1,000 characters and its size.
  QString GetLastExchangeText() const;
  static QString GetConnectionErrorText(const std::exception_ptr& error);
  void LogCommunication(const QString& text, bool enabled);
  void CountScriptUse(qint64 scriptId);
  void SaveScriptUseLog();
  void BeginBusy();
  void EndBusy();
  void KeepAliveTick();

  bool IsConnected() const { return FConnected.load(); }
  bool IsBusy() const { return FBusy.load(); }
  bool IsBackground() const { return FBackground; }
  void SetBackground(bool value) { FBackground = value; }
  bool IsLocalService() const { return FLocalService; }
  bool IsExtendedFraming() const { return FExtendedFraming; }
  QString GetHost() const { return FHost; }
  int GetPort() const { return FPort; }
  // 0 idle, 3 while the request's file part is written, 4 while the answer's file is read.
  quint8 GetTransferPhase() const { return FTransferPhase.load(); }
  QString GetLastRequest() const;
  QString GetLastAnswer() const;
  // The last answer as error texts show it: its first 1,000 characters and its size, masked.
  QString GetLastAnswerExcerpt() const;
  QString GetLogFileName(const QString& kind);
  QString GetLogFolder() const { return FLogFolder; }
  // Seconds after which the connection gives up on a silent server (TCP keep-alive probes);
  // 0 when probes are off.
  int GetDeadPeerSeconds() const;
  // Ends the connection now, from any thread; a blocked exchange on another thread fails.
  void AbortConnection();
  // Ends, from another thread, the exchange a worker runs on this link: the server is told by a
  // logout written after the request, and the connection closed, which fails the exchange at
  // once. While the request is still being written (an upload's file half sent) a frame
  // written now would land inside it, so the connection is only closed; the server drops the
  // unfinished request.
  void CancelExchange();
  // Work events of the TCP client (transfer progress); kept for the clients of later
  // reconnections too. Empty handlers clear them.
  void SetWorkEvents(std::function<void(TWorkMode, qint64)> begin,
                     std::function<void(TWorkMode, qint64)> work,
                     std::function<void(TWorkMode)> end);

  // Idle time after which the background link pings before an exchange (10 s).
  void SetIdlePingAfter(int milliseconds) { FIdlePingAfterMs = milliseconds; }
  // Pause before each reconnection the user asked for (1 s).
  void SetReconnectPause(int milliseconds) { FReconnectPauseMs = milliseconds; }
  // Silence of the server within an answer after which the main link asks whether to break the
  // connection and sign in again (60 s; asked again after as long each time the user waits on).
  void SetAnswerPatience(int milliseconds);

  // The password of a request text replaced, so that it reaches no dialog, log or report.
  static QString MaskPassword(const QString& requestText);
  // A member name whose values are passwords too (a field of the password domain).
  static void AddSecretMemberName(const QString& name);
  // Whether the log switch was on when the last link was made.
  static bool IsCommunicationLogOn();

private:
  void Connect(const QString& host, int port);
  void SetRequestText(const TOrder* order);
  void WriteFrame(TOrder* order);
  // True when the order's own answer was read into the answer; false when the read failed and
  // the failure was dealt with (a reconnection, or the fatal path). EUnreadableAnswer for a
  // whole answer that cannot be parsed.
  bool ReadAnswer(TJsonValue* answer);
  // The answer's file part is written to the file when one is given, else kept in the frame;
  // the bytes written to the file.
  qint64 ReadFrame(TFrameReader::TFrame& frame, QSaveFile* file);
  void ParseAnswer(const QByteArray& json, TJsonValue* answer);
  void SaveAnswerFile(const QByteArray& bytes, const QByteArray& answerText);
  // Opens the temporary file that an answer file for the order's target path is written to as
  // it arrives; nullptr when the order names no target.
  std::unique_ptr<QSaveFile> OpenAnswerFile() const;
  void ReportFailure(TOrder* order, TJsonValue* answer, const std::exception_ptr& error);
  void StartKeepAliveProbes();
  // The client's silence handler: ServerSilent.
  void WatchSilence();
  void ServerSilent();
  bool HandleTransferError(const std::exception_ptr& error);
  void HandleFatalError(const std::exception_ptr& error);
  bool Reconnect();
  bool ReconnectStep();
  void LogoutLocked();
  void ApplyWorkEvents();
  void PingIfIdle();
  void CheckUploadExists(const TOrder* order) const;
  void Exchange(TOrder* order, TJsonValue* answer);
  std::unique_ptr<TOrder> CreateKeepAliveSelect() const;

  TLinkKind FKind;
  std::unique_ptr<TOrderSender> FWriter;
  std::unique_ptr<TOrderReceiver> FReader;
  std::atomic<bool> FConnected{false};
  QString FLastRequest;
  // As it came (UTF-8), decoded only when shown.
  QByteArray FLastAnswer;
  TOrder* FCurrentOrder = nullptr;
  int FReconnectionCount = 0;
  bool FExtendedFraming = false;
  bool FLocalService = false;
  std::atomic<bool> FBusy{false};
  std::atomic<bool> FLoginRunning{false};
  std::atomic<qint64> FLoginStartMs{0};
  QMap<QString, int> FScriptUse;
  QStringList FLogLines;
  QString FLogStartTime;
  QString FLogFolder;
  std::unique_ptr<TPTimer> FKeepAliveTimer;
  bool FBackground = false;
  // Milliseconds since the epoch when the last answer was read completely; 0 before the first.
  std::atomic<qint64> FLastAnswerTime{0};
  std::unique_ptr<TTcpClient> FClient;
  std::atomic<quint8> FTransferPhase{0};

  QString FHost;
  int FPort = 0;
  int FIdlePingAfterMs = 10000;
  int FReconnectPauseMs = 1000;
  int FAnswerPatienceMs = 60000;
  // Held while a frame is written, so that a cancel from another thread never writes into it.
  std::timed_mutex FWriteLock;
  // Serialises the exchanges of threads; FBusyThread detects re-entry on one thread.
  std::mutex FExchangeLock;
  std::atomic<std::thread::id> FBusyThread{};
  // Guards the texts that other threads may read (last request and answer, log lines), the
  // client pointer and the work events.
  mutable std::mutex FStateLock;
  std::function<void(TWorkMode, qint64)> FOnWorkBegin;
  std::function<void(TWorkMode, qint64)> FOnWork;
  std::function<void(TWorkMode)> FOnWorkEnd;
};
