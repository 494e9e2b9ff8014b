// Rows read from select answers and written as insert, update and key JSON; row information,
// "_before", pending values, predefined and unpackaged rows.
#include <functional>
#include <memory>

#include "DataModelTestSupport.h"
#include "datamodel/FieldDst.h"
#include "datamodel/KeptRowValues.h"
#include "datamodel/SharedValues.h"
#include "datamodel/ValueListeners.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonKeptText.h"
#include "support/ScriptedDialogs.h"

namespace {

// Option 5000 (invoices) with a text, an amount, a reference, a calculated text and a note.
const char* const OptionsJson =
    R"({"5000":{"id":5000,"name":"faktura","title":"Faktury","id_sys_const_item-option_type":31},)"
    R"("5001":{"id":5001,"name":"kontrahent","title":"Kontrahenci","use_overlays":"1"},)"
    R"("3":{"id":3,"name":"sys_param","title":"Parametry"},)"
    R"("39":{"id":39,"name":"sys_row_package","title":"Pakiety wierszy"}})";

// Field 103 is marked as calculated, which keeps it out of the insert and update forms. Field 102
// refers to option 5001, and field 110 belongs to that option and not to the invoices.
QString FieldsJson() {
  return QStringLiteral(
      R"({"100":{"id":100,"id_sys_option":5000,"fieldname":"nazwa","title":"Nazwa","id_sys_const_item-domain":1},)"
      R"("101":{"id":101,"id_sys_option":5000,"fieldname":"kwota","title":"Kwota","id_sys_const_item-domain":11},)"
      R"("102":{"id":102,"id_sys_option":5000,"fieldname":"id_kontrahent","title":"Kontrahent",)"
      R"("id_sys_const_item-domain":10,"id_sys_option-rel":5001},)"
      R"("103":{"id":103,"id_sys_option":5000,"fieldname":"suma","title":"Suma","calculated":"true",)"
      R"("id_sys_const_item-domain":1},)"
      R"("104":{"id":104,"id_sys_option":5000,"fieldname":"opis","title":"Opis","id_sys_const_item-domain":1},)"
      R"("110":{"id":110,"id_sys_option":5001,"fieldname":"name","title":"Nazwa","id_sys_const_item-domain":1}})");
}

class RowJsonTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    // The company number is state shared beyond one test and some tests here change it, so it is
    // saved now and put back in TearDown.
    FSavedCompany = GetCompanyDatabaseNumber();
    FDataBase = MakeDataBase();
    FDataBase->LoadDictionary(QString::fromUtf8(OptionsJson), FieldsJson());
  }
  void TearDown() override {
    SetCompanyDatabaseNumber(FSavedCompany);
    DataModelTest::TearDown();
  }
  // Puts a new invoice table into the database on each call. Don't use a table or row from an
  // earlier call afterwards.
  TTableDst* Invoices(const QString& answer) { return FDataBase->AddTable(5000, answer); }

  TTestDataBase* FDataBase = nullptr;
  QString FSavedCompany;
};

TEST_F(RowJsonTest, SelectAnswerBecomesTypedRowsKeyedById) {
  TTableDst* table = Invoices(QStringLiteral(
      R"({"1":{"id":1,"nazwa":"Faktura 1","kwota":"120","id_kontrahent":7,"nieznane":"x"},"8589934595":{"id":8589934595,"nazwa":"F2"}})"));
  ASSERT_EQ(table->GetRowCount(), 2);
  TTableRowDstAbs* first = table->FindRowById(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetTable(), table);
  EXPECT_EQ(first->GetRowId(), 1);
  // The five are id, nazwa, kwota, id_kontrahent and the unknown member.
  EXPECT_EQ(first->Count(), 5)
      << "the id member is read into the row's id value, not added beside it";
  EXPECT_EQ(first->GetIdValue(), first->FindValue(QStringLiteral("id")));
  // The domain in the dictionary decides the class of a value: 11 gives a number and 10 a
  // reference, although both arrive as plain JSON.
  EXPECT_NE(dynamic_cast<TTestNumber*>(first->FindValue(QStringLiteral("kwota"))), nullptr);
  EXPECT_NE(dynamic_cast<TTestReference*>(first->FindValue(QStringLiteral("id_kontrahent"))),
            nullptr);
  // A member without a matching field isn't dropped. It gets the shared default field and keeps
  // its text.
  TDataDstAbs* unknown = first->FindValue(QStringLiteral("nieznane"));
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->GetField(), GetDefaultField());
  EXPECT_EQ(unknown->GetText(), "x");
  // 8589934595 is 2^33 + 3, so an id cut to 32 bits would become 3 and the row would not be found.
  EXPECT_EQ(table->FindRowById(8589934595LL)->GetValueByName(QStringLiteral("nazwa"))->GetText(),
            "F2");
  EXPECT_EQ(first->GetValueByName(QStringLiteral("NAZWA"))->GetText(), "Faktura 1");
}

TEST_F(RowJsonTest, ARowReadAgainTakesTheNewTextsIntoItsOwnValues) {
  TTableDst* table = Invoices(QStringLiteral(R"({"1":{"id":1,"nazwa":"Stara","kwota":"5"}})"));
  TTableRowDstAbs* row = table->FindRowById(1);
  TDataDstAbs* name = row->FindValue(QStringLiteral("nazwa"));
  EXPECT_TRUE(
      TJsonParser::Parse(QStringLiteral(R"({"id":1,"nazwa":"Nowa","opis":"dopisany"})"), row));
  // The second read writes into the existing value, so pointers to it stay valid. "kwota" isn't in
  // the second answer and keeps its 5.
  EXPECT_EQ(row->FindValue(QStringLiteral("nazwa")), name);
  EXPECT_EQ(name->GetText(), "Nowa");
  EXPECT_EQ(row->GetValueByName(QStringLiteral("opis"))->GetText(), "dopisany");
  EXPECT_EQ(row->Count(), 4);
  EXPECT_EQ(row->GetUpdateJson(),
            R"({"id":1,"row":{"nazwa":"Nowa","kwota":"5","opis":"dopisany"}})");
}

TEST_F(RowJsonTest, AnAnswersIdNeverOverwritesTheRowIdAndReadMembersStayPlainMembers) {
  // The key says 7 and the id member says 9. The key wins, in the row id as well as in the id
  // value and the written forms.
  TTableDst* table = Invoices(QStringLiteral(R"({"7":{"id":9,"nazwa":"Stara"}})"));
  TTableRowDstAbs* row = table->FindRowById(7);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetIdValue()->GetInt64(), 7);
  EXPECT_EQ(row->FindValue(QStringLiteral("id")), row->GetIdValue());
  EXPECT_EQ(row->GetUpdateJson(), R"({"id":7,"row":{"nazwa":"Stara"}})");

  // Read again: the members found are read in place and stay ordinary members.
  TDataDstAbs* name = row->FindValue(QStringLiteral("nazwa"));
  EXPECT_TRUE(TJsonParser::Parse(QStringLiteral(R"({"id":11,"nazwa":"Nowa"})"), row));
  EXPECT_EQ(row->FindValue(QStringLiteral("nazwa")), name);
  EXPECT_EQ(name->GetText(), "Nowa");
  // Reading a member in place must not leave the value marked as staying out of its parent, or it
  // would be missing from the row afterwards.
  EXPECT_FALSE(name->GetDontAddToParent());
  EXPECT_EQ(row->GetIdValue()->GetInt64(), 7);
  EXPECT_EQ(row->Count(), 2);
  EXPECT_EQ(row->GetKeyJson(), R"({"id":7})");
}

