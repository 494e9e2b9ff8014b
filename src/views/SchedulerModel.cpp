#include "views/SchedulerModel.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "datamodel/DataValue.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/KeptRowValues.h"
#include "datamodel/LayoutRowCache.h"
#include "datamodel/SystemConstMappers.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "foundation/libDate.h"
#include "foundation/libMessages.h"
#include "serverlink/Answers.h"
#include "views/HierarchicalModel.h"

namespace {

double DaysFromEpoch(int year, int month, int day) {
  return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}

// Names come as literals, so that a look-up makes no text.
TDataDstAbs* ValueOf(TTableRowDstAbs* row, const QString& name) {
  return row ? row->FindValue(name) : nullptr;
}

double DateOf(TTableRowDstAbs* row, const QString& name) {
  TDataDstAbs* value = ValueOf(row, name);
  return value && !value->IsNullOrEmpty() ? value->GetDateTime() : 0;
}

qint64 IntOf(TTableRowDstAbs* row, const QString& name) {
  TDataDstAbs* value = ValueOf(row, name);
  return value && !value->IsNullOrEmpty() ? value->GetInt64() : 0;
}

TTableRowDstAbs* RelatedOf(TTableRowDstAbs* row, const QString& name) {
  TDataDstAbs* value = ValueOf(row, name);
  return value && !value->IsNullOrEmpty() ? value->GetRelatedRow() : nullptr;
}

bool SameDay(double a, double b) { return std::floor(a) == std::floor(b); }

}  // namespace

// A group's span asks for them at each of its tasks.
double SchedulerMaxDate() {
  static const double max = DaysFromEpoch(9999, 12, 31) + 86399999.0 / 86400000.0;
  return max;
}

double SchedulerMinDate() {
  static const double min = DaysFromEpoch(100, 1, 1);
  return min;
}

