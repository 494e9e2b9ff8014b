// The option's edit scripts and a value's change handling, against a scripted peer that serves
// the option-script table and answers the scripts.
#include <iterator>
#include <memory>

#include "EditingTestSupport.h"
#include "datamodel/ScriptRequests.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/EditScript.h"
#include "editing/TextValues.h"
#include "editing/ValueChanges.h"
#include "filters/SelectionScripts.h"
#include "filters/SystemFilter.h"

namespace {

// The option whose fields each buffer here holds, and the default option of a script row. The
// scripts of a row meant for another option must name it, as the permission cases do with 5010 and
// up.
constexpr qint64 InvoiceId = 5000;

// Drives the script code through queued answers: a test calls Answer, directly or through
// ServeScripts and ServeScriptNames, in the order in which the code will ask, then acts, then
// compares the number and text of the requests sent. The option-script table is read when an
// option first needs its scripts, so its answer normally stands ahead of the scripts' own answers.
class EditScriptTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    standIns.Install<ITableGridData>(&grids);
    AddOption(14, QStringLiteral("sys_script"), 31, 376);
    AddField(1401, 14, QStringLiteral("script_name"));
    // Read again whenever an option forgets its scripts.
    AddOption(16, QStringLiteral("sys_option_script"));
    // Raised before each use, so the seven fields get the ids 1601 to 1607.
    qint64 id = 1600;
    for (const char* name :
         {"id_sys_option", "id_sys_table_domain", "id_sys_field", "id_sys_script",
          "id_sys_const_item-option_script_type", "inactive", "order"})
      AddField(++id, 16, QLatin1String(name));
    AddOption(InvoiceId, QStringLiteral("invoice"));
    AddField(500001, InvoiceId, QStringLiteral("net"), 8);
    AddField(500002, InvoiceId, QStringLiteral("gross"), 8);
    AddField(500003, InvoiceId, QStringLiteral("notes"), 8);
    // The values the field domains make (amounts, whole numbers, references).
    domains.field = [this](const QString& key) { return registries.FieldDomain(key); };
    standIns.Install<IValueParts>(&valueClasses);
    AddField(500004, InvoiceId, QStringLiteral("id_contractor"), 3);
    // Ten spare options, 5010 to 5019. The permission test takes 5010 + k for its case k, so its
    // case table must not grow beyond ten entries without more options here.
    for (qint64 option = 5010; option < 5020; ++option)
      AddOption(option, QStringLiteral("option") + QString::number(option));
    Load();
    // The cache is reached through the class, not through an object of this fixture, so it can
    // outlive a test. It is cleared here and in TearDown, because a kept result would spare a
    // request and upset the request counts.
    TScriptRequests::ClearResultCache();
  }
  void TearDown() override {
    // The buffer goes first, while the option, the owner and the definitions it was given still
    // exist.
    buffer.reset();
    TScriptRequests::ClearResultCache();
    DescriptorTest::TearDown();
  }

  TSysOptionDst* Invoice() { return descriptor->GetSysOption(InvoiceId); }

  // The option-script table as the server returns it: (script id, type id, field id, order,
  // option).
  struct TScriptRow {
    qint64 script;
    // The tests pair 259 with estValidation, 261 with estRowChange and 262 with estDelete. Type
    // 260 comes with a field id and runs when that field changes.
    int type;
    // Zero ties the script to the option as a whole instead of to one field.
    qint64 field = 0;
    int order = 0;
    qint64 option = InvoiceId;
  };
  // Queues the table as one JSON object keyed by a running number, which is the table row's id and
  // not the script's. For example {71, 260, 500001} becomes row 1 with option 5000, script 71,
  // type 260, field 500001 and order 0. An empty list gives {}, an option table without scripts,
  // which still uses up one answer.
  void ServeScripts(const QList<TScriptRow>& rows) {
    QStringList members;
    qint64 id = 0;
    for (const TScriptRow& row : rows) {
      ++id;
      members.append(QStringLiteral(R"("%1":{"id":%1,"id_sys_option":%2,"id_sys_script":%3,)"
                                    R"("id_sys_const_item-option_script_type":%4,)"
                                    R"("id_sys_field":%5,"order":%6})")
                         .arg(id)
                         .arg(row.option)
                         .arg(row.script)
                         .arg(row.type)
                         .arg(row.field)
                         .arg(row.order));
    }
    Answer(u'{' + members.join(u',') + u'}');
  }
  // Answers the lookup of script names, which happens when a script first changes a value. The
  // names go into the JSON unescaped, so they must not hold quotes or backslashes.
  void ServeScriptNames(const QList<QPair<qint64, QString>>& names) {
    QStringList members;
    for (const auto& [id, name] : names)
      members.append(QStringLiteral(R"("%1":{"id":%1,"script_name":"%2"})").arg(id).arg(name));
    Answer(u'{' + members.join(u',') + u'}');
  }

  // A buffer over the invoice's fields, editing, as an edit window holds it.
  TDataEditManager* MakeBuffer() {
    definitions = std::make_unique<TDataDefinitionList>();
    // The buffer's list is filled with copies made by CopyTo, not with the descriptor's own
    // definitions.
    for (TDataDefinition* definition : *Invoice()->GetDefinitions())
      definitions->AddDefinition(definition->CopyTo());
    buffer = PMake<TDataEditManager>();
    buffer->SetOptionManager(&owner);
    buffer->OptionId = InvoiceId;
    buffer->SetSysOption(Invoice());
    // A plain pointer: the fixture keeps the list and must hold it as long as the buffer uses it.
    // It is set before InitValues, which creates the values that Value() finds by name.
    buffer->Definitions = definitions.get();
    buffer->InitValues(false, true);
    // Comes after the values are set up, since changes run scripts while the buffer is editing.
    // Tests switch the mark off to set a starting value without any request.
    buffer->MarkEditing(true);
    return buffer.get();
  }
  TDataDstAbs* Value(const char* name) { return buffer->GetValueByName(QLatin1String(name)); }
  // Counts back from the newest request: 0 is the last one sent, 1 the one before it. An index out
  // of range gives an empty text, so a check on it fails instead of crashing.
  QString Frame(int fromEnd = 0) const {
    const auto frames = peer.Frames();
    return frames.value(frames.size() - 1 - fromEnd).json;
  }

  TSystemFilterGridData grids;
  TDomainRegistries registries;
  TEditingValueParts valueClasses;
  IEditBufferOwner owner;
  // Declared before the buffer, so that it is destroyed after it.
  std::unique_ptr<TDataDefinitionList> definitions;
  std::unique_ptr<TDataEditManager> buffer;
};