// A table finds the field of each member key once and keeps it while its field list stays as
// it is: members in another order, a field taken out of the list and put back, and a field
// renamed between two reads all still reach the field the list names.
TEST_F(RowJsonTest, FieldsFoundOnceFollowTheFieldList) {
  // The two rows list their members in a different order, so a field remembered by position alone
  // would be wrong for the second row.
  TTableDst* table = Invoices(QStringLiteral(
      R"({"1":{"id":1,"nazwa":"a","kwota":"1","opis":"x"},"2":{"id":2,"opis":"y","nazwa":"b"}})"));
  TRelatedRowList* fields = table->GetFields();
  ASSERT_NE(fields, nullptr);
  TFieldDstAbs* description = fields->FindFieldByName(QStringLiteral("opis"));
  ASSERT_NE(description, nullptr);
  auto fieldOf = [&](qint64 id, const char* key) -> TFieldDstAbs* {
    TTableRowDstAbs* row = table->FindRowById(id);
    TDataDstAbs* value = row ? row->FindValue(QString::fromLatin1(key)) : nullptr;
    return value ? value->GetField() : nullptr;
  };
  // The field must be the same object the list finds by that name, not just an equal one.
  for (qint64 id : {1, 2})
    for (const char* key : {"nazwa", "opis"}) {
      SCOPED_TRACE(key);
      TFieldDstAbs* field = fieldOf(id, key);
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field, fields->FindFieldByName(QString::fromLatin1(key)));
    }

  // Takes the field out of the list without freeing it. The pointer stays usable and goes back
  // into the list further down.
  fields->Extract(description);
  ASSERT_TRUE(TJsonParser::ParseUtf8(R"({"3":{"id":3,"nazwa":"c","opis":"z"}})", table));
  EXPECT_NE(fieldOf(3, "opis"), description) << "a field no longer in the list";
  EXPECT_EQ(fieldOf(3, "nazwa"), fields->FindFieldByName(QStringLiteral("nazwa")));
  fields->Add(description);
  ASSERT_TRUE(TJsonParser::ParseUtf8(R"({"4":{"id":4,"opis":"w"}})", table));
  EXPECT_EQ(fieldOf(4, "opis"), description);

  // Only the name in the definition changes and the list itself isn't touched, so a remembered
  // field has to be checked against its present name. Row 5 carries both names: "uwagi" must reach
  // the field and "opis" must not.
  description->GetFieldDefinition()->Name = QStringLiteral("uwagi");
  ASSERT_TRUE(TJsonParser::ParseUtf8(R"({"5":{"id":5,"opis":"v","uwagi":"u"}})", table));
  EXPECT_EQ(fieldOf(5, "uwagi"), description);
  EXPECT_NE(fieldOf(5, "opis"), description);
  // Put back so that the dictionary ends the test under the name it was loaded with.
  description->GetFieldDefinition()->Name = QStringLiteral("opis");
}

namespace {

class TCountingListener : public TDataValueChangeListenerAbs {
public:
  void ValueChanged() override { ++Changes; }
  int Changes = 0;
};

}  // namespace

// A row read from UTF-8 bytes (a 64-bit id, letters beyond ASCII, escapes) keeps its id as read
// and writes its texts back as they came; a value edited after the read tells a listener
// registered after the read and is written with its new text.
TEST_F(RowJsonTest, ARowReadFromBytesIsWrittenBackAsRead) {
  // Starts with no rows, so that the one below comes from the bytes alone.
  TTableDst* table = Invoices(QString());
  const QByteArray answer =
      R"({"8589934597":{"id":8589934597,"nazwa":"Zażółć \"gęślą\" jaźń","kwota":"12.50",)"
      R"("opis":"„cytat” \/ ścieżka\\dysk"}})";
  ASSERT_TRUE(TJsonParser::ParseUtf8(answer, table));
  TTableRowDstAbs* row = table->FindRowById(8589934597LL);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetRowId(), 8589934597LL);
  EXPECT_EQ(row->GetKey(), QStringLiteral("8589934597"));
  EXPECT_EQ(row->GetIdValue()->GetInteger(), 8589934597LL);
  EXPECT_EQ(row->FindValue(QStringLiteral("nazwa"))->GetText(),
            QStringLiteral("Zażółć \"gęślą\" jaźń"));
  EXPECT_EQ(row->FindValue(QStringLiteral("opis"))->GetText(),
            QStringLiteral("„cytat” / ścieżka\\dysk"));
  // The text read above has a plain "/", yet the written form still shows "\/": a value that
  // wasn't edited is written as it came, not escaped anew.
  EXPECT_EQ(row->GetUpdateJson(),
            QStringLiteral(R"({"id":8589934597,"row":{"nazwa":"Zażółć \"gęślą\" jaźń",)"
                           R"("kwota":"12.50","opis":"„cytat” \/ ścieżka\\dysk"}})"));

  TDataDstAbs* name = row->FindValue(QStringLiteral("nazwa"));
  TCountingListener listener;
  name->RegisterListener(&listener);
  name->SetText(QStringLiteral("Łódź"));
  // The listener is a local object, so it is taken off before later code could notify it.
  name->UnregisterListener(&listener);
  EXPECT_EQ(listener.Changes, 1);
  // The edited name has its new text, while the untouched values still come out with their first
  // escapes.
  EXPECT_EQ(row->GetInsertJson(),
            QStringLiteral(
                R"({"row":{"nazwa":"Łódź","kwota":"12.50","opis":"„cytat” \/ ścieżka\\dysk"}})"));
}