namespace {

quint8 TaskKindOfPrototype(TTableRowDstAbs* prototype) {
  TTableRowDstAbs* definition = RelatedOf(prototype, QStringLiteral("id_task_definition"));
  TDataDstAbs* type = ValueOf(definition, QStringLiteral("id_sys_const_list-task_type"));
  if (!type || type->IsNullOrEmpty()) return 0;
  return GetTaskType(type->GetString());
}

// The members of a task row a build reads, in this order.
enum TTaskMember : size_t { tmResources, tmPrototype, tmGroup, tmFrom, tmTo, tmDuration, tmName };

std::vector<QString> TaskMemberKeys() {
  return {QStringLiteral("resources"),     QStringLiteral("id_task_prototype"),
          QStringLiteral("id_task_group"), QStringLiteral("date_from"),
          QStringLiteral("date_to"),       QStringLiteral("duration"),
          QStringLiteral("name")};
}

double DateOfValue(TDataDstAbs* value) {
  return value && !value->IsNullOrEmpty() ? value->GetDateTime() : 0;
}

qint64 IntOfValue(TDataDstAbs* value) {
  return value && !value->IsNullOrEmpty() ? value->GetInt64() : 0;
}

// Whether a value reads a date the protocol writes in digits as those digits say (see
// TDateDigits): a date value, or a plain one reading its own text.
bool ReadsDateDigits(TDataDstAbs* value) {
  return value && (dynamic_cast<TDateTimeData*>(value) || typeid(*value) == typeid(TDataDstAbs));
}

// The day of "yyyy-mm-dd" from 1899-12-30, its bytes read as two words that overlap (from its
// first byte and from its third); false for a text that is no such day.
bool DaysOfDayText(quint64 head, quint64 tail, qint64& days) {
  // "yyyy-mm-" then "yy-mm-dd", each byte less '0': the dashes' bytes, then each digit's below
  // ten (a byte at or above ten gets its top bit from the sum, a non-ASCII one has it).
  head ^= 0x3030303030303030ull;
  tail ^= 0x3030303030303030ull;
  if ((head & 0xFF0000FF00000000ull) != 0x1D00001D00000000ull) return false;
  const quint64 ymDigits = head & 0x00FFFF00FFFFFFFFull, dDigits = tail & 0xFFFF000000000000ull;
  const auto allDigits = [](quint64 digits) {
    return (((digits + 0x7676767676767676ull) | digits) & 0x8080808080808080ull) == 0;
  };
  if (!allDigits(ymDigits) || !allDigits(dDigits)) return false;
  // Each pair's tens times ten plus its ones, in the pair's first byte.
  const quint64 ymPairs = ymDigits * 10 + (ymDigits >> 8), dPairs = dDigits * 10 + (dDigits >> 8);
  const int year = int(ymPairs & 0xFF) * 100 + int(ymPairs >> 16 & 0xFF);
  const int month = int(ymPairs >> 40 & 0xFF), day = int(dPairs >> 48 & 0xFF);
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  // Days from 1 March of year 0 (the leap day last in its year), then from 1899-12-30.
  const int y = month <= 2 ? year - 1 : year;
  const int era = y / 400, ofEra = y % 400;
  const int ofYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  days = qint64(era) * 146097 + ofEra * 365 + ofEra / 4 - ofEra / 100 + ofYear - 693899;
  return true;
}

// Dates of members' texts "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss" (quotes included), computed from
// their digits as the date values compute them. Tasks alternate their starts and ends, so a
// look-up of the texts met misses as often as not; a task's start and end, and the tasks of a
// day, mostly share their day, whose text read last is kept with its day.
class TDateDigits {
public:
  // False for any other text, and for a date not after day 0, which its value reads.
  bool Read(QByteArrayView token, double& date) {
    const qsizetype size = token.size();
    if (size != 12 && size != 21) return false;
    const char* s = token.data() + 1;
    if (token[0] != '"' || token[size - 1] != '"') return false;
    // The day's ten bytes, in two words that overlap.
    const quint64 head = qFromLittleEndian<quint64>(s), tail = qFromLittleEndian<quint64>(s + 2);
    if (!FKnown || head != FHead || tail != FTail) {
      qint64 days = 0;
      if (!DaysOfDayText(head, tail, days)) return false;
      FHead = head;
      FTail = tail;
      FDays = days;
      FKnown = true;
    }
    int seconds = 0;
    if (size == 21) {
      if (s[10] != ' ') return false;
      // "hh:nn:ss" as one word: the colons' bytes, then each digit's below ten.
      const quint64 word = qFromLittleEndian<quint64>(s + 11) ^ 0x3030303030303030ull;
      if ((word & 0x0000FF0000FF0000ull) != 0x00000A00000A0000ull) return false;
      const quint64 digits = word & 0xFFFF00FFFF00FFFFull;
      if (((digits + 0x7676767676767676ull) | digits) & 0x8080808080808080ull) return false;
      // Each pair's tens times ten plus its ones, in the pair's first byte.
      const quint64 pairs = digits * 10 + (digits >> 8);
      const int hour = int(pairs & 0xFF), minute = int(pairs >> 24 & 0xFF),
                second = int(pairs >> 48 & 0xFF);
      if (hour > 23 || minute > 59 || second > 59) return false;
      seconds = hour * 3600 + minute * 60 + second;
    }
    date = double(FDays) + double(seconds) / 86400.0;
    return date > 0;
  }

private:
  quint64 FHead = 0;
  quint64 FTail = 0;
  qint64 FDays = 0;
  bool FKnown = false;
};

}  // namespace

quint8 TaskKindOfRow(TTableRowDstAbs* row) {
  return TaskKindOfPrototype(RelatedOf(row, QStringLiteral("id_task_prototype")));
}

// --- tasks ---------------------------------------------------------------------------------------

std::unique_ptr<TScheduleTaskData> TScheduleTaskData::Create(TTableRowDstAbs* row,
                                                             qint64 resourceId) {
  return std::make_unique<TScheduleTaskData>(row, resourceId, TaskKindOfRow(row));
}

void TScheduleTaskData::KeepRead(double from, double to, TKeptRowValues* reader) {
  FRead = true;
  FFrom = from;
  FTo = to;
  FReader = reader;
}

int TScheduleTaskData::GetRowIndex() const { return FList ? FList->GetRowIndex() : FRowIndex; }

bool TScheduleTaskData::UsesRead() const { return FRead && FRow && FRow->HasDeferredMembers(); }

double TScheduleTaskData::GetDateFrom() const {
  return UsesRead() ? FFrom : DateOf(FRow, QStringLiteral("date_from"));
}

double TScheduleTaskData::GetDateTo() const {
  return UsesRead() ? FTo : DateOf(FRow, QStringLiteral("date_to"));
}

qint64 TScheduleTaskData::GetDuration() const {
  if (UsesRead() && FReader->Take(FRow)) return IntOfValue(FReader->Value(tmDuration));
  return IntOf(FRow, QStringLiteral("duration"));
}

