/*
 * Loads the database's dictionary (fields, complex domains, options, actions, commands) from the
 * server and then answers look-ups, table requests and single-row requests from it.
 * LoadSystemTables runs the load in a fixed order, because each table is read against definitions
 * that the tables before it supply. GetTable then chooses between a newly fetched table and the
 * kept one in FLoadedTables, as MustFetchTable and the work context decide. GetRow tries a kept
 * table first and falls back to FGlobalRowCache, which reads rows by id. Definitions, tables and
 * values point at each other with plain pointers, so provisional definitions are freed only after
 * everything bound to them has moved, and the destructor frees its members in a set order.
 */
#include "datamodel/DataBaseDst.h"

#include <QtCore/QStringList>
#include <memory>

#include "datamodel/AccessRight.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/FieldDst.h"
#include "datamodel/RowCache.h"
#include "datamodel/SharedValues.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableFactory.h"
#include "datamodel/Translation.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "foundation/Services.h"
#include "foundation/libGlobalType.h"
#include "foundation/libMessages.h"
#include "platform/PException.h"
#include "serverlink/LinkServices.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

namespace {

// True only while the destructor frees the row caches and the kept tables. It is set back to false
// at the end, so a descriptor made later does not start out as closing.
bool GClosing = false;

// A static inside the function is made at first use, so the text does not depend on the order in
// which globals are set up. The setter assigns through the returned reference.
QString& SavedSettingsText() {
  static QString text;
  return text;
}

// The fields of the field table as the first select of "sys_field" gives them: each member a
// field row whose id is its key. They stand in for the field table's own fields while it is
// read, so they live until the dictionary is rebound.
class TTempFieldList : public TJsonValue {
public:
  // The member's key becomes the row id: key "15" gives a field with id 15. A key that is no
  // number gives id 0, which is what toLongLong answers on failure.
  TJsonValue* CreateChild(const QString& key) override {
    auto* field = PNew<TFieldDst>();
    field->SetRowId(key.toLongLong());
    return field;
  }
  // Answers nullptr for an item that is not a field row, so callers check before use.
  TFieldDst* GetField(int index) const { return dynamic_cast<TFieldDst*>(GetItem(index)); }
};

// A missing option gives nullptr as a missing field does, so RebindValues needs no checks of its
// own for either definition.
TFieldDstAbs* OwnField(TSysOptionDst* option, const char* name) {
  return option ? option->FindOptionField(QLatin1String(name)) : nullptr;
}

// Values bound to the provisional definition's own fields move to the real definition's; for
// the field table also the values bound to the stand-in fields, each to the field row of its id.
void RebindValues(TTableDst* table, TSysOptionDst* provisional, TSysOptionDst* real,
                  TSysFieldDstTable* fieldTable) {
  // Looked up once, before the loop. An old field that does not exist is nullptr and matches no
  // value, since values without a field are skipped first.
  TFieldDstAbs* oldId = OwnField(provisional, "id");
  TFieldDstAbs* oldStatus = OwnField(provisional, "_sys_row_status");
  TFieldDstAbs* newId = OwnField(real, "id");
  TFieldDstAbs* newStatus = OwnField(real, "_sys_row_status");
  TFieldDst* defaultField = GetDefaultField();
  const int rows = table->GetRowCount();
  for (int r = 0; r < rows; ++r) {
    TTableRowDstAbs* row = table->GetRow(r);
    if (!row) continue;
    const int values = row->GetValueCount();
    for (int v = 0; v < values; ++v) {
      TDataDstAbs* value = row->GetValue(v);
      TFieldDstAbs* field = value ? value->GetField() : nullptr;
      // Values on the default field need no move: that field belongs to neither definition and
      // outlives the provisional one.
      if (!field || field == defaultField) continue;
      TFieldDstAbs* target = nullptr;
      // Fields are compared by address, not by id, so only values bound to the provisional
      // definition's own objects match here.
      if (field == oldId)
        target = newId;
      else if (field == oldStatus)
        target = newStatus;
      else if (fieldTable)
        target = fieldTable->FindFieldById(field->GetRowId());
      else
        continue;
      // Without a counterpart in the real definition the value goes to the default field. Leaving
      // it where it was would keep a pointer to a field that is freed soon after.
      value->BindField(target ? target : defaultField);
    }
  }
}

// A member the row lacks counts as empty, the same as one holding an empty text. The row itself
// must not be nullptr.
bool IsEmptyText(TTableRowDstAbs* row, const char* name) {
  TJsonValue* member = row->FindChild(QLatin1String(name));
  return !member || member->GetString().isEmpty();
}

}  // namespace

// --- process-wide ------------------------------------------------------------------------------

bool IsDataBaseClosing() { return GClosing; }

QString GetSavedSettingsConditionText() { return SavedSettingsText(); }

// GetTableByCondition puts this text in place of the condition of a report settings request. A
// text of blanks alone switches that off.
void SetSavedSettingsConditionText(const QString& text) { SavedSettingsText() = text; }

// No context means no conditions. A true answer makes GetTable fetch even where a kept table would
// do.
bool WorkContextAsksFreshData(TWorkContextAbs* workContext) {
  return workContext && workContext->HasConditions();
}

// Three cases stay apart: an empty key for a context without conditions, the context's own key,
// and "^" where there are conditions but their key is empty. Without the "^" the last case would
// look like the first.
QString WorkContextKey(TWorkContextAbs* workContext) {
  if (!WorkContextAsksFreshData(workContext)) return QString();
  const QString key = workContext->GetConditionKey();
  return key.isEmpty() ? QStringLiteral("^") : key;
}

