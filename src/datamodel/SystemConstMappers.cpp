/*
 * Translates ids of server constant items into small enumeration values and numbers, and a few of
 * those values back into id texts. A typical mapper hands a literal id table and a default to one
 * of four helpers, which cut the id to its low word, scan the table and differ in who is told
 * about a miss: administrators, everyone or nobody. Some mappers call Lookup themselves to add a
 * condition or word their own message, and a handful compare the whole id without a table. No
 * state is kept between calls, so the order of calls does not matter. Where a reverse function
 * exists, its ids must stay in step with the forward table.
 */
#include "datamodel/SystemConstMappers.h"

#include <initializer_list>
#include <iterator>
#include <utility>

#include "datamodel/DataModelServices.h"
#include "foundation/libMessages.h"
#include "foundation/libNumber.h"

namespace {

using TIdMap = std::initializer_list<std::pair<quint32, int>>;

// The cast to unsigned comes first so that a negative id is masked by its plain bit pattern. An id
// of (101 << 32) + 9 gives 9, the same as the bare id 9.
quint32 LowWord(qint64 id) { return static_cast<quint32>(static_cast<quint64>(id) & 0xFFFFFFFFu); }

// Scans from the front, so the first of two equal ids would win. On a miss `result` is left
// untouched, which lets callers preset it with their default.
bool Lookup(TIdMap map, qint64 id, int& result) {
  const quint32 low = LowWord(id);
  for (const auto& entry : map) {
    if (entry.first == low) {
      result = entry.second;
      return true;
    }
  }
  return false;
}

// Group A: administrators are told about an id that no mapping lists.
void TellAdmin(const QString& text) {
  // Other users get no box, and the caller's default is then the sole trace of the unknown id.
  if (IsAdminUser()) ShowInfo(text);
}

// The id arrives as text, so a message from MapText shows the member exactly as it was read,
// fraction included.
QString DomainMessage(const char* mapper, const QString& id) {
  return QStringLiteral("Nie określono SystemDomain -> ") + QLatin1String(mapper) +
         QLatin1Char(' ') + id;
}

// Converts the text, looks up its low word and tells administrators on a miss. "113.0" passed by
// GetPeriodType becomes 113 and yields 2. An empty text counts as id 0, so it is reported as
// unknown unless the table lists 0.
int MapText(TIdMap map, const QString& text, const char* mapper, int fallback) {
  int result = fallback;
  if (!Lookup(map, TextToInt64Trunc(text), result)) {
    TellAdmin(DomainMessage(mapper, text));
    return fallback;
  }
  return result;
}

// Same outcome as MapText for an id that is already a number; the message shows the whole id, not
// the low word that was compared.
int MapIdForAdmin(TIdMap map, qint64 id, const char* mapper, int fallback) {
  int result = fallback;
  if (!Lookup(map, id, result)) {
    TellAdmin(DomainMessage(mapper, QString::number(id)));
    return fallback;
  }
  return result;
}

// For choices where an unlisted id is an ordinary case: the default comes back and nobody is told.
int MapIdSilently(TIdMap map, qint64 id, int fallback) {
  int result = fallback;
  return Lookup(map, id, result) ? result : fallback;
}

// Group C: every user is told.
int MapIdForEveryone(TIdMap map, qint64 id, const QString& message, int fallback) {
  // The caller builds `message` before the lookup, so its text is put together on a hit as well;
  // keep that work cheap.
  int result = fallback;
  if (!Lookup(map, id, result)) {
    ShowInfo(message);
    return fallback;
  }
  return result;
}

// Names the whole id, package word included, although the lookup compares the low word alone.
QString TableMessage(const char* mapper, qint64 id) {
  return QStringLiteral("Nie określono typu polecenia SystemTable -> ") + QLatin1String(mapper) +
         QLatin1Char(' ') + QString::number(id);
}

}  // namespace

// An unknown id ends as ctAuto, which is also the value of id 62, so the caller cannot tell the
// two apart.
TColumnType GetColumnType(const QString& text) {
  return static_cast<TColumnType>(MapText({{62, int(TColumnType::ctAuto)},
                                           {63, int(TColumnType::ctWidthObject)},
                                           {64, int(TColumnType::ctPagePercent)},
                                           {84, int(TColumnType::ctMM)},
                                           {216, int(TColumnType::ctAvailableWidth)}},
                                          text, "GetColumnType", int(TColumnType::ctAuto)));
}

