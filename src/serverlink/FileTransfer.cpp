#include "serverlink/FileTransfer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <algorithm>
#include <atomic>

#include "foundation/Folders.h"
#include "foundation/Log.h"
#include "platform/PException.h"
#include "platform/PTcpClient.h"
#include "serverlink/Answers.h"
#include "serverlink/Links.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

std::mutex& TransferLock() {
  static std::mutex lock;
  return lock;
}

namespace {

// Transfers take turns on the background link, so that a transfer that remakes the link after
// a cancel or a lost connection frees it under nobody else's feet.
std::mutex& TransferQueueLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

struct TTcpTransportFile::TState {
  // Main thread only: the transfer while it lives.
  TTcpTransportFile* owner = nullptr;
  bool countLowered = false;

  // Set before the worker starts, read-only afterwards.
  std::function<TPortSender*()> linkProvider;
  TBody body = nullptr;
  QString path;
  qint64 resourceType = 0;
  qint64 optionId = 0;

  std::atomic<bool> cancelled{false};
  std::atomic<bool> running{false};
  // The link the worker is using; guarded so that a cancel never cuts a link being freed.
  std::mutex linkLock;
  TPortSender* link = nullptr;

  // Written by the worker before it posts its end; read on the main thread afterwards.
  std::atomic<qint64> fileRowId{0};
  bool success = false;
  QString failureText;
  QString serverMessage;
  QString serverDetails;

  // Worker only: the file part's progress.
  bool progressActive = false;
  qint64 progressTotal = 0;
  qint64 progressBase = 0;
  qint64 progressPosted = -1;
};

struct TTransportAccess {
  using TState = TTcpTransportFile::TState;

  // Runs the main-thread part of an event, when the transfer still lives; nothing escapes it.
  static void Post(const std::shared_ptr<TState>& state,
                   std::function<void(TTcpTransportFile&)> event) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    QMetaObject::invokeMethod(
        application,
        [state, event = std::move(event)] {
          try {
            if (state->owner) event(*state->owner);
          } catch (const Exception& e) {
            TGlobalLogger::LogLine(
                TLogLevel::llInfo,
                QStringLiteral("Błąd obsługi przesyłania pliku: ") + e.Message());
          } catch (...) {
            TGlobalLogger::LogLine(TLogLevel::llInfo,
                                   QStringLiteral("Nieznany błąd obsługi przesyłania pliku."));
          }
        },
        Qt::QueuedConnection);
  }

  static void Finished(TTcpTransportFile& transfer) {
    transfer.DecTransferCount();
    if (transfer.FThread.joinable()) transfer.FThread.join();
    TState& state = *transfer.FState;
    // A refusal first, so that the view's own message follows it.
    if (!state.cancelled.load() && !state.serverMessage.isEmpty() &&
        transfer.Events.ShowServerError)
      transfer.Events.ShowServerError(state.serverMessage, state.serverDetails);
    // The handler may free the transfer: nothing of it is touched afterwards.
    if (transfer.Events.Finished) transfer.Events.Finished(transfer);
  }
};

namespace {

bool InFilePart(const TPortSender& link, TWorkMode mode) {
  return link.GetTransferPhase() == (mode == TWorkMode::Write ? 3 : 4);
}

void PostFinish(const std::shared_ptr<TTcpTransportFile::TState>& state) {
  TTransportAccess::Post(state, [](TTcpTransportFile& transfer) {
    if (transfer.Events.Finish) transfer.Events.Finish();
  });
}

// The work events of the link while a transfer runs on it; they act only in the file part.
void SetProgressEvents(TPortSender& link, const std::shared_ptr<TTcpTransportFile::TState>& state) {
  std::weak_ptr<TTcpTransportFile::TState> weak = state;
  TPortSender* on = &link;
  auto begin = [weak, on](TWorkMode mode, qint64 count) {
    auto s = weak.lock();
    if (!s || !InFilePart(*on, mode)) return;
    if (!s->progressActive) {
      s->progressActive = true;
      s->progressTotal = count;
      s->progressBase = 0;
      s->progressPosted = -1;
      TTransportAccess::Post(s, [count](TTcpTransportFile& transfer) {
        if (transfer.Events.Start) transfer.Events.Start(count);
      });
    } else {
      // The same part read on in a further piece: what remains of it.
      s->progressBase = std::max<qint64>(0, s->progressTotal - count);
    }
  };
  auto work = [weak, on](TWorkMode mode, qint64 count) {
    auto s = weak.lock();
    if (!s || !s->progressActive || !InFilePart(*on, mode)) return;
    const qint64 position = std::min(s->progressTotal, s->progressBase + count);
    const qint64 stride = std::max<qint64>(1, s->progressTotal / 200);
    if (position != s->progressTotal && position - s->progressPosted < stride) return;
    s->progressPosted = position;
    TTransportAccess::Post(s, [position](TTcpTransportFile& transfer) {
      if (transfer.Events.Step) transfer.Events.Step(position);
    });
  };
  auto end = [weak, on](TWorkMode mode) {
    auto s = weak.lock();
    if (!s || !s->progressActive || !InFilePart(*on, mode)) return;
    if (s->progressPosted < s->progressTotal) return;  // more of the part follows
    s->progressActive = false;
    PostFinish(s);
  };
  link.SetWorkEvents(begin, work, end);
}

void ClearProgressEvents(TPortSender& link) { link.SetWorkEvents({}, {}, {}); }

}  // namespace

