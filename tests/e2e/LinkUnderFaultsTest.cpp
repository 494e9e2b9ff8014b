// The viewer's main link against the demo server's fault plans, a thousand selects each: every
// select ends with its own rows or with a failure its caller sees (a dialog and the silent
// abort), never with no rows or another select's rows as success, and none hangs. The link's
// reconnection questions are answered Yes, as a user who wants the connection back would.

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <cstdio>
#include <iterator>
#include <memory>

#include "DemoSession.h"
#include "foundation/GlobalState.h"
#include "foundation/libMessages.h"
#include "platform/PException.h"
#include "platform/PModal.h"
#include "serverlink/LinkServices.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"
#include "support/StandIns.h"
#include "support/TestMain.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
// Rows Company + 1 to Company + 6 must exist in the demo data, because Run asks for them in turn
// and counts an empty answer as lost.
constexpr int ContractorRows = 6;
constexpr int Selects = 1000;

// The option the selects are built for. Its id has to agree with the 1001 in FindOption and in
// CreateForOptionId.
class TContractors : public IOrderOption {
public:
  qint64 GetOrderOptionId() const override { return 1001; }
  QString GetOrderTableName() const override { return QStringLiteral("contractor"); }
  bool IsNeverCached() const override { return false; }
  qint64 GetOrderOptionType() const override { return 31; }
  QString GetOrderOptionTitle() const override { return QStringLiteral("Kontrahenci"); }
};

struct TPlan {
  const char* name;
  QStringList switches;
};

// The first four counters divide the selects between them, one counter for each select, so
// together they make up Selects. The others are measured beside them.
struct TTally {
  int completed = 0;
  int failedClearly = 0;
  int silentlyLost = 0;  // no rows, no failure
  int stale = 0;         // another select's rows
  // Holds -1 when the log could not be opened. It is printed and not checked.
  int executedTwice = 0;
  int questions = 0;
  int terminated = 0;
  qint64 ms = 0;
};

// Selects the server carried out (as its request log shows) more than once. Each select names
// its number in its where text; a request the server dropped unanswered was not carried out.
int CountExecutedTwice(const QString& logPath) {
  QFile log(logPath);
  if (!log.open(QIODevice::ReadOnly)) return -1;
  // Splits a log line into connection number, kind and the rest.
  static const QRegularExpression line(QStringLiteral(R"(#(\d+) ([QA!]): (.*))"));
  // Reads the select number back from the where text: "id = 8589934592005 and id <> -4" gives 4.
  static const QRegularExpression number(QStringLiteral(R"(id <> -(\d+))"));
  // A drop line names its connection but not the select, so the last request seen on each
  // connection is remembered.
  QHash<QString, int> lastOnConnection;
  QHash<int, int> executions;
  while (!log.atEnd()) {
    const QString text = QString::fromUtf8(log.readLine());
    const QRegularExpressionMatch m = line.match(text);
    if (!m.hasMatch()) continue;
    const QString connection = m.captured(1);
    if (m.captured(2) == QLatin1String("Q")) {
      const QRegularExpressionMatch n = number.match(m.captured(3));
      // Requests without a number, such as the sign-in, get -1, and a drop right after one then
      // takes nothing back.
      const int select = n.hasMatch() ? n.captured(1).toInt() : -1;
      lastOnConnection[connection] = select;
      if (select >= 0) ++executions[select];
    } else if (m.captured(2) == QLatin1String("!") &&
               m.captured(3).contains(QStringLiteral("zerwane"))) {
      const int select = lastOnConnection.value(connection, -1);
      // Takes back the execution counted for the dropped request. A select asked on connection 1,
      // dropped there and asked again on connection 2 counts 1 - 1 + 1 = 1.
      if (select >= 0) --executions[select];
    }
  }
  int twice = 0;
  // Counts selects and not surplus runs: one carried out three times still adds 1.
  for (int count : executions) twice += count > 1 ? 1 : 0;
  return twice;
}

class LinkUnderFaults : public ::testing::Test {
protected:
  // The contractors' option; the user answers through the modal seam as the message boxes do,
  // and the fatal path is counted.
  class TCatalogAndUser : public IOptionCatalog, public ILinkUserInterface {
  public:
    explicit TCatalogAndUser(LinkUnderFaults& test) : FTest(test) {}
    const IOrderOption* FindOption(qint64 id) override {
      return id == 1001 ? &FTest.contractors : nullptr;
    }
    // The question goes on to the modal responder set in Run, where it is answered Yes and
    // counted.
    bool AskToRetry(const QString& question) override { return AskQuestion(question); }
    // Only counts, so the run goes on and the test can report the number.
    void TerminateApplication() override { ++FTest.terminated; }

  private:
    LinkUnderFaults& FTest;
  };

  void SetUp() override {
    standIns.Install<IOptionCatalog>(&standIn);
    standIns.Install<ILinkUserInterface>(&standIn);
  }
  void TearDown() override {
    standIns.Restore();
    // Run puts the guard back itself. This covers a test that leaves Run by an exception.
    InstallUnexpectedDialogGuard();
  }