QString TScheduleTaskData::GetName() const {
  TDataDstAbs* value = UsesRead() && FReader->Take(FRow) ? FReader->Value(tmName)
                                                         : ValueOf(FRow, QStringLiteral("name"));
  return value ? value->GetDisplayText() : QString();
}

// --- groups --------------------------------------------------------------------------------------

std::unique_ptr<TScheduleTaskGroup> TScheduleTaskGroup::CreateSingle(
    std::unique_ptr<TScheduleTaskData> task) {
  auto group = std::make_unique<TScheduleTaskGroup>();
  group->Add(std::move(task));
  return group;
}

std::unique_ptr<TScheduleTaskGroup> TScheduleTaskGroup::CreateForGroupRow(
    TTableRowDstAbs* groupRow) {
  auto group = std::make_unique<TScheduleTaskGroup>();
  group->FGroupRow = groupRow;
  return group;
}

std::unique_ptr<TScheduleTaskGroup> TScheduleTaskGroup::CreateChained(
    std::unique_ptr<TScheduleTaskData> task) {
  auto group = std::make_unique<TScheduleTaskGroup>();
  group->FIsChained = true;
  group->FChained = std::make_unique<TChainedPart>();
  group->FChained->Task = std::move(task);
  return group;
}

void TScheduleTaskGroup::KeepChainedDuration(qint64 duration) {
  if (!FChained) return;
  FChained->DurationKept = true;
  FChained->Duration = duration;
}

TDataPairList& TScheduleTaskGroup::Pieces() {
  // Asked of a group that is not chained, it answers a list of its own, left empty.
  if (!FChained) FChained = std::make_unique<TChainedPart>();
  return FChained->Pieces;
}

void TScheduleTaskGroup::Add(std::unique_ptr<TScheduleTaskData> task) {
  if (FList) task->SetList(FList);
  FTasks.push_back(std::move(task));
}

TScheduleTaskData* TScheduleTaskGroup::FirstTask() const {
  if (TScheduleTaskData* chained = ChainedTask()) return chained;
  return FTasks.empty() ? nullptr : FTasks.front().get();
}

bool TScheduleTaskGroup::HoldsRow(TTableRowDstAbs* row) const {
  if (ChainedTask() && ChainedTask()->GetRow() == row) return true;
  return std::any_of(FTasks.begin(), FTasks.end(),
                     [row](const auto& task) { return task->GetRow() == row; });
}

bool TScheduleTaskGroup::RemoveTaskOfRow(TTableRowDstAbs* row) {
  if (ChainedTask() && ChainedTask()->GetRow() == row) {
    FChained->Task.reset();
    FChained->Pieces.clear();
    return true;
  }
  auto it = std::find_if(FTasks.begin(), FTasks.end(),
                         [row](const auto& task) { return task->GetRow() == row; });
  if (it == FTasks.end()) return false;
  FTasks.erase(it);
  return true;
}

double TScheduleTaskGroup::GetDateFrom() const {
  if (FGroupRow) {
    double result = SchedulerMaxDate();
    for (const auto& task : FTasks) result = std::min(result, task->GetDateFrom());
    return result;
  }
  TScheduleTaskData* task = FirstTask();
  return task ? task->GetDateFrom() : 0;
}

double TScheduleTaskGroup::GetDateTo() const {
  if (FGroupRow) {
    double result = SchedulerMinDate();
    for (const auto& task : FTasks) result = std::max(result, task->GetDateTo());
    return result;
  }
  TScheduleTaskData* task = FirstTask();
  return task ? task->GetDateTo() : 0;
}

qint64 TScheduleTaskGroup::GetDuration() const {
  if (FGroupRow) return std::llround((GetDateTo() - GetDateFrom()) * 86400000.0);
  if (FChained && FChained->DurationKept && FChained->Task && FChained->Task->AnswersFromText())
    return FChained->Duration;
  TScheduleTaskData* task = FirstTask();
  return task ? task->GetDuration() : 0;
}

QString TScheduleTaskGroup::GetName() const {
  TDataDstAbs* value = ValueOf(FGroupRow, QStringLiteral("name"));
  return value ? value->GetDisplayText() : QString();
}

qint64 TScheduleTaskGroup::GetGroupId() const { return FGroupRow ? FGroupRow->GetRowId() : -1; }

int TScheduleTaskGroup::GetRowIndex() const {
  TScheduleTaskData* task = FirstTask();
  return task ? task->GetRowIndex() : -1;
}