// Rows read from the server's bytes keep their members as text until something asks for them.
// Whatever asks first, and whatever it does, the row answers as one read from the same answer at
// once (a 64-bit id, a key with capitals, a repeated key, an unknown field, letters beyond ASCII,
// escapes).
TEST_F(RowJsonTest, ARowKeptAsTextAnswersEveryLookAsARowReadAtOnce) {
  // "Nazwa" and "nazwa" name the same field, as names are compared without regard to case, so the
  // row meets a repeated key. The second row has no special content.
  const QByteArray answer =
      R"({"8589934597":{"id":8589934597,"Nazwa":"Zażółć \"gęślą\" jaźń","kwota":"12.50",)"
      R"("opis":"„cytat” \/ ścieżka\\dysk\nnowa linia \u0105","nazwa":"drugi raz",)"
      R"("nieznane":"x","id_kontrahent":7},"2":{"id":2,"nazwa":"F2"}})";
  TSysOptionDst* invoices = FDataBase->GetSysOption(5000);
  TSysOptionDst* other = FDataBase->GetSysOption(5001);
  // Answers "1" when the value's field is the one in the invoices' own list and "0" otherwise, as
  // text, so the two rows can be compared like any other look.
  auto fieldIsTheInvoices = [&](TTableRowDstAbs* row) {
    TFieldDstAbs* field = row->GetValueByName(QStringLiteral("nazwa"))->GetField();
    return QString::number(
        field && field == invoices->GetFieldList()->FindFieldByName(QStringLiteral("nazwa")));
  };
  struct TLook {
    const char* name;
    std::function<QString(TTableDst&, TTableRowDstAbs*)> look;
  };
  // Each entry is the first thing to touch a fresh pair of rows. It returns all it saw as one
  // text, which has to be the same for the row kept as text and the row read at once.
  const TLook looks[] = {
      {"a value by name",
       [](TTableDst&, TTableRowDstAbs* row) {
         return row->GetValueByName(QStringLiteral("NAZWA"))->GetText();
       }},
      {"a child by key",
       [](TTableDst&, TTableRowDstAbs* row) {
         return row->FindChild(QStringLiteral("opis"))->GetText();
       }},
      {"the count and a value by index",
       [](TTableDst&, TTableRowDstAbs* row) {
         return QString::number(row->GetValueCount()) + row->GetValue(2)->GetKey();
       }},
      {"emptiness and kind",
       [](TTableDst&, TTableRowDstAbs* row) {
         return QString::number(row->IsEmpty()) + QString::number(int(row->GetKind()));
       }},
      {"the update form", [](TTableDst&, TTableRowDstAbs* row) { return row->GetUpdateJson(); }},
      {"a copy",
       [](TTableDst&, TTableRowDstAbs* row) {
         std::unique_ptr<TJsonValue> copy = row->Clone();
         return copy->GetJson();
       }},
      {"an edit told to a listener registered after the read",
       [](TTableDst&, TTableRowDstAbs* row) {
         TDataDstAbs* name = row->FindValue(QStringLiteral("nazwa"));
         TCountingListener listener;
         name->RegisterListener(&listener);
         name->SetText(QStringLiteral("Łódź 'A'"));
         name->UnregisterListener(&listener);
         return QString::number(listener.Changes) + row->GetInsertJson();
       }},
      {"row information made first",
       [](TTableDst&, TTableRowDstAbs* row) {
         // The row information is made while the members are still text, so reading them later
         // must neither drop nor duplicate it.
         row->SetLocked(true);
         return row->GetJsonWithBefore(true, false);
       }},
      {"a move to another table",
       [&](TTableDst& table, TTableRowDstAbs* row) {
         // The members are first needed while the row sits in a table of another option. They must
         // still get the fields they would have had when read at once, and the row goes back
         // before the local table is destroyed.
         TTableDst elsewhere;
         elsewhere.SetSysOption(other);
         row->SetTable(&elsewhere);
         const QString field = fieldIsTheInvoices(row);
         row->SetTable(&table);
         return field;
       }},
      {"the table's definition changed",
       [&](TTableDst& table, TTableRowDstAbs* row) {
         // Here the row stays and its table changes option before the members are read. The option
         // is put back after the look, so the later comparisons run under the first one.
         table.SetSysOption(other);
         const QString field = fieldIsTheInvoices(row);
         table.SetSysOption(invoices);
         return field;
       }},
  };
  for (const TLook& look : looks) {
    SCOPED_TRACE(look.name);
    TTableDst kept, atOnce;
    kept.SetSysOption(invoices);
    atOnce.SetSysOption(invoices);
    // Reading from UTF-8 bytes leaves the members as text, while reading from a QString builds
    // them at once. The same answer through both gives the pair to compare.
    ASSERT_TRUE(TJsonParser::ParseUtf8(answer, &kept));
    ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(answer), &atOnce));
    TTableRowDstAbs* keptRow = kept.FindRowById(8589934597LL);
    TTableRowDstAbs* atOnceRow = atOnce.FindRowById(8589934597LL);
    ASSERT_TRUE(keptRow && atOnceRow);
    // Without this check the test could pass with both rows read at once and compare nothing of
    // interest.
    ASSERT_TRUE(keptRow->HasDeferredMembers());
    ASSERT_FALSE(atOnceRow->HasDeferredMembers());
    EXPECT_EQ(keptRow->GetRowId(), 8589934597LL);
    EXPECT_EQ(look.look(kept, keptRow), look.look(atOnce, atOnceRow));
    // Each look must have caused the members to be read. The full forms are then compared, to
    // catch damage the look's own result didn't show.
    EXPECT_FALSE(keptRow->HasDeferredMembers());
    EXPECT_EQ(keptRow->GetJsonWithBefore(true, false), atOnceRow->GetJsonWithBefore(true, false));
    EXPECT_EQ(kept.GetJson(), atOnce.GetJson());
  }
}

// Rows kept from a large answer share the answer's own bytes. Whatever becomes of the array the
// answer came in afterwards (written over, dropped, or never owned by it), every row reads as
// one read from the same answer at once.
TEST_F(RowJsonTest, RowsKeptFromAnAnswersBytesOutliveWhatBecomesOfTheArray) {
  QByteArray answer = R"({"8589934597":{"id":8589934597,"nazwa":"Zażółć \"gęślą\" jaźń",)"
                      R"("kwota":"12.50","opis":"„cytat” \/ ścieżka\\dysk\nnowa linia \u0105"},)"
                      R"("2":{"id":2,"nazwa":"F2","_x":"read at once"})";
  // Adds 297 rows, so that the answer is large and many rows share the same bytes.
  for (int i = 3; i < 300; ++i)
    answer +=
        QStringLiteral(R"(,"%1":{"id":%1,"nazwa":"Łódź %1","kwota":"%1.05"})").arg(i).toUtf8();
  answer += "}";
  struct Case {
    const char* name;
    // Runs after the read while the rows are still text. Filling a QByteArray that is shared first
    // detaches it, so the rows are unharmed as long as they hold a counted reference and not a
    // bare pointer.
    std::function<void(QByteArray& bytes)> after;
    bool owned;
  } cases[] = {
      {"written over", [](QByteArray& bytes) { bytes.fill('#'); }, true},
      {"dropped", [](QByteArray& bytes) { bytes = QByteArray(); }, true},
      {"reused for the next answer",
       [](QByteArray& bytes) {
         bytes.resize(0);
         bytes.append(QByteArray(4096, '#'));
       },
       true},
      {"never owned by the array", [](QByteArray&) {}, false},
  };
  TSysOptionDst* invoices = FDataBase->GetSysOption(5000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTableDst kept, atOnce;
    kept.SetSysOption(invoices);
    atOnce.SetSysOption(invoices);
    ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(answer), &atOnce));
    // A deep copy, so that spoiling it in one case leaves the answer whole for the next.
    QByteArray storage(answer.constData(), answer.size());
    // fromRawData neither copies nor owns the bytes. Rows kept from such an array can't hold them
    // alive by a reference.
    QByteArray bytes =
        c.owned ? storage : QByteArray::fromRawData(storage.constData(), storage.size());
    // Leaves bytes as the only array holding this data, as it would be for an answer just
    // received.
    if (c.owned) storage = QByteArray();
    ASSERT_TRUE(ParseUtf8Keeping(bytes, &kept));
    ASSERT_EQ(kept.GetRowCount(), atOnce.GetRowCount());
    TTableRowDstAbs* first = kept.FindRowById(8589934597LL);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->HasDeferredMembers());
    // Row 2 has a member starting with an underscore and is therefore read at once, even in the
    // middle of rows that are kept.
    EXPECT_FALSE(kept.FindRowById(2)->HasDeferredMembers());
    c.after(bytes);
    // For the array that owned nothing, the storage behind it is overwritten instead, which would
    // show up in rows still pointing into it.
    if (!c.owned) storage.fill('#');
    // The "\n" escape of the answer reads as "\r\n" in the value's text.
    EXPECT_EQ(first->FindValue(QStringLiteral("opis"))->GetText(),
              QStringLiteral("„cytat” / ścieżka\\dysk\r\nnowa linia ą"));
    for (int i = 0; i < atOnce.GetRowCount(); ++i)
      EXPECT_EQ(kept.GetRow(i)->GetJsonWithBefore(true, false),
                atOnce.GetRow(i)->GetJsonWithBefore(true, false));
    EXPECT_EQ(kept.GetJson(), atOnce.GetJson());
  }
}

