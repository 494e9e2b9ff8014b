/*
 * Replaces the "<?...?>" expressions in a text by values from rows, filters, settings, scripts and
 * functions. TParserTextVariable cuts the text into pieces and passes each expression to one
 * TScriptTextVariable, whose Evaluate chooses a method by the root, the part before the first dot.
 * Row roots go on through EvaluatePath: the parser calls back OnStatement, and Walk follows the
 * segments from value to value. Two services, one for windows and managers and one for stored
 * data, supply what the expressions name. FResult and FResolvedValue carry the outcome and are
 * reset for each expression.
 */
#include "editing/ParserTextVariable.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <cmath>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataValue.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/GridRow.h"
#include "datamodel/ScriptCache.h"
#include "datamodel/ScriptRequests.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "datamodel/Translation.h"
#include "editing/DomainValues.h"
#include "foundation/AmountWords.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "foundation/Log.h"
#include "foundation/Services.h"
#include "foundation/libDate.h"
#include "foundation/libMessages.h"
#include "foundation/libNumber.h"
#include "foundation/libString.h"

// --- nothing known ------------------------------------------------------------------------------

TTableRowDstAbs* ITextVariableWindows::ActRowOf(TPObject*) { return nullptr; }
TPObject* ITextVariableWindows::MasterOf(TPObject*) { return nullptr; }
QString ITextVariableWindows::TitleOf(TPObject*) { return QString(); }
qint64 ITextVariableWindows::OptionIdOf(TPObject*) { return 0; }
TPObject* ITextVariableWindows::LayoutOf(TPObject*) { return nullptr; }
TPObject* ITextVariableWindows::FindOptionManager(TPObject*, const QString&) { return nullptr; }
TCacheLayoutTableAbs* ITextVariableWindows::RowCacheOf(TPObject*) { return nullptr; }
bool ITextVariableWindows::FindFilterCondition(TPObject*, const QString&, TFilterCondition&) {
  return false;
}
qint64 ITextVariableWindows::PrintLanguageId(TPObject*) { return 0; }
// Unlike its neighbours this default can give a real answer, when the print manager itself
// implements TDocumentNumbering. A 0 means no number, and EvaluateCounter then leaves the place
// empty.
qint64 ITextVariableWindows::NextDocumentNumber(TPObject* printManager, const QString& counter) {
  auto* numbering = dynamic_cast<TDocumentNumbering*>(printManager);
  return numbering ? numbering->NextDocumentNumber(counter) : 0;
}
TDataDstAbs* ITextVariableWindows::PrintParameter(TPObject*, const QString&) { return nullptr; }

// --- the descriptor's answers -------------------------------------------------------------------

TTableRowDstAbs* ITextVariableData::FindSysParam(const QString& name) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  return descriptor ? descriptor->GetSysParamByName(name) : nullptr;
}

TDataDstAbs* ITextVariableData::SysParamValue(TTableRowDstAbs* param) {
  auto* config = dynamic_cast<TSysConfigData*>(param);
  return config ? config->GetValue() : nullptr;
}

QString ITextVariableData::TranslatedCaption(const QString& name, qint64 languageId) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  return descriptor ? descriptor->GetTranslatedCaption(name, languageId) : QString();
}

qint64 ITextVariableData::FindScriptId(const QString& scriptName) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  // The callers take 0 as "no such script" and run nothing.
  if (!descriptor) return 0;
  TTableRef scripts = descriptor->GetTable(TSysOptionDstTable::GetSysScriptTableId());
  TTableRowDstAbs* script =
      scripts ? scripts->FindRowWhere(QStringLiteral("script_name"), scriptName) : nullptr;
  return script ? script->GetRowId() : 0;
}

QString ITextVariableData::ScriptResult(const QString& dataMembers, const QString& userData,
                                        qint64 scriptId) {
  // The request fills the text by reference, so the result stays empty when it writes nothing.
  QString result;
  TScriptRequests::GetScriptResult(dataMembers, userData, result, scriptId);
  return result;
}

qint64 ITextVariableData::FindOptionId(const QString& optionName) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TSysOptionDst* option = descriptor ? descriptor->FindSysOptionByName(optionName) : nullptr;
  return option ? option->GetRowId() : 0;
}

TTableRowDstAbs* ITextVariableData::GetRow(qint64 rowId, qint64 optionId) {
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  return descriptor ? descriptor->GetRow(rowId, optionId) : nullptr;
}

TTableRef ITextVariableData::SelectTable(qint64 optionId, const QString& where) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!descriptor) return TTableRef();
  return descriptor->GetTable(TTableRequest(optionId).WithWhere(where));
}