void TScheduleTaskGroup::SetList(const TScheduleTaskList* list) {
  FList = list;
  if (TScheduleTaskData* chained = ChainedTask()) chained->SetList(list);
  for (const auto& task : FTasks) task->SetList(list);
}

// --- lists ---------------------------------------------------------------------------------------

TScheduleTaskGroup* TScheduleTaskList::Add(std::unique_ptr<TScheduleTaskGroup> group) {
  group->SetList(this);
  group->FOrder = FAdded++;
  FGroups.push_back(std::move(group));
  return FGroups.back().get();
}

TScheduleTaskGroup* TScheduleTaskList::FindGroup(double date, qint64 groupId) const {
  for (const auto& group : FGroups)
    if (group->GetGroupId() == groupId && SameDay(group->GetDateFrom(), date)) return group.get();
  return nullptr;
}

// --- commands ------------------------------------------------------------------------------------

namespace {

void AddId(TJsonDataBuilder& builder, const char* key, qint64 value) {
  if (value != 0) builder.AddInt64(QLatin1String(key), value);
}

}  // namespace

void TDropCommand::SetParameters(const TDropCommandParameters& p) {
  FBuilder.Clear();
  AddId(FBuilder, "row_id", p.RowId);
  AddId(FBuilder, "option_id", p.SourceOptionId);
  AddId(FBuilder, "option_id_res_def", p.SourceResourceDefinitionId);
  FBuilder.AddDate(QStringLiteral("act_date"), p.Date);
  AddId(FBuilder, "main_resource_id", p.TargetResourceRowId);
  AddId(FBuilder, "main_resource_def_id", p.ResourceDefinitionId);
  FBuilder.AddTrue(QStringLiteral("is_phantom"), p.Phantom);
  if (!p.RowJson.isEmpty()) FBuilder.AddRaw(QStringLiteral("row_data"), p.RowJson);
  AddId(FBuilder, "target_task_id", p.TargetTaskId);
}

void TRemoveTaskCommand::SetParameters(qint64 taskId, qint64 resourceDefinitionId) {
  FBuilder.Clear();
  AddId(FBuilder, "target_task_id", taskId);
  AddId(FBuilder, "main_resource_def_id", resourceDefinitionId);
}

// --- the model -----------------------------------------------------------------------------------

TSchedulerModel::TSchedulerModel()
    : FRemoveCommand(std::make_unique<TRemoveTaskCommand>()),
      FDropCommand(std::make_unique<TDropCommand>()) {}

TSchedulerModel::~TSchedulerModel() = default;

QString TSchedulerModel::PeriodCondition(double start, double end) {
  return QStringLiteral("date_from < '") + DateToJsonText(end) + QStringLiteral("'") +
         QStringLiteral("and date_from >= ") + QStringLiteral("'") + DateToJsonText(start) +
         QStringLiteral("'");
}

void TSchedulerModel::SetPeriod(double start, double end) {
  if (!FTaskModel) return;
  // The model's own: other readers of the option keep every task. The select's builder escapes
  // the where text as it writes it into the request.
  FTaskModel->SetAdditionalCondition(PeriodCondition(start, end));
  // No grid shows the model's lines: the texts of their references are not read; the group and
  // prototype rows the tasks are sorted by are fetched as the task lists read the rows.
  FTaskModel->SetReferencesRead({});
  FTaskModel->Refresh();
  FTaskGridData = FTaskModel->GetGrid();
  BuildTaskLists();
}

TScheduleTaskList* TSchedulerModel::FindTaskList(qint64 resourceId) const {
  auto it = FTaskLists.find(resourceId);
  return it == FTaskLists.end() ? nullptr : it->second.get();
}

quint8 TSchedulerModel::KindOf(TDataDstAbs* prototypeValue) {
  const qint64 prototype = IntOfValue(prototypeValue);
  if (prototype == 0) return 0;
  auto it = FKinds.find(prototype);
  if (it != FKinds.end()) return it->second;
  const quint8 kind = TaskKindOfPrototype(prototypeValue->GetRelatedRow());
  FKinds.emplace(prototype, kind);
  return kind;
}