// All delete scripts of the option are asked first, then at most one dialog shows their texts
// together. One refusal outweighs any permission: with I1 allowing and E2 refusing, the row stays.
// A warning on an allowed delete turns the dialog into a question, so the reply decides; in the
// other dialogs Ok only acknowledges what the scripts decided.
TEST_F(EditScriptTest, PermissionScriptsDecideOnceEveryAnswerIsIn) {
  const QString warned = QStringLiteral(R"({"success":1,"edit_row":{"_result":{"value":true,)"
                                        R"("warning":"Faktura jest zaksięgowana"}}})");
  struct Case {
    const char* name;
    QStringList answers;
    // Asks the scripts but shows no dialog, so a warning that would otherwise need a Yes leaves
    // the delete allowed.
    bool onlyResult;
    // The dialog expected (empty: none) and how it is answered.
    QString dialog;
    TModalResult reply;
    bool allowed;
  };
  const Case cases[] = {
      {"no scripts", {}, false, QString(), TModalResult::None, true},
      {"warning asks, No refuses",
       {warned},
       false,
       QStringLiteral("Czy na pewno chcesz usunąć pozycję?<br><br>Faktura jest zaksięgowana"),
       TModalResult::No,
       false},
      {"warning asks, Yes allows",
       {warned},
       false,
       QStringLiteral("Czy na pewno chcesz usunąć pozycję?<br><br>Faktura jest zaksięgowana"),
       TModalResult::Yes,
       true},
      {"only the result asks nothing", {warned}, true, QString(), TModalResult::None, true},
      {"refused without texts",
       {QStringLiteral(R"({"success":1,"edit_row":{"_result":{"value":false}}})")},
       false,
       QStringLiteral("Usunięcie pozycji nie jest możliwe!"),
       TModalResult::Ok,
       false},
      {"an answer without a result refuses",
       {QStringLiteral(R"({"success":1,"edit_row":{}})")},
       false,
       QStringLiteral("Skrypt zezwalający na edycję nie zwraca prawidłowej odpowiedzi."),
       TModalResult::Ok,
       false},
      {"one dialog for two answers: errors, then warnings, then information",
       {QStringLiteral(R"({"success":1,"edit_row":{"_result":{"value":true,"info":"I1"}}})"),
        QStringLiteral(
            R"({"success":1,"edit_row":{"_result":{"value":false,"warning":"W2","error":"E2"}}})")},
       false,
       QStringLiteral("Usunięcie pozycji nie jest możliwe!<br><br>E2<br>W2<br>I1"),
       TModalResult::Ok,
       false},
      {"information alone keeps the decision",
       {QStringLiteral(R"({"success":1,"edit_row":{"_result":{"value":true,"info":"I1"}}})")},
       false,
       QStringLiteral("I1"),
       TModalResult::Ok,
       true},
  };
  // The server keeps one option-script table: each case's option has its own scripts there.
  QList<TScriptRow> rows;
  // Case k owns option 5010 + k, and its answer i belongs to script 71 + i with order i. The case
  // with two answers is k = 6, so option 5016 gets the scripts 71 and 72.
  for (int k = 0; k < int(std::size(cases)); ++k) {
    for (int i = 0; i < cases[k].answers.size(); ++i) rows.append({71 + i, 262, 0, i, 5010 + k});
    rows.append({90, 272, 0, 0, 5010 + k});  // an edit script, never asked here
  }
  ServeScripts(rows);
  // Makes the table be read now, through an option that has no row in it. This one read covers the
  // options of all the cases, so the counts below hold script runs only.
  TEditScript::ScriptIdsOf(Invoice(), estDelete);
  for (int k = 0; k < int(std::size(cases)); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.name);
    for (const QString& answer : c.answers) Answer(answer);
    if (!c.dialog.isEmpty()) dialogs.Expect(c.dialog, c.reply);
    auto row = MakeRow(QStringLiteral(R"({"id":7,"net":"100"})"));
    const int before = Requests();
    TSysOptionDst* option = descriptor->GetSysOption(5010 + k);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(TEditScript::CanDeleteRow(option, row.get(), c.onlyResult), c.allowed);
    EXPECT_EQ(Requests() - before, c.answers.size());
    EXPECT_TRUE(dialogs.AllAnswered());
    if (!c.answers.isEmpty()) {
      // The last request must be for the last script in order: with two answers, 70 + 2 gives
      // script 72.
      const QString last = QStringLiteral(R"("id":"%1")").arg(70 + c.answers.size());
      EXPECT_TRUE(Frame().contains(last)) << Frame().toStdString();
    }
  }
}