namespace {

ITextVariableWindows& Windows() { return Service<ITextVariableWindows>(); }
ITextVariableData& Data() { return Service<ITextVariableData>(); }

// The text up to the next "." taken off the remainder (all of it when there is none).
QString TakeSegment(QString& remainder) {
  // From "filter.date.month" this returns "filter" and leaves "date.month". The last segment
  // leaves an empty remainder, and a further call then returns an empty segment, which the callers
  // treat as a missing part.
  const qsizetype dot = remainder.indexOf(QLatin1Char('.'));
  QString segment = dot < 0 ? remainder : remainder.left(dot);
  remainder = dot < 0 ? QString() : remainder.mid(dot + 1);
  return segment;
}

// The characters between the first "(" and its matching ")"; empty without them.
QString ArgumentsOf(const QString& text) {
  const qsizetype open = text.indexOf(QLatin1Char('('));
  if (open < 0) return QString();
  // Counting the depth keeps inner pairs whole: "option(f(a),b).x" gives "f(a),b". An opening
  // bracket that is not closed gives an empty text, the same as no brackets.
  int depth = 0;
  for (qsizetype i = open; i < text.size(); ++i) {
    if (text.at(i) == QLatin1Char('(')) ++depth;
    if (text.at(i) == QLatin1Char(')') && --depth == 0) return text.mid(open + 1, i - open - 1);
  }
  return QString();
}

// Takes at most one character off each end, and each end by itself, so a text quoted on just one
// side loses that quote too.
QString StripChar(QString text, QChar c) {
  if (text.startsWith(c)) text.remove(0, 1);
  if (text.endsWith(c)) text.chop(1);
  return text;
}

bool IsLastSegment(const QString& segment) {
  const QString lower = segment.toLower();
  return lower == QLatin1String("last") || lower == QLatin1String("_last");
}

QDate DateOf(double days) {
  // Day 0 is 1899-12-30, so 45292.75 becomes 2024-01-01. Rounding down drops the time of day and
  // also sends a negative fraction to the earlier day: -0.5 gives 1899-12-29.
  return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(days)));
}

// The reverse of DateOf, with the time kept as a fraction of a day: 18:00 is 64800000 ms of
// 86400000, thus 0.75.
double DaysOf(const QDateTime& moment) {
  const qint64 days = QDate(1899, 12, 30).daysTo(moment.date());
  return static_cast<double>(days) + moment.time().msecsSinceStartOfDay() / 86400000.0;
}

// Part names are compared without regard to case. An unknown name gives an empty text;
// EvaluateFilterValue turns that into its fallback, while Walk leaves the place empty.
QString DatePart(const QString& part, double days) {
  const QDate date = DateOf(days);
  const QString name = part.toLower();
  if (name == QLatin1String("month")) return QString::number(date.month());
  if (name == QLatin1String("mmonth")) return TwoDigits(date.month());
  if (name == QLatin1String("year")) return QString::number(date.year());
  // Whole-number division groups the months by three: 3 gives 5 / 3 = 1, 4 gives 6 / 3 = 2 and 12
  // gives 14 / 3 = 4.
  if (name == QLatin1String("quarter")) return QString::number((date.month() + 2) / 3);
  if (name == QLatin1String("dayofmonth")) return QString::number(date.day());
  if (name == QLatin1String("dayofweek")) return QString::number(date.dayOfWeek());
  if (name == QLatin1String("month_name")) return MonthNames[date.month() - 1].toString();
  if (name == QLatin1String("month_name_short"))
    return MonthShortNames[date.month() - 1].toString();
  // Qt counts Monday as 1 and Sunday as 7. The full names are read from entries 7 to 13 of
  // DayNames and the short ones below from 0 to 6, so the two offsets must fit the layout of that
  // one table.
  if (name == QLatin1String("dayofweek_name")) return DayNames[date.dayOfWeek() + 6].toString();
  if (name == QLatin1String("dayofweek_name_short"))
    return DayNames[date.dayOfWeek() - 1].toString();
  return QString();
}

bool IsDateValue(TDataDstAbs* value) {
  return dynamic_cast<TDateTimeData*>(value) || dynamic_cast<TMonthYearData*>(value);
}

}  // namespace

// --- one expression -----------------------------------------------------------------------------

TScriptTextVariable::TScriptTextVariable(const TTextVariableContext& context) : FContext(context) {
  // A language given in the context wins; the print manager is asked just for a context without
  // one.
  if (FContext.LanguageId == 0 && FContext.PrintManager)
    FContext.LanguageId = Windows().PrintLanguageId(FContext.PrintManager);
  // The callback holds this object's address, so the resolver has to stay where it was built for
  // as long as its parser may run.
  FParser.SetCallback([this](TStatementData::TKind kind, const QList<TParameterData>& parameters) {
    OnStatement(kind, parameters);
  });
}

TScriptTextVariable::TScriptTextVariable(TDataTextType textKind, qint64 languageId)
    : TScriptTextVariable([&] {
        // The context is built inside a lambda so that the work can be left to the other
        // constructor, which needs it complete.
        TTextVariableContext context;
        context.TextKind = textKind;
        context.LanguageId = languageId;
        return context;
      }()) {}

void TScriptTextVariable::Fallback() {
  // The expression comes back without its "<?" and "?>", since ExpandTextVariables has cut them
  // off before. Methods that return without calling this leave an empty place even when unresolved
  // texts are to be kept.
  FResult = FContext.KeepUnresolved ? FExpression : QString();
}