// The act option's pivot by a date grain, under the key the context writes it.
bool WorkContextHasGainType(TWorkContextAbs* workContext) {
  // Each step hands nullptr on to the next, so a context without "act_option" or "pivot" simply
  // answers false. An empty "grain_type" does too.
  TJsonValue* context = workContext ? workContext->GetContextJson() : nullptr;
  TJsonValue* option = context ? context->FindChild(QStringLiteral("act_option")) : nullptr;
  TJsonValue* pivot = option ? option->FindChild(QStringLiteral("pivot")) : nullptr;
  return pivot && !pivot->GetChildString(QStringLiteral("grain_type")).isEmpty();
}

// The default answer is no for every model, which leaves IsDynamicData to go on to the work
// context.
bool IDataModelFilters::HasPivotSettings(TPObject*) { return false; }

// The answer stays the descriptor's: it is held in FOrderInfos and goes with it. Without a
// descriptor there is no option to find.
const IOrderOption* TDataBaseLinkAnswers::FindOption(qint64 optionId) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  return descriptor ? descriptor->OrderInfo(optionId) : nullptr;
}

QString TDataBaseLinkAnswers::UserLogin() {
  TAccessRight* rights = TAccessRight::Installed();
  return rights ? rights->GetUserLogin() : QString();
}

// No value means the option is unknown, which a caller can tell from a known option with the
// default cache type.
std::optional<TCacheType> TDataBaseLinkAnswers::OptionCacheType(qint64 optionId) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TSysOptionDst* option = descriptor ? descriptor->GetSysOption(optionId) : nullptr;
  if (!option) return std::nullopt;
  return option->GetCacheType();
}

// --- TOptionOrderInfo --------------------------------------------------------------------------

qint64 TOptionOrderInfo::GetOrderOptionId() const { return FOption ? FOption->GetRowId() : 0; }

// An info without an option gives neutral answers here and in the methods around it: an empty
// text, 0 or false.
QString TOptionOrderInfo::GetOrderTableName() const {
  return FOption ? FOption->GetOptionName() : QString();
}

bool TOptionOrderInfo::IsNeverCached() const {
  return FOption && FOption->GetCacheType() == TCacheType::ctNever;
}

qint64 TOptionOrderInfo::GetOrderOptionType() const {
  return FOption ? FOption->GetOptionType() : 0;
}

QString TOptionOrderInfo::GetOrderOptionTitle() const {
  return FOption ? FOption->GetTitle() : QString();
}

// --- TTableDataList ----------------------------------------------------------------------------

TTableDst* TTableDataList::FindTable(qint64 optionId, qint64 viewId) const {
  // Both ids must match, so each view of an option has its own kept table. The whole list is
  // walked without stopping, so of two tables with the same ids the one added last is returned.
  TTableDst* found = nullptr;
  for (TTableDst* table : *this) {
    if (table->GetOptionId() == optionId && table->GetViewId() == viewId) found = table;
  }
  return found;
}

TTableDst* TTableDataList::GetTable(TWorkContextAbs* workContext, TJsonValue* params, qint64 viewId,
                                    qint64 optionId) {
  // Option id 0 stands for no option and gives no table.
  if (optionId == 0) return nullptr;
  if (TTableDst* table = FindTable(optionId, viewId)) {
    // A kept table without rows is selected again at each request, so rows made since it was first
    // read turn up. For a table that really is empty this costs one select per request. The
    // context and the parameters play no part for a table already in the list.
    if (table->GetRowCount() == 0 && table->GetSysOption())
      SendOptionSelect(table->GetSysOption(), false, nullptr, QString(), QString(), viewId, table,
                       false);
    return table;
  }
  std::unique_ptr<TTableDst> made =
      TTableFactory::CreateLoadedTable(workContext, params, viewId, optionId);
  // Nothing is added to the list on failure, so the next request tries to make the table again.
  if (!made) return nullptr;
  // The plain pointer is taken before the move, which leaves `made` empty. From then on the list
  // holds the table and the caller only borrows it.
  TTableDst* table = made.get();
  Add(std::move(made));
  TSysOptionDst* option = table->GetSysOption();
  // Tells administrators that a table marked as never cached has just been read and kept in full.
  // The table is returned all the same.
  if (option && option->GetCacheType() == TCacheType::ctNever && IsAdminUser())
    ShowInfo(QStringLiteral("INFORMACJA DLA PROGRAMISTY: Odczyt wszystkich danych z tabeli: ") +
             option->GetTitle() + QLatin1Char('.'));
  return table;
}

// --- TDataBaseDst: life ------------------------------------------------------------------------

TDataBaseDst::TDataBaseDst() = default;

// The instance is set last, so code that asks for the descriptor through Instance() finds it with
// its lists, caches and helper fields already made.
void TDataBaseDst::AfterConstruction() {
  TDataBaseDstAbs::AfterConstruction();
  FLoadedTables = PMake<TTableDataList>();
  FOwnedTables = PMake<TPObjectListOf<TTableDst>>(true);
  FDefinitionRowCache = PMake<TCacheRowTable>();
  FGlobalRowCache = PMake<TCacheRowTable>();
  CreateHelperFields();
  TDataBaseDstAbs::SetInstance(this);
}

TDataBaseDst::~TDataBaseDst() {
  // The translation tables and the system tables that were fetched rather than kept go first,
  // with their copies of the definition, while the dictionary they point into still stands.
  try {
    // An exception that left a destructor would end the program, hence the catch around this call.
    GetTranslation()->Clear();
  } catch (...) {
    // The rest is freed whatever the translations did.
  }
  FOwnedTables.reset();
  // Set only after the owned tables are gone, so IsDataBaseClosing is still false while those are
  // freed.
  GClosing = true;
  // Withdrawn only if it is still this object, so another descriptor installed in the meantime
  // stays in place. After this line the row caches are freed with this descriptor no longer
  // reachable.
  if (TDataBaseDstAbs::Instance() == this) TDataBaseDstAbs::SetInstance(nullptr);
  FDefinitionRowCache.reset();
  FGlobalRowCache.reset();
  // The field, domain and option tables are among these, so nothing below this line may look up a
  // field or an option.
  FLoadedTables.reset();
  FDefaultComplexDomain.reset();
  FHelperFields.clear();
  FOrderInfos.clear();
  GClosing = false;
}

