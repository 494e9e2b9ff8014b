#pragma once
// What a user adjusts in the windows (the menu package, browse columns and sizes, edit-form
// layouts, report settings, a command's last parameters) is kept on the server per user, as rows
// of the work-station settings table (option 26) whose "value" holds a JSON object only the
// client reads. Saved filter and print conditions are named rows of the saved-settings table
// (option 74). Main thread only; every request blocks under the wait cursor.
//
// A save whose answer fails is reported and the row keeps its previous "value", so the same
// settings are sent again next time instead of being taken as stored.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <memory>
#include <vector>

#include "platform/PObject.h"

class TSysOptionDst;
class TTableDst;
class TTableRowDstAbs;

class TUserConfig : public TPObject {
public:
  // Reads the option definition from the installed descriptor and the user from the installed
  // access rights.
  TUserConfig();
  ~TUserConfig() override;

  static qint64 GetSettingsOptionId() { return 26; }
  static constexpr qint64 BrowseType = 185;
  static constexpr qint64 KeyType = 187;
  static constexpr qint64 MenuType = 188;
  static constexpr qint64 ReportType = 189;

  // The last row of the answer; nothing without the option definition.
  TTableRowDstAbs* SelectRows(const QString& where);
  TTableRowDstAbs* GetMenuSettings();
  TTableRowDstAbs* GetBrowseSettings(qint64 browseId);
  TTableRowDstAbs* GetOptionSettings(qint64 optionId);
  TTableRowDstAbs* GetReportSettings(qint64 reportId);
  TTableRowDstAbs* GetSettingsByKey(const QString& keyColumn, qint64 id);
  TTableRowDstAbs* GetCommandSettings(qint64 type, qint64 commandId);
  // A settings row's "value" as text (an object or array as its JSON); '' without a row.
  static QString GetValueText(TTableRowDstAbs* row);

  void SetMenuSettings(qint64 menuPackId);
  void SetBrowseSettings(const QString& json, qint64 browseId);
  void SetOptionSettings(const QString& json, qint64 optionId);
  void SetReportSettings(const QString& json, qint64 reportId);
  void SetSettingsByKey(const QString& keyColumn, const QString& json, qint64 id);
  void SetCommandSettings(const QString& json, qint64 type, qint64 commandId);

  // Inserts a row without id, else updates it; false (after telling the user) when the server
  // refused.
  bool SaveRow(TTableRowDstAbs* row);

  qint64 GetUserId() const { return FUserId; }

private:
  // Keyed by the key column and the id.
  using TRowCache = QHash<QString, TTableRowDstAbs*>;
  QString WhereFor(qint64 type, const QString& keyColumn, qint64 id) const;
  TTableRowDstAbs* GetCached(TRowCache& cache, qint64 type, const QString& keyColumn, qint64 id);
  std::unique_ptr<TTableRowDstAbs> NewRow(qint64 type, const QString& keyColumn, qint64 id);
  void StoreValue(TRowCache& cache, qint64 type, const QString& keyColumn, const QString& value,
                  qint64 id);
  // Sets "value" and saves; on a refusal the previous text comes back.
  void SaveValue(TTableRowDstAbs* row, const QString& value);

  TSysOptionDst* FOption = nullptr;
  qint64 FUserId = 0;
  qint64 FType = 0;
  std::unique_ptr<TTableDst> FNewRows;
  // Tables whose rows were handed out; they live as long as the configuration.
  std::vector<std::unique_ptr<TTableDst>> FSelected;
  TRowCache FByKey;
  TRowCache FBrowses;
  TRowCache FOptions;
  TRowCache FReports;
};

// Named, saved filter conditions in the saved-settings table.
class TReportConditionConfig : public TPObject {
public:
  TReportConditionConfig();
  ~TReportConditionConfig() override;

  static qint64 GetSavedSettingsOptionId() { return 74; }

  // The last selected row whose "name" equals the name exactly.
  TTableRowDstAbs* FindByName(const QString& where, const QString& name);
  TTableRowDstAbs* FindByFilterCondAndName(qint64 filterCondId, const QString& name);
  void FillRow(const QString& name, const QString& json, bool oneUserOnly,
               const QString& description, const QString& userText, qint64 viewId,
               qint64 filterCondId);
  // As the settings' save; an inserted row takes the id the server gave it.
  bool SaveRow(TTableRowDstAbs* row);
  bool DeleteRow(TTableRowDstAbs* row);

protected:
  std::vector<TTableRowDstAbs*> Select(const QString& where);
  std::unique_ptr<TTableRowDstAbs> NewRow();

  TSysOptionDst* FOption = nullptr;
  std::unique_ptr<TTableDst> FNewRows;
  std::vector<std::unique_ptr<TTableDst>> FSelected;
};

// Saved print conditions of reports, one of them the report's default.
class TPrintReportConditionConfig : public TReportConditionConfig {
public:
  // With an id above 1 and one row selected, that row; else the first row of the name (or,
  // wanting the default, the first default row).
  TTableRowDstAbs* GetDefault(const QString& where, const QString& name, qint64 id,
                              bool wantDefault);
  TTableRowDstAbs* FindPrintCondition(const QString& name, bool wantDefault, qint64 id,
                                      qint64 reportId);
  // Saves (or, with an empty json, deletes) the condition of the report and name.
  void FillPrintRow(const QString& name, bool wantDefault, qint64& id, bool& created,
                    const QString& description, const QString& json, const QString& userText,
                    qint64 reportId);
  // Every other condition of the report that has "default_settings" loses it.
  void ClearOtherDefaults(qint64 rowId, qint64 reportId);
};
