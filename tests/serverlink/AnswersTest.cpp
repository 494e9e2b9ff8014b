#include <gtest/gtest.h>

#include <memory>

#include "foundation/JsonParser.h"
#include "platform/PException.h"
#include "platform/PModal.h"
#include "serverlink/Answers.h"
#include "serverlink/LinkServices.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"

namespace {

// Reads an envelope into the answer as the link does.
void ReadEnvelope(const QString& text, TJsonValue* answer) {
  // The envelope lives only as long as this function, while the answer stays with the caller and
  // must keep what was read into it.
  std::unique_ptr<TRawAnswer> raw(PNew<TRawAnswer>(answer));
  TJsonParser::Parse(text, raw.get());
}

// Records the data of each error dialog in call order instead of showing it, so a test can compare
// several calls afterwards.
class TShownAnswers : public ILinkUserInterface {
public:
  void ShowAnswerDialog(const TAnswerDialogData& data) override { shown.append(data); }
  QList<TAnswerDialogData> shown;
};

// The role is looked up again on every question, so a test can turn the same user into an
// administrator between two calls.
class TSwitchedRole : public IAdminRole {
public:
  bool IsAdmin() override { return admin; }
  bool admin = false;
};

class AnswersTest : public ::testing::Test {
protected:
  StandIns standIns;
};

TEST_F(AnswersTest, EnvelopeAndBody) {
  std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
  // Built by hand and not through ReadEnvelope, because the envelope's own fields are checked too
  // and need it alive.
  std::unique_ptr<TRawAnswer> raw(PNew<TRawAnswer>(answer.get()));
  // The flags come in two forms, the number 1 and the literal true, and both have to read as true.
  // The company name has no field of its own, so it is looked up as a child of the answer.
  TJsonParser::Parse(
      QStringLiteral(R"({"id":12,"checksum":"ab","systemmessagetype":"LOGIN","isresponse":1,)"
                     R"("data":{"success":1,"msg":"Witaj","msg_code":"C1","msg_err_details":"d",)"
                     R"("msg_title":"T","user_error":true,"company_name":"Firma"}})"),
      raw.get());
  EXPECT_EQ(raw->id, 12);
  EXPECT_EQ(raw->checksum, QStringLiteral("ab"));
  EXPECT_EQ(raw->systemMessageType, QStringLiteral("LOGIN"));
  EXPECT_TRUE(raw->isResponse);
  EXPECT_EQ(raw->GetAnswer(), answer.get());
  // The caller's answer is no member of the envelope.
  EXPECT_EQ(raw->FindChild(QStringLiteral("data")), nullptr);
  // The answer is read only after the envelope is gone: its content must not depend on the
  // envelope, which must not delete it either.
  raw.reset();
  EXPECT_TRUE(answer->success);
  EXPECT_EQ(answer->msg, QStringLiteral("Witaj"));
  EXPECT_EQ(answer->msg_code, QStringLiteral("C1"));
  EXPECT_EQ(answer->msg_err_details, QStringLiteral("d"));
  EXPECT_EQ(answer->msg_title, QStringLiteral("T"));
  EXPECT_TRUE(answer->user_error);
  EXPECT_EQ(answer->GetChildString(QStringLiteral("company_name")), QStringLiteral("Firma"));
}

TEST_F(AnswersTest, EnvelopeWithoutAnAnswerMakesItsOwn) {
  std::unique_ptr<TRawAnswer> raw = PMake<TRawAnswer>();
  TJsonParser::Parse(QStringLiteral(R"({"id":1,"data":{"success":1}})"), raw.get());
  // The envelope was given no answer and supplies one itself, so this pointer is used only while
  // the envelope lives.
  auto* answer = dynamic_cast<TAnswer*>(raw->GetAnswer());
  ASSERT_NE(answer, nullptr);
  EXPECT_TRUE(answer->success);
}

TEST_F(AnswersTest, Texts) {
  struct Case {
    const char* msg;
    const char* title;
    const char* error;
    const char* successText;
    const char* shownTitle;
  } cases[] = {
      {"", "", "Operacja zakończona niepowodzeniem.", "Operacja zakończona sukcesem.",
       "Informacja"},
      {"0", "", "0", "Operacja zakończona sukcesem.", "Informacja"},
      {"Zapisano", "Zapis", "Zapisano", "Zapisano", "Zapis"},
  };
  // The second case is the odd one: "0" counts as no message for a success, which gets the
  // standard text, but is told as it stands for an error. Without a title both kinds fall back to
  // "Informacja".
  for (const Case& c : cases) {
    std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
    answer->msg = QString::fromUtf8(c.msg);
    answer->msg_title = QString::fromUtf8(c.title);
    EXPECT_EQ(answer->GetErrorText(), QString::fromUtf8(c.error)) << c.msg;
    EXPECT_EQ(answer->GetSuccessText(), QString::fromUtf8(c.successText)) << c.msg;
    EXPECT_EQ(answer->GetTitle(), QString::fromUtf8(c.shownTitle)) << c.msg;
  }
}

TEST_F(AnswersTest, ResultDialogs) {
  {
    // A successful "0" shows the standard success text.
    std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
    ReadEnvelope(QStringLiteral(R"({"data":{"success":1,"msg":"0"}})"), answer.get());
    ScriptedDialogs dialogs;
    dialogs.Expect(QStringLiteral("Operacja zakończona sukcesem."), TModalResult::Ok);
    answer->ShowResult();
    // value(0) gives an empty entry if no dialog was seen, so a missing dialog fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(dialogs.Seen().value(0).caption, QStringLiteral("Informacja"));
  }
  {
    // A user error is an information, not an error dialog.
    std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
    // The user error flag comes as a number here, while the envelope test sends it as true.
    ReadEnvelope(QStringLiteral(R"({"data":{"success":0,"user_error":1,"msg":"Brak uprawnień"}})"),
                 answer.get());
    ScriptedDialogs dialogs;
    dialogs.Expect(QStringLiteral("Brak uprawnień"), TModalResult::Ok);
    answer->ReportFailure();
    EXPECT_EQ(dialogs.Seen().value(0).caption, QStringLiteral("Informacja"));
  }
  {
    // A user error without a message is told as a failure, never as a success.
    std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
    ReadEnvelope(QStringLiteral(R"({"data":{"success":0,"user_error":1}})"), answer.get());
    ScriptedDialogs dialogs;
    dialogs.Expect(QStringLiteral("Operacja zakończona niepowodzeniem."), TModalResult::Ok);
    answer->ReportFailure();
    EXPECT_EQ(dialogs.Seen().value(0).caption, QStringLiteral("Informacja"));
  }
  {
    // An answer that an exchange never filled reads as a failure without a message.
    std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
    ScriptedDialogs dialogs;
    dialogs.Expect(QStringLiteral("Operacja zakończona niepowodzeniem."), TModalResult::Ok);
    // No envelope was read, so the success flag still has its initial value, which has to count as
    // a failure.
    answer->ReportFailure();
    EXPECT_EQ(dialogs.Seen().value(0).caption, QStringLiteral("Informacja"));
  }
  {
    // Success reports nothing; ShowAnswerResult shows only a message that exists.
    std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
    answer->success = true;
    answer->ReportFailure();
    // Nothing may open here, although GetSuccessText would offer the standard text for an empty
    // message: this function goes by the message itself. The dialogs are scripted only after these
    // silent calls.
    ShowAnswerResult(answer.get());
    answer->msg = QStringLiteral("Gotowe");
    ScriptedDialogs dialogs;
    dialogs.Expect(QStringLiteral("Gotowe"), TModalResult::Ok);
    ShowAnswerResult(answer.get());
  }
}

TEST_F(AnswersTest, ErrorDetailsByRole) {
  TShownAnswers answers;
  TSwitchedRole role;
  standIns.Install<ILinkUserInterface>(&answers);
  standIns.Install<IAdminRole>(&role);
  const QList<TAnswerDialogData>& shown = answers.shown;
  bool& admin = role.admin;
  std::unique_ptr<TAnswer> answer(PNew<TAnswer>());
  ReadEnvelope(
      QStringLiteral(
          R"({"data":{"success":0,"msg":"Błąd\nzapisu","msg_code":"E7","msg_title":"Zapis",)"
          R"("msg_err_details":"SQL error 42: duplicate key value"}})"),
      answer.get());
  // The parser turns the escape n into CR LF; the dialog shows HTML.
  answer->ReportFailure();
  // The same answer is shown a second time, so the two records can differ only through the role
  // and the call used.
  admin = true;
  answer->ShowError();
  // Later checks index both records, so the test ends here if either call showed nothing.
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0].title, QStringLiteral("Zapis"));
  EXPECT_EQ(shown[0].code, QStringLiteral("E7"));
  // Both get the details whole; only the administrator sees them on their own.
  EXPECT_EQ(shown[0].message, QStringLiteral("Błąd<br>zapisu"));
  EXPECT_EQ(shown[0].details, QStringLiteral("SQL error 42: duplicate key value"));
  EXPECT_TRUE(shown[0].summariseDetails);
  // The shortening is done here and not in the recorded data: of the 33 characters of details the
  // first 20, "SQL error 42: duplic", are kept and three dots follow. They come after the message,
  // set off by two line breaks.
  EXPECT_EQ(SummarisedDetailsMessage(shown[0].message, shown[0].details),
            QStringLiteral("Błąd<br>zapisu<br><br><b>Szczegóły</b>: SQL error 42: duplic..."));
  EXPECT_EQ(shown[1].message, QStringLiteral("Błąd<br>zapisu"));
  EXPECT_EQ(shown[1].details, QStringLiteral("SQL error 42: duplicate key value"));
  EXPECT_FALSE(shown[1].summariseDetails);
}

