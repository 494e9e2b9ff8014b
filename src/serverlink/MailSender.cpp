/*
 * Sends one e-mail either over SMTP with libcurl or as a command order to the server; the company
 * number decides which. The SMTP path splits the recipient texts into bare addresses, builds
 * headers and MIME parts, and, when a user is set, first asks the mail server on a separate
 * connection which login mechanisms it offers. That probe and the real transfer share one
 * connection set-up, so both meet the same TLS conditions. Failures found on either path reach the
 * caller as EMailSendError.
 */
#include "serverlink/MailSender.h"

#include <curl/curl.h>

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <memory>
#include <mutex>

#include "foundation/GlobalState.h"
#include "foundation/libString.h"
#include "serverlink/Answers.h"
#include "serverlink/Links.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

namespace {

const char* HtmlHead =
    "<head><meta http-equiv=\"Content-Type\" content=\"text/html\"; "
    "charset=\"utf-8\"></head>";

// Must run before the first curl_easy_init. With call_once a second thread that comes in early
// waits until the set-up has finished.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Keeps a value from starting a new header line. The pair "\r\n" goes first, so "a\r\nb" becomes
// "a b" with one blank, not two.
QString OneLine(const QString& text) {
  QString line = text;
  line.replace(QLatin1String("\r\n"), QLatin1String(" "));
  line.replace(QLatin1Char('\r'), QLatin1Char(' '));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return line;
}

// The limit is 126, so DEL (127) counts as not ASCII and leads to encoding. Empty text passes.
bool IsAscii(const QString& text) {
  for (QChar c : text)
    if (c.unicode() > 126) return false;
  return true;
}

// "Name <address>", the name encoded where it needs to be.
QByteArray MailboxHeader(const QString& name, const QString& address) {
  const QByteArray mailbox = OneLine(address).trimmed().toUtf8();
  if (name.trimmed().isEmpty()) return mailbox;
  QString plain = OneLine(name).trimmed();
  if (IsAscii(plain)) {
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash added
    // before a quote would be doubled too. The name a"b becomes a\"b.
    plain.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    plain.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return "\"" + plain.toUtf8() + "\" <" + mailbox + ">";
  }
  // An encoded word must not stand inside quotes, so this form has none.
  return EncodeMailHeader(plain) + " <" + mailbox + ">";
}

// With these deleters the lists and the MIME tree are freed also when a throw leaves SendBySmtp
// halfway.
struct CurlSlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlMimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

}  // namespace

// Pure ASCII text comes back without encoding. One character outside ASCII is enough to have the
// whole line encoded, its ASCII words included.
QByteArray EncodeMailHeader(const QString& text) {
  const QString line = OneLine(text);
  if (IsAscii(line)) return line.toUtf8();
  // Encoded words of at most 45 bytes of text each, split between characters.
  QByteArray out;
  QByteArray chunk;
  // Each further word starts on a folded line, "\r\n" and a blank. Decoders drop the white space
  // between neighbouring encoded words, so the text joins up again without a gap.
  auto flush = [&] {
    if (chunk.isEmpty()) return;
    if (!out.isEmpty()) out += "\r\n ";
    out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
    chunk.clear();
  };
  for (qsizetype i = 0; i < line.size(); ++i) {
    // A surrogate pair is taken as one piece, since half a pair has no UTF-8 form of its own.
    qsizetype length = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
    const QByteArray piece = line.mid(i, length).toUtf8();
    // 45 bytes give 60 base64 characters, and with the 12 of the frame 72, within the 75 that RFC
    // 2047 allows. For 30 letters of two bytes each, the 23rd would make 46, so the first word
    // holds 22 letters and the second 8.
    if (chunk.size() + piece.size() > 45) flush();
    chunk += piece;
    i += length - 1;
  }
  flush();
  return out;
}

// FSender is a reference, not a copy: the sender object has to live as long as this one, and
// changes made to it before Send take effect.
TLibSendEmail::TLibSendEmail(const TEmailSender& sender) : FSender(sender) {}

