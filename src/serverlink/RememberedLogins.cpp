/*
 * Keeps the remembered logins as one line of JSON in a file in the user's data folder and answers
 * which password belongs to a login. Loading finds the file, parses its first line into TLoginJson
 * and copies the "login" rows out for the dialog. Saving reads the file again, merges one login
 * into the rows and replaces the file with the new text. Failures on the way end in an empty
 * result or an unchanged file, not in an exception raised here.
 */
#include "serverlink/RememberedLogins.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <algorithm>
#include <memory>

#include "foundation/ConfigJson.h"
#include "foundation/Folders.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/libString.h"

namespace {

const QString FileName = QStringLiteral("velmora.dcf");

// The values fill TLoginRow by position, so their order must follow the order of its fields. All
// five are QString, so a swapped pair would still compile. A null table, from an absent member,
// gives no rows.
QList<TLoginRow> ReadRows(const TJsonValue* table) {
  QList<TLoginRow> rows;
  if (!table) return rows;
  for (int i = 0; i < table->Count(); ++i) {
    const TJsonValue* item = table->GetItem(i);
    rows.append(TLoginRow{item->GetChildString(QStringLiteral("comp")),
                          item->GetChildString(QStringLiteral("user")),
                          item->GetChildString(QStringLiteral("company_id")),
                          item->GetChildString(QStringLiteral("pass")),
                          item->GetChildString(QStringLiteral("company_name"))});
  }
  return rows;
}

// The last character of the text decides the comma: right after "{" there is none, so skipped
// empty members leave no stray one. A row with only user "a" and pass "b" becomes
// {"user":"a","pass":"b"}.
void AppendMember(QString& out, const char* key, const QString& value) {
  if (value.isEmpty()) return;
  if (!out.endsWith(u'{')) out += u',';
  out += QLatin1Char('"') + QLatin1String(key) + QStringLiteral("\":") + QuoteJsonString(value);
}

void AppendRows(QString& out, const char* key, const QList<TLoginRow>& rows) {
  out += QLatin1Char('"') + QLatin1String(key) + QStringLiteral("\":[");
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const TLoginRow& row = rows.at(i);
    if (i > 0) out += u',';
    out += u'{';
    AppendMember(out, "comp", row.comp);
    AppendMember(out, "user", row.user);
    AppendMember(out, "company_id", row.companyId);
    AppendMember(out, "pass", row.pass);
    AppendMember(out, "company_name", row.companyName);
    out += u'}';
  }
  out += u']';
}

// The first line of the file, read as UTF-8; empty when it cannot be read.
QString ReadFirstLine(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QByteArray line = file.readLine();
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  return QString::fromUtf8(line);
}

}  // namespace

bool TLoginJson::Parse(const QString& text) {
  FLogins.clear();
  FLastLogin.clear();
  FHasLogins = false;
  std::unique_ptr<TJsonValue> document(PNew<TJsonValue>());
  if (!TJsonParser::Parse(text, document.get())) return false;
  const TJsonValue* logins = document->FindChild(QStringLiteral("login"));
  // Kept apart from the rows, since an absent "login" and an empty one both give an empty list.
  FHasLogins = logins != nullptr;
  FLogins = ReadRows(logins);
  FLastLogin = ReadRows(document->FindChild(QStringLiteral("last_login")));
  return true;
}

// Both arrays are written even without rows: an empty document gives {"login":[],"last_login":[]}.
QString TLoginJson::GetJson() const {
  QString out = QStringLiteral("{");
  AppendRows(out, "login", FLogins);
  out += u',';
  AppendRows(out, "last_login", FLastLogin);
  out += u'}';
  return out;
}

int TLoginJson::FindLoginRow(const QList<TLoginRow>& rows, const TLoginRow& row, int from) {
  for (int i = std::max(from, 0); i < rows.size(); ++i)
    if (rows.at(i).SameLogin(row)) return i;
  return -1;
}

bool TLoginJson::UpdateLoginPass(QList<TLoginRow>& rows, const TLoginRow& row) {
  bool found = false;
  // Restarting at i + 1 reaches duplicates of the same login too, so none keeps an outdated
  // password.
  for (int i = FindLoginRow(rows, row); i >= 0; i = FindLoginRow(rows, row, i + 1)) {
    // Only the password changes; the stored row keeps its company name.
    rows[i].pass = row.pass;
    found = true;
  }
  return found;
}