// The listed modes start at 1, so 0 can mean that no listed mode was given.
quint8 GetShowTableMode(qint64 id) { return MapIdSilently({{520, 1}, {521, 2}, {522, 3}}, id, 0); }

// The ids are scattered because they are the server's row ids; a new kind needs its own pair here,
// or it is shown as wcField with a box for administrators.
TWindowComponentKind GetWindowComponentType(const QString& text) {
  using K = TWindowComponentKind;
  return static_cast<K>(MapText({{93, int(K::wcField)},
                                 {94, int(K::wcOption)},
                                 {95, int(K::wcScheduler)},
                                 {96, int(K::wcPages)},
                                 {97, int(K::wcArea)},
                                 {104, int(K::wcReserved5)},
                                 {138, int(K::wcOptionAlike)},
                                 {142, int(K::wcGroupOption)},
                                 {222, int(K::wcReserved9)},
                                 {242, int(K::wcChart)},
                                 {311, int(K::wcLabel)},
                                 {312, int(K::wcScript)},
                                 {413, int(K::wcFileView)}},
                                text, "GetWindowComponentType", int(K::wcField)));
}

// Id 0 is listed on purpose next to 382: an empty text converts to 0 and so gives 0 without a
// message.
quint8 GetCurrencyDisplayType(const QString& text) {
  return MapText({{0, 0}, {382, 0}, {383, 1}, {384, 2}}, text, "GetCurrencyDisplayType", 0);
}

// The print components' server ids by kind.
constexpr int printComponentIds[] = {54,  55,  56,  57,  58,  70,  71,  91, 143,
                                     166, 167, 168, 173, 174, 271, 274, 315};

// The position in printComponentIds is itself the enumeration value: id 58 stands at index 4 and
// gives kind 4. The array must therefore keep the order of TPrintComponentKind, and
// GetPrintComponentTypeId reads it the other way round.
TPrintComponentKind GetPrintComponentType(const QString& text) {
  const quint32 id = LowWord(TextToInt64Trunc(text));
  for (int kind = 0; kind < int(std::size(printComponentIds)); ++kind)
    if (id == quint32(printComponentIds[kind])) return static_cast<TPrintComponentKind>(kind);
  // Reached when no entry matched; the text is reported as read and pcText stands in for the
  // unknown kind.
  TellAdmin(DomainMessage("GetPrintComponentType", text));
  return TPrintComponentKind::pcText;
}

// Five consecutive ids, 111 to 115, become 0 to 4; an unknown id also gives 0, after the box.
quint8 GetPeriodType(const QString& text) {
  return MapText({{111, 0}, {112, 1}, {113, 2}, {114, 3}, {115, 4}}, text, "GetPeriodType", 0);
}

// The fourth choice has an id away from the others: 203 gives 3, while 123 is not listed and falls
// back to 0.
quint8 GetConditionType(const QString& text) {
  return MapText({{120, 0}, {121, 1}, {122, 2}, {203, 3}}, text, "GetConditionType", 0);
}

// The results have a gap: 349 gives 5 and the next entry, 525, gives 12. Code that takes this
// number must not assume a dense range.
quint8 GetFieldConditionType(const QString& text) {
  return MapText({{116, 0}, {117, 1}, {118, 2}, {119, 3}, {182, 4}, {349, 5}, {525, 12}}, text,
                 "GetFieldConditionType", 0);
}

// The last two ids run against the order of the entries: 443 is ptNext and 442 is ptBetween.
// GetRangePeriodTypeId holds the same pairs and has to be changed together with this table.
TFilterPeriodType GetRangePeriodType(const QString& text) {
  return static_cast<TFilterPeriodType>(MapText({{128, int(TFilterPeriodType::ptActual)},
                                                 {129, int(TFilterPeriodType::ptPrior)},
                                                 {130, int(TFilterPeriodType::ptLast)},
                                                 {131, int(TFilterPeriodType::ptPoint)},
                                                 {132, int(TFilterPeriodType::ptRange)},
                                                 {443, int(TFilterPeriodType::ptNext)},
                                                 {442, int(TFilterPeriodType::ptBetween)}},
                                                text, "GetRangePeriodType",
                                                int(TFilterPeriodType::ptActual)));
}

