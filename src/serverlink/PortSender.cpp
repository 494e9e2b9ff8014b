#include "serverlink/PortSender.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtCore/QtEndian>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/ConfigJson.h"
#include "foundation/Folders.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonKeptText.h"
#include "foundation/JsonParser.h"
#include "foundation/Log.h"
#include "foundation/PTimer.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "platform/PException.h"
#include "platform/PTcpClient.h"
#include "serverlink/Answers.h"
#include "serverlink/FrameReader.h"
#include "serverlink/LinkServices.h"
#include "serverlink/Links.h"
#include "serverlink/Orders.h"

namespace {

// The log switch as the last link found it at its construction.
std::atomic<bool> communicationLogOn{false};

const QString kLostLink =
    QStringLiteral("Utracono połączenie z serwerem. Operacja niemożliwa do wykonania.");
const QString kNoAnswer = QStringLiteral(
    "Nie otrzymano odpowiedzi serwera: połączenie zostało zerwane także po ponownym wysłaniu "
    "zlecenia.");
const QString kSilentServer =
    QStringLiteral("Serwer nie odpowiada. Czy chcesz zerwać połączenie i zalogować się ponownie?");
const QString kSilentServerLeft =
    QStringLiteral("Serwer nie odpowiadał; połączenie zostało zerwane na życzenie użytkownika");
// The user table, pinged to keep a login alive.
constexpr qint64 kUserTableOptionId = 8;

// Keep-alive probes: a silent peer fails the link after 60 + 5 * 10 seconds.
constexpr int kKeepAliveIdleSeconds = 60;
constexpr int kKeepAliveIntervalSeconds = 10;
constexpr int kKeepAliveProbes = 5;

bool OnMainThread() {
  QCoreApplication* application = QCoreApplication::instance();
  return application && QThread::currentThread() == application->thread();
}

// The file name the server proposes for a file it sent, as a base name only: folders of either
// kind of separator are dropped, so the file is proposed in the folder the save dialog stands
// in and never beside a file elsewhere. A name with control characters, or none left, is
// refused (empty).
QString ProposedSaveName(const QString& sent) {
  for (QChar c : sent)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return QString();
  QString name = sent;
  name.replace(u'\\', u'/');
  name = name.mid(name.lastIndexOf(u'/') + 1);
  if (name.trimmed().isEmpty() || name == u"." || name == u"..") return QString();
  return name;
}

// An exchange whose order went out but whose answer never came: the link itself may be fine.
class ENoAnswer : public PException {
public:
  using PException::PException;
};

qint64 NowMs() { return TimerClockNowMs(); }

void Pause(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

QString ErrorMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("nieznany błąd");
  }
}

bool IsTransportError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const EConnClosedGracefully&) {
    return true;
  } catch (const ESocketError&) {
    return true;
  } catch (...) {
    return false;
  }
}

QByteArray BigEndianWord(quint32 word) {
  QByteArray bytes(4, Qt::Uninitialized);
  qToBigEndian(word, bytes.data());
  return bytes;
}

void SaveLines(const QString& path, const QStringList& lines) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  MakeFilePrivate(path);
  for (const QString& line : lines) file.write(line.toUtf8() + '\n');
}

void TerminateApplication() { Service<ILinkUserInterface>().TerminateApplication(); }

// Texts shown or logged carry a request or an answer only this far, so that a huge one costs no
// more than its own bytes.
constexpr qsizetype kShownLength = 1000;

QString SizeNote(qsizetype size) {
  return QStringLiteral("… (długość: ") + QString::number(size) + QLatin1Char(')');
}

QString Excerpt(const QString& text) {
  if (text.size() <= kShownLength) return text;
  return text.left(kShownLength) + SizeNote(text.size());
}

// The characters of UTF-8 bytes as a QString counts them, without decoding them.
qsizetype Utf16Length(const QByteArray& bytes) {
  qsizetype length = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++length;
    if (byte >= 0xF0) ++length;
  }
  return length;
}

// An answer's first characters (its size when cut), decoded from only as many bytes as needed.
QString AnswerExcerpt(const QByteArray& answer) {
  if (answer.size() <= kShownLength) return QString::fromUtf8(answer);
  const QString head = QString::fromUtf8(answer.left(kShownLength * 4)).left(kShownLength);
  if (head.toUtf8().size() >= answer.size()) return head;
  return head + SizeNote(Utf16Length(answer));
}

}  // namespace

// --- frames --------------------------------------------------------------------------------

TOrderSender::~TOrderSender() = default;

void TOrderSender::PrepareFrame(const TOrder* order, bool extended) {
  const quint32 jsonLength = quint32(jsonStream.size());
  fileStream.reset();
  fileLength = 0;
  if (!extended) {
    words[0] = jsonLength;
    headerStream = BigEndianWord(words[0]);
    return;
  }
  QString uploadPath = order->GetUploadPath();
  uploadPath.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
  if (!uploadPath.isEmpty() && QFileInfo(uploadPath).isFile()) {
    auto file = std::make_unique<QFile>(uploadPath);
    if (!file->open(QIODevice::ReadOnly))
      throw PException(QStringLiteral("Nie można odczytać pliku do wysłania: ") + uploadPath);
    fileLength = file->size();
    if (fileLength > qint64(TPortSender::MaxFramePart))
      throw PException(QStringLiteral("Plik do wysłania jest za duży: ") + uploadPath);
    fileStream = std::move(file);
  }
  words[0] = jsonLength + quint32(fileLength) + 12;
  words[1] = 0;
  words[2] = jsonLength;
  words[3] = quint32(fileLength);
  headerStream.clear();
  for (quint32 word : words) headerStream += BigEndianWord(word);
}

