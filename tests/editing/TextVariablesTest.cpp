/*
 * Expands texts holding "<?...?>" expressions through TParserTextVariable and compares the
 * results, with windows and stored data replaced by test doubles. Each test fills a
 * TTextVariableContext, which says what row, manager, layout or language an expression may use;
 * the parser takes the rest from the services that SetUp installs. The doubles answer from hash
 * tables filled by the tests and record the requests, selects and counts they are asked for. The
 * global variable list is swapped for the test's own and has to be put back afterwards.
 */
#include <QtCore/QDate>

#include "EditingTestSupport.h"
#include "editing/DomainValues.h"
#include "editing/ParserTextVariable.h"
#include "editing/TextValues.h"
#include "foundation/JsonBuilders.h"
#include "foundation/JsonParser.h"
#include "foundation/libDate.h"
#include "foundation/libNumber.h"

namespace {

// A reference whose related row the test gives.
class TLinkValue : public TDataDstAbs {
public:
  bool IsReference() override { return true; }
  TTableRowDstAbs* GetRelatedRow() override { return Row; }
  // Not owned: the related row has to live as long as this value is read.
  TTableRowDstAbs* Row = nullptr;
};

// Answers what the parser asks about windows. Managers are plain TPObject instances told apart by
// address, and one that is not in a table gives null.
class TTestWindows : public ITextVariableWindows {
public:
  TTableRowDstAbs* ActRowOf(TPObject* manager) override { return ActRows.value(manager); }
  TPObject* MasterOf(TPObject* manager) override { return Masters.value(manager); }
  QString TitleOf(TPObject*) override { return QStringLiteral("Faktury"); }
  qint64 OptionIdOf(TPObject*) override { return 77; }
  TPObject* FindOptionManager(TPObject* layout, const QString& name) override {
    // Managers are found in the one known layout, so another layout gives null even for a known
    // name.
    return layout == Layout ? Managers.value(name) : nullptr;
  }
  // The report's language, which applies when the context's LanguageId is 0.
  qint64 PrintLanguageId(TPObject*) override { return 2; }
  qint64 NextDocumentNumber(TPObject*, const QString& counter) override {
    // An unknown counter throws before the count moves, so a failed expression uses up no number.
    if (counter != QLatin1String("faktury")) throw PException(QStringLiteral("no counter"));
    return ++Counted;
  }
  TDataDstAbs* PrintParameter(TPObject*, const QString& name) override {
    return PrintParameters ? PrintParameters->FindValue(name) : nullptr;
  }
  bool FindFilterCondition(TPObject*, const QString& field, TFilterCondition& found) override {
    // On false the caller's condition is left untouched.
    if (!Conditions.contains(field)) return false;
    found = Conditions.value(field);
    return true;
  }
  QHash<TPObject*, TTableRowDstAbs*> ActRows;
  QHash<TPObject*, TPObject*> Masters;
  QHash<QString, TPObject*> Managers;
  QHash<QString, TFilterCondition> Conditions;
  TPObject* Layout = nullptr;
  qint64 Counted = 0;
  TTableRowDstAbs* PrintParameters = nullptr;
};

// Answers what the parser asks of stored data. Names not in the tables give 0, null or an empty
// text, which is how the tests play an unknown option, script or caption.
class TTestData : public ITextVariableData {
public:
  QString TranslatedCaption(const QString& name, qint64 languageId) override {
    return Captions.value(name + QLatin1Char('/') + QString::number(languageId));
  }
  qint64 FindScriptId(const QString& name) override { return Scripts.value(name); }
  QString ScriptResult(const QString& data, const QString& userData, qint64 scriptId) override {
    // Requests are kept as "id|data|user data", so a test can compare both the content and the
    // order of the calls.
    Requests.append(QString::number(scriptId) + QLatin1Char('|') + data + QLatin1Char('|') +
                    userData);
    return QStringLiteral("wynik");
  }
  qint64 FindOptionId(const QString& name) override { return Options.value(name); }
  TTableRowDstAbs* FindSysParam(const QString& name) override { return Params.value(name); }
  TDataDstAbs* SysParamValue(TTableRowDstAbs* param) override {
    return param->FindValue(QStringLiteral("value"));
  }
  TTableRef SelectTable(qint64 optionId, const QString& where) override {
    Selects.append(QString::number(optionId) + QLatin1Char(':') + where);
    // The same table comes back for whatever option and condition are asked; the recorded select
    // is what shows that the right ones were. The test keeps owning the table.
    return TTableRef::Kept(Registers);
  }
  TTableRowDstAbs* GetRow(qint64 rowId, qint64 optionId) override {
    // The key has the option first, "5/42" for row 42 of option 5, the reverse of the parameter
    // order.
    return Rows.value(QString::number(optionId) + QLatin1Char('/') + QString::number(rowId));
  }
  QHash<QString, QString> Captions;
  QHash<QString, qint64> Scripts;
  QHash<QString, qint64> Options;
  QHash<QString, TTableRowDstAbs*> Rows;
  QHash<QString, TTableRowDstAbs*> Params;
  TTableDst* Registers = nullptr;
  QStringList Requests;
  QStringList Selects;
};

// Holds a small invoice world: an act row linked to a customer, and a parent row reached through
// the manager's master. The rows are owned here, while values, contexts and doubles hold raw
// pointers to them.
class TextVariablesTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    standIns.Install<ITextVariableWindows>(&windows);
    standIns.Install<ITextVariableData>(&data);
    // The list is a global pointer. The old one is saved before it is replaced, since TearDown has
    // to restore it before the member list is destroyed.
    FSavedVariables = GetVariableList();
    TJsonParser::Parse(QStringLiteral("{\"user_id\":\"12\"}"), &variables);
    SetVariableList(&variables);

