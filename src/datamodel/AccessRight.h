#pragma once
// The logged-in user's rights, evaluated on the client: the user's row, groups and menu packages,
// and the rights rows of the user (option 30) and of the user's groups (option 31), read once
// after the login. Answers for rows are cached on the rows themselves.

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>
#include <vector>

#include "datamodel/DataModelServices.h"
#include "platform/PObject.h"
#include "serverlink/LinkServices.h"

class TJsonValue;
class TTableRowDstAbs;

class TAccessRight : public TPObject, public IAccessRights, public IAdminRole {
public:
  // Reads "user_id" from the global variable list.
  TAccessRight();
  ~TAccessRight() override;

  void LoadCurrentUser() { SetUser(FLoginUserId); }
  // Loads the user row, the groups, the flags and the rights tables.
  void SetUser(qint64 userId);

  bool IsAdmin() const { return FGroup1 || FGroup2; }
  bool IsAdmin() override { return FGroup1 || FGroup2; }
  bool IsAdminOrGroup5() const { return IsAdmin() || FGroup5; }
  bool IsInGroup1() const { return FGroup1; }
  bool CanSeeHistory() const { return IsAdmin() || FHistory; }
  bool IsStaff() const { return FStaff; }
  qint64 GetWorkerId() const { return FWorkerId; }
  qint64 GetUserId() const { return FUserId; }
  QString GetUserLogin() const { return FLogin; }

  // Whether the row may be used; the context may be nullptr.
  bool GetAccess(TTableRowDstAbs* row, TPObject* context) override;
  bool CanRunAction(TTableRowDstAbs* actionRow);
  // Availability and grant, each 0 not set, 1 denied, 2 granted.
  void GetActionState(TTableRowDstAbs* actionRow, quint8& available, quint8& granted);
  bool CanShowMenuItem(TTableRowDstAbs* menuRow) override;
  bool CanUseMenuPack(TTableRowDstAbs* packRow);
  qint64 GetSingleMenuPack() const;
  const QList<qint64>& GetMenuPacks() const { return FMenuPacks; }

  // Installs the rights as the answers of the data model's, the link's and the global state's
  // questions about the user; Uninstall clears them.
  void Install();
  static void Uninstall();
  // The installed rights, or nullptr.
  static TAccessRight* Installed();

  // The kind number (0..9) of a rights constant id.
  static int KindOf(qint64 constantId);
  // 0, 1 or 2 for one rights table (the rows of a selection as members of a node).
  int GetRowRight(TTableRowDstAbs* row, TJsonValue* rights);

private:
  void LoadRights(qint64 optionId, const QString& fieldName, qint64 id);
  void AddGroupRights(qint64 groupId);
  void AddMenuPack(qint64 id);
  int ShortIdRule(TTableRowDstAbs* row, qint64 optionId);
  int GetParamAccess(TTableRowDstAbs* row) const;
  bool GetUserRowAccess(TTableRowDstAbs* row) const;
  bool GetTableRight(TTableRowDstAbs* row, TPObject* context);
  bool CheckWorkerRows(TTableRowDstAbs* row, qint64 optionId);
  int ExplicitActionRight(TTableRowDstAbs* actionRow) const;
  int MatchReference(TTableRowDstAbs* row, qint64 optionId, qint64 rowId);
  int MatchRowOrPath(TTableRowDstAbs* row, qint64 optionId, qint64 rowId);
  int MatchRows(TTableRowDstAbs* row, TJsonValue* rows, bool byPath);
  int MatchUsers(TTableRowDstAbs* row, TJsonValue* users, bool withActUser);
  bool LoadedForLogin() const { return FUserId == FLoginUserId; }

  qint64 FLoginUserId = 0;
  qint64 FUserId = 0;
  qint64 FGroupId = 0;
  qint64 FWorkerId = 0;
  bool FGroup1 = true;
  bool FGroup2 = false;
  bool FGroup3 = false;
  bool FGroup5 = false;
  bool FHistory = false;
  bool FStaff = false;
  QString FLogin;
  TTableRowDstAbs* FUserRow = nullptr;
  QList<qint64> FMenuPacks;
  std::vector<std::unique_ptr<TJsonValue>> FRights;
  // The whole rights tables of users and of groups, read once per SetUser and filtered here.
  std::unique_ptr<TJsonValue> FUserRightsTable;
  std::unique_ptr<TJsonValue> FGroupRightsTable;
};

// The rows' option id (0 without a bound table).
qint64 RowOptionId(TTableRowDstAbs* row);
