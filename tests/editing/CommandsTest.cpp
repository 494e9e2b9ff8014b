// Server commands against a scripted peer: what they send, how their answers re-read rows and
// refresh the window, and what the user is asked and shown.
#include <memory>

#include "EditingTestSupport.h"
#include "editing/Commands.h"
#include "editing/EditBuffer.h"
#include "editing/FlowCommands.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "serverlink/Answers.h"

namespace {

// The option the recording window reports as its own. The literals "_sys_id_option":5000 and the
// "5000" key under "change_info" in the tests below repeat it, so they have to change together
// with it.
constexpr qint64 InvoiceId = 5000;

// Writes down what a command asks of its window.
class TRecordingWindow : public ICommandWindow {
public:
  qint64 OptionId() override { return InvoiceId; }
  IContextWindow* ContextWindow() override { return nullptr; }
  ICommandWindow* ParentWindow() override { return nullptr; }
  void ClearSelection() override { Log.append("clear selection"); }
  bool HasSelection() override { return false; }
  QList<TTableRowDstAbs*> AllGridRows() override { return {}; }
  bool CheckPendingRow() override { return true; }
  void BeginComponentUpdate() override { Log.append("begin"); }
  void EndComponentUpdate() override { Log.append("end"); }
  void FullRefresh() override { Log.append("full refresh"); }
  // The return value tells the caller whether a host form took over the refresh. A false return is
  // not logged, so the "no host form" case sees just the "full refresh" that follows it.
  bool RefreshHostForm() override {
    if (HasHostForm) Log.append("host form");
    return HasHostForm;
  }
  void NotifyActRowChanged() override { Log.append("act row"); }
  QStringList Log;
  bool HasHostForm = false;
};

// Answers a command's prompts from fields the test sets beforehand. The form and file prompts
// leave an entry in asked, the parameter prompt does not, so the expected lists further down hold
// no entry for parameters.
class TScriptedForms : public ICommandForms {
public:
  // The buffer is filled before the reply goes back, whatever the reply is. A cancelled prompt can
  // therefore leave values in the buffer, and the command still must not send them.
  TModalResult AskForParameters(TDataEditManager* buffer, ICommandWindow*) override {
    if (fill) fill(buffer);
    return reply;
  }
  std::unique_ptr<TJsonValue> AskForFormData(qint64 editFormId, ICommandWindow*) override {
    asked.append(QStringLiteral("form %1").arg(editFormId));
    // An empty formResult plays the cancelled form and gives null. The prompt is already in asked
    // by then, so a cancelled form is counted too.
    if (formResult.isEmpty()) return nullptr;
    auto result = std::make_unique<TJsonValue>();
    TJsonParser::Parse(formResult, result.get());
    return result;
  }
  // Records whether several files were allowed. The list is returned as set, and an empty one
  // means that the user chose nothing.
  QStringList ChooseFiles(bool several) override {
    asked.append(several ? "several" : "one");
    return files;
  }
  std::function<void(TDataEditManager*)> fill;
  TModalResult reply = TModalResult::Ok;
  QStringList files;
  QString formResult;
  QStringList asked;
};

// Fills the descriptor with five commands that differ in one trait each: 1001 has a refresh type,
// 1002 shows its result, 1003 asks for files, 1004 is the one the parameter field od_dnia belongs
// to, and 1005 is marked to run locally. Tests pick the command by the trait they need.
class CommandsTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    standIns.Install<ICommandForms>(&forms);
    AddOption(InvoiceId, QStringLiteral("invoice"));
    // The loop increments before use, so the five fields get the ids 2111 to 2115.
    qint64 id = 2110;
    for (const char* name :
         {"id_sys_const_item-command_type", "id_sys_const_list-refresh_type", "show_succes_result",
          "id_sys_const_list-how_many_files", "leave_checked"})
      AddField(++id, 21, QLatin1String(name));
    // Ties the field to command 1004. The fill callbacks look up od_dnia in the buffer by name and
    // use the result at once, so they work only with a command that has this field.
    AddField(9001, 0, QStringLiteral("od_dnia"), 8, QStringLiteral(R"("id_sys_command":1004)"));
    commandRows = QStringLiteral(
        R"("1001":{"id":1001,"name":"Oznacz jako zapłacone","id_sys_const_item-command_type":47,)"
        R"("id_sys_const_list-refresh_type":369},)"
        R"("1002":{"id":1002,"name":"Przelicz","id_sys_const_item-command_type":53,)"
        R"("show_succes_result":1},)"
        R"("1003":{"id":1003,"name":"Importuj","id_sys_const_item-command_type":53,)"
        R"("id_sys_const_list-how_many_files":429},)"
        R"("1004":{"id":1004,"name":"Zestawienie","id_sys_const_item-command_type":53},)"
        R"("1005":{"id":1005,"name":"Drukuj etykiety","id_sys_const_item-command_type":53,)"
        R"("local_run":1})");
    // Comes after the option, the fields and commandRows are in place, because Command() looks up
    // what was loaded into the descriptor.
    Load();
  }
  TSysCommandDst* Command(qint64 id) { return descriptor->GetSysCommand(id); }
  // Rows of the invoice option with these ids, owned by the test.
  QList<TTableRowDstAbs*> Rows(int count) {
    // Each call makes new rows numbered from 1. They are added to the member vector, which on
    // growth moves the owning pointers and not the rows, so lists returned by earlier calls stay
    // valid.
    QList<TTableRowDstAbs*> list;
    for (int i = 1; i <= count; ++i) {
      rows.push_back(MakeRow(QStringLiteral(R"({"id":%1,"number":"FV-%1"})").arg(i)));
      rows.back()->SetRowId(i);
      list.append(rows.back().get());
    }
    return list;
  }
  // Gives an empty string for an index without a frame, so a request that was never sent shows up
  // as a failed expectation. LastFrame() has no such fallback and needs at least one frame.
  QString Frame(int index) const { return peer.Frames().value(index).json; }
  QString LastFrame() const { return peer.Frames().last().json; }

  TScriptedForms forms;
  TRecordingWindow window;
  std::vector<std::unique_ptr<TTableRowDst>> rows;
};