// --- the transfer ----------------------------------------------------------------------------

TTcpTransportFile::TTcpTransportFile(ITransferCounter* counter, qint64 resourceType,
                                     const QString& path)
    : FState(std::make_shared<TState>()),
      FCounter(counter),
      FResourceType(resourceType),
      FPath(path) {
  FState->owner = this;
}

TTcpTransportFile::~TTcpTransportFile() {
  FState->owner = nullptr;
  if (FThread.joinable()) {
    FState->cancelled.store(true);
    {
      std::lock_guard guard(FState->linkLock);
      if (FState->link) FState->link->AbortConnection();
    }
    FThread.join();
  }
  try {
    DecTransferCount();
  } catch (...) {
    // A counter that fails while its window goes has nothing left to tell.
  }
}

void TTcpTransportFile::Start() {
  if (FStarted) return;
  FStarted = true;
  FState->linkProvider = LinkProvider;
  FState->body = Body();
  FState->path = FPath;
  FState->resourceType = FResourceType;
  FState->optionId = OptionId;
  FState->running.store(true);
  IncTransferCount();
  FThread = std::thread(&TTcpTransportFile::Execute, FState);
}

void TTcpTransportFile::Cancel() {
  if (!FStarted || !FState->running.load() || FState->cancelled.exchange(true)) return;
  if (Events.Finish) Events.Finish();
  {
    // The server hears the logout; the worker's request fails at once.
    std::lock_guard guard(FState->linkLock);
    if (FState->link) FState->link->CancelExchange();
  }
  DecTransferCount();
}

bool TTcpTransportFile::IsRunning() const { return FState->running.load(); }
bool TTcpTransportFile::IsCancelled() const { return FState->cancelled.load(); }
bool TTcpTransportFile::IsSuccess() const { return !IsRunning() && FState->success; }
qint64 TTcpTransportFile::GetFileRowId() const { return FState->fileRowId.load(); }
void TTcpTransportFile::SetFileRowId(qint64 id) { FState->fileRowId.store(id); }
QString TTcpTransportFile::GetFailureText() const {
  return IsRunning() ? QString() : FState->failureText;
}

void TTcpTransportFile::IncTransferCount() {
  if (FCounted) return;
  FCounted = true;
  if (!FCounter) return;
  std::lock_guard guard(TransferLock());
  FCounter->SetTransferCount(FCounter->GetTransferCount() + 1);
}

void TTcpTransportFile::DecTransferCount() {
  if (!FCounted || FState->countLowered) return;
  FState->countLowered = true;
  if (!FCounter) return;
  std::lock_guard guard(TransferLock());
  FCounter->SetTransferCount(std::max(0, FCounter->GetTransferCount() - 1));
}

void TTcpTransportFile::EndTransfer(const std::shared_ptr<TState>& state) {
  state->running.store(false);
  TTransportAccess::Post(state, [](TTcpTransportFile& transfer) {
    if (transfer.Events.Finish) transfer.Events.Finish();
    TTransportAccess::Finished(transfer);
  });
}