// Answers nullptr both when nothing is installed and when the installed descriptor is of another
// class.
TDataBaseDst* TDataBaseDst::Instance() {
  return dynamic_cast<TDataBaseDst*>(TDataBaseDstAbs::Instance());
}

// Makes fields that have no row in the field table. The lambda stores each one under its name and
// hands back its definition, so that the caller can fill in more of it.
void TDataBaseDst::CreateHelperFields() {
  auto make = [this](const QString& name, const QString& domainKey, const QString& title) {
    std::unique_ptr<TFieldDst> field = PMake<TFieldDst>();
    // All helper fields share the id -1, so they can only be told apart by name, through
    // GetHelperField.
    field->SetRowId(-1);
    TDataDefinition* definition = field->GetFieldDefinition();
    definition->Name = name;
    definition->Domain = FindFieldDomain(domainKey);
    definition->SetTitle(title);
    definition->ClientNotEdit = true;
    // Only the pointer moves into the map, not the field itself, so `definition` stays valid after
    // this line.
    FHelperFields[name] = std::move(field);
    return definition;
  };
  TDataDefinition* level = make(QStringLiteral("id_sys_const_list-report_row_state"),
                                QStringLiteral("9"), QStringLiteral("Poziom"));
  level->ConstListId = 190;
  level->RelatedOptionId = TSysOptionDstTable::GetSysConstItemTableId();
  level->LookupOptionId = TSysOptionDstTable::GetSysConstItemTableId();
  level->LookControl = true;
  level->Hidden = true;
  make(QStringLiteral("order_no"), QStringLiteral("8"), QStringLiteral("Lp"));
}

// Makes the info at the first request for an option and hands out the same one afterwards. An
// unknown option leaves no entry in the map.
const IOrderOption* TDataBaseDst::OrderInfo(qint64 optionId) {
  TSysOptionDst* option = GetSysOption(optionId);
  if (!option) return nullptr;
  std::unique_ptr<TOptionOrderInfo>& info = FOrderInfos[optionId];
  // The info is made anew when the id now leads to another option object, since the old one points
  // at the earlier object. A pointer handed out before that is no longer valid then.
  if (!info || info->GetOption() != option) info = std::make_unique<TOptionOrderInfo>(option);
  return info.get();
}

// --- loading -----------------------------------------------------------------------------------

void TDataBaseDst::LoadDictionaryTables() {
  // 1. The field table, read first against stand-in fields.
  std::unique_ptr<TTempFieldList> tempFields = PMake<TTempFieldList>();
  // The list's CreateChild turns each arriving member into a field row, so the result can be
  // walked with GetField.
  SendSelectOrder(TSelectFromOrder::CreateForFieldTable(), tempFields.get(), false);
  std::unique_ptr<TSysOptionDst> fieldDefinition = PMake<TSysOptionDst>();
  fieldDefinition->SetRowId(TSysOptionDstTable::GetSysFieldTableId());
  // Only the fields that belong to the field table itself are picked out. They are what its own
  // rows are read with in the second select.
  for (int i = 0; i < tempFields->Count(); ++i) {
    TFieldDst* field = tempFields->GetField(i);
    if (field && field->GetOptionId() == TSysOptionDstTable::GetSysFieldTableId())
      fieldDefinition->GetFieldList()->Add(field);
  }
  FFieldTable = PNew<TSysFieldDstTable>();
  FLoadedTables->Add(FFieldTable);
  FFieldTable->SetSysOption(fieldDefinition.get());
  SendSelectOrder(TSelectFromOrder::CreateForFieldTable(), FFieldTable, false);
  // The definition a dictionary table is read against until its own row is known.
  auto provisional = [this](qint64 optionId) {
    // Takes its fields from FFieldTable, so it works only once the field table has been read. The
    // id is set first, since CollectOptionFields gets nothing but the definition to tell which
    // option it is for.
    std::unique_ptr<TSysOptionDst> definition = PMake<TSysOptionDst>();
    definition->SetRowId(optionId);
    FFieldTable->CollectOptionFields(definition.get());
    return definition;
  };

  // 2. Complex domains, with domain 12 standing in while their own rows are read.
  std::unique_ptr<TSysOptionDst> domainDefinition =
      provisional(TSysOptionDstTable::GetSysTableDomainTableId());
  auto* domainTable = PNew<TSysComplexDomainDstTable>();
  FLoadedTables->Add(domainTable);
  domainTable->SetSysOption(domainDefinition.get());
  // While the domain rows are read, GetDefaultComplexDomain(12) hands out this object, because
  // FComplexDomainTable is not set yet and GetComplexDomain finds nothing.
  FDefaultComplexDomain = PMake<TSysComplexDomainDstData>();
  FDefaultComplexDomain->SetRowId(12);
  FFieldTable->CollectDomainFields(FDefaultComplexDomain.get());
  FDefaultComplexDomain->SetTable(domainTable);
  SendSelectOrder(TSelectFromOrder::CreateForTableDomainTable(), domainTable, false);
  FComplexDomainTable = domainTable;
  FDefaultComplexDomain->SetRowId(-12);
  TSysComplexDomainDstData* domain12 = GetComplexDomain(12);
  for (int r = 0; r < domainTable->GetRowCount(); ++r) {
    TTableRowDstAbs* row = domainTable->GetRow(r);
    for (int v = 0; row && v < row->GetValueCount(); ++v) {
      auto* tableValue = dynamic_cast<TTableDst*>(row->GetValue(v));
      if (tableValue && tableValue->GetSysOption() == FDefaultComplexDomain.get())
        tableValue->SetSysOption(domain12);
    }
  }
  // From here GetDefaultComplexDomain(12) answers nullptr.
  FDefaultComplexDomain.reset();
  for (int r = 0; r < domainTable->GetRowCount(); ++r)
    FFieldTable->CollectDomainFields(dynamic_cast<TSysOptionDst*>(domainTable->GetRow(r)));

  // 3. Options.
  std::unique_ptr<TSysOptionDst> optionDefinition =
      provisional(TSysOptionDstTable::GetSysOptionTableId());
  auto* optionTable = PNew<TSysOptionDstTable>();
  FLoadedTables->Add(optionTable);
  optionTable->SetSysOption(optionDefinition.get());
  SendSelectOrder(TSelectFromOrder::CreateForOptionTable(), optionTable, false);
  // Set only after the select, so GetSysOption answers nullptr for every id while the options are
  // being read. Step 4 needs it and therefore comes after.
  FOptionTable = optionTable;

  // 4. Each of the three tables bound to its own row, its values moved over, the provisional
  // definition freed.
  auto bindToOwnRow = [this](TTableDst* table, std::unique_ptr<TSysOptionDst>& provisional,
                             TSysFieldDstTable* standIns) {
    // The order matters: the real definition must have its fields before RebindValues looks for
    // "id" and "_sys_row_status" in it, and the provisional one may go only when the table and its
    // values have left it.
    TSysOptionDst* real = GetSysOption(provisional->GetRowId());
    table->SetSysOption(real);
    FFieldTable->CollectOptionFields(real);
    RebindValues(table, provisional.get(), real, standIns);
    provisional.reset();
  };
  bindToOwnRow(FFieldTable, fieldDefinition, FFieldTable);
  bindToOwnRow(domainTable, domainDefinition, nullptr);
  bindToOwnRow(optionTable, optionDefinition, nullptr);

  // 5. Every other option gets its fields.
  for (int r = 0; r < optionTable->GetRowCount(); ++r) {
    auto* option = dynamic_cast<TSysOptionDst*>(optionTable->GetRow(r));
    if (!option) continue;
    const qint64 id = option->GetRowId();
    // These three got their fields in bindToOwnRow and are not to collect them a second time.
    if (id == TSysOptionDstTable::GetSysOptionTableId() ||
        id == TSysOptionDstTable::GetSysFieldTableId() ||
        id == TSysOptionDstTable::GetSysTableDomainTableId())
      continue;
    FFieldTable->CollectOptionFields(option);
  }
}