  TTally Run(const TPlan& plan) {
    TTally tally;
    TDemoSession logged;
    QString reason;
    // The server's request log tells what it carried out.
    if (!logged.Start(reason,
                      plan.switches + QStringList{QStringLiteral("--log"), logged.LogPath()})) {
      // Run returns a value, so the ASSERT macros cannot be used in it. The failure is recorded by
      // hand, and the empty tally then fails the sum check too.
      ADD_FAILURE() << reason.toStdString();
      return tally;
    }
    QString message;
    if (!logged.SignIn(QStringLiteral("1001"), QStringLiteral("demo"), QStringLiteral("plumvixa"),
                       message)) {
      ADD_FAILURE() << "sign-in: " << message.toStdString();
      return tally;
    }
    TPortSender* link = logged.Link();
    // No waiting between reconnection attempts, which the plans that drop again and again would
    // otherwise pay for many times.
    link->SetReconnectPause(0);
    int shown = 0;
    // The responder refers to tally and shown, which are locals of Run, so it has to be replaced
    // before Run returns.
    TModal::SetResponder([&](const TModalRequest& request) {
      if (request.text.contains(QStringLiteral("Czy chcesz odnowić to połączenie?")) ||
          request.text.contains(QStringLiteral("Czy chcesz spróbować ponownie?"))) {
        // Questions do not raise shown. A select that aborts after nothing but questions therefore
        // counts as lost, not as a failure the caller saw.
        ++tally.questions;
        return TModalResult::Yes;
      }
      if (request.text.isEmpty())
        ADD_FAILURE() << "a window without a text: " << request.kind.toStdString();
      ++shown;
      return TModalResult::Ok;
    });
    // Cleared after the sign-in, so only terminations during the selects are counted.
    terminated = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Selects; ++i) {
      // Neighbouring selects ask for different rows, so a late answer to the previous one is
      // recognised. For i = 7 the id is Company + 2, for i = 8 it is Company + 3.
      const qint64 id = Company + 1 + i % ContractorRows;
      // The second condition holds for each of the positive ids asked for and leaves the result
      // alone. It is there to carry the number that CountExecutedTwice looks for.
      const QString where = QStringLiteral("id = %1 and id <> -%2").arg(id).arg(i);
      std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
      const int shownBefore = shown;
      bool aborted = false;
      try {
        link->SendOrderAndWait(
            TSelectFromOrder::CreateForOptionId(1001, false, nullptr, where, QString(), 0),
            rows.get(), true);
      } catch (const EAbort&) {
        aborted = true;
      }
      // An abort counts as clear only if a window appeared during this very select. No rows
      // without an abort is a loss even when a window was shown.
      if (aborted && shown > shownBefore)
        ++tally.failedClearly;
      else if (aborted || rows->Count() == 0)
        ++tally.silentlyLost;
      else if (rows->Count() == 1 && rows->FindChild(QString::number(id)))
        ++tally.completed;
      else
        ++tally.stale;
    }
    tally.ms = clock.elapsed();
    tally.terminated = terminated;
    InstallUnexpectedDialogGuard();
    tally.executedTwice = CountExecutedTwice(logged.LogPath());
    return tally;
  }

  TContractors contractors;
  int terminated = 0;
  // Keeps a reference to the fixture and reads its fields only when called.
  TCatalogAndUser standIn{*this};
  StandIns standIns;
};

// Has to stand above Plans, which copies it: globals of one file are initialised in the order they
// are written.
const QString Repeat = QStringLiteral("--faults-repeat");
const TPlan Plans[] = {
    {"none", {}},
    {"drop after 50 requests", {QStringLiteral("--drop-after"), QStringLiteral("50"), Repeat}},
    {"drop after 1 request", {QStringLiteral("--drop-after"), QStringLiteral("1"), Repeat}},
    {"cut frame (every 3rd)", {QStringLiteral("--cut-frame"), QStringLiteral("3"), Repeat}},
    {"garbage (3rd), drop (4th)",
     {QStringLiteral("--garbage"), QStringLiteral("3"), QStringLiteral("--drop-after"),
      QStringLiteral("3"), Repeat}},
    {"zero words (1)", {QStringLiteral("--zero-words"), QStringLiteral("1")}},
    {"delay 2 ms", {QStringLiteral("--delay-ms"), QStringLiteral("2")}},
};

// One plan a test, so that the plans run side by side in shards.
class LinkUnderFaultPlans : public LinkUnderFaults, public ::testing::WithParamInterface<int> {};

TEST_P(LinkUnderFaultPlans, EverySelectGetsItsOwnRowsOrAFailureItSees) {
  const TPlan& plan = Plans[GetParam()];
  const TTally t = Run(plan);
  std::printf("\n%-28s %9s %9s %9s %9s %9s %9s %8s\n", "plan", "completed", "failed", "lost",
              "stale", "twice", "questions", "ms");
  std::printf("%-28s %9d %9d %9d %9d %9d %9d %8lld\n", plan.name, t.completed, t.failedClearly,
              t.silentlyLost, t.stale, t.executedTwice, t.questions, static_cast<long long>(t.ms));
  std::fflush(stdout);
  // Also catches a run that never started, whose counters are all zero.
  EXPECT_EQ(t.completed + t.failedClearly, Selects);
  EXPECT_EQ(t.silentlyLost, 0);
  EXPECT_EQ(t.stale, 0);
  EXPECT_EQ(t.terminated, 0);
}

// The range ends before the size of Plans, so a plan added to the table gets its test without a
// change here.
INSTANTIATE_TEST_SUITE_P(Plans, LinkUnderFaultPlans, ::testing::Range(0, int(std::size(Plans))),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Test names may hold only letters, digits and underscores, so "cut
                           // frame (every 3rd)" becomes "cut_frame_every_3rd_". Two plans must not
                           // shrink to the same name.
                           QString name = QString::fromLatin1(Plans[info.param].name);
                           name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")),
                                        QStringLiteral("_"));
                           return name.toStdString();
                         });

}  // namespace
