/*
 * Loads and saves per-user settings rows and named filter and print conditions through blocking
 * server orders. A getter builds a where text, selects into a fresh table and returns a pointer to
 * a row in it; the table is parked in FSelected, so the pointer stays valid while the object
 * lives. A setter repeats that lookup, makes a row if none is found, writes "value" and ends in
 * WriteRow, which inserts or updates by the row's id. The option definition and user id are read
 * once, at construction, so the descriptor and access rights must be installed earlier.
 */
#include "datamodel/UserConfig.h"

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DataValue.h"
#include "datamodel/RowCache.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "datamodel/TableRow.h"
#include "platform/PException.h"
#include "serverlink/Answers.h"
#include "serverlink/Links.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

namespace {

const QString ValueKey = QStringLiteral("value");

// Null when no descriptor is installed; the callers then keep a null FOption and select and save
// nothing.
TSysOptionDst* OptionOf(qint64 optionId) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  return descriptor ? descriptor->GetSysOption(optionId) : nullptr;
}

std::unique_ptr<TTableDst> TableOf(TSysOptionDst* option, qint64 optionId) {
  return option ? TTableFactory::CreateBoundTable(optionId) : nullptr;
}

// The member's text; an object or array member (as the server may hand back a JSON column) as
// its JSON.
QString MemberText(TTableRowDstAbs* row, const QString& key) {
  TDataDstAbs* value = row->FindValue(key);
  if (!value) return QString();
  const TJsonKind kind = value->GetKind();
  return kind == TJsonKind::jkObject || kind == TJsonKind::jkArray ? value->GetJson()
                                                                   : value->GetText();
}

// Adds the member to the row when it is missing, so a later FindValue sees what the setters wrote.
TDataDstAbs* Member(TTableRowDstAbs* row, const QString& key) {
  TDataDstAbs* value = row->FindValue(key);
  if (!value) {
    value = row->GetValueForKey(key, false);
    row->AddChild(value);
  }
  return value;
}

void SetMember(TTableRowDstAbs* row, const QString& key, const QString& text) {
  Member(row, key)->SetString(text);
}

void SetNumber(TTableRowDstAbs* row, const QString& key, qint64 number) {
  Member(row, key)->SetInt64(number);
}

// A false flag is written as nothing.
void SetFlag(TTableRowDstAbs* row, const QString& key, bool flag) {
  if (flag)
    SetNumber(row, key, 1);
  else
    SetMember(row, key, QString());
}

// Compares text, so a missing member, an empty one and "0" all read as false; only "1" and "true"
// count as set.
bool MemberFlag(TTableRowDstAbs* row, const QString& key) {
  const QString text = MemberText(row, key);
  return text == QLatin1String("1") || text == QLatin1String("true");
}

// Throws instead of returning null, which lets callers dereference the result directly.
TPortSender* MainLink() {
  TPortSender* link = GetMainPortSender();
  if (!link) throw PException(QStringLiteral("Brak połączenia z serwerem."));
  return link;
}

// One insert (row without id) or update; the answer is checked, a refusal reported. An inserted
// row takes its new id when asked to.
bool WriteRow(TTableRowDstAbs* row, qint64 optionId, bool takeNewId) {
  TDBAnswer answer;
  if (row->GetRowId() == 0)
    MainLink()->SendOrderAndWait(TInsertRowOrder::CreateFor(row->GetInsertJson(), optionId),
                                 &answer, true);
  else
    MainLink()->SendOrderAndWait(TUpdateRowOrder::CreateFor(row->GetUpdateJson(), optionId),
                                 &answer, true);
  if (!answer.success) {
    answer.ReportFailure();
    return false;
  }
  // The id must still be 0 here, so an update keeps the id it has. Without the new id, saving the
  // same row object again would insert it a second time.
  if (takeNewId && row->GetRowId() == 0 && answer.rowId != 0) row->SetRowId(answer.rowId);
  return true;
}

QString Braced(const QString& json) { return u'{' + json + u'}'; }

}  // namespace

// --- TUserConfig -------------------------------------------------------------------------------