// Runs after every option has its fields and before the actions and commands are selected, so
// those two are read with the system columns already in their definitions.
void TDataBaseDst::AddOptionSystemColumns() {
  if (!FOptionTable) return;
  for (int r = 0; r < FOptionTable->GetRowCount(); ++r) {
    if (auto* option = dynamic_cast<TSysOptionDst*>(FOptionTable->GetRow(r)))
      option->AddSystemColumns();
  }
}

void TDataBaseDst::PrepareFields() {
  // The try surrounds the whole loop: the first field that throws ends it, and the fields after it
  // keep their look-up options unresolved. The user is told and loading goes on.
  try {
    for (int r = 0; r < FFieldTable->GetRowCount(); ++r) {
      if (TFieldDst* field = FFieldTable->GetField(r)) field->ResolveLookupOption();
    }
  } catch (...) {
    ShowInfo(QStringLiteral("Nie ustalono PrepareFields. Mozliwe niestabilne zachowanie."));
  }
}

// Applies each option's list of column changes to the definitions of its fields. The definition
// itself is changed, not a copy, so the new texts show wherever that field is used, and of two
// entries for one field the later wins.
void TDataBaseDst::ApplyOptionColumnOverrides() {
  if (!FOptionTable) return;
  for (int r = 0; r < FOptionTable->GetRowCount(); ++r) {
    auto* option = dynamic_cast<TSysOptionDst*>(FOptionTable->GetRow(r));
    TJsonValue* overrides = option ? option->GetChangeColumns() : nullptr;
    if (!overrides) continue;
    for (int i = 0; i < overrides->Count(); ++i) {
      TJsonValue* entry = overrides->GetItem(i);
      if (!entry) continue;
      // "fieldname" comes first; "name" is read only where it is missing or empty.
      QString name = entry->GetChildString(QStringLiteral("fieldname"));
      if (name.isEmpty()) name = entry->GetChildString(QStringLiteral("name"));
      TFieldDst* field = option->FindOptionField(name);
      TJsonValue* visible = entry->FindChild(QStringLiteral("visible"));
      // "visible" decides about the whole entry: where it is missing or its condition is false,
      // the title and the description are left alone too.
      if (!field || !visible || !EvaluateConditionValue(visible)) continue;
      TDataDefinition* definition = field->GetFieldDefinition();
      const QString title = entry->GetChildString(QStringLiteral("title"));
      // An empty title or description keeps what the definition had. ResolvedTitle is emptied
      // along with the change, so that a title worked out earlier does not outlive it.
      if (!title.isEmpty()) {
        definition->SetTitle(title);
        definition->TitleOverride = title;
        definition->ResolvedTitle.clear();
      }
      const QString description = entry->GetChildString(QStringLiteral("description"));
      if (!description.isEmpty()) definition->Description = description;
    }
  }
}

// The definition is set before the select, since rows are read with its fields. For an unknown
// option the table stays without definition and rows.
void TDataBaseDst::SelectWhole(TTableDst* table, qint64 optionId) {
  table->SetSysOption(GetSysOption(optionId));
  if (table->GetSysOption())
    SendOptionSelect(table->GetSysOption(), false, nullptr, QString(), QString(), 0, table, false);
}

