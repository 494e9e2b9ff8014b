/*
 * Builds the JSON parameters of the planning editors' commands and reads the answers. The commits
 * share one path: ChangedByLine turns the set of changed values into a list ordered by line and
 * place, each value becomes a task or a field of a row, and the array is left out when nothing
 * qualifies. The readers wrap nodes of an answer without owning them, so the answer must outlive
 * them. Line buffers may make values on demand, so building a request can add values to a line.
 * Parameters, rows and changed sets must stay alive until GetParams has returned.
 */
#include "editing/FlowCommands.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableRow.h"
#include "editing/EditBuffer.h"
#include "foundation/Json.h"
#include "platform/PException.h"

// ===== line buffers =============================================================================

TDataEditManagerRows::TDataEditManagerRows() = default;
// Defined here, where TDataEditManager is a complete type; the header only declares it, and the
// owning pointers need its destructor.
TDataEditManagerRows::~TDataEditManagerRows() = default;

// The order of steps matters: both hashes take the raw pointer before the move empties the
// parameter, and GetCount() is the new line's index only until the push. With two lines already
// there, the third gets index 2. A key added twice keeps both lines, but Find then gives the later
// one.
void TDataEditManagerRows::Add(std::unique_ptr<TDataEditManager> buffer, qint64 key) {
  FByKey.insert(key, buffer.get());
  FIndexes.insert(buffer.get(), GetCount());
  FItems.push_back(std::move(buffer));
  FKeys.push_back(key);
}

// Destroys the buffers, so pointers got earlier from GetItem, Find or ChangedByLine dangle
// afterwards. The lookups go first and do not outlive what they point to.
void TDataEditManagerRows::Clear() {
  FByKey.clear();
  FIndexes.clear();
  FItems.clear();
  FKeys.clear();
}

qint64 TDataEditManagerRows::GetKey(int index) const {
  if (index < 0 || index >= GetCount()) return -1;
  return FKeys[static_cast<size_t>(index)];
}

TDataEditManager* TDataEditManagerRows::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return FItems[static_cast<size_t>(index)].get();
}

// ===== columns and answers ======================================================================

QString TJsonFlowCol::Title() const {
  return FItem ? FItem->GetChildString(QStringLiteral("title")) : QString();
}
QString TJsonFlowCol::Name() const {
  return FItem ? FItem->GetChildString(QStringLiteral("name")) : QString();
}
// Without an item this gives -1 rather than 0, because 0 is a real kind (FlowColumnType::Field).
qint64 TJsonFlowCol::ConstColumnType() const {
  return FItem ? FItem->GetChildInteger(QStringLiteral("const_column_type")) : -1;
}
bool TJsonFlowCol::ReadOnly() const {
  return FItem && FItem->GetChildBoolean(QStringLiteral("readonly"));
}
QString TJsonFlowCol::DomainId() const {
  return FItem ? FItem->GetChildString(QStringLiteral("id_domain")) : QString();
}
qint64 TJsonFlowCol::OptionId() const {
  return FItem ? FItem->GetChildInteger(QStringLiteral("id_option")) : 0;
}
qint64 TJsonFlowCol::DataFieldId() const {
  return FItem ? FItem->GetChildInteger(QStringLiteral("id_data_field")) : 0;
}
bool TJsonFlowCol::IsIdent() const {
  return FItem && FItem->GetChildBoolean(QStringLiteral("is_ident"));
}
QString TJsonFlowCol::Description() const {
  return FItem ? FItem->GetChildString(QStringLiteral("description")) : QString();
}
QString TJsonFlowCol::DefaultValue() const {
  return FItem ? FItem->GetChildString(QStringLiteral("default_value")) : QString();
}
bool TJsonFlowCol::IsHoliday() const {
  return FItem && FItem->GetChildBoolean(QStringLiteral("is_holiday"));
}
bool TJsonFlowCol::IsWeekend() const {
  return FItem && FItem->GetChildBoolean(QStringLiteral("is_weekend"));
}
qint64 TJsonFlowCol::SysActionId() const {
  return FItem ? FItem->GetChildInteger(QStringLiteral("id_sys_action")) : 0;
}
bool TJsonFlowCol::IsInvisible() const {
  return FItem && FItem->GetChildBoolean(QStringLiteral("is_invisible"));
}