TUserConfig::TUserConfig()
    : FOption(OptionOf(GetSettingsOptionId())), FNewRows(TableOf(FOption, GetSettingsOptionId())) {
  if (TAccessRight* rights = TAccessRight::Installed()) FUserId = rights->GetUserId();
}

// Defined here because the header only forward-declares TTableDst, and destroying the unique_ptr
// members needs the complete type.
TUserConfig::~TUserConfig() = default;

TTableRowDstAbs* TUserConfig::SelectRows(const QString& where) {
  if (!FOption) return nullptr;
  std::unique_ptr<TTableDst> table = TableOf(FOption, GetSettingsOptionId());
  if (!table) return nullptr;
  SendSelectOrder(TSelectFromOrder::CreateForOptionId(GetSettingsOptionId(), false, nullptr, where,
                                                      QString(), 0),
                  table.get(), false);
  const int count = table->GetRowCount();
  if (count == 0) return nullptr;
  // The last row wins when several match: with 3 rows, index 2 is returned.
  TTableRowDstAbs* row = table->GetRow(count - 1);
  // Moving the unique_ptr leaves the table where it is in memory, so the row pointer taken above
  // stays good. An empty answer returned earlier, and its table is freed at once.
  FSelected.push_back(std::move(table));
  return row;
}

// For user 7, type 185, key column id_sys_browse and id 12 this gives "( id_sys_user = 7 ) and (
// id_set_workstation_type = 185 ) and ( id_sys_browse = 12 )". An empty key column drops the last
// part, and the id is then ignored.
QString TUserConfig::WhereFor(qint64 type, const QString& keyColumn, qint64 id) const {
  QString where = QStringLiteral("( id_sys_user = ") + QString::number(FUserId) +
                  QStringLiteral(" ) and ( id_set_workstation_type = ") + QString::number(type) +
                  QStringLiteral(" )");
  if (!keyColumn.isEmpty())
    where += QStringLiteral(" and ( ") + keyColumn + QStringLiteral(" = ") + QString::number(id) +
             QStringLiteral(" )");
  return where;
}

// The cache key holds the column and id but not the type, e.g. "id_sys_browse:12". That works
// because each cache is used with one fixed type; sharing a cache between types would mix up their
// rows.
TTableRowDstAbs* TUserConfig::GetCached(TRowCache& cache, qint64 type, const QString& keyColumn,
                                        qint64 id) {
  FType = type;
  const QString cacheKey = keyColumn + u':' + QString::number(id);
  if (TTableRowDstAbs* row = cache.value(cacheKey)) return row;
  TTableRowDstAbs* row = SelectRows(WhereFor(type, keyColumn, id));
  // Only found rows are remembered, so a miss asks the server again on the next call. The pointer
  // stays valid because SelectRows keeps its table.
  if (row) cache.insert(cacheKey, row);
  return row;
}

// Not cached: each call sends a select and returns a row of a new table, separate from rows
// returned earlier.
TTableRowDstAbs* TUserConfig::GetMenuSettings() {
  FType = MenuType;
  return SelectRows(WhereFor(MenuType, QString(), 0));
}

TTableRowDstAbs* TUserConfig::GetBrowseSettings(qint64 browseId) {
  return GetCached(FBrowses, BrowseType, QStringLiteral("id_sys_browse"), browseId);
}

// Shares BrowseType with the browse settings; the key column in the where text tells the two
// apart.
TTableRowDstAbs* TUserConfig::GetOptionSettings(qint64 optionId) {
  return GetCached(FOptions, BrowseType, QStringLiteral("id_sys_option"), optionId);
}

TTableRowDstAbs* TUserConfig::GetReportSettings(qint64 reportId) {
  return GetCached(FReports, ReportType, QStringLiteral("id_sys_report"), reportId);
}

TTableRowDstAbs* TUserConfig::GetSettingsByKey(const QString& keyColumn, qint64 id) {
  return GetCached(FByKey, KeyType, keyColumn, id);
}

QString TUserConfig::GetValueText(TTableRowDstAbs* row) {
  return row ? MemberText(row, ValueKey) : QString();
}