// Calls Lookup directly because MapText would tell administrators alone, while here the box is for
// everyone. GetTimeGrainId holds the reverse pairs.
TTimeGrain GetTimeGrain(const QString& text) {
  int result = int(TTimeGrain::tgDay);
  if (!Lookup({{133, int(TTimeGrain::tgDay)},
               {134, int(TTimeGrain::tgWeek)},
               {135, int(TTimeGrain::tgMonth)},
               {136, int(TTimeGrain::tgQuarter)},
               {137, int(TTimeGrain::tgYear)}},
              TextToInt64Trunc(text), result)) {
    ShowInfo(QStringLiteral("Nie określono SystemDomain -> GetTimeGrain ") + text);
    return TTimeGrain::tgDay;
  }
  return static_cast<TTimeGrain>(result);
}

// The one table lookup here that also demands a package word. The low words 1, 2, 3, 4 and 9 are
// too common to identify a task type by themselves, so the upper half must be 101.
quint8 GetTaskType(const QString& text) {
  const qint64 id = TextToInt64Trunc(text);
  int result = 0;
  // For (101 << 32) + 9 the shift gives 101 and the low word 9 maps to 4. A bare 9 has package
  // word 0, so the lookup is skipped and the box below appears.
  if ((id >> 32) == 101 && Lookup({{1, 0}, {2, 1}, {3, 2}, {4, 3}, {9, 4}}, id, result))
    return static_cast<quint8>(result);
  ShowInfo(QStringLiteral(" Nie określono SystemDomain -> GetTaskType ") + text);
  return 0;
}

// The justify id, 65, does not follow the other three directly; 62 to 64 belong to GetColumnType.
THorizontalAlign GetHorizontalAlign(qint64 id) {
  using A = THorizontalAlign;
  return static_cast<A>(MapIdForAdmin({{59, int(A::haLeft)},
                                       {60, int(A::haCenter)},
                                       {61, int(A::haRight)},
                                       {65, int(A::haJustify)}},
                                      id, "GetHorizontalAlign", int(A::haLeft)));
}

// Results start at 1 and the default is 1 as well, so an unknown id acts like 183.
// GetDateFilterWorkModeId turns 1, 2 and 3 back into the same ids.
quint8 GetDateFilterWorkMode(qint64 id) {
  return MapIdForAdmin({{183, 1}, {184, 2}, {441, 3}}, id, "GetDateFilterWorkMode", 1);
}

// Only 2 and 3 can come out of this function; an unknown id is treated like 237.
quint8 GetTimeFormatChartSeriesType(qint64 id) {
  return MapIdForAdmin({{237, 2}, {238, 3}}, id, "GetTimeFormatChartSeriesType", 2);
}

// The default is 1, the value of id 245, and not the 0 of the first entry.
quint8 GetChartSeriesType(qint64 id) {
  return MapIdForAdmin({{244, 0}, {245, 1}, {461, 2}}, id, "GetChartSeriesType", 1);
}

// The ids do not rise with the results: 253 gives 1, 252 gives 2, and then 247 to 251 give 3 to 7.
// Sorting the pairs is harmless, renumbering them is not.
quint8 GetChartTimeGrain(qint64 id) {
  int result = 1;
  if (Lookup({{253, 1}, {252, 2}, {247, 3}, {248, 4}, {249, 5}, {250, 6}, {251, 7}}, id, result))
    return static_cast<quint8>(result);
  TellAdmin(QStringLiteral("Nie określono typu ziarna czasu: SystemDomain -> GetChartTimeGrain ") +
            QString::number(id));
  return 1;
}

// Looks up directly rather than through MapIdForAdmin because its message has its own wording; the
// audience and the fallback work the same way.
TComponentRelationType GetComponentRelationType(qint64 id) {
  using R = TComponentRelationType;
  int result = int(R::crCurrentRow);
  if (Lookup({{344, int(R::crCurrentRow)}, {345, int(R::crRowChanges)}, {346, int(R::crBoth)}}, id,
             result))
    return static_cast<R>(result);
  TellAdmin(QStringLiteral("Nie określono typu relacji między komponentami: SystemDomain -> "
                           "GetComponentRelationType ") +
            QString::number(id));
  return R::crCurrentRow;
}

// btSerwis has no id in the table: it is the result for whatever is not listed, and no message
// marks that case.
TButtonType GetButtonType(qint64 id) {
  return static_cast<TButtonType>(MapIdSilently({{74, int(TButtonType::btAdd)},
                                                 {75, int(TButtonType::btEdit)},
                                                 {76, int(TButtonType::btRemove)},
                                                 {77, int(TButtonType::btShow)},
                                                 {78, int(TButtonType::btPrint)},
                                                 {79, int(TButtonType::btExecute)},
                                                 {80, int(TButtonType::btFilter)},
                                                 {81, int(TButtonType::btProperties)},
                                                 {215, int(TButtonType::btData)}},
                                                id, int(TButtonType::btSerwis)));
}