// A missing list gives an empty result; the null test sits in the loop condition, so it needs no
// branch of its own.
QStringList TJsonFlowCol::ExtensionCols() const {
  QStringList names;
  TJsonValue* list = FItem ? FItem->FindChild(QStringLiteral("extension_cols")) : nullptr;
  for (int i = 0; list && i < list->Count(); ++i) names.append(list->GetItem(i)->GetString());
  return names;
}

// A linear scan in which the first item of a name wins. The reader returned for an unknown name is
// null, and its getters give their defaults, so callers can chain a getter without a test.
TJsonFlowCol TJsonFlowCol::Find(TJsonValue* columns, const QString& name) {
  for (int i = 0; columns && i < columns->Count(); ++i) {
    TJsonValue* item = columns->GetItem(i);
    if (item->GetChildString(QStringLiteral("name")) == name) return TJsonFlowCol(item);
  }
  return TJsonFlowCol();
}

int TJsonFlowColArray::Count() const { return FArray ? FArray->Count() : 0; }
// Only a missing array is handled here; the index is passed on as it is, so callers keep it below
// Count().
TJsonFlowCol TJsonFlowColArray::Item(int index) const {
  return TJsonFlowCol(FArray ? FArray->GetItem(index) : nullptr);
}

bool TJsonRowElement::IsObject() const { return FItem && FItem->GetKind() == TJsonKind::jkObject; }
qint64 TJsonRowElement::RowNum() const {
  return FItem ? FItem->GetChildInteger(QStringLiteral("row_num")) : 0;
}
qint64 TJsonRowElement::RowValueInteger() const {
  return FItem ? FItem->GetChildInteger(QStringLiteral("row_value")) : 0;
}
TJsonValue* TJsonRowElement::RowValue() const {
  return FItem ? FItem->FindChild(QStringLiteral("row_value")) : nullptr;
}

int TJsonRowElementsArray::Count() const { return FArray ? FArray->Count() : 0; }
TJsonRowElement TJsonRowElementsArray::Item(int index) const {
  return TJsonRowElement(FArray ? FArray->GetItem(index) : nullptr);
}

qint64 TJsonFlowRow::RowDataType() const {
  return FItem ? FItem->GetChildInteger(QStringLiteral("row_data_type")) : 0;
}
QString TJsonFlowRow::ColName() const {
  return FItem ? FItem->GetChildString(QStringLiteral("col_name")) : QString();
}
TJsonRowElementsArray TJsonFlowRow::RowValues() const {
  return TJsonRowElementsArray(FItem ? FItem->FindChild(QStringLiteral("row_values")) : nullptr);
}

int TJsonFlowRowArray::Count() const { return FArray ? FArray->Count() : 0; }
TJsonFlowRow TJsonFlowRowArray::Item(int index) const {
  return TJsonFlowRow(FArray ? FArray->GetItem(index) : nullptr);
}

namespace {

// An item of "rows": a column's values. Plain members, read the same later as now.
class TFlowRowsItem : public TJsonValue {
public:
  bool CanDeferMembers() const override { return true; }
};

class TFlowRowsArray : public TJsonValue {
public:
  // The elements of an array are made here, so the key says nothing useful and every child gets
  // the same type.
  TJsonValue* CreateChild(const QString&) override { return PNew<TFlowRowsItem>(); }
};

}  // namespace

// Only "rows" gets its own node type, whose items allow deferred members; all other members are
// made by the base.
TJsonValue* TRequestFlowEditDefinitionAnswer::CreateChild(const QString& key) {
  if (key == QLatin1String("rows")) return PNew<TFlowRowsArray>();
  return TAnswer::CreateChild(key);
}

