// The edit window follows its form: a definition field written from its own component rebuilds
// the window while that component is still at work, and components of other libraries (option
// grids, schedulers, charts, file views) are built through the layout's component contract.
#include <gtest/gtest.h>

#include <QtCore/QPointer>

#include "FormsTestSupport.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/SysTables.h"
#include "editing/ControlAreas.h"
#include "forms/FormEdit.h"
#include "forms/LayoutEdit.h"
#include "foundation/JsonParser.h"
#include "support/ScriptedDialogs.h"
#include "ui/Panels.h"

namespace {

// Builds edit windows from form definitions assembled as JSON trees and checks how they are
// rebuilt, stepped through, confirmed and cancelled. The fixture loads a dictionary of one option,
// copies its field definitions into a list and prepares a form of one tab sheet, whose component
// array the tests fill before building. The first two tests wire up the layout by hand; the later
// ones let the window build its own buffer and layout and reach them through it. Objects wired by
// hand live on the test's stack, so their order of destruction matters.
constexpr qint64 DocumentOption = 5000;
// SetUp loads dictionary rows for NameField and TypeField; CityField is only placed on the
// wizard's second page, where the checks read the page index and the button caption, not the
// field.
enum : qint64 { NameField = 501, CityField = 502, TypeField = 503 };

class TDefinitionRows : public TCacheLayoutTableAbs {
public:
  // Hands out a pointer the map still owns, and null for an id it does not hold; the second
  // argument plays no part in the lookup.
  TTableRowDstAbs* GetRow(qint64 rowId, qint64) override {
    const auto found = Rows.find(rowId);
    return found == Rows.end() ? nullptr : found->second.get();
  }
  std::map<qint64, std::unique_ptr<TTableRowDst>> Rows;
};

class TCachedOwner : public IEditBufferOwner {
public:
  TCacheLayoutTableAbs* GetLayoutCache() override { return cache; }
  TCacheLayoutTableAbs* cache = nullptr;
};

// Appends a new array at every call without looking for one of the same key, so call it once per
// key and keep the returned pointer for filling the list.
TJsonValue* Members(TJsonValue* row, const char* key) {
  auto* list = PNew<TJsonValue>();
  list->SetKey(QLatin1String(key));
  list->SetKind(TJsonKind::jkArray);
  row->AddChild(list);
  return list;
}

// The key and the name are taken from the count before the row is added: the first row of an empty
// list gets key "1" and name "c1". Adding the row first would shift both by one.
TComponentLayoutData* AddComponent(TJsonValue* list, TWindowComponentKind kind, qint64 field = 0) {
  auto* row = PNew<TComponentLayoutData>();
  row->SetKey(QString::number(list->Count() + 1));
  row->WindowComponent = kind;
  row->IdSysField = field;
  row->Name = QStringLiteral("c%1").arg(list->Count() + 1);
  list->AddChild(row);
  return row;
}

class EditFormShapingTest : public FormsTest {
protected:
  void SetUp() override {
    FormsTest::SetUp();
    db = MakeDataBase();
    db->LoadDictionary(
        QStringLiteral(R"({"5000":{"id":5000}})"),
        JsonObjectOf(
            {FieldRowJson(NameField, DocumentOption, QStringLiteral("name"), QStringLiteral("1")),
             FieldRowJson(TypeField, DocumentOption, QStringLiteral("id_type"), QStringLiteral("1"),
                          QStringLiteral(R"("definition_field":1)"))}));
    // The list gets what CopyTo returns, not the dictionary's own pointers, so the buffer works
    // over a list apart from the option's.
    for (TDataDefinition* definition : *db->GetSysOption(DocumentOption)->GetDefinitions())
      shaped.AddDefinition(definition->CopyTo());
    form = PMake<TSysFormEditDst>();
    form->SetKind(TJsonKind::jkObject);
    sheets = Members(form.get(), "tabsheets");
    auto* sheet = PNew<TTabsheetLayoutData>();
    sheet->SetKey(QStringLiteral("1"));
    sheet->Name = QStringLiteral("main");
    sheet->Title = QStringLiteral("Dokument");
    sheets->AddChild(sheet);
    components = Members(sheet, "components");
  }
  // The sheets and components pointers lead into the form's tree, so they are dead once the form
  // is reset.
  void TearDown() override {
    form.reset();
    FormsTest::TearDown();
  }

