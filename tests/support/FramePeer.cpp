/*
 * Plays a scripted server on the loopback address for a client under test. One thread accepts a
 * connection, reads a request, records it and carries out the next step of the script, which may
 * answer, delay, cut or reset. Meanwhile the test's thread adds steps and reads or awaits the
 * records; FLock guards what both share, and FChanged wakes the waiters. A byte in the FWake pipe
 * ends the thread's waits, so that the destructor can join it. A step must be in the script before
 * its request has been read, as a request without one is recorded as an error and ends the
 * connection.
 */
#include "support/FramePeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace {

// A request longer than this is a broken header, not a request.
constexpr qint64 kMaxRequestPart = 256LL * 1024 * 1024;
// Silence in the middle of a request frame after which the peer gives up on it.
constexpr int kStallMs = 3000;

QByteArray Word(quint32 value) { return Peer::Words({value}); }

void CloseSocket(int socket, bool reset) {
  if (reset) {
    // Lingering for zero seconds makes the close send a reset and drop unsent data, instead of
    // ending the connection in order.
    linger abort{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  }
  ::close(socket);
}

}  // namespace

// Writes big-endian words, as the frame headers use them: Words({1, 258}) gives the bytes 0 0 0 1
// 0 0 1 2.
QByteArray Peer::Words(std::initializer_list<quint32> words) {
  QByteArray bytes;
  for (quint32 word : words) {
    char buffer[4];
    qToBigEndian(word, buffer);
    bytes.append(buffer, 4);
  }
  return bytes;
}

// Like the other modifiers, returns the step itself so that calls can be chained. The step may be
// a temporary, so the result has to be copied within the same statement.
TPeerStep& TPeerStep::AfterZeroWords(int count) {
  zeroWords = count;
  return *this;
}

TPeerStep& TPeerStep::Delayed(int ms) {
  delayMs = ms;
  return *this;
}

// The pause falls between pieces, not before the first. A size of 0 or less sends everything in
// one piece.
TPeerStep& TPeerStep::InPieces(int bytes, int pauseMs) {
  chunkSize = bytes;
  chunkPauseMs = pauseMs;
  return *this;
}

TPeerStep& TPeerStep::ThenClose() {
  closeAfter = true;
  return *this;
}

TPeerStep& TPeerStep::ThenReset() {
  closeAfter = true;
  reset = true;
  return *this;
}

// Says how the connection ends, not when. After a whole answer it stays open, and the next step's
// own value replaces this one; ThenReset also ends it.
TPeerStep& TPeerStep::WithReset() {
  reset = true;
  return *this;
}

TPeerStep& TPeerStep::KeepId() {
  keepId = true;
  return *this;
}

// These bytes go out ahead of the zero words and the frame, and they count towards cutAfter.
TPeerStep& TPeerStep::Before(const QByteArray& bytes) {
  before = bytes;
  return *this;
}

// Once the bytes are out, the connection stays open and silent until the client closes it or the
// peer stops.
TPeerStep& TPeerStep::Held() {
  hold = true;
  return *this;
}

namespace Peer {

TPeerStep Answer(const QString& json, const QByteArray& file) {
  TPeerStep step;
  step.kind = TPeerStep::TKind::Answer;
  step.json = json;
  step.file = file;
  return step;
}

TPeerStep CloseBeforeAnswer() {
  TPeerStep step;
  step.kind = TPeerStep::TKind::Close;
  return step;
}

// The count covers the header too: in the plain framing, 4 lets the length through and nothing of
// the JSON. A count beyond the answer sends it whole, and the connection still ends.
TPeerStep CloseMidAnswer(const QString& json, qint64 bytesSent, const QByteArray& file) {
  TPeerStep step = Answer(json, file);
  step.cutAfter = bytesSent;
  return step;
}

// The request is not recorded among the frames, because it is deliberately not read as one.
TPeerStep ResetWhileReading(qint64 bytesRead) {
  TPeerStep step;
  step.kind = TPeerStep::TKind::ResetWhileReading;
  step.readLimit = bytesRead;
  step.reset = true;
  return step;
}

TPeerStep Garbage(const QByteArray& bytes) {
  TPeerStep step;
  step.kind = TPeerStep::TKind::Garbage;
  step.raw = bytes;
  return step;
}

TPeerStep DropOnAccept() {
  TPeerStep step;
  step.kind = TPeerStep::TKind::DropOnAccept;
  return step;
}

}  // namespace Peer