TJsonValue* TRequestFlowEditDefinitionAnswer::GetColumns() const {
  return FindChild(QStringLiteral("columns"));
}
TJsonValue* TRequestFlowEditDefinitionAnswer::GetRows() const {
  return FindChild(QStringLiteral("rows"));
}
TJsonValue* TRequestFlowEditDefinitionAnswer::GetValidRowSums() const {
  return FindChild(QStringLiteral("valid_rowsums"));
}
qint64 TRequestFlowEditDefinitionAnswer::GetRowCount() const {
  return GetChildInteger(QStringLiteral("row_count"));
}

int TAbsenceDataAnswer::LeaveToUse() const {
  return static_cast<int>(GetChildInteger(QStringLiteral("leave_to_use")));
}
int TAbsenceDataAnswer::LeaveUsed() const {
  return static_cast<int>(GetChildInteger(QStringLiteral("leave_used")));
}

// ===== the definition request ===================================================================

QString TRequestFlowEditDefinitionCommand::GetCommandName() {
  return QStringLiteral("request_flow_edit_definition_command");
}

// The builder is a member and keeps its content between calls, so it is cleared first; otherwise a
// second send would repeat the members of the first.
QString TRequestFlowEditDefinitionCommand::GetParams() {
  FBuilder.Clear();
  FBuilder.AddInt64("view_type", ViewType);
  FBuilder.AddDate("current_date", CurrentDate);
  FBuilder.AddInt64("grouping_id", GroupingId);
  FBuilder.AddInt64("worker_id", WorkerId);
  FBuilder.AddInt64("worker_type", WorkerType);
  FBuilder.AddInt64("id_task_prototype", TaskPrototypeId);
  return FBuilder.GetJson(false);
}

// The result of sending is not looked at: the caller gets an answer object even when the send
// failed and has to check the answer itself. The edit-sheet request below returns null in that
// case.
std::unique_ptr<TRequestFlowEditDefinitionAnswer> TRequestFlowEditDefinitionCommand::Request() {
  auto answer = PMake<TRequestFlowEditDefinitionAnswer>();
  SendCommand(*answer);
  return answer;
}

// Without a data descriptor or an action no definition is set, and Request then returns null
// before sending.
TGetEditSheetDefinitionCommand::TGetEditSheetDefinitionCommand(TSysActionDst* action)
    : FAction(action) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (descriptor && action) SetDefinition(descriptor->GetSysCommand(action->GetCommandId()));
}

std::unique_ptr<TRequestFlowEditDefinitionAnswer> TGetEditSheetDefinitionCommand::Request() {
  if (!GetDefinition()) return nullptr;
  auto answer = PMake<TRequestFlowEditDefinitionAnswer>();
  if (!SendCommand(*answer)) return nullptr;
  return answer;
}

// ===== the commits ==============================================================================

// The definitions of a list by name (the first of each name), read once.
class TDefinitionsByName {
public:
  // The cache is tied to the address of the list, not to its content: a list changed in place is
  // not read again. That is why TCommitFlowDataCommand makes new objects for each request.
  TDataDefinition* Find(TDataDefinitionList* list, const QString& name) {
    if (!list) return nullptr;
    if (list != FList) {
      FList = list;
      FByName.clear();
      for (TDataDefinition* definition : *list)
        if (!FByName.contains(definition->Name)) FByName.insert(definition->Name, definition);
    }
    return FByName.value(name);
  }

  // Whether the value of the name the line has not made yet would be empty when made: a value of
  // its definition's domain, made once to ask.
  bool WouldBeEmpty(TDataEditManager* buffer, const QString& name) {
    // True only when emptiness is certain. For an unknown name, an optional field, a definition
    // without a domain or a value the line already has, the answer is false, which tells the
    // caller to look at the line itself.
    TDataDefinition* definition = Find(buffer->Definitions, name);
    if (!definition || definition->OptionalField || !definition->Domain) return false;
    if (buffer->GetValues()->FindByName(name)) return false;
    // One blank per definition serves all lines, so asking about the same extension on thirty
    // lines makes one value instead of thirty. The reference into the map lets the new blank be
    // stored in place.
    std::unique_ptr<TDataDstAbs>& blank = FBlanks[definition];
    if (!blank) {
      blank.reset(definition->Domain->CreateData(definition));
      if (!blank) return false;
      blank->SetDefinition(definition);
      blank->AfterAssign();
    }
    return blank->IsNullOrEmpty();
  }

private:
  TDataDefinitionList* FList = nullptr;
  QHash<QString, TDataDefinition*> FByName;
  std::unordered_map<const TDataDefinition*, std::unique_ptr<TDataDstAbs>> FBlanks;
};