QString TScriptTextVariable::Evaluate() {
  // One resolver serves a whole text, so the outcome of the previous expression has to go first. A
  // branch that finds nothing can then simply return.
  FResult.clear();
  FResolvedValue = nullptr;
  if (FExpression.isEmpty()) return FResult;
  // The arguments of a script, row or counter root may hold expressions with dots of their
  // own (an id taken from a row); the root ends after them.
  qsizetype from = 0;
  // In "$getrow(Clients,<?$actrow.id?>).name" the search for the dot starts at the closing
  // bracket, so the root is everything up to it and the remainder is "name". Searching from 0
  // would cut the root at "$getrow(Clients,<?$actrow". Empty or unclosed arguments leave the start
  // at 0.
  for (const char* withArguments : {"$script(", "$getrow(", "$counter("}) {
    if (!FExpression.startsWith(QLatin1String(withArguments))) continue;
    const QString arguments = ArgumentsOf(FExpression);
    if (!arguments.isEmpty()) from = FExpression.indexOf(QLatin1Char('(')) + arguments.size() + 1;
  }
  const qsizetype dot = FExpression.indexOf(QLatin1Char('.'), from);
  const QString root = dot < 0 ? FExpression : FExpression.left(dot);
  const QString remainder = dot < 0 ? QString() : FExpression.mid(dot + 1);
  // The roots that take arguments are matched by their beginning, as the arguments are part of the
  // root text. An unknown root gives the expression back unchanged whatever KeepUnresolved says;
  // plain literals passed as function or script arguments depend on that.
  if (root == QLatin1String("$actrow"))
    EvaluateActRow(remainder);
  else if (root == QLatin1String("$parentrow"))
    EvaluateParentRow(remainder);
  else if (root == QLatin1String("$actwindow"))
    EvaluateActWindow(remainder);
  else if (root == QLatin1String("$actoption"))
    EvaluateActOption(remainder);
  else if (root == QLatin1String("$function"))
    EvaluateFunction(remainder);
  else if (root == QLatin1String("$config"))
    EvaluateConfig(remainder);
  else if (root == QLatin1String("$var")) {
    TVariableList* variables = GetVariableList();
    FResult = variables ? variables->GetChildString(remainder) : QString();
  } else if (root == QLatin1String("$text"))
    FResult = Data().TranslatedCaption(remainder, FContext.LanguageId);
  else if (root == QLatin1String("$actdate"))
    FResult = DateToJsonText(std::floor(DaysOf(QDateTime::currentDateTime())));
  else if (root == QLatin1String("$actdatetime")) {
    const QDateTime now = QDateTime::currentDateTime();
    // Takes the milliseconds off, so 14:05:09.730 becomes 14:05:09 and the text has whole seconds.
    FResult = DateToJsonText(DaysOf(now.addMSecs(-now.time().msec())));
  } else if (root.startsWith(QLatin1String("$script(")))
    EvaluateNamedScript(root);
  else if (root == QLatin1String("$script"))
    EvaluateScript(remainder);
  else if (root.startsWith(QLatin1String("$getrow(")))
    EvaluateGetRow(root, remainder);
  else if (root.startsWith(QLatin1String("$counter(")))
    EvaluateCounter(root);
  else if (root == QLatin1String("$actfilter"))
    EvaluateActFilter(remainder);
  else if (root == QLatin1String("$param"))
    EvaluateParam(remainder);
  else if (root == QLatin1String("$register"))
    EvaluateRegister(remainder);
  else if (root == QLatin1String("$actlanguage"))
    FResult = QString::number(FContext.LanguageId);
  else if (root == QLatin1String("$workcontext"))
    EvaluateWorkContext(remainder);
  else
    FResult = FExpression;
  return FResult;
}

void TScriptTextVariable::EvaluateActRow(const QString& remainder) {
  QString name = remainder;
  const bool before = name.startsWith(QLatin1String("_before"));
  // Removes eight characters, the seven of "_before" and the dot after it: "_before.name" becomes
  // "name".
  if (before) name.remove(0, 8);
  if (FContext.GridRow) {
    // The grid row comes first and is asked for the name as a whole, dots included. Once it has
    // the value, the act row is not consulted, even if the text is empty. Just this branch can
    // show the value before the change.
    if (TDataDstAbs* value = FContext.GridRow->FindValueByName(name)) {
      FResult = DisplayText(before ? value->GetBeforeValue() : value);
      return;
    }
  }
  if (!FContext.ActRow) return Fallback();
  // The act row's path knows no "_before": it goes by the name that follows it.
  EvaluatePath(FContext.ActRow, QStringLiteral("$actrow.") + name);
}

void TScriptTextVariable::EvaluateParentRow(const QString& remainder) {
  TPObject* master = FContext.OptionManager ? Windows().MasterOf(FContext.OptionManager) : nullptr;
  TTableRowDstAbs* row = master ? Windows().ActRowOf(master) : nullptr;
  if (!row) return Fallback();
  // The path is written with the "$actrow." root so that the parser accepts it; which row it reads
  // is decided by the row handed over, here the act row of the master.
  EvaluatePath(row, QStringLiteral("$actrow.") + remainder);
}

