#pragma once
// One e-mail with the printed documents: straight to the company's SMTP server (STARTTLS, TLS 1.2
// or later, the certificate checked against the system's store or the CA file given), or, for the
// companies whose mail the server sends itself, handed to the server as command 43.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>

#include "platform/PException.h"

class EMailSendError : public PException {
public:
  using PException::PException;
  QString ClassName() const override { return QStringLiteral("EMailSendError"); }
};

// The SMTP account.
class TEmailSender {
public:
  QString address;
  QString name;
  QString password;
  QString host;
  quint16 port = 465;
  QString user;
  QString replyAddress;
};

// Which channels the server uses for the message and with which of its templates.
struct TMailChannels {
  bool useEmail = false;
  bool useEdi = false;
  bool useSms = false;
  qint64 ediTemplateId = 0;
  qint64 smsTemplateId = 0;
  qint64 emailTemplateId = 0;
};

// The row a message concerns, for the server.
struct TMailRowRef {
  qint64 optionId = 0;
  qint64 rowId = 0;
};

class TLibSendEmail {
public:
  explicit TLibSendEmail(const TEmailSender& sender);

  void AddAttachment(const QString& path) { FAttachments.append(path); }
  const QStringList& Attachments() const { return FAttachments; }
  void SetConnectTimeout(int ms) { FConnectTimeout = ms; }
  void SetReadTimeout(int ms) { FReadTimeout = ms; }
  // A PEM file of certificate authorities trusted instead of the system's store.
  void SetCaFile(const QString& path) { FCaFile = path; }

  QString recipients;
  QString blindCopy;
  QString subject;
  QString body;
  bool html = false;
  bool failed = false;
  qint64 reportId = 0;
  std::optional<TMailRowRef> row;
  TMailChannels channels;
  // The server's name of command 43 (its row in the command table).
  QString commandName;

  // Whether mail of this company goes straight to SMTP (the rest is sent by the server).
  static bool UseDirectSmtp(const QString& companyNumber);
  // The SASL mechanisms, most wanted first, that the transfer library has a client for.
  static QStringList SaslMechanisms();
  // The first of those the server offers (its EHLO's AUTH list); empty when none is.
  static QString ChooseSaslMechanism(const QStringList& offered);
  // The addresses of a list separated by "," or ";" ("Name <a@b>" gives a@b).
  static QStringList SplitAddresses(const QString& list);

  // The command's data: escaped JSON in the server's order.
  QString BuildCommandJson() const;
  // Sends by SMTP or through the server; raises EMailSendError on failure.
  void Send();
  // The message with its HTML or text part and the attachments as files.
  void SendBySmtp();

private:
  void SendByServer();
  void SetConnection(void* handle, const QByteArray& url, const QByteArray& caFile) const;
  // The mechanisms the server's EHLO offers after STARTTLS.
  QStringList ProbeAuthMechanisms(const QByteArray& url, const QByteArray& caFile) const;

  const TEmailSender& FSender;
  QStringList FAttachments;
  int FConnectTimeout = 0;
  int FReadTimeout = 0;
  QString FCaFile;
};

// The text of a header value: line breaks taken out, non-ASCII words as RFC 2047 UTF-8.
QByteArray EncodeMailHeader(const QString& text);
