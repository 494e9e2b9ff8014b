/*
 * Sends report documents by e-mail, from stored settings through the dialog's values to the two
 * transports. Prefill turns settings, template and row addresses into dialog values, and Confirm
 * turns the edited values into one choice shared by the whole mailing. Send then finds a recipient
 * for each row and hands row and choice to the forwarding service, the configured mail server, or
 * both. Rows without an address are collected by label and reported in the outcome, while a
 * transport signals failure by throwing.
 */
#include "print/Mailing.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <cmath>

#include "serverlink/ServiceClients.h"

namespace {

// Lets a setting be stored as a number or a string: 587 and "587" both come back as "587". A
// fraction is cut off, and a missing key or another JSON type gives an empty string.
QString Text(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (value.isDouble()) {
    // A number no 64-bit integer holds names nothing.
    const double number = value.toDouble();
    return std::fabs(number) < 9e18 ? QString::number(qint64(number)) : QString();
  }
  return value.toString();
}

}  // namespace

// Accepts either an array, of which only the first object counts, or a bare object. Malformed JSON
// or an empty array ends as an empty object, so the texts stay empty and the port becomes 0
// instead of an error being raised.
TMailSettings TMailSettings::FromJson(const QString& arrayJson) {
  TMailSettings settings;
  const QJsonDocument document = QJsonDocument::fromJson(arrayJson.toUtf8());
  const QJsonObject first =
      document.isArray() ? document.array().first().toObject() : document.object();
  settings.senderEmail = Text(first, "sender_email");
  settings.title = Text(first, "title");
  settings.text = Text(first, "text");
  settings.bcc = Text(first, "bcc");
  const QJsonObject config = first.value(QLatin1String("mail_config")).toArray().first().toObject();
  settings.outHost = Text(config, "out_host");
  // Text that is no number converts to 0, the same value that the range check below gives to
  // 70000, so 0 is the single mark for an unusable port.
  settings.outPort = Text(config, "out_port").toInt();
  // No port outside the range leaves the mail server configured.
  if (settings.outPort < 1 || settings.outPort > 65535) settings.outPort = 0;
  settings.user = Text(config, "user");
  settings.password = Text(config, "password");
  settings.senderAddress = Text(config, "sender_address");
  settings.senderName = Text(config, "sender_name");
  return settings;
}

// The sender's display name and the separate sender e-mail are not required here, since
// CompanySender can fall back on the account's address.
bool TMailSettings::IsMailConfigured() const {
  return !outHost.isEmpty() && outPort != 0 && !user.isEmpty() && !password.isEmpty() &&
         !senderAddress.isEmpty();
}

QString TMailSettings::CompanySender() const {
  return senderEmail.isEmpty() ? senderAddress : senderEmail;
}

QString TMailOutcome::Message() const {
  // The success text needs just one sent row; skipped rows are added to either text, so a partly
  // skipped mailing shows both.
  QString message = sent > 0 ? QStringLiteral("Wysyłanie wiadomości zostało zakończone sukcesem")
                             : QStringLiteral("Nie wysłano żadnej wiadomości.");
  if (!skipped.isEmpty())
    message += QStringLiteral("<br>Pominięto wiersze bez adresu e-mail: ") +
               skipped.join(QStringLiteral(", "));
  return message;
}

QString TReportMailing::DefaultSubject(const QString& companyName) {
  return QStringLiteral("Wiadomość od firmy : ") + companyName;
}

QString TReportMailing::DefaultBody(const QString& companyName) {
  return QStringLiteral("Dzień dobry!<br> Firma ") + companyName +
         QStringLiteral(
             " przesyła Państwu dokument z programu Velmora ERP za pośrednictwem "
             "serwisu internetowego Orvane. Prosimy o sprawdzenie i otwarcie "
             "załącznika.");
}

// Subject and body fall back independently, so a stored title can go with the default body. The
// blind copy has no default and may stay empty.
void TReportMailing::GetMailDefaults(const TMailSettings& settings, const QString& companyName,
                                     QString& subject, QString& body, QString& bcc) {
  subject = settings.title.isEmpty() ? DefaultSubject(companyName) : settings.title;
  body = settings.text.isEmpty() ? DefaultBody(companyName) : settings.text;
  bcc = settings.bcc;
}