TFramePeer::TFramePeer(TFraming framing) : FFraming(framing) {
  if (::pipe2(FWake, O_CLOEXEC | O_NONBLOCK) < 0) throw std::runtime_error("pipe2 failed");
  FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free one, which getsockname then reports, so several peers can
  // run side by side.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (FListener < 0 ||
      ::bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 ||
      ::listen(FListener, 8) < 0 ||
      ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) < 0) {
    // A constructor that throws gets no destructor call, so whatever is open has to be closed
    // here.
    if (FListener >= 0) ::close(FListener);
    ::close(FWake[0]);
    ::close(FWake[1]);
    throw std::runtime_error("cannot listen on loopback");
  }
  FPort = ntohs(address.sin_port);
  // Started last, because Run uses the listener and the pipe from its first moment.
  FThread = std::thread([this] { Run(); });
}

TFramePeer::~TFramePeer() {
  // The flag is set before the byte is written, so a thread woken by it finds the flag. The byte
  // is not read back, which leaves the pipe readable and ends later waits at once as well.
  FStopping = true;
  ssize_t written = ::write(FWake[1], "x", 1);
  (void)written;
  // The descriptors may be closed only after the join, as the thread uses them until it ends.
  FThread.join();
  ::close(FListener);
  ::close(FWake[0]);
  ::close(FWake[1]);
}

TFramePeer& TFramePeer::Script(std::initializer_list<TPeerStep> steps) {
  for (const TPeerStep& step : steps) Then(step);
  return *this;
}

TFramePeer& TFramePeer::Then(const TPeerStep& step) {
  // The plain header holds a single length and has no room for a file. The exception comes in the
  // caller's thread, before the step enters the script.
  if (FFraming == TFraming::Plain && !step.file.isEmpty())
    throw std::logic_error("file bytes cannot travel in the plain framing");
  std::lock_guard<std::mutex> guard(FLock);
  FSteps.push_back(step);
  return *this;
}

// Answers a copy made under the lock, so the caller can go through it while the thread records
// more.
QList<TPeerFrame> TFramePeer::Frames() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FFrames;
}

int TFramePeer::Connections() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FConnections;
}

int TFramePeer::ClosedConnections() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FClosed;
}

QStringList TFramePeer::Errors() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FErrors;
}

// The condition runs with FLock held. It may read the fields directly but must not call a method
// that locks, such as Frames(), since the mutex is not recursive. It is tested before the first
// wait, so a change that came earlier counts too.
bool TFramePeer::WaitFor(const std::function<bool()>& condition, int timeoutMs) const {
  std::unique_lock<std::mutex> guard(FLock);
  return FChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs), condition);
}

bool TFramePeer::WaitForFrames(int count, int timeoutMs) const {
  return WaitFor([&] { return FFrames.size() >= count; }, timeoutMs);
}

bool TFramePeer::WaitForConnections(int count, int timeoutMs) const {
  return WaitFor([&] { return FConnections >= count; }, timeoutMs);
}

bool TFramePeer::WaitForClosedConnections(int count, int timeoutMs) const {
  return WaitFor([&] { return FClosed >= count; }, timeoutMs);
}

bool TFramePeer::WaitScriptDone(int timeoutMs) const {
  // An empty script is not enough: a step leaves the queue before it is carried out, and
  // FStepRunning covers the time until StepDone.
  return WaitFor([&] { return FSteps.empty() && !FStepRunning; }, timeoutMs);
}

void TFramePeer::AddError(const QString& text) {
  std::lock_guard<std::mutex> guard(FLock);
  FErrors.append(text);
  FChanged.notify_all();
}

// Looks without taking. Steps are taken by the peer's thread alone and added at the back, so the
// front seen here is still the front when TakeStep follows.
bool TFramePeer::NextStepIs(TPeerStep::TKind kind) {
  std::lock_guard<std::mutex> guard(FLock);
  return !FSteps.empty() && FSteps.front().kind == kind;
}

bool TFramePeer::TakeStep(TPeerStep& step) {
  std::lock_guard<std::mutex> guard(FLock);
  if (FSteps.empty()) return false;
  step = FSteps.front();
  FSteps.pop_front();
  FStepRunning = true;
  return true;
}