namespace {

QString NameOf(TDataDstAbs* value) {
  if (TDataDefinition* definition = value->GetDefinition()) return definition->Name;
  return value->GetKey();
}

// A value stored in a row of the server's table gives that row's id.
qint64 StoredRowId(TDataDstAbs* value) {
  TTableRowDstAbs* row = value->GetOwnerRow();
  return row ? row->GetRowId() : 0;
}

// The line's value of the name as the line hands it out: a line makes the values of its
// definitions (optional fields excepted) when first asked for them.
TDataDstAbs* HandedOut(TDataEditManager* buffer, const QString& name,
                       TDefinitionsByName& definitions) {
  // Values already handed out come first, even those without a definition. The last step may
  // create the value in the line, so call this only when the value is really wanted; optional
  // fields are never created here and give null.
  if (TDataDstAbs* value = buffer->GetPublished()->FindByName(name)) return value;
  TDataDefinition* definition = definitions.Find(buffer->Definitions, name);
  if (!definition || definition->OptionalField) return nullptr;
  return buffer->GetValueByName(name);
}

// Columns whose name is an id or a day number pass through here. The whole text must be a number:
// "12" gives 12, while "12a" or an empty name throws, which ends GetParams without any request
// text.
qint64 NameAsNumber(const QString& name) {
  bool ok = false;
  const qint64 number = name.toLongLong(&ok);
  if (!ok) throw PException(QStringLiteral("Kolumna \"%1\" nie jest liczbą.").arg(name));
  return number;
}

// An empty value is written as the number 0, not as null or an empty string, so that "value" is
// present in each task.
QString ValueJson(TDataDstAbs* value) {
  return value->IsNullOrEmpty() ? QStringLiteral("0") : value->GetJson();
}

// The row id a day's line stands for: that of its "id" value.
qint64 LineRowId(TDataEditManager* buffer) {
  TDataDstAbs* id = buffer->GetValues()->FindByName(QStringLiteral("id"));
  return id ? id->GetInt64() : 0;
}

// The place of a handed-out value among its line's values: the line's definitions give theirs in
// their order (optional fields excepted), any other value follows them in the order it was
// handed out. -1 for a value the line did not hand out.
class TLineOrder {
public:
  // Example: with five definitions the defined names take places 0 to 4, and an undefined value
  // handed out third (index 2) gets 5 + 2 = 7, behind all of them. The definitions are read again
  // only when a buffer brings another list, so lines sharing one list cost a single read.
  int PlaceOf(TDataEditManager* buffer, TDataDstAbs* value) {
    const int handed = buffer->GetPublished()->IndexOf(value);
    if (handed < 0) return -1;
    if (buffer->Definitions != FList || FPlaces.isEmpty()) Read(buffer->Definitions);
    const auto place = FPlaces.constFind(NameOf(value));
    return place != FPlaces.cend() ? *place : FCount + handed;
  }

private:
  void Read(TDataDefinitionList* list) {
    FList = list;
    FPlaces.clear();
    FCount = list ? list->Count() : 0;
    for (int i = 0; i < FCount; ++i) {
      TDataDefinition* definition = list->GetDefinition(i);
      // Optional fields get no place but still count in FCount, so the undefined values start
      // after the full length of the list. For a repeated name the first position holds.
      if (!definition->OptionalField && !FPlaces.contains(definition->Name))
        FPlaces.insert(definition->Name, i);
    }
  }
  TDataDefinitionList* FList = nullptr;
  QHash<QString, int> FPlaces;
  int FCount = 0;
};

}  // namespace