// The type comes from the caller, so the result is not put in a cache whose key leaves the type
// out.
TTableRowDstAbs* TUserConfig::GetCommandSettings(qint64 type, qint64 commandId) {
  FType = type;
  return SelectRows(WhereFor(type, QStringLiteral("id_sys_command"), commandId));
}

// Fills in the same user, type and key that WhereFor filters on, so the inserted row can be found
// by the next select. FNewRows must exist, which is why the setters return early without FOption.
std::unique_ptr<TTableRowDstAbs> TUserConfig::NewRow(qint64 type, const QString& keyColumn,
                                                     qint64 id) {
  std::unique_ptr<TTableRowDstAbs> row = FNewRows->CreateNewRow();
  SetNumber(row.get(), QStringLiteral("id_sys_user"), FUserId);
  if (!keyColumn.isEmpty()) SetNumber(row.get(), keyColumn, id);
  SetNumber(row.get(), QStringLiteral("id_sys_const_list-set_workstation_type"), type);
  return row;
}

void TUserConfig::SaveValue(TTableRowDstAbs* row, const QString& value) {
  // Read before the overwrite. A cached row that kept a refused text would look already stored to
  // StoreValue, and the next save would be skipped.
  const QString previous = MemberText(row, ValueKey);
  SetMember(row, ValueKey, value);
  if (!SaveRow(row)) SetMember(row, ValueKey, previous);
}

void TUserConfig::StoreValue(TRowCache& cache, qint64 type, const QString& keyColumn,
                             const QString& value, qint64 id) {
  if (!FOption) return;
  TTableRowDstAbs* row = GetCached(cache, type, keyColumn, id);
  // A new row is not cached: the next save selects it from the server again.
  std::unique_ptr<TTableRowDstAbs> made;
  if (!row) {
    made = NewRow(type, keyColumn, id);
    row = made.get();
  }
  // Unchanged settings cost no write order. The comparison is on exact text, so a different member
  // order or spacing counts as a change.
  if (MemberText(row, ValueKey) == value) return;
  SaveValue(row, value);
}

void TUserConfig::SetMenuSettings(qint64 menuPackId) {
  if (!FOption) return;
  TTableRowDstAbs* row = GetMenuSettings();
  std::unique_ptr<TTableRowDstAbs> made;
  if (!row) {
    made = NewRow(MenuType, QString(), 0);
    row = made.get();
  }
  const QString previous = MemberText(row, ValueKey);
  // The menu package is stored as a bare number, not as a braced object, so this setter does its
  // own write and restore instead of calling SaveValue.
  SetNumber(row, ValueKey, menuPackId);
  if (!SaveRow(row)) SetMember(row, ValueKey, previous);
}

// The json argument is the inside of an object without its braces: "a":1 is stored as {"a":1}, and
// an empty text as {}. The option, report and command setters expect the same form.
void TUserConfig::SetBrowseSettings(const QString& json, qint64 browseId) {
  StoreValue(FBrowses, BrowseType, QStringLiteral("id_sys_browse"), Braced(json), browseId);
}

void TUserConfig::SetOptionSettings(const QString& json, qint64 optionId) {
  StoreValue(FOptions, BrowseType, QStringLiteral("id_sys_option"), Braced(json), optionId);
}

void TUserConfig::SetReportSettings(const QString& json, qint64 reportId) {
  StoreValue(FReports, ReportType, QStringLiteral("id_sys_report"), Braced(json), reportId);
}

void TUserConfig::SetSettingsByKey(const QString& keyColumn, const QString& json, qint64 id) {
  // Accepts both forms: a text already starting with a brace is stored as it is, since wrapping it
  // again would give invalid JSON.
  StoreValue(FByKey, KeyType, keyColumn, json.startsWith(u'{') ? json : Braced(json), id);
}

void TUserConfig::SetCommandSettings(const QString& json, qint64 type, qint64 commandId) {
  if (!FOption) return;
  TTableRowDstAbs* row = GetCommandSettings(type, commandId);
  std::unique_ptr<TTableRowDstAbs> made;
  if (!row) {
    made = NewRow(type, QStringLiteral("id_sys_command"), commandId);
    row = made.get();
  }
  SaveValue(row, Braced(json));
}