    customer = MakeRow();
    AddValue<TStringData>(customer.get(), "name", "Kowalski i S-ka");
    AddValue<TStringData>(customer.get(), "city", "Gdańsk");
    row = MakeRow(QStringLiteral("{\"_row_info\":{\"adjust\":\"2\"}}"));
    AddValue<TStringData>(row.get(), "number", "FV/1/2026");
    AddValue<TStringData>(row.get(), "note", "");
    AddValue<TCurrencyData>(row.get(), "gross", "1234.5");
    AddValue<TIntegerData>(row.get(), "count", "1234567");
    AddValue<TIntegerData>(row.get(), "customer_id", "42");
    AddValue<TDateTimeData>(row.get(), "issued", "2026-03-15");
    // AddValue returns the new value, so the link can be given its row at once; the customer has
    // to be made first.
    AddValue<TLinkValue>(row.get(), "customer")->Row = customer.get();
    parent = MakeRow();
    AddValue<TStringData>(parent.get(), "number", "ZAM/7");
    // The parent row takes two steps: manager to master, then master to its act row, "ZAM/7". The
    // layout knows the same master as "orders", so that path ends at the same row.
    windows.ActRows.insert(&master, parent.get());
    windows.Masters.insert(&manager, &master);
    windows.Layout = &layout;
    windows.Managers.insert(QStringLiteral("orders"), &master);
  }
  void TearDown() override {
    SetVariableList(FSavedVariables);
    DataModelTest::TearDown();
  }

  TTestWindows windows;
  TTestData data;
  TVariableList variables;
  std::unique_ptr<TTableRowDst> customer;
  std::unique_ptr<TTableRowDst> row;
  std::unique_ptr<TTableRowDst> parent;
  TPObject manager;
  TPObject master;
  TPObject layout;

private:
  TVariableList* FSavedVariables = nullptr;
};

// Bits that a case joins with "|", one for each part of the context to fill in.
enum TWith { wNothing = 0, wRow = 1, wManager = 2, wLayout = 4, wDropUnresolved = 8 };

struct ExpandCase {
  const char* text;
  int with;
  const char* result;
};

