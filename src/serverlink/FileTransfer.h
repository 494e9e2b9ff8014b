#pragma once
// Attached files travel to and from the server on worker threads over the background link, so
// that a window stays responsive while a scanned document is sent or fetched.
//
// A transfer is made and started on the main thread. Its worker talks only to the link: it
// posts progress and its outcome to the main thread, where the transfer's events run (the
// progress window, the server's refusal, the finished handler); it never touches a window, a
// manager or a dialog. Transfers take turns on the background link. Progress is reported only
// while the file part of a frame is written or read, never for the JSON around it.
//
// Bookkeeping: a transfer raises its counter once when it starts and lowers it once, at its
// end or at its cancel, whichever comes first; both on the main thread, inside the transfer
// lock. A transfer freed while its worker runs is cancelled, its worker waited for, and nothing
// of it runs afterwards.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TPortSender;

// Counts the transfers of a window, whose edit window refuses closing while any runs.
class ITransferCounter {
public:
  virtual ~ITransferCounter() = default;
  virtual int GetTransferCount() const = 0;
  virtual void SetTransferCount(int count) = 0;
};

// Guards every change of a transfer count.
std::mutex& TransferLock();

class TTcpTransportFile {
public:
  // Main-thread events of a transfer; any may be empty.
  struct TEvents {
    // The worker reached the link: the progress window shows.
    std::function<void()> BeginTransfer;
    // The file part begins (its size), moves on (bytes so far), ends.
    std::function<void(qint64 maximum)> Start;
    std::function<void(qint64 position)> Step;
    std::function<void()> Finish;
    // The server refused: the message and the details; shown before the finished handler.
    std::function<void(const QString& message, const QString& details)> ShowServerError;
    // The transfer ended (also when cancelled or failed).
    std::function<void(TTcpTransportFile& transfer)> Finished;
  };

  // The counter, when given, must outlive the transfer.
  TTcpTransportFile(ITransferCounter* counter, qint64 resourceType, const QString& path);
  virtual ~TTcpTransportFile();
  TTcpTransportFile(const TTcpTransportFile&) = delete;
  TTcpTransportFile& operator=(const TTcpTransportFile&) = delete;

  TEvents Events;
  // Where the worker finds its link; the background link unless set (tests).
  std::function<TPortSender*()> LinkProvider;
  // The option of the attached-file table.
  qint64 OptionId = 54;

  // Main thread: raises the count and starts the worker; once.
  void Start();
  // Main thread ("Przerwij"): hides the progress, logs the link out (which ends its exchange)
  // and lowers the count; only the first call acts.
  void Cancel();

  bool IsStarted() const { return FStarted; }
  bool IsRunning() const;
  bool IsCancelled() const;
  // After the end: whether the server answered with success.
  bool IsSuccess() const;
  // Upload: the new row's id (0 when none); download: the row whose file is fetched.
  qint64 GetFileRowId() const;
  void SetFileRowId(qint64 id);
  qint64 GetResourceType() const { return FResourceType; }
  const QString& GetPath() const { return FPath; }
  // Why the transfer failed, when the link or the server said so.
  QString GetFailureText() const;

  // What the worker shares with the main thread (kept in the implementation).
  struct TState;
  // Worker thread: the exchange on the link; fills success, row id and the server's refusal.
  // A plain function, so that nothing of a transfer being freed is called.
  using TBody = void (*)(TPortSender& link, TState& state);

protected:
  virtual TBody Body() const = 0;

private:
  static void Execute(std::shared_ptr<TState> state);
  void IncTransferCount();
  void DecTransferCount();
  static void EndTransfer(const std::shared_ptr<TState>& state);

  std::shared_ptr<TState> FState;
  ITransferCounter* FCounter;
  qint64 FResourceType;
  QString FPath;
  bool FStarted = false;
  bool FCounted = false;
  std::thread FThread;

  friend struct TTransportAccess;
};

// Sends a local file as a new row of the attached-file table.
class TTCPSendFile : public TTcpTransportFile {
public:
  using TTcpTransportFile::TTcpTransportFile;
  // {"row":{"name":"plik","filename":…,"id_sys_file_resource_type":…,"description":…}}, every
  // value a JSON string; the description is the time, "  Rozm.", " " and the size in KB, "KB".
  static QString UploadRowJson(const QString& path, qint64 resourceType, const QDateTime& now);

  static void Transfer(TPortSender& link, TState& state);

protected:
  TBody Body() const override;
};

// Fetches the file of an attached-file row into the path (whole or not at all).
class TTCPRecvFile : public TTcpTransportFile {
public:
  using TTcpTransportFile::TTcpTransportFile;
  static void Transfer(TPortSender& link, TState& state);

protected:
  TBody Body() const override;
};
