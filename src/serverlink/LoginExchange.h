#pragma once
// What signing in asks of the server: the list of its companies (GET_DB_LIST) and the LOGIN
// itself, whose success becomes the process's login state.

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

#include "serverlink/Answers.h"
#include "serverlink/RememberedLogins.h"

class TPortSender;

// One company the dialog offers: its number as text and its name. An entry whose choice item
// carries no number (one the server flags as demo, for sign-up or an existing base) shows its
// name alone once chosen.
struct TCompanyEntry {
  QString number;
  QString name;
  bool itemHasNumber = true;
};

class TCompanyList {
public:
  // The server's ordinary companies by ascending number, then the flagged ones in the server's
  // order; when the server listed none, each company of the remembered logins that has a name,
  // once.
  void Fill(const TJsonValue* dbList, const QList<TRememberedLogin>& remembered);
  const QList<TCompanyEntry>& Entries() const { return FEntries; }
  bool IsEmpty() const { return FEntries.isEmpty(); }
  // Whether the text is exactly one of the numbers.
  bool Contains(const QString& number) const;
  // The choice items: [{"name":..},{"company_no":..}] per entry, the second object only for an
  // entry whose item has a number.
  QString ChoiceItemsJson() const;

private:
  QList<TCompanyEntry> FEntries;
};

// Sends GET_DB_LIST on the link, keeps the platform state it reports and, for the states that
// need none, drops the link's keep-alive timer. The answer holds "db_list".
std::unique_ptr<TAnswer> FetchCompanyList(TPortSender& link);
// The "db_list" entry whose "no" is the number; nullptr when there is none.
const TJsonValue* FindDbEntry(const TAnswer* companies, qint64 number);

// How long the LOGIN is repeated while the server still creates the company's database.
inline constexpr int NewDatabaseRetryMs = 500;

// One LOGIN on the link. Out: the company's name and the server's message of the first answer.
// On success the login and password become the login state, and "user_id" and "company_id"
// go into the global variable list.
bool SignIn(TPortSender& link, const QString& companyNumber, const QString& login,
            const QString& password, QString& companyName, QString& message);