TEST_F(EditScriptTest, AFieldsChangeScriptSetsAnotherFieldReadOnlyAndDoesNotRunAgain) {
  // Script 71 belongs to net, 72 to notes, and 73 to the whole row. The answers are used in this
  // order: the table, script 71, the script names, script 73. The unknown field in the answer of
  // script 71 is passed over.
  ServeScripts({{71, 260, 500001}, {72, 260, 500003}, {73, 261}});
  MakeBuffer();
  Answer(QStringLiteral(
      R"({"success":1,"edit_row":{"gross":{"value":"123.00","readonly":true},"unknown":{"value":"x"}}})"));
  ServeScriptNames({{71, QStringLiteral("brutto")}});
  // The row's change script, for net and then for gross (changed by the script: not run).
  Answer(QStringLiteral(R"({"success":1,"edit_row":{}})"));
  Value("net")->SetText(QStringLiteral("100.00"));
  // Numbers keep their canonical text.
  EXPECT_EQ(Value("gross")->GetText(), "123");
  EXPECT_TRUE(Value("gross")->IsReadOnly());
  // The mark lasts only while the scripts run. Left set, it could make a later change of gross
  // look like part of a loop.
  EXPECT_FALSE(Value("gross")->IsChangedByScript());
  const auto frames = peer.Frames();
  // Option scripts, field script 71, script names, row script 73: the notes' script never ran.
  ASSERT_GE(frames.size(), 4);
  // The last three requests are script 71, the script names and script 73, so the third from the
  // end is the field's script. The check above for at least four requests keeps this index valid.
  const QString fieldScript = frames[frames.size() - 3].json;
  EXPECT_TRUE(fieldScript.contains(QStringLiteral(R"("id":"71")"))) << fieldScript.toStdString();
  EXPECT_TRUE(fieldScript.contains(QStringLiteral(R"("_changed_data":"net")")));
  EXPECT_TRUE(fieldScript.contains(QStringLiteral(R"("_script_type":"260")")));
  EXPECT_TRUE(fieldScript.contains(QStringLiteral(R"("net":100)"))) << fieldScript.toStdString();
  EXPECT_TRUE(Frame().contains(QStringLiteral(R"("id":"73")"))) << Frame().toStdString();
  EXPECT_TRUE(Frame().contains(QStringLiteral(R"("_script_type":"261")")));
  const int sent = Requests();
  // The same number again, in another form, changes nothing and asks nothing.
  Value("net")->SetText(QStringLiteral("100.00"));
  EXPECT_EQ(Requests(), sent);
}

