/*
 * Checks an edit buffer, the object that holds the values of one record while it is edited, from
 * filling it to the JSON it sends. Fields are put into a shared list of definitions, the buffer
 * makes its values from that list in InitValues, and a test then sets texts and calls validation,
 * defaults, copying or script parameters. Whatever the buffer asks of its surroundings goes to
 * small classes that give fixed answers and record the calls. The definitions, and whatever should
 * see values being made, must therefore be in place before InitValues runs. Later fixtures add a
 * field whose chosen row reshapes the form, and a cache of script results that validation may
 * empty.
 */
#include <functional>
#include <stdexcept>

#include "EditingTestSupport.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutTablesFilters.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/ScriptRequests.h"
#include "datamodel/SysTables.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/TextValues.h"
#include "editing/UniversalRows.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"

namespace {

// A domain whose values are record ids.
class TIdDomain : public TClassDomain<TIDData> {
public:
  // The kind matters in the validation cases: their "id" field is required and left empty, yet no
  // message about it is expected.
  quint32 GetDomainKinds() const override { return dkId; }
};

// Plays the option manager for a buffer, with answers a test can change at any time.
class TScriptedOwner : public IEditBufferOwner {
public:
  // Called in place of real validation scripts. While it is empty the result object is left
  // untouched, as if the option had no scripts.
  std::function<void(TDataEditManager*, TOptionScriptResult&)> scripts;
  // Null ends the chain of parents in the script parameters.
  TDataEditManager* parent = nullptr;
  qint64 constListId = 0;
  // Knows a single token and returns other text unchanged, so a default of "A" stays "A" while
  // "<?today?>" becomes a fixed date that does not depend on the clock.
  QString ExpandText(const QString& text, TTableRowDstAbs*) override {
    return text == QStringLiteral("<?today?>") ? QStringLiteral("2026-12-12") : text;
  }
  void RunValidationScripts(TDataEditManager* buffer, TOptionScriptResult& result) override {
    if (scripts) scripts(buffer, result);
  }
  qint64 GetConstListId() override { return constListId; }
  TDataEditManager* GetParentEditBuffer() override { return parent; }
  void NotifyParentOwnerData() override { ++parentNotices; }
  int parentNotices = 0;
};

// Holds what a buffer points to: its owner, its option and the field definitions. Buffers are
// locals of the tests, so they are destroyed before these members.
class EditBufferTest : public DataModelTest {
protected:
  // Adds a field and returns its definition so that the test can set flags on it. Flags must be
  // set before a buffer is made, because each value gets its own copy of the definition. The
  // domain may be null, which makes a field without a value.
  TDataDefinition* Define(const QString& name, TDomainDstAbs* domain) {
    auto* definition = PNew<TDataDefinition>();
    definition->Name = name;
    definition->Title = name;
    definition->Domain = domain;
    definitions.AddDefinition(definition);
    return definition;
  }
  // A value that belongs to no row yet, as a row turned into a map hands it over.
  TDataDstAbs* Loose(const QString& name, const QString& value) {
    auto* data = PNew<TStringData>();
    data->SetKey(name);
    // The field has to be defined already, as the definition is looked up by name.
    data->SetDefinition(definitions.FindByName(name));
    data->SetText(value);
    return data;
  }
  // A buffer over the contractor's fields, as an option manager opens one.
  std::unique_ptr<TDataEditManager> MakeBuffer(bool newRow) {
    // The owner, the option and the definitions are set before InitValues, which creates the
    // values from them. Tests that need other settings at that moment, such as PaymentsOnly, build
    // their buffer by hand.
    auto buffer = PMake<TDataEditManager>();
    buffer->SetOptionManager(&owner);
    buffer->OptionId = 12;
    buffer->SetSysOption(option.get());
    buffer->Definitions = &definitions;
    buffer->InitValues(newRow, false);
    return buffer;
  }

