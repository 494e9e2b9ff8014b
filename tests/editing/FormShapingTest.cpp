// How the edit buffer follows its form: tab sheets, nested panels and control rows publish,
// re-title and remove fields; a definition field's row selects further control rows, and its
// change rebuilds the form; values are asked for before the form shows.
#include <gtest/gtest.h>

#include "EditingTestSupport.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/LayoutTablesBase.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/SysTables.h"
#include "editing/ControlAreas.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/TextValues.h"
#include "foundation/JsonParser.h"
#include "support/ScriptedDialogs.h"

namespace {

// The option the buffer edits. The dictionary also declares option 5001, which exists only so that
// a field can belong to some other option.
constexpr qint64 DocumentOption = 5000;

// Ids the control rows refer to. ForeignField is in the dictionary but under option 5001, and
// UnknownField has no dictionary row at all, so a control row naming either has nothing to add to
// this form.
enum : qint64 {
  NameField = 501,
  NumberField = 502,
  TypeField = 503,
  NotesField = 504,
  ExtraField = 505,
  ForeignField = 506,
  UnknownField = 599,
};

// Rows that select form changes, by id; every look-up is counted.
class TDefinitionRows : public TCacheLayoutTableAbs {
public:
  // Counts before searching, so a miss counts as well. An unknown id gives null, and a found row
  // stays owned by the map; the second argument plays no part.
  TTableRowDstAbs* GetRow(qint64 rowId, qint64) override {
    ++Asked;
    const auto found = Rows.find(rowId);
    return found == Rows.end() ? nullptr : found->second.get();
  }
  // Owns the rows that GetRow lends out. Storing a row under an id already present frees the
  // earlier one.
  std::map<qint64, std::unique_ptr<TTableRowDst>> Rows;
  int Asked = 0;
};

// Lends the buffer the fixture's definition rows and counts its rebuild notices. The cache is null
// until SetUp points it at the rows.
class TShapedOwner : public IEditBufferOwner {
public:
  TCacheLayoutTableAbs* GetLayoutCache() override { return cache; }
  void MarkRebuilding() override { ++rebuilding; }
  TCacheLayoutTableAbs* cache = nullptr;
  int rebuilding = 0;
};

// Answers every choice with the preset pick and logs what was asked as "action/list", for example
// "31/0". A pick of 0 plays a user who chose nothing: rowId becomes 0 and the result is false.
class TChooser : public IChooseWindows {
public:
  bool ChooseRow(qint64 actionId, qint64 constListId, qint64& rowId) override {
    asked << QStringLiteral("%1/%2").arg(actionId).arg(constListId);
    rowId = pick;
    return pick != 0;
  }
  // Turns up in the log when a constant is asked for: list 12 is logged as "1010/12".
  qint64 ConstItemActionId() override { return 1010; }
  QStringList asked;
  qint64 pick = 0;
};

// Keys number the rows from 1 in order of adding, because the count is taken before the row joins
// the list. The returned pointer is for further settings; the list holds the row.
TComponentLayoutData* AddComponent(TJsonValue* list, TWindowComponentKind kind,
                                   const QString& name = QString(), qint64 field = 0) {
  auto* row = PNew<TComponentLayoutData>();
  row->SetKey(QString::number(list->Count() + 1));
  row->WindowComponent = kind;
  row->Name = name;
  row->IdSysField = field;
  list->AddChild(row);
  return row;
}

// An array member of the row, made on first request.
TJsonValue* Members(TJsonValue* row, const char* key) {
  // A second request for the same key must give the same list, otherwise the row would hold two
  // members with one name.
  if (TJsonValue* found = row->FindChild(QLatin1String(key))) return found;
  auto* list = PNew<TJsonValue>();
  list->SetKey(QLatin1String(key));
  list->SetKind(TJsonKind::jkArray);
  row->AddChild(list);
  return list;
}

// Numbers its sheets the way AddComponent does. An optional sheet keeps its fields unpublished
// until a control row switches it on.
TTabsheetLayoutData* AddSheet(TJsonValue* list, const QString& name, bool optional = false) {
  auto* sheet = PNew<TTabsheetLayoutData>();
  sheet->SetKey(QString::number(list->Count() + 1));
  sheet->Name = name;
  sheet->Optional = optional;
  list->AddChild(sheet);
  return sheet;
}

// One control row in short form. The tests fill it by position, so the member order matters:
// {Field, Add, NumberField, "", "Numer"} leaves the name empty and takes the default for required.
struct TControl {
  TWindowComponentKind kind;
  qint64 action;
  qint64 field = 0;
  const char* name = "";
  const char* title = "";
  bool required = false;
};

// Builds the table under the same key whether it hangs on the form itself or on a definition row,
// so both sources of control rows look alike to the buffer. Titles are read as UTF-8, component
// names as Latin-1.
TEditFormControlTable* ControlTable(const QList<TControl>& controls) {
  auto* table = PNew<TEditFormControlTable>();
  table->SetKey(QStringLiteral("edit_change"));
  table->SetKind(TJsonKind::jkArray);
  for (const TControl& c : controls) {
    auto* row = PNew<TEditFormControlData>();
    row->SetKey(QString::number(table->Count() + 1));
    row->WindowComponent = c.kind;
    row->EditFieldAction = static_cast<qint32>(c.action);
    row->IdSysField = c.field;
    row->CompName = QLatin1String(c.name);
    row->Title = QString::fromUtf8(c.title);
    row->Required = c.required;
    table->AddRow(row, 0);
  }
  return table;
}

constexpr auto Field = TWindowComponentKind::wcField;
// Serves twice: as the kind of the page control component in MakeForm, and in control rows, where
// the name given is that of a single tab sheet.
constexpr auto Sheet = TWindowComponentKind::wcPages;
constexpr auto Panel = TWindowComponentKind::wcArea;
constexpr qint64 Add = TControlAreaAndTabSheet::ActionAdd;
constexpr qint64 Delete = TControlAreaAndTabSheet::ActionDelete;

class FormShapingTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    standIns.Install<IChooseWindows>(&chooser);
    db = MakeDataBase();
    // Only id_type is a definition field, so only its value selects control rows from the
    // dictionary's fields. The optional flag on notes and extra matches their optional panel and
    // sheet.
    db->LoadDictionary(
        QStringLiteral(R"({"5000":{"id":5000},"5001":{"id":5001}})"),
        JsonObjectOf(
            {FieldRowJson(NameField, DocumentOption, QStringLiteral("name"), QStringLiteral("1")),
             FieldRowJson(NumberField, DocumentOption, QStringLiteral("number"),
                          QStringLiteral("1")),
             FieldRowJson(TypeField, DocumentOption, QStringLiteral("id_type"), QStringLiteral("8"),
                          QStringLiteral(R"("definition_field":1)")),
             FieldRowJson(NotesField, DocumentOption, QStringLiteral("notes"), QStringLiteral("1"),
                          QStringLiteral(R"("optional_field":1)")),
             FieldRowJson(ExtraField, DocumentOption, QStringLiteral("extra"), QStringLiteral("1"),
                          QStringLiteral(R"("optional_field":1)")),
             FieldRowJson(ForeignField, 5001, QStringLiteral("foreign"), QStringLiteral("1"))}));
    // Copies go into the fixture's own list, so a test may alter a definition, as the last one
    // does with id_type, without touching the database's. The list holds fields of option 5000
    // only, which keeps "foreign" out.
    for (TDataDefinition* definition : *db->GetSysOption(DocumentOption)->GetDefinitions())
      definitions.AddDefinition(definition->CopyTo());
    owner.cache = &rows;
    MakeForm();
  }
  void TearDown() override {
    // The buffer goes first because it was handed a plain pointer to the form, and both go before
    // the base class takes down its part.
    buffer.reset();
    form.reset();
    DataModelTest::TearDown();
  }

  // Sheet "main": name, id_type, panel "details" (optional: notes) and a page control whose
  // sheet "inner" holds another panel "details"; sheet "extra" (optional): extra.
  void MakeForm() {
    form = PMake<TSysFormEditDst>();
    form->SetKind(TJsonKind::jkObject);
    TJsonValue* sheets = Members(form.get(), "tabsheets");
    TJsonValue* main = Members(AddSheet(sheets, QStringLiteral("main")), "components");
    AddComponent(main, Field, QString(), NameField);
    AddComponent(main, Field, QString(), TypeField);
    // The two panels share a name on purpose: a control row naming "details" must reach both, at
    // either depth. Since the name cannot tell them apart, the fixture keeps a pointer to each.
    TComponentLayoutData* details = AddComponent(main, Panel, QStringLiteral("details"));
    details->Optional = true;
    AddComponent(Members(details, "components"), Field, QString(), NotesField);
    TComponentLayoutData* pages = AddComponent(main, Sheet, QStringLiteral("pages"));
    TJsonValue* inner =
        Members(AddSheet(Members(pages, "tabsheets"), QStringLiteral("inner")), "components");
    // Holds no fields, so whether a control row reached it shows only in its OptionalState, not in
    // the published names.
    innerDetails = AddComponent(inner, Panel, QStringLiteral("details"));
    innerDetails->Optional = true;
    extraSheet = AddSheet(sheets, QStringLiteral("extra"), true);
    AddComponent(Members(extraSheet, "components"), Field, QString(), ExtraField);
    outerDetails = details;
  }

  // A row that selects the controls, and optionally refers on to another definition row.
  void DefinitionRow(qint64 id, const QList<TControl>& controls, qint64 next = 0) {
    // With a next id the row also carries an "id_next" value whose definition is marked as a
    // definition field. That is what leads the buffer on from one row to another, so rows 7 and 8
    // can form a chain or a loop.
    auto row = PMake<TTableRowDst>();
    row->SetKind(TJsonKind::jkObject);
    row->AddChild(ControlTable(controls));
    if (next != 0) {
      auto* definition = PNew<TDataDefinition>();
      definition->Name = QStringLiteral("id_next");
      definition->DefinitionField = true;
      auto* reference = AddValue<TIntegerData>(row.get(), QStringLiteral("id_next"));
      reference->SetDefinition(definition);
      // This definition sits in no definition list, so the value itself has to free it.
      reference->SetOwnsDefinition(true);
      reference->SetInt64(next);
    }
    rows.Rows[id] = std::move(row);
  }

  // Replaces any earlier buffer. Option and definitions are set before InitValues, which makes the
  // values from them. The rebuild counter is not reset here, so it runs on across calls within one
  // test.
  TDataEditManager* MakeBuffer(bool newRow = false) {
    buffer = PMake<TDataEditManager>();
    buffer->SetOptionManager(&owner);
    buffer->OptionId = DocumentOption;
    buffer->Definitions = &definitions;
    buffer->InitValues(newRow, false);
    buffer->MarkEditing(true);
    buffer->OnRebuild = [this] { ++rebuilds; };
    return buffer.get();
  }

  // The option's own fields; the built-in ones ("id", "_sys_row_status") always stand.
  QStringList Published() const {
    QStringList names;
    for (int i = 0; i < buffer->GetPublished()->Count(); ++i) {
      const QString name = buffer->GetPublished()->GetValue(i)->GetKey();
      if (name != QLatin1String("id") && !name.startsWith(u'_')) names << name;
    }
    // Sorting frees the comparisons from the order of publishing; expected lists must therefore be
    // written alphabetically.
    names.sort();
    return names;
  }
  // Searches all values, not just the published ones, so a field taken off the form can still be
  // read. The callers use the result unchecked and must name a field that exists.
  TDataDstAbs* Value(const char* name) const {
    return buffer->GetValues()->FindByName(QLatin1String(name));
  }

  TTestDataBase* db = nullptr;
  TDataDefinitionList definitions;
  TDefinitionRows rows;
  TShapedOwner owner;
  TChooser chooser;
  std::unique_ptr<TSysFormEditDst> form;
  // These three point into the form and are valid only as long as it lives.
  TComponentLayoutData* outerDetails = nullptr;
  TComponentLayoutData* innerDetails = nullptr;
  TTabsheetLayoutData* extraSheet = nullptr;
  std::unique_ptr<TDataEditManager> buffer;
  int rebuilds = 0;
};