TEST_F(EditScriptTest, ScriptsRunInTheirOrderAndTheLastTextWins) {
  // The rows are served as 72, 71, 73 but carry the orders 2, 1, 3, so the scripts must run as 71,
  // 72, 73. The answers below are queued in that running order.
  ServeScripts({{72, 259, 0, 2}, {71, 259, 0, 1}, {73, 259, 0, 3}});
  MakeBuffer();
  Answer(QStringLiteral(R"({"success":1,"edit_row":{"_result":{"warning":"Sprawdź"},)"
                        R"("notes":{"warning":"krótkie"}}})"));
  Answer(QStringLiteral(R"({"success":1,"edit_row":{"_result":{"error":"Brak kwoty"}}})"));
  Answer(QStringLiteral(R"({"success":1,"edit_row":{}}})"));
  TOptionScriptResult result;
  TEditScript::RunEditScripts(Invoice(), estValidation, result, false, QString(), buffer.get());
  EXPECT_TRUE(result.success);
  // The error of the second script replaces the warning of the first, both in level and in text. 5
  // is the error level that Validate reports in the next test.
  EXPECT_EQ(result.validationResultType, 5);
  EXPECT_EQ(result.validationResult, "Brak kwoty");
  const auto frames = peer.Frames();
  QStringList order;
  for (const auto& frame : frames)
    for (const char* id : {"71", "72", "73"})
      if (frame.json.contains(QStringLiteral(R"("id":"%1")").arg(QLatin1String(id))))
        order.append(QLatin1String(id));
  EXPECT_EQ(order, QStringList({"71", "72", "73"}));
  IErrorReason* reason = nullptr;
  // The first script's warning on notes stays with that value after the later scripts have run, so
  // the value fails its own check.
  EXPECT_FALSE(Value("notes")->Validate(reason));
}