  TClassDomain<TStringData> text;
  TIdDomain id;
  TDataDefinitionList definitions;
  TScriptedOwner owner;
  std::unique_ptr<TSysOptionDst> option = PMake<TSysOptionDst>();
};

// Validate returns true exactly when its message is empty. Otherwise it gives all messages in one
// text, the first bad value and the highest level found.
TEST_F(EditBufferTest, ValidationGathersEveryBadValueWithTheHighestLevel) {
  // One line of the message: the title of the field in bold, not its name, then the complaint and
  // a line break.
  const QString missingName = QStringLiteral("<b>Nazwa</b> - brak wymaganej wartości<br>");
  struct Case {
    const char* name;
    // Runs after the buffer has its values, so it can fill them in or set the script.
    std::function<void(TDataEditManager&)> arrange;
    QString message;
    quint8 level;
    const char* firstBad;
  };
  // Validation goes through the fields and the owner's scripts. A group edit skips the check of
  // required fields, so the empty name passes there with level 0.
  const Case cases[] = {
      {"required name missing", [](TDataEditManager&) {}, missingName, 5, "name"},
      {"all filled", [](TDataEditManager& b) { b.GetValueByName("name")->SetText("Kowalski"); },
       QString(), 0, ""},
      {"group edit checks nothing", [](TDataEditManager& b) { b.GroupEdit = true; }, QString(), 0,
       ""},
      {"script warning follows the fields",
       [this](TDataEditManager&) {
         // The script reports level 1 and the missing name level 5, so the result stays 5. The
         // script's text comes after the field messages, separated by one more line break.
         owner.scripts = [](TDataEditManager*, TOptionScriptResult& r) {
           r.success = true;
           r.validationResultType = 1;
           r.validationResult = QStringLiteral("Sprawdź adres");
         };
       },
       missingName + QStringLiteral("<br>Sprawdź adres"), 5, "name"},
      {"script error on a field",
       [this](TDataEditManager&) {
         // The script itself fills the name and marks the city. The message names the city alone,
         // so it must be put together after the scripts have run. The script adds no text of its
         // own.
         owner.scripts = [](TDataEditManager* b, TOptionScriptResult& r) {
           r.success = true;
           b->GetValueByName("name")->SetText("Kowalski");
           b->GetValueByName("city")->SetError(QStringLiteral("nieznane miasto"), 5);
         };
       },
       QStringLiteral("<b>Miasto</b> - nieznane miasto<br>"), 5, "city"},
      {"failed script run blocks the save and keeps what it marked",
       [this](TDataEditManager& b) {
         b.GetValueByName("name")->SetText("Kowalski");
         // The mark on the city has just level 1, but the exception lifts the result to 5.
         // Validate has to catch it: the mark made before the throw stays in the message and the
         // error text follows it.
         owner.scripts = [](TDataEditManager* b, TOptionScriptResult&) {
           b->GetValueByName("city")->SetError(QStringLiteral("nieznane miasto"), 1);
           throw std::runtime_error("serwer nie odpowiada");
         };
       },
       QStringLiteral("<b>Miasto</b> - nieznane miasto<br><br>Nie udało się sprawdzić rekordu: "
                      "serwer nie odpowiada"),
       5, "city"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The owner is shared by all cases, so a script left by the previous one would run again.
    owner.scripts = nullptr;
    definitions.Clear();
    Define("id", &id)->Required = true;
    Define("name", &text)->Required = true;
    Define("city", &text)->Title = QStringLiteral("Miasto");
    // Index 1 is "name", the second field defined above.
    definitions.GetDefinition(1)->Title = QStringLiteral("Nazwa");
    auto buffer = MakeBuffer(false);
    c.arrange(*buffer);
    QString message;
    // Both outputs start with values that cannot be right. If Validate left them alone on a valid
    // record, the checks below would fail instead of passing by luck.
    TDataDstAbs* firstBad = reinterpret_cast<TDataDstAbs*>(1);
    quint8 level = 9;
    EXPECT_EQ(buffer->Validate(message, firstBad, level), c.message.isEmpty());
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(level, c.level);
    EXPECT_EQ(firstBad ? firstBad->GetKey() : QString(), QString::fromUtf8(c.firstBad));
  }
}

// A default goes into an empty value when the record is new, or when the field is required. A text
// already typed in is kept, and a correction result takes no default at all.
TEST_F(EditBufferTest, DefaultsFillEmptyValuesOfNewRecordsAndRequiredOnesOfOthers) {
  Define("date", &text)->DefaultText = QStringLiteral("<?today?>");
  auto* required = Define("kind", &text);
  required->Required = true;
  required->DefaultText = QStringLiteral("A");
  Define("filled", &text)->DefaultText = QStringLiteral("X");
  Define("plain", &text);
  struct Case {
    const char* name;
    bool newRow;
    quint8 adjustState;
    const char* date;
    const char* kind;
  };
  // In an existing record the optional date stays empty while the required kind becomes "A". With
  // adjust state 2 both stay empty, even though the record is new and kind is required.
  const Case cases[] = {
      {"new record", true, 0, "2026-12-12", "A"},
      {"existing record", false, 0, "", "A"},
      {"correction result", true, 2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto buffer = MakeBuffer(c.newRow);
    // The field has a default of "X", but its text is set before the defaults run and must survive
    // them.
    buffer->GetValueByName("filled")->SetText("mine");
    buffer->GetValueByName("date")->SetAdjustStateSilently(c.adjustState);
    buffer->GetValueByName("kind")->SetAdjustStateSilently(c.adjustState);
    buffer->ApplyDefaults();
    EXPECT_EQ(buffer->GetValueByName("date")->GetText(), QString::fromUtf8(c.date));
    EXPECT_EQ(buffer->GetValueByName("kind")->GetText(), QString::fromUtf8(c.kind));
    EXPECT_EQ(buffer->GetValueByName("filled")->GetText(), QStringLiteral("mine"));
    EXPECT_EQ(buffer->GetValueByName("plain")->GetText(), QString());
    // The buffer counts as being edited once defaults were applied, also in the cases where
    // neither default was used.
    EXPECT_TRUE(buffer->IsEditing());
  }
}

// The field has no default text: the 44 comes from the owner's GetConstListId and is found by the
// name of the field.
TEST_F(EditBufferTest, ANewRecordOfAConstantListGetsItsId) {
  Define("id_sys_const_list", &text);
  owner.constListId = 44;
  auto buffer = MakeBuffer(true);
  buffer->ApplyDefaults();
  EXPECT_EQ(buffer->GetValueByName("id_sys_const_list")->GetInt64(), 44);
}

TEST_F(EditBufferTest, OptionalFieldsArePublishedOnlyWhenAsked) {
  Define("name", &text);
  Define("note", &text)->OptionalField = true;
  // No domain means nothing can create a value, so this field is missing from the buffer
  // altogether.
  Define("code", nullptr);
  auto buffer = MakeBuffer(true);
  // The counts are read before "note" is asked for: two values exist, but the optional one is not
  // published yet.
  EXPECT_EQ(buffer->GetValues()->Count(), 2);
  EXPECT_EQ(buffer->GetPublished()->Count(), 1);
  EXPECT_EQ(buffer->GetValueByName("code"), nullptr);
  // Asking by name is what publishes an optional value, so this call changes the buffer.
  TDataDstAbs* note = buffer->GetValueByName("note");
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(buffer->GetPublished()->Contains(note));
  EXPECT_EQ(note->GetEditMap(), buffer->GetValues());
  // Each value carries its own copy of its definition.
  EXPECT_NE(note->GetDefinition(), definitions.FindByName("note"));
  // With a copy per value, one form can change a title or lock a field while the shared list and
  // other buffers stay as they were.
  EXPECT_TRUE(note->OwnsDefinition());
}

TEST_F(EditBufferTest, TheRowIsWrittenAsMembersOfTheRequest) {
  Define("name", &text);
  Define("total", &text)->Calculated = true;
  Define("empty", &text);
  struct Case {
    const char* name;
    qint64 rowId;
    bool skipCalculated;
    const char* members;
  };
  // A member is written for each value that has text, so "empty" is missing from all three. The id
  // is written once the row has one, and row id 0 means a new record. The apostrophe needs no
  // escape in JSON.
  const Case cases[] = {
      {"new row", 0, false, R"("name":"Kowal's","total":"12")"},
      {"existing row", 345, false, R"("id":345,"name":"Kowal's","total":"12")"},
      {"calculated left out", 345, true, R"("id":345,"name":"Kowal's")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto buffer = MakeBuffer(c.rowId == 0);
    buffer->SetRowId(c.rowId);
    buffer->GetValueByName("name")->SetText("Kowal's");
    buffer->GetValueByName("total")->SetText("12");
    EXPECT_EQ(buffer->GetValues()->GetMembersText(c.skipCalculated, true),
              QString::fromUtf8(c.members));
  }
}

// The before-value is present in both passes, but it is written just when the row info says the
// row is a correction.
TEST_F(EditBufferTest, EditedDataHoldsTheIdAsTextAndBeforeOnlyForCorrections) {
  Define("name", &text);
  Define("empty", &text);
  for (quint8 adjust : {0, 1}) {
    SCOPED_TRACE(adjust);
    // The map is filled by hand, like one handed over by a row, and then moved into the buffer.
    auto map = PMake<TDataEditMap>(true);
    TDataDstAbs* name = Loose("name", "Nowak");
    name->GetBeforeValue()->SetText("Nowacki");
    map->Add(name);
    // Declared before the buffer, which gets a plain pointer to it, so it is destroyed after the
    // buffer.
    auto rowInfo = PMake<TRowInfo>();
    rowInfo->SetAdjust(adjust);
    auto buffer = MakeBuffer(false);
    buffer->SetRowInfo(rowInfo.get());
    buffer->LoadEditMap(std::move(map), false);
    std::unique_ptr<TJsonValue> data(buffer->GetValues()->GetEditedDataJson());
    // No row id was set, so the id is 0, and here it is a text, unlike the bare number in the
    // request of a row. With adjust 1 the object also gains "_before" and "_row_info".
    const QString expected =
        adjust == 0
            ? QStringLiteral(R"({"edited_data":{"id":"0","name":"Nowak"}})")
            : QStringLiteral(R"({"edited_data":{"id":"0","name":"Nowak",)"
                             R"("_before":{"name":"Nowacki"},"_row_info":{"adjust":"1"}}})");
    // GetPairJson gives a name with its value, so the braces are needed to make it a whole object.
    EXPECT_EQ(u'{' + data->GetPairJson() + u'}', expected);
  }
}

// The parameters name the option and the row, then give the row itself. If the owner has a parent
// buffer, that buffer's own parameters are nested in the row, one level per parent.
TEST_F(EditBufferTest, ScriptParametersNameTheRecordAndChainToTheParent) {
  Define("name", &text);
  Define("total", &text)->Calculated = true;
  auto parent = MakeBuffer(false);
  parent->OptionId = 7;
  parent->SetRowId(3);
  auto buffer = MakeBuffer(false);
  buffer->SetRowId(345);
  buffer->GetValueByName("name")->SetText("Nowak");
  buffer->GetValueByName("total")->SetText("5");
  TScriptedOwner childOwner;
  childOwner.parent = parent.get();
  buffer->SetOptionManager(&childOwner);
  buffer->GetValueByName("name")->SetText("Nowak");
  QString params;
  buffer->BuildScriptParams(false, nullptr, params);
  // The parent has no texts, so its row holds the id alone. The calculated total is left out of
  // this text, although it was set to "5".
  EXPECT_EQ(params, QStringLiteral(R"("_sys_id_option":"12","_sys_id_row":"345",)"
                                   R"("_sys_row":{"id":345,"name":"Nowak",)"
                                   R"("_parent_edit_row":{"_sys_id_option":"7",)"
                                   R"("_sys_id_row":"3","_sys_row":{"id":3}}})"));
  auto selected = MakeRow(R"({"code":"A1"})");
  // Back to an owner without a parent. The buffer was declared before childOwner and outlives it,
  // so it should not be left pointing at it.
  buffer->SetOptionManager(&owner);
  buffer->GetValueByName("name")->SetText("Nowak");
  buffer->BuildScriptParams(false, selected.get(), params);
  // With a selected row and no parent the calculated total is written. The two closing braces
  // below show that the selected row lies inside "_sys_row", as its last member.
  EXPECT_TRUE(params.contains(QStringLiteral(R"("total":"5")"))) << params.toStdString();
  EXPECT_TRUE(params.endsWith(QStringLiteral(R"("_selected_row":{"code":"A1"}})")))
      << params.toStdString();
}

// A unique number or a stamp must not appear in two records, so the copy starts without those
// values instead of with empty ones.
TEST_F(EditBufferTest, CopyingARecordLeavesOutUniqueAndNotCopiedFields) {
  Define("name", &text);
  Define("number", &text)->Unique = true;
  Define("stamp", &text)->DontCopy = true;
  auto map = PMake<TDataEditMap>(true);
  for (const char* name : {"name", "number", "stamp"}) map->Add(Loose(name, "x"));
  map->SetRowId(9);
  auto buffer = PMake<TDataEditManager>();
  // The second argument asks for a copy; the test of edited data passes false and keeps all its
  // values. The map is moved in, and its row id 9 comes along.
  buffer->LoadEditMap(std::move(map), true);
  EXPECT_EQ(buffer->GetValues()->Count(), 1);
  EXPECT_NE(buffer->GetValues()->FindByName("name"), nullptr);
  EXPECT_EQ(buffer->GetRowId(), 9);
}

TEST_F(EditBufferTest, OnlyPaymentFieldsStayEditableWhenPaymentsOnly) {
  Define("payments", &text);
  Define("name", &text);
  auto buffer = PMake<TDataEditManager>();
  // Set before InitValues, which is why MakeBuffer is not used here: the lock is put on the
  // definitions while the values are made.
  buffer->PaymentsOnly = true;
  buffer->Definitions = &definitions;
  buffer->InitValues(false, false);
  EXPECT_FALSE(buffer->GetValueByName("payments")->GetDefinition()->IsClientNotEdit());
  EXPECT_TRUE(buffer->GetValueByName("name")->GetDefinition()->IsClientNotEdit());
}

TEST_F(EditBufferTest, ACorrectionCopiesEachValueByItsFieldsAdjustBehaviour) {
  // The three domains differ in AdjustKind: 0 is not adjusted, 2 is a correction result, and
  // `text` keeps the class default, which behaves as adjusted. They count just in the cases with
  // behaviour 0.
  TClassDomain<TStringData> unadjusted;
  unadjusted.AdjustKind = 0;
  TClassDomain<TStringData> result;
  result.AdjustKind = 2;
  struct Case {
    const char* name;
    int mode;
    quint8 behaviour;
    TDomainDstAbs* domain;
    const char* copy;
    const char* before;
  };
  // Mode 2 is a correction, and there the behaviour of the field decides. Behaviour 1 leaves the
  // value empty, 2 copies the text, 3 copies it and keeps it as the before-image, 4 keeps the
  // before-image alone, and 0 leaves the choice to the domain. In mode 0 the behaviour is not
  // used: the last case has 1 and is still copied.
  const Case cases[] = {
      {"never copied", 2, 1, &text, "", ""},
      {"copied as it is", 2, 2, &text, "Nowak", ""},
      {"copied beside its before-image", 2, 3, &text, "Nowak", "Nowak"},
      {"a correction result keeps the before-image only", 2, 4, &text, "", "Nowak"},
      {"by the domain: not adjusted", 2, 0, &unadjusted, "Nowak", ""},
      {"by the domain: adjusted", 2, 0, &text, "Nowak", "Nowak"},
      {"by the domain: a correction result", 2, 0, &result, "", "Nowak"},
      {"outside a correction the value is copied", 0, 1, &text, "Nowak", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    definitions.Clear();
    Define("name", c.domain)->AdjustBehaviour = c.behaviour;
    Define("number", &text)->Unique = true;
    Define("stamp", &text)->DontCopy = true;
    auto map = PMake<TDataEditMap>(true);
    map->Add(Loose("name", "Nowak"));
    map->Add(Loose("number", "FV/1"));
    map->Add(Loose("stamp", "x"));
    auto buffer = PMake<TDataEditManager>();
    buffer->SetOptionManager(&owner);
    buffer->MergeEditMap(std::move(map), c.mode);
    // One value in each case: the unique and the not-copied field are dropped, while "never
    // copied" still yields a value, just without text.
    ASSERT_EQ(buffer->GetValues()->Count(), 1);
    TDataDstAbs* copy = buffer->GetValues()->FindByName("name");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetText(), QString::fromUtf8(c.copy));
    // GetBeforeValue gives an object even for a value that had none, as the edited data test
    // relies on, so its presence is asked for first.
    EXPECT_EQ(copy->HasBeforeValue() ? copy->GetBeforeValue()->GetText() : QString(),
              QString::fromUtf8(c.before));
    EXPECT_EQ(copy->GetEditMap(), buffer->GetValues());
    EXPECT_TRUE(copy->OwnsDefinition());
  }
}

// A filter form edits copies of its values: a date range's copy holds the period as its text,
// which its editor shows, beside the same row.
TEST_F(EditBufferTest, ACopiedDateRangeHoldsItsPeriodTextAndRow) {
  // Declared before the definitions that point to it are used; the value class here is a whole
  // table whose rows are date ranges.
  TClassDomain<TDateTimeRangeTable> ranges;
  Define("doc_date", &ranges);
  auto source = PMake<TDateTimeRangeTable>();
  source->SetKey(QStringLiteral("doc_date"));
  source->SetDefinition(definitions.FindByName("doc_date"));
  const QString period = QStringLiteral(
      R"({"id_sys_const_fk-date_period_type":"132","id_sys_const_fk-date_time_grain_type":"133",)"
      R"("first_date":"2025-11-01","second_date":"2025-11-30"})");
  // Setting the text parses the JSON and makes the range row from it.
  source->SetText(period);
  ASSERT_NE(source->GetRange(0), nullptr);
  // This setting is not part of the period text. A copy made from the text alone would lose it, so
  // the check at the end shows that the row is copied too.
  source->GetRange(0)->DateWorkMode = 3;
  auto buffer = PMake<TDataEditManager>();
  buffer->AddValueCopy(source.get(), 0);
  auto* copy = dynamic_cast<TDateTimeRangeTable*>(buffer->GetValues()->FindByName("doc_date"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetText(), period);
  // The text and the row are both carried over, and together they must not produce two rows.
  ASSERT_EQ(copy->GetRowCount(), 1);
  EXPECT_EQ(copy->GetRange(0)->FirstDate, source->GetRange(0)->FirstDate);
  EXPECT_EQ(copy->GetRange(0)->SecondDate, source->GetRange(0)->SecondDate);
  EXPECT_EQ(int(copy->GetRange(0)->PeriodType), int(source->GetRange(0)->PeriodType));
  EXPECT_EQ(copy->GetRange(0)->DateWorkMode, 3);
}

// The option managers' side of option and table values.
class TStandInSubManager : public IValueManager {
public:
  // Appears as the option id of the child rows in the script parameters.
  qint64 GetSubOptionId() override { return 77; }
  // Null means that no row is being entered in the sub-option's window.
  TDataEditManager* GetCurrentEditBuffer() override { return open; }
  TDataBaseModelDst* GetModel() override { return model; }
  void AddRowFromUniversalRow(TUniversalRow* row) override {
    rows.append(row->GetRow() ? row->GetRow()->GetJson() : QString());
  }
  void Refresh() override { ++refreshes; }
  int refreshes = 0;
  TDataEditManager* open = nullptr;
  TDataBaseModelDst* model = nullptr;
  QStringList rows;
};

class TStandInManagers : public IValueManagers {
public:
  // Just the value called "positions" has a manager. Null for the others tells the buffer that
  // they are not sub-options.
  IValueManager* GetManager(TDataDstAbs* value) override {
    return value->GetKey() == QLatin1String("positions") ? &positions : nullptr;
  }
  // Records each value offered, with a remark when it comes without an owner, so one list checks
  // both.
  void LinkToMaster(TDataDstAbs* value, IEditBufferOwner* owner) override {
    linked.append(value->GetKey() + (owner ? QString() : QStringLiteral(" without owner")));
  }
  TStandInSubManager positions;
  QStringList linked;
};

// Grid data of every row of the table.
class TEveryRow : public ITableGridData {
public:
  // Adds the rows in index order, which fixes the order of "_rows" in the expected text.
  std::unique_ptr<TGridDataAbs> CreateGridData(TTableDst* table) override {
    auto grid = PMake<TGridData>();
    grid->SetTable(table);
    for (int i = 0; i < table->Count(); ++i) grid->AddRow(table->GetRowByIndex(i));
    return grid;
  }
};

TEST_F(EditBufferTest, ScriptsGetTheRowsOfTheRecordsSubOptions) {
  TStandInManagers managers;
  // Installed before MakeBuffer, because values are offered to the managers while InitValues makes
  // them.
  standIns.Install<IValueManagers>(&managers);
  TEveryRow everyRow;
  standIns.Install<ITableGridData>(&everyRow);
  Define("name", &text);
  Define("positions", &text);
  auto buffer = MakeBuffer(false);
  buffer->SetRowId(345);
  EXPECT_EQ(managers.linked, QStringList({"name", "positions"})) << "every value made is offered";

  QString params;
  buffer->BuildScriptParams(true, nullptr, params);
  EXPECT_FALSE(params.contains(QStringLiteral("_row_child_data"))) << "no rows, no member";

  // The row being entered in the sub-option's window, then the rows its grid shows.
  auto open = PMake<TDataEditManager>();
  open->Definitions = &definitions;
  // A new row, so no id is written for it in the child data.
  open->InitValues(true, false);
  open->GetValueByName("name")->SetText("pozycja \"1\"");
  managers.positions.open = open.get();
  auto table = PMake<TTableDst>();
  TJsonParser::Parse(QStringLiteral(R"({"5":{"id":5,"name":"druga"}})"), table.get());
  TDataBaseModelDst model(nullptr);
  model.SetTable(table.get(), false, false);
  managers.positions.model = &model;
  buffer->BuildScriptParams(true, nullptr, params);
  // The row being entered comes first, without an id, then row 5 from the grid. The option id 77
  // is a bare number here, while the buffer's own option id is a text. The quotes in the name are
  // escaped.
  EXPECT_TRUE(params.endsWith(QStringLiteral(R"(,"_row_child_data":[{"_sys_id_option":77,)"
                                             R"("_rows":[{"name":"pozycja \"1\""},)"
                                             R"({"id":5,"name":"druga"}]}])")))
      << params.toStdString();
  // The first argument switches the child rows on: the same buffer with the same rows leaves them
  // out when it is false.
  buffer->BuildScriptParams(false, nullptr, params);
  EXPECT_FALSE(params.contains(QStringLiteral("_row_child_data")));
}

// Two duties of a buffer towards others: reading the sub-option's rows again for a correction, and
// telling the parent of a change when NotifyParent is set.
TEST_F(EditBufferTest, ACorrectionReadsTheSubOptionRowsAgainAndChangesReachTheParent) {
  TStandInManagers managers;
  standIns.Install<IValueManagers>(&managers);
  Define("name", &text);
  Define("positions", &text);
  auto buffer = MakeBuffer(false);
  auto table = PMake<TTableDst>();
  TDataBaseModelDst model(nullptr);
  model.SetTable(table.get(), false, false);
  managers.positions.model = &model;
  buffer->RefreshCorrectionTables();
  // The refresh sets the order of the table and marks the system filter as changed before the rows
  // are read again, once. The value "name" has no manager and is passed over.
  EXPECT_EQ(table->GetOrderText(), QStringLiteral("-kor"));
  EXPECT_TRUE(model.GetSystemFilter()->IsDirty());
  EXPECT_EQ(managers.positions.refreshes, 1);

  for (bool notify : {false, true}) {
    SCOPED_TRACE(notify);
    // Reset per pass, so the count belongs to this change alone.
    owner.parentNotices = 0;
    buffer->NotifyParent = notify;
    TDataDstAbs* name = buffer->GetValueByName("name");
    // A different text in each pass, so that there is a real change both times.
    name->SetText(notify ? "Nowak" : "Kowal");
    // The value tells its map after every change of its text.
    buffer->GetValues()->ValueChanged(name);
    EXPECT_EQ(owner.parentNotices, notify ? 1 : 0);
  }
  QString expanded;
  buffer->ExpandText(QStringLiteral("<?today?>"), expanded);
  EXPECT_EQ(expanded, QStringLiteral("2026-12-12"));
}

// A definition field (a document type) refers to a row whose control table shapes the form.
class DefinitionFieldTest : public EditBufferTest {
protected:
  class TRows : public TCacheLayoutTableAbs {
  public:
    // Notes the request as option/row, for example "900/3", and returns null for a row that does
    // not exist. The row stays owned by the map.
    TTableRowDstAbs* GetRow(qint64 rowId, qint64 optionId) override {
      asked.append(QStringLiteral("%1/%2").arg(optionId).arg(rowId));
      auto found = rows.find(rowId);
      return found == rows.end() ? nullptr : found->second.get();
    }
    std::map<qint64, std::unique_ptr<TTableRowDst>> rows;
    QStringList asked;
  };
  class TFormOwner : public TScriptedOwner {
  public:
    // Null until SetUp points it at the rows, which makes this owner the source of document type
    // rows.
    TCacheLayoutTableAbs* GetLayoutCache() override { return cache; }
    TCacheLayoutTableAbs* cache = nullptr;
  };
  // The choose windows: each field has its own look-up action, so the action names the field.
  class TChooser : public IChooseWindows {
  public:
    // An answer of 0 means the window was closed without a choice: the result is false and the row
    // id is 0.
    bool ChooseRow(qint64 actionId, qint64, qint64& rowId) override {
      asked.append(actionId == 61 ? QStringLiteral("kind") : QStringLiteral("name"));
      rowId = answer;
      return answer != 0;
    }
    QStringList asked;
    qint64 answer = 0;
  };

  void SetUp() override {
    EditBufferTest::SetUp();
    TTestDataBase* db = MakeDataBase();
    // Links look-up actions to options. The field "kind" uses action 61, which belongs to option
    // 900, so its row 3 is asked for as "900/3".
    db->Actions = PMake<TSysActionDstTable>();
    TJsonParser::Parse(
        QStringLiteral(
            R"({"61":{"id":61,"id_sys_option":900},"62":{"id":62,"id_sys_option":901}})"),
        db->Actions.get());
    kind = Define("kind", &references);
    kind->DefinitionField = true;
    kind->LookupActionId = 61;
    Define("name", &references)->LookupActionId = 62;
    discount = PMake<TFieldDst>();
    discount->GetFieldDefinition()->Name = QStringLiteral("discount");
    discount->GetFieldDefinition()->Domain = &text;
    // Optional, so the discount stays off the form until the control table of a document type adds
    // it.
    Define("discount", &text)->OptionalField = true;
    formOwner.cache = &rows;
    standIns.Install<IChooseWindows>(&chooser);
  }
  // The document type's row: its table of edit-form controls adds the discount and removes
  // the name.
  void AddKindRow(qint64 id) {
    auto row = PMake<TTableRowDst>();
    row->SetKind(TJsonKind::jkObject);
    auto* definition = PNew<TDataDefinition>();
    definition->Name = QStringLiteral("controls");
    definition->TableDomainId = TTableDomainType::EditFormControl();
    auto* controls = PNew<TEditFormControlTable>();
    controls->SetKey(QStringLiteral("controls"));
    controls->SetDefinition(definition);
    // The definition was made for this table alone, so the table is told to own it.
    controls->SetOwnsDefinition(true);
    // Besides adding the field, this control overrides its title, makes it required and gives it a
    // default. The tests check all three on the buffer's value.
    auto* add = PNew<TEditFormControlData>();
    add->Field = discount.get();
    add->EditFieldAction = static_cast<qint32>(TEditFieldActionType::Add());
    add->Title = QStringLiteral("Rabat");
    add->Required = true;
    add->Default = QStringLiteral("5");
    controls->AddRow(add, 0);
    auto* remove = PNew<TEditFormControlData>();
    remove->Field = name.get();
    remove->EditFieldAction = static_cast<qint32>(TEditFieldActionType::Delete());
    controls->AddRow(remove, 0);
    // Attached once both controls are in it; the buffer later finds the table through the row.
    controls->AttachToRow(row.get(), nullptr);
    rows.rows[id] = std::move(row);
  }
  std::unique_ptr<TDataEditManager> MakeFormBuffer(bool newRow) {
    auto buffer = MakeBuffer(newRow);
    // MakeBuffer sets the plain owner, and this replaces it with the one that has a layout cache.
    // The values exist by then, but the document type is not looked up before the queue runs.
    buffer->SetOptionManager(&formOwner);
    return buffer;
  }
  // Sorted, so the checks do not depend on the order in which controls are applied.
  QStringList Published(TDataEditManager* buffer) {
    QStringList names;
    for (int i = 0; i < buffer->GetPublished()->Count(); ++i)
      names.append(buffer->GetPublished()->GetValue(i)->GetKey());
    names.sort();
    return names;
  }

  TDataDefinition* kind = nullptr;
  std::unique_ptr<TFieldDst> discount;
  std::unique_ptr<TFieldDst> name = [] {
    auto field = PMake<TFieldDst>();
    field->GetFieldDefinition()->Name = QStringLiteral("name");
    return field;
  }();
  TRows rows;
  TIDFKDomain references;
  TFormOwner formOwner;
  TChooser chooser;
};

// Follows one choice: the text "3" puts the field in the change queue, the queue reads row 900/3
// once, and its controls add the discount and take the name off the form.
TEST_F(DefinitionFieldTest, TheChosenDocumentTypeShapesTheForm) {
  AddKindRow(3);
  auto buffer = MakeFormBuffer(true);
  buffer->GetValueByName("kind")->SetText("3");
  // Setting the text does no more than queue the field. The form changes in ProcessChangeQueue.
  ASSERT_EQ(buffer->GetChangeQueue()->Count(), 1);
  EXPECT_TRUE(buffer->ProcessChangeQueue());
  EXPECT_EQ(rows.asked, QStringList({"900/3"}));
  EXPECT_EQ(Published(buffer.get()), QStringList({"discount", "kind"}));
  TDataDstAbs* added = buffer->GetValueByName("discount");
  EXPECT_EQ(added->GetDefinition()->Title, QStringLiteral("Rabat"));
  EXPECT_TRUE(added->GetDefinition()->Required);
  EXPECT_EQ(added->GetText(), QStringLiteral("5")) << "a new record takes the form's default";
  EXPECT_NE(buffer->GetValues()->FindByName("name"), nullptr) << "removed from the form only";
  EXPECT_EQ(buffer->GetChangeQueue()->Count(), 0);
  EXPECT_TRUE(chooser.asked.isEmpty());
}

// ProcessChangeQueue returns false in one case: a new record whose required type was not chosen.
// An optional type left empty lets the form open unchanged.
TEST_F(DefinitionFieldTest, AnEmptyTypeOfANewRecordIsAskedForFirst) {
  AddKindRow(3);
  struct Case {
    const char* name;
    bool newRow;
    bool required;
    qint64 answer;
    bool result;
    QStringList asked;
    QStringList published;
  };
  // In the last case the window would answer 3, but an existing record is not asked, so the form
  // keeps kind and name.
  const Case cases[] = {
      {"chosen", true, true, 3, true, {"kind"}, {"discount", "kind"}},
      {"required and not chosen", true, true, 0, false, {"kind"}, {"kind", "name"}},
      {"optional and not chosen", true, false, 0, true, {"kind"}, {"kind", "name"}},
      {"an existing record is not asked", false, true, 3, true, {}, {"kind", "name"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the buffer is made, as its values take copies of the definitions.
    kind->Required = c.required;
    chooser.asked.clear();
    chooser.answer = c.answer;
    auto buffer = MakeFormBuffer(c.newRow);
    EXPECT_EQ(buffer->ProcessChangeQueue(), c.result);
    EXPECT_EQ(chooser.asked, c.asked);
    EXPECT_EQ(Published(buffer.get()), c.published);
  }
}

// Before the first run of the queue a change waits; after it a change takes effect at once. The
// switch from 4 to 3 therefore rebuilds the form without a second call of ProcessChangeQueue.
TEST_F(DefinitionFieldTest, ATypeChangedAfterwardsRebuildsTheForm) {
  AddKindRow(3);
  auto buffer = MakeFormBuffer(true);
  int rebuilds = 0;
  buffer->OnRebuild = [&rebuilds] { ++rebuilds; };
  // The value tells its map of every change of its text.
  TDataDstAbs* type = buffer->GetValueByName("kind");
  // Row 4 is not in the cache, so the lookup gives null and the form keeps its usual fields.
  type->SetText("4");
  buffer->GetValues()->ValueChanged(type);
  EXPECT_EQ(rebuilds, 0) << "before the queue runs a change only waits";
  EXPECT_TRUE(buffer->ProcessChangeQueue());
  EXPECT_EQ(Published(buffer.get()), QStringList({"kind", "name"})) << "type 4 has no row";
  type->SetText("3");
  buffer->GetValues()->ValueChanged(type);
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(Published(buffer.get()), QStringList({"discount", "kind"}));
}

// A value is asked for when three things hold: the record is new, the buffer is writable and the
// text is empty. Each further case breaks one of them.
TEST_F(DefinitionFieldTest, TheAskQueueAsksOnlyForEmptyValuesOfNewWritableRecords) {
  struct Case {
    const char* name;
    bool newRow;
    bool readOnly;
    const char* text;
    QStringList asked;
  };
  const Case cases[] = {
      {"new and empty", true, false, "", {"name"}},
      {"filled", true, false, "7", {}},
      {"existing", false, false, "", {}},
      {"read only", true, true, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chooser.asked.clear();
    auto buffer = MakeFormBuffer(c.newRow);
    buffer->ReadOnly = c.readOnly;
    buffer->GetValueByName("name")->SetText(QString::fromUtf8(c.text));
    buffer->GetAskQueue()->Add(buffer->GetValueByName("name"));
    buffer->ProcessAskQueue();
    EXPECT_EQ(chooser.asked, c.asked);
    // The queue is emptied even when nothing was asked, so a skipped value does not come up again
    // later.
    EXPECT_EQ(buffer->GetAskQueue()->Count(), 0);
  }
}

// Cached script answers may read the system parameters: editing one forgets them all.
class AfterEditTest : public DescriptorTest {
protected:
  // The options and fields are added before Load, which builds the descriptor from them.
  void SetUp() override {
    DescriptorTest::SetUp();
    AddOption(14, QStringLiteral("sys_script"), 31, 376);
    AddField(1401, 14, QStringLiteral("script_name"));
    // Validation asks for the option's scripts.
    AddOption(16, QStringLiteral("sys_option_script"));
    AddField(1601, 16, QStringLiteral("id_sys_option"));
    Load();
    // The answer has to be ready before GetSysScript, which reads script 1 from it.
    Answer(QStringLiteral(R"({"1":{"id":1,"script_name":"czy_wolno"}})"));
    ASSERT_NE(descriptor->GetSysScript(1), nullptr);
    // The result cache is static and outlives a test, so it is cleared here and in TearDown.
    // Otherwise a result left by another test would spoil the counts.
    TScriptRequests::ClearResultCache();
  }
  void TearDown() override {
    TScriptRequests::ClearResultCache();
    DescriptorTest::TearDown();
  }
};

TEST_F(AfterEditTest, CheckingAnEditedSystemParameterEmptiesTheScriptResultCache) {
  const struct {
    qint64 optionId;
    int cachedAfter;
  } cases[] = {{TSysOptionDstTable::GetSysParamTableId(), 0}, {12, 1}};
  // Validating a buffer of the system parameter option drops the cached results, 1 to 0, while
  // option 12 leaves the count at 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.optionId);
    Answer(QStringLiteral(R"({"success":1,"result":1})"));
    // Fills the cache with one result, which the next line makes sure of; without it the count of
    // 0 below would prove nothing.
    EXPECT_TRUE(TScriptRequests::EvaluateCondition(false, QString(), 1));
    ASSERT_EQ(TScriptRequests::CachedResultCount(), 1);
    auto option = PMake<TSysOptionDst>();
    option->SetRowId(c.optionId);
    auto buffer = PMake<TDataEditManager>();
    buffer->SetSysOption(option.get());
    QString message;
    TDataDstAbs* firstBad = nullptr;
    quint8 level = 0;
    // Replaces the previous answer, because Validate asks for the option's scripts and is to find
    // none.
    Answer(QStringLiteral("{}"));
    // The outcome does not matter here. Validate is called for its effect on the cache.
    buffer->Validate(message, firstBad, level);
    EXPECT_EQ(TScriptRequests::CachedResultCount(), c.cachedAfter);
    TScriptRequests::ClearResultCache();
  }
}

}  // namespace