void TScriptTextVariable::EvaluateActWindow(QString remainder) {
  // For "option('Orders').client" the first segment is "option('Orders')", its argument without
  // the quotes is the name Orders, and "client" remains as the path.
  const QString segment = TakeSegment(remainder);
  if (!segment.startsWith(QLatin1String("option(")) || !FContext.Source) return Fallback();
  const QString optionName = StripChar(ArgumentsOf(segment), QLatin1Char('\''));
  TPObject* manager = Windows().FindOptionManager(FContext.Source, optionName);
  // An option that is not found leaves the place empty and does not fall back to the expression.
  if (!manager) return;
  EvaluatePath(Windows().ActRowOf(manager), remainder);
}

void TScriptTextVariable::EvaluateActOption(QString remainder) {
  // Both answers, the title and the filter value, come from the option manager, so without one
  // there is nothing to look up.
  if (!FContext.OptionManager) return Fallback();
  const QString segment = TakeSegment(remainder);
  if (segment == QLatin1String("title"))
    FResult = Windows().TitleOf(FContext.OptionManager);
  else if (segment == QLatin1String("filter"))
    EvaluateFilterValue(FContext.OptionManager, remainder);
  else
    Fallback();
}

void TScriptTextVariable::EvaluateActFilter(const QString& remainder) {
  // A filter expression decides for the rest of the text: what cannot be resolved is left out.
  FContext.KeepUnresolved = false;
  if (!FContext.OptionManager) return Fallback();
  EvaluateFilterValue(FContext.OptionManager, remainder);
}

void TScriptTextVariable::EvaluateFilterValue(TPObject* optionManager, QString remainder) {
  const QString fieldName = TakeSegment(remainder);
  TFilterCondition condition;
  // The field name picks the condition, and the condition's kind decides how the rest is read: a
  // period wants the name of one of its ends, several values want an index, and a single value
  // ignores what follows.
  if (!Windows().FindFilterCondition(optionManager, fieldName, condition)) return Fallback();
  switch (condition.Kind) {
    case TFilterCondition::fkPeriod: {
      const QString which = TakeSegment(remainder);
      double date = 0;
      // The stored end is the day after the last one, so one day is taken off. For January 2024,
      // with Start 45292 and End 45323, "enddate" gives 45322, which is 2024-01-31.
      if (which == QLatin1String("startdate") || which == QLatin1String("start_date"))
        date = condition.Start;
      else if (which == QLatin1String("enddate") || which == QLatin1String("end_date"))
        date = condition.End - 1;
      else
        return Fallback();
      // Without a further segment the whole date is written; with one, as in "startdate.year",
      // just that part of it.
      if (remainder.isEmpty()) {
        FResult = DateToJsonText(date);
        return;
      }
      FResult = DatePart(TakeSegment(remainder), date);
      if (FResult.isEmpty()) Fallback();
      return;
    }
    case TFilterCondition::fkSingle:
      FResult = condition.Value ? condition.Value->GetTextByType(FContext.TextKind) : QString();
      return;
    case TFilterCondition::fkMulti: {
      bool isNumber = false;
      // The index counts from 0, so "status.1" gives the second value. A missing index is no
      // number and falls back, as does one outside the list.
      const int index = TakeSegment(remainder).toInt(&isNumber);
      if (!isNumber || index < 0 || index >= condition.Values.size()) return Fallback();
      FResult = DisplayText(condition.Values.at(index));
      return;
    }
    case TFilterCondition::fkOther:
      return Fallback();
  }
}

void TScriptTextVariable::EvaluateConfig(QString remainder) {
  TTableRowDstAbs* param = Data().FindSysParam(TakeSegment(remainder));
  if (!param) return Fallback();
  TDataDstAbs* value = Data().SysParamValue(param);
  // The bare parameter name shows its value. A longer path is meant for a parameter that holds a
  // table, and with another value or an empty table the place stays empty.
  if (remainder.isEmpty()) {
    FResult = value ? DisplayText(value) : QString();
    FResolvedValue = param;
    return;
  }
  auto* table = dynamic_cast<TTableDstAbs*>(value);
  if (!table || table->Count() == 0) return;
  const int last = table->Count() - 1;
  int index = 0;
  // The segment is taken from a copy, because it may turn out to be a field name, which must then
  // stay at the head of the path.
  QString rest = remainder;
  const QString segment = TakeSegment(rest);
  bool isNumber = false;
  const qint64 number = segment.toLongLong(&isNumber);
  // With three rows the last index is 2: "last" and "9" both give row 2, "-1" gives row 0. Text
  // that is neither leaves row 0 and is read as the field name.
  if (IsLastSegment(segment)) {
    index = last;
    remainder = rest;
  } else if (isNumber) {
    index = number < 0 ? 0 : static_cast<int>(std::min<qint64>(number, last));
    remainder = rest;
  }
  EvaluatePath(dynamic_cast<TTableRowDstAbs*>(table->GetItem(index)),
               QStringLiteral("$actrow.") + remainder);
}

