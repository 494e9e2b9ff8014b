#pragma once
// Sending a made report from the print options window: the mail dialog over the server's form,
// the made PDFs written out and grouped into one message a printed row, each row's addressees,
// and the mail sender or the forward service.

#include <QtCore/QString>
#include <functional>
#include <vector>

#include "print/Mailing.h"
#include "print/ReportOutputs.h"

class TDataBaseDst;
class TTableRowDstAbs;

class TReportMailer : public IReportMailer {
public:
  // What a printed row brings to its message.
  struct TRowFacts {
    QString label;
    QString customerEmail;
    QString templateReceiver;
    TMailRowRef ref;
  };
  using TRowFactsReader = std::function<TRowFacts(TTableRowDstAbs* row)>;

  bool SendReport(TReportMaker* maker, const std::vector<TReportFile>& files) override;
  // The company's mail settings (system parameter 2:19).
  static TMailSettings ReadMailSettings(TDataBaseDst* descriptor);

  // Writes the files under the folder, each printed row's files in a folder of their own (the
  // rows' files share names), and makes one mail row a printed row in the order they came. A
  // file that cannot be written raises.
  static std::vector<TMailRow> WriteRows(const std::vector<TReportFile>& files,
                                         const QString& folder, const TRowFactsReader& facts);
  // Set by tests: the authorities trusted by the transports instead of the system's store.
  QString caFile;
};