// Compares all 64 bits, so (1 << 32) + 49 is not the default action although its low word is 49.
bool IsDefaultElementAction(qint64 id) { return id == 49; }

// ygUnset keeps "nothing chosen" apart from a clear no, so callers should test for all three
// values.
TYesNoGroup GetYesNoGroup(qint64 id) {
  using G = TYesNoGroup;
  return static_cast<G>(
      MapIdSilently({{518, int(G::ygYes)}, {519, int(G::ygNo)}}, id, int(G::ygUnset)));
}

// ctDefault stands for an unlisted id, 0 included, and differs from the three listed cache types.
TCacheType GetCacheType(qint64 id) {
  return static_cast<TCacheType>(MapIdSilently({{376, int(TCacheType::ctWhole)},
                                                {377, int(TCacheType::ctById)},
                                                {378, int(TCacheType::ctNever)}},
                                               id, int(TCacheType::ctDefault)));
}

// Ids 50, 43 and 44 give 0, 1 and 2. The result for an unknown id is 0 too, and the box alone
// shows the difference.
quint8 GetReportType(qint64 id) {
  return MapIdForEveryone({{50, 0}, {43, 1}, {44, 2}}, id, TableMessage("GetReportType", id), 0);
}

quint8 GetExportFileType(qint64 id) {
  return MapIdForEveryone({{212, 0}, {213, 1}, {332, 2}}, id, TableMessage("GetExportFileType", id),
                          0);
}

// Id 527 was given number 3 after 298, 351 and 352; the results follow the order of the pairs, not
// a formula on the id.
quint8 GetImportFileFormat(qint64 id) {
  return MapIdForEveryone({{298, 0}, {351, 1}, {352, 2}, {527, 3}}, id,
                          TableMessage("GetImportFileFormat", id), 0);
}

// The message is a fixed text without the id, unlike the ones made by TableMessage.
quint8 GetCommandType(qint64 id) {
  return MapIdForEveryone(
      {{46, 0}, {47, 1}, {52, 2}, {53, 3}, {408, 4}}, id,
      QStringLiteral("Nie określono typu polecenia SystemTable -> GetCommandType"), 0);
}

// hmfNone is the silent result for an unlisted id, so a missing choice needs no check before the
// call.
THowManyFiles GetHowManyFiles(qint64 id) {
  return static_cast<THowManyFiles>(
      MapIdSilently({{428, int(THowManyFiles::hmfOne)}, {429, int(THowManyFiles::hmfSeveral)}}, id,
                    int(THowManyFiles::hmfNone)));
}

// An id outside 369 to 371 gives rtNone without a message.
TRefreshType GetRefreshType(qint64 id) {
  using R = TRefreshType;
  return static_cast<R>(
      MapIdSilently({{369, int(R::rtRows)}, {370, int(R::rtWindow)}, {371, int(R::rtHostForm)}}, id,
                    int(R::rtNone)));
}

// The first two are crossed, 33 giving 0 and 32 giving 1. GetScriptRunContextName names the
// numbers 0 to 6, so the 7 of id 475 ends as "NONE" there.
quint8 GetScriptType(qint64 id) {
  return MapIdForEveryone(
      {{33, 0}, {32, 1}, {257, 2}, {316, 3}, {317, 4}, {318, 5}, {319, 6}, {475, 7}}, id,
      QStringLiteral("Nie określono typu skryptu SystemTable -> GetScriptType"), 0);
}

// The caller's `unlisted` travels through int and back, so a value already in use, such as the
// row's present setting, comes back unchanged when the id is not listed.
TVerticalAlign GetVerticalAlign(qint64 id, TVerticalAlign unlisted) {
  using A = TVerticalAlign;
  return static_cast<A>(MapIdSilently(
      {{66, int(A::vaTop)}, {67, int(A::vaCenter)}, {68, int(A::vaBottom)}}, id, int(unlisted)));
}

quint8 GetPrintBackgroundType(qint64 id, quint8 unlisted) {
  return MapIdSilently({{144, 0}, {145, 1}, {146, 2}, {147, 3}, {148, 4}}, id, unlisted);
}

// Eight consecutive ids, 153 to 160, become 0 to 7, so 158 gives 5.
quint8 GetPrintGridStyle(qint64 id, quint8 unlisted) {
  return MapIdSilently(
      {{153, 0}, {154, 1}, {155, 2}, {156, 3}, {157, 4}, {158, 5}, {159, 6}, {160, 7}}, id,
      unlisted);
}

