#pragma once
// A scripted server on loopback for tests of the server link. It listens on 127.0.0.1 on a
// port the system picks, serves one connection at a time on its own thread, reads request
// frames, records them and carries out one script step per request:
//
//   TFramePeer server(TFramePeer::TFraming::Extended);
//   server.Script({Peer::Answer(R"({"data":{"success":1}})").AfterZeroWords(2),
//                  Peer::CloseBeforeAnswer(),
//                  Peer::DropOnAccept(),
//                  Peer::Answer(R"({"data":{}})", fileBytes).Delayed(50)});
//   client.Connect("127.0.0.1", server.Port());
//   ...
//   ASSERT_TRUE(server.WaitForFrames(2));
//   EXPECT_EQ(server.Frames()[0].json, ...);
//
// Frames: plain is a big-endian 32-bit length and the UTF-8 JSON; extended is J + F + 12, 0,
// J, F (big-endian 32-bit words), then J bytes of JSON and F bytes of file.
//
// The peer never leaves a client waiting for ever: a request that finds no step left is
// recorded, reported in Errors() and answered by closing the connection; a step that sends a
// broken answer closes the connection after it; a request that stops in the middle for 3 s is
// dropped; a held step keeps its connection open only until the client or the peer ends. Script
// the steps before the client sends.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <thread>

// One request frame as the peer read it.
struct TPeerFrame {
  int connection = 0;     // 1 for the first connection accepted, 2 for the next, ...
  QList<quint32> header;  // plain: {L}; extended: {J + F + 12, 0, J, F}
  QString json;
  QByteArray file;  // extended framing only
};

// What the peer does for one request (or, for DropOnAccept, for one connection). Made by the
// functions of namespace Peer below, adjusted by the modifiers.
struct TPeerStep {
  enum class TKind { Answer, Close, ResetWhileReading, Garbage, DropOnAccept };

  TKind kind = TKind::Answer;
  QString json;
  QByteArray file;
  QByteArray raw;           // Garbage: the bytes sent
  int zeroWords = 0;        // zero words sent before the answer
  int delayMs = 0;          // pause before answering
  qint64 cutAfter = -1;     // send only this many bytes of the answer (zero words included)
  qint64 readLimit = 0;     // ResetWhileReading: bytes of the request read before the reset
  int chunkSize = 0;        // send in pieces of this many bytes ...
  int chunkPauseMs = 0;     // ... with this pause between them
  bool closeAfter = false;  // Answer: close the connection once the answer is sent
  bool reset = false;       // close with a reset (RST) instead of an orderly close
  bool keepId = false;      // Answer: send the "id" as written, not the request's
  QByteArray before;        // Answer: raw bytes sent before the answer (a stale frame, ...)
  bool hold = false;        // once sent, keep the connection open and silent until the client
                            // closes it

  TPeerStep& AfterZeroWords(int count);
  TPeerStep& Delayed(int ms);
  TPeerStep& InPieces(int bytes, int pauseMs = 2);
  TPeerStep& ThenClose();
  TPeerStep& ThenReset();
  TPeerStep& WithReset();  // whenever the step closes, close with a reset
  TPeerStep& KeepId();
  TPeerStep& Before(const QByteArray& bytes);
  TPeerStep& Held();  // a hung server: what was sent is all, the connection stays open
};

namespace Peer {
// Answers the request with the JSON text, and with file bytes in the extended framing. An
// answer that begins with {"id":N carries the request's id instead of N unless KeepId().
TPeerStep Answer(const QString& json, const QByteArray& file = {});
// Reads the request and closes the connection without a byte of answer.
TPeerStep CloseBeforeAnswer();
// Sends the first `bytesSent` bytes of the answer (zero words included), then closes.
TPeerStep CloseMidAnswer(const QString& json, qint64 bytesSent, const QByteArray& file = {});
// Reads at most the first `bytesRead` bytes of the next request, then resets the connection,
// so that a client still writing a large request fails in the middle of its write.
TPeerStep ResetWhileReading(qint64 bytesRead);
// Sends the bytes as they stand in place of an answer, then closes.
TPeerStep Garbage(const QByteArray& bytes);
// Accepts the next connection and closes it before reading anything.
TPeerStep DropOnAccept();
// The words as they go over the wire (big-endian), for hand-made headers.
QByteArray Words(std::initializer_list<quint32> words);
}  // namespace Peer

class TFramePeer {
public:
  enum class TFraming { Plain, Extended };

  explicit TFramePeer(TFraming framing = TFraming::Plain);
  ~TFramePeer();  // stops the thread and closes every socket
  TFramePeer(const TFramePeer&) = delete;
  TFramePeer& operator=(const TFramePeer&) = delete;

  quint16 Port() const { return FPort; }
  TFraming Framing() const { return FFraming; }

  // Appends steps to the script.
  TFramePeer& Script(std::initializer_list<TPeerStep> steps);
  TFramePeer& Then(const TPeerStep& step);

  QList<TPeerFrame> Frames() const;
  int Connections() const;        // connections accepted so far
  int ClosedConnections() const;  // connections ended so far, by either side
  // Faults seen by the peer: requests with no step left, malformed request headers, ...
  QStringList Errors() const;
  // The bytes of one answer frame in this peer's framing, as an Answer step sends them.
  QByteArray Encode(const QString& json, const QByteArray& file = {}) const;

  // Each waits at most timeoutMs and answers whether the condition holds.
  bool WaitForFrames(int count, int timeoutMs = 5000) const;
  bool WaitForConnections(int count, int timeoutMs = 5000) const;
  bool WaitForClosedConnections(int count, int timeoutMs = 5000) const;
  bool WaitScriptDone(int timeoutMs = 5000) const;  // every step carried out

private:
  void Run();
  void Serve(int socket, int connection, bool& reset);
  bool ReadRequest(int socket, int connection, QString& json);
  bool Perform(int socket, const TPeerStep& step, const QString& request);
  QByteArray AnswerBytes(const TPeerStep& step, const QString& request) const;
  qint64 ReadUpTo(int socket, char* data, qint64 size, int stallMs, bool& stalled);
  bool ReadExact(int socket, char* data, qint64 size);
  bool SendAll(int socket, const QByteArray& bytes, int chunkSize, int pauseMs);
  bool WaitReady(int socket, short events, int timeoutMs = -1);
  bool Pause(int ms);
  void HoldUntilClosed(int socket);
  bool NextStepIs(TPeerStep::TKind kind);
  bool TakeStep(TPeerStep& step);
  void StepDone();
  void AddError(const QString& text);
  bool WaitFor(const std::function<bool()>& condition, int timeoutMs) const;

  TFraming FFraming;
  quint16 FPort = 0;
  int FListener = -1;
  int FWake[2] = {-1, -1};
  std::atomic<bool> FStopping{false};

  mutable std::mutex FLock;
  mutable std::condition_variable FChanged;
  std::deque<TPeerStep> FSteps;
  bool FStepRunning = false;
  QList<TPeerFrame> FFrames;
  QStringList FErrors;
  int FConnections = 0;
  int FClosed = 0;

  std::thread FThread;
};