bool TUserConfig::SaveRow(TTableRowDstAbs* row) {
  // The server's new id is not taken over: rows made by the setters here are dropped right after
  // the save.
  return row && WriteRow(row, GetSettingsOptionId(), false);
}

// --- TReportConditionConfig --------------------------------------------------------------------

TReportConditionConfig::TReportConditionConfig()
    : FOption(OptionOf(GetSavedSettingsOptionId())),
      FNewRows(TableOf(FOption, GetSavedSettingsOptionId())) {}

TReportConditionConfig::~TReportConditionConfig() = default;

// Returns every matching row, in table order, or an empty vector without the option definition.
// Each call with results adds a table to FSelected, so rows from earlier calls stay valid, but the
// same record selected twice gives two independent row objects.
std::vector<TTableRowDstAbs*> TReportConditionConfig::Select(const QString& where) {
  std::vector<TTableRowDstAbs*> rows;
  std::unique_ptr<TTableDst> table = TableOf(FOption, GetSavedSettingsOptionId());
  if (!table) return rows;
  SendSelectOrder(TSelectFromOrder::CreateForOptionId(GetSavedSettingsOptionId(), false, nullptr,
                                                      where, QString(), 0),
                  table.get(), false);
  for (int i = 0; i < table->GetRowCount(); ++i) rows.push_back(table->GetRow(i));
  if (!rows.empty()) FSelected.push_back(std::move(table));
  return rows;
}

std::unique_ptr<TTableRowDstAbs> TReportConditionConfig::NewRow() {
  return FNewRows ? FNewRows->CreateNewRow() : nullptr;
}

// The name is compared here and not in the where text. The loop runs on after a match, so a later
// row of the same name replaces an earlier one.
TTableRowDstAbs* TReportConditionConfig::FindByName(const QString& where, const QString& name) {
  TTableRowDstAbs* found = nullptr;
  for (TTableRowDstAbs* row : Select(where))
    if (MemberText(row, QStringLiteral("name")) == name) found = row;
  return found;
}

TTableRowDstAbs* TReportConditionConfig::FindByFilterCondAndName(qint64 filterCondId,
                                                                 const QString& name) {
  return FindByName(QStringLiteral("( id_sys_filtrer_cond = ") + QString::number(filterCondId) +
                        QStringLiteral(" )"),
                    name);
}

void TReportConditionConfig::FillRow(const QString& name, const QString& json, bool oneUserOnly,
                                     const QString& description, const QString& userText,
                                     qint64 viewId, qint64 filterCondId) {
  if (!FOption) return;
  TTableRowDstAbs* row = FindByFilterCondAndName(filterCondId, name);
  std::unique_ptr<TTableRowDstAbs> made;
  // Description, view, owner and the one-user flag are written only when the row is made. Saving
  // again under an existing name replaces just "value".
  if (!row) {
    made = NewRow();
    row = made.get();
    SetNumber(row, QStringLiteral("id_sys_filtrer_cond"), filterCondId);
    SetNumber(row, QStringLiteral("id_sys_view"), viewId);
    SetMember(row, QStringLiteral("name"), name);
    SetMember(row, QStringLiteral("description"), description);
    SetFlag(row, QStringLiteral("one_user_only"), oneUserOnly);
    if (!oneUserOnly) SetMember(row, QStringLiteral("id_sys_user"), userText);
  }
  const QString previous = MemberText(row, ValueKey);
  SetMember(row, ValueKey, Braced(json));
  if (!SaveRow(row)) SetMember(row, ValueKey, previous);
}

bool TReportConditionConfig::SaveRow(TTableRowDstAbs* row) {
  return row && WriteRow(row, GetSavedSettingsOptionId(), true);
}