// The results are neither dense nor in id order: 178 gives 17, but 179 gives 20, 180 gives 19 and
// 181 gives 18.
quint8 GetPrintFrame(qint64 id, quint8 unlisted) {
  return MapIdSilently({{171, 1}, {172, 2}, {178, 17}, {179, 20}, {180, 19}, {181, 18}}, id,
                       unlisted);
}

// 176 and 177 are crossed, giving 2 and 1; subtracting 175 from the id would swap them.
quint8 GetPrintFrameData(qint64 id, quint8 unlisted) {
  return MapIdSilently({{175, 0}, {176, 2}, {177, 1}}, id, unlisted);
}

quint8 GetSummaryType(qint64 id, quint8 unlisted) {
  return MapIdSilently({{208, 0}, {209, 1}, {210, 2}, {211, 3}}, id, unlisted);
}

quint8 GetOriginalCopyMode(qint64 id, quint8 unlisted) {
  return MapIdSilently({{197, 0}, {198, 1}, {199, 2}}, id, unlisted);
}

quint8 GetOriginalMarkingKind(qint64 id, quint8 unlisted) {
  return MapIdSilently({{385, 0}, {386, 1}, {387, 2}, {388, 3}, {389, 4}}, id, unlisted);
}

quint8 GetParamAccess(qint64 id, quint8 unlisted) {
  return MapIdSilently({{139, 0}, {140, 1}, {141, 2}}, id, unlisted);
}

quint8 GetTreeSelectionMode(qint64 id, quint8 unlisted) {
  return MapIdSilently({{200, 0}, {201, 1}, {202, 2}}, id, unlisted);
}

// Results 3 and 4 can be reached by more than one id: 269 and either package's id 1 all give 3.
quint8 GetAdjustBehaviour(qint64 id, quint8 unlisted) {
  // Two packages add their own ids for the same behaviours; those compare the whole id.
  const qint64 package77 = qint64(1000077) << 32;
  // The package word sits in the upper half, so adding 1 or 2 sets the low word and makes the
  // complete id.
  const qint64 package22 = qint64(1000022) << 32;
  if (id == package77 + 1 || id == package22 + 1) return 3;
  if (id == package77 + 2) return 4;
  // The whole-id tests have to come before this: the low words 1 and 2 are not in the table, so
  // package ids reaching this line would give `unlisted`. That does happen to package22 + 2.
  return MapIdSilently({{265, 1}, {266, 2}, {269, 3}, {270, 4}}, id, unlisted);
}

// The packed variants have ids of their own, 450 and 451, apart from the plain 359 and 360.
TSearchMode GetSearchMode(qint64 id, TSearchMode unlisted) {
  return static_cast<TSearchMode>(MapIdSilently({{359, int(TSearchMode::smContains)},
                                                 {360, int(TSearchMode::smBeginsWith)},
                                                 {450, int(TSearchMode::smContainsPacked)},
                                                 {451, int(TSearchMode::smBeginsWithPacked)}},
                                                id, int(unlisted)));
}

// The listed formats run from 1 to 4, which leaves 0 free for a caller to pass as `unlisted`.
quint8 GetDateTimeFormat(qint64 id, quint8 unlisted) {
  return MapIdSilently({{361, 1}, {362, 2}, {363, 3}, {364, 4}}, id, unlisted);
}

quint8 GetFooterMode(qint64 id) { return MapIdSilently({{327, 0}, {328, 1}, {329, 2}}, id, 0); }

// Here 0 means unlisted, whereas in GetFooterMode 0 is also the value of id 327.
quint8 GetEnforcementMode(qint64 id) { return MapIdSilently({{255, 1}, {256, 2}}, id, 0); }

// The ids come in two runs, 402 to 407 for 0 to 5 and 457 to 460 for 6 to 9, so 458 gives 7. An
// unlisted id gives 0, the same as 402.
quint8 GetPrecision(qint64 id) {
  return MapIdSilently({{402, 0},
                        {403, 1},
                        {404, 2},
                        {405, 3},
                        {406, 4},
                        {407, 5},
                        {457, 6},
                        {458, 7},
                        {459, 8},
                        {460, 9}},
                       id, 0);
}

// Accepts 220 under any package word, as does the next test for 164; the id tests after them need
// the upper half to be 0.
bool IsLandscapeOrientation(qint64 id) { return LowWord(id) == 220; }