TEST_F(FormShapingTest, ControlRowsAndDefinitionRowsShapeTheForm) {
  // Row 7 mixes rows that work with rows that must change nothing. After it "main" is still there,
  // as id_type and notes stay published, and the unknown field, the foreign field and the missing
  // sheet leave no trace in the published names.
  DefinitionRow(7, {{Panel, Add, 0, "details"},
                    {Sheet, Add, 0, "extra"},
                    {Sheet, Delete, 0, "main"},
                    {Field, Delete, NameField},
                    {Field, Add, NumberField, "", "Numer dokumentu", true},
                    {Field, Add, UnknownField, "", "Nic"},
                    {Field, Add, ForeignField, "", "Obca"},
                    {Sheet, Add, 0, "missing"}});
  // Row 8 says nothing of "name" or "extra". After switching to it "name" is back and "extra" is
  // gone, which shows that the form starts afresh and does not pile row 8 on top of row 7.
  DefinitionRow(8, {{Panel, Delete, 0, "details"}});
  form->AddChild(ControlTable({{Field, Add, NumberField, "", "Numer"}}));
  MakeBuffer();
  buffer->OwnershipMode = 1;
  // Set before the form arrives, so that the text has to survive both the field's removal by row 7
  // and the later rebuild.
  Value("name")->SetText(QStringLiteral("Kowalski"));

  // The steps share one buffer and run in order, each starting from what the one before left. The
  // rebuild count is a running total: 0, 0, 0, 1, 1.
  const struct {
    const char* step;
    std::function<void()> act;
    QStringList published;
    // 0 is a panel no control row has touched, 2 one that was added, 1 one that was deleted.
    quint8 outerState, innerState;
    bool extraOn;
    int rebuilds;
  } steps[] = {
      {"the form publishes its visible fields and applies its own control rows",
       [&] { buffer->SetEditForm(form.get()); },
       {"id_type", "name", "number"},
       0,
       0,
       false,
       0},
      {"a definition field changed before the queue ran only waits",
       [&] { Value("id_type")->SetText(QStringLiteral("7")); },
       {"id_type", "name", "number"},
       0,
       0,
       false,
       0},
      {"the queue applies its row: both panels of the name, the sheet, the removed field",
       [&] { EXPECT_TRUE(buffer->ProcessChangeQueue()); },
       {"extra", "id_type", "notes", "number"},
       2,
       2,
       true,
       0},
      {"a changed definition field rebuilds the form from its new row",
       [&] { Value("id_type")->SetText(QStringLiteral("8")); },
       {"id_type", "name", "number"},
       1,
       1,
       false,
       1},
      {"an emptied definition field leaves the form as it is",
       [&] { Value("id_type")->SetText(QString()); },
       {"id_type", "name", "number"},
       1,
       1,
       false,
       1},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(Published(), s.published) << s.step;
    EXPECT_EQ(outerDetails->OptionalState, s.outerState) << s.step;
    EXPECT_EQ(innerDetails->OptionalState, s.innerState) << s.step;
    EXPECT_EQ(extraSheet->SwitchedOn, s.extraOn) << s.step;
    EXPECT_EQ(rebuilds, s.rebuilds) << s.step;
  }
  // The removed field kept its text; the form's own control row re-titled the number.
  EXPECT_EQ(Value("name")->GetText(), QStringLiteral("Kowalski"));
  TDataDefinition* number = Value("number")->GetDefinition();
  EXPECT_EQ(number->GetTitle(), QStringLiteral("Numer"));
  // The owner hears of the rebuild once, in step with the OnRebuild count: neither the first
  // application of row 7 nor emptying the field announces one.
  EXPECT_EQ(owner.rebuilding, 1);
}