bool TReportConditionConfig::DeleteRow(TTableRowDstAbs* row) {
  // A row without an id was not stored on the server, so there is nothing to delete and this
  // counts as success without a request.
  if (!row || row->GetRowId() == 0) return true;
  TAnswer answer;
  MainLink()->SendOrderAndWait(
      TDeleteRowOrder::CreateFor(row->GetKeyJson(), GetSavedSettingsOptionId()), &answer, true);
  if (answer.success) return true;
  answer.ReportFailure();
  return false;
}

// --- TPrintReportConditionConfig ---------------------------------------------------------------

TTableRowDstAbs* TPrintReportConditionConfig::GetDefault(const QString& where, const QString& name,
                                                         qint64 id, bool wantDefault) {
  const std::vector<TTableRowDstAbs*> rows = Select(where);
  // A single row selected by id is taken whatever its name or default flag. With id 0 or 1 the row
  // still has to match by flag or name.
  if (id > 1 && rows.size() == 1) return rows.front();
  for (TTableRowDstAbs* row : rows) {
    if (wantDefault ? MemberFlag(row, QStringLiteral("default_settings"))
                    : MemberText(row, QStringLiteral("name")) == name)
      return row;
  }
  return nullptr;
}

TTableRowDstAbs* TPrintReportConditionConfig::FindPrintCondition(const QString& name,
                                                                 bool wantDefault, qint64 id,
                                                                 qint64 reportId) {
  // A non-zero id selects that one record and ignores the report; id 0 selects all conditions of
  // the report for GetDefault to choose from.
  const QString where =
      id != 0
          ? QStringLiteral("( id = ") + QString::number(id) + QStringLiteral(" )")
          : QStringLiteral("( id_sys_report = ") + QString::number(reportId) + QStringLiteral(" )");
  return GetDefault(where, name, id, wantDefault);
}

void TPrintReportConditionConfig::FillPrintRow(const QString& name, bool wantDefault, qint64& id,
                                               bool& created, const QString& description,
                                               const QString& json, const QString& userText,
                                               qint64 reportId) {
  created = false;
  if (!FOption) return;
  TTableRowDstAbs* row = FindPrintCondition(name, wantDefault, id, reportId);
  // A row found by id or by its default flag may carry another name. It is let go so that saving
  // under a new name makes a new condition instead of overwriting that one; spaces around the
  // names do not count.
  if (row && MemberText(row, QStringLiteral("name")).trimmed() != name.trimmed()) row = nullptr;
  std::unique_ptr<TTableRowDstAbs> made;
  if (!row) {
    made = NewRow();
    row = made.get();
    SetNumber(row, QStringLiteral("id_sys_report"), reportId);
    SetMember(row, QStringLiteral("name"), name);
    SetMember(row, QStringLiteral("id_sys_user"), userText);
    created = true;
  }
  const QString previous = MemberText(row, ValueKey);
  SetMember(row, ValueKey, Braced(json));
  SetFlag(row, QStringLiteral("default_settings"), wantDefault);
  SetMember(row, QStringLiteral("description"), description);
  // Tests the raw json because the braced text is never empty. A freshly made row has no id, so
  // DeleteRow accepts it without a request.
  if (!json.isEmpty()) {
    if (!SaveRow(row)) {
      SetMember(row, ValueKey, previous);
      return;
    }
    // SaveRow has put the server's id into an inserted row by now. ClearOtherDefaults needs it to
    // leave this row alone.
    id = row->GetRowId();
    if (wantDefault) ClearOtherDefaults(id, reportId);
  } else if (DeleteRow(row)) {
    id = 0;
  }
}

void TPrintReportConditionConfig::ClearOtherDefaults(qint64 rowId, qint64 reportId) {
  // Selects the rows anew, so the row just saved appears as a different object and is recognised
  // by its id, not by its pointer.
  for (TTableRowDstAbs* row : Select(QStringLiteral("( id_sys_report = ") +
                                     QString::number(reportId) + QStringLiteral(" )"))) {
    if (row->GetRowId() == rowId || !row->FindValue(QStringLiteral("default_settings"))) continue;
    SetFlag(row, QStringLiteral("default_settings"), false);
    if (!SaveRow(row)) SetFlag(row, QStringLiteral("default_settings"), true);
  }
}