bool IsNegatedLogicalCondition(qint64 id) { return LowWord(id) == 164; }

quint8 GetAreaDecorator(qint64 id) { return id == 226 ? 1 : (id == 227 ? 2 : 0); }

quint8 GetAreaBackgroundStyle(qint64 id) { return id == 314 ? 1 : 0; }

bool IsTableDomainConstant(qint64 id) { return id == 16; }

bool IsParamSettingsWorkStationType(qint64 id) { return id == 471 || id == 472; }

bool IsStoredLanguage(qint64 id) { return id == 390; }

// Reads the text itself instead of using TextToInt64Trunc: a text that is no number ends in the
// box with 1 rather than in an exception. "125.0" is cut at the dot to 125 and gives 3.
quint8 ToRowCount(const QString& text) {
  const qsizetype dot = text.indexOf(QLatin1Char('.'));
  bool ok = false;
  const qint64 id = (dot < 0 ? text : text.left(dot)).toLongLong(&ok);
  // A failed conversion is turned into 0, which has no case and so reaches the message. The whole
  // id is compared, and 125 and 126 give 3 and 2, not 2 and 3.
  switch (ok ? id : 0) {
    case 124:
      return 1;
    case 125:
      return 3;
    case 126:
      return 2;
    case 127:
      return 4;
    case 204:
      return 5;
    default:
      break;
  }
  ShowInfo(QStringLiteral("Nie ustalono DataBaseAbstract -> ToRowCount ") + text);
  return 1;
}

// Kind 4 gives "58". A kind past the end of the array leaves `idText` alone, so the caller should
// preset it.
void GetPrintComponentTypeId(TPrintComponentKind kind, QString& idText) {
  const int index = int(kind);
  if (index < int(std::size(printComponentIds))) idText = QString::number(printComponentIds[index]);
}

// There is no default branch, so a value outside the enumeration leaves `idText` unchanged. The
// texts must match the ids in GetRangePeriodType.
void GetRangePeriodTypeId(TFilterPeriodType type, QString& idText) {
  switch (type) {
    case TFilterPeriodType::ptActual:
      idText = QStringLiteral("128");
      break;
    case TFilterPeriodType::ptPrior:
      idText = QStringLiteral("129");
      break;
    case TFilterPeriodType::ptLast:
      idText = QStringLiteral("130");
      break;
    case TFilterPeriodType::ptPoint:
      idText = QStringLiteral("131");
      break;
    case TFilterPeriodType::ptRange:
      idText = QStringLiteral("132");
      break;
    case TFilterPeriodType::ptNext:
      idText = QStringLiteral("443");
      break;
    case TFilterPeriodType::ptBetween:
      idText = QStringLiteral("442");
      break;
  }
}

// Mirrors GetTimeGrain: tgMonth gives "135", and that text read back gives tgMonth again.
void GetTimeGrainId(TTimeGrain grain, QString& idText) {
  switch (grain) {
    case TTimeGrain::tgDay:
      idText = QStringLiteral("133");
      break;
    case TTimeGrain::tgWeek:
      idText = QStringLiteral("134");
      break;
    case TTimeGrain::tgMonth:
      idText = QStringLiteral("135");
      break;
    case TTimeGrain::tgQuarter:
      idText = QStringLiteral("136");
      break;
    case TTimeGrain::tgYear:
      idText = QStringLiteral("137");
      break;
  }
}

// Takes a plain int, so 0 or 4 can arrive here; both leave `idText` as it was.
void GetDateFilterWorkModeId(int mode, QString& idText) {
  switch (mode) {
    case 1:
      idText = QStringLiteral("183");
      break;
    case 2:
      idText = QStringLiteral("184");
      break;
    case 3:
      idText = QStringLiteral("441");
      break;
    default:
      break;
  }
}

// Expects the numbers made by GetScriptType, not server ids: id 257 is first mapped to 2, and 2
// gives "EDIT_ROW".
QString GetScriptRunContextName(int scriptType) {
  switch (scriptType) {
    case 0:
      return QStringLiteral("FREE");
    case 1:
      return QStringLiteral("ROW");
    case 2:
      return QStringLiteral("EDIT_ROW");
    case 3:
      return QStringLiteral("WINDOW_COMPONENT");
    case 4:
      return QStringLiteral("PRINT_COMPONENT");
    case 5:
      return QStringLiteral("BROWSE_COLUMN");
    case 6:
      return QStringLiteral("PRINTTABLE_COLUMN");
    default:
      return QStringLiteral("NONE");
  }
}