// A row of an answer holds its key and its kept members itself. Whatever becomes of it after
// the read (edited, removed, read again, its table cleared or given new rows), the table and its
// rows answer as those read at once from the same answer, and each row's own parts go with it
// exactly once (a sanitized build sees a part freed twice or as a block of its own).
TEST_F(RowJsonTest, RowsOfAnAnswerAnswerAsReadAtOnceWhateverBecomesOfThemAfter) {
  const QByteArray answer =
      R"({"5":{"id":5,"nazwa":"Łódź \"A\"","kwota":"1.50"},"8589934597":{"id":8589934597,)"
      R"("nazwa":"B","id_kontrahent":7},"6":{"nazwa":"C","opis":"x"}})";
  const auto edit = [](TTableDst& table, qint64 id) {
    table.FindRowById(id)->FindValue(QStringLiteral("nazwa"))->SetText(QStringLiteral("Zmiana"));
  };
  struct TAfter {
    const char* name;
    // The same change is made to both tables, one with kept rows and one read at once, and both
    // must end up alike.
    std::function<void(TTableDst&)> after;
  };
  const TAfter afters[] = {
      {"nothing", [](TTableDst&) {}},
      {"a row edited", [&](TTableDst& table) { edit(table, 8589934597LL); }},
      {"a row deleted unread",
       [](TTableDst& table) { EXPECT_TRUE(table.DeleteRow(table.FindRowById(5))); }},
      {"a row edited, then removed",
       [&](TTableDst& table) {
         // The edit makes the row read its members first, so this removes a row that has left its
         // text form, unlike the deletion above.
         edit(table, 5);
         EXPECT_TRUE(table.RemoveRow(table.FindRowById(5), true));
       }},
      {"a row inserted, then a row deleted",
       [](TTableDst& table) {
         std::unique_ptr<TTableRowDstAbs> made = table.CreateNewRow();
         made->SetRowId(9);
         made->FindValue(QStringLiteral("nazwa"))->SetText(QStringLiteral("Nowy"));
         // The row is handed over by move. A null result would mean it was refused, and the
         // comparison below would have nothing to show.
         ASSERT_NE(table.AddRow(std::move(made), 1), nullptr);
         EXPECT_TRUE(table.DeleteRow(table.FindRowById(6)));
       }},
      {"the answer read again, some rows asked for first",
       [&](TTableDst& table) {
         // Row 6 is read beforehand and row 5 is still text when the second answer arrives, so
         // both states take new members. Row 10 is new to the table.
         table.FindRowById(6)->ReadDeferredMembers();
         ASSERT_TRUE(TJsonParser::ParseUtf8(
             R"({"6":{"nazwa":"D"},"5":{"kwota":"2.50"},"10":{"id":10,"nazwa":"E"}})", &table));
       }},
      {"the rows cleared, then the answer read again",
       [&](TTableDst& table) {
         // Reading the same ids again after the clearing shows that no old row is left behind
         // under its key.
         table.ClearRows();
         ASSERT_TRUE(TJsonParser::ParseUtf8(answer, &table));
       }},
  };
  TSysOptionDst* invoices = FDataBase->GetSysOption(5000);
  for (const TAfter& after : afters) {
    SCOPED_TRACE(after.name);
    {
      // Both tables end with this block. Any reference to the answer's bytes has to be gone with
      // them, which the detached check after it relies on.
      TTableDst kept, atOnce;
      kept.SetSysOption(invoices);
      atOnce.SetSysOption(invoices);
      ASSERT_TRUE(ParseUtf8Keeping(answer, &kept));
      ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(answer), &atOnce));
      ASSERT_TRUE(kept.FindRowById(5)->HasDeferredMembers());
      EXPECT_EQ(kept.FindRowById(8589934597LL)->GetKey(), QStringLiteral("8589934597"));
      after.after(kept);
      after.after(atOnce);
      ASSERT_EQ(kept.GetRowCount(), atOnce.GetRowCount());
      for (int i = 0; i < atOnce.GetRowCount(); ++i) {
        TTableRowDstAbs* row = kept.GetRow(i);
        EXPECT_EQ(row->GetKey(), atOnce.GetRow(i)->GetKey());
        // The index by id must still lead to this very row after rows were added, removed or
        // replaced.
        EXPECT_EQ(kept.FindRowById(row->GetRowId()), row);
        EXPECT_EQ(row->GetJsonWithBefore(true, false),
                  atOnce.GetRow(i)->GetJsonWithBefore(true, false));
      }
      EXPECT_EQ(kept.GetJson(), atOnce.GetJson());
    }
    // The rows kept the answer's bytes: with them gone, so is every reference they held.
    EXPECT_TRUE(answer.isDetached());
  }
}