// A period's rows repeat a few resources, dates, prototypes and groups: what a member's text
// reads as is kept by the text, read through the value the first time. Tens of thousands of
// rows ask: the texts are hashed by words into a table of open addressing, their bytes kept in
// one buffer.
template <class T>
class TReadsByText {
public:
  template <class Read>
  T Get(QByteArrayView text, Read read) {
    if (text.isEmpty()) return read();
    // Rows of one resource and day come together: the text read last is compared first.
    if (FLast >= 0 && Holds(FEntries[size_t(FLast)], text)) return FEntries[size_t(FLast)].value;
    const quint64 hash = HashOf(text);
    size_t at = size_t(hash) & (FEntries.size() - 1);
    for (; FEntries[at].size >= 0; at = (at + 1) & (FEntries.size() - 1))
      if (FEntries[at].hash == hash && Holds(FEntries[at], text)) {
        FLast = qsizetype(at);
        return FEntries[at].value;
      }
    const T value = read();
    FEntries[at] = {hash, FBytes.size(), text.size(), value};
    FBytes.append(text.data(), text.size());
    FLast = qsizetype(at);
    // At most half full, so that a search ends soon.
    if (2 * ++FCount > FEntries.size()) Grow();
    return value;
  }

private:
  struct TEntry {
    quint64 hash = 0;
    qsizetype offset = 0;
    // -1: a free place.
    qsizetype size = -1;
    T value{};
  };

  static quint64 Word(const char* s) {
    quint64 word;
    std::memcpy(&word, s, 8);
    return word;
  }
  // Texts of eight bytes or more are read by words, the last one overlapping the one before.
  static quint64 HashOf(QByteArrayView text) {
    const char* s = text.data();
    const qsizetype size = text.size();
    quint64 hash = quint64(size) * 0x9E3779B97F4A7C15ull;
    if (size < 8) {
      for (qsizetype i = 0; i < size; ++i) hash = (hash ^ quint8(s[i])) * 0xFF51AFD7ED558CCDull;
    } else {
      for (qsizetype at = 0; at < size - 8; at += 8)
        hash = (hash ^ Word(s + at)) * 0xFF51AFD7ED558CCDull;
      hash = (hash ^ Word(s + size - 8)) * 0xFF51AFD7ED558CCDull;
    }
    // The table's index takes the low bits: every byte reaches them.
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53ull;
    return hash ^ (hash >> 33);
  }
  bool Holds(const TEntry& entry, QByteArrayView text) const {
    const qsizetype size = text.size();
    if (entry.size != size) return false;
    const char* a = FBytes.constData() + entry.offset;
    const char* b = text.data();
    // A list of resources, the same row after row, is compared by the library's wide steps.
    if (size < 8 || size > 32) return std::memcmp(a, b, size_t(size)) == 0;
    for (qsizetype at = 0; at < size - 8; at += 8)
      if (Word(a + at) != Word(b + at)) return false;
    return Word(a + size - 8) == Word(b + size - 8);
  }
  void Grow() {
    std::vector<TEntry> old(FEntries.size() * 2);
    old.swap(FEntries);
    for (const TEntry& entry : old) {
      if (entry.size < 0) continue;
      size_t at = size_t(entry.hash) & (FEntries.size() - 1);
      while (FEntries[at].size >= 0) at = (at + 1) & (FEntries.size() - 1);
      FEntries[at] = entry;
    }
    FLast = -1;
  }

  std::vector<TEntry> FEntries = std::vector<TEntry>(64);
  size_t FCount = 0;
  QByteArray FBytes;
  qsizetype FLast = -1;
};

struct TSchedulerModel::TTextReads {
  // The resource of the calendar's definition (found, its id).
  TReadsByText<std::pair<bool, qint64>> Resources;
  TReadsByText<qint64> Groups;
  TReadsByText<double> Dates;
  // Of the start and the end: the table whose value told whether its dates read their digits.
  TTableDstAbs* ToldTable[2] = {};
  bool ReadsDigits[2] = {};
  // The table whose starts and ends both read their digits.
  TTableDstAbs* DigitsTable = nullptr;
  TDateDigits DateDigits;
  TReadsByText<qint64> Durations;
  // The row of each group id (nil where none is found): the tasks of a group, on all its days
  // and resources, point to the one row.
  QHash<qint64, TTableRowDstAbs*> GroupRows;
};

struct TSchedulerModel::TTaskRead {
  // Made as its row is read, bound to its list once the rows it refers to are fetched. A
  // period's rows each leave one of these until then: kept small, as fresh memory is slow.
  std::unique_ptr<TScheduleTaskData> Task;
  // The duration's text, which a chained task reads.
  QByteArrayView Duration;
  qint64 GroupId = 0;
  // The prototype's text among those met (-1: none), and the kind where no row tells it.
  int Prototype = -1;
  int Kind = -1;
};