// Row 7 refers to row 8 and row 8 back to row 7. Following the chain must stop on meeting a row
// already applied instead of going round for ever.
TEST_F(FormShapingTest, TheRowThatSelectedTheFormIsReadOnceAndAChainBackEnds) {
  DefinitionRow(7, {{Field, Add, NotesField, "", "Uwagi", true}}, 8);
  DefinitionRow(8, {{Field, Add, ExtraField}}, 7);
  MakeBuffer();
  buffer->SetEditForm(form.get());
  Value("id_type")->SetText(QStringLiteral("7"));
  EXPECT_TRUE(buffer->ProcessChangeQueue());
  // The two rows bring in the optional notes and extra. No component or control row here mentions
  // "number", yet it is expected: its definition is not optional.
  EXPECT_EQ(Published(), (QStringList{"extra", "id_type", "name", "notes", "number"}));
  EXPECT_TRUE(Value("notes")->GetDefinition()->Required);
  // One look-up for row 7 and one for row 8; the reference back to 7 costs no third.
  EXPECT_EQ(rows.Asked, 2);
  EXPECT_EQ(buffer->GetAppliedControls().size(), 2);
}

TEST_F(FormShapingTest, TheLayoutFormGivesNewValuesTheRowCountKindOfTheirFirstComponent) {
  // The first component of the notes is inside the nested panel, the extra's on another sheet.
  auto* notes = dynamic_cast<TComponentLayoutData*>(outerDetails->GetComponents()->GetItem(0));
  ASSERT_NE(notes, nullptr);
  // Only this component gets a count. The one for "extra" keeps its default, hence the 0 expected
  // below.
  notes->RowCount = 3;
  TDataEditManager shaped;
  shaped.Definitions = &definitions;
  // The layout has to be known before InitValues, since the values take their kind while being
  // made. The panel around notes is optional and was never switched on, and the count is still
  // found.
  shaped.SetLayoutForm(form.get());
  shaped.InitValues(true, true);
  EXPECT_EQ(shaped.GetValues()->FindByName(QStringLiteral("notes"))->GetRowCountKind(), 3);
  EXPECT_EQ(shaped.GetValues()->FindByName(QStringLiteral("extra"))->GetRowCountKind(), 0);
}