// Rows with special members, arrays that are not compact, and rows that would end the read, are
// read at once, as before; every row reads as the same row read at once.
TEST_F(RowJsonTest, RowsWithSpecialMembersOrFaultsAreReadAtOnce) {
  const struct {
    const char* name;
    QByteArray answer;
    bool complete;
    bool kept;
  } cases[] = {
      {"row information", R"({"1":{"id":1,"nazwa":"a","_row_info":{"locked":"1"}}})", true, false},
      {"an extension", R"({"1":{"id":1,"nazwa":"a","_f_nazwa":{"comment":"k"}}})", true, false},
      {"a bad u escape", R"({"1":{"id":1,"nazwa":"\u12G4"}})", false, false},
      {"a bad u escape in an array", R"({"1":{"id":1,"nazwa":["\u12G4"]}})", false, false},
      {"an array with blanks", R"({"1":{"id":1,"nazwa":["a", "b"]}})", true, false},
      // A compact array is kept with the row, and read as it would have been at once.
      {"an array", R"({"1":{"id":1,"nazwa":["a"]}})", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTableDst table, atOnce;
    table.SetSysOption(FDataBase->GetSysOption(5000));
    atOnce.SetSysOption(FDataBase->GetSysOption(5000));
    // A bad escape makes the whole read report failure, yet row 1 must still exist and hold what a
    // read at once leaves in it.
    EXPECT_EQ(TJsonParser::ParseUtf8(c.answer, &table), c.complete);
    TJsonParser::Parse(QString::fromUtf8(c.answer), &atOnce);
    TTableRowDstAbs* row = table.FindRowById(1);
    ASSERT_NE(row, nullptr);
    // Of these rows, just the one with the compact array is still text after the read.
    EXPECT_EQ(row->HasDeferredMembers(), c.kept);
    EXPECT_EQ(row->GetJson(), atOnce.FindRowById(1)->GetJson());
  }
}

// "_before" given as an array: its items are the values' before-copies, which the values own;
// the row's before object never lists them, so a row whose values go first frees cleanly.
TEST_F(RowJsonTest, BeforeValuesGivenAsAnArrayAreReadButNeverListed) {
  const char* const answers[] = {
      R"({"5":{"id":5,"_before":["x"]}})",
      R"({"5":{"id":5,"kwota":"2","_before":[{"kwota":"1"}]}})",
      // Inputs the select answer fuzzer found.
      "{\"1\":{\"id\":1,\"nazwa\":\"Faktu:\"120\",\"n\xA0\x9Aznane\":\"x\",\"pozycje\":[{\"towar\":"
      "\"\xC5\x9Aruba\",\"ilosc\":\"2\"\"_before\":[just\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[9934596,"
      "\"nazwa\":\"F2\"}}",
      "{\"5\":{$id\":998\",\"_row_info\":{\"kwota\":\"adjust\"[[[[[[[[[[[[[[[[[[[[[[[[[:\"_"
      "before\":[[[][[[[[[[[[[[[[[[[[[[[[[[[[[:\"viewer_actions\":ta\":\"adjust\"[[[[[[[[[[[[[[[[[["
      "[[[[[[[:[[just\"[[[[[[[[[[[[b:6}}",
      "{{\"7\":{\"id\":9_actions\":[{\"\xFF\x03"
      "a,\"nazw\"},\"_before\":[\"kwota\":\"100\",\"id\":wer},\"_before\":z\"kwota\":\"100\","
      "\"id\":wer_actions\":[{\"a\":1}],\"0\":{\"id\"_actions\":[{\"a\":1}],\"0\":{\"id\":0}}",
  };
  for (const char* answer : answers) {
    SCOPED_TRACE(answer);
    // Some of these answers are badly broken, so the number of rows isn't known beforehand and the
    // loop checks whatever was made.
    TTableDst* table = Invoices(QString::fromUtf8(answer));
    for (int i = 0; i < table->GetRowCount(); ++i) {
      TTableRowDstAbs* row = table->GetRow(i);
      EXPECT_EQ(row->GetBefore()->Count(), 0);
      // Called for its walk over the row's values; the text itself is of no interest here.
      row->GetUpdateJson();
    }
  }
  // Freeing the last table as well.
  Invoices(QStringLiteral("{}"));
}

// A row's id value writes the id as a number whatever the form of the key the row came under.
TEST_F(RowJsonTest, TheIdValueWritesTheIdWhateverTheKeyLookedLike) {
  struct {
    const char* key;
    // "007" and "+4" are read as numbers, while "success" is no number and gives row id 0. The row
    // still keeps its key as it was written.
    qint64 id;
  } cases[] = {
      {"5", 5}, {"8589934597", 8589934597LL}, {"007", 7}, {"-3", -3}, {"+4", 4}, {"success", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    TTableDst* table =
        Invoices(QStringLiteral(R"({"%1":{"nazwa":"a"}})").arg(QString::fromUtf8(c.key)));
    ASSERT_EQ(table->GetRowCount(), 1);
    TTableRowDstAbs* row = table->GetRow(0);
    EXPECT_EQ(row->GetKey(), QString::fromUtf8(c.key));
    EXPECT_EQ(row->GetRowId(), c.id);
    ASSERT_NE(row->GetIdValue(), nullptr);
    // The id value shows the number, "7" and not "007", so the server gets the same id in either
    // case.
    EXPECT_EQ(row->GetIdValue()->GetText(), QString::number(c.id));
    EXPECT_EQ(row->GetKeyJson(), QStringLiteral(R"({"id":%1})").arg(c.id));
  }
}

// A row's id value is its own and listed first wherever the answer puts its id member and
// whatever that member says, read from bytes (kept as text) or at once; the row writes its id.
TEST_F(RowJsonTest, TheIdValueIsListedFirstWhereverTheAnswerPutsTheIdMember) {
  const struct {
    const char* row;
    const char* insert;
    // The count includes the row's own id value, so a row with just "kwota" in its answer counts
    // 2. The third row says 9 under key 7 and must still write 7.
    int count;
  } cases[] = {
      {R"({"id":7,"nazwa":"a"})", R"({"nazwa":"a"})", 2},
      {R"({"nazwa":"a","id":7})", R"({"nazwa":"a"})", 2},
      {R"({"nazwa":"a","kwota":"5","id":9})", R"({"nazwa":"a","kwota":"5"})", 3},
      {R"({"kwota":"5"})", R"({"kwota":"5"})", 2},
  };
  for (const auto& c : cases)
    for (bool bytes : {true, false}) {
      SCOPED_TRACE(std::string(c.row) + (bytes ? " from bytes" : " at once"));
      const QByteArray answer = QByteArray(R"({"7":)") + c.row + '}';
      TTableDst* table = Invoices(QString());
      ASSERT_TRUE(bytes ? TJsonParser::ParseUtf8(answer, table)
                        : TJsonParser::Parse(QString::fromUtf8(answer), table));
      TTableRowDstAbs* row = table->FindRowById(7);
      ASSERT_NE(row, nullptr);
      TDataDstAbs* id = row->GetIdValue();
      ASSERT_NE(id, nullptr);
      EXPECT_EQ(row->Count(), c.count);
      // Position 0 even where the answer puts the id member last or leaves it out.
      EXPECT_EQ(row->GetItem(0), id);
      EXPECT_EQ(row->FindValue(QStringLiteral("id")), id);
      EXPECT_EQ(id->GetText(), "7");
      EXPECT_EQ(id->GetInt64(), 7);
      const QString members = QString::fromUtf8(c.insert);
      EXPECT_EQ(row->GetInsertJson(), QStringLiteral(R"({"row":%1})").arg(members));
      EXPECT_EQ(row->GetUpdateJson(), QStringLiteral(R"({"id":7,"row":%1})").arg(members));
      EXPECT_EQ(row->GetKeyJson(), R"({"id":7})");
    }
}

// A row of an answer makes its id value on first need. Whatever looks at it first, it answers
// as a row whose id value was made as it was read; the id written alone makes nothing.
TEST_F(RowJsonTest, AnIdValueMadeOnFirstNeedAnswersAsOneMadeAtOnce) {
  const char* const rows[] = {
      R"("7":{"id":7,"nazwa":"a","kwota":"5"})",
      R"("7":{"nazwa":"a","kwota":"5","id":7})",
      R"("7":{"nazwa":"a","id":99,"opis":"b"})",
      R"("007":{"nazwa":"a"})",
      R"("7":{})",
  };
  struct TLook {
    const char* name;
    // Whether the look needs the id value itself.
    bool makes;
    std::function<QString(TTableDst&, TTableRowDstAbs*)> look;
  };
  const auto keys = [](TJsonValue* node) {
    QStringList keys;
    for (int i = 0; i < node->Count(); ++i) keys << node->GetItem(i)->GetKey();
    return keys.join(u',');
  };
  const TLook looks[] = {
      {"the key form", false, [](TTableDst&, TTableRowDstAbs* row) { return row->GetKeyJson(); }},
      {"the id set anew", false,
       [](TTableDst&, TTableRowDstAbs* row) {
         // Changes the id before any id value exists, so the new number has to be kept by the row
         // itself until it is written or the value is made.
         row->SetRowId(8);
         return row->GetKeyJson();
       }},
      {"the id set anew, then its value", true,
       [](TTableDst&, TTableRowDstAbs* row) {
         // The value is made after the id was changed and must start with 8, not with the 7 of the
         // answer's key.
         row->SetRowId(8);
         return row->GetIdValue()->GetText() + row->GetUpdateJson();
       }},
      {"the update form", true,
       [](TTableDst&, TTableRowDstAbs* row) { return row->GetUpdateJson(); }},
      {"the insert form", true,
       [](TTableDst&, TTableRowDstAbs* row) { return row->GetInsertJson(); }},
      {"the form with the id", true,
       [](TTableDst&, TTableRowDstAbs* row) { return row->GetJsonWithBefore(true, false); }},
      {"the members in order", true,
       [&](TTableDst&, TTableRowDstAbs* row) {
         return keys(row) + QString::number(row->GetValueCount());
       }},
      {"the id value", true,
       [](TTableDst&, TTableRowDstAbs* row) {
         TDataDstAbs* id = row->GetIdValue();
         // Checks text, field, position and lookup by name in one go. An id value made late could
         // easily be right in one of them and wrong in another.
         return id->GetText() + id->GetField()->GetName() + QString::number(row->IndexOf(id)) +
                QString::number(row->FindValue(QStringLiteral("id")) == id);
       }},
      {"a value by name", true,
       [](TTableDst&, TTableRowDstAbs* row) {
         return row->GetValueByName(QStringLiteral("nazwa"))->GetText() +
                QString::number(row->IndexOf(row->GetIdValue()));
       }},
      {"a copy", true, [](TTableDst&, TTableRowDstAbs* row) { return row->Clone()->GetJson(); }},
      {"the table copied", true,
       [&](TTableDst& table, TTableRowDstAbs*) {
         // The copy gets its option first, as its rows need the fields of that option. It is then
         // written on its own, so an id value lost in copying would show.
         TTableDst copy;
         copy.SetSysOption(table.GetSysOption());
         table.CopyTo(&copy);
         TTableRowDstAbs* copied = copy.GetRow(0);
         return keys(copied) + copied->GetUpdateJson() + copied->GetIdValue()->GetText();
       }},
      {"the id read by its member's name", true,
       [](TTableDst&, TTableRowDstAbs* row) {
         TKeptRowValues values({QStringLiteral("id")});
         // Take can decline a row. The value is then looked up in the ordinary way, so that the
         // look gives an answer either way.
         if (!values.Take(row)) return row->FindValue(QStringLiteral("id"))->GetText();
         return values.Value(0)->GetText() + QString::fromUtf8(values.Token(0));
       }},
  };
  for (const char* text : rows) {
    const QByteArray answer = QByteArray("{") + text + '}';
    for (const TLook& look : looks) {
      SCOPED_TRACE(std::string(text) + ": " + look.name);
      TTableDst kept, atOnce;
      kept.SetSysOption(FDataBase->GetSysOption(5000));
      atOnce.SetSysOption(FDataBase->GetSysOption(5000));
      ASSERT_TRUE(TJsonParser::ParseUtf8(answer, &kept));
      ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(answer), &atOnce));
      TTableRowDstAbs* row = kept.GetRow(0);
      ASSERT_TRUE(row && atOnce.GetRow(0));
      // The row says it has an id value before one is made; FindIdValue is the call that shows
      // whether the object exists yet.
      ASSERT_TRUE(row->HasIdValue());
      // Noted before the look, because the look itself may read the members and end the kept
      // state.
      const bool wasKept = row->HasDeferredMembers();
      EXPECT_EQ(look.look(kept, row), look.look(atOnce, atOnce.GetRow(0)));
      if (wasKept && !look.makes) {
        EXPECT_EQ(row->FindIdValue(), nullptr);
      }
      EXPECT_EQ(kept.GetJson(), atOnce.GetJson());
      EXPECT_EQ(row->GetUpdateJson(), atOnce.GetRow(0)->GetUpdateJson());
    }
  }
}