// Actions and commands are held in FOwnedTables while they load and join the kept tables only at
// the end. Until then FindKeptTable does not find them half read, and if a step throws they still
// have an owner.
void TDataBaseDst::LoadSystemTables() {
  LoadDictionaryTables();
  AddOptionSystemColumns();
  auto* actions = PNew<TSysActionDstTable>();
  FOwnedTables->Add(actions);
  // Set before the select, so GetSysAction can already look into the table while it fills.
  FActionTable = actions;
  SelectWhole(actions, TSysOptionDstTable::GetSysActionTableId());
  auto* commands = PNew<TSysCommandDstTable>();
  FOwnedTables->Add(commands);
  FCommandTable = commands;
  SelectWhole(commands, TSysOptionDstTable::GetSysCommandTableId());
  for (int r = 0; r < commands->GetRowCount(); ++r)
    FFieldTable->CollectCommandFields(dynamic_cast<TSysCommandDst*>(commands->GetRow(r)));
  PrepareFields();
  ApplyOptionColumnOverrides();
  // Extract gives the table up without freeing it, so that FLoadedTables can take it over. With a
  // plain removal from an owning list the next line would add a freed table.
  FOwnedTables->Extract(actions);
  FLoadedTables->Add(actions);
  FOwnedTables->Extract(commands);
  FLoadedTables->Add(commands);
}

// --- dictionary look-ups -----------------------------------------------------------------------

TSysOptionDst* TDataBaseDst::GetSysOption(qint64 optionId) {
  // Answers nullptr until step 3 of LoadDictionaryTables is done, and also for an id without a
  // row.
  return FOptionTable ? dynamic_cast<TSysOptionDst*>(FOptionTable->FindRowById(optionId)) : nullptr;
}

// Walks the options in row order and compares the name exactly, letter case included. The first
// match wins, and the cost grows with the number of options at every call.
TSysOptionDst* TDataBaseDst::FindSysOptionByName(const QString& name) {
  if (!FOptionTable) return nullptr;
  for (int r = 0; r < FOptionTable->GetRowCount(); ++r) {
    auto* option = dynamic_cast<TSysOptionDst*>(FOptionTable->GetRow(r));
    if (option && option->GetOptionName() == name) return option;
  }
  return nullptr;
}

TSysComplexDomainDstData* TDataBaseDst::GetComplexDomain(qint64 domainId) {
  return FComplexDomainTable
             ? dynamic_cast<TSysComplexDomainDstData*>(FComplexDomainTable->FindRowById(domainId))
             : nullptr;
}

TSysComplexDomainDstData* TDataBaseDst::GetDefaultComplexDomain(qint64 domainId) {
  if (domainId == 12) return FDefaultComplexDomain.get();
  ShowInfo(QStringLiteral("Brak określenia domeny złożonej podczas inicjacji bazy danych."));
  return nullptr;
}

TFieldDst* TDataBaseDst::GetSysField(qint64 fieldId) {
  return FFieldTable ? FFieldTable->FindFieldById(fieldId) : nullptr;
}

TSysActionDst* TDataBaseDst::GetSysAction(qint64 actionId) {
  return FActionTable ? FActionTable->FindActionById(actionId) : nullptr;
}

TSysCommandDst* TDataBaseDst::GetSysCommand(qint64 commandId) {
  return FCommandTable ? FCommandTable->FindCommandById(commandId) : nullptr;
}

TFieldDst* TDataBaseDst::GetHelperField(const QString& name) {
  const auto found = FHelperFields.find(name);
  return found != FHelperFields.end() ? found->second.get() : nullptr;
}

// The first call finds the table and notes it in `slot`; later calls return it without asking the
// server. A kept table already has its owner, while a fetched one is moved into FOwnedTables, as
// it would otherwise be freed with `table` and leave `slot` dangling. When no table was found the
// slot stays empty and the next call tries again.
TTableDst* TDataBaseDst::RememberedTable(TTableDst*& slot, qint64 optionId) {
  if (slot) return slot;
  TTableRef table = GetTable(optionId);
  slot = table.get();
  if (table.IsFetched()) FOwnedTables->Add(table.TakeFetched());
  return slot;
}

TTableRowDstAbs* TDataBaseDst::GetSysBrowse(qint64 browseId) {
  TTableDst* table = RememberedTable(FBrowseTable, TSysOptionDstTable::GetSysBrowseTableId());
  return table ? table->FindRowById(browseId) : nullptr;
}

TSysConfigData* TDataBaseDst::GetSysParamByName(const QString& name) {
  return FindSysParamByName(RememberedTable(FParamTable, TSysOptionDstTable::GetSysParamTableId()),
                            name);
}

TDataDstAbs* TDataBaseDst::GetSysParamValue(qint64 paramId) {
  TTableDst* table = RememberedTable(FParamTable, TSysOptionDstTable::GetSysParamTableId());
  auto* row = table ? dynamic_cast<TSysConfigData*>(table->FindRowById(paramId)) : nullptr;
  TDataDstAbs* value = row ? row->GetValue() : nullptr;
  // A parameter value answers its typed inner value.
  TDataDstAbs* content = value ? value->GetContentValue() : nullptr;
  // A missing table, row or value ends in the shared empty value instead of nullptr, which is why
  // GetForwardDocBaseUrl can use the answer without a check.
  return content ? content : TDataDstAbs::GetEmptyValue();
}

// Edit forms, like reports below, are read row by row through their own cache and not as a whole
// table. IsDefinitionRowOption names the same two options.
TTableRowDstAbs* TDataBaseDst::GetSysFormEdit(qint64 formId) {
  return FDefinitionRowCache->GetRow(formId, TSysOptionDstTable::GetSysFormEditTableId());
}

TTableRowDstAbs* TDataBaseDst::GetSysReport(qint64 reportId) {
  return FDefinitionRowCache->GetRow(reportId, TSysOptionDstTable::GetSysReportTableId());
}

TSysScriptDstRow* TDataBaseDst::GetSysScript(qint64 scriptId) {
  TTableDst* table = RememberedTable(FScriptTable, TSysOptionDstTable::GetSysScriptTableId());
  return table ? dynamic_cast<TSysScriptDstRow*>(table->FindRowById(scriptId)) : nullptr;
}

TTableRowDstAbs* TDataBaseDst::GetSysExternalQuery(qint64 id) {
  TTableDst* table =
      RememberedTable(FExternalQueryTable, TSysOptionDstTable::GetSysExternalQueryTableId());
  return table ? table->FindRowById(id) : nullptr;
}