void TOrderSender::Clear() {
  fileStream.reset();
  fileLength = 0;
  headerStream = BigEndianWord(words[0]);
}

// --- construction --------------------------------------------------------------------------

std::unique_ptr<TPortSender> TPortSender::Create() { return PMake<TPortSender>(TLinkKind::Main); }

std::unique_ptr<TPortSender> TPortSender::CreateSecondary(bool background) {
  return PMake<TPortSender>(TLinkKind::Secondary, background);
}

std::unique_ptr<TPortSender> TPortSender::CreateLocal() {
  return PMake<TPortSender>(TLinkKind::Local);
}

TPortSender::TPortSender(TLinkKind kind, bool background) : FKind(kind), FBackground(background) {}

void TPortSender::AfterConstruction() {
  TPObject::AfterConstruction();
  TConfigJSON* config = GetConfigJSON();
  if (FKind == TLinkKind::Local) {
    FLocalService = true;
    FHost = QStringLiteral("127.0.0.1");
    FPort = LocalServiceSettings().port;
    FExtendedFraming = true;
  } else if (!config || config->local) {
    FHost = config ? config->host : QStringLiteral("127.0.0.1");
    FPort = config ? config->port : 1617;
    FExtendedFraming = FPort == 1617;
  } else {
    FHost = config->host;
    FPort = (config->port == 8183 || config->port == 0) ? 8185 : config->port;
    FExtendedFraming = true;
  }

  FWriter = PMake<TOrderSender>();
  FReader = PMake<TOrderReceiver>();
  communicationLogOn.store(HasLogSwitch());
  if (communicationLogOn.load()) {
    QString logs = GetLogsFolder();
    if (!logs.isEmpty()) {
      FLogFolder = PathCombine(logs, QStringLiteral("ViewerComunication/"));
      ForceFolder(FLogFolder);
    }
  }
  Connect(FHost, FPort);
}

void TPortSender::Connect(const QString& host, int port) {
  FClient = PMake<TTcpClient>();
  try {
    FClient->Connect(host, port);
    StartKeepAliveProbes();
    WatchSilence();
    FConnected.store(true);
  } catch (...) {
    QString text =
        QStringLiteral("Nie można podłączyć się do bazy danych. Wystąpił błąd o treści: ") +
        ErrorMessage(std::current_exception());
    if (FBackground) std::throw_with_nested(PException(text));
    if (!FLocalService) ShowError(text);
    Abort();
  }
}

TPortSender::~TPortSender() {
  SetKeepAliveTimer(nullptr);
  // A link still in use on another thread is cut off first; its exchange then ends at once.
  if (FBusy.load() && FBusyThread.load() != std::this_thread::get_id()) AbortConnection();
  std::lock_guard exchange(FExchangeLock);
  try {
    if (FConnected.load() && FClient && FClient->Connected()) LogoutLocked();
  } catch (...) {
    // Logging out is a courtesy to the server; a broken link ends here anyway.
  }
  // Freed under the state lock, so that a late abort from another thread finds no client.
  std::lock_guard guard(FStateLock);
  FClient.reset();
}

// --- the exchange --------------------------------------------------------------------------

void TPortSender::CheckUploadExists(const TOrder* order) const {
  QString path = order->GetUploadPath();
  path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
  if (!path.isEmpty() && !QFileInfo(path).isFile())
    throw PException(QStringLiteral("Nie znaleziono pliku do wysłania: ") + path);
}

void TPortSender::SendOrderAndWait(std::unique_ptr<TOrder> owned, TJsonValue* answer,
                                   bool showWait) {
  TOrder* order = owned.get();
  if (FBusy.load() && FBusyThread.load() == std::this_thread::get_id())
    throw PException(
        QStringLiteral("Podwójne użycie tego samego portu do komunikacji z serwerem."));
  std::unique_lock exchange(FExchangeLock);
  FBusyThread.store(std::this_thread::get_id());
  FBusy.store(true);
  bool waitBegun = false;
  auto always = qScopeGuard([&] {
    FBusy.store(false);
    FBusyThread.store(std::thread::id());
    if (waitBegun) EndBusy();
    // An answer file path serves only the order that named it.
    FReader->targetPath.clear();
    FCurrentOrder = nullptr;
    owned.reset();
    if (FKeepAliveTimer) FKeepAliveTimer->StartTimer();
  });

  if (showWait) {
    BeginBusy();
    waitBegun = true;
  }
  FReconnectionCount = 0;
  if (FKeepAliveTimer) FKeepAliveTimer->StopTimer();
  CheckUploadExists(order);
  if (FBackground && FLastAnswerTime.load() != 0) {
    PingIfIdle();
    if (!FConnected.load()) throw PException(kLostLink);
  }
  Exchange(order, answer);
}

