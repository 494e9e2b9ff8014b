/*
 * Carries signing in from the list of companies to the process's login state. FetchCompanyList
 * gets the list over the link and records the platform state; the list in its answer is what
 * TCompanyList::Fill and FindDbEntry work on. SignIn sends the login, repeats it while the server
 * is still creating the database, and on success stores the credentials and ids globally. The list
 * should be fetched first, because SignIn reads the recorded platform state to decide whether to
 * show the waiting notice.
 */
#include "serverlink/LoginExchange.h"

#include <QtCore/QSet>
#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "foundation/PTimer.h"
#include "foundation/libMessages.h"
#include "foundation/libString.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

namespace {

// One true flag is enough to move an entry to the second group.
bool IsFlagged(const TJsonValue* entry) {
  return entry->GetChildBoolean(QStringLiteral("need_register")) ||
         entry->GetChildBoolean(QStringLiteral("existing_base")) ||
         entry->GetChildBoolean(QStringLiteral("demo"));
}

}  // namespace

void TCompanyList::Fill(const TJsonValue* dbList, const QList<TRememberedLogin>& remembered) {
  FEntries.clear();
  const int count = dbList ? dbList->Count() : 0;
  for (int i = 0; i < count; ++i) {
    const TJsonValue* entry = dbList->GetItem(i);
    if (!IsFlagged(entry))
      FEntries.append(TCompanyEntry{entry->GetChildString(QStringLiteral("no")),
                                    entry->GetChildString(QStringLiteral("name")), true});
  }
  // Compares values, not text, so "9" comes before "10"; text that is no number counts as 0, and
  // equal values keep the server's order. The sort must run before the flagged entries are
  // appended, or they would be mixed in.
  std::stable_sort(FEntries.begin(), FEntries.end(),
                   [](const TCompanyEntry& a, const TCompanyEntry& b) {
                     return a.number.toLongLong() < b.number.toLongLong();
                   });
  for (int i = 0; i < count; ++i) {
    const TJsonValue* entry = dbList->GetItem(i);
    if (IsFlagged(entry))
      FEntries.append(TCompanyEntry{entry->GetChildString(QStringLiteral("no")),
                                    entry->GetChildString(QStringLiteral("name")), false});
  }
  // Tests the server's count, not the entries kept: a list holding nothing but flagged companies
  // still shuts out the remembered logins.
  if (count > 0) return;
  QSet<QString> seen;
  for (const TRememberedLogin& login : remembered) {
    // A login without a name is skipped before its id is noted, so a later login with the same id
    // and a name still gets in. Of several named ones the first wins.
    if (login.companyName.isEmpty() || seen.contains(login.companyId)) continue;
    seen.insert(login.companyId);
    FEntries.append(TCompanyEntry{login.companyId, login.companyName, true});
  }
}

bool TCompanyList::Contains(const QString& number) const {
  // Compared as text, so "007" does not match "7".
  return std::any_of(FEntries.begin(), FEntries.end(),
                     [&](const TCompanyEntry& entry) { return entry.number == number; });
}

QString TCompanyList::ChoiceItemsJson() const {
  QString out = QStringLiteral("[");
  for (qsizetype i = 0; i < FEntries.size(); ++i) {
    const TCompanyEntry& entry = FEntries.at(i);
    if (i > 0) out += u',';
    // An ordinary entry "7" named "Abc" becomes [{"name":"Abc"},{"company_no":"7"}], a flagged one
    // just [{"name":"Abc"}].
    out += QStringLiteral("[{\"name\":") + QuoteJsonString(entry.name) + u'}';
    if (entry.itemHasNumber)
      out += QStringLiteral(",{\"company_no\":") + QuoteJsonString(entry.number) + u'}';
    out += u']';
  }
  out += u']';
  return out;
}

std::unique_ptr<TAnswer> FetchCompanyList(TPortSender& link) {
  std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
  link.SendOrderAndWait(PMake<TDbListOrder>(), answer.get(), true);
  // Has to come before the state is read back below, so that the keep-alive decision rests on this
  // answer.
  SetPlatformState(answer.get());
  const TPlatformState state = GetPlatformState();
  // These installations keep no idle connection open, so nothing is to be kept alive.
  if (state == TPlatformState::psSemiServer || state == TPlatformState::psThinConnector)
    link.SetKeepAliveTimer(nullptr);
  return answer;
}

const TJsonValue* FindDbEntry(const TAnswer* companies, qint64 number) {
  const TJsonValue* list = companies ? companies->FindChild(QStringLiteral("db_list")) : nullptr;
  const int count = list ? list->Count() : 0;
  for (int i = 0; i < count; ++i) {
    const TJsonValue* entry = list->GetItem(i);
    // The first match wins. The entry belongs to the answer's list, so the pointer must not
    // outlive that answer.
    if (entry->GetChildInteger(QStringLiteral("no")) == number) return entry;
  }
  return nullptr;
}

bool SignIn(TPortSender& link, const QString& companyNumber, const QString& login,
            const QString& password, QString& companyName, QString& message) {
  std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
  link.SendOrderAndWait(TLoginOrder::CreateFor(companyNumber, password, login), answer.get(), true);
  // Name and message are filled before success is looked at, so a refused login hands them back
  // too.
  companyName = answer->GetChildString(QStringLiteral("company_name"));
  const QString session = answer->GetChildString(QStringLiteral("session_id")).trimmed();
  // An answer without a session id leaves the earlier session in place.
  if (!session.isEmpty()) SetSessionId(session.toLongLong());
  message = answer->msg;
  if (answer->msg_code == QLatin1String("NEW_DB_LOCK")) {
    if (GetPlatformState() == TPlatformState::psConnector)
      ShowInfo(QStringLiteral("Trwa tworzenie bazy danych. Prosze poczekać (kliknij Ok)."));
    // The server answers this until the new company's database is ready.
    while (!answer->success && answer->msg_code == QLatin1String("NEW_DB_LOCK")) {
      // Blocks the calling thread between tries; the loop goes on until an answer succeeds or
      // brings another code.
      std::this_thread::sleep_for(std::chrono::milliseconds(NewDatabaseRetryMs));
      // A new object for each try, so the previous NEW_DB_LOCK code cannot linger into the loop
      // test.
      answer = PMake<TAnswer>();
      link.SendOrderAndWait(TLoginOrder::CreateFor(companyNumber, password, login), answer.get(),
                            true);
    }
  }
  // Leaving here keeps the stored credentials and variables as they were before the attempt.
  if (!answer->success) return false;
  SetLoginCredentials(login, password);
  // Without a variable list the ids are not kept, but the login still counts as successful.
  if (TVariableList* variables = GetVariableList()) {
    variables->SetChildString(QStringLiteral("user_id"),
                              answer->GetChildString(QStringLiteral("user_id")));
    variables->SetChildString(QStringLiteral("company_id"),
                              answer->GetChildString(QStringLiteral("company_id")));
  }
  return true;
}