TEST_F(AnswersTest, ErrorWithoutTheShellDialogGoesThroughTheModalSeam) {
  std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
  answer->msg = QStringLiteral("Nie zapisano");
  answer->msg_title = QStringLiteral("Zapis");
  answer->msg_code = QStringLiteral("E7");
  ScriptedDialogs dialogs;
  // With no interface installed the error opens as a modal dialog. It is expected by this name,
  // spelt exactly so, whereas the other tests expect a dialog by its text.
  dialogs.Expect(QStringLiteral("TDBAnwerHandleDialog"), TModalResult::Close);
  // The success flag was never set, so the result is shown as an error.
  answer->ShowResult();
  ASSERT_EQ(dialogs.Seen().size(), 1);
  EXPECT_EQ(dialogs.Seen()[0].caption, QStringLiteral("Zapis"));
  // The code comes first and the message second, joined by an HTML line break.
  EXPECT_EQ(dialogs.Seen()[0].text, QStringLiteral("E7<br>Nie zapisano"));
}

TEST_F(AnswersTest, DescendantsPickOutTheirMembers) {
  std::unique_ptr<TDBAnswer> db = PMake<TDBAnswer>();
  // The id is 2 to the 33rd plus 5, so a row id cut to 32 bits would come out as 5.
  ReadEnvelope(QStringLiteral(R"({"data":{"success":1,"id":8589934597}})"), db.get());
  EXPECT_EQ(db->rowId, 8589934597LL);

  std::unique_ptr<TExtDataAnswer> ext = PMake<TExtDataAnswer>();
  // The count arrives as a string and still has to read as the number 2.
  ReadEnvelope(
      QStringLiteral(
          R"({"data":{"rows":[{"id":1},{"id":2}],"rows_count":"2","lock_info":{"user":"ola"}}})"),
      ext.get());
  ASSERT_NE(ext->GetRows(), nullptr);
  EXPECT_EQ(ext->GetRows()->Count(), 2);
  EXPECT_EQ(ext->rowsCount, 2);
  EXPECT_EQ(ext->GetLockInfo()->GetChildString(QStringLiteral("user")), QStringLiteral("ola"));

  std::unique_ptr<TExtDataAnswer> tables = PMake<TExtDataAnswer>();
  // Here the rows lie two levels deeper, under "rows" of the "rows" of the first table, and
  // GetRows has to find them without being told which form came.
  ReadEnvelope(QStringLiteral(R"({"data":{"tables":[{"rows":{"rows":[{"id":5}]}}]}})"),
               tables.get());
  TJsonValue* rows = tables->GetRows();
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->GetItem(0)->GetChildInteger(QStringLiteral("id")), 5);
  // A second call must return the same object, so a pointer kept from the first one stays usable.
  EXPECT_EQ(tables->GetRows(), rows);

  std::unique_ptr<TEditScriptAnswer> edit = PMake<TEditScriptAnswer>();
  // Two results are told apart: "result" of the answer itself is "ok", while "_result" inside the
  // edited row is the value "7".
  ReadEnvelope(
      QStringLiteral(R"({"data":{"success":1,"result":"ok","edit_row":{"a":"1","_result":"7"}}})"),
      edit.get());
  EXPECT_EQ(edit->result, QStringLiteral("ok"));
  EXPECT_EQ(edit->GetEditedRow()->GetChildString(QStringLiteral("a")), QStringLiteral("1"));
  ASSERT_NE(edit->GetResultValue(), nullptr);
  EXPECT_EQ(edit->GetResultValue()->GetString(), QStringLiteral("7"));
  // The edited row is reached through its getter and must not remain among the answer's ordinary
  // members.
  EXPECT_EQ(edit->FindChild(QStringLiteral("edit_row")), nullptr);

  std::unique_ptr<TJsonValue> table = PMake<TJsonValue>();
  std::unique_ptr<TDefinitionScriptAnswer> definition = PMake<TDefinitionScriptAnswer>();
  // The target is set before the reply is read, so that the result array has somewhere to go: its
  // single row ends up in the caller's table.
  definition->SetTarget(table.get());
  ReadEnvelope(QStringLiteral(R"({"data":{"success":1,"result":[{"id":3}]}})"), definition.get());
  // The table is counted after the answer is gone, so the row has to belong to the table by then.
  definition.reset();
  EXPECT_EQ(table->Count(), 1);
}