void TPortSender::Exchange(TOrder* order, TJsonValue* answer) {
  try {
    // The order goes out at most twice: once more only after a reconnection, and only when it
    // may be repeated. Every way out either read its answer or raises.
    bool answered = false;
    for (int sent = 0; sent < 2 && !answered; ++sent) {
      if (sent > 0 && (!order->IsResendable() || !FConnected.load())) break;
      const int reconnections = FReconnectionCount;
      FCurrentOrder = order;
      SendOrder(order);
      if (!FConnected.load()) break;
      if (FReconnectionCount != reconnections) continue;  // lost while writing, connected again
      answered = ReadAnswer(answer);
      if (!answered && FReconnectionCount == reconnections) break;
    }
    if (!answered) throw ENoAnswer(FConnected.load() || !FBackground ? kNoAnswer : kLostLink);
  } catch (...) {
    ReportFailure(order, answer, std::current_exception());
  }
}

// The caller of a failed exchange always learns of it: a worker's link marks a TAnswer
// unsuccessful (and raises for any other answer object) without a dialog; the main link shows
// the failure and raises the silent abort, so that no caller goes on with an empty answer.
void TPortSender::ReportFailure(TOrder* order, TJsonValue* answer,
                                const std::exception_ptr& error) {
  QString message;
  bool linkKept = false;
  bool shown = false;
  try {
    std::rethrow_exception(error);
  } catch (const EUnreadableAnswer& e) {
    message = e.Message();
    linkKept = true;
    shown = e.AlreadyShown();
  } catch (const ENoAnswer& e) {
    message = e.Message();
    linkKept = FConnected.load();
  } catch (...) {
    message = ErrorMessage(error);
  }
  const QString text = QStringLiteral("Wystąpił błąd w komunikacji. Na pytanie\r\n") +
                       Excerpt(MaskPassword(order->GetMessageText())) +
                       QStringLiteral("\r\nodpowiedź:\r\n") + GetLastAnswerExcerpt();
  if (FBackground) {
    if (!linkKept) HandleFatalError(error);
    const QString reason = linkKept ? message : FConnected.load() ? text : kLostLink;
    if (auto* failed = dynamic_cast<TAnswer*>(answer)) {
      failed->success = false;
      if (failed->msg.isEmpty()) failed->msg = reason;
      return;
    }
    throw PException(reason);
  }
  if (linkKept) {
    if (!shown)
      ShowServerError(message, message + QStringLiteral("\r\n\r\n") + GetLastExchangeText(),
                      QString());
  } else {
    ShowError(text);
    HandleFatalError(error);
  }
  Abort();
}

void TPortSender::SendOrder(TOrder* order) {
  BeginBusy();
  auto end = qScopeGuard([this] { EndBusy(); });
  SetRequestText(order);
  WriteFrame(order);
}

void TPortSender::SendAndFree(std::unique_ptr<TOrder> owned) {
  TOrder* order = owned.get();
  CheckUploadExists(order);
  TOrder* previous = FCurrentOrder;
  FCurrentOrder = order;
  auto restore = qScopeGuard([&] { FCurrentOrder = previous; });
  SendOrder(order);
}

void TPortSender::SetRequestText(const TOrder* order) {
  FWriter->jsonStream = order->GetMessageText().toUtf8();
}

void TPortSender::WriteFrame(TOrder* order) {
  FTransferPhase.store(0);
  if (!order->GetAnswerFilePath().trimmed().isEmpty())
    FReader->targetPath = order->GetAnswerFilePath();
  const QByteArray json = FWriter->jsonStream;
  auto clear = qScopeGuard([this] { FWriter->Clear(); });
  try {
    std::lock_guard writing(FWriteLock);
    FWriter->PrepareFrame(order, FExtendedFraming);
    FClient->Write(FWriter->headerStream);
    FClient->Write(FWriter->jsonStream);
    if (FExtendedFraming && !order->GetUploadPath().isEmpty()) {
      FTransferPhase.store(3);
      if (FWriter->fileStream)
        FClient->WriteStream(*FWriter->fileStream, FWriter->fileLength);
      else
        FClient->Write(QByteArray());
      FTransferPhase.store(0);
    }
  } catch (...) {
    FTransferPhase.store(0);
    if (HandleTransferError(std::current_exception())) return;
  }
  QString text = MaskPassword(QString::fromUtf8(json));
  {
    std::lock_guard guard(FStateLock);
    FLastRequest = text;
  }
  if (communicationLogOn.load())
    LogCommunication(QStringLiteral("Q: (length: ") + QString::number(text.length()) +
                         QStringLiteral(") ") + text,
                     true);
}