void TScriptTextVariable::RunScript(qint64 scriptId, const QString& userData) {
  // The first source with text wins: the context's own script data, then the act row with its
  // context, then the grid row. A script may also run with no data at all.
  QString data = FContext.ScriptData;
  if (data.isEmpty() && FContext.ActRow) data = TScriptRequests::GetRowContextJson(FContext.ActRow);
  if (data.isEmpty() && FContext.GridRow) data = TScriptRequests::GetRowJson(FContext.GridRow);
  FResult = Data().ScriptResult(data, userData, scriptId);
}

void TScriptTextVariable::EvaluateNamedScript(const QString& root) {
  // The whole text between the brackets is the script's name here. This form passes no parameters,
  // and an unknown name leaves the place empty.
  const qint64 scriptId = Data().FindScriptId(ArgumentsOf(root));
  if (scriptId != 0) RunScript(scriptId, QString());
}

void TScriptTextVariable::EvaluateScript(const QString& remainder) {
  const qsizetype open = remainder.indexOf(QLatin1Char('('));
  // A call such as "calc(a,b)" has its name before the bracket. Without brackets the name ends at
  // the next dot, and when there is none, left(-1) returns the whole text.
  const QString name =
      open >= 0 ? remainder.left(open) : remainder.left(remainder.indexOf(QLatin1Char('.')));
  QString members;
  if (open >= 0) {
    // A comma ends an argument even inside nested brackets or quotes, so an argument cannot
    // contain one. Empty brackets still make one argument, sent as an empty param0.
    const QStringList arguments = ArgumentsOf(remainder).split(QLatin1Char(','));
    TTextVariableContext argumentContext = FContext;
    // Arguments are expanded as string texts whatever kind the surrounding text asks for; the rest
    // of the context is passed on unchanged.
    argumentContext.TextKind = TDataTextType::dttString;
    for (int k = 0; k < arguments.size(); ++k) {
      QString argument = arguments.at(k).trimmed();
      // The delimiters are added where they are missing, so "$actrow.id" and "<?$actrow.id?>" mean
      // the same. A literal goes through as an unknown root and comes back as it was, after which
      // one quote at each end is removed.
      if (!argument.startsWith(QLatin1String("<?"))) argument.prepend(QLatin1String("<?"));
      if (!argument.endsWith(QLatin1String("?>"))) argument.append(QLatin1String("?>"));
      const QString value = StripChar(
          TParserTextVariable::ExpandTextVariables(argument, argumentContext), QLatin1Char('"'));
      TJsonValue::AppendCommaItem(
          members, QuoteJsonString(QStringLiteral("param") + QString::number(k)) + u':' +
                       QuoteJsonString(value));
    }
  }
  // For "calc($actrow.id)" on a row with id 15 the script gets {"script_params":{"param0":"15"}}.
  // Without arguments the user data is empty.
  const QString userData =
      members.isEmpty() ? QString()
                        : QStringLiteral("{\"script_params\":{") + members + QStringLiteral("}}");
  const qint64 scriptId = Data().FindScriptId(name);
  if (scriptId != 0) RunScript(scriptId, userData);
}

void TScriptTextVariable::EvaluateGetRow(const QString& root, const QString& remainder) {
  FResult.clear();
  const QStringList arguments = ArgumentsOf(root).split(QLatin1Char(','));
  const QString optionName = arguments.value(0);
  // The id is resolved in a context of its own that takes over the act row but not the grid row,
  // the print manager or the language. An expression for the id therefore reads the act row.
  TTextVariableContext idContext;
  idContext.Source = FContext.Source;
  idContext.ScriptData = FContext.ScriptData;
  idContext.TextKind = FContext.TextKind;
  idContext.ActRow = FContext.ActRow;
  idContext.OptionManager = FContext.OptionManager;
  const QString idText = TParserTextVariable::ExpandTextVariables(arguments.value(1), idContext);
  const qint64 optionId = Data().FindOptionId(optionName);
  // An unknown option is reported to the user with the full expression, whereas a row that is not
  // found just leaves the place empty.
  if (optionId == 0) {
    ShowInfo(QStringLiteral("Nie znaleziono opcji o nazwie: ") + optionName +
             QStringLiteral(",<br> w skrypcie: ") + FExpression);
    return;
  }
  // The id text is turned into a whole number, and LookUpRow answers 0 with no row.
  TTableRowDstAbs* row = LookUpRow(TextToInt64Trunc(idText), optionId);
  if (!row) return;
  // The found row becomes the act row of a new context, so the remainder "name" is resolved as
  // "<?$actrow.name?>" with the same rules as a direct path.
  TTextVariableContext rowContext;
  rowContext.TextKind = FContext.TextKind;
  rowContext.ActRow = row;
  FResult = TParserTextVariable::ExpandTextVariables(
      QStringLiteral("<?$actrow.") + remainder + QStringLiteral("?>"), rowContext);
}

void TScriptTextVariable::EvaluateCounter(const QString& root) {
  if (!FContext.PrintManager) return;
  FResult.clear();
  try {
    // A number is requested for each occurrence evaluated, so a text that has the same counter
    // twice asks twice.
    const qint64 number = Windows().NextDocumentNumber(FContext.PrintManager, ArgumentsOf(root));
    if (number > 0) FResult = QString::number(number);
  } catch (const std::exception&) {
    // A counter that cannot count leaves its place empty.
  }
}