// The quick way goes from each changed value through its edit map to its buffer and line, so the
// cost follows the number of changes. One value whose map is not its buffer's own value map makes
// the whole search fall back to scanning all lines.
std::vector<TChangedValue> ChangedByLine(const TDataEditManagerRows* rows,
                                         const TDataDstSet* changed) {
  std::vector<TChangedValue> found;
  if (!rows || !changed) return found;
  found.reserve(static_cast<size_t>(changed->Count()));
  TLineOrder order;
  bool elsewhere = false;
  for (TDataDstAbs* value : *changed) {
    auto* map = dynamic_cast<TDataEditMap*>(value->GetEditMap());
    TDataEditManager* buffer = map ? map->GetBuffer() : nullptr;
    if (!buffer || buffer->GetValues() != map) {
      elsewhere = true;
      break;
    }
    // A buffer that is not among these lines, or a value its line did not hand out, is dropped
    // silently: the set may hold more than the given rows.
    const int line = rows->IndexOf(buffer);
    const int place = line < 0 ? -1 : order.PlaceOf(buffer, value);
    if (place >= 0) found.push_back({line, place, buffer, value});
  }
  if (elsewhere) {
    // A value edited outside the lines' own maps: every line's handed-out values are looked
    // through.
    found.clear();
    // The scan starts from an empty list because the quick way may already have found some values,
    // which would otherwise appear twice.
    for (int line = 0; line < rows->GetCount(); ++line) {
      TDataEditManager* buffer = rows->GetItem(line);
      TDataEditMap* published = buffer->GetPublished();
      for (int i = 0; i < published->Count(); ++i) {
        TDataDstAbs* value = published->GetValue(i);
        if (changed->Contains(value))
          found.push_back({line, order.PlaceOf(buffer, value), buffer, value});
      }
    }
  }
  // The set has no order of its own. Sorting makes the request repeatable and puts the values of a
  // line next to each other, which the callers rely on when they detect a new line by comparing
  // the buffer with the previous one.
  std::sort(found.begin(), found.end(), [](const TChangedValue& a, const TChangedValue& b) {
    return a.line != b.line ? a.line < b.line : a.place < b.place;
  });
  return found;
}

TCommitFlowDataCommand::TCommitFlowDataCommand()
    : FLineDefinitions(std::make_unique<TDefinitionsByName>()),
      FDataDefinitions(std::make_unique<TDefinitionsByName>()) {}
// Defined here because TDefinitionsByName is complete only in this file.
TCommitFlowDataCommand::~TCommitFlowDataCommand() = default;

QString TCommitFlowDataCommand::GetCommandName() {
  return QStringLiteral("commit_flow_data_command");
}

void TCommitFlowDataCommand::AddHeadMembers() {
  // The date is sent each time; the parameter name and the main resource are left out when empty
  // or 0.
  FBuilder.AddDate("date", Parameters->Date);
  if (!Parameters->ParamName.isEmpty()) FBuilder.AddString("param_name", Parameters->ParamName);
  if (Parameters->MainResourceId != 0)
    FBuilder.AddInt64("main_resource_def_id", Parameters->MainResourceId);
}

void TCommitFlowDataCommand::AddTasks(TJsonArrayBuilder& tasks) {
  TDataEditManager* last = nullptr;
  qint64 rowId = 0;
  // The list of changes is complete before the first task is made, so values that AddValueTask
  // makes in a line cannot disturb the loop. The row id is looked up once per run of values of the
  // same buffer.
  for (const TChangedValue& changed : ChangedByLine(Parameters->Rows, Parameters->Changed)) {
    if (changed.buffer != last) {
      last = changed.buffer;
      rowId = LineRowId(last);
    }
    AddValueTask(tasks, changed.buffer, changed.value, rowId, false, 0);
  }
}