QString TReportMailing::GetSenderAddress(const QString& userEmail, bool companySendsDirectly,
                                         const TMailSettings& settings) {
  // The user's own address wins unless the company sends directly; a blank one counts as missing
  // and gives way to the company's.
  if (!userEmail.trimmed().isEmpty() && !companySendsDirectly) return userEmail.trimmed();
  return settings.CompanySender();
}

// Without perRow every row goes to the address from the dialog, so three rows mean three messages
// to the same recipient. With perRow the dialog's address is ignored, and the template's receiver
// takes precedence over the customer's e-mail.
QString TReportMailing::RecipientFor(const TMailChoice& choice, const TMailRow& row, bool perRow) {
  if (!perRow) return choice.recipient.trimmed();
  if (!row.templateReceiver.trimmed().isEmpty()) return row.templateReceiver.trimmed();
  return row.customerEmail.trimmed();
}

TMailOutcome TReportMailing::Send(const TMailChoice& choice, const std::vector<TMailRow>& rows,
                                  bool perRow, IMailTransport& transport,
                                  const std::function<void(const TMailRow&)>& sent) {
  TMailOutcome outcome;
  for (const TMailRow& row : rows) {
    const QString recipient = RecipientFor(choice, row, perRow);
    // A message to nobody would either fail late or vanish; the row is named instead.
    if (recipient.isEmpty()) {
      outcome.skipped.append(row.label);
      continue;
    }
    // An exception from a transport leaves the loop and the outcome is not returned; the rows
    // finished before it have already been passed to the callback.
    SendOne(recipient, choice, row, transport);
    // Counts rows, not messages: a row that goes through both transports adds one.
    ++outcome.sent;
    if (sent) sent(row);
  }
  return outcome;
}

void TReportMailing::SendOne(const QString& recipient, const TMailChoice& choice,
                             const TMailRow& row, IMailTransport& transport) {
  if (choice.useService) transport.ForwardByService(recipient, choice, row);
  // The service call is not given the channels, so a choice with EDI or SMS also goes through the
  // mail server path, which passes them on.
  if (!choice.useService || choice.channels.useEdi || choice.channels.useSms)
    transport.SendByMailServer(recipient, choice, row);
}

// --- the mail dialog's rules ---

namespace {

// True only for a per-row mailing with at least one non-blank address in the prefill. Prefill and
// Confirm share this test so that the locked address field and the cleared recipient go together.
bool RowsBringAddresses(const TMailDialogRules::TPrefill& prefill) {
  return prefill.perRow && (!prefill.templateReceiver.trimmed().isEmpty() ||
                            !prefill.customerEmail.trimmed().isEmpty());
}

}  // namespace

TMailDialogValues TMailDialogRules::Prefill(const TPrefill& prefill) {
  TMailDialogValues values;
  values.idCustomer = prefill.customerId;
  // A message template replaces both subject and body and switches the e-mail channel on; the
  // defaults are used only without one.
  if (prefill.messageTemplate) {
    values.useEmail = true;
    values.emailTemplateId = prefill.messageTemplate->id;
    values.topic = prefill.messageTemplate->title;
    values.message = prefill.messageTemplate->contents;
  } else {
    values.topic = prefill.subject;
    values.message = prefill.body;
  }
  // The two server switches start as opposites. Without a configured mail server the service is
  // selected and both switches are locked, so the user cannot pick a server that has no settings.
  values.useClientServer = prefill.mailConfigured;
  values.clientServerReadOnly = !prefill.mailConfigured;
  values.useVelmoraServer = !prefill.mailConfigured;
  values.velmoraServerReadOnly = !prefill.mailConfigured;
  values.senderEmail = prefill.sender;
  // When the rows supply the addresses, customer and e-mail are locked, because one typed address
  // would not be used. A template receiver fills the field only in a mailing that is not per row.
  if (RowsBringAddresses(prefill)) {
    values.idCustomer.clear();
    values.customerReadOnly = true;
    values.emailReadOnly = true;
  } else if (!prefill.perRow && !prefill.templateReceiver.trimmed().isEmpty()) {
    values.email = prefill.templateReceiver.trimmed();
  }
  return values;
}

// Keeps exactly one server selected: the switch the user changed stays as set and the other
// becomes its opposite, also when the user turns one off.
void TMailDialogRules::ServerSwitchChanged(TMailDialogValues& values, bool clientServerChanged) {
  if (clientServerChanged)
    values.useVelmoraServer = !values.useClientServer;
  else
    values.useClientServer = !values.useVelmoraServer;
}