void TLoginJson::Remember(const TLoginRow& row, bool updateLastLogin) {
  if (!UpdateLoginPass(FLogins, row)) FLogins.append(row);
  FHasLogins = true;
  if (!updateLastLogin) return;
  // When the login to pre-fill is already this one, its new password is all it needs.
  if (UpdateLoginPass(FLastLogin, row)) return;
  if (FLastLogin.isEmpty()) {
    FLastLogin.append(row);
    return;
  }
  // The company name of the row it replaces stays until the next login that matches it.
  TLoginRow& first = FLastLogin.first();
  first.comp = row.comp;
  first.companyId = row.companyId;
  first.user = row.user;
  first.pass = row.pass;
}

QString GetUserAppFolder() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (data.isEmpty()) return QString();
  TConfigJSON* config = GetConfigJSON();
  QString folder =
      PathCombine(data, config ? config->GetProgramFolderName() : QStringLiteral("Orvane"));
  // RememberedLoginsPath appends the file name directly, so the folder must end in a separator.
  IncludeBackslash(folder);
  ForcePrivateFolder(folder);
  return folder;
}

QString RememberedLoginsPath() {
  const QString folder = GetUserAppFolder();
  return folder.isEmpty() ? QString() : folder + FileName;
}

// The early returns before Parse leave the caller's document as it was passed in; once Parse runs,
// the document holds the file's content or is empty.
QList<TRememberedLogin> LoadRememberedLogins(TLoginJson& document) {
  QList<TRememberedLogin> logins;
  const QString path = RememberedLoginsPath();
  if (path.isEmpty()) return logins;
  if (!QFileInfo::exists(path)) {
    // A file left by an older installation beside the program is taken over once.
    const QString old = PathCombine(GetExeFolder(), FileName);
    // Reached only when the target is missing, as QFile::copy does not overwrite. With no old
    // file, or when the copy fails, an empty file is made instead.
    if (!QFileInfo::exists(old) || !QFile::copy(old, path)) {
      QFile created(path);
      if (created.open(QIODevice::WriteOnly)) MakeFilePrivate(path);
      return logins;
    }
  }
  MakeFilePrivate(path);
  if (!document.Parse(ReadFirstLine(path))) return logins;
  for (const TLoginRow& row : document.Logins())
    logins.append(TRememberedLogin{row.user, row.pass, row.companyId, row.companyName});
  return logins;
}

void SaveRememberedLogin(const QString& user, const QString& companyNumber,
                         const QString& scrambledPass, const QString& companyName,
                         bool updateLastLogin) {
  if (user.isEmpty() && scrambledPass.isEmpty()) return;
  const QString path = RememberedLoginsPath();
  if (path.isEmpty()) return;
  TLoginJson document;
  // A file that does not parse is written afresh.
  if (QFileInfo::exists(path)) document.Parse(ReadFirstLine(path));
  document.Remember(
      TLoginRow{QStringLiteral("01"), user, companyNumber, scrambledPass, companyName},
      updateLastLogin);
  // QSaveFile writes to a temporary file and replaces the real one in commit, so a failed write
  // leaves the former logins in place.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  // The scramble keeps nobody out: the file is its owner's alone, before its content goes in.
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  // ReadFirstLine strips this line end again before parsing.
  file.write(document.GetJson().toUtf8() + "\r\n");
  if (file.commit()) MakeFilePrivate(path);
}

// The number is compared as decimal text, so 7 matches a stored "7" but not "007". Rows without a
// password are passed over, and the stored company text is the key that unscrambles the password.
QString GetRememberedPassword(const QList<TRememberedLogin>& logins, const QString& user,
                              qint64 companyNumber) {
  const QString company = QString::number(companyNumber);
  for (const TRememberedLogin& login : logins) {
    if (login.companyId == company && login.user == user && !login.pass.isEmpty())
      return XorDecodeHex(login.pass, login.companyId);
  }
  return QString();
}
