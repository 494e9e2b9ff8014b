#pragma once
// What the error dialog's "Wyślij zgłoszenie" needs of the support-mail client of the maker's
// service endpoint, which a later part of the program provides and the start-up installs
// (foundation/Services.h). Until one is installed the dialog offers no report.

#include <QtCore/QString>

#include "platform/PException.h"

struct TSupportReport {
  // The dialog's message (HTML).
  QString errorText;
  // What the user wrote.
  QString userText;
  QString baseAddress;
  QString titlePrefix;
  QString returnEmail;
  // The full details, also for users who saw only their summary.
  QString log;
  bool screenshot = false;
};

// The TLS library the client needs could not be loaded.
class ETlsUnavailable : public PException {
public:
  using PException::PException;
  QString ClassName() const override { return QStringLiteral("ETlsUnavailable"); }
};

class ISupportMail {
public:
  virtual ~ISupportMail() = default;
  // Sends the report and answers the endpoint's reply ("OK" on success); raises when it cannot
  // send (ETlsUnavailable when TLS is missing).
  virtual QString SendSupportReport(const TSupportReport& report) = 0;
};