// Everything remembered from an earlier request is dropped first, since columns and definitions
// may have changed under the same addresses. Without parameters the result is an empty text rather
// than an empty JSON object. The two virtual calls let the month variant add its flag and number
// its lines as days.
QString TCommitFlowDataCommand::GetParams() {
  FBuilder.Clear();
  if (!Parameters) return QString();
  FColumns.clear();
  FLineDefinitions = std::make_unique<TDefinitionsByName>();
  FDataDefinitions = std::make_unique<TDefinitionsByName>();
  FSymbolName = Parameters->SymbolColumn.IsNull() ? QString() : Parameters->SymbolColumn.Name();
  AddHeadMembers();
  TJsonArrayBuilder tasks;
  AddTasks(tasks);
  if (!tasks.IsEmpty()) FBuilder.AddArray("tasks", tasks);
  return FBuilder.GetJson(false);
}

// Filled on first use after GetParams has cleared it; the first column of a name wins. An unknown
// name gives a shared empty entry without extensions. The returned reference points into the hash,
// so FColumns must not change while it is in use.
const TCommitFlowDataCommand::TColumnFacts& TCommitFlowDataCommand::FactsOf(const QString& name) {
  if (FColumns.isEmpty()) {
    // Every column once: a request of many tasks names them again and again.
    TJsonValue* columns = Parameters->Columns;
    for (int i = 0; columns && i < columns->Count(); ++i) {
      const TJsonFlowCol column(columns->GetItem(i));
      const QString own = column.Name();
      if (!FColumns.contains(own)) FColumns.insert(own, {column, column.ExtensionCols()});
    }
  }
  static const TColumnFacts none;
  const auto found = FColumns.constFind(name);
  return found == FColumns.cend() ? none : *found;
}

// Until the "value" member is added, whether the task is empty decides whether it is sent:
// extensions and "id" are added only when there is something to store. Keep unconditional members
// below that test, or each changed value would give a task.
void TCommitFlowDataCommand::AddValueTask(TJsonArrayBuilder& tasks, TDataEditManager* buffer,
                                          TDataDstAbs* v, qint64 rowId, bool month, int day) {
  const TDataDstSet& changed = *Parameters->Changed;
  const QString& symbolName = FSymbolName;
  static const QString extPrefix = QStringLiteral("_ext_point_");
  QString name = NameOf(v);
  // For example, "_ext_point_12" leads to the value named "12", and the task is then built for
  // that base. If the base is in the changed set too, its own turn collects the extensions, so
  // this one stops.
  if (name.startsWith(extPrefix, Qt::CaseInsensitive)) {
    // An extension value travels with its base value; a base of its own change writes it.
    TDataDstAbs* base = HandedOut(buffer, name.mid(extPrefix.size()), *FLineDefinitions);
    if (!base || changed.Contains(base)) return;
    v = base;
    name = NameOf(v);
  }
  // Names outside the data columns, such as helper values of the line, give no task.
  if (!FDataDefinitions->Find(Parameters->DataDefinitions, name)) return;
  const bool isSymbol = !symbolName.isEmpty() && name == symbolName;
  TJsonDataBuilder task;
  const TColumnFacts& column = FactsOf(name);
  const qint64 storedId = StoredRowId(v);
  // Only a day value that already has a stored row sends its empty extensions, so clearing one
  // reaches the server. In a month, or for a value not stored yet, empty ones are skipped, and the
  // shared blank answers for those the line has not made.
  for (const QString& extension : column.extensions) {
    TDataDstAbs* e = buffer->GetPublished()->FindByName(extension);
    // An empty extension is left out: one not made yet is not made for that.
    const bool emptyLeftOut = month || storedId == 0;
    if (!e && emptyLeftOut && FLineDefinitions->WouldBeEmpty(buffer, extension)) continue;
    if (!e) e = HandedOut(buffer, extension, *FLineDefinitions);
    if (!e) continue;
    if (emptyLeftOut && e->IsNullOrEmpty()) continue;
    task.AddRaw(extension, e->GetJson());
  }
  // A stored value keeps its row id even when it is now empty, so emptying it is sent with value
  // 0. Without a stored row, "id" 0 is written only if the value is worth storing.
  if (storedId != 0) {
    task.AddInt64("id", storedId);
  } else if (isSymbol) {
    // In a month each day's line can carry its own default; in a day all lines share that of the
    // symbol column. With default "8", a symbol "8" gets no id and "6" gets id 0. With no default,
    // any non-empty symbol gets id 0.
    QString defaultText;
    if (month) {
      if (TDataDstAbs* own = HandedOut(buffer, "_default_value_" + symbolName, *FLineDefinitions))
        defaultText = own->GetString();
    } else {
      defaultText = Parameters->SymbolColumn.DefaultValue();
    }
    if ((defaultText.isEmpty() && !v->IsNullOrEmpty()) ||
        (!defaultText.isEmpty() && v->GetString() != defaultText))
      task.AddInt64("id", 0);
  } else if (!v->IsNullOrEmpty() || (!month && !task.IsEmpty())) {
    task.AddInt64("id", 0);
  }
  // The flag is added only to a task that already has members; on its own it would make the task
  // non-empty and defeat the next test.
  if (isSymbol && !task.IsEmpty()) task.AddTrue("symbol");
  if (task.IsEmpty()) return;
  task.AddRaw("value", ValueJson(v));
  // For the symbol column the chosen value is itself the prototype; for other columns the column's
  // name is the prototype's number and the value is the amount. The name is converted only now, so
  // a non-numeric one throws only if its task is to be sent.
  task.AddInt64("prototype_id", isSymbol ? v->GetInt64() : NameAsNumber(name));
  if (month) {
    task.AddInt64("resource_id", rowId);
    task.AddInt64("day", day + 1);
  } else {
    task.AddInt64("resource_id", rowId);
  }
  tasks.AddItemText(task.GetJson(true));
}