TEST_F(AnswersTest, SelectAnswerOfTheNewProtocolKeepsItsRows) {
  std::unique_ptr<TJsonValue> table = PMake<TJsonValue>();
  {
    // The inner block ends the wrapper's life before the table is checked; the rows must survive
    // it.
    std::unique_ptr<TSelectAnswer> wrapper = TSelectAnswer::CreateFor(table.get());
    // No dialog: the column list is read and dropped, and the rows after it still arrive.
    ReadEnvelope(QStringLiteral(R"({"data":{"columns":[{"name":"id"},{"name":"nazwa"}],"count":2,)"
                                R"("rows":[{"id":1,"nazwa":"a"},{"id":2,"nazwa":"b"}]}})"),
                 wrapper.get());
    EXPECT_EQ(wrapper->GetTarget(), table.get());
  }
  // Only the two rows may arrive: neither the two column descriptions before them nor the count
  // becomes part of the table.
  ASSERT_EQ(table->Count(), 2);
  EXPECT_EQ(table->GetItem(1)->GetChildString(QStringLiteral("nazwa")), QStringLiteral("b"));
  EXPECT_EQ(table->FindChild(QStringLiteral("count")), nullptr);
}

TEST_F(AnswersTest, RowChanges) {
  std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
  // Changes are grouped under string keys, here "100" with two rows and "8" with one that has no
  // change type.
  ReadEnvelope(
      QStringLiteral(R"({"data":{"success":1,"change_info":{"100":[{"id_row":5,"change_type":275},)"
                     R"({"id_row":6,"change_type":277}],"8":[{"id_row":1}]}}})"),
      answer.get());
  TChangeInfo* info = answer->GetChangeInfo();
  ASSERT_NE(info, nullptr);
  TRowChangeArray* changes = info->GetChanges(QStringLiteral("100"));
  ASSERT_NE(changes, nullptr);
  ASSERT_NE(changes->GetChange(1), nullptr);
  EXPECT_EQ(changes->GetChange(0)->id_row, 5);
  EXPECT_EQ(changes->GetChange(0)->change_type, 275);
  EXPECT_EQ(changes->GetChange(1)->change_type, 277);
  // An index past the end gives null, as does a key that the reply did not hold; a change type
  // left out reads as 0.
  EXPECT_EQ(changes->GetChange(2), nullptr);
  EXPECT_EQ(info->GetChanges(QStringLiteral("8"))->GetChange(0)->change_type, 0);
  EXPECT_EQ(info->GetChanges(QStringLiteral("9")), nullptr);
}