// An id value made while a reader views the row's kept text joins the row beside that text,
// which stays kept and where it was.
TEST_F(RowJsonTest, AnIdValueMadeLaterLeavesTheKeptTextWhereItIs) {
  const QByteArray answer = R"({"7":{"nazwa":"Zażółć","id":7,"opis":"b"}})";
  TTableDst table;
  table.SetSysOption(FDataBase->GetSysOption(5000));
  ASSERT_TRUE(TJsonParser::ParseUtf8(answer, &table));
  TTableRowDstAbs* row = table.GetRow(0);
  ASSERT_TRUE(row->HasDeferredMembers());
  // Reads these two members straight out of the kept text, without making the row read its
  // members.
  TKeptRowValues values({QStringLiteral("nazwa"), QStringLiteral("opis")});
  ASSERT_TRUE(values.Take(row));
  // A view that owns nothing: it points into the row's text and is good only while that text stays
  // in place.
  const QByteArrayView name = values.Token(0);
  TDataDstAbs* id = row->GetIdValue();
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->GetText(), "7");
  EXPECT_TRUE(row->HasDeferredMembers());
  // The same address after the id value was made, so the text was neither moved nor copied. A
  // moved text would leave the view above dangling.
  EXPECT_EQ(values.Token(0).data(), name.data());
  EXPECT_EQ(QString::fromUtf8(name), QStringLiteral("\"Zażółć\""));
  EXPECT_EQ(values.Value(1)->GetText(), "b");
  // Read now, the members follow the id value as they would have followed it made at once.
  EXPECT_EQ(row->GetItem(0), id);
  EXPECT_EQ(row->GetJsonWithBefore(true, false), R"({"id":7,"nazwa":"Zażółć","opis":"b"})");
}

TEST_F(RowJsonTest, RowsWriteTheirInsertUpdateAndKeyForms) {
  // "suma" is calculated and "opis" is empty, so neither is written for row 5. Row 6 has nothing
  // but its id and still writes an empty "row" object.
  TTableDst* table = Invoices(QStringLiteral(
      R"({"5":{"id":5,"nazwa":"A\"B","kwota":"120","id_kontrahent":7,"suma":"999","opis":""},"6":{"id":6}})"));
  struct {
    qint64 id;
    const char* insert;
    const char* update;
    const char* key;
  } cases[] = {
      {5, R"({"row":{"nazwa":"A\"B","kwota":"120","id_kontrahent":7}})",
       R"({"id":5,"row":{"nazwa":"A\"B","kwota":"120","id_kontrahent":7}})", R"({"id":5})"},
      {6, R"({"row":{}})", R"({"id":6,"row":{}})", R"({"id":6})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    TTableRowDstAbs* row = table->FindRowById(c.id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetInsertJson(), QString::fromUtf8(c.insert));
    EXPECT_EQ(row->GetUpdateJson(), QString::fromUtf8(c.update));
    EXPECT_EQ(row->GetKeyJson(), QString::fromUtf8(c.key));
  }
  // The first argument decides whether the id is written. With nothing else to write, row 6 gives
  // an empty text and not "{}". Row 5 below passes false as the second argument and gets the
  // calculated "suma" as well, while the empty "opis" stays out.
  EXPECT_EQ(table->FindRowById(6)->GetJsonWithBefore(true, true), R"({"id":6})");
  EXPECT_EQ(table->FindRowById(6)->GetJsonWithBefore(false, true), "");
  EXPECT_EQ(table->FindRowById(5)->GetJsonWithBefore(false, false),
            R"({"nazwa":"A\"B","kwota":"120","id_kontrahent":7,"suma":"999"})");
}

TEST_F(RowJsonTest, RowWithoutIdFieldHasAnEmptyKey) {
  // This table has no option and so no id field. The id member is then an ordinary value inside
  // "row" and the key form stays empty.
  std::unique_ptr<TTableDst> table(PNew<TTableDst>());
  TJsonParser::Parse(QStringLiteral(R"({"4":{"id":4,"a":"b"}})"), table.get());
  TTableRowDstAbs* row = table->FindRowById(4);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetKeyJson(), "{}");
  EXPECT_EQ(row->GetUpdateJson(), R"({"row":{"id":4,"a":"b"}})");
}