bool TLibSendEmail::UseDirectSmtp(const QString& companyNumber) {
  // Matched as whole text after trimming. A number not in the list, an empty one included, goes by
  // SMTP.
  static const QStringList ByServer = {
      QStringLiteral("2000000"), QStringLiteral("900000"),  QStringLiteral("900015"),
      QStringLiteral("1010947"), QStringLiteral("2000"),    QStringLiteral("2000001"),
      QStringLiteral("900037"),  QStringLiteral("1010929"), QStringLiteral("1011368")};
  return !ByServer.contains(companyNumber.trimmed());
}

QStringList TLibSendEmail::SaslMechanisms() {
  // CRAM-SHA1, S/KEY, OTP and ANONYMOUS have no client in the transfer library.
  return {QStringLiteral("CRAM-MD5"), QStringLiteral("EXTERNAL"), QStringLiteral("LOGIN"),
          QStringLiteral("PLAIN")};
}

// Walks the own list, not the server's, so the own order decides: an offer of "PLAIN LOGIN" gives
// LOGIN. The result has the own spelling, whatever the case of the offer.
QString TLibSendEmail::ChooseSaslMechanism(const QStringList& offered) {
  for (const QString& mechanism : SaslMechanisms())
    if (offered.contains(mechanism, Qt::CaseInsensitive)) return mechanism;
  return QString();
}

// "Jan <a@b>; ; c@d" gives a@b and c@d: the blank part survives the split but is dropped after
// trimming.
QStringList TLibSendEmail::SplitAddresses(const QString& list) {
  static const QRegularExpression separators(QStringLiteral("[,;]"));
  QStringList addresses;
  for (const QString& part : list.split(separators, Qt::SkipEmptyParts)) {
    QString address = part.trimmed();
    const qsizetype open = address.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = address.lastIndexOf(QLatin1Char('>'));
    // Without a "<" that is followed by a later ">", the part stays as typed. "<>" yields empty
    // text and is dropped below.
    if (open >= 0 && close > open) address = address.mid(open + 1, close - open - 1).trimmed();
    if (!address.isEmpty()) addresses.append(address);
  }
  return addresses;
}

QString TLibSendEmail::BuildCommandJson() const {
  QString fileName;
  // The name is filled only for exactly one attachment, the same condition under which
  // SendByServer passes the file along. Otherwise "filename" is sent empty.
  if (FAttachments.size() == 1) fileName = QFileInfo(FAttachments.front()).fileName();
  QString json = QStringLiteral("{");
  // Only the first member is written with comma = false. Values are escaped but keys are not, so
  // keys must be plain literals.
  auto text = [&json](const char* key, const QString& value, bool comma = true) {
    if (comma) json += QLatin1Char(',');
    json += QLatin1Char('"') + QLatin1String(key) + QLatin1String("\":\"");
    AppendEscapedJson(json, value);
    json += QLatin1Char('"');
  };
  auto number = [&json](const char* key, qint64 value) {
    json += QStringLiteral(",\"%1\":%2").arg(QLatin1String(key)).arg(value);
  };
  text("return_address", FSender.address, false);
  text("address", recipients);
  text("content", body);
  text("subject", subject);
  text("filename", fileName);
  // Without a row both members are missing altogether, rather than sent as zero. The row id goes
  // as an array of one.
  if (row) {
    number("_sys_id_option", row->optionId);
    json += QStringLiteral(",\"_sys_id_row\":[%1]").arg(row->rowId);
  }
  number("id_sys_report", reportId);
  number("id_sys_message_template-email", channels.emailTemplateId);
  number("id_sys_message_template-edi", channels.ediTemplateId);
  number("id_sys_message_template-sms", channels.smsTemplateId);
  json += QLatin1Char('}');
  return json;
}

void TLibSendEmail::Send() {
  if (UseDirectSmtp(GetCompanyDatabaseNumber()))
    SendBySmtp();
  else
    SendByServer();
}

void TLibSendEmail::SendByServer() {
  const QString filePath = FAttachments.size() == 1 ? FAttachments.front() : QString();
  std::unique_ptr<TCommandOrder> order =
      TCommandOrder::CreateFor(commandName, filePath, QString(), BuildCommandJson(), 43);
  TAnswer answer;
  // The link is checked before the order is moved into it. The answer is read straight after the
  // call, so the call has to wait for it.
  TPortSender* link = GetBackgroundPortSender();
  if (!link) throw EMailSendError(QStringLiteral("Brak połączenia z serwerem."));
  link->SendOrderAndWait(std::move(order), &answer, true);
  failed = !answer.success;
  if (failed) throw EMailSendError(answer.msg + QStringLiteral("\r\n") + answer.msg_err_details);
}