void TScriptTextVariable::EvaluateParam(QString remainder) {
  TDataDstAbs* value = FContext.PrintManager
                           ? Windows().PrintParameter(FContext.PrintManager, TakeSegment(remainder))
                           : nullptr;
  // Parameters come from the print manager alone, so outside printing the expression falls back.
  // Segments after the parameter's name are ignored.
  if (!value) return Fallback();
  FResult = DisplayText(value);
}

void TScriptTextVariable::EvaluateRegister(QString remainder) {
  if (!FContext.ActRow || !FContext.OptionManager) return Fallback();
  const qint64 optionId = Data().FindOptionId(TakeSegment(remainder));
  if (optionId == 0) return Fallback();
  // The condition ties the register's rows to one row of one option: for row 15 in option 40 it
  // reads "_sys_id_row = 15 and _sys_id_option = 40". The option id is needed because a row id
  // alone does not tell which option the row belongs to.
  const QString where = QStringLiteral("_sys_id_row = ") +
                        QString::number(FContext.ActRow->GetRowId()) +
                        QStringLiteral(" and _sys_id_option = ") +
                        QString::number(Windows().OptionIdOf(FContext.OptionManager));
  TTableRef table = Data().SelectTable(optionId, where);
  // No matching entry gives an empty place; with several, the first one of the table is used.
  if (!table || table->Count() == 0) return;
  EvaluatePath(dynamic_cast<TTableRowDstAbs*>(table->GetItem(0)),
               QStringLiteral("$actrow.") + remainder);
}

void TScriptTextVariable::EvaluateWorkContext(QString remainder) {
  if (TakeSegment(remainder).toLower() != QLatin1String("option")) return Fallback();
  const QString optionName = TakeSegment(remainder);
  TPObject* manager =
      FContext.Source ? Windows().FindOptionManager(FContext.Source, optionName) : nullptr;
  // The source window is searched first. The layout of the option manager is the second choice,
  // also when the context has no source.
  if (!manager && FContext.OptionManager) {
    if (TPObject* layout = Windows().LayoutOf(FContext.OptionManager))
      manager = Windows().FindOptionManager(layout, optionName);
  }
  TTableRowDstAbs* row = manager ? Windows().ActRowOf(manager) : nullptr;
  if (!row) return;
  // Here the text must bring the root itself: "option.Orders.actrow.name" leaves "actrow.name",
  // which runs as "$actrow.name".
  EvaluatePath(row, QStringLiteral("$") + remainder);
}

void TScriptTextVariable::EvaluateFunction(const QString& remainder) {
  const QStringList arguments =
      StripChar(ArgumentsOf(remainder), QLatin1Char('\'')).split(QLatin1Char(','));
  struct TArgument {
    QString text;
    TDataDstAbs* value = nullptr;
    bool given = false;
  };
  try {
    QList<TArgument> values;
    for (const QString& argument : arguments) {
      TArgument evaluated;
      // An empty argument stays marked as not given, which return_if_not_empty tells apart from
      // one that was given but resolved to nothing.
      if (!argument.isEmpty()) {
        // The context leaves out the grid row on purpose of the result: through a grid row
        // EvaluateActRow yields a text alone, while the act row's path also sets the resolved
        // value that the functions below test by type.
        TTextVariableContext context;
        context.Source = FContext.Source;
        context.ActRow = FContext.ActRow;
        context.OptionManager = FContext.OptionManager;
        TScriptTextVariable resolver(context);
        resolver.SetExpression(argument);
        evaluated.text = resolver.Evaluate();
        evaluated.value = resolver.GetResolvedValue();
        evaluated.given = true;
      }
      values.append(evaluated);
    }
    // value() gives an empty argument when the list is shorter, so a missing second argument needs
    // no separate test.
    const TArgument first = values.value(0);
    const TArgument second = values.value(1);
    if (remainder.startsWith(QLatin1String("slownie(")) ||
        remainder.startsWith(QLatin1String("slownie_eng("))) {
      // The amount is read from the resolved currency value and not from its text. For anything
      // else, a literal number included, both parts stay 0.
      qint64 whole = 0;
      int hundredths = 0;
      if (auto* amount = dynamic_cast<TCurrencyData*>(first.value)) {
        whole = amount->GetWholePart();
        hundredths = static_cast<int>(amount->GetFractionPart(2));
      }
      FResult = remainder.startsWith(QLatin1String("slownie_eng("))
                    ? AmountInWordsEn(whole, hundredths)
                    : AmountInWordsPl(whole, hundredths);
    } else if (remainder.startsWith(QLatin1String("format_number("))) {
      double amount = 0;
      // A currency value gets 2 decimals and an integer none, unless the second argument is a
      // number: "format_number($actrow.price,3)" asks for 3.
      int decimals = 2;
      if (auto* currency = dynamic_cast<TCurrencyData*>(first.value)) {
        amount = currency->GetAmount();
      } else if (auto* integer = dynamic_cast<TIntegerData*>(first.value)) {
        amount = static_cast<double>(integer->GetValue());
        decimals = 0;
      }
      bool isNumber = false;
      const int asked = second.text.toInt(&isNumber);
      if (!second.text.isEmpty() && isNumber) decimals = asked;
      // A double holds no more than 17 significant digits; 30 decimals are more than enough.
      constexpr int kMaxDecimals = 30;
      if (decimals > kMaxDecimals) {
        // The count comes from a text the server sent: it must not decide the allocation.
        TGlobalLogger::LogLine(
            TLogLevel::llWarning,
            QStringLiteral("format_number: odrzucona liczba miejsc po przecinku ") +
                QString::number(decimals));
        FResult.clear();
        return;
      }
      FResult = FormatFixed(decimals, RoundDecimals(4, amount));
    } else if (remainder.startsWith(QLatin1String("return_if_not_empty("))) {
      // The second argument's text is returned when the first one resolved to a value that is not
      // empty. A first argument that is a literal has no resolved value, so it counts as empty.
      if (!first.given || !second.given)
        FResult.clear();
      else if (!first.value || first.value->IsEmpty())
        FResult.clear();
      else
        FResult = second.text;
    } else {
      Fallback();
    }
  } catch (const std::exception&) {
    // A function that fails leaves its place empty.
    FResult.clear();
  }
}