// Reads one frame in blocks, so that memory follows the bytes that really arrive whatever length
// the header promised. A file part for a file goes there in 64 KiB pieces as it arrives.
qint64 TPortSender::ReadFrame(TFrameReader::TFrame& frame, QSaveFile* file) {
  TFrameReader reader(FExtendedFraming, MaxFramePart);
  // The parts are received straight into the frame's own buffers.
  auto room = [&reader](qint64 size) { return reader.Room(size); };
  auto received = [&reader](qint64 size) { reader.Received(size); };
  // A file that refuses its bytes is told after the frame: the link reads on and stays in step.
  auto store = [&reader, file](const char* data, qint64 size) {
    if (file->error() == QFileDevice::NoError && file->write(data, size) != size)
      file->cancelWriting();
    reader.PassFile(size);
  };
  qint64 zeroWords = 0;
  while (!reader.NextFrame(frame)) {
    if (reader.Part() == TFrameReader::TPart::Header) {
      char word[4];
      qToBigEndian(FClient->ReadUInt32(), word);
      try {
        reader.Feed(QByteArrayView(word, 4));
      } catch (const EFrameError&) {
        // The stream is out of step; nothing after this can be trusted.
        FClient->Disconnect();
        throw;
      }
      if (reader.ZeroWords() != zeroWords) {
        zeroWords = reader.ZeroWords();
        Pause(10);
      }
      continue;
    }
    // A failure inside the read (the reader's included) disconnects the client.
    const bool inFile = reader.Part() == TFrameReader::TPart::File;
    FTransferPhase.store(inFile ? 4 : 0);
    if (inFile && file)
      FClient->ReadChunks(reader.Needed(), store);
    else
      FClient->ReadChunksInPlace(reader.Needed(), room, received);
  }
  FTransferPhase.store(0);
  return reader.FilePassed();
}

bool TPortSender::ReadAnswer(TJsonValue* answer) {
  FTransferPhase.store(0);
  try {
    const qint64 orderId = FCurrentOrder ? FCurrentOrder->GetSequenceId() : 0;
    TFrameReader::TFrame frame;
    std::unique_ptr<QSaveFile> file;
    qint64 streamed = 0;
    for (;;) {
      // Each frame's file part starts a file of its own: a skipped answer's bytes never reach
      // the target.
      file = OpenAnswerFile();
      streamed = ReadFrame(frame, file.get());
      qint64 answerId = 0;
      // An answer without an id (or with 0) names no order: it is taken as this one's.
      if (orderId == 0 || !FindAnswerId(frame.json, answerId) || answerId == 0 ||
          answerId == orderId)
        break;
      if (answerId > 0 && answerId < orderId) {
        // A late or repeated answer to an earlier order: the answer to this one follows.
        LogCommunication(QStringLiteral("Pominięta odpowiedź na wcześniejsze zlecenie: ") +
                             MaskPassword(AnswerExcerpt(frame.json)),
                         true);
        continue;
      }
      FClient->Disconnect();
      throw EFrameError(QStringLiteral("Odpowiedź serwera (id %1) nie należy do zlecenia (id %2).")
                            .arg(answerId)
                            .arg(orderId));
    }
    // The answer stays UTF-8: the parser reads it as it came, and it is decoded as a whole only
    // for the log or a dialog that shows it.
    {
      std::lock_guard guard(FStateLock);
      FLastAnswer = frame.json;
    }
    if (communicationLogOn.load()) {
      LogCommunication(QStringLiteral("A: (length: ") + QString::number(Utf16Length(frame.json)) +
                           QStringLiteral(") ") + MaskPassword(AnswerExcerpt(frame.json)),
                       true);
    }
    if (streamed > 0) {
      // Moved over the target only when whole, so that a failed write leaves an older copy as
      // it was.
      if (!file->commit())
        throw PException(QStringLiteral("Nie można zapisać pliku: ") + file->fileName());
    } else if (!frame.file.isEmpty()) {
      SaveAnswerFile(frame.file, frame.json);
    }
    file.reset();
    frame.file.clear();
    ParseAnswer(frame.json, answer);
    FLastAnswerTime.store(NowMs());
    return true;
  } catch (const EUnreadableAnswer&) {
    // The frame was whole: the link is in step, only this answer is lost.
    throw;
  } catch (...) {
    FTransferPhase.store(0);
    HandleTransferError(std::current_exception());
    return false;
  }
}

std::unique_ptr<QSaveFile> TPortSender::OpenAnswerFile() const {
  const QString target = FReader->targetPath.trimmed();
  if (target.isEmpty()) return nullptr;
  const QString folder = QFileInfo(target).absolutePath();
  QDir().mkpath(folder);
  // A target whose folder cannot be made gets nothing, as before the file was streamed.
  if (!QFileInfo(folder).isDir()) return nullptr;
  auto file = std::make_unique<QSaveFile>(target);
  // One that cannot be opened: the bytes are kept in memory and saving them tells why.
  if (!file->open(QIODevice::WriteOnly)) return nullptr;
  return file;
}

