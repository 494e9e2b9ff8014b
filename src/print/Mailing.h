#pragma once
// Sending a made report as PDF attachments: through the company's own mail server or the
// maker's forward service. The report maker hands over what it made (the PDF files of every
// copy round, per printed row when each row goes to its own addressee) and the choices of the
// mail dialog; this part decides each row's recipient, sends, and says what happened. A row
// without a recipient is skipped and named; success is claimed only when something was sent.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "serverlink/MailSender.h"

// The company's mail settings: the array of system parameter 2:19.
struct TMailSettings {
  QString outHost;
  int outPort = 0;
  QString user;
  QString password;
  QString senderAddress;
  QString senderName;
  QString senderEmail;
  QString title;
  QString text;
  QString bcc;

  // Reads the parameter's JSON array (its first object); empty settings for anything else.
  static TMailSettings FromJson(const QString& arrayJson);
  // Host, port, user, password and sender address all given.
  bool IsMailConfigured() const;
  // The company's preferred sender, else the account's address.
  QString CompanySender() const;
};

// The message template (option 67) that serves a printed row, and its addressee.
struct TEmailTemplateToPrint {
  qint64 id = 0;
  QString title;
  QString contents;
  QString receiverPath;
};

// One message's worth of a report: the PDFs of its copy rounds and whom it concerns.
struct TMailDocument {
  // The name the addressee sees ("faktura_oryginal.pdf").
  QString fileName;
  // Where the made file is.
  QString path;
};

struct TMailRow {
  // How the row is named when it is skipped ("FV/12/2026").
  QString label;
  // The customer's "email" (2:2) and the template's expanded receiver, trimmed.
  QString customerEmail;
  QString templateReceiver;
  std::vector<TMailDocument> documents;
  std::optional<TMailRowRef> row;
};

// What the mail dialog gave.
struct TMailChoice {
  // The dialog's "email"; empty in per-row sending when the rows bring their own addresses.
  QString recipient;
  bool useService = false;
  TMailChannels channels;
  QString sender;
  QString subject;
  QString body;
  QString bcc;
};

// The two ways a message leaves; each raises when it fails.
class IMailTransport {
public:
  virtual ~IMailTransport() = default;
  virtual void ForwardByService(const QString& recipient, const TMailChoice& choice,
                                const TMailRow& row) = 0;
  virtual void SendByMailServer(const QString& recipient, const TMailChoice& choice,
                                const TMailRow& row) = 0;
};

struct TMailOutcome {
  int sent = 0;
  // Labels of the rows skipped for want of an address.
  QStringList skipped;
  // The information the user is shown afterwards.
  QString Message() const;
};

class TReportMailing {
public:
  // "Wiadomość od firmy : " and the company's name.
  static QString DefaultSubject(const QString& companyName);
  static QString DefaultBody(const QString& companyName);
  // The settings' subject and body, or the defaults where they are empty.
  static void GetMailDefaults(const TMailSettings& settings, const QString& companyName,
                              QString& subject, QString& body, QString& bcc);
  // The user's own e-mail unless the company sends mail directly; then the company's sender.
  static QString GetSenderAddress(const QString& userEmail, bool companySendsDirectly,
                                  const TMailSettings& settings);
  // The dialog's address; in per-row sending the row's template receiver, else its customer's.
  static QString RecipientFor(const TMailChoice& choice, const TMailRow& row, bool perRow);

  // Sends every row that has a recipient, in order; a failure stops the rest and raises. Each
  // row is handed to sent as soon as it went, so the rows before a failure are known.
  static TMailOutcome Send(const TMailChoice& choice, const std::vector<TMailRow>& rows,
                           bool perRow, IMailTransport& transport,
                           const std::function<void(const TMailRow&)>& sent = {});
  // One row's message: through the service when it is chosen, through the mail server when it
  // is not or when EDI or SMS go too.
  static void SendOne(const QString& recipient, const TMailChoice& choice, const TMailRow& row,
                      IMailTransport& transport);
};

// The fields of the mail dialog ("Wysyłka elektroniczna dokumentów", edit form 2:87) and what
// the dialog may change.
struct TMailDialogValues {
  QString idCustomer;
  bool useEmail = false;
  bool useEdi = false;
  bool useSms = false;
  qint64 emailTemplateId = 0;
  qint64 ediTemplateId = 0;
  qint64 smsTemplateId = 0;
  QString topic;
  QString message;
  bool useClientServer = false;
  bool useVelmoraServer = false;
  QString senderEmail;
  QString email;
  bool clientServerReadOnly = false;
  bool velmoraServerReadOnly = false;
  bool customerReadOnly = false;
  bool emailReadOnly = false;
};

// The mail dialog's rules, apart from the form that shows them.
class TMailDialogRules {
public:
  struct TPrefill {
    const TEmailTemplateToPrint* messageTemplate = nullptr;
    QString customerId;
    QString subject;
    QString body;
    bool mailConfigured = false;
    QString sender;
    // Each checked row goes to its own addressee.
    bool perRow = false;
    QString templateReceiver;
    QString customerEmail;
  };
  static TMailDialogValues Prefill(const TPrefill& prefill);
  // One of the two server switches changed: the other takes the opposite state.
  static void ServerSwitchChanged(TMailDialogValues& values, bool clientServerChanged);
  // A list of addresses separated by ",", each one an e-mail address; empty is valid.
  static bool AddressesValid(const QString& list);
  // The confirmed dialog as the sending needs it; with no channel chosen, e-mail.
  static TMailChoice Confirm(const TMailDialogValues& values, const TPrefill& prefill,
                             const QString& bcc);
};

// The transports over the mail sender and the forward service.
class TMailTransports : public IMailTransport {
public:
  explicit TMailTransports(TMailSettings settings);
  void ForwardByService(const QString& recipient, const TMailChoice& choice,
                        const TMailRow& row) override;
  void SendByMailServer(const QString& recipient, const TMailChoice& choice,
                        const TMailRow& row) override;

  // The forward service's address (system parameter 17); empty: the default one.
  QString serviceBaseAddress;
  // The report's id and the server's name of its mail command.
  qint64 reportId = 0;
  QString commandName;
  // A PEM file of authorities trusted instead of the system's store.
  QString caFile;

  // The body as the mail server sends it: with the program's footer.
  static QString BodyWithFooter(const QString& body);

private:
  TMailSettings FSettings;
};