// The manager of a table value inside the record: it shows the rows as one row or as a grid.
class TRowsManager : public TPObject, public IValueManager {
public:
  explicit TRowsManager(bool oneRow) : FOneRow(oneRow) {}
  qint64 GetSubOptionId() override { return 0; }
  bool IsOneRow() override { return FOneRow; }

private:
  bool FOneRow;
};

// A rebuild is due only when all of this holds: the value is shown, it is shown as one row, it now
// has more than one row, and its kind lets the look depend on the rows. The other cases each miss
// at least one of these.
TEST_F(FormShapingTest, ATableValueRebuildsTheFormWhenItsOneRowPanelGetsSeveralRows) {
  MakeBuffer();
  const struct {
    const char* name;
    bool shown;
    bool oneRow;
    int rows;
    // Kind 3 lets the number of rows decide the look; with kind 1 the same two rows in a one-row
    // panel call for no rebuild.
    quint8 kind;
    bool rebuilds;
  } cases[] = {
      {"one-row panel keeping one row", true, true, 1, 3, false},
      {"one-row panel given a second row", true, true, 2, 3, true},
      {"grid of several rows", true, false, 2, 3, false},
      // No one-row panel would take the grid's place: rebuilding would only lose the focus.
      {"grid left with one row", true, false, 1, 3, false},
      {"grid left without rows", true, false, 0, 3, false},
      {"not shown yet", false, false, 1, 3, false},
      {"shown the same way whatever the rows", true, true, 2, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTableData value;
    // A value without a manager stands for one not on screen yet, so there is nothing to rebuild.
    if (c.shown) value.SetManager(std::make_unique<TRowsManager>(c.oneRow));
    for (int i = 0; i < c.rows; ++i) {
      TTableRowDstAbs* row = nullptr;
      value.CreateRowObject(row);
      ASSERT_TRUE(value.AddRow(row, 2));
    }
    // Set once the rows are in, so the question below is put about the finished value. The value
    // is a local one, not part of the buffer.
    value.SetRowCountKind(c.kind);
    EXPECT_EQ(buffer->NeedsRebuild(&value), c.rebuilds);
  }
}

TEST_F(FormShapingTest, ComponentRowsSetTheirFieldsAndQueueTheAskedOnes) {
  MakeBuffer(true);
  // Needed before settings go in by name, as only published fields take them. Notes sits in an
  // optional panel that is off, so the same row gets null for it at the end.
  buffer->SetEditForm(form.get());
  auto row = PMake<TComponentLayoutData>();
  row->Title = QStringLiteral("Nazwisko");
  row->Default = QStringLiteral("Nowak");
  row->Required = true;
  row->ReadOnly = true;
  row->AskBeforeShow = true;
  TDataDstAbs* name = buffer->ApplyComponentSettingsByName(QStringLiteral("name"), row.get());
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetDefinition()->GetTitle(), QStringLiteral("Nazwisko"));
  EXPECT_EQ(name->GetText(), QStringLiteral("Nowak"));
  EXPECT_TRUE(name->GetDefinition()->Required);
  EXPECT_TRUE(name->IsReadOnly());
  // Applying the settings merely queues the value; the chooser is not called until ProcessAskQueue
  // runs.
  EXPECT_TRUE(buffer->GetAskQueue()->Contains(name));
  // A field the form does not publish gets nothing.
  EXPECT_EQ(buffer->ApplyComponentSettingsByName(QStringLiteral("notes"), row.get()), nullptr);
}