void TCommitFlowDataCommandInMonth::AddHeadMembers() {
  TCommitFlowDataCommand::AddHeadMembers();
  FBuilder.AddTrue("month_resolution");
}

void TCommitFlowDataCommandInMonth::AddTasks(TJsonArrayBuilder& tasks) {
  // The month parameters carry the worker, who is the resource of each task here. With plain
  // parameters no tasks are added, and the request holds just its head members.
  auto* month = dynamic_cast<TCommitFlowDataParametersMonth*>(Parameters);
  if (!month) return;
  // The line position serves as the day, so the rows must hold the days from the first on, without
  // gaps.
  for (const TChangedValue& changed : ChangedByLine(Parameters->Rows, Parameters->Changed))
    AddValueTask(tasks, changed.buffer, changed.value, month->WorkerId, true, changed.line);
}

QString TCommitMonthDataCommand::GetCommandName() { return QStringLiteral("commit_month_data"); }

// Here the columns are days and the lines are workers, the reverse of a worker's month. Column
// "17" with value 4 on the line of row id 230 gives day 17, prototype_id 4 and resource_id 230.
QString TCommitMonthDataCommand::GetParams() {
  FBuilder.Clear();
  FBuilder.AddInt64("year", Year);
  FBuilder.AddInt64("month", Month);
  TJsonArrayBuilder tasks;
  TDataEditManager* last = nullptr;
  qint64 rowId = 0;
  for (const TChangedValue& changed : ChangedByLine(Rows, Changed)) {
    TDataDstAbs* v = changed.value;
    if (changed.buffer != last) {
      last = changed.buffer;
      rowId = LineRowId(last);
    }
    const QString name = NameOf(v);
    // A changed value outside the data columns is skipped before its name is read as a day number,
    // so names that are not numbers do no harm here.
    if (!DataDefinitions || !DataDefinitions->FindByName(name)) continue;
    const QString defaultText = TJsonFlowCol::Find(Columns, name).DefaultValue();
    TJsonDataBuilder task;
    // A stored value is sent whatever its content. A new one is sent only if it differs from the
    // column's default text, or is not empty when there is no default; otherwise the task stays
    // empty and is skipped.
    if (const qint64 storedId = StoredRowId(v)) {
      task.AddInt64("id", storedId);
    } else if ((defaultText.isEmpty() && !v->IsNullOrEmpty()) ||
               (!defaultText.isEmpty() && v->GetString() != defaultText)) {
      task.AddInt64("id", 0);
    }
    if (task.IsEmpty()) continue;
    task.AddRaw("value", ValueJson(v));
    task.AddInt64("prototype_id", v->GetInt64());
    task.AddInt64("day", NameAsNumber(name));
    task.AddInt64("resource_id", rowId);
    tasks.AddItemText(task.GetJson(true));
  }
  if (!tasks.IsEmpty()) FBuilder.AddArray("tasks", tasks);
  return FBuilder.GetJson(false);
}