// --- paths --------------------------------------------------------------------------------------

void TScriptTextVariable::EvaluatePath(TTableRowDstAbs* row, const QString& path) {
  // The row has to be set before Run, because OnStatement is called back from there and reads it.
  // A null row is allowed and gives an empty result.
  FContextRow = row;
  FParser.SetText(path);
  FParser.Run();
}

void TScriptTextVariable::OnStatement(TStatementData::TKind kind,
                                      const QList<TParameterData>& parameters) {
  // A path may only read a value; a statement of another kind ends the evaluation with an
  // exception.
  if (kind != TStatementData::skEvaluation)
    throw TScriptRuntimeException(QStringLiteral("Nierozpoznana operacja w skrypcie"));
  FResult.clear();
  FResolvedValue = nullptr;
  // The segments start after the root, so for "$actrow.client.name" they are "client" and "name",
  // and the first one is already a field of the row.
  const QStringList& segments = parameters.first().Segments;
  if (!FContextRow || segments.isEmpty()) return;
  // This name leads to the row's info instead of a field. It needs a second segment for the entry
  // and leaves a text without a resolved value.
  if (segments.first() == QLatin1String("_row_info")) {
    TRowInfo* info = FContextRow->GetRowInfo();
    if (info && segments.size() > 1) FResult = info->GetChildString(segments.at(1));
    return;
  }
  TDataDstAbs* value = FContextRow->FindValue(segments.first());
  if (!value) return;
  // The first segment is used up by FindValue, so Walk goes on at index 1.
  Walk(value, segments, 1);
}

void TScriptTextVariable::Walk(TDataDstAbs* value, const QStringList& segments, int index) {
  // The index points at the next unread segment. For "client.city.name" with two references, Walk
  // runs with 1, 2 and 3; at 3 the path is used up and the value reached is shown. A path that
  // ends on a reference shows that reference's own text.
  if (index >= segments.size()) {
    FResult = DisplayText(value);
    FResolvedValue = value;
    return;
  }
  const QString& segment = segments.at(index);
  if (value->IsReference()) {
    TTableRowDstAbs* row = value->GetRelatedRow();
    // The segment names a field of the row the reference points to. If the row or the field is
    // missing, the result stays empty.
    TDataDstAbs* next = row ? row->FindValue(segment) : nullptr;
    if (next) Walk(next, segments, index + 1);
    return;
  }
  if (auto* table = dynamic_cast<TTableDstAbs*>(value)) {
    int rowIndex = 0;
    int nameIndex = index;
    bool isNumber = false;
    const int number = segment.toInt(&isNumber);
    // In "items.last.price" and "items.2.price" the segment picks the row, counted from 0, and the
    // field name is the one after it. In "items.price" the segment is already the field, read from
    // row 0.
    if (IsLastSegment(segment)) {
      rowIndex = table->Count() - 1;
      nameIndex = index + 1;
    } else if (isNumber) {
      rowIndex = number;
      nameIndex = index + 1;
    }
    auto* row = dynamic_cast<TTableRowDstAbs*>(table->GetItem(rowIndex));
    // A path that stops at the row, such as "items.last", names no field and gives an empty text.
    if (!row || nameIndex >= segments.size()) return;
    if (TDataDstAbs* next = row->FindValue(segments.at(nameIndex)))
      Walk(next, segments, nameIndex + 1);
    return;
  }
  // A list that is no table takes no index: the segment is looked up in its first item.
  if (value->GetKind() == TJsonKind::jkArray && value->Count() > 0) {
    auto* first = dynamic_cast<TTableRowDstAbs*>(value->GetItem(0));
    if (TDataDstAbs* next = first ? first->FindValue(segment) : nullptr)
      Walk(next, segments, index + 1);
    return;
  }
  // The segment names a part of the date, such as "month". What follows it is ignored, and there
  // is no resolved value, as the part is just a text.
  if (IsDateValue(value)) {
    FResult = DatePart(segment, value->GetDateTime());
    return;
  }
  // A plain value has nothing below it, so the remaining segments are dropped and the value itself
  // is shown.
  FResult = DisplayText(value);
  FResolvedValue = value;
}