TEST_F(TextVariablesTest, ExpandsEveryOutermostExpressionInItsContext) {
  // Dates are counted in days from 1899-12-30, so today has to be turned into that count before it
  // is formatted.
  const QString today = DateToJsonText(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
  // Just the outermost marks count: in "a<?x<?y?>z?>b" the outer pair goes and "<?y?>" stays as
  // text. An expression that does not start with "$" is text too, hence the kept leading space. A
  // known root that cannot be resolved keeps its path unless wDropUnresolved is set, but an
  // unknown root such as "$foo" stays even then. A missing field of a present row gives an empty
  // place. 2026-03-15 is a Sunday, so dayofweek 7 shows that weeks start on Monday.
  const ExpandCase cases[] = {
      // scanning
      {"bez wyrażeń", wRow, "bez wyrażeń"},
      {"", wRow, ""},
      {"Nr <?$actrow.number?>, <?$ActRow.Customer.Name?>", wRow, "Nr FV/1/2026, Kowalski i S-ka"},
      {"a<?x<?y?>z?>b", wNothing, "ax<?y?>zb"},
      {"x?>y<?$ACTROW.number?>", wRow, "x?>y<?$actrow.number?>"},
      {"<?"
       "?>|",
       wNothing, "|"},
      {"<?$foo?>", wDropUnresolved, "$foo"},
      {"<? $actrow.number?>", wRow, " $actrow.number"},
      // rows, related rows and row information
      {"<?$actrow.customer.city?>", wRow, "Gdańsk"},
      {"<?$actrow.customer.zip?>|<?$actrow.missing?>", wRow, "|"},
      {"<?$actrow._row_info.adjust?>", wRow, "2"},
      {"<?$actrow?>|<?$actrow.?>", wRow, "|"},
      {"<?$actrow.number?>", wNothing, "$actrow.number"},
      {"<?$actrow.number?>", wDropUnresolved, ""},
      {"<?$parentrow.number?>", wManager, "ZAM/7"},
      {"<?$parentrow.number?>", wNothing, "$parentrow.number"},
      {"<?$actwindow.option('orders').$row.number?>", wLayout, "ZAM/7"},
      {"<?$actwindow.option(invoices).$row.number?>", wLayout, ""},
      {"<?$workcontext.OPTION.orders.row.number?>", wLayout, "ZAM/7"},
      {"<?$actoption.title?>", wManager, "Faktury"},
      // dates and date parts
      {"<?$actrow.issued.dayofweek_name?> <?$actrow.issued.mmonth?>", wRow, "Niedziela 03"},
      {"<?$actrow.issued.quarter?>/<?$actrow.issued.month_name_short?>", wRow, "1/Mar"},
      {"<?$actrow.issued.dayofweek?> <?$actrow.issued.unknown?>.", wRow, "7 ."},
      // globals, the language, functions
      {"<?$var.user_id?>|<?$var.none?>", wNothing, "12|"},
      {"<?$actlanguage?>", wNothing, "0"},
      {"<?$function.slownie($actrow.count)?>", wRow, "zero i 0/100"},
      {"<?$function.slownie($actrow.gross)?>", wRow,
       "jeden tysiąc dwieście trzydzieści cztery i 50/100"},
      {"<?$function.slownie_eng($actrow.gross)?>", wRow,
       "one thousand two hundred thirty four and 50/100"},
      {"<?$function.format_number($actrow.gross)?>|<?$function.format_number($actrow.gross,1)?>",
       wRow, "1\u00a0234,50|1\u00a0234,5"},
      {"<?$function.format_number($actrow.number,x)?>", wRow, "0,00"},
      // A count of decimals from the server is bounded: beyond the bound the place stays empty
      // instead of allocating what the count asks for.
      {"<?$function.format_number($actrow.gross,30)?>", wRow,
       "1\u00a0234,500000000000000000000000000000"},
      {"[<?$function.format_number($actrow.gross,31)?>]", wRow, "[]"},
      {"[<?$function.format_number(1,2147483647)?>]", wRow, "[]"},
      {"<?$function.format_number($actrow.count)?>", wRow, "1\u00a0234\u00a0567"},
      {"<?$function.return_if_not_empty($actrow.note,x)?>|"
       "<?$function.return_if_not_empty($actrow.number,$actrow.customer.city)?>",
       wRow, "|Gdańsk"},
      {"<?$function.unknown(1)?>", wRow, "$function.unknown(1)"},
  };
  for (const ExpandCase& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    SCOPED_TRACE(text.toStdString());
    // A fresh context for each case, as expansion may change it: a filter expression switches
    // KeepUnresolved off.
    TTextVariableContext context;
    if (c.with & wRow) context.ActRow = row.get();
    if (c.with & wManager) context.OptionManager = &manager;
    if (c.with & wLayout) context.Source = &layout;
    if (c.with & wDropUnresolved) context.KeepUnresolved = false;
    EXPECT_EQ(TParserTextVariable::ExpandTextVariables(text, context), QString::fromUtf8(c.result));
  }
  // The closing mark is missing on purpose: an expression that runs to the end of the text is
  // still expanded.
  EXPECT_EQ(
      TParserTextVariable::ExpandText(QStringLiteral("<?$actdate"), TDataTextType::dttString, 0),
      today);
}

struct FailCase {
  const char* text;
  const char* message;
};

TEST_F(TextVariablesTest, APathThatCannotRunStopsTheExpansionWithItsMessage) {
  // Positions are counted inside the expression, without "Nr " and the marks: in "$actrow.number
  // xy" the x is character 16. The last case parses, but an assignment has no text to give, so it
  // fails with another message.
  const FailCase cases[] = {
      {"Nr <?$actrow.number xy?>", "Parsowanie: Bład na pozycji 16 skryptu"},
      {"<?$actrow.a.ż.b?>", "Parsowanie: Bład na pozycji 11 skryptu"},
      {"<?$actrow.number = $actrow.note?>", "Nierozpoznana operacja w skrypcie"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.text);
    TTextVariableContext context;
    context.ActRow = row.get();
    try {
      // The throw ends the whole call, so no partly expanded text comes back.
      TParserTextVariable::ExpandTextVariables(QString::fromUtf8(c.text), context);
      ADD_FAILURE() << "expanded";
    } catch (const TScriptException& e) {
      // Both the parser's position errors and the unknown operation are caught as
      // TScriptException, so a caller needs one handler.
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
    }
  }
}

TEST_F(TextVariablesTest, FilterValuesComeFromTheWindowsCurrentFilter) {
  auto status = MakeRow();
  TDataDstAbs* open = AddValue<TStringData>(status.get(), "status", "otwarta");
  TDataDstAbs* paid = AddValue<TStringData>(status.get(), "paid", "zapłacona");
  TFilterCondition period;
  period.Kind = TFilterCondition::fkPeriod;
  period.Start = JsonTextToDate(QStringLiteral("2026-03-01"));
  // The end of a period is exclusive: April 1 is stored and March 31 is shown. Its month name is
  // therefore "Marzec", taken after the day is stepped back.
  period.End = JsonTextToDate(QStringLiteral("2026-04-01"));
  TFilterCondition single;
  single.Kind = TFilterCondition::fkSingle;
  single.Value = open;
  TFilterCondition several;
  several.Kind = TFilterCondition::fkMulti;
  // Several values are picked by an index from 0, so "state.1" is the second, "zapłacona", and
  // "state.2" lies past the end and gives an empty place.
  several.Values = {open, paid};
  windows.Conditions.insert(QStringLiteral("issued"), period);
  windows.Conditions.insert(QStringLiteral("status"), single);
  windows.Conditions.insert(QStringLiteral("state"), several);
  // A condition without a kind is found, yet has no value to show.
  windows.Conditions.insert(QStringLiteral("tree"), TFilterCondition());

  // Both "enddate" and "end_date" are accepted, while "start" is not a known part, so that path
  // stays in the text. In the last case there is no manager to ask: the filter gives nothing and
  // still stops the later "$actrow.x" from being kept.
  const ExpandCase cases[] = {
      {"<?$actfilter.issued.startdate?>..<?$actfilter.issued.end_date?>", wManager,
       "2026-03-01..2026-03-31"},
      {"<?$actoption.filter.issued.enddate.month_name?>", wManager, "Marzec"},
      {"<?$actoption.filter.issued.start?>", wManager, "$actoption.filter.issued.start"},
      {"<?$actfilter.status?>/<?$actfilter.state.1?>", wManager, "otwarta/zapłacona"},
      // After a filter expression nothing unresolved is kept, in the rest of the text only.
      {"<?$actrow.x?>|<?$actfilter.state.2?>|<?$actfilter.tree?>|<?$actrow.x?>|<?$foo?>", wManager,
       "$actrow.x||||$foo"},
      {"<?$actfilter.status?>|<?$actrow.x?>", wNothing, "|"},
  };
  for (const ExpandCase& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    SCOPED_TRACE(text.toStdString());
    TTextVariableContext context;
    if (c.with & wManager) context.OptionManager = &manager;
    EXPECT_EQ(TParserTextVariable::ExpandTextVariables(text, context), QString::fromUtf8(c.result));
  }
}

TEST_F(TextVariablesTest, CaptionsRowsOfOtherOptionsAndScriptsAreAskedByName) {
  // Captions are stored per language, with 0 for a context that sets none.
  data.Captions.insert(QStringLiteral("close/0"), QStringLiteral("Zamknij"));
  data.Captions.insert(QStringLiteral("close/2"), QStringLiteral("Close"));
  data.Options.insert(QStringLiteral("customers"), 5);
  data.Rows.insert(QStringLiteral("5/42"), customer.get());
  data.Scripts.insert(QStringLiteral("saldo"), 9);

  TTextVariableContext context;
  EXPECT_EQ(TParserTextVariable::ExpandTextVariables(QStringLiteral("<?$text.close?>"), context),
            "Zamknij");
  // Names are matched in lower case, so "Close" finds "close". A missing caption gives an empty
  // place and not the path, even though unresolved paths are kept here.
  context.LanguageId = 2;
  EXPECT_EQ(TParserTextVariable::ExpandTextVariables(
                QStringLiteral("<?$TEXT.Close?>|<?$text.none?>"), context),
            "Close|");

  // The id is itself expanded; an unknown option is told and gives nothing.
  ScriptedDialogs dialogs;
  // One message is expected, for the unknown option "towary". A known option without the asked
  // row, here 1234567, gives an empty place silently.
  dialogs.Expect(QStringLiteral("Nie znaleziono opcji o nazwie: towary,<br> w skrypcie: "
                                "$getrow(towary,1).name"),
                 TModalResult::Ok);
  // Starts over so that the language set above does not carry into the next expansions.
  context = TTextVariableContext();
  context.ActRow = row.get();
  EXPECT_EQ(TParserTextVariable::ExpandTextVariables(
                QStringLiteral("<?$getrow(customers,<?$actrow.customer_id?>).name?>|"
                               "<?$getrow(customers,<?$actrow.count?>).name?>|"
                               "<?$getrow(customers,42).city?>|<?$getrow(towary,1).name?>"),
                context),
            "Kowalski i S-ka||Gdańsk|");
  EXPECT_TRUE(dialogs.AllAnswered());

  // Arguments are expanded, stripped of double quotes and escaped into "script_params"; the
  // data is the script data, else the act row's context.
  context.ScriptData = QStringLiteral("\"_sys_id_option\":3");
  // The arguments cover three forms: a path, a quoted text with a quote inside, and a nested
  // expression. The outer quotes of "a"b" go and the inner one is escaped, giving a\"b, and the
  // nested one gives 12.
  EXPECT_EQ(TParserTextVariable::ExpandTextVariables(
                QStringLiteral("<?$script.saldo($actrow.number, \"a\"b\", <?$var.user_id?>)?>|"
                               "<?$script(saldo)?>|<?$script(none)?>|<?$script.none(1)?>"),
                context),
            "wynik|wynik||");
  // Four expressions but two requests: "none" has id 0 and is not sent. A script called without
  // arguments sends empty user data rather than an empty "script_params".
  EXPECT_EQ(data.Requests,
            (QStringList{"9|\"_sys_id_option\":3|{\"script_params\":{\"param0\":\"FV\\/1\\/2026\","
                         "\"param1\":\"a\\\"b\",\"param2\":\"12\"}}",
                         "9|\"_sys_id_option\":3|"}));
}

TEST_F(TextVariablesTest, AGridRowShowsItsValueOrTheValueAsRead) {
  TDataDstAbs* number = row->FindValue(QStringLiteral("number"));
  // The value as read and the current one are made to differ, so the two paths below cannot pass
  // by reading the same text.
  number->GetBeforeValue()->SetText(QStringLiteral("FV/1/2026"));
  number->SetText(QStringLiteral("FV/2/2026"));
  TTestGridRow line;
  line.SetRow(row.get());
  auto other = MakeRow();
  // The grid row has no "extra", so this value can come from the act row alone; it shows that the
  // grid row is asked first and the act row after it.
  AddValue<TStringData>(other.get(), "extra", "z wiersza");
  TTextVariableContext context;
  context.GridRow = &line;
  context.ActRow = other.get();
  EXPECT_EQ(TParserTextVariable::ExpandTextVariables(
                QStringLiteral("<?$actrow.number?>|<?$actrow._before.number?>|<?$actrow.extra?>"),
                context),
            "FV/2/2026|FV/1/2026|z wiersza");
}

// Without a grid row "_before" is passed over: the act row's path goes by the name after it.
TEST_F(TextVariablesTest, WithoutAGridRowBeforeReadsTheActRowsValue) {
  // No GridRow is set, which is the whole difference from the test above.
  TTextVariableContext context;
  context.ActRow = row.get();
  EXPECT_EQ(TParserTextVariable::ExpandTextVariables(
                QStringLiteral("<?$actrow._before.number?>|<?$actrow.number?>"), context),
            "FV/1/2026|FV/1/2026");
}

TEST_F(TextVariablesTest, InstalledDefaultsAndDialogTextsExpand) {
  TTextVariables textVariables;
  // ApplyDefault and the two helpers below reach the parser through this service, so it has to be
  // installed before they run.
  standIns.Install<ITextVariables>(&textVariables);
  TDataDefinition definition;
  // Two expressions with a dash between them: the variable gives 12 and the missing caption
  // nothing, hence "12-".
  definition.DefaultText = QStringLiteral("<?$var.user_id?>-<?$text.none?>");
  TDataDstAbs* owner = AddValue<TStringData>(row.get(), "owner");
  owner->SetDefinition(&definition);
  owner->ApplyDefault();
  EXPECT_EQ(owner->GetText(), "12-");
  // The definition is local to this test while the value lives on in the fixture's row, so the
  // pointer is cleared before it can dangle.
  owner->SetDefinition(nullptr);
  EXPECT_EQ(ExpandDialogText(QStringLiteral("Użytkownik <?$var.user_id?>")), "Użytkownik 12");
  // The data model's own expansions go through the same parser.
  EXPECT_EQ(ExpandPlainTextVariables(QStringLiteral("Nr <?$var.user_id?>/2026")), "Nr 12/2026");
}

TEST_F(TextVariablesTest, PrintTextsCountTakeReportParametersAndTheReportsLanguage) {
  auto parameters = MakeRow();
  AddValue<TStringData>(parameters.get(), "month", "marzec");
  windows.PrintParameters = parameters.get();
  data.Captions.insert(QStringLiteral("title/2"), QStringLiteral("Invoice"));
  data.Captions.insert(QStringLiteral("title/3"), QStringLiteral("Rechnung"));
  // An empty object is enough: the window double ignores which manager it is given, and the parser
  // just needs one to be present.
  TPObject printManager;
  struct PrintCase {
    const char* text;
    qint64 languageId;
    bool withPrintManager;
    const char* result;
  };
  // A counter that fails leaves an empty place and the rest of the text goes on, as "1,2|" shows.
  // A parameter that is missing, or has no print manager to come from, keeps its path instead.
  // Language 0 takes the report's 2, and an explicit 3 wins over it.
  const PrintCase cases[] = {
      {"<?$counter(faktury)?>,<?$counter(faktury)?>|<?$counter(inne)?>", 0, true, "1,2|"},
      {"<?$counter(faktury)?>", 0, false, ""},
      {"<?$param.month?>|<?$param.year?>", 0, true, "marzec|$param.year"},
      {"<?$param.month?>", 0, false, "$param.month"},
      {"<?$text.title?> <?$actlanguage?>", 0, true, "Invoice 2"},
      {"<?$text.title?> <?$actlanguage?>", 3, true, "Rechnung 3"},
  };
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(c.text);
    TTextVariableContext context;
    context.LanguageId = c.languageId;
    if (c.withPrintManager) context.PrintManager = &printManager;
    EXPECT_EQ(TParserTextVariable::ExpandTextVariables(QString::fromUtf8(c.text), context),
              QString::fromUtf8(c.result));
  }
  // Both counts come from the first case; the unknown counter and the case without a print manager
  // add none.
  EXPECT_EQ(windows.Counted, 2);
}