void TPortSender::SaveAnswerFile(const QByteArray& bytes, const QByteArray& answerText) {
  QString target = FReader->targetPath.trimmed();
  QString path;
  if (!target.isEmpty()) {
    QString folder = QFileInfo(target).absolutePath();
    QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir()) return;
    path = target;
  } else if (answerText.contains("_save_filename") && !FBackground) {
    std::unique_ptr<TJsonValue> parsed(PNew<TJsonValue>());
    TJsonParser::ParseUtf8(answerText, parsed.get());
    TJsonValue* data = parsed->FindChild(QStringLiteral("data"));
    const QString sent = data ? data->GetChildString(QStringLiteral("_save_filename")) : QString();
    if (sent.isEmpty()) return;
    // A refused name still lets the user save the file, under a name of their own.
    const QString name = ProposedSaveName(sent);
    if (name != sent)
      TGlobalLogger::LogLine(TLogLevel::llWarning,
                             QStringLiteral("Nazwa pliku od serwera zmieniona: ") + sent +
                                 QStringLiteral(" -> ") + name);
    path = Service<ILinkUserInterface>().ChooseSaveFileName(name);
    if (path.isEmpty()) return;
  } else {
    return;
  }
  // Written beside the target and moved over it only when whole, so that a failed write leaves
  // an older copy as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw PException(QStringLiteral("Nie można zapisać pliku: ") + path);
}

void TPortSender::ParseAnswer(const QByteArray& json, TJsonValue* answer) {
  LogCommunication(QStringLiteral("Start parse"), true);
  bool whole;
  {
    std::unique_ptr<TRawAnswer> raw(PNew<TRawAnswer>(answer));
    whole = ParseUtf8Keeping(json, raw.get());
  }
  LogCommunication(QStringLiteral("Stop parse"), true);
  if (whole) return;
  // A member the answer refused ends the parse too; the parser has shown that one itself.
  const bool refused = IsWholeJsonObject(json, TJsonParser::MaxDepth + 1);
  throw EUnreadableAnswer(
      json.isEmpty() ? QStringLiteral("Serwer przysłał pustą odpowiedź.")
      : refused
          ? QStringLiteral("Nie udało się odczytać odpowiedzi serwera.")
          : QStringLiteral("Odpowiedź serwera jest nieczytelna: to nie jest pełny obiekt JSON."),
      refused && OnMainThread());
}

// --- failures ------------------------------------------------------------------------------

bool TPortSender::HandleTransferError(const std::exception_ptr& error) {
  if (IsTransportError(error) && FCurrentOrder && FCurrentOrder->IsResendable() && Reconnect())
    return true;
  HandleFatalError(error);
  return false;
}

void TPortSender::HandleFatalError(const std::exception_ptr& error) {
  if (!FConnected.exchange(false)) return;
  if (FBackground) return;
  try {
    QString text = GetConnectionErrorText(error);
    ShowServerError(text, text + QStringLiteral("\r\n\r\n") + GetLastExchangeText(), QString());
  } catch (...) {
    // The program ends either way.
  }
  TerminateApplication();
  Abort();
}

QString TPortSender::GetConnectionErrorText(const std::exception_ptr& error) {
  QString text;
  try {
    std::rethrow_exception(error);
  } catch (const EConnClosedGracefully& e) {
    text = QStringLiteral("Połączenie z usługą zostało zamknięte. ") + e.Message() +
           QStringLiteral(".");
  } catch (const ESocketError& e) {
    text = QStringLiteral("Utracono połączenie z usługą(kod ") + QString::number(e.ErrorCode()) +
           QStringLiteral("). ") + e.Message() + QStringLiteral(".");
  } catch (...) {
    text = QStringLiteral("Niespodziewanie utracono połączenie z usługą - ") + ErrorMessage(error) +
           QStringLiteral(".");
  }
  return text + QStringLiteral(" Nastąpi zamknięcie programu.");
}

bool TPortSender::Reconnect() {
  if (GetLoginName().trimmed().isEmpty() || GetLoginPassword().trimmed().isEmpty()) return false;
  QString question =
      QStringLiteral("Utracono połączenie z serwerem. Czy chcesz odnowić to połączenie?");
  bool connected = false;
  while (!connected) {
    if (FReconnectionCount == 0) {
      connected = ReconnectStep();
      if (FBackground && !connected) return false;
    } else {
      // A worker's link never asks: one silent try per exchange.
      if (FBackground) return false;
      bool retry = false;
      {
        // The question is answered with the arrow, not the wait cursor.
        const int waitDepth = SuspendWait();
        auto resume = qScopeGuard([waitDepth] { ResumeWait(waitDepth); });
        retry = Service<ILinkUserInterface>().AskToRetry(question);
      }
      if (!retry) return false;
      Pause(FReconnectPauseMs);
      connected = ReconnectStep();
      question = QStringLiteral("Próba (") + QString::number(FReconnectionCount) +
                 QStringLiteral(
                     ") odzyskania połączenia się nie powiodła. Czy chcesz spróbować ponownie?");
    }
  }
  QString message;
  if (!Login(GetCompanyDatabaseNumber(), GetLoginName(), message, GetLoginPassword())) return false;
  FConnected.store(true);
  return true;
}

bool TPortSender::ReconnectStep() {
  ++FReconnectionCount;
  {
    std::lock_guard guard(FStateLock);
    FClient = PMake<TTcpClient>();
    ApplyWorkEvents();
  }
  FWriter = PMake<TOrderSender>();
  FReader = PMake<TOrderReceiver>();
  TConfigJSON* config = GetConfigJSON();
  QString host = config ? config->host : FHost;
  int port = config ? config->port : FPort;
  try {
    FClient->Connect(host, port);
    StartKeepAliveProbes();
    WatchSilence();
    FHost = host;
    FPort = port;
    return true;
  } catch (...) {
    if (FReconnectionCount > 5) HandleFatalError(std::current_exception());
    return false;
  }
}