bool TMailDialogRules::AddressesValid(const QString& list) {
  static const QRegularExpression address(
      QStringLiteral(R"(^[^@\s<>(),;:"]+@[^@\s<>(),;:"]+\.[^@\s<>(),;:".]+$)"));
  for (const QString& part : list.split(QLatin1Char(','))) {
    const QString trimmed = part.trimmed();
    if (trimmed.isEmpty() && list.trimmed().isEmpty()) continue;
    if (!address.match(trimmed).hasMatch()) return false;
  }
  return true;
}

TMailChoice TMailDialogRules::Confirm(const TMailDialogValues& values, const TPrefill& prefill,
                                      const QString& bcc) {
  TMailChoice choice;
  // Left empty when the rows bring addresses, since RecipientFor does not read it in a per-row
  // mailing.
  choice.recipient = RowsBringAddresses(prefill) ? QString() : values.email;
  choice.useService = values.useVelmoraServer;
  choice.subject = values.topic;
  choice.body = values.message;
  choice.sender = values.senderEmail;
  choice.bcc = bcc;
  choice.channels.useEmail = values.useEmail;
  choice.channels.useEdi = values.useEdi;
  choice.channels.useSms = values.useSms;
  choice.channels.emailTemplateId = values.emailTemplateId;
  choice.channels.ediTemplateId = values.ediTemplateId;
  choice.channels.smsTemplateId = values.smsTemplateId;
  // A choice never leaves here without a channel: if none was ticked, e-mail is used.
  if (!choice.channels.useEmail && !choice.channels.useEdi && !choice.channels.useSms)
    choice.channels.useEmail = true;
  return choice;
}

// --- transports ---

TMailTransports::TMailTransports(TMailSettings settings) : FSettings(std::move(settings)) {}

QString TMailTransports::BodyWithFooter(const QString& body) {
  return body + QStringLiteral("<br><br>-- <br>Wiadomość wysłana z programu Velmora ERP - Orvane");
}

void TMailTransports::ForwardByService(const QString& recipient, const TMailChoice& choice,
                                       const TMailRow& row) {
  THttpDocumentForwardClient client;
  client.Http().SetCaFile(caFile);
  for (const TMailDocument& document : row.documents) {
    QFile file(document.path);
    // Files are read before anything is sent, so one unreadable document stops this row's whole
    // message.
    if (!file.open(QIODevice::ReadOnly))
      throw EMailSendError(QStringLiteral("Nie można odczytać pliku ") + document.path);
    QString name = document.fileName;
    // The check ignores case: "A.PDF" stays as it is, while "A" becomes "A.pdf".
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) name += QStringLiteral(".pdf");
    client.AddDocument(name, file.readAll());
  }
  // A refused send is turned into an exception carrying the service's last reply.
  if (!client.Send(recipient, choice.body, serviceBaseAddress, choice.sender, choice.bcc,
                   choice.subject))
    throw EMailSendError(client.LastReply());
}

void TMailTransports::SendByMailServer(const QString& recipient, const TMailChoice& choice,
                                       const TMailRow& row) {
  TEmailSender account;
  account.address = FSettings.senderAddress;
  account.name = FSettings.senderName;
  account.password = FSettings.password;
  account.host = FSettings.outHost;
  // The cast loses nothing for settings made by FromJson, which keeps the port within 0 to 65535.
  account.port = static_cast<quint16>(FSettings.outPort);
  account.user = FSettings.user;
  account.replyAddress = FSettings.senderEmail;
  // The sender from the dialog replaces only the visible address; user, password and reply address
  // still come from the settings.
  if (!choice.sender.trimmed().isEmpty()) account.address = choice.sender.trimmed();
  TLibSendEmail mail(account);
  mail.SetConnectTimeout(120000);
  mail.SetReadTimeout(300000);
  mail.SetCaFile(caFile);
  mail.html = true;
  mail.subject = choice.subject;
  // The footer is added only on this path; the service receives the body unchanged.
  mail.body = BodyWithFooter(choice.body);
  mail.recipients = recipient;
  mail.blindCopy = choice.bcc;
  mail.reportId = reportId;
  mail.channels = choice.channels;
  mail.row = row.row;
  mail.commandName = commandName;
  for (const TMailDocument& document : row.documents) mail.AddAttachment(document.path);
  mail.Send();
}