TEST_F(TextVariablesTest, CountersComeFromThePrintManagersOwnNumbering) {
  // Nothing above the parser answers: the print manager's numbering counts by itself.
  ITextVariableWindows plainWindows;
  // Takes the place of the double from SetUp, whose single shared count would hide whether the
  // names are numbered apart.
  standIns.Install<ITextVariableWindows>(&plainWindows);
  struct TNumberedManager : TPObject, TDocumentNumbering {};
  TNumberedManager numbered;
  TPObject unnumbered;
  // Each name has its own sequence: "fv" gives 1 and 2, then "kp" starts at 1. A print manager
  // that is no TDocumentNumbering leaves all three places empty.
  const struct {
    TPObject* printManager;
    const char* result;
  } cases[] = {
      {&numbered, "1,2|1"},
      {&unnumbered, ",|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    TTextVariableContext context;
    context.PrintManager = c.printManager;
    EXPECT_EQ(TParserTextVariable::ExpandTextVariables(
                  QStringLiteral("<?$counter(fv)?>,<?$counter(fv)?>|<?$counter(kp)?>"), context),
              QString::fromUtf8(c.result));
  }
  // "kp" already stands at 1, so without the restart the next number would be 2.
  numbered.Restart();
  TTextVariableContext context;
  context.PrintManager = &numbered;
  EXPECT_EQ(TParserTextVariable::ExpandTextVariables(QStringLiteral("<?$counter(kp)?>"), context),
            "1");
}

// A table value whose rows each hold a "rate" and a "name".
TTableDstAbs* AddRates(TTableRowDst* owner, const QString& key, const QStringList& rates) {
  TTableDstAbs* table = AddValue<TTableDstAbs>(owner, key);
  for (const QString& rate : rates) {
    // The row leaves its unique_ptr because the table holds it once AddItem is called.
    TTableRowDst* rateRow = MakeRow().release();
    AddValue<TStringData>(rateRow, "rate", rate);
    AddValue<TStringData>(rateRow, "name", "stawka " + rate);
    table->AddItem(rateRow);
  }
  return table;
}

TEST_F(TextVariablesTest, TableValuedParametersAndRegistersPickTheirRow) {
  // The two parameters differ in the kind of their "value": "vat" holds a table of three rates and
  // "company" a plain text.
  auto vat = MakeRow();
  AddRates(vat.get(), "value", {"23", "8", "5"});
  auto company = MakeRow();
  AddValue<TStringData>(company.get(), "value", "Firma sp. z o.o.");
  data.Params.insert(QStringLiteral("vat"), vat.get());
  data.Params.insert(QStringLiteral("company"), company.get());
  AddRates(row.get(), "rates", {"23", "0"});
  data.Options.insert(QStringLiteral("payments"), 31);
  auto registers = PMake<TTableDst>();
  TTableRowDst* payment = MakeRow().release();
  AddValue<TStringData>(payment, "paid", "tak");
  registers->AddItem(payment);
  data.Registers = registers.get();

  // A step after the table picks the row, counted from 0: "1" gives 8, "last" gives 5, and no step
  // gives the first row, 23. Past the end the two roots differ: "$config.vat.7" takes the last
  // row, while "$actrow.rates.5" gives an empty place. A register needs both the act row and the
  // manager, and a known option; otherwise its path stays.
  const ExpandCase cases[] = {
      {"<?$config.company?>|<?$config.none?>", wNothing, "Firma sp. z o.o.|$config.none"},
      {"<?$config.vat.last.rate?>/<?$config.vat._LAST.rate?>", wNothing, "5/5"},
      {"<?$config.vat.1.rate?>/<?$config.vat.7.rate?>/<?$config.vat.rate?>", wNothing, "8/5/23"},
      {"<?$config.company.x?>", wNothing, ""},
      {"<?$actrow.rates.last.rate?>/<?$actrow.rates.1.name?>/<?$actrow.rates.rate?>", wRow,
       "0/stawka 0/23"},
      {"<?$actrow.rates.5.rate?>", wRow, ""},
      {"<?$register.payments.paid?>", wRow | wManager, "tak"},
      {"<?$register.payments.paid?>", wRow, "$register.payments.paid"},
      {"<?$register.none.paid?>", wRow | wManager, "$register.none.paid"},
  };
  for (const ExpandCase& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    SCOPED_TRACE(text.toStdString());
    TTextVariableContext context;
    if (c.with & wRow) context.ActRow = row.get();
    if (c.with & wManager) context.OptionManager = &manager;
    EXPECT_EQ(TParserTextVariable::ExpandTextVariables(text, context), QString::fromUtf8(c.result));
  }
  // One select for three register cases: those without a manager or a known option stop before
  // asking. The condition joins the act row's id with 77, the manager's option id, while 31 is the
  // option being searched.
  EXPECT_EQ(data.Selects, QStringList{"31:_sys_id_row = " + QString::number(row->GetRowId()) +
                                      " and _sys_id_option = 77"});
}

}  // namespace