// The last case shows the order of the parts: the ids of the context, then the command's own
// parameters, then the full rows under "_sys_row". Parts without content are left out together
// with their commas.
TEST_F(CommandsTest, TheRequestCarriesIdsParametersAndRowsOfItsContext) {
  struct Case {
    const char* name;
    bool withWindow;
    int rowCount;
    QString params;
    QString ids;
    QString payloadStart;
  };
  const Case cases[] = {
      {"no context", false, 0, QStringLiteral(R"("a":1)"), QString(), QStringLiteral(R"({"a":1})")},
      {"nothing at all", false, 0, QString(), QString(), QString()},
      {"a window without rows", true, 0, QString(), QStringLiteral(R"("_sys_id_option":5000)"),
       QStringLiteral(R"({"_sys_id_option":5000})")},
      {"a window with rows", true, 2, QStringLiteral(R"("a":1)"),
       QStringLiteral(R"("_sys_id_option":5000, "_sys_id_row":[1,2])"),
       QStringLiteral(R"({"_sys_id_option":5000, "_sys_id_row":[1,2],"a":1,"_sys_row" :[{)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCustomCommand command;
    command.SetParams(c.params);
    const QList<TTableRowDstAbs*> list = Rows(c.rowCount);
    // A window without rows is given a null list here, not an empty one. The ids then hold the
    // option alone, without "_sys_id_row".
    if (c.withWindow) command.SetContext(&window, c.rowCount ? &list : nullptr);
    EXPECT_EQ(command.GetIdJson(), c.ids);
    const QString payload = command.GetPayload();
    EXPECT_TRUE(payload.startsWith(c.payloadStart)) << payload.toStdString();
    // The start of the payload covers only ids and parameters. Finding "FV-2" shows that the
    // second row's content travels as well, and the closing "]}" that the rows are the last
    // member.
    if (c.rowCount) {
      EXPECT_TRUE(payload.contains(QStringLiteral(R"("number":"FV-2")"))) << payload.toStdString();
      EXPECT_TRUE(payload.endsWith(QStringLiteral("]}")));
    }
  }
}

TEST_F(CommandsTest, AnAnswersRowChangesReReadChangedRowsAndTheRefreshModeFollows) {
  TSysActionDst action;
  action.SetChildString(QStringLiteral("id_sys_command"), QStringLiteral("1001"));
  // The answers are queued in the order of the requests: the command, the re-read of the changed
  // row, and the read that refresh type 369 asks for. Of the three changes only row 1 is read
  // again: row 2 has change type 277, and id_row 0 adds no id to the select.
  Answer(QStringLiteral(R"({"success":1,"change_info":{"5000":[{"id_row":1,"change_type":276},)"
                        R"({"id_row":2,"change_type":277},{"id_row":0,"change_type":276}]}})"));
  Answer(QStringLiteral(R"({"1":{"id":1,"number":"FV/1","paid":1}})"));
  Answer(QStringLiteral(R"({"1":{"id":1},"2":{"id":2}})"));
  // Taken after the setup, so that Frame(before) is the command itself and the two selects follow
  // at before + 1 and before + 2.
  const int before = Requests();
  ASSERT_EQ(action.GetCommandId(), 1001);
  EXPECT_TRUE(TCommandAction::Execute(&action, &window, Rows(2)));
  ASSERT_EQ(Requests() - before, 3);
  const QString command = Frame(before);
  EXPECT_TRUE(command.contains(QStringLiteral(R"("name":"Oznacz jako zapłacone")")))
      << command.toStdString();
  EXPECT_TRUE(command.contains(QStringLiteral(R"("_sys_id_row":[1,2])")));
  // The answer re-reads the changed row only; the refresh mode then reads both.
  EXPECT_TRUE(Frame(before + 1).contains(QStringLiteral("id in (1)")))
      << Frame(before + 1).toStdString();
  EXPECT_TRUE(Frame(before + 2).contains(QStringLiteral("id in (1,2)")));
  // No "full refresh" is expected: two rows are few enough for type 369 to read just those rows.
  // The selection is cleared before the act row is announced.
  EXPECT_EQ(window.Log, QStringList({"begin", "end", "clear selection", "act row"}));
  EXPECT_FALSE(TCommandAction::IsCommandRunning());
}

TEST_F(CommandsTest, TheRefreshModeDecidesHowMuchOfTheWindowIsReadAgain) {
  struct Case {
    const char* name;
    const char* refreshType;
    int rowCount;
    bool hostForm;
    QStringList log;
    int selects;
  };
  // Type 369 reads the rows of the context, but with 101 rows it turns to the whole window, and
  // with none it only announces the act row. Type 370 refreshes the window, and 371 tries the host
  // form first and falls back to the window. None of these cases sends a select itself.
  const Case cases[] = {
      {"rows: 101 read the whole window", "369", 101, false, {"full refresh", "act row"}, 0},
      {"rows: none to read", "369", 0, false, {"act row"}, 0},
      {"window", "370", 3, false, {"full refresh"}, 0},
      {"host form", "371", 3, true, {"host form"}, 0},
      {"no host form", "371", 3, false, {"full refresh"}, 0},
      {"none", "", 3, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSysCommandDst* definition = Command(1004);
    // This changes the descriptor's own row, which the cases share. The last case has to write its
    // empty type, or the 371 of the case before would still apply.
    definition->SetChildString(QStringLiteral("id_sys_const_list-refresh_type"),
                               QLatin1String(c.refreshType));
    TCustomCommand command;
    command.SetDefinition(definition);
    const QList<TTableRowDstAbs*> list = Rows(c.rowCount);
    command.SetContext(&window, &list);
    window.Log.clear();
    window.HasHostForm = c.hostForm;
    const int before = Requests();
    TCommandAction::RefreshAfterCommand(command, &window);
    EXPECT_EQ(window.Log, c.log);
    EXPECT_EQ(Requests() - before, c.selects);
  }
}

TEST_F(CommandsTest, ACancelledPromptSendsNothingAndShowsNothing) {
  struct Case {
    const char* name;
    qint64 command;
    TModalResult reply;
    QStringList files;
  };
  // Discard has to stop the command just as Cancel does. In the file case the reply is Ok, and it
  // is the empty file list that stops it.
  const Case cases[] = {
      {"parameters cancelled", 1004, TModalResult::Cancel, {}},
      {"parameters closed", 1004, TModalResult::Discard, {}},
      {"no file chosen", 1003, TModalResult::Ok, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forms.reply = c.reply;
    forms.files = c.files;
    TCommand command;
    command.SetDefinition(Command(c.command));
    const int before = Requests();
    EXPECT_FALSE(command.Run());
    // A command that was stopped has no answer object at all, so callers must check for null
    // before reading one.
    EXPECT_EQ(command.GetAnswer(), nullptr);
    EXPECT_EQ(Requests(), before);
    EXPECT_TRUE(dialogs.Seen().isEmpty());
  }
  // One entry for three runs: the two parameter prompts are not logged, and command 1003 asked for
  // several files.
  EXPECT_EQ(forms.asked, QStringList({"several"}));
}

TEST_F(CommandsTest, ParametersFilledInThePromptTravelWithTheCommand) {
  // The prompt's reply stays at its default Ok, so the value written here is expected in the
  // request under the field's name.
  forms.fill = [](TDataEditManager* buffer) {
    buffer->GetValueByName(QStringLiteral("od_dnia"))->SetText(QStringLiteral("2026-12-01"));
  };
  Answer(QStringLiteral(R"({"success":1})"));
  TCommand command;
  command.SetDefinition(Command(1004));
  EXPECT_TRUE(command.Run());
  EXPECT_TRUE(LastFrame().contains(QStringLiteral(R"("od_dnia":"2026-12-01")")))
      << LastFrame().toStdString();
  EXPECT_TRUE(LastFrame().contains(QStringLiteral(R"("id":1004)")));
}

TEST_F(CommandsTest, ASheetsDefinitionCommandAsksItsParametersFirstAndReadsTheDefinition) {
  forms.fill = [](TDataEditManager* buffer) {
    buffer->GetValueByName(QStringLiteral("od_dnia"))->SetText(QStringLiteral("2026-12-01"));
  };
  TSysActionDst action;
  action.SetChildString(QStringLiteral("id_sys_command"), QStringLiteral("1004"));
  struct Case {
    const char* name;
    TModalResult reply;
    bool sent;
  };
  const Case cases[] = {
      {"confirmed", TModalResult::Ok, true},
      {"cancelled", TModalResult::Cancel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forms.reply = c.reply;
    // An answer is queued only for the confirmed case, since the cancelled one sends no request
    // that would use it up.
    if (c.sent)
      Answer(QStringLiteral(R"({"success":1,"columns":[{"name":"paid","title":"Zapłacono"}],)"
                            R"("rows":[{"id":1},{"id":2}],"row_count":2})"));
    TGetEditSheetDefinitionCommand command(&action);
    ASSERT_EQ(command.GetDefinition(), Command(1004));
    EXPECT_EQ(command.GetAction(), &action);
    const QList<TTableRowDstAbs*> list = Rows(2);
    command.SetContext(&window, &list);
    const int before = Requests();
    // The answer belongs to the caller. Null means that the prompt was cancelled, and no dialog is
    // shown for it.
    std::unique_ptr<TRequestFlowEditDefinitionAnswer> answer = command.Request();
    EXPECT_EQ(Requests() - before, c.sent ? 1 : 0);
    EXPECT_TRUE(dialogs.Seen().isEmpty());
    if (!c.sent) {
      EXPECT_EQ(answer, nullptr);
      continue;
    }
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(LastFrame().contains(QStringLiteral(R"("od_dnia":"2026-12-01")")))
        << LastFrame().toStdString();
    EXPECT_TRUE(LastFrame().contains(QStringLiteral(R"("_sys_id_row":[1,2])")))
        << LastFrame().toStdString();
    EXPECT_TRUE(answer->success);
    EXPECT_EQ(answer->GetRowCount(), 2);
    ASSERT_NE(answer->GetColumns(), nullptr);
    EXPECT_EQ(TJsonFlowCol(answer->GetColumns()->GetItem(0)).Name(), QStringLiteral("paid"));
    ASSERT_NE(answer->GetRows(), nullptr);
    EXPECT_EQ(answer->GetRows()->Count(), 2);
  }
}

TEST_F(CommandsTest, ACommandRunByIdShowsItsMessageOnce) {
  struct Case {
    const char* name;
    qint64 command;
    bool show;
    QString answer;
    int dialogs;
  };
  // In the first case both the definition of 1002 and the caller ask for the message, and it still
  // appears once. With 1004 the caller alone decides about a success message. A failure gives a
  // single dialog too.
  const Case cases[] = {
      {"the definition shows it", 1002, true, QStringLiteral(R"({"success":1,"msg":"Gotowe"})"), 1},
      {"the caller shows it", 1004, true, QStringLiteral(R"({"success":1,"msg":"Gotowe"})"), 1},
      {"nobody shows it", 1004, false, QStringLiteral(R"({"success":1,"msg":"Gotowe"})"), 0},
      {"a failure shows once", 1004, true,
       QStringLiteral(R"({"success":0,"msg":"Nie wolno","user_error":1})"), 1},
  };
  forms.fill = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer(c.answer);
    // The list of seen dialogs grows over the cases, so the growth is compared and not the total.
    const int seen = dialogs.Seen().size();
    for (int i = 0; i < c.dialogs; ++i)
      dialogs.Expect(
          c.answer.contains("Gotowe") ? QStringLiteral("Gotowe") : QStringLiteral("Nie wolno"),
          TModalResult::Ok);
    EXPECT_EQ(ExecuteCommandById(c.show, 0, c.command), c.answer.contains("\"success\":1"));
    EXPECT_EQ(dialogs.Seen().size() - seen, c.dialogs);
    // Catches the opposite mistake to the count: a dialog that was expected but did not appear.
    EXPECT_TRUE(dialogs.AllAnswered());
  }
}

TEST_F(CommandsTest, ALocalCommandOfALocalInstallationGoesOnTheMainLink) {
  Answer(QStringLiteral(R"({"success":1})"));
  TCommand command;
  command.SetDefinition(Command(1005));
  ASSERT_TRUE(Command(1005)->IsLocalRun());
  EXPECT_TRUE(command.Run());
  // The frames come from the scripted peer, so finding the command's name there shows which link
  // it went out on.
  EXPECT_TRUE(LastFrame().contains(QStringLiteral(R"("name":"Drukuj etykiety")")));
}

TEST_F(CommandsTest, AnActionsEditFormGivesTheParametersAndTheExtraWorkContext) {
  TSysActionDst action;
  action.SetChildString(QStringLiteral("id_edit_form"), QStringLiteral("77"));
  struct Case {
    const char* name;
    QString formResult;
    bool sent;
  };
  // The form's result is used twice in the request: the content of "edited_data" becomes "data",
  // and the result as a whole becomes "work_context". A cancelled form gives no result, and the
  // command is not sent.
  const Case cases[] = {
      {"confirmed",
       QStringLiteral(R"({"form_edit_data":{"edited_data":{"od":"2026-12-01"}},"rest_option":[]})"),
       true},
      {"cancelled", QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forms.formResult = c.formResult;
    if (c.sent) {
      Answer(QStringLiteral(R"({"success":1})"));
      // The answer has no "msg", so the dialog shows the general success text. It appears because
      // command 1002 has show_succes_result set.
      dialogs.Expect(QStringLiteral("Operacja zakończona sukcesem."), TModalResult::Ok);
    }
    TCommand command;
    command.SetActionRow(&action);
    command.SetDefinition(Command(1002));
    const int before = Requests();
    EXPECT_EQ(command.Run(), c.sent);
    EXPECT_EQ(Requests() - before, c.sent ? 1 : 0);
    if (!c.sent) continue;
    EXPECT_TRUE(LastFrame().contains(QStringLiteral(R"("data":{"od":"2026-12-01"})")))
        << LastFrame().toStdString();
    EXPECT_TRUE(
        LastFrame().contains(QStringLiteral(R"("work_context":{"form_edit_data":{"edited_data")")))
        << LastFrame().toStdString();
  }
  // Two entries, because the cancelled run asked for the form as well before it stopped.
  EXPECT_EQ(forms.asked, QStringList({"form 77", "form 77"}));
}

// The definition answer's readers: what the flow models take from "rows" and "valid_rowsums",
// and nothing, without a fault, where a member is absent.
TEST(FlowAnswerReaders, ReadTheColumnsRowsAndSumsAndGiveNothingForAbsentMembers) {
  TRequestFlowEditDefinitionAnswer answer;
  ASSERT_TRUE(TJsonParser::Parse(
      QStringLiteral(R"({"columns":[{"name":"a"},{"name":"b"}],)"
                     R"("rows":[{"row_data_type":1,"col_name":"b",)"
                     R"("row_values":[{"row_num":3,"row_value":"7,5"}]},{"col_name":"a"}],)"
                     R"("valid_rowsums":[{"row_num":2,"row_value":480}],"row_count":4})"),
      &answer));
  const TJsonFlowColArray columns = answer.Columns();
  EXPECT_EQ(columns.Count(), 2);
  EXPECT_EQ(columns.Item(1).Name(), QStringLiteral("b"));
  // Looking up by name and by index have to end at the same JSON. A name that is not there gives a
  // null reader, not a failure.
  EXPECT_EQ(columns.Find(QStringLiteral("b")).Json(), columns.Item(1).Json());
  EXPECT_TRUE(columns.Find(QStringLiteral("c")).IsNull());

  const TJsonFlowRowArray rows = answer.Rows();
  ASSERT_EQ(rows.Count(), 2);
  const TJsonFlowRow plain = rows.Item(0);
  EXPECT_EQ(plain.RowDataType(), 1);
  EXPECT_EQ(plain.ColName(), QStringLiteral("b"));
  ASSERT_EQ(plain.RowValues().Count(), 1);
  EXPECT_EQ(plain.RowValues().Item(0).RowNum(), 3);
  ASSERT_NE(plain.RowValues().Item(0).RowValue(), nullptr);
  EXPECT_EQ(plain.RowValues().Item(0).RowValue()->GetString(), QStringLiteral("7,5"));
  // Without a type the values are references, as the models have always read them.
  const TJsonFlowRow bare = rows.Item(1);
  EXPECT_EQ(bare.RowDataType(), 0);
  // A reader over an absent member is null and still counts zero elements, so callers can loop
  // over it without checking first.
  EXPECT_TRUE(bare.RowValues().IsNull());
  EXPECT_EQ(bare.RowValues().Count(), 0);

  const TJsonRowElementsArray sums = answer.ValidRowSums();
  ASSERT_EQ(sums.Count(), 1);
  EXPECT_EQ(sums.Item(0).RowNum(), 2);
  // The same member is read as an integer here and as text for "7,5" above. Which reader fits
  // depends on the row, not on the member's name.
  EXPECT_EQ(sums.Item(0).RowValueInteger(), 480);
  EXPECT_EQ(answer.GetRowCount(), 4);

  // This answer was never parsed, so the readers start from a value without members.
  const TRequestFlowEditDefinitionAnswer empty;
  EXPECT_EQ(empty.Columns().Count(), 0);
  EXPECT_EQ(empty.Rows().Count(), 0);
  EXPECT_TRUE(empty.ValidRowSums().IsNull());
  EXPECT_EQ(TJsonRowElement().RowValue(), nullptr);
  EXPECT_TRUE(TJsonFlowRow().ColName().isEmpty());
}

}  // namespace