void TTcpTransportFile::Execute(std::shared_ptr<TState> state) {
  std::unique_lock queue(TransferQueueLock());
  const bool ownLink = !state->linkProvider;
  TPortSender* link = nullptr;
  try {
    if (!state->cancelled.load()) {
      if (ownLink) {
        link = GetBackgroundPortSender();
        // A sign-in hanging for long, or a link left down by an earlier failure, is made anew.
        if (link->IsLoginStale() || !link->IsConnected()) {
          FreeBackgroundPortSender();
          link = GetBackgroundPortSender();
        }
      } else {
        link = state->linkProvider();
      }
    }
    if (link) {
      {
        std::lock_guard guard(state->linkLock);
        state->link = link;
      }
      QString echo;
      if (state->cancelled.load()) {
        // Cancelled while waiting for its turn.
      } else if (!link->Echo(echo, true)) {
        state->failureText = QStringLiteral("Serwer nie odpowiada.");
      } else {
        TTransportAccess::Post(state, [](TTcpTransportFile& transfer) {
          if (transfer.Events.BeginTransfer) transfer.Events.BeginTransfer();
        });
        SetProgressEvents(*link, state);
        try {
          state->body(*link, *state);
        } catch (...) {
          ClearProgressEvents(*link);
          throw;
        }
        ClearProgressEvents(*link);
      }
    }
  } catch (const Exception& e) {
    state->success = false;
    state->failureText = e.Message();
  } catch (const std::exception& e) {
    state->success = false;
    state->failureText = QString::fromLocal8Bit(e.what());
  } catch (...) {
    state->success = false;
    state->failureText = QStringLiteral("Nieznany błąd przesyłania pliku.");
  }
  {
    std::lock_guard guard(state->linkLock);
    state->link = nullptr;
  }
  // A cancel cut the link and a lost connection leaves it down: the next transfer gets a new one.
  if (ownLink && link && (state->cancelled.load() || !link->IsConnected())) {
    try {
      FreeBackgroundPortSender();
    } catch (...) {
      // Freeing a broken link may fail to log out; it is gone all the same.
    }
  }
  queue.unlock();
  EndTransfer(state);
}

// --- upload and download ---------------------------------------------------------------------

QString TTCPSendFile::UploadRowJson(const QString& path, qint64 resourceType,
                                    const QDateTime& now) {
  const QString description = now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) +
                              QStringLiteral("  Rozm.") + QStringLiteral(" ") +
                              QString::number(GetFileSizeKB(path)) + QStringLiteral("KB");
  QString row;
  TOrder::AddString(row, QStringLiteral("name"), QStringLiteral("plik"));
  TOrder::AddString(row, QStringLiteral("filename"), QFileInfo(path).fileName());
  TOrder::AddString(row, QStringLiteral("id_sys_file_resource_type"),
                    QString::number(resourceType));
  TOrder::AddString(row, QStringLiteral("description"), description);
  return QStringLiteral("{\"row\":{") + row + QStringLiteral("}}");
}

namespace {

QString RefusalDetails(const QString& path, const TAnswer& answer) {
  return path + QStringLiteral(" \r\n") + answer.msg + QStringLiteral("\r\n") +
         answer.msg_err_details;
}

}  // namespace

TTcpTransportFile::TBody TTCPSendFile::Body() const { return &TTCPSendFile::Transfer; }

void TTCPSendFile::Transfer(TPortSender& link, TState& state) {
  std::unique_ptr<TOrder> order = TInsertRowOrder::CreateWithFile(
      UploadRowJson(state.path, state.resourceType, QDateTime::currentDateTime()), state.path,
      state.optionId);
  // A file half sent is never sent again behind the user's back.
  order->SetResendable(false);
  std::unique_ptr<TDBAnswer> answer = PMake<TDBAnswer>();
  link.SendOrderAndWait(std::move(order), answer.get(), false);
  state.fileRowId.store(0);
  state.success = answer->success;
  if (state.cancelled.load()) return;
  if (answer->success) {
    state.fileRowId.store(answer->rowId);
    return;
  }
  state.failureText = answer->msg;
  state.serverMessage = QStringLiteral("Wystąpił błąd podczas wysyłania załączonego pliku.");
  state.serverDetails = RefusalDetails(state.path, *answer);
}

TTcpTransportFile::TBody TTCPRecvFile::Body() const { return &TTCPRecvFile::Transfer; }

void TTCPRecvFile::Transfer(TPortSender& link, TState& state) {
  const QString data =
      QStringLiteral("{\"id\":") + QString::number(state.fileRowId.load()) + QStringLiteral("}");
  std::unique_ptr<TOrder> order = TGetFileOrder::CreateFor(state.optionId, data, state.path);
  order->SetResendable(false);
  std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
  link.SendOrderAndWait(std::move(order), answer.get(), false);
  state.success = answer->success;
  if (state.cancelled.load() || answer->success) return;
  state.failureText = answer->msg;
  state.serverMessage =
      QStringLiteral("Wystąpił błąd podczas odbierania załączonego pliku z serwera.");
  state.serverDetails = RefusalDetails(state.path, *answer);
}