// A reference value of the domain, in a buffer of one field.
struct TAskCase {
  const char* name;
  TDomainDstAbs* domain;
  // A reference needs the action, a constant needs the list; 0 means the definition does not give
  // it.
  qint64 lookupAction, constList;
  bool newRow, readOnly, filled;
  qint64 pick;
  // The dialog text expected, or empty when no dialog may come up.
  const char* message;
  QStringList asked;
  // The value afterwards: 0 is still empty, and 5 is the number put in beforehand for the filled
  // case.
  qint64 result;
};

TEST_F(FormShapingTest, TheAskQueueAsksForEmptyValuesOfNewWritableRecordsOnly) {
  TIDFKDomain references;
  TIDFKSysConst constants;
  db->Actions = PMake<TSysActionDstTable>();
  // Action 31 is the only one known, which makes 77 in the cases below an unknown action.
  TJsonParser::Parse(QStringLiteral(R"({"31":{"id":31}})"), db->Actions.get());
  // Cases that must not ask still offer a pick of 9, so a value asked for by mistake would end as
  // 9 instead of 0 or 5.
  const TAskCase cases[] = {
      {"a reference picks through its action",
       &references,
       31,
       0,
       true,
       false,
       false,
       9,
       "",
       {"31/0"},
       9},
      {"a constant picks among its list's items",
       &constants,
       0,
       12,
       true,
       false,
       false,
       4,
       "",
       {"1010/12"},
       4},
      {"nothing picked leaves it empty",
       &references,
       31,
       0,
       true,
       false,
       false,
       0,
       "",
       {"31/0"},
       0},
      {"an existing record is not asked", &references, 31, 0, false, false, false, 9, "", {}, 0},
      {"a read-only record is not asked", &references, 31, 0, true, true, false, 9, "", {}, 0},
      {"a filled value is not asked", &references, 31, 0, true, false, true, 9, "", {}, 5},
      {"a reference without action",
       &references,
       0,
       0,
       true,
       false,
       false,
       9,
       "Nie podano akcji do relacji - sprawdz definicję pola",
       {},
       0},
      {"a reference with an unknown action",
       &references,
       77,
       0,
       true,
       false,
       false,
       9,
       "Błedna akcja do relacji - Sprawdz definicje pola",
       {},
       0},
      {"a constant without its list",
       &constants,
       0,
       0,
       true,
       false,
       false,
       9,
       "Nie wskazano nagłówka do typu stałej.",
       {},
       0},
      {"another domain",
       Domain(QStringLiteral("8")),
       0,
       0,
       true,
       false,
       false,
       9,
       "Nieznana domena domena pola dla formy słownikowej",
       {},
       0},
  };
  // Each case gets its own definition list and manager, so no queued value or setting carries over
  // to the next.
  for (const TAskCase& c : cases) {
    TDataDefinitionList list;
    auto* definition = PNew<TDataDefinition>();
    definition->Name = QStringLiteral("id_ref");
    definition->Domain = c.domain;
    definition->LookupActionId = c.lookupAction;
    definition->ConstListId = c.constList;
    list.AddDefinition(definition);
    TDataEditManager asking;
    asking.Definitions = &list;
    asking.InitValues(c.newRow, true);
    asking.ReadOnly = c.readOnly;
    TDataDstAbs* value = asking.GetValueByName(QStringLiteral("id_ref"));
    ASSERT_NE(value, nullptr) << c.name;
    // Filled before the settings are applied, so the value already has its 5 when the queue is
    // worked through.
    if (c.filled) value->SetInt64(5);
    auto row = PMake<TComponentLayoutData>();
    row->AskBeforeShow = true;
    asking.ApplyComponentSettings(value, row.get());
    chooser.asked.clear();
    chooser.pick = c.pick;
    ScriptedDialogs dialogs;
    // The answer must be scripted before the queue runs, because the dialog comes up inside
    // ProcessAskQueue. AllAnswered then confirms that it really appeared.
    if (*c.message) dialogs.Expect(QString::fromUtf8(c.message), TModalResult::Ok);
    asking.ProcessAskQueue();
    EXPECT_TRUE(dialogs.AllAnswered()) << c.name;
    EXPECT_EQ(chooser.asked, c.asked) << c.name;
    EXPECT_EQ(value->GetInt64(), c.result) << c.name;
    // The queue is emptied whatever happened to the value: picked, left alone, passed over or
    // refused with a message.
    EXPECT_EQ(asking.GetAskQueue()->Count(), 0) << c.name;
  }
}

// An empty definition field of a new record is asked for by ProcessChangeQueue itself, without any
// AskBeforeShow setting. Only a required one left unchosen makes the call return false, which
// stops the form.
TEST_F(FormShapingTest, ARequiredDefinitionFieldLeftUnchosenStopsTheForm) {
  TIDFKDomain references;
  db->Actions = PMake<TSysActionDstTable>();
  TJsonParser::Parse(QStringLiteral(R"({"31":{"id":31}})"), db->Actions.get());
  for (const bool required : {true, false}) {
    TDataDefinition* type = definitions.FindByName(QStringLiteral("id_type"));
    type->Domain = &references;
    type->LookupActionId = 31;
    type->Required = required;
    // Made anew in each pass, after the definition is changed, so the value starts empty and
    // follows the current required flag.
    MakeBuffer(true);
    buffer->SetEditForm(form.get());
    chooser.pick = 0;
    chooser.asked.clear();
    EXPECT_EQ(buffer->ProcessChangeQueue(), !required) << required;
    // The chooser comes up exactly once in both passes; the flag changes the outcome, not whether
    // the user is asked.
    EXPECT_EQ(chooser.asked, QStringList{"31/0"}) << required;
  }
}

}  // namespace