  TTestDataBase* db = nullptr;
  TDataDefinitionList shaped;
  std::unique_ptr<TSysFormEditDst> form;
  TJsonValue* sheets = nullptr;
  TJsonValue* components = nullptr;
};

// Writing 8 into id_type leads through the buffer's owner and its layout cache to row 8, whose
// edit_change list deletes the name field. The layout then builds anew while CommitControlText of
// the old id_type component has not yet returned.
TEST_F(EditFormShapingTest, ADefinitionFieldWrittenFromItsComponentRebuildsTheWindow) {
  AddComponent(components, TWindowComponentKind::wcField, NameField);
  AddComponent(components, TWindowComponentKind::wcField, TypeField);
  // Row 8 of the document types takes the name off the form.
  TDefinitionRows rows;
  auto typeRow = PMake<TTableRowDst>();
  typeRow->SetKind(TJsonKind::jkObject);
  auto* controls = PNew<TEditFormControlTable>();
  controls->SetKey(QStringLiteral("edit_change"));
  controls->SetKind(TJsonKind::jkArray);
  auto* remove = PNew<TEditFormControlData>();
  remove->IdSysField = NameField;
  remove->EditFieldAction = TControlAreaAndTabSheet::ActionDelete;
  controls->AddRow(remove, 0);
  typeRow->AddChild(controls);
  // Moving the pointer leaves the row itself where it is, so the control list hung under it stays
  // valid; from here the map owns the row.
  rows.Rows[8] = std::move(typeRow);
  TCachedOwner owner;
  owner.cache = &rows;

  auto window = PMake<TStandardFormEdit>();
  TDataEditManager buffer;
  buffer.SetOptionManager(&owner);
  buffer.OptionId = DocumentOption;
  buffer.Definitions = &shaped;
  // An existing record: its definition field is not asked for.
  buffer.InitValues(false, false);
  buffer.MarkEditing(true);
  // The buffer, the host panel, the window, the available size and the form are all given before
  // Build, which works from them.
  TLayoutEdit layout;
  window->EditBuffer = &buffer;
  window->Layout = &layout;
  layout.SetDataEditManager(&buffer);
  layout.HostPanel = window->GetClientPanel();
  layout.SetWindow(window.get());
  layout.SetAvailableSize(800, 600);
  layout.SetEditForm(form.get());
  layout.Build();
  ASSERT_TRUE(layout.ChangesAccepted);
  // The name field must be there before the write, or its absence afterwards would prove nothing.
  ASSERT_NE(layout.EditComponents.FindByFieldName(QStringLiteral("name")), nullptr);
  TEditComponentAbs* typing = layout.EditComponents.FindByFieldName(QStringLiteral("id_type"));
  ASSERT_NE(typing, nullptr);

  typing->SetControlText(QStringLiteral("8"));
  typing->CommitControlText();

  EXPECT_TRUE(layout.IsRebuilt());
  EXPECT_EQ(layout.EditComponents.FindByFieldName(QStringLiteral("name")), nullptr);
  TEditComponentAbs* shown = layout.EditComponents.FindByFieldName(QStringLiteral("id_type"));
  ASSERT_NE(shown, nullptr);
  // The old component is still allocated here, so a new one cannot have been given its address and
  // the comparison of pointers is meaningful.
  EXPECT_NE(shown, typing);
  EXPECT_EQ(shown->GetControlText(), QStringLiteral("8"));
  // The component that wrote the value outlived the rebuild, let go of its value.
  EXPECT_EQ(typing->GetValue(), nullptr);
  EXPECT_EQ(buffer.GetValueByName(QStringLiteral("id_type"))->GetText(), QStringLiteral("8"));
  // The buffer and the layout are declared after the window and so are destroyed before it;
  // clearing the pointers keeps the window's destructor away from them.
  window->EditBuffer = nullptr;
  window->Layout = nullptr;
  buffer.ReleaseComponents();
}

// A panel placed by the layout.
class TPanelCell : public IPlaceable {
public:
  explicit TPanelCell(QWidget* panel) : FPanel(panel) {}
  void SetParent(QWidget* parent) override { FPanel->setParent(parent); }
  void SetBounds(int left, int top, int width, int height) override {
    FPanel->setGeometry(left, top, width, height);
  }
  void SetFocus() override {}
  // The layout is told that the cell takes no focus, which is why SetFocus can be empty.
  bool CanFocus() override { return false; }

private:
  // Not an owner: once parented, the panel is deleted by Qt together with its parent widget, and
  // this pointer then turns null.
  QPointer<QWidget> FPanel;
};

// Builds a panel of a fixed size for every row it is asked for, and remembers the rows.
class TOtherComponents : public ILayoutComponents {
public:
  TBuiltComponent BuildComponent(TLayoutForm* layout, TComponentLayoutData* row,
                                 QWidget* parent) override {
    // Thrown before anything is recorded or allocated, so a broken row leaves no trace in the
    // lists.
    if (row->Name == QLatin1String("broken")) throw LayoutAbortedException("no option manager");
    built << static_cast<int>(row->WindowComponent);
    parents << parent;
    auto* panel = PNew<TPanelDst>(nullptr);
    panel->setParent(parent);
    TBuiltComponent component;
    // The layout is told to own this wrapper, while the panel inside it belongs to its parent
    // widget.
    component.Placeable = new TPanelCell(panel);
    component.OwnsPlaceable = true;
    component.PreferredWidth = 600;
    component.PreferredHeight = 180;
    layout->EnsureWidth(600);
    return component;
  }
  void WireRelations(TLayoutForm*) override { ++wired; }
  void ReleaseLayout(TLayoutForm*) override { ++released; }
  QList<int> built;
  QList<QWidget*> parents;
  int wired = 0;
  int released = 0;
};

TEST_F(EditFormShapingTest, OptionGridsAndOtherForeignComponentsComeFromTheContract) {
  TOtherComponents others;
  standIns.Install<ILayoutComponents>(&others);
  using K = TWindowComponentKind;
  // Each names an option of the dictionary: an option row of an unknown option builds nothing.
  for (K kind : {K::wcOption, K::wcOptionAlike, K::wcGroupOption, K::wcScheduler, K::wcChart,
                 K::wcFileView, K::wcReserved5, K::wcReserved8})
    AddComponent(components, kind)->IdSysOption = DocumentOption;
  {
    // The inner scope destroys the layout, so that its release can be counted right after the
    // block.
    TLayoutEdit layout;
    layout.HostPanel = &window;
    layout.SetEditForm(form.get());
    layout.Build();
    // Six entries for eight rows, in the order of the rows: two of the kinds never reach
    // BuildComponent, yet the area below still counts eight items.
    EXPECT_EQ(others.built, (QList<int>{1, 6, 7, 2, 10, 13}));
    ASSERT_NE(layout.PageControl(), nullptr);
    TComponentLayoutList* area = layout.PageControl()->GetTab(0)->Area.get();
    for (QWidget* parent : others.parents) EXPECT_EQ(parent, area->InnerPanel());
    EXPECT_EQ(area->Count(), 8);
    EXPECT_EQ(area->GetItem(0)->PreferredHeight, 180);
    EXPECT_GE(layout.RequiredWidth, 600);
    EXPECT_GE(others.wired, 1);
  }
  EXPECT_EQ(others.released, 1);
  // A component whose manager cannot be made stops the window.
  TComponentLayoutData* broken = AddComponent(components, K::wcOption);
  broken->Name = QStringLiteral("broken");
  broken->IdSysOption = DocumentOption;
  TLayoutEdit layout;
  layout.HostPanel = &window;
  layout.SetEditForm(form.get());
  EXPECT_THROW(layout.Build(), LayoutAbortedException);
}

// A form read as the server sends its own members; the tab sheets come as layout rows.
std::unique_ptr<TSysFormEditDst> ReadForm(const char* members) {
  auto form = PMake<TSysFormEditDst>();
  // Read as UTF-8 because the captions hold Polish letters.
  TJsonParser::Parse(QString::fromUtf8(members), form.get());
  return form;
}

TEST_F(EditFormShapingTest, AWizardStepsThroughItsTabsBeforeItConfirms) {
  auto wizard = ReadForm(
      R"({"act_as_wizard":"true","next_button_caption":"Następny","confirm_button_caption":"Gotowe"})");
  TJsonValue* steps = Members(wizard.get(), "tabsheets");
  // One page for each field, with the field's number as key and name, so the first page is "501"
  // and the second "502".
  for (qint64 field : {NameField, CityField}) {
    auto* sheet = PNew<TTabsheetLayoutData>();
    sheet->SetKey(QString::number(field));
    sheet->Name = QString::number(field);
    steps->AddChild(sheet);
    AddComponent(Members(sheet, "components"), TWindowComponentKind::wcField, field);
  }
  auto window = PMake<TStandardFormEdit>();
  window->BuildFromFormDefinition(wizard.get());
  ASSERT_NE(window->EditBuffer, nullptr);
  TTabbedComponentDst* pages = window->Layout->PageControl()->Container();
  TPConfirmButton* confirm = window->ConfirmButton();
  EXPECT_EQ(confirm->Caption(), QStringLiteral("Następny"));
  EXPECT_EQ(pages->GetShownIndex(), 0);
  // On page 0 of 2 a click only moves to page 1 and changes the caption; the modal result stays 0
  // until the click on the last page.
  confirm->Click();
  EXPECT_EQ(pages->GetShownIndex(), 1);
  EXPECT_EQ(confirm->Caption(), QStringLiteral("Gotowe"));
  EXPECT_EQ(window->ModalResult(), 0);
  confirm->Click();
  EXPECT_EQ(window->ModalResult(), ModalCode(TModalResult::Ok));

  // A wizard of one page confirms at once.
  steps->Clear();
  auto* sheet = PNew<TTabsheetLayoutData>();
  sheet->SetKey(QStringLiteral("1"));
  steps->AddChild(sheet);
  AddComponent(Members(sheet, "components"), TWindowComponentKind::wcField, NameField);
  auto single = PMake<TStandardFormEdit>();
  single->BuildFromFormDefinition(wizard.get());
  EXPECT_EQ(single->ConfirmButton()->Caption(), QStringLiteral("Gotowe"));
  single->ConfirmButton()->Click();
  EXPECT_EQ(single->ModalResult(), ModalCode(TModalResult::Ok));
}

TEST_F(EditFormShapingTest, AConfirmedFormHandsOverItsRecordAndACancelledOneNothing) {
  AddComponent(components, TWindowComponentKind::wcField, NameField);
  // Every call makes a fresh window, because it is passed on as a temporary and is gone when the
  // statement ends.
  auto made = [this](const char* name) {
    auto window = PMake<TStandardFormEdit>();
    window->BuildFromFormDefinition(form.get());
    window->EditBuffer->GetValueByName(QStringLiteral("name"))->SetText(QString::fromUtf8(name));
    return window;
  };
  ScriptedDialogs dialogs;
  TFormEditThemeOverride theme;
  theme.Caption = QStringLiteral("Parametry wydruku");
  // The answer is queued before the call that opens the modal window. The window is matched by its
  // caption here, and by its class name below, where no theme gives it one.
  dialogs.Expect(QStringLiteral("Parametry wydruku"), TModalResult::Ok);
  std::unique_ptr<TJsonValue> data = TStandardFormEdit::TakeConfirmedData(made("Kowalski"), &theme);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetJson(),
            QStringLiteral(R"({"form_edit_data":{"edited_data":{"id":"0","name":"Kowalski"}}})"));