TTableRowDstAbs* TDataBaseDst::GetSysFileExport(qint64 id) {
  TTableDst* table =
      RememberedTable(FFileExportTable, TSysOptionDstTable::GetSysFileExportTableId());
  return table ? table->FindRowById(id) : nullptr;
}

TTableRowDstAbs* TDataBaseDst::GetSysFileImport(qint64 id) {
  TTableDst* table =
      RememberedTable(FFileImportTable, TSysOptionDstTable::GetSysFileImportTableId());
  return table ? table->FindRowById(id) : nullptr;
}

TSysViewData* TDataBaseDst::GetSysView(qint64 viewId) {
  TTableDst* table = RememberedTable(FViewTable, TSysOptionDstTable::GetSysViewTableId());
  return table ? dynamic_cast<TSysViewData*>(table->FindRowById(viewId)) : nullptr;
}

// Answers a row only while the user option is cached by id; with any other cache type it gives
// nullptr and asks the server nothing.
TTableRowDstAbs* TDataBaseDst::GetSysUserRow(qint64 userId) {
  const qint64 users = TSysOptionDstTable::GetSysUserTableId();
  return IsRowCachedOption(users) ? GetCachedRow(userId, users) : nullptr;
}

TSysMenuDstTable* TDataBaseDst::GetMenuTable() {
  if (!FMenuTable) {
    auto* table = PNew<TSysMenuDstTable>();
    FLoadedTables->Add(table);
    // Noted before the select, so a call that comes back here during the read gets this table and
    // does not start a second one.
    FMenuTable = table;
    SelectWhole(table, TSysOptionDstTable::GetSysMenuTableId());
  }
  return FMenuTable;
}

QString TDataBaseDst::GetTranslatedCaption(const QString& name, qint64 languageId) {
  TTableDst* table = RememberedTable(FCaptionTable, TSysOptionDstTable::GetSysCaptionTableId());
  TTableRowDstAbs* row = table ? table->FindRowWhere(QStringLiteral("name"), name) : nullptr;
  // An unknown name gives an empty text; the caller decides what to show instead.
  if (!row) return QString();
  return GetTranslation()->GetRowFieldText(row, QStringLiteral("caption"),
                                           TSysOptionDstTable::GetSysCaptionTableId(), languageId);
}