void TFramePeer::StepDone() {
  std::lock_guard<std::mutex> guard(FLock);
  FStepRunning = false;
  FChanged.notify_all();
}

// Waits until the socket is ready for the events; false when the peer is stopping or, with a
// time-out, when nothing happened for that long.
bool TFramePeer::WaitReady(int socket, short events, int timeoutMs) {
  // The pipe is polled beside the socket, so stopping interrupts even a wait without a time-out.
  pollfd waiting[2] = {{socket, events, 0}, {FWake[0], POLLIN, 0}};
  while (!FStopping) {
    int ready = ::poll(waiting, 2, timeoutMs);
    if (ready < 0 && errno != EINTR) return false;
    if (ready == 0) return false;
    if (waiting[1].revents != 0) return false;
    // Errors and hang-ups count as ready too; the call on the socket that follows finds out which
    // it is.
    if (ready > 0 && waiting[0].revents != 0) return true;
  }
  return false;
}

void TFramePeer::HoldUntilClosed(int socket) {
  // Whatever the client still sends is read and dropped; only its close (or the peer's end)
  // lets go.
  char scratch[4096];
  while (WaitReady(socket, POLLIN)) {
    const ssize_t got = ::recv(socket, scratch, sizeof scratch, 0);
    if (got == 0) return;
    if (got < 0 && errno != EAGAIN && errno != EINTR) return;
  }
}

// Sleeps on the pipe instead of a plain sleep, so that stopping cuts the pause short. False tells
// the caller to give up.
bool TFramePeer::Pause(int ms) {
  if (ms <= 0) return !FStopping;
  pollfd waiting{FWake[0], POLLIN, 0};
  ::poll(&waiting, 1, ms);
  return !FStopping;
}

void TFramePeer::Run() {
  while (!FStopping) {
    if (!WaitReady(FListener, POLLIN)) break;
    int socket = ::accept4(FListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (socket < 0) {
      // The call was interrupted or the client left before it was accepted; neither ends the peer.
      if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED) continue;
      AddError(QStringLiteral("accept failed: errno %1").arg(errno));
      break;
    }
    int connection;
    {
      std::lock_guard<std::mutex> guard(FLock);
      // Counted before the connection is served, so WaitForConnections can return while it is
      // still open.
      connection = ++FConnections;
      FChanged.notify_all();
    }
    bool reset = false;
    // Connections are served one after another; a second client waits in the listening queue until
    // this one has ended.
    Serve(socket, connection, reset);
    CloseSocket(socket, reset);
    {
      std::lock_guard<std::mutex> guard(FLock);
      ++FClosed;
      FChanged.notify_all();
    }
  }
}

// Serves one connection until either side ends it; the caller closes the socket.
void TFramePeer::Serve(int socket, int connection, bool& reset) {
  TPeerStep step;
  // The order of the two tests matters: the step leaves the script only when its kind fits.
  if (NextStepIs(TPeerStep::TKind::DropOnAccept) && TakeStep(step)) {
    reset = step.reset;
    StepDone();
    return;
  }
  // One step per request; bounded by the script and by the client's requests.
  while (!FStopping) {
    if (!WaitReady(socket, POLLIN)) return;
    char probe;
    ssize_t peeked = ::recv(socket, &probe, 1, MSG_PEEK);
    if (peeked == 0) return;  // the client closed between requests
    if (peeked < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return;
    }
    // Has to come before ReadRequest, which would take in the whole request that this step means
    // to break off.
    if (NextStepIs(TPeerStep::TKind::ResetWhileReading) && TakeStep(step)) {
      QByteArray scratch(static_cast<qsizetype>(std::max<qint64>(step.readLimit, 0)), '\0');
      bool stalled = false;
      // A limit longer than the request does not hang: 200 ms of silence end the reading, and this
      // is not recorded as an error.
      ReadUpTo(socket, scratch.data(), scratch.size(), 200, stalled);
      reset = true;
      StepDone();
      return;
    }
    QString json;
    if (!ReadRequest(socket, connection, json)) return;
    // The step stays in the script for the next connection; just this one ends.
    if (NextStepIs(TPeerStep::TKind::DropOnAccept)) {
      AddError(QStringLiteral("a request came where a new connection was expected: ") +
               json.left(200));
      return;
    }
    if (!TakeStep(step)) {
      AddError(QStringLiteral("no step left for the request: ") + json.left(200));
      return;
    }
    bool open = Perform(socket, step, json);
    reset = step.reset;
    StepDone();
    if (!open) return;
  }
}