void TPortSender::StartKeepAliveProbes() {
  FClient->SetKeepAlive(kKeepAliveIdleSeconds, kKeepAliveIntervalSeconds, kKeepAliveProbes);
}

void TPortSender::SetAnswerPatience(int milliseconds) {
  FAnswerPatienceMs = milliseconds;
  if (FClient) WatchSilence();
}

void TPortSender::WatchSilence() {
  FClient->SetOnSilence(FAnswerPatienceMs, [this] { ServerSilent(); });
}

void TPortSender::ServerSilent() {
  // A server that took the request and says nothing more is not lost to the keep-alive probes:
  // the user decides. A worker's link asks nobody and waits as its probes allow.
  if (FBackground || !OnMainThread()) return;
  bool leave = false;
  {
    // The question is answered with the arrow, not the wait cursor.
    const int waitDepth = SuspendWait();
    auto resume = qScopeGuard([waitDepth] { ResumeWait(waitDepth); });
    leave = Service<ILinkUserInterface>().AskToRetry(kSilentServer);
  }
  if (!leave) return;
  // Broken like a lost connection: the order goes again after signing in, when it may.
  AbortConnection();
  throw ESocketError(ETIMEDOUT, kSilentServerLeft);
}

int TPortSender::GetDeadPeerSeconds() const {
  std::lock_guard guard(FStateLock);
  return FClient ? FClient->GetDeadPeerSeconds() : 0;
}

void TPortSender::AbortConnection() {
  std::lock_guard guard(FStateLock);
  if (FClient) FClient->Disconnect();
}

void TPortSender::CancelExchange() {
  // A request's JSON is written in a moment; its file part may take long, so while it is being
  // written the cancel waits only a blink (the part may be just ending), never holding the window.
  std::unique_lock writing(FWriteLock, std::defer_lock);
  (void)writing.try_lock_for(FTransferPhase.load() == 3 ? std::chrono::milliseconds(40)
                                                        : std::chrono::milliseconds(250));
  if (writing.owns_lock()) {
    try {
      std::unique_ptr<TOrder> logout = PMake<TLogoutOrder>();
      TOrderSender frame;
      frame.jsonStream = logout->GetMessageText().toUtf8();
      frame.PrepareFrame(logout.get(), FExtendedFraming);
      std::lock_guard guard(FStateLock);
      // A transfer's progress acts only while its file part is written, never for this.
      if (FClient && FClient->Connected()) FClient->Write(frame.headerStream + frame.jsonStream);
    } catch (...) {
      // The connection is closed below all the same.
    }
  }
  AbortConnection();
}

void TPortSender::SetWorkEvents(std::function<void(TWorkMode, qint64)> begin,
                                std::function<void(TWorkMode, qint64)> work,
                                std::function<void(TWorkMode)> end) {
  std::lock_guard guard(FStateLock);
  FOnWorkBegin = std::move(begin);
  FOnWork = std::move(work);
  FOnWorkEnd = std::move(end);
  ApplyWorkEvents();
}

void TPortSender::ApplyWorkEvents() {
  if (!FClient) return;
  FClient->SetOnWorkBegin(FOnWorkBegin);
  FClient->SetOnWork(FOnWork);
  FClient->SetOnWorkEnd(FOnWorkEnd);
}

// --- login and small exchanges -------------------------------------------------------------

bool TPortSender::Login(const QString& company, const QString& login, QString& message,
                        const QString& password) {
  std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
  std::unique_ptr<TLoginOrder> order = TLoginOrder::CreateFor(company, password, login);
  FLoginStartMs.store(NowMs());
  FLoginRunning.store(true);
  // A re-login interrupts an exchange whose order is sent again afterwards.
  TOrder* interrupted = FCurrentOrder;
  FCurrentOrder = order.get();
  auto always = qScopeGuard([&] {
    FLoginRunning.store(false);
    FCurrentOrder = interrupted;
  });
  try {
    const int reconnections = FReconnectionCount;
    SendOrder(order.get());
    if (FReconnectionCount == reconnections) ReadAnswer(answer.get());
    // A connection lost during this sign-in was renewed by a nested reconnection, which signed
    // in again itself: its outcome is this one's.
    if (FReconnectionCount != reconnections) return FConnected.load();
    message = answer->msg;
    QString session = answer->GetChildString(QStringLiteral("session_id")).trimmed();
    if (!session.isEmpty()) SetSessionId(session.toLongLong());
    return answer->success;
  } catch (...) {
    // Only a broken re-login of the main link ends the program here; the callers of the other
    // links count the failure as theirs.
    if (FKind != TLinkKind::Main || FBackground) throw;
    // The user learns why, as at the first sign-in, before the program ends.
    try {
      throw;
    } catch (const EUnreadableAnswer& e) {
      if (!e.AlreadyShown())
        ShowServerError(e.Message(),
                        e.Message() + QStringLiteral("\r\n\r\n") + GetLastExchangeText(),
                        QString());
    } catch (const EAbort&) {
      // Shown where it was raised.
    } catch (...) {
      ShowError(ErrorMessage(std::current_exception()));
    }
    FConnected.store(false);
    TerminateApplication();
    Abort();
  }
}