namespace {

// The cache the model's lines read their references through.
TCacheLayoutTable* ReferenceCacheOf(TDataBaseModelDst* model) {
  TTableDst* table = model->GetTable();
  if (auto* cache =
          table ? dynamic_cast<TCacheLayoutTable*>(table->GetTableLayoutCache()) : nullptr)
    return cache;
  return model->GetOwner() ? model->GetOwner()->GetLayoutCache() : nullptr;
}

}  // namespace

void TSchedulerModel::BuildTaskLists() {
  FTaskLists.clear();
  ++FListsBuilt;
  // The reader's values are bound to the rows and fields of the tasks read now.
  FKeptTasks = std::make_unique<TKeptRowValues>(TaskMemberKeys());
  FTextReads = std::make_unique<TTextReads>();
  FKinds.clear();
  FGroupsOfDays.clear();
  if (FTaskGridData) {
    static const std::vector<QString> keys = TaskMemberKeys();
    TKeptRowValues& kept = *FKeptTasks;
    const qint64 definition =
        FHierarchicalModel ? FHierarchicalModel->GetResourceDefinitionId() : 0;
    std::vector<TTaskRead> reads;
    reads.reserve(size_t(FTaskGridData->GetRowCount()));
    // The prototypes' texts met, each with the first row that holds it.
    TReadsByText<int> prototypeTexts;
    std::vector<TTableRowDstAbs*> prototypeRows;
    // What the tasks need of a row, read on the first pass.
    const auto readTask = [&](TTableRowDstAbs* row, bool fromText, const auto& value,
                              const auto& text) {
      // The assignments: the rows of a table value, or the items of its JSON as a select gives
      // them.
      const auto [found, resourceId] =
          FTextReads->Resources.Get(text(tmResources), [&]() -> std::pair<bool, qint64> {
            TDataDstAbs* resources = value(tmResources);
            for (int i = 0; resources && i < resources->Count(); ++i) {
              TJsonValue* assignment = resources->GetItem(i);
              if (assignment && assignment->GetChildInteger(
                                    QStringLiteral("id_resource_definition")) == definition)
                return {true, assignment->GetChildInteger(QStringLiteral("resource"))};
            }
            return {false, 0};
          });
      if (!found) return;
      TTaskRead read;
      // Its kind is set once the prototype rows are fetched.
      read.Task = std::make_unique<TScheduleTaskData>(row, resourceId, 0);
      if (fromText) {
        const QByteArrayView fromToken = text(tmFrom), toToken = text(tmTo);
        double from = 0, to = 0;
        // Both read from their digits once the table's values are known to read them so.
        TTableDstAbs* const table = row->GetTable();
        if (table != FTextReads->DigitsTable || !FTextReads->DateDigits.Read(fromToken, from) ||
            !FTextReads->DateDigits.Read(toToken, to)) {
          const auto date = [&](TTaskMember member, QByteArrayView token) {
            // Whether the member's values read the digits is told by its first value of a table.
            const size_t side = member == tmFrom ? 0 : 1;
            if (FTextReads->ToldTable[side] != table && !token.isEmpty()) {
              FTextReads->ToldTable[side] = table;
              FTextReads->ReadsDigits[side] = ReadsDateDigits(value(member));
            }
            double day = 0;
            if (FTextReads->ToldTable[side] == table && FTextReads->ReadsDigits[side] &&
                FTextReads->DateDigits.Read(token, day))
              return day;
            return FTextReads->Dates.Get(token, [&] { return DateOfValue(value(member)); });
          };
          from = date(tmFrom, fromToken);
          to = date(tmTo, toToken);
          const bool digits = FTextReads->ReadsDigits[0] && FTextReads->ReadsDigits[1] &&
                              FTextReads->ToldTable[0] == table &&
                              FTextReads->ToldTable[1] == table;
          FTextReads->DigitsTable = digits ? table : nullptr;
        }
        read.Task->KeepRead(from, to, FKeptTasks.get());
        read.Duration = text(tmDuration);
      }
      // A kept row without a member holds no value of it.
      const QByteArrayView group = text(tmGroup);
      if (!fromText || !group.isEmpty())
        read.GroupId = FTextReads->Groups.Get(group, [&] { return IntOfValue(value(tmGroup)); });
      // The kind is read from the prototype's row, fetched only now: its text is kept.
      const QByteArrayView prototype = text(tmPrototype);
      if (!prototype.isEmpty()) {
        read.Prototype = prototypeTexts.Get(prototype, [&] {
          prototypeRows.push_back(row);
          return int(prototypeRows.size()) - 1;
        });
      } else if (fromText || IntOfValue(value(tmPrototype)) == 0) {
        read.Kind = 0;
      }
      reads.push_back(std::move(read));
    };
    // Each row's text is read once: what the tasks need of it, and the group and prototype
    // rows it refers to, which are fetched as the model's lines would fetch them (one select
    // per option, one value per row pointed to; a later pass asks again of the rows that
    // asked, as the rows fetched may refer to more).
    const TTaskMember referenced[] = {tmGroup, tmPrototype};
    const auto visit = [&](int index, TCacheLayoutTable::TReferenceAsks& asks, bool first) {
      IGridRow* line = FTaskGridData->GetRow(index);
      TTableRowDstAbs* row = line ? line->GetRow() : nullptr;
      if (!row) return false;
      const bool fromText = kept.Take(row);
      const auto value = [&](TTaskMember member) {
        return fromText ? kept.Value(member) : ValueOf(row, keys[member]);
      };
      const auto text = [&](TTaskMember member) {
        return fromText ? kept.Token(member) : QByteArrayView();
      };
      bool asked = false;
      for (size_t f = 0; f < 2; ++f) {
        const QByteArrayView token = text(referenced[f]);
        // A kept row without the member holds no value of it: nothing to ask.
        if (fromText && token.isEmpty()) continue;
        asked |= asks.Ask(f, token, [&] { return value(referenced[f]); });
      }
      if (first) readTask(row, fromText, value, text);
      return asked;
    };
    TCacheLayoutTable::ReadReferencesInPasses(ReferenceCacheOf(FTaskModel),
                                              FTaskGridData->GetRowCount(), 2, visit);
    std::vector<int> prototypeKinds(prototypeRows.size(), -1);
    TScheduleTaskList* list = nullptr;
    qint64 listResource = 0;
    for (size_t at = 0; at < reads.size(); ++at) {
      TTaskRead& read = reads[at];
      if (read.Kind < 0 && read.Prototype >= 0) {
        int& kind = prototypeKinds[size_t(read.Prototype)];
        if (kind < 0) kind = KindOf(ReadAgain(prototypeRows[size_t(read.Prototype)], tmPrototype));
        read.Kind = kind;
      }
      // The tasks of a resource mostly come together: its list is looked up as the resource
      // changes.
      const qint64 resourceId = read.Task->GetResourceId();
      if (!list || resourceId != listResource) {
        std::unique_ptr<TScheduleTaskList>& made = FTaskLists[resourceId];
        if (!made) {
          made = std::make_unique<TScheduleTaskList>();
          // Room for the groups of the tasks that come together, at most one a task.
          size_t run = at + 1;
          while (run < reads.size() && reads[run].Task->GetResourceId() == resourceId) ++run;
          made->Reserve(int(run - at));
        }
        list = made.get();
        listResource = resourceId;
      }
      AddTask(read, list);
    }
  }
  FGroupsOfDays.clear();
  FTextReads.reset();
  int rank = 0;
  for (auto& [id, list] : FTaskLists) list->SetRank(rank++);
}