QString TScriptTextVariable::DisplayText(TDataDstAbs* value) {
  if (!value) return QString();
  // The texts of rows, parameters and multi-value filters pass through here, so the context's text
  // kind and language apply to them alike.
  return GetTranslation()->GetValueText(value, FContext.TextKind, FContext.LanguageId);
}

TTableRowDstAbs* TScriptTextVariable::LookUpRow(qint64 rowId, qint64 optionId) {
  if (rowId == 0 || optionId == 0) return nullptr;
  // The source's cache is used just when the option manager has none. A row missing from the
  // chosen cache is then looked up through the data service.
  TCacheLayoutTableAbs* cache =
      FContext.OptionManager ? Windows().RowCacheOf(FContext.OptionManager) : nullptr;
  if (!cache && FContext.Source) cache = Windows().RowCacheOf(FContext.Source);
  if (cache) {
    if (TTableRowDstAbs* row = cache->GetRow(rowId, optionId)) return row;
  }
  return Data().GetRow(rowId, optionId);
}

// --- whole texts --------------------------------------------------------------------------------

QString TParserTextVariable::ExpandTextVariables(const QString& text,
                                                 const TTextVariableContext& context) {
  QString result;
  if (text.isEmpty()) return result;
  // The resolver copies the context and lives for the whole text, so a setting changed by one
  // expression holds for the later ones but does not reach the caller.
  TScriptTextVariable resolver(context);
  auto evaluate = [&](const QString& expression) {
    resolver.SetExpression(expression);
    result += resolver.Evaluate();
  };
  qsizetype start = 0;
  int depth = 0;
  bool inside = false;
  // Characters are looked at in pairs. In "Nr <?$var.no?>!" the opening pair at 3 puts out "Nr ",
  // the closing pair at 12 evaluates "$var.no", and "!" is added after the loop.
  for (qsizetype p = 0; p + 1 < text.size(); ++p) {
    const QChar c = text.at(p);
    const QChar next = text.at(p + 1);
    if (c == QLatin1Char('?') && next == QLatin1Char('>')) {
      // Just the outermost closing pair ends an expression. Inner pairs stay in its text and are
      // expanded later by the root that takes them as arguments.
      if (--depth == 0) {
        evaluate(text.mid(start, p - start));
        inside = false;
        start = p + 2;
      }
      // Skips the second character of the pair, so that the "?" in "<?>" is not read as part of a
      // closing pair as well.
      ++p;
    } else if (c == QLatin1Char('<') && next == QLatin1Char('?')) {
      if (depth == 0) {
        result += text.mid(start, p - start);
        start = p + 2;
      }
      inside = true;
      ++depth;
      ++p;
    }
  }
  // An expression that is still open at the end of the text is evaluated up to the end; otherwise
  // the rest is plain text.
  if (inside)
    evaluate(text.mid(start));
  else
    result += text.mid(start);
  return result;
}

QString TParserTextVariable::ExpandText(const QString& text, TDataTextType textKind,
                                        qint64 languageId) {
  TTextVariableContext context;
  context.TextKind = textKind;
  context.LanguageId = languageId;
  return ExpandTextVariables(text, context);
}

QString TParserTextVariable::ExpandTextOrDefault(const QString& text, const QString& defaultText,
                                                 const TTextVariableContext& context) {
  const QString result = ExpandTextVariables(text, context);
  // The default also replaces a text whose expressions all came out empty. It is returned as it
  // stands, without being expanded.
  return result.isEmpty() ? defaultText : result;
}

// --- the installed service ----------------------------------------------------------------------

QString TTextVariables::Expand(const QString& text) {
  // With an empty context, roots such as $actdate, $var and $config still work, while those that
  // need a row or a manager find none.
  return TParserTextVariable::ExpandTextVariables(text, TTextVariableContext());
}

QString TTextVariables::ExpandForSource(const QString& text, TPObject* source,
                                        TPObject* optionManager) {
  TTextVariableContext context;
  context.Source = source;
  context.OptionManager = optionManager;
  return TParserTextVariable::ExpandTextVariables(text, context);
}

QString TTextVariables::ExpandForRow(const QString& text, TPObject* source, TPObject* row,
                                     TPObject* editContext) {
  TTextVariableContext context;
  context.Source = source;
  // Row and edit context arrive as general objects; one of another class is ignored, and the text
  // is expanded without it.
  context.ActRow = dynamic_cast<TTableRowDstAbs*>(row);
  if (auto* params = dynamic_cast<IScriptParamsSource*>(editContext))
    context.ScriptData = params->BuildScriptParams();
  return TParserTextVariable::ExpandTextVariables(text, context);
}