void TPortSender::Logout() {
  // A link in the middle of an exchange (a worker waiting for its answer) is only cut off: a
  // logout written now would land inside that exchange's frames.
  if (FBusy.load()) {
    AbortConnection();
    return;
  }
  std::unique_lock exchange(FExchangeLock, std::try_to_lock);
  if (!exchange.owns_lock()) {
    AbortConnection();
    return;
  }
  LogoutLocked();
}

void TPortSender::LogoutLocked() {
  try {
    SendAndFree(PMake<TLogoutOrder>());
  } catch (...) {
    AbortConnection();
    throw;
  }
  AbortConnection();
}

bool TPortSender::Echo(QString& message, bool resendable) {
  std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
  std::unique_ptr<TEchoOrder> order = TEchoOrder::CreateFor();
  order->SetResendable(resendable);
  SendOrderAndWait(std::move(order), answer.get(), true);
  message = answer->msg;
  return !answer->GetJson().isEmpty();
}

bool TPortSender::IsLoginStale() const {
  return FLoginRunning.load() && NowMs() - FLoginStartMs.load() > 10000;
}

std::unique_ptr<TOrder> TPortSender::CreateKeepAliveSelect() const {
  return TSelectFromOrder::CreateForOptionId(kUserTableOptionId, false, nullptr,
                                             QStringLiteral("id=0"), QString(), 0);
}

void TPortSender::PingIfIdle() {
  if (NowMs() - FLastAnswerTime.load() <= FIdlePingAfterMs) return;
  std::unique_ptr<TOrder> order = CreateKeepAliveSelect();
  try {
    std::unique_ptr<TJsonValue> value = PMake<TJsonValue>();
    FCurrentOrder = order.get();
    const int reconnections = FReconnectionCount;
    SendOrder(order.get());
    // After a reconnection while writing, the ping has served its purpose: no answer will come.
    if (FReconnectionCount == reconnections) ReadAnswer(value.get());
    // Only a ping that found the link alive (or brought it back) counts.
    if (FConnected.load()) {
      FLastAnswerTime.store(NowMs());
      FReconnectionCount = 0;
    }
  } catch (...) {
    HandleFatalError(std::current_exception());
  }
  FCurrentOrder = nullptr;
}

void TPortSender::SetKeepAliveTimer(std::unique_ptr<TPTimer> timer) {
  if (FKeepAliveTimer) FKeepAliveTimer->StopTimer();
  FKeepAliveTimer = std::move(timer);
  if (FKeepAliveTimer) {
    FKeepAliveTimer->SetOnTimer([this] { KeepAliveTick(); });
    FKeepAliveTimer->SetInterval(KEEP_ALIVE_INTERVAL_MS);
  }
}

void TPortSender::KeepAliveTick() {
  if (!FKeepAliveTimer || !FKeepAliveTimer->Enabled() || FBusy.load()) return;
  FKeepAliveTimer->StopTimer();
  auto restart = qScopeGuard([this] {
    if (FKeepAliveTimer) FKeepAliveTimer->StartTimer();
  });
  // A timer handler lets nothing escape into the event loop: a failure goes the link's own
  // failure path instead.
  try {
    std::unique_ptr<TJsonValue> value = PMake<TJsonValue>();
    std::unique_ptr<TJsonValue> wrapper;
    TJsonValue* target = value.get();
    if (IsNewProtocol()) {
      wrapper = TSelectAnswer::CreateFor(value.get());
      target = wrapper.get();
    }
    SendOrderAndWait(CreateKeepAliveSelect(), target, true);
  } catch (const EAbort&) {
    // Shown and dealt with by the exchange.
  } catch (...) {
    try {
      HandleFatalError(std::current_exception());
    } catch (...) {
      // The fatal path ends with the silent abort; it stops here.
    }
  }
}

// --- texts, wait cursor and the communication log -----------------------------------------

namespace {

std::mutex secretNamesLock;
QSet<QString>& SecretNames() {
  static QSet<QString> names;
  return names;
}

bool IsSecretName(const QString& key) {
  const QString name = key.toLower();
  if (name.startsWith(QLatin1String("pass")) || name.contains(QLatin1String("password")))
    return true;
  std::lock_guard guard(secretNamesLock);
  return SecretNames().contains(name);
}

bool IsBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
         c == QLatin1Char('\n');
}

// The index just past the string whose opening quote is at from (the text's end when cut).
qsizetype StringEnd(const QString& text, qsizetype from) {
  qsizetype at = from + 1;
  while (at < text.size() && text.at(at) != QLatin1Char('"'))
    at += text.at(at) == QLatin1Char('\\') ? 2 : 1;
  return std::min(at + 1, text.size());
}

}  // namespace

void TPortSender::AddSecretMemberName(const QString& name) {
  if (name.isEmpty()) return;
  std::lock_guard guard(secretNamesLock);
  SecretNames().insert(name.toLower());
}

