#pragma once
// The error dialog's and the service request's report, sent to the maker's service with a
// picture of the screen and what the program knows of the user's situation.

#include <QtCore/QByteArray>

#include "shell/SupportMail.h"

class TBrowseProxyAbs;
class TSysOptionDst;
struct TSupportMailFacts;
struct TSupportUserData;

class TSupportMailClient : public ISupportMail {
public:
  QString SendSupportReport(const TSupportReport& report) override;
  // A PEM file of certificate authorities trusted instead of the system's store.
  void SetCaFile(const QString& path) { FCaFile = path; }

  // The screen as a JPEG of quality 80; where no screen can be grabbed (offscreen), the
  // program's visible main window. Empty when there is neither.
  static QByteArray TakeScreenshot();
  // Company, user and user data, each left empty when the program does not know it.
  static TSupportMailFacts CollectFacts(const QString& userEmail);
  // The block revisions the server keeps for the option, as "block = rev, …"; a text saying
  // why when the link is in the middle of a request or the rows cannot be read.
  static QString GetOptionBlockInfo(TSysOptionDst* option);

private:
  // The action that opened the browse and, when one of its components has the focus, that
  // component's option, filter and rows.
  static void CollectBrowseFacts(TBrowseProxyAbs* browse, TSupportUserData& data);

  QString FCaFile;
};