void TLibSendEmail::SendBySmtp() {
  InitCurlOnce();
  const QStringList to = SplitAddresses(recipients);
  const QStringList hidden = SplitAddresses(blindCopy);
  // Blind copies alone are enough to send; the message then has no To header.
  if (to.isEmpty() && hidden.isEmpty())
    throw EMailSendError(QStringLiteral("Brak adresu odbiorcy wiadomości."));
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw EMailSendError(QStringLiteral("Nie można przygotować połączenia."));
  CURL* handle = curl.get();

  std::unique_ptr<curl_slist, CurlSlistDeleter> rcpt;
  // Hidden addresses appear here, in the envelope, and in no header. curl_slist_append copies the
  // string and returns the list's head, hence the release before the call and the reset after it.
  for (const QString& address : to + hidden)
    rcpt.reset(curl_slist_append(rcpt.release(), ("<" + address.toUtf8() + ">").constData()));

  std::unique_ptr<curl_slist, CurlSlistDeleter> headers;
  auto header = [&headers](const QByteArray& line) {
    headers.reset(curl_slist_append(headers.release(), line.constData()));
  };
  // The C locale keeps day and month names English whatever the user's language, and UTC time is
  // what makes the fixed "+0000" true.
  header("Date: " + QLocale::c()
                        .toString(QDateTime::currentDateTimeUtc(),
                                  QStringLiteral("ddd, dd MMM yyyy HH:mm:ss +0000"))
                        .toLatin1());
  header("From: " + MailboxHeader(FSender.name, FSender.address));
  if (!to.isEmpty()) header("To: " + OneLine(recipients).toUtf8());
  header("Subject: " + EncodeMailHeader(subject));
  if (!FSender.replyAddress.trimmed().isEmpty())
    header("Reply-To: " + OneLine(FSender.replyAddress).trimmed().toUtf8());
  header("MIME-Version: 1.0");

  std::unique_ptr<curl_mime, CurlMimeDeleter> mime(curl_mime_init(handle));
  const QByteArray text = html ? QByteArray(HtmlHead) + body.toUtf8() : body.toUtf8();
  curl_mimepart* part = curl_mime_addpart(mime.get());
  curl_mime_data(part, text.constData(), static_cast<size_t>(text.size()));
  curl_mime_type(part, html ? "text/html; charset=utf-8" : "text/plain; charset=utf-8");
  curl_mime_encoder(part, "8bit");
  for (const QString& path : FAttachments) {
    curl_mimepart* file = curl_mime_addpart(mime.get());
    // This also gives the part the file's base name. The content is read during the transfer, so
    // the file must stay in place until then.
    if (curl_mime_filedata(file, QFile::encodeName(path).constData()) != CURLE_OK)
      throw EMailSendError(QStringLiteral("Nie można dołączyć pliku ") + path);
    const bool pdf = path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    curl_mime_type(file, pdf ? "application/pdf" : "application/octet-stream");
    curl_mime_encoder(file, "base64");
  }

  const QByteArray url =
      QStringLiteral("smtp://%1:%2").arg(FSender.host.trimmed()).arg(FSender.port).toUtf8();
  const QByteArray from = "<" + FSender.address.trimmed().toUtf8() + ">";
  const QByteArray user = FSender.user.toUtf8();
  const QByteArray password = FSender.password.toUtf8();
  const QByteArray caFile = QFile::encodeName(FCaFile);
  QByteArray loginOptions;
  // An empty user means no login, and then no probe either.
  if (!user.isEmpty()) {
    // The library would pick its own favourite among several; the one wanted most goes alone.
    const QStringList offered = ProbeAuthMechanisms(url, caFile);
    const QString mechanism = ChooseSaslMechanism(offered);
    if (mechanism.isEmpty())
      throw EMailSendError(
          QStringLiteral("Serwer poczty nie oferuje obsługiwanej metody uwierzytelniania (%1).")
              .arg(offered.join(QLatin1Char(' '))));
    loginOptions = "AUTH=" + mechanism.toLatin1();
  }
  // Zeroed so that the first byte shows whether the library wrote a text; if not, the general text
  // of the result code is used.
  char error[CURL_ERROR_SIZE] = {};
  SetConnection(handle, url, caFile);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  if (!user.isEmpty()) {
    curl_easy_setopt(handle, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(handle, CURLOPT_LOGIN_OPTIONS, loginOptions.constData());
  }
  curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.constData());
  // The library does not copy the lists or the MIME tree, so their owners must outlive
  // curl_easy_perform.
  curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, rcpt.get());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_MIMEPOST, mime.get());
  const CURLcode result = curl_easy_perform(handle);
  failed = result != CURLE_OK;
  if (failed) {
    // The library's texts name the step (TLS, authentication, a refused address), never the
    // password.
    throw EMailSendError(error[0] ? QString::fromUtf8(error)
                                  : QString::fromUtf8(curl_easy_strerror(result)));
  }
}