QString TDataBaseDst::GetForwardDocBaseUrl() {
  QString url = GetSysParamValue(17)->GetString();
  // Cuts the address at the document part and ends it with one slash: "host/app/forwarddoc/x" is
  // cut at index 8 to "host/app" and becomes "host/app/". An empty parameter stays empty and does
  // not turn into a lone slash.
  const qsizetype at = url.indexOf(QLatin1String("/forwarddoc"));
  if (at >= 0) url.truncate(at);
  if (!url.isEmpty() && !url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
  return url;
}

// --- classifications ---------------------------------------------------------------------------

bool TDataBaseDst::IsPositiveId(qint64 id) {
  // Comes to the same as id > 0. For 5 the high half is 0 and the low half 5, so true; for -1 the
  // shift keeps the sign and the high half is -1, so false; for 0 both halves are 0, so false.
  const qint64 high = id >> 32;
  return high > 0 || (high == 0 && (id & 0xFFFFFFFFLL) != 0);
}

bool TDataBaseDst::IsCachedWholeOption(qint64 optionId) {
  TSysOptionDst* option = IsPositiveId(optionId) ? GetSysOption(optionId) : nullptr;
  if (!option) return false;
  // With the default cache type the id decides: 9999999 is kept whole, 10000000 is not. An
  // explicit ctWhole counts whatever the id.
  return option->GetCacheType() == TCacheType::ctWhole ||
         (option->GetCacheType() == TCacheType::ctDefault && optionId < 10000000);
}

bool TDataBaseDst::IsRowCachedOption(qint64 optionId) {
  TSysOptionDst* option = IsPositiveId(optionId) ? GetSysOption(optionId) : nullptr;
  return option && option->GetCacheType() == TCacheType::ctById;
}

// Also true for options cached row by row, so a caller that needs the table itself must rule those
// out, as GetRow does.
bool TDataBaseDst::IsWholeTableOption(qint64 optionId) {
  return IsCachedWholeOption(optionId) || IsRowCachedOption(optionId);
}

bool TDataBaseDst::IsNeverCachedOption(qint64 optionId) {
  TSysOptionDst* option = IsPositiveId(optionId) ? GetSysOption(optionId) : nullptr;
  return option && option->GetCacheType() == TCacheType::ctNever;
}

// False for 36, 37, 38 and 39; true for 35, 40 and all others.
bool TDataBaseDst::CanHavePackageInfo(qint64 optionId) { return optionId < 36 || optionId > 39; }

bool TDataBaseDst::IsDefinitionRowOption(qint64 optionId) {
  return optionId == TSysOptionDstTable::GetSysFormEditTableId() ||
         optionId == TSysOptionDstTable::GetSysReportTableId();
}

// --- tables ------------------------------------------------------------------------------------

bool TDataBaseDst::MustFetchTable(const QString&, const QString& where, qint64 viewId,
                                  qint64 optionId) {
  // True means the table is read anew, false that the kept one will do. The view speaks first,
  // then the option, then the condition text; the user data has no say.
  bool result = false;
  if (IsPositiveId(viewId)) {
    if (TSysViewData* view = GetSysView(viewId)) {
      result = view->IsVolatile();
      if (!IsEmptyText(view, "sql_where") || !IsEmptyText(view, "sql_from")) result = true;
      if (!IsEmptyText(view, "dynamic_sql")) result = true;
      // Checked last, so "static" outweighs a volatile view and its SQL texts. The option or a
      // condition below can still ask for a fetch.
      if (SysRead::Flag(view->FindChild(QStringLiteral("static")))) result = false;
    }
  }
  if (IsPositiveId(optionId)) {
    TSysOptionDst* option = GetSysOption(optionId);
    if (!option) {
      ShowInfo(QStringLiteral("Brak opcji o id ") + QString::number(optionId) +
               QStringLiteral(" w systemie"));
      // For an unknown option the view's answer stands, and the condition text is not looked at.
      return result;
    }
    // Ends the matter even for a static view. An option of the default cache type with an id of
    // 10000000 or more is caught here as well, since it counts as neither whole nor cached by row.
    if (option->GetCacheType() == TCacheType::ctNever || !IsWholeTableOption(optionId)) return true;
    // Only the default cache type is left at this point, so an explicit ctWhole or ctById keeps a
    // live option from being fetched each time.
    if (!result && option->GetCacheType() != TCacheType::ctWhole &&
        option->GetCacheType() != TCacheType::ctById)
      result = option->GetOptionType() == TOptionType::LiveOption();
  }
  // Kept tables are found by option and view alone, so a filtered result must not be taken from
  // them or stored among them.
  if (!where.isEmpty()) result = true;
  return result;
}

TTableRef TDataBaseDst::GetTable(qint64 optionId) { return GetTable(TTableRequest(optionId)); }

TTableRef TDataBaseDst::GetTable(TTableRequest request) {
  // The request is moved only after both checks have read it. A fetched table belongs to the
  // returned reference, while a kept one stays with FLoadedTables.
  if (MustFetchTable(request.UserData, request.Where, request.ViewId, request.OptionId) ||
      WorkContextAsksFreshData(request.WorkContext.get()))
    return TTableRef::Fetched(FetchTable(std::move(request)));
  return TTableRef::Kept(
      GetKeptTable(request.WorkContext.get(), request.Params, request.ViewId, request.OptionId));
}

TTableRef TDataBaseDst::GetTableByCondition(TTableRequest request) {
  const QString saved = GetSavedSettingsConditionText();
  // The saved text replaces whatever condition the request had, for this one option. It is trimmed
  // only for the test and is passed on as it was saved.
  if (request.OptionId == TSysOptionDstTable::GetReportSettingsTableId() &&
      !saved.trimmed().isEmpty())
    request.Where = saved;
  return GetTable(std::move(request));
}

std::unique_ptr<TTableDst> TDataBaseDst::FetchTable(TTableRequest request) {
  return TTableFactory::FetchTable(request.UserData, request.Where, std::move(request.WorkContext),
                                   request.ViewId, request.OptionId);
}

TTableDst* TDataBaseDst::GetKeptTable(TWorkContextAbs* workContext, TJsonValue* params,
                                      qint64 viewId, qint64 optionId) {
  return FLoadedTables->GetTable(workContext, params, viewId, optionId);
}

// Only looks; unlike GetKeptTable it never loads a table and answers nullptr for one not kept yet.
TTableDst* TDataBaseDst::FindKeptTable(qint64 optionId) {
  return FLoadedTables->FindTable(optionId);
}

// One reason is enough: the option, a view with pivot columns, the model's pivot settings or a
// date grain in the context. The model and the context may be nullptr.
bool TDataBaseDst::IsDynamicData(TPObject* dataModel, TWorkContextAbs* workContext, qint64 viewId,
                                 qint64 optionId) {
  TSysOptionDst* option = GetSysOption(optionId);
  if (option && option->IsDynamic()) return true;
  if (IsPositiveId(viewId)) {
    TSysViewData* view = GetSysView(viewId);
    if (view && view->HasPivotColumns()) return true;
  }
  if (dataModel && Service<IDataModelFilters>().HasPivotSettings(dataModel)) return true;
  return WorkContextHasGainType(workContext);
}

TTableRowDstAbs* TDataBaseDst::GetRow(qint64 rowId, qint64 optionId) {
  if (rowId == 0 || optionId == 0) return nullptr;
  // Options cached by row pass IsWholeTableOption too, but reading their whole table for one row
  // is what that cache type avoids, so they go straight to the row cache.
  if (IsWholeTableOption(optionId) && !IsRowCachedOption(optionId)) {
    TTableDst* table = GetKeptTable(nullptr, nullptr, 0, optionId);
    if (TTableRowDstAbs* row = table ? table->FindRowById(rowId) : nullptr) return row;
    // A row the server made after the table was kept (a file attached since) is read alone,
    // as rows of other options are; the kept copy is not read whole again for it.
  }
  if (TTableRowDstAbs* row = FGlobalRowCache->FindRow(rowId, optionId)) return row;
  FGlobalRowCache->RequestRow(rowId, optionId);
  // While ids are being collected the row is only noted and the caller gets nullptr. It has to ask
  // again later, when one fetch brings all the noted rows together.
  if (IsCollectingRowIds()) return nullptr;
  // Fetches every id noted so far, including those left by earlier calls. A row the server does
  // not give is still missing afterwards, and the answer is nullptr.
  FGlobalRowCache->FetchPendingRows();
  return FGlobalRowCache->FindRow(rowId, optionId);
}

// Unlike GetRow it serves only options cached by id and answers nullptr for the rest.
TTableRowDstAbs* TDataBaseDst::GetCachedRow(qint64 rowId, qint64 optionId) {
  return IsRowCachedOption(optionId) ? FGlobalRowCache->GetRow(rowId, optionId) : nullptr;
}

void TDataBaseDst::SelectInto(qint64 optionId, const QString& whereText, TJsonValue* target) {
  TSysOptionDst* option = GetSysOption(optionId);
  if (!option) return;
  // Rows by id and an option's detail rows come from the server itself, whatever the option's
  // "local_run" says.
  SendOptionSelect(option, false, nullptr, whereText, QString(), 0, target, false);
}

std::unique_ptr<TTableDst> TDataBaseDst::GetChildRows(TTableDst* parentTable,
                                                      TFieldDst* optionField,
                                                      const QString& parentFieldName,
                                                      qint64 parentId) {
  if (!optionField) return nullptr;
  // The field's look-up field id is used here as the id of the child option.
  TSysOptionDst* child = GetSysOption(optionField->GetLookupFieldId());
  if (!child) return nullptr;
  QString name = parentFieldName;
  // Without a given name the reference is named after the parent: for a parent option "order" it
  // is "id_order".
  if (name.isEmpty()) {
    TSysOptionDst* parent = parentTable ? parentTable->GetSysOption() : nullptr;
    name = QStringLiteral("id_") + (parent ? parent->GetOptionName() : QString());
  }
  // These checks only inform an administrator; the select below is sent whatever they find.
  if (IsAdminUser()) {
    TFieldDst* field = child->FindOptionField(name);
    if (!field) {
      ShowInfo(QStringLiteral("Nie znaleziono pola id_parent dla tabeli ") + child->GetTitle() +
               QStringLiteral(" nazwa pola: ") + name);
    } else if (!field->GetDomain() || !field->GetDomain()->HasKind(dkForeignKey)) {
      ShowInfo(
          QStringLiteral("Pole id_parent dla tabeli ") + child->GetTitle() +
          QStringLiteral(" nazwa pola: ") + name +
          QStringLiteral(" nie jest polem zewnętrznym!!!. Nie jest możliwe pobranie pozycji."));
    }
  }
  std::unique_ptr<TTableDst> table = TTableFactory::CreateBoundTable(child->GetRowId());
  if (!table) return nullptr;
  // With the name "id_order" and parent 7 the condition reads "id_order = 7". The table is not
  // added to the kept ones, so the caller owns it, and each call reads the rows again.
  SendOptionSelect(child, false, nullptr, name + QStringLiteral(" = ") + QString::number(parentId),
                   QString(), 0, table.get(), false);
  return table;
}

// Takes a row out of the kept copy of a table when it was removed from a fetched one, so that both
// agree. True is answered only when a kept row was really removed.
bool TDataBaseDst::RemoveRowFromKeptTable(TTableDst* table, TTableRowDstAbs* row) {
  TSysOptionDst* option = table ? table->GetSysOption() : nullptr;
  if (!option || !row || option->GetOptionType() == TOptionType::LiveOption() ||
      option->IsComplexDomain())
    return false;
  if (!table->IsFetched()) return false;
  TTableDst* kept = FindKeptTable(option->GetRowId());
  // The kept table and its row must be other objects than the ones passed in, else the caller's
  // own row would be removed here.
  if (!kept || kept == table) return false;
  TTableRowDstAbs* keptRow = kept->FindRowById(row->GetRowId());
  if (!keptRow || keptRow == row) return false;
  kept->RemoveRow(keptRow, true);
  return true;
}

// --- row-access paths --------------------------------------------------------------------------

namespace {

// Compares whole names between the dots: "id_a" is not found in "id_ab.id_c", as a plain text
// search would have it.
bool PathHasName(const QString& path, const QString& name) {
  return path.split(QLatin1Char('.')).contains(name);
}

// `depth` is the number of names a path has once this option's field is added, starting at 1. If a
// field "id_b" leads to an option whose field "id_c" points at the target, the second level adds
// "id_b.id_c" to `found`.
void WalkAccessPaths(TSysOptionDst* option, qint64 target, const QString& path, int depth,
                     QStringList& found) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!option || !descriptor || depth > 3) return;
  for (TFieldDstAbs* field : *option->GetFieldList()) {
    TDomainDstAbs* domain = field->GetDomain();
    if (!domain || !domain->HasKind(dkForeignKey) || domain->HasKind(dkConstList)) continue;
    const QString& name = field->GetName();
    // Skipping names already on the path keeps options that refer to each other from being walked
    // in circles.
    if (!path.isEmpty() && PathHasName(path, name)) continue;
    const QString next = path.isEmpty() ? name : path + QLatin1Char('.') + name;
    const qint64 lookup = field->GetLookupOptionId();
    // A path ends where it reaches the target and is not followed beyond it.
    if (lookup == target) {
      found.append(next);
    } else if (depth < 3) {
      WalkAccessPaths(descriptor->GetSysOption(lookup), target, next, depth + 1, found);
    }
  }
}