QString TCommitRangeValuesCommand::GetCommandName() {
  return QStringLiteral("commit_range_values_command");
}

QString TCommitRangeValuesCommand::GetParams() {
  FBuilder.Clear();
  FBuilder.AddInt64("worker_id", WorkerId);
  FBuilder.AddInt64("symbol_id", SymbolId);
  FBuilder.AddDate("start_date", StartDate);
  FBuilder.AddDate("end_date", EndDate);
  return FBuilder.GetJson(false);
}

bool TCommitRangeValuesCommand::CommitRange() { return ExecuteFlowCommit(*this); }

QString TGetWorkerAbsenceDataCommand::GetCommandName() {
  return QStringLiteral("get_worker_absence_data_command");
}

QString TGetWorkerAbsenceDataCommand::GetParams() {
  FBuilder.Clear();
  FBuilder.AddInt64("worker_id", WorkerId);
  FBuilder.AddDate("date", Date);
  return FBuilder.GetJson(false);
}

// As with the definition request, the answer object is returned whether or not the command
// succeeded.
std::unique_ptr<TAbsenceDataAnswer> TGetWorkerAbsenceDataCommand::Request() {
  auto answer = PMake<TAbsenceDataAnswer>();
  SendCommand(*answer);
  return answer;
}

QString TCommitEditSheetDataCommand::GetCommandName() { return QStringLiteral("commit_sheet"); }

QString TCommitEditSheetDataCommand::GetParams() {
  FBuilder.Clear();
  FBuilder.AddString("edited_option", EditedOption);
  TJsonArrayBuilder rows;
  TJsonDataBuilder row;
  TDataEditManager* last = nullptr;
  for (const TChangedValue& changed : ChangedByLine(Rows, Changed)) {
    if (changed.buffer != last) {
      // The finished row is stored before the builder is cleared for the next line. At the first
      // value, and after a line whose names were all skipped, it is empty and nothing is added.
      if (!row.IsEmpty()) rows.AddItemText(row.GetJson(true));
      row.Clear();
      last = changed.buffer;
    }
    const QString name = NameOf(changed.value);
    if (!DataDefinitions || !DataDefinitions->FindByName(name)) continue;
    // The id is added with the first accepted field, so a line with no accepted field gives no row
    // holding an id alone. It is the buffer's own row id, not the "id" value the flow commits use.
    if (row.IsEmpty()) row.AddInt64("id", last->GetRowId());
    // The literal as a where text holds it (its own quotes doubled once); the JSON string
    // escapes it, nothing more.
    row.AddString(name, changed.value->GetRawText());
  }
  // No further line follows to trigger the write inside the loop, so the last row has to be added
  // here.
  if (!row.IsEmpty()) rows.AddItemText(row.GetJson(true));
  if (!rows.IsEmpty()) FBuilder.AddArray("edited_rows", rows);
  return FBuilder.GetJson(false);
}

// With no answer object there is nothing to report from, so the result is false without a message
// from here; an unsuccessful answer shows its failure first.
bool ExecuteFlowCommit(TCommandAbs& command) {
  std::unique_ptr<TAnswer> answer = command.Execute();
  if (!answer) return false;
  if (!answer->success) answer->ReportFailure();
  return answer->success;
}