TEST_F(RowJsonTest, RowInformationIsReadAndWrittenAsStrings) {
  // The flag comes as a JSON true and the other as "1"; both are written as the string "1".
  // "is_summary" is what IsWrapped answers from.
  TTableDst* table = Invoices(QStringLiteral(
      R"({"1":{"id":1,"nazwa":"x","_row_info":{"locked":true,"is_summary":"1","_lock_source":[5,6]}}})"));
  TTableRowDstAbs* row = table->FindRowById(1);
  EXPECT_TRUE(row->IsLocked());
  EXPECT_TRUE(row->IsWrapped());
  EXPECT_TRUE(row->IsLockedBySource(6));
  EXPECT_FALSE(row->IsLockedBySource(7));
  TRowInfo* info = row->GetRowInfo();
  info->AddLockSource(5);
  EXPECT_EQ(info->GetLockSourceCount(), 2) << "a lock source that is present is not added again";
  info->AddLockSource(8);
  // The sources are now 5, 6 and 8. Index 9 is out of range and answers 0, not an error.
  EXPECT_EQ(info->GetLockSource(2), 8);
  EXPECT_EQ(info->GetLockSource(9), 0);
  EXPECT_EQ(
      row->GetInsertJson(),
      R"({"row":{"nazwa":"x","_row_info":{"locked":"1","is_summary":"1","_lock_source":[5,6,8]}}})");
  row->SetLocked(false);
  EXPECT_FALSE(row->IsLocked());
}

TEST_F(RowJsonTest, AdjustModeZeroWritesNothingAndChangesNoValue) {
  TTableDst* table = Invoices(QStringLiteral(R"({"1":{"id":1,"kwota":"5"}})"));
  TTableRowDstAbs* row = table->FindRowById(1);
  TDataDstAbs* amount = row->FindValue(QStringLiteral("kwota"));
  // Set by hand on the value, so it would be seen if the row's mode 0 were passed down to it. The
  // mode leaves no "_row_info" in the written form either.
  amount->SetAdjustStateSilently(1);
  row->GetRowInfo()->SetAdjust(0);
  EXPECT_EQ(amount->GetAdjustState(), 1);
  EXPECT_EQ(row->GetInsertJson(), R"({"row":{"kwota":"5"}})");
}

TEST_F(RowJsonTest, CorrectionRowsReadAndWriteTheirBeforeValues) {
  // "_before" comes ahead of "nazwa", so the earlier name is known before the row has a value to
  // attach it to.
  TTableDst* table = Invoices(QStringLiteral(
      R"({"1":{"id":1,"_row_info":{"adjust":"2"},"kwota":"30","_before":{"kwota":"100","nazwa":"Stara"},"nazwa":"Nowa"}})"));
  TTableRowDstAbs* row = table->FindRowById(1);
  TDataDstAbs* amount = row->FindValue(QStringLiteral("kwota"));
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->GetAdjustState(), 2);
  EXPECT_EQ(amount->GetBeforeValue()->GetText(), "100");
  // 100 before plus the correction of 30 gives 130.
  EXPECT_EQ(amount->GetAlternateValue()->GetText(), "130");
  TDataDstAbs* name = row->FindValue(QStringLiteral("nazwa"));
  ASSERT_NE(name, nullptr)
      << "a value made for \"_before\" joins the row when its own member comes";
  EXPECT_EQ(name->GetText(), "Nowa");
  EXPECT_EQ(name->GetBeforeValue()->GetText(), "Stara");
  // The order written is the values, then "_before", then "_row_info", whatever the order was in
  // the answer.
  EXPECT_EQ(
      row->GetInsertJson(),
      R"({"row":{"kwota":"30","nazwa":"Nowa","_before":{"kwota":"100","nazwa":"Stara"},"_row_info":{"adjust":"2"}}})");
}

TEST_F(RowJsonTest, ExtensionsOfValuesNotYetReadWaitAndJoinTheRow) {
  // The comment on "opis" comes before its value and the one on "nazwa" has no value at all, which
  // covers both ways of waiting.
  TTableDst* table = Invoices(QStringLiteral(
      R"({"1":{"id":1,"_f_opis":{"comment":"przed"},"opis":"tekst","_f_nazwa":{"comment":"bez wartości"}}})"));
  TTableRowDstAbs* row = table->FindRowById(1);
  ASSERT_NE(row->FindValue(QStringLiteral("opis")), nullptr);
  EXPECT_EQ(row->FindValue(QStringLiteral("opis"))->GetExtensionDisplayText(), "przed");
  EXPECT_EQ(row->FindValue(QStringLiteral("nazwa")), nullptr)
      << "waits until the row completes its values";
  // Asking for the count completes the row: id, opis and a "nazwa" made for its waiting comment.
  // That value has no text, so neither it nor its comment is written below.
  EXPECT_EQ(row->GetValueCount(), 3);
  EXPECT_EQ(row->FindValue(QStringLiteral("nazwa"))->GetExtensionDisplayText(), "bez wartości");
  EXPECT_EQ(row->GetInsertJson(), R"({"row":{"opis":"tekst","_f_opis":{"comment":"przed"}}})");
}

TEST_F(RowJsonTest, PredefinedRowsByIdAndCompany) {
  TTableDst* invoices = Invoices(QStringLiteral("{}"));
  TTableDst* params = FDataBase->AddTable(3, QStringLiteral("{}"));
  struct {
    const char* company;
    qint64 id;
    TTableDst* table;
    // The invoice cases fit one bound: the id is at most the company number times 2^32, with the
    // number capped at 1999. Company 12 thus accepts 12 * 2^32 and refuses one more. Blanks around
    // the number are ignored, and an empty or unreadable number acts as 0, which lets -5 and 0
    // through but not 7. Option 3 refuses even the small id 7.
    bool predefined;
  } cases[] = {
      {"10", (qint64(5) << 32) + 7, invoices, true},
      {"3", (qint64(5) << 32) + 7, invoices, false},
      {"99999", qint64(2000) << 32, invoices, false},
      {"99999", (qint64(1999) << 32), invoices, true},
      {"10", 7, params, false},
      {"1", 7, invoices, true},
      {"", 7, invoices, false},
      {" 12 ", (qint64(12) << 32) + 1, invoices, false},
      {" 12 ", qint64(12) << 32, invoices, true},
      {"abc", 0, invoices, true},
      {"", -5, invoices, true},
      {"-3", -5, invoices, false},
      {"99999", (qint64(1999) << 32) + 1, invoices, false},
      {"99999", (qint64(1999) << 32) + 1, params, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.company) + " / " + std::to_string(c.id));
    SetCompanyDatabaseNumber(QString::fromUtf8(c.company));
    std::unique_ptr<TTableRowDstAbs> row(PNew<TTableRowDst>());
    // The row is made by itself, with its id and table set by hand, so nothing but these two and
    // the company number can affect the answer.
    row->SetRowId(c.id);
    row->SetTable(c.table);
    EXPECT_EQ(row->IsPredefinedRow(), c.predefined);
  }
}