// The paths from an option to a target option along its reference fields (constant lists
// excepted), at most three names long, never through the same name twice; joined with ";".
QString BuildRowAccessPaths(TSysOptionDst* option, qint64 targetOptionId) {
  QStringList found;
  WalkAccessPaths(option, targetOptionId, QString(), 1, found);
  return found.join(QLatin1Char(';'));
}

// For option 12 and target 7 the key is "12:7"; a missing option counts as 0.
QString AccessKey(TSysOptionDst* option, qint64 target) {
  return QString::number(option ? option->GetRowId() : 0) + QLatin1Char(':') +
         QString::number(target);
}

}  // namespace

bool TDataBaseDst::CacheRowAccessText(TSysOptionDst* option, qint64 targetOptionId) {
  const QString key = AccessKey(option, targetOptionId);
  const QString paths = BuildRowAccessPaths(option, targetOptionId);
  // The answer is noted for "no path" too. GetCachedRowAccess works nothing out itself and answers
  // false both for that and for a pair never asked about, so this method has to run first for the
  // pair.
  FRowAccess.insert(key, !paths.isEmpty());
  if (!paths.isEmpty()) FRowAccessTexts.insert(key, paths);
  return !paths.isEmpty();
}

QString TDataBaseDst::GetRowAccessText(TSysOptionDst* option, qint64 targetOptionId) const {
  // Empty where no path was found or the pair has not been worked out yet.
  return FRowAccessTexts.value(AccessKey(option, targetOptionId));
}

bool TDataBaseDst::GetCachedRowAccess(TSysOptionDst* option, qint64 targetOptionId) const {
  return FRowAccess.value(AccessKey(option, targetOptionId), false);
}