// Every member named like a password (or registered as one) has its value replaced, whatever
// the blanks around its colon; the text need not be whole JSON (a cut request is masked too).
QString TPortSender::MaskPassword(const QString& requestText) {
  const QString& text = requestText;
  QString masked;
  qsizetype copied = 0;
  qsizetype at = text.indexOf(QLatin1Char('"'));
  while (at >= 0 && at < text.size()) {
    const qsizetype keyEnd = StringEnd(text, at);
    qsizetype next = keyEnd;
    while (next < text.size() && IsBlank(text.at(next))) ++next;
    if (next < text.size() && text.at(next) == QLatin1Char(':') &&
        IsSecretName(text.mid(at + 1, std::max<qsizetype>(keyEnd - at - 2, 0)))) {
      ++next;
      while (next < text.size() && IsBlank(text.at(next))) ++next;
      qsizetype valueEnd = next;
      if (next < text.size() && text.at(next) == QLatin1Char('"')) {
        valueEnd = StringEnd(text, next);
      } else {
        while (valueEnd < text.size() && !IsBlank(text.at(valueEnd)) &&
               !QStringLiteral(",}]").contains(text.at(valueEnd)))
          ++valueEnd;
      }
      if (valueEnd > next) {
        masked += QStringView(text).mid(copied, next - copied);
        masked += QStringLiteral("\"*****\"");
        copied = valueEnd;
      }
      at = text.indexOf(QLatin1Char('"'), valueEnd);
      continue;
    }
    // A string that is no key is skipped whole: a quote inside it opens nothing.
    at = next < text.size() && text.at(next) == QLatin1Char(':')
             ? text.indexOf(QLatin1Char('"'), next)
             : text.indexOf(QLatin1Char('"'), keyEnd);
  }
  if (copied == 0) return text;
  masked += QStringView(text).mid(copied);
  return masked;
}

bool TPortSender::IsCommunicationLogOn() { return communicationLogOn.load(); }

QString TPortSender::GetLastRequest() const {
  std::lock_guard guard(FStateLock);
  return FLastRequest;
}

QString TPortSender::GetLastAnswer() const {
  QByteArray answer;
  {
    std::lock_guard guard(FStateLock);
    answer = FLastAnswer;
  }
  return QString::fromUtf8(answer);
}

QString TPortSender::GetLastExchangeText() const {
  QString request;
  QByteArray answer;
  {
    std::lock_guard guard(FStateLock);
    request = FLastRequest;
    answer = FLastAnswer;
  }
  return QStringLiteral("Q: ") + Excerpt(request) + QStringLiteral("\r\n\r\nA: ") +
         MaskPassword(AnswerExcerpt(answer));
}

QString TPortSender::GetLastAnswerExcerpt() const {
  QByteArray answer;
  {
    std::lock_guard guard(FStateLock);
    answer = FLastAnswer;
  }
  return MaskPassword(AnswerExcerpt(answer));
}

void TPortSender::BeginBusy() {
  if (!FBackground) BeginWait();
}

void TPortSender::EndBusy() {
  if (!FBackground) EndWait();
}

QString TPortSender::GetLogFileName(const QString& kind) {
  if (FLogStartTime.isEmpty())
    FLogStartTime = QTime::currentTime()
                        .toString(QStringLiteral("hh:mm:ss"))
                        .replace(QLatin1Char(':'), QLatin1Char('_'));
  QString company = GetCompanyDatabaseNumber();
  QString name = QStringLiteral("log_") + kind +
                 (company.isEmpty() ? QString() : QLatin1Char('_') + company) + QLatin1Char('_') +
                 FLogStartTime + QStringLiteral(".txt");
  return PathCombine(FLogFolder, name);
}

void TPortSender::LogCommunication(const QString& text, bool enabled) {
  // No line that carries a password is ever written.
  if (!communicationLogOn.load() || !enabled || text.contains(QLatin1String("\"pass\":\""))) return;
  std::lock_guard guard(FStateLock);
  if (text.startsWith(QLatin1Char('Q'))) FLogLines.append(QStringLiteral(" "));
  FLogLines.append(
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")) +
      QStringLiteral(": ") + text.left(1000));
  while (FLogLines.size() > 1000) FLogLines.removeFirst();
  if (FLogFolder.isEmpty()) return;
  SaveLines(GetLogFileName(FBackground ? QStringLiteral("port_comm_thread")
                                       : QStringLiteral("port_comm")),
            FLogLines);
}

void TPortSender::CountScriptUse(qint64 scriptId) {
  if (!communicationLogOn.load()) return;
  QString label = Service<IScriptLabels>().ScriptUseLabel(scriptId);
  if (label.isEmpty()) return;
  std::lock_guard guard(FStateLock);
  FScriptUse[label] += 1;
}

void TPortSender::SaveScriptUseLog() {
  if (!communicationLogOn.load()) return;
  std::lock_guard guard(FStateLock);
  if (FScriptUse.isEmpty() || FLogFolder.isEmpty()) return;
  QStringList lines;
  for (auto it = FScriptUse.cbegin(); it != FScriptUse.cend(); ++it)
    lines.append(QStringLiteral("%1 - \t").arg(it.value(), 5, 10, QLatin1Char('0')) + it.key());
  lines.sort();
  SaveLines(GetLogFileName(QStringLiteral("script")), lines);
}