TEST_F(EditScriptTest, ValidationScriptsStopTheSaveAtTheErrorLevel) {
  struct Case {
    const char* name;
    QString answer;
    bool failureShown;
    QString message;
  };
  const Case cases[] = {
      {"an error", QStringLiteral(R"({"success":1,"edit_row":{"_result":{"error":"Brak kwoty"}}})"),
       false, QStringLiteral("<br>Brak kwoty")},
      {"a failed run", QStringLiteral(R"({"success":0,"msg":"Skrypt nie działa","user_error":1})"),
       true, QStringLiteral("<br>Nie udało się sprawdzić rekordu.")},
  };
  // Served once for both cases. The option keeps its script ids, so the second case's new buffer
  // asks only for the script itself.
  ServeScripts({{71, 259}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeBuffer();
    Answer(c.answer);
    // A failed run shows the server's message in a dialog of its own. The validation message then
    // carries only the general text, and the run counts as an error at level 5.
    if (c.failureShown) dialogs.Expect(QStringLiteral("Skrypt nie działa"), TModalResult::Ok);
    QString message;
    TDataDstAbs* firstBad = nullptr;
    quint8 level = 0;
    EXPECT_FALSE(buffer->Validate(message, firstBad, level));
    EXPECT_EQ(level, 5);
    EXPECT_EQ(message, c.message);
    EXPECT_TRUE(dialogs.AllAnswered());
  }
}

// Setting net to 1 runs script 71, which sets gross to 5; that runs 72, which sets net to 7; that
// runs 71 again, which offers 9 for gross. Gross was already changed by a script in this chain, so
// the message appears and EAbort ends the whole change.
TEST_F(EditScriptTest, AScriptLoopStopsWithItsMessageAndLeavesNoFlagSet) {
  ServeScripts({{71, 260, 500001}, {72, 260, 500002}});
  MakeBuffer();
  // net's script sets gross, whose script sets net, whose script would set gross again.
  Answer(QStringLiteral(R"({"success":1,"edit_row":{"gross":{"value":"5"}}})"));
  ServeScriptNames({{71, QStringLiteral("netto_brutto")}, {72, QStringLiteral("brutto_netto")}});
  Answer(QStringLiteral(R"({"success":1,"edit_row":{"net":{"value":"7"}}})"));
  Answer(QStringLiteral(R"({"success":1,"edit_row":{"gross":{"value":"9"}}})"));
  // Only the opening words are given here; the full text is compared below, with 5 as the current
  // value and 9 as the refused one.
  dialogs.Expect(QStringLiteral("Zapętlenie."), TModalResult::Ok);
  EXPECT_THROW(Value("net")->SetText(QStringLiteral("1")), EAbort);
  ASSERT_FALSE(dialogs.Seen().isEmpty());
  EXPECT_EQ(dialogs.Seen().last().text,
            QStringLiteral("Zapętlenie.<br>W wyniku działania skryptu zmieniły się wartości, które "
                           "uruchomiły kolejne skrypty zmieniające w efekcie ponownie pierwotną "
                           "wartość. <br>Pierwotna zmiana - skrypt: netto_brutto<br>Ponowna "
                           "zmiana: - skrypt: netto_brutto<br>Zmieniane pole: gross - gross<br>"
                           "Wartość obecna: 5<br>Wartość do wpisania: 9"));
  EXPECT_FALSE(Value("net")->IsChangedByScript());
  EXPECT_FALSE(Value("gross")->IsChangedByScript());
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST_F(EditScriptTest, ScriptChangesAndClearsCompareValuesAsTheirClassDoes) {
  auto row = MakeRow();
  auto* plain = AddValue<TStringData>(row.get(), "plain", "0");
  auto* amount = AddValue<TCurrencyData>(row.get(), "amount", "12.5");
  TJsonValue newText;
  struct Case {
    TDataDstAbs* value;
    const char* current;
    const char* offered;
    bool changes;
  };
  const Case cases[] = {
      {plain, "0", "0,00", false},     {plain, "0", "", false},
      {plain, "0", "1", true},         {amount, "12.5", "12.50", false},
      {amount, "12.5", "12,5", false}, {amount, "12.5", "13", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " <- " + c.offered);
    c.value->SetText(QLatin1String(c.current));
    // Read back after setting, because a class may store its own form of the text. The comparison
    // is with that stored form, not with the literal from the table.
    const QString current = c.value->GetText();
    newText.SetText(QLatin1String(c.offered));
    TDataDstAbs::ApplyScriptChange(c.value, &newText, QStringLiteral("s"));
    EXPECT_EQ(c.value->GetText() != current, c.changes) << c.value->GetText().toStdString();
  }
  // An empty text offered as a change left the "0" alone in the second case, while a clear really
  // empties the value. At this point the value holds "1" from the third case.
  TDataDstAbs::ApplyScriptClear(plain, QStringLiteral("s"));
  EXPECT_EQ(plain->GetText(), QString());
}

TEST_F(EditScriptTest, AssignmentsCopyFromTheRecordAndAlongItsReferences) {
  ServeScripts({});
  MakeBuffer();
  auto* notes = Value("notes");
  auto* net = Value("net");
  net->SetText(QStringLiteral("100"));
  // Taken after net is set, because that first change reads the option-script table. From here on
  // no request may follow.
  const int sent = Requests();
  // The first path is the target and the second the source, so this copies net into notes. The
  // record's name is matched without regard to case.
  TValueChanges::RunChangeStatement(net, TStatementData::skAssignment,
                                    {{QStringLiteral("actrow"), {QStringLiteral("notes")}},
                                     {QStringLiteral("ActRow"), {QStringLiteral("net")}}});
  EXPECT_EQ(notes->GetText(), "100");
  // Evaluations and unknown targets do nothing.
  TValueChanges::RunChangeStatement(net, TStatementData::skEvaluation,
                                    {{QStringLiteral("actrow"), {QStringLiteral("gross")}}});
  TValueChanges::RunChangeStatement(net, TStatementData::skAssignment,
                                    {{QStringLiteral("actrow"), {QStringLiteral("nothing")}},
                                     {QStringLiteral("actrow"), {QStringLiteral("net")}}});
  EXPECT_EQ(Value("gross")->GetText(), QString());
  EXPECT_EQ(Requests(), sent);
  EXPECT_EQ(TValueChanges::BuildTextVariable({QStringLiteral("text"), {QStringLiteral("close")}}),
            "<?$text.close?>");
}

}  // namespace

namespace {

TEST_F(EditScriptTest, ADomainWithoutSelectionScriptsIsAskedOnlyOnce) {
  auto domain = PMake<TSysComplexDomainDstData>();
  domain->SetRowId(77);
  auto row = MakeRow(QStringLiteral(R"({"id":3,"name":"a"})"));
  ServeScripts({});
  MakeBuffer();
  TOptionScriptResult result;
  // The first kind finds no scripts and the domain remembers that as kNone; the second kind then
  // succeeds without asking again.
  const int before = Requests();
  for (TSelectionKind kind : {TSelectionKind::skSelectRow, TSelectionKind::skUnselectAll}) {
    TEditScript::RunSelectionScripts(domain.get(), row.get(), result, buffer.get(), kind);
    EXPECT_TRUE(result.success);
  }
  // One read of the option-script table, and no script.
  EXPECT_EQ(Requests() - before, 1);
  EXPECT_EQ(domain->GetSelectionScriptsKnown(), TSysOptionDstAbs::TKnown::kNone);
}

// The marking grid's option manager, whose parent record holds the marked sub-table.
class TSubTableOwner : public TPObject, public IEditBufferOwner {
public:
  TDataEditManager* GetParentEditBuffer() override { return parent; }
  // Null until a test sets it, which stands for a grid without a parent record.
  TDataEditManager* parent = nullptr;
};

TEST_F(EditScriptTest, TheRowSelectionRunsTheSelectionScriptsWithTheParentRecord) {
  auto domain = PMake<TSysComplexDomainDstData>();
  domain->SetRowId(77);
  auto row = MakeRow(QStringLiteral(R"({"id":3,"name":"a"})"));
  MakeBuffer();
  TEditSelectionScripts scripts;
  TSubTableOwner owner;
  const int before = Requests();
  // Without the parent's buffer, with another owner or with an unknown mode nothing is asked.
  scripts.RunSelectionScripts(domain.get(), row.get(), &owner, 0);
  owner.parent = buffer.get();
  // A plain TPObject without IEditBufferOwner, so no parent buffer can be reached through it,
  // although the other owner has one by now.
  TPObject stranger;
  scripts.RunSelectionScripts(domain.get(), row.get(), &stranger, 0);
  scripts.RunSelectionScripts(domain.get(), row.get(), &owner, 4);
  EXPECT_EQ(Requests(), before);
  // Queued only now, since the three calls above must not ask for anything. Mode 3 is a known one
  // and reads the table, which settles the domain as having no scripts.
  ServeScripts({});
  scripts.RunSelectionScripts(domain.get(), row.get(), &owner, 3);
  EXPECT_EQ(Requests() - before, 1);
  EXPECT_EQ(domain->GetSelectionScriptsKnown(), TSysOptionDstAbs::TKnown::kNone);
}

}  // namespace

namespace {

TEST_F(EditScriptTest, AnEmptiedReferenceSkipsItsChangeScriptButNotTheOptionsScripts) {
  MakeBuffer();
  buffer->MarkEditing(false);
  // Set with editing off, so that net has its 5 without running a script or reading the table.
  Value("net")->SetText(QStringLiteral("5"));
  buffer->MarkEditing(true);
  Value("id_contractor")->GetDefinition()->ChangeScript =
      QStringLiteral("$actrow.notes = $actrow.net");
  // The option's scripts are read before the first change.
  ServeScripts({{71, 261}});
  // Reads the table ahead of the steps, so that each step's count holds script runs only.
  EXPECT_TRUE(TEditScript::ScriptIdsOf(Invoice(), estRowChange) == QList<qint64>({71}));
  // The copy changes the notes, whose change the row's script hears of too.
  struct {
    const char* contractor;
    const char* notes;
    int scripts;
  } steps[] = {{"9", "5", 2}, {"", "", 1}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.contractor);
    // The first step leaves 5 in notes. It is emptied with editing off, so the reset sends nothing
    // and the second step can show that no copy took place.
    buffer->MarkEditing(false);
    Value("notes")->SetText(QString());
    buffer->MarkEditing(true);
    for (int i = 0; i < step.scripts; ++i) Answer(QStringLiteral(R"({"success":1,"edit_row":{}})"));
    const int before = Requests();
    Value("id_contractor")->SetText(QLatin1String(step.contractor));
    EXPECT_EQ(Value("notes")->GetText(), QLatin1String(step.notes));
    EXPECT_EQ(Requests() - before, step.scripts);
    // The contractor's own run comes last in both steps, after the run for notes where there is
    // one.
    EXPECT_TRUE(Frame().contains(QStringLiteral(R"("_changed_data":"id_contractor")")))
        << Frame().toStdString();
  }
}

}  // namespace