TDataDstAbs* TSchedulerModel::ReadAgain(TTableRowDstAbs* row, int member) {
  static const std::vector<QString> keys = TaskMemberKeys();
  if (FKeptTasks->Take(row)) return FKeptTasks->Value(size_t(member));
  return ValueOf(row, keys[size_t(member)]);
}

size_t TSchedulerModel::TGroupDayHash::operator()(
    const std::tuple<TScheduleTaskList*, qint64, qint64>& key) const {
  quint64 hash = quint64(reinterpret_cast<quintptr>(std::get<0>(key)));
  hash = (hash ^ quint64(std::get<1>(key))) * 0x9E3779B97F4A7C15ull;
  hash = (hash ^ quint64(std::get<2>(key))) * 0xFF51AFD7ED558CCDull;
  return size_t(hash ^ (hash >> 32));
}

void TSchedulerModel::AddTask(TTaskRead& read, TScheduleTaskList* list) {
  std::unique_ptr<TScheduleTaskData> task = std::move(read.Task);
  TTableRowDstAbs* const row = task->GetRow();
  task->SetTaskKind(read.Kind >= 0 ? quint8(read.Kind) : KindOf(ReadAgain(row, tmPrototype)));
  if (read.GroupId != 0) {
    // The list's group of that id on the task's day (its tasks all start on the day of the
    // first): the one made for it before in this build.
    const auto key = std::make_tuple(list, read.GroupId, qint64(std::floor(task->GetDateFrom())));
    auto made = FGroupsOfDays.find(key);
    TScheduleTaskGroup* group = made != FGroupsOfDays.end() ? made->second : nullptr;
    if (!group) {
      auto known = FTextReads->GroupRows.constFind(read.GroupId);
      if (known == FTextReads->GroupRows.constEnd()) {
        TDataDstAbs* groupValue = ReadAgain(row, tmGroup);
        known = FTextReads->GroupRows.insert(read.GroupId,
                                             groupValue ? groupValue->GetRelatedRow() : nullptr);
      }
      TTableRowDstAbs* groupRow = *known;
      if (!groupRow) {
        // A group row that cannot be read leaves the task on its own.
        list->Add(TScheduleTaskGroup::CreateSingle(std::move(task)));
        return;
      }
      group = list->Add(TScheduleTaskGroup::CreateForGroupRow(groupRow));
      FGroupsOfDays.emplace(std::make_tuple(list, group->GetGroupId(), std::get<2>(key)), group);
    }
    group->Add(std::move(task));
    return;
  }
  if (task->GetTaskKind() == ChainedTaskKind) {
    TScheduleTaskGroup* chained = list->Add(TScheduleTaskGroup::CreateChained(std::move(task)));
    // Laid out by its duration: read now, while the row's text is at hand, not once more then.
    if (chained->ChainedTask()->AnswersFromText())
      chained->KeepChainedDuration(FTextReads->Durations.Get(
          read.Duration, [&] { return IntOfValue(ReadAgain(row, tmDuration)); }));
  } else
    list->Add(TScheduleTaskGroup::CreateSingle(std::move(task)));
}