TEST_F(RowJsonTest, ShortAndPackageIds) {
  struct {
    qint64 id;
    bool shortId;
    // A short id lies between 1 and 2^32 - 1. A package 2 id has 2 in its upper 32 bits, as in 2 *
    // 2^32 + 5, so 2^32 itself and 3 * 2^32 are neither.
    bool package2;
  } cases[] = {{0, false, false},
               {-1, false, false},
               {1, true, false},
               {(qint64(1) << 32) - 1, true, false},
               {qint64(1) << 32, false, false},
               {(qint64(2) << 32) + 5, false, true},
               {qint64(3) << 32, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::unique_ptr<TTableRowDstAbs> row(PNew<TTableRowDst>());
    row->SetRowId(c.id);
    EXPECT_EQ(row->HasShortId(), c.shortId);
    EXPECT_EQ(row->IsPackage2Row(), c.package2);
  }
}

TEST_F(RowJsonTest, UnpackagedRowsAreThosePackage2RowsNoPackageClaims) {
  const qint64 claimed = (qint64(2) << 32) + 1;
  const qint64 unclaimed = (qint64(2) << 32) + 2;
  // The package table names option 5000 and the first id, so it claims that row and leaves the
  // second one free.
  FDataBase->AddTable(
      39, QStringLiteral(R"({"1":{"id":1,"id_sys_option":5000,"id_row":%1}})").arg(claimed));
  TTableDst* table = Invoices(QStringLiteral(R"({"%1":{"id":%1},"%2":{"id":%2},"3":{"id":3}})")
                                  .arg(claimed)
                                  .arg(unclaimed));
  // The answer depends on the company number being 2 as well as on the package table; the end of
  // the test changes it to 3.
  SetCompanyDatabaseNumber(QStringLiteral("2"));
  EXPECT_FALSE(table->FindRowById(claimed)->IsUnpackagedRow());
  EXPECT_TRUE(table->FindRowById(unclaimed)->IsUnpackagedRow());
  // Id 3 has no 2 in its upper half, so it isn't a package 2 row and can't be an unpackaged one.
  EXPECT_FALSE(table->FindRowById(3)->IsUnpackagedRow());
  // With the package table gone, a new search could find nothing. The kept answer still doesn't
  // override the company check: under company 3 the same row says no.
  FDataBase->Tables.erase(39);
  EXPECT_TRUE(table->FindRowById(unclaimed)->IsUnpackagedRow()) << "the answer is kept on the row";
  SetCompanyDatabaseNumber(QStringLiteral("3"));
  EXPECT_FALSE(table->FindRowById(unclaimed)->IsUnpackagedRow());
}

TEST_F(RowJsonTest, KeysThatNameNoRowStopAnAdministratorsRead) {
  const QString answer = QStringLiteral(R"({"1":{"id":1},"abc":{"id":2},"4":{"id":4}})");
  TTableDst* table = Invoices(answer);
  ASSERT_EQ(table->GetRowCount(), 3) << "other users get a row 0";
  EXPECT_EQ(table->GetRow(1)->GetRowId(), 0);
  SetAdmin(true);
  ScriptedDialogs dialogs;
  // The expected message has to be scripted before the read that raises it.
  dialogs.Expect(QStringLiteral("Nie udało się stworzyć obiektu dla: abc"), TModalResult::Ok);
  table = Invoices(answer);
  // The read ends at "abc", so row 1 remains and row 4 is never reached.
  EXPECT_EQ(table->GetRowCount(), 1);
}

TEST_F(RowJsonTest, AMissingRowOfATableOptionIsFetchedById) {
  TTableDst* table = Invoices(QStringLiteral(R"({"1":{"id":1}})"));
  // The answer is stored under the condition that the table is expected to ask with.
  FDataBase->Answers.insert(QStringLiteral("id = 9"),
                            QStringLiteral(R"({"9":{"id":9,"nazwa":"dziewiąta"}})"));
  // With false the table looks among its own rows alone and sends no select, as the next line
  // checks.
  EXPECT_EQ(table->GetRowById(false, 9), nullptr);
  EXPECT_TRUE(FDataBase->Selects.isEmpty());
  TTableRowDstAbs* row = table->GetRowById(true, 9);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetValueByName(QStringLiteral("nazwa"))->GetText(), "dziewiąta");
  EXPECT_EQ(FDataBase->Selects, QStringList({"5000:id = 9"}));
  // Id 0 names no row, so even a call that may fetch answers nullptr.
  EXPECT_EQ(table->GetRowById(true, 0), nullptr);
}

TEST_F(RowJsonTest, TablesTellTheirListenersUnlessTheChangeTypeSilencesThem) {
  TTableDst* table = Invoices(QStringLiteral("{}"));
  TRecordingRowListener listener;
  table->RegisterRowListener(&listener);
  // Makes a row of this table with the given id but doesn't add it, so each test step can choose
  // how it goes in.
  auto made = [&](qint64 id) {
    std::unique_ptr<TTableRowDstAbs> row = table->CreateNewRow();
    row->SetRowId(id);
    return row;
  };
  TTableRowDstAbs* row = table->AddRow(made(11), 1);
  ASSERT_TRUE(row);
  // Change type 2 adds the row without telling the listener, so 12 first shows up in the log when
  // it is removed.
  TTableRowDstAbs* silent = table->AddRow(made(12), 2);
  table->RowUpdated(row, 4);
  table->RowUpdated(row, 9);
  std::unique_ptr<TTableRowDstAbs> twin = made(11);
  // A plain pointer leaves a refused row with its caller, which is why twin can still be moved in
  // the next line. There the table takes the row over and frees it on refusal.
  EXPECT_FALSE(table->AddRow(twin.get(), 1)) << "a row under a taken key stays with its caller";
  EXPECT_EQ(table->AddRow(std::move(twin), 1), nullptr) << "a row handed over is refused and freed";
  EXPECT_EQ(table->FindRowById(11), row);
  // Adding the row that already stands under its key succeeds and is reported once more, which is
  // the second "added 11" in the log.
  EXPECT_TRUE(table->AddRow(row, 1)) << "adding the same row again keeps it";
  table->RemoveRow(silent, false);
  EXPECT_EQ(listener.Log, QStringList({"added 11", "updated 11", "added 11", "removing 12", "begin",
                                       "end", "removed"}));
  EXPECT_EQ(table->GetRowCount(), 1);
  EXPECT_EQ(table->FindRowById(11), row);
}

// A model that only remembers its current row and doesn't own it, so the row has to clear the
// pointer when it goes.
class TActRowModel : public IActRowHolder {
public:
  TTableRowDstAbs* GetActRow() override { return Act; }
  void SetActRow(TTableRowDstAbs* row) override { Act = row; }
  TTableRowDstAbs* Act = nullptr;
};

TEST_F(RowJsonTest, AFreedRowLeavesItsModelAndTellsTheValuesThatReferToIt) {
  TTableDst* table = Invoices(QStringLiteral(R"({"1":{"id":1},"2":{"id":2,"id_kontrahent":1}})"));
  TTableRowDstAbs* row = table->FindRowById(1);
  auto* reference = dynamic_cast<TTestReference*>(
      table->FindRowById(2)->FindValue(QStringLiteral("id_kontrahent")));
  ASSERT_NE(reference, nullptr);
  TActRowModel model;
  model.Act = row;
  row->SetDataModel(&model);
  // Registered twice on purpose: the reference must still be refreshed once when the row goes.
  row->AddForeignKeyValue(reference);
  row->AddForeignKeyValue(reference);
  // After this the row pointer is dead. The checks look at the model and the reference, which both
  // outlive it.
  table->RemoveRow(row, false);
  EXPECT_EQ(model.Act, nullptr);
  EXPECT_EQ(reference->Refreshes, 1);
}

}  // namespace
