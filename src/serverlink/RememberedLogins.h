#pragma once
// The remembered-login file: every login ever remembered on this computer and the one to
// pre-fill next time, one line of compact JSON in UTF-8:
//   {"login":[row,...],"last_login":[row]}
//   row: {"comp":"01","user":..,"company_id":..,"pass":..,"company_name":..}
// "pass" is the password scrambled with the company number (XorEncodeHex) and is left out when
// no password is remembered. Rows are told apart by comp, company_id and user, as exact texts.
// Reading or writing the file never fails loudly: the login works without it.

#include <QtCore/QList>
#include <QtCore/QString>

struct TLoginRow {
  QString comp;
  QString user;
  QString companyId;
  QString pass;
  QString companyName;

  bool SameLogin(const TLoginRow& other) const {
    return comp == other.comp && companyId == other.companyId && user == other.user;
  }
};

// One remembered login as the dialog offers it.
struct TRememberedLogin {
  QString user;
  // Scrambled, as stored; empty when none is remembered.
  QString pass;
  QString companyId;
  QString companyName;
};

class TLoginJson {
public:
  // Reads the first line; false (and the document empty) when it does not parse.
  bool Parse(const QString& text);
  // One line of compact JSON; empty members are left out.
  QString GetJson() const;

  // Whether the file held the member (an absent one is added empty on reading).
  bool HasLogins() const { return FHasLogins; }
  QList<TLoginRow>& Logins() { return FLogins; }
  QList<TLoginRow>& LastLogin() { return FLastLogin; }
  const QList<TLoginRow>& Logins() const { return FLogins; }
  const QList<TLoginRow>& LastLogin() const { return FLastLogin; }

  // Stores the login: its row in "login" gets the scrambled password (or is appended); with
  // updateLastLogin the row to pre-fill becomes this login.
  void Remember(const TLoginRow& row, bool updateLastLogin);

  // The index of the first row from `from` on that is the same login; -1 when none is.
  static int FindLoginRow(const QList<TLoginRow>& rows, const TLoginRow& row, int from = 0);
  // Every row that is the same login takes the row's scrambled password; false when none is.
  static bool UpdateLoginPass(QList<TLoginRow>& rows, const TLoginRow& row);

private:
  QList<TLoginRow> FLogins;
  QList<TLoginRow> FLastLogin;
  bool FHasLogins = false;
};

// The program's folder in the user's data folder, ending in "/" and made (its owner's alone)
// when missing; empty when the system gives no data folder.
QString GetUserAppFolder();

// "velmora.dcf" in the user's data folder of the program (created when missing); empty when the
// system gives no data folder.
QString RememberedLoginsPath();

// The logins of the file. A missing file is copied once from the program folder when one lies
// there, else created empty; a file that cannot be read or parsed gives no logins.
QList<TRememberedLogin> LoadRememberedLogins(TLoginJson& document);
// Adds or updates the login in the file. Nothing when both the user and the scrambled password
// are empty; failures are ignored.
void SaveRememberedLogin(const QString& user, const QString& companyNumber,
                         const QString& scrambledPass, const QString& companyName,
                         bool updateLastLogin);
// The password remembered for the user in the company, unscrambled; empty when none is.
QString GetRememberedPassword(const QList<TRememberedLogin>& logins, const QString& user,
                              qint64 companyNumber);