void TSchedulerModel::AssignRows() {
  ++FRowsAssigned;
  // Each list's row is found first (the last row of its resource), then set: its tasks read it
  // from their list.
  QHash<TScheduleTaskList*, int> rows;
  if (FHierarchicalModel) {
    std::unique_ptr<TEnumeratorOf<TRowData>> walk = FHierarchicalModel->GetEnumerator();
    int counter = 0;
    while (walk->MoveNext()) {
      const TRowData data = walk->Current();
      if (!data.Master && data.Row)
        if (TScheduleTaskList* list = FindTaskList(data.Row->GetRowId())) rows[list] = counter;
      ++counter;
    }
  }
  for (auto& [id, list] : FTaskLists) list->SetRowIndex(rows.value(list.get(), -1));
}

QString TSchedulerModel::FailureText(TAnswer* answer, const QString& operation) {
  if (!answer || answer->success) return QString();
  return QStringLiteral("Operacja ") + operation +
         QStringLiteral(" zakończona niepowodzeniem<br>") + QStringLiteral("Kod: ") +
         answer->msg_code + QStringLiteral("<br>") + QStringLiteral("Powód: ") + answer->msg +
         QStringLiteral("<br>");
}

void TSchedulerModel::ShowFailure(TAnswer* answer, const QString& operation) {
  const QString text = FailureText(answer, operation);
  if (!text.isEmpty()) ShowError(text);
}

bool TSchedulerModel::Drop(const TDropCommandParameters& parameters) {
  FDropCommand->SetParameters(parameters);
  std::unique_ptr<TAnswer> answer = FDropCommand->Execute();
  ShowFailure(answer.get(), QStringLiteral("na kalendarzu"));
  // Read before the answer goes.
  return answer && answer->success;
}

bool TSchedulerModel::RemoveTask(qint64 taskId) {
  FRemoveCommand->SetParameters(
      taskId, FHierarchicalModel ? FHierarchicalModel->GetResourceDefinitionId() : 0);
  std::unique_ptr<TAnswer> answer = FRemoveCommand->Execute();
  ShowFailure(answer.get(), QStringLiteral("usuwanie zadania z kalendarza"));
  return answer && answer->success;
}

void TSchedulerModel::RemoveTaskRow(TTableRowDstAbs* row) {
  if (!row) return;
  if (FTaskGridData) FTaskGridData->RemoveRow(row);
  for (auto& [id, list] : FTaskLists) {
    for (int i = 0; i < list->Count(); ++i) {
      TScheduleTaskGroup* group = list->Group(i);
      if (!group->RemoveTaskOfRow(row)) continue;
      if (group->IsEmpty()) list->Delete(i);
      return;
    }
  }
}