bool TFramePeer::ReadRequest(int socket, int connection, QString& json) {
  auto readWord = [&](quint32& value) {
    char bytes[4];
    if (!ReadExact(socket, bytes, 4)) return false;
    value = qFromBigEndian<quint32>(bytes);
    return true;
  };
  TPeerFrame frame;
  frame.connection = connection;
  quint32 first = 0;
  if (!readWord(first)) return false;
  frame.header.append(first);
  qint64 jsonLength = first;
  qint64 fileLength = 0;
  // The extended header has four words: a total, 0, the JSON length and the file length. The total
  // counts the 12 bytes of the three words after it, so 100 bytes of JSON with a file of 20 give
  // 132, 0, 100, 20.
  if (FFraming == TFraming::Extended) {
    quint32 words[3];
    for (quint32& word : words) {
      if (!readWord(word)) return false;
      frame.header.append(word);
    }
    jsonLength = words[1];
    fileLength = words[2];
    // A wrong word is recorded, but reading goes on by the two lengths, so the test still gets the
    // frame to look at.
    if (words[0] != 0) AddError(QStringLiteral("second header word is %1, not 0").arg(words[0]));
    if (qint64(first) != jsonLength + fileLength + 12)
      AddError(QStringLiteral("first header word %1 is not %2 + %3 + 12")
                   .arg(first)
                   .arg(jsonLength)
                   .arg(fileLength));
  }
  // Checked before the buffers are made, so a garbled length does not ask for gigabytes.
  if (jsonLength > kMaxRequestPart || fileLength > kMaxRequestPart) {
    AddError(QStringLiteral("request too large: %1 + %2 bytes").arg(jsonLength).arg(fileLength));
    return false;
  }
  QByteArray text(static_cast<qsizetype>(jsonLength), Qt::Uninitialized);
  if (!ReadExact(socket, text.data(), jsonLength)) return false;
  frame.file = QByteArray(static_cast<qsizetype>(fileLength), Qt::Uninitialized);
  if (!ReadExact(socket, frame.file.data(), fileLength)) return false;
  frame.json = QString::fromUtf8(text);
  json = frame.json;
  // Recorded once whole and before the step is carried out, so WaitForFrames can return while the
  // answer is still being delayed.
  std::lock_guard<std::mutex> guard(FLock);
  FFrames.append(frame);
  FChanged.notify_all();
  return true;
}

// Reads up to size bytes; stops early when the client goes away, the peer stops, or nothing
// arrives for stallMs. Answers the count read.
qint64 TFramePeer::ReadUpTo(int socket, char* data, qint64 size, int stallMs, bool& stalled) {
  stalled = false;
  qint64 done = 0;
  while (done < size) {
    ssize_t received = ::recv(socket, data + done, static_cast<size_t>(size - done), 0);
    if (received > 0) {
      done += received;
    } else if (received == 0) {
      break;
    } else if (errno == EAGAIN) {
      // The socket does not block, so waiting starts once nothing is left to read. The time begins
      // anew with each wait: it limits the silence, not the whole transfer.
      if (!WaitReady(socket, POLLIN, stallMs)) {
        stalled = !FStopping;
        break;
      }
    } else if (errno != EINTR) {
      break;
    }
  }
  return done;
}

// False when the request did not arrive whole. A client that stops in the middle of a frame
// would otherwise wait for an answer while the peer waits for the rest.
bool TFramePeer::ReadExact(int socket, char* data, qint64 size) {
  bool stalled = false;
  if (ReadUpTo(socket, data, size, kStallMs, stalled) == size) return true;
  // Silence is recorded as an error, while a client that closes midway just ends its connection.
  if (stalled)
    AddError(QStringLiteral("the request stopped in the middle for %1 ms").arg(kStallMs));
  return false;
}