  dialogs.Expect(QStringLiteral("TStandardFormEdit"), TModalResult::Ok);
  // The buffer points into this list, so the list must live longer; declared first, it is
  // destroyed after the buffer.
  std::unique_ptr<TDataDefinitionList> definitions;
  std::unique_ptr<TDataEditManager> buffer =
      TStandardFormEdit::TakeConfirmedBuffer(made("Nowak"), nullptr, definitions);
  ASSERT_NE(buffer, nullptr);
  ASSERT_NE(definitions, nullptr);
  EXPECT_EQ(buffer->Definitions, definitions.get());
  EXPECT_EQ(buffer->GetValueByName(QStringLiteral("name"))->GetText(), QStringLiteral("Nowak"));
  EXPECT_TRUE(buffer->GetComponents().isEmpty());

  dialogs.Expect(QStringLiteral("TStandardFormEdit"), TModalResult::Cancel);
  EXPECT_EQ(TStandardFormEdit::TakeConfirmedData(made("Wiśniewski"), nullptr), nullptr);
  dialogs.Expect(QStringLiteral("TStandardFormEdit"), TModalResult::Discard);
  // Stays null after Discard: the out-parameter is filled only for a confirmed window.
  std::unique_ptr<TDataDefinitionList> none;
  EXPECT_EQ(TStandardFormEdit::TakeConfirmedBuffer(made("Zieliński"), nullptr, none), nullptr);
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST_F(EditFormShapingTest, AWindowOverGivenDefinitionsShowsAnExistingRecord) {
  auto window = PMake<TDataStandardFormEdit>();
  for (const char* name : {"first", "second"}) {
    auto* definition = PNew<TDataDefinition>();
    definition->Name = QLatin1String(name);
    definition->SetTitle(QLatin1String(name));
    definition->Domain = &texts;
    window->Definitions->AddDefinition(definition);
  }
  window->BuildFromDefinitions();
  EXPECT_FALSE(window->EditBuffer->NewRow);
  EXPECT_EQ(window->Layout->EditComponents.Count(), 2);
  EXPECT_EQ(window->Layout->PageControl()->GetTab(0)->Caption, QStringLiteral("1. Pozostałe"));
  EXPECT_GE(window->minimumWidth(), window->Layout->RequiredWidth);

  auto table = PMake<TJsonValue>();
  table->SetKind(TJsonKind::jkArray);
  TComponentLayoutData* row =
      TDataStandardFormEdit::AddLayoutRow(table.get(), -1, TWindowComponentKind::wcField, 2, 3, 4);
  EXPECT_EQ(table->Count(), 1);
  EXPECT_EQ(QList<qint64>({row->IdSysField, row->X, row->Y, row->WidthX}),
            QList<qint64>({-1, 2, 3, 4}));
}

}  // namespace