void TLibSendEmail::SetConnection(void* curl, const QByteArray& url,
                                  const QByteArray& caFile) const {
  CURL* handle = static_cast<CURL*>(curl);
  curl_easy_setopt(handle, CURLOPT_URL, url.constData());
  // Keeps timeouts from using signals, which do not go with several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp");
  // Demands STARTTLS: a server that cannot do it makes the transfer fail before any login is sent.
  curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  if (!caFile.isEmpty()) curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.constData());
  if (FConnectTimeout > 0)
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FConnectTimeout));
  if (FReadTimeout > 0) {
    // A read that stalls this long ends the send; a slow but moving one goes on.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounded up to whole seconds: 1500 ms gives 2, and 1 ms gives 1 instead of 0, which would
    // switch the limit off.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>((FReadTimeout + 999) / 1000));
  }
}

namespace {

// Called by the library for its debug output; only received header data matters. The data has no
// closing zero, so the size sets its length.
int CollectAuthLine(CURL*, curl_infotype type, char* data, size_t size, void* target) {
  if (type != CURLINFO_HEADER_IN) return 0;
  const QByteArray lines(data, static_cast<qsizetype>(size));
  for (const QByteArray& raw : lines.split('\n')) {
    // Trimming takes off the "\r". Columns 0 to 2 then hold the code, 4 to 7 the keyword, 8 the
    // separator, and the mechanisms start at 9.
    const QByteArray line = raw.trimmed();
    // "250-AUTH LOGIN PLAIN" (or the old "AUTH=" form); the last list seen is the one after
    // STARTTLS.
    if (line.size() > 9 && line.startsWith("250") && line.mid(4, 4).toUpper() == "AUTH" &&
        (line.at(8) == ' ' || line.at(8) == '='))
      *static_cast<QStringList*>(target) =
          QString::fromLatin1(line.mid(9)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  }
  return 0;
}

}  // namespace

// Runs a session of its own, without login or message, and reads the offer from the debug output.
// A server that announces no AUTH gives an empty list, which the caller turns into an error.
QStringList TLibSendEmail::ProbeAuthMechanisms(const QByteArray& url,
                                               const QByteArray& caFile) const {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw EMailSendError(QStringLiteral("Nie można przygotować połączenia."));
  CURL* handle = curl.get();
  QStringList offered;
  char error[CURL_ERROR_SIZE] = {};
  SetConnection(handle, url, caFile);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "NOOP");
  curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, CollectAuthLine);
  curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &offered);
  // The debug function is called only while verbose output is on.
  curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
  // Swallows the reply, which would otherwise go to standard output. Returning less than the full
  // size would count as a write error; the "+" makes the lambda a plain function pointer, as a
  // variadic call needs.
  curl_easy_setopt(
      handle, CURLOPT_WRITEFUNCTION,
      +[](char*, size_t size, size_t count, void*) { return size * count; });
  const CURLcode result = curl_easy_perform(handle);
  if (result != CURLE_OK)
    throw EMailSendError(error[0] ? QString::fromUtf8(error)
                                  : QString::fromUtf8(curl_easy_strerror(result)));
  return offered;
}