class TCountingViewerActions : public TViewerActionsAbs {
public:
  // The counter belongs to the test, so it can still be read whatever becomes of the action
  // object.
  explicit TCountingViewerActions(int* runs) : FRuns(runs) {}
  void Execute() override { ++*FRuns; }

private:
  int* FRuns;
};

TEST_F(AnswersTest, ViewerActions) {
  {
    // Empty viewer actions do nothing, even without their runner.
    std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
    ReadEnvelope(QStringLiteral(R"({"data":{"success":1,"viewer_actions":{"message":""}}})"),
                 answer.get());
    answer->ApplyViewerActions();
  }
  {
    std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
    ReadEnvelope(QStringLiteral(R"({"data":{"success":1,"viewer_actions":{"message":"Uwaga"}}})"),
                 answer.get());
    // A message that should be shown can't be dropped silently: with no factory installed,
    // applying it throws.
    EXPECT_THROW(answer->ApplyViewerActions(), PException);
  }
  int runs = 0;
  class TCountingFactory : public IViewerActionsFactory {
  public:
    explicit TCountingFactory(int& runs) : FRuns(runs) {}
    // Every call makes a new object, but all of them count into the same integer.
    TJsonValue* CreateViewerActions() override { return PNew<TCountingViewerActions>(&FRuns); }

  private:
    int& FRuns;
  } factory(runs);
  // Installed before the reply is read, so the factory is in place whenever the answer asks for
  // its actions.
  standIns.Install<IViewerActionsFactory>(&factory);
  std::unique_ptr<TAnswer> answer(PNew<TAnswer>());
  // The actions stand before the success flag here, the other way round than above, and have to
  // work in this order too.
  ReadEnvelope(QStringLiteral(R"({"data":{"viewer_actions":{"message":"Uwaga"},"success":1}})"),
               answer.get());
  answer->ApplyViewerActions();
  // Exactly one run: neither reading the reply nor applying it may execute the actions a second
  // time.
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(answer->GetViewerActions()->GetChildString(QStringLiteral("message")),
            QStringLiteral("Uwaga"));
}

}  // namespace