bool TFramePeer::SendAll(int socket, const QByteArray& bytes, int chunkSize, int pauseMs) {
  // Without a chunk size one piece covers everything; the lower bound of 1 keeps the loop's step
  // positive for empty bytes.
  const qint64 piece = chunkSize > 0 ? chunkSize : std::max<qint64>(bytes.size(), 1);
  for (qint64 offset = 0; offset < bytes.size(); offset += piece) {
    if (offset > 0 && !Pause(pauseMs)) return false;
    const qint64 end = std::min<qint64>(offset + piece, bytes.size());
    qint64 done = offset;
    while (done < end) {
      // May take fewer bytes than offered, hence the inner loop. MSG_NOSIGNAL turns writing to a
      // closed connection into an error instead of a SIGPIPE, which would by default end the test
      // program.
      ssize_t sent =
          ::send(socket, bytes.constData() + done, static_cast<size_t>(end - done), MSG_NOSIGNAL);
      if (sent > 0) {
        done += sent;
      } else if (sent < 0 && errno == EAGAIN) {
        if (!WaitReady(socket, POLLOUT)) return false;
      } else if (sent < 0 && errno != EINTR) {
        return false;
      }
    }
  }
  return true;
}

// Builds the bytes of a whole answer without sending them. The id stays as given, so the empty
// request is not looked at.
QByteArray TFramePeer::Encode(const QString& json, const QByteArray& file) const {
  TPeerStep step = Peer::Answer(json, file);
  step.keepId = true;
  return AnswerBytes(step, QString());
}

QByteArray TFramePeer::AnswerBytes(const TPeerStep& step, const QString& request) const {
  QByteArray bytes = step.before;
  for (int i = 0; i < step.zeroWords; ++i) bytes += Word(0);
  QString text = step.json;
  if (!step.keepId) {
    // The answer to a request carries that request's id, as a server's does.
    static const QRegularExpression leadingId(QStringLiteral(R"(^\{"id":(\d+))"));
    // An id counts only where it opens the object, without blanks. A request starting {"id":42
    // turns the answer {"id":1,"success":1} into {"id":42,"success":1}; if either side lacks such
    // an id, the text stays as it is.
    const QRegularExpressionMatch asked = leadingId.match(request);
    const QRegularExpressionMatch given = leadingId.match(text);
    if (asked.hasMatch() && given.hasMatch())
      text.replace(given.capturedStart(1), given.capturedLength(1), asked.captured(1));
  }
  // Measured after the id was put in and in UTF-8 bytes, since a longer id or a Polish letter
  // changes the length.
  const QByteArray json = text.toUtf8();
  const quint32 jsonLength = static_cast<quint32>(json.size());
  if (FFraming == TFraming::Plain) {
    bytes += Word(jsonLength);
    bytes += json;
  } else {
    const quint32 fileLength = static_cast<quint32>(step.file.size());
    bytes += Word(jsonLength + fileLength + 12);
    bytes += Word(0);
    bytes += Word(jsonLength);
    bytes += Word(fileLength);
    bytes += json;
    bytes += step.file;
  }
  return bytes;
}

// Carries out one step for the request just read; answers whether the connection stays open.
bool TFramePeer::Perform(int socket, const TPeerStep& step, const QString& request) {
  // The delay holds for garbage and for a close before the answer as well.
  if (!Pause(step.delayMs)) return false;
  switch (step.kind) {
    case TPeerStep::TKind::Answer: {
      QByteArray bytes = AnswerBytes(step, request);
      // Zero is a cut too: nothing is sent and the connection ends.
      const bool cut = step.cutAfter >= 0;
      if (cut)
        bytes.truncate(static_cast<qsizetype>(std::min<qint64>(step.cutAfter, bytes.size())));
      if (!SendAll(socket, bytes, step.chunkSize, step.chunkPauseMs)) return false;
      if (step.hold) HoldUntilClosed(socket);
      return !cut && !step.closeAfter && !step.hold;
    }
    case TPeerStep::TKind::Garbage:
      if (SendAll(socket, step.raw, step.chunkSize, step.chunkPauseMs) && step.hold)
        HoldUntilClosed(socket);
      return false;
    case TPeerStep::TKind::Close:
    case TPeerStep::TKind::ResetWhileReading:
    case TPeerStep::TKind::DropOnAccept:
      return false;
  }
  return false;
}
