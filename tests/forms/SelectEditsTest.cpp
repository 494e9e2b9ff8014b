// The lookups against a stand-in browse window: typing searches, Enter and the button choose,
// leaving searches or restores, result fields, read-only lookups, the system lookups'
// conditions and the variants for constants, free rows and several rows.

#include <gtest/gtest.h>

#include "FormsTestSupport.h"
#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/SysTables.h"
#include "editing/DomainValues.h"
#include "forms/SelectEdits.h"
#include "foundation/JsonParser.h"
#include "platformwidgets/PKeys.h"
#include "support/ScriptedDialogs.h"

namespace {

// What the browse windows were asked, shared by all windows of a test.
struct BrowseLog {
  // Windows opened and constant list filters applied, in one list, so that a test also checks
  // their order.
  QStringList opened;
  QStringList searches;
  // The last setting a lookup made, not a history; a later search can switch it back.
  bool autoChoose = false;
  bool hideSelection = false;
  qint64 movedTo = 0;
  // The saved settings condition in force at the moment a window was shown. A match taken without
  // showing the window does not update it.
  QString pendingAtChoice;
  // The user's answer to a shown window: the row taken among those shown, nullptr to cancel.
  std::function<TTableRowDstAbs*(const QList<TTableRowDstAbs*>& shown)> pick;
  // Gets the rows already marked and may change them in place; returning false means the user
  // cancelled.
  std::function<bool(QList<TTableRowDstAbs*>& chosen)> pickRows;
  // Counts windows actually put before the user, so 0 proves that a row was taken silently.
  int shown = 0;
};

// A browse window without a screen. It lists the rows of one table whose name contains the search
// text, and lets the test's callbacks play the user.
class StandInWindow : public ILookupWindow {
public:
  StandInWindow(BrowseLog& log, TTableDst* table, TSysActionDst* action)
      : FLog(log), FTable(table), FAction(action) {}
  void SetAnchorRect(const QRect&) override {}
  void SetHideSelectionColumn(bool hide) override { FLog.hideSelection = hide; }
  void SetAutoChoose(bool autoChoose) override { FLog.autoChoose = autoChoose; }
  void SetSearchText(const QString& text) override {
    FSearch = text;
    FLog.searches << text;
  }
  void MoveToRowId(qint64 id) override { FLog.movedTo = id; }
  void SetOrdinaryForm() override {}
  TTableRowDstAbs* ChooseRow() override { return Show(Matching()); }
  // Takes the row unasked only if the lookup allowed it and exactly one row matches. No match or
  // several matches go to the user like an ordinary choice.
  TTableRowDstAbs* ChooseRowAuto() override {
    const QList<TTableRowDstAbs*> rows = Matching();
    if (FLog.autoChoose && rows.size() == 1) return rows.first();
    return Show(rows);
  }
  // The marked rows are copied into the result before the callback runs, so a callback that leaves
  // the list alone confirms the earlier choice. Without a callback the choice counts as cancelled.
  bool ChooseRows(const QList<TTableRowDstAbs*>& marked, QList<TTableRowDstAbs*>& chosen) override {
    chosen = marked;
    ++FLog.shown;
    return FLog.pickRows ? FLog.pickRows(chosen) : false;
  }
  void Hide() override { FShown = false; }
  bool IsShown() override { return FShown; }
  TSysActionDst* GetSysAction() override { return FAction; }
  TTableRowDstAbs* FindRow(qint64 id) override {
    for (TTableRowDstAbs* row : All())
      if (row->GetRowId() == id) return row;
    return nullptr;
  }
  // On an empty table value(0) gives nullptr instead of failing.
  TTableRowDstAbs* FirstRow() override { return All().value(0); }
  void Reload() override {}
  void FilterConstList(qint64 list, const QString& caption) override {
    FLog.opened << QStringLiteral("filter %1 %2").arg(list).arg(caption);
  }

private:
  // A window over an option without a table has no rows; the null check in the loop condition
  // covers that.
  QList<TTableRowDstAbs*> All() const {
    QList<TTableRowDstAbs*> rows;
    for (int i = 0; FTable && i < FTable->GetRowCount(); ++i) rows << FTable->GetRow(i);
    return rows;
  }
  // Case is ignored and the text may stand anywhere in the name: "ab" finds "Abc sp." and "Xab",
  // "cdx" finds only "Cdx". An empty search text matches every row.
  QList<TTableRowDstAbs*> Matching() const {
    QList<TTableRowDstAbs*> rows;
    for (TTableRowDstAbs* row : All())
      if (row->GetCaption(QStringLiteral("name")).contains(FSearch, Qt::CaseInsensitive))
        rows << row;
    return rows;
  }
  // The condition is saved before the callback runs, so the test sees what a real window would
  // have filtered by. A test without a callback behaves like a user who cancels.
  TTableRowDstAbs* Show(const QList<TTableRowDstAbs*>& rows) {
    ++FLog.shown;
    FLog.pendingAtChoice = GetSavedSettingsConditionText();
    FShown = true;
    return FLog.pick ? FLog.pick(rows) : nullptr;
  }
  BrowseLog& FLog;
  TTableDst* FTable;
  TSysActionDst* FAction;
  QString FSearch;
  bool FShown = false;
};

// Creates a window over its table and logs its own name with the mode, which is how tests tell a
// drop-down (mode 1) from a modal choice (mode 0) or a choice of several rows (mode 4).
class StandInAction : public ILookupAction {
public:
  StandInAction(BrowseLog& log, TTableDst* table, TSysActionDst* action, QString name)
      : FLog(log), FTable(table), FAction(action), FName(std::move(name)) {}
  std::unique_ptr<ILookupWindow> CreateLookupForm(int mode, QWidget*) override {
    FLog.opened << FName + QStringLiteral(" mode ") + QString::number(mode);
    return std::make_unique<StandInWindow>(FLog, FTable, FAction);
  }

private:
  BrowseLog& FLog;
  TTableDst* FTable;
  TSysActionDst* FAction;
  QString FName;
};

// Names each action after the way it was asked for, by action row, by option or as a constant
// list. The logged text then shows which route the lookup took.
class StandInActions : public ILookupActions {
public:
  StandInActions(BrowseLog& log, TTestDataBase*& db) : FLog(log), FDataBase(db) {}
  std::unique_ptr<ILookupAction> CreateAction(TSysActionDst* row, bool dropDown,
                                              TPObject*) override {
    return std::make_unique<StandInAction>(
        FLog, FDataBase->Table(row->GetOptionId()), row,
        QStringLiteral("action %1%2").arg(row->GetRowId()).arg(dropDown ? " drop-down" : ""));
  }
  // There is no action row on this route, so the window reports a null one.
  std::unique_ptr<ILookupAction> CreateOptionBrowseAction(qint64 option, bool dropDown,
                                                          TPObject*) override {
    return std::make_unique<StandInAction>(
        FLog, FDataBase->Table(option), nullptr,
        QStringLiteral("option %1%2").arg(option).arg(dropDown ? " drop-down" : ""));
  }

  // Constant list items are rows of option 10, whichever list they belong to; the window is
  // narrowed to one list afterwards by FilterConstList.
  std::unique_ptr<ILookupAction> CreateConstListAction(bool editable, TPObject*) override {
    return std::make_unique<StandInAction>(
        FLog, FDataBase->Table(10), nullptr,
        editable ? QStringLiteral("editable const list") : QStringLiteral("const list"));
  }

private:
  BrowseLog& FLog;
  // A reference to the fixture's pointer, not a copy of it. This object is built with the fixture,
  // when the pointer is still null, and must see the database that SetUp stores there later.
  TTestDataBase*& FDataBase;
};

class SelectEditsTest : public FormsTest {
protected:
  // The data is a small linked set: contractors in 700, a tree in 710, and invoices in 720 whose
  // "id_kontrahent" field refers to 700. The dictionary has to describe the 720 field for an
  // action's result field to be found.
  void SetUp() override {
    FormsTest::SetUp();
    db = MakeDataBase();
    db->LoadDictionary(
        QStringLiteral(R"({"9":{"id":9},"10":{"id":10},"700":{"id":700,"title":"Kontrahenci"},)"
                       R"("710":{"id":710,"is_tree":1},"720":{"id":720}})"),
        JsonObjectOf({FieldRowJson(7201, 720, QStringLiteral("id_kontrahent"), QStringLiteral("10"),
                                   QStringLiteral(R"("id_sys_option-rel":700)")),
                      FieldRowJson(7202, 720, QStringLiteral("name"), QStringLiteral("1"))}));
    // The names are chosen for the searches: "ab" matches rows 1 and 2, "cdx" only row 3. Several
    // tests depend on these counts and on the row order.
    db->AddTable(700, QStringLiteral(R"({"1":{"id":1,"name":"Abc sp."},)"
                                     R"("2":{"id":2,"name":"Xab"},"3":{"id":3,"name":"Cdx"}})"));
    // Constant lists, the one a standard dictionary, and their items.
    db->AddTable(9, QStringLiteral(R"({"5":{"id":5,"standard_dictionary":1,"caption":"Jednostki"},)"
                                   R"("6":{"id":6,"standard_dictionary":0,"editable":1},)"
                                   R"("7":{"id":7,"standard_dictionary":1,"id_sys_action":999,)"
                                   R"("caption":"Waluty"}})"));
    db->AddTable(10, QStringLiteral(R"({"101":{"id":101,"name":"szt.","id_sys_const_list":5}})"));
    db->AddTable(710, QStringLiteral(R"({"5":{"id":5,"name":"Abc"}})"));
    // Invoices whose "id_kontrahent" points at contractors.
    db->AddTable(720, QStringLiteral(R"({"9":{"id":9,"name":"FV 9","id_kontrahent":3}})"));
    // Action 40 returns an existing field of the invoices, while 41 names a field that 720 does
    // not have. Action 99 and the constant list action are left out on purpose of the tests that
    // need them missing.
    db->Actions = PMake<TSysActionDstTable>();
    TJsonParser::Parse(
        QStringLiteral(R"({"40":{"id":40,"name":"Faktury","id_sys_option":720,)"
                       R"("result_fieldname":"id_kontrahent"},)"
                       R"("41":{"id":41,"name":"Zle","id_sys_option":720,)"
                       R"("result_fieldname":"brak"},)"
                       R"("42":{"id":42,"name":"Stałe","id_sys_option":10},)"
                       R"("133":{"id":133,"name":"Ustawienia","id_sys_option":74}})"),
        db->Actions.get());
    standIns.Install<ILookupActions>(&lookups);
  }

  // Defines a field that stores a row id of the option and shows that row's name. With action 0
  // the lookup browses the option itself; otherwise it goes through the action.
  TDataDefinition* Reference(qint64 option, qint64 action = 0) {
    TDataDefinition* definition =
        Define(QStringLiteral("id_kontrahent"), QStringLiteral("Kontrahent"), &references);
    definition->RelatedOptionId = option;
    definition->LookupOptionId = option;
    definition->LookupActionId = action;
    definition->FieldRelationToShow = QStringLiteral("name");
    return definition;
  }
  // Hands the component to the fixture's list, which destroys it when cleared, then gives it a
  // parent and bounds, and sets the value last. A null value leaves the component unbound.
  template <class T>
  T* Put(T* component, TDataDstAbs* value) {
    placed.emplace_back(component->GetPlaceable());
    component->SetParent(&window);
    component->GetPlaceable()->SetBounds(10, 20, 300, 22);
    if (value) component->SetValue(value);
    return component;
  }
  // Sends one key press per character, so the lookup reacts after each of them as it does to a
  // real user. The key code is worked out from the character, 'b' being Key_A + 1, which holds
  // only for digits and the letters A to Z.
  static void Type(QWidget* edit, const QString& text) {
    for (QChar c : text) {
      const int key =
          c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - u'A');
      PressKey(edit, key, Qt::NoModifier, QString(c));
    }
  }
  // sendEvent delivers the event before it returns, so a search started by leaving is finished
  // when this function ends. The control does not need the real focus.
  static void Leave(QWidget* control) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(control, &out);
  }
  TTableRowDstAbs* ContractorRow(qint64 id) { return db->GetRow(id, 700); }

  TTestDataBase* db = nullptr;
  BrowseLog log;
  // Takes references to the two members above, so it must stay declared after them.
  StandInActions lookups{log, db};
  EditorDomain<TIDFKActionData> references;
  EditorDomain<TIdFkListData> lists;
  EditorDomain<TFreeRowData> freeRows;
};

// One letter opens nothing; the second one opens the drop-down with both letters as the search
// text. Rows 1 and 2 match "ab", and the pick takes the second of them, so the value becomes 2.
TEST_F(SelectEditsTest, TwoTypedCharactersOpenTheDropDownAndAPickStoresTheRowsId) {
  TDataDefinition* definition = Reference(700);
  TDataDstAbs* value = ValueOf(definition);
  auto* lookup = Put(PNew<TSelectEditDst>(definition), value);
  log.pick = [](const QList<TTableRowDstAbs*>& shown) {
    EXPECT_EQ(shown.size(), 2);
    return shown.value(1);
  };
  Type(lookup->Edit(), QStringLiteral("a"));
  EXPECT_TRUE(log.opened.isEmpty());
  Type(lookup->Edit(), QStringLiteral("b"));
  EXPECT_EQ(log.opened, QStringList{QStringLiteral("option 700 drop-down mode 1")});
  EXPECT_EQ(log.searches, QStringList{QStringLiteral("ab")});
  EXPECT_EQ(value->GetText(), QStringLiteral("2"));
  EXPECT_EQ(lookup->Edit()->text(), QStringLiteral("Xab"));
  Leave(lookup->Edit());
  EXPECT_EQ(value->GetText(), QStringLiteral("2"));

  // A row the user confirms in the drop-down itself is taken the same way.
  lookup->TakeChosenRow(ContractorRow(3));
  EXPECT_EQ(value->GetText(), QStringLiteral("3"));
  EXPECT_EQ(lookup->Edit()->text(), QStringLiteral("Cdx"));
  EXPECT_TRUE(lookup->IsCaretAtEnd());

  // A definition field takes the row as well (and then stops, as the form is shaped anew).
  definition->DefinitionField = true;
  lookup->TakeChosenRow(ContractorRow(2));
  EXPECT_EQ(value->GetText(), QStringLiteral("2"));
}

// The tree's row would match "ab", so the empty log after typing comes from the option being a
// tree. Enter then opens the modal window, mode 0, with the typed text.
TEST_F(SelectEditsTest, ATreeOptionOpensNothingWhileTypingAndEnterSearchesModally) {
  TDataDefinition* definition = Reference(710);
  auto* lookup = Put(PNew<TSelectEditDst>(definition), ValueOf(definition));
  Type(lookup->Edit(), QStringLiteral("ab"));
  EXPECT_TRUE(log.opened.isEmpty());
  PressKey(lookup->Edit(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  EXPECT_EQ(log.opened, QStringList{QStringLiteral("option 710 mode 0")});
  EXPECT_EQ(log.searches, QStringList{QStringLiteral("ab")});
}

TEST_F(SelectEditsTest, LeavingSearchesTakesASingleMatchAndACancelRestoresTheText) {
  TDataDefinition* definition = Reference(700);
  TDataDstAbs* value = ValueOf(definition, QStringLiteral("1"));
  auto* lookup = Put(PNew<TSelectEditDst>(definition), value);
  EXPECT_EQ(lookup->Edit()->text(), QStringLiteral("Abc sp."));

  // A single match is taken without showing the window.
  lookup->Edit()->setText(QStringLiteral("cdx"));
  // setText sends no key presses, so no search has run up to here; leaving starts it. "cdx"
  // matches one row and is taken with no window shown.
  Leave(lookup->Edit());
  EXPECT_TRUE(log.autoChoose);
  EXPECT_EQ(log.shown, 0);
  EXPECT_EQ(value->GetText(), QStringLiteral("3"));

  // Cancelling the matches keeps the value and shows its text again.
  lookup->Edit()->setText(QStringLiteral("ab"));
  // Two rows match "ab", so the window is shown. With no pick callback set it returns nullptr,
  // which stands for a cancel.
  Leave(lookup->Edit());
  EXPECT_EQ(log.shown, 1);
  EXPECT_EQ(value->GetText(), QStringLiteral("3"));
  EXPECT_EQ(lookup->Edit()->text(), QStringLiteral("Cdx"));

  // An empty text empties the value.
  lookup->Edit()->clear();
  Leave(lookup->Edit());
  EXPECT_EQ(value->GetText(), QString());
}

// Only the search that leaving starts takes a single match unasked. Letters typed back in the
// field after it took the row their first ones left and showed its name before the later ones.
TEST_F(SelectEditsTest, AfterASearchOnLeavingTypedLettersOnlyListTheirMatches) {
  TDataDefinition* definition = Reference(700);
  TDataDstAbs* value = ValueOf(definition);
  auto* lookup = Put(PNew<TSelectEditDst>(definition), value);
  QList<int> listed;
  // Notes how many rows each shown window lists and cancels every time, so the value stays empty
  // throughout.
  log.pick = [&](const QList<TTableRowDstAbs*>& shown) {
    listed << static_cast<int>(shown.size());
    return nullptr;
  };
  Type(lookup->Edit(), QStringLiteral("ab"));
  // Leaving switches automatic choice on, and the typing below must switch it off again. Otherwise
  // "cd" would already match the single row 3, which would be taken before the "x" is typed.
  Leave(lookup->Edit());
  ASSERT_TRUE(log.autoChoose) << "leaving searched";
  EXPECT_EQ(lookup->Edit()->text(), QString()) << "two matches, none picked";

  Type(lookup->Edit(), QStringLiteral("cdx"));
  EXPECT_FALSE(log.autoChoose);
  EXPECT_EQ(lookup->Edit()->text(), QStringLiteral("cdx"));
  EXPECT_TRUE(value->IsEmpty()) << "nothing is taken before the user confirms";
  ASSERT_FALSE(listed.isEmpty());
  // The last window was opened for the full text, which matches "Cdx" alone. One match is still
  // put before the user.
  EXPECT_EQ(listed.last(), 1) << "the single match is listed";
}

// Action 40 browses invoices, yet the field stores contractors. The chosen invoice 9 is not stored
// itself; its "id_kontrahent" holds 3, so contractor 3 is stored and shown.
TEST_F(SelectEditsTest, AResultFieldTakesTheRowTheChosenRowPointsTo) {
  SetAdmin(true);
  ScriptedDialogs dialogs;
  TDataDefinition* definition = Reference(700, 40);
  TDataDstAbs* value = ValueOf(definition);
  auto* lookup = Put(PNew<TSelectEditDst>(definition), value);
  // The invoice chosen points at contractor 3.
  log.pick = [](const QList<TTableRowDstAbs*>& shown) { return shown.value(0); };
  lookup->SelectClick();
  EXPECT_EQ(log.opened, QStringList{QStringLiteral("action 40 mode 0")});
  EXPECT_EQ(value->GetText(), QStringLiteral("3"));
  EXPECT_EQ(lookup->Edit()->text(), QStringLiteral("Cdx"));

  TDataDefinition* wrong = Reference(700, 41);
  TDataDstAbs* other = ValueOf(wrong);
  auto* broken = Put(PNew<TSelectEditDst>(wrong), other);
  // Action 41 browses the same invoices but names the field "brak", which they do not have. The
  // message carries the action's name and the field's name, and the value stays empty.
  dialogs.Expect(QStringLiteral("Nieprawidłowa nazwa pola w akcji Zle pole brak"),
                 TModalResult::Ok);
  broken->SelectClick();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(other->GetText(), QString());
}

// Showing a reference never changes it: an id whose row is not at hand (a row the record was
// just given by another field, or one out of the user's reach) stays in the value, so that the
// record saves it, and a row found later or an emptied field still count.
TEST_F(SelectEditsTest, AnIdWhoseRowIsNotAtHandStaysInTheValue) {
  // Option 700 has no row 8. The cases reach that id from an empty value, from a row that was
  // found and from the start; a null shownFirst skips the check of the first text.
  const struct {
    const char* start;
    const char* shownFirst;
  } cases[] = {{"", ""}, {"1", "Abc sp."}, {"8", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    TDataDefinition* definition = Reference(700);
    TDataDstAbs* value = ValueOf(definition, QString::fromUtf8(c.start));
    auto* lookup = Put(PNew<TSelectEditDst>(definition), value);
    if (c.shownFirst) {
      EXPECT_EQ(lookup->Edit()->text(), QString::fromUtf8(c.shownFirst));
    }

    value->SetText(QStringLiteral("8"));
    EXPECT_EQ(value->GetText(), QStringLiteral("8"));
    // For a row that cannot be found, the field shows whatever plain display text the value itself
    // gives.
    EXPECT_EQ(lookup->Edit()->text(), value->GetDisplayTextPlain());
    // Neither storing the control's text nor leaving the field may treat the unresolved text as an
    // edit, or the id would be lost without the user having changed anything.
    lookup->CommitControlText();
    Leave(lookup->Edit());
    EXPECT_EQ(value->GetText(), QStringLiteral("8"));

    value->SetText(QStringLiteral("3"));
    EXPECT_EQ(lookup->Edit()->text(), QStringLiteral("Cdx"));
    // Clearing the text is a real edit, unlike the unresolved text above, so here leaving does
    // empty the value.
    lookup->Edit()->clear();
    Leave(lookup->Edit());
    EXPECT_EQ(value->GetText(), QString());
  }
}

// The window is shown once and may return a row, but the value keeps id 1. Read-only blocks the
// storing, not the browsing.
TEST_F(SelectEditsTest, AReadOnlyLookupLetsTheUserBrowseButTakesNothing) {
  TDataDefinition* definition = Reference(700);
  TDataDstAbs* value = ValueOf(definition, QStringLiteral("1"));
  auto* lookup = Put(PNew<TSelectEditDst>(definition), value);
  lookup->SetReadOnly(true);
  log.pick = [](const QList<TTableRowDstAbs*>& shown) { return shown.value(2); };
  lookup->SelectClick();
  EXPECT_EQ(log.shown, 1);
  EXPECT_EQ(value->GetText(), QStringLiteral("1"));
}

// The second case has a usable option beside the unknown action 99. The lookup reports the action
// and does not quietly fall back to the option. In both cases OpenChoice returns false, so a
// caller can tell that nothing was opened.
TEST_F(SelectEditsTest, ConfigurationErrorsAreReportedAndLeaveTheFieldAsItWas) {
  ScriptedDialogs dialogs;
  const struct {
    qint64 option;
    qint64 action;
    const char* message;
  } cases[] = {{0, 0, "Nie podano akcji, ani opcji do relacji - sprawdź definicję pola"},
               {700, 99, "Nie znaleziono akcji o id = 99"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TDataDefinition* definition = Reference(c.option, c.action);
    auto* lookup = Put(PNew<TSelectEditDst>(definition), ValueOf(definition));
    dialogs.Expect(QString::fromUtf8(c.message), TModalResult::Ok);
    EXPECT_FALSE(lookup->OpenChoice());
    EXPECT_TRUE(dialogs.AllAnswered());
  }
}

// The condition text is shared by all lookups, and the lookup that set it is the one that may
// clear it. The test destroys an unrelated lookup first and finds the text intact, then destroys
// the setter and finds it empty.
TEST_F(SelectEditsTest, SavedSettingsOfOtherUsersStayHiddenAndOnlyTheSetterClearsTheCondition) {
  TDataDefinition* definition = Reference(74, TSelectEditDst::SavedSettingsActionId);
  auto* lookup = Put(PNew<TSelectEditDst>(definition), ValueOf(definition));
  lookup->ConditionId = 12;
  lookup->ViewId = 3;
  // No rights installed: the user counts as outside user group 1.
  EXPECT_EQ(lookup->ConditionText(),
            QStringLiteral("(id_sys_filtrer_cond = 12) and (id_sys_view = 3) and "
                           "(id_sys_user = 0 or id_sys_user is null)"));
  // The condition must be in place before the window is shown, since that is when the log records
  // it.
  lookup->SelectClick();
  EXPECT_EQ(log.pendingAtChoice, lookup->ConditionText());
  EXPECT_TRUE(log.hideSelection);

  TDataDefinition* plain = Reference(700);
  auto* other = PNew<TSelectEditDst>(plain);
  // This lookup was never put in the fixture's list, so it is deleted by hand through its
  // placeable.
  delete other->GetPlaceable();
  EXPECT_EQ(GetSavedSettingsConditionText(), lookup->ConditionText());

  TDataDefinition* reports = Reference(75, TSelectEditDst::ReportSelectActionId);
  auto* report = PNew<TSelectEditDst>(reports);
  report->ConditionId = 8;
  // Adds the alternative "or (id = 1)", so row 1 is listed beside the rows of report 8.
  report->ReportWithDefault = true;
  EXPECT_EQ(report->ConditionText(), QStringLiteral("(id_sys_report  = 8) or (id = 1)"));
  delete report->GetPlaceable();

  // Destroys the lookups the fixture holds, among them the one that set the condition.
  placed.clear();
  EXPECT_EQ(GetSavedSettingsConditionText(), QString());
}

// The field shows one fixed text for several rows, while the value holds their ids as a list,
// "[1,2,3]". The shown text must therefore never be used as a search text or stored.
TEST_F(SelectEditsTest, SeveralRowsShowThePlaceholderAndAreStoredAsTheirIds) {
  TDataDefinition* definition =
      Define(QStringLiteral("kontrahenci"), QStringLiteral("Kontrahenci"), &lists);
  definition->RelatedOptionId = 700;
  definition->LookupOptionId = 700;
  definition->FieldRelationToShow = QStringLiteral("name");
  TDataDstAbs* value = ValueOf(definition);
  auto* lookup = Put(PNew<TRowListEdit>(definition), value);
  log.pickRows = [this](QList<TTableRowDstAbs*>& chosen) {
    chosen = {ContractorRow(1), ContractorRow(2), ContractorRow(3)};
    return true;
  };
  lookup->SelectClick();
  EXPECT_EQ(log.opened, QStringList{QStringLiteral("option 700 mode 4")});
  EXPECT_EQ(lookup->Edit()->text(), QStringLiteral("(Wiele pozycji...)"));
  EXPECT_EQ(lookup->GetControlText(), QStringLiteral("[1,2,3]"));
  EXPECT_EQ(value->GetText(), lookup->GetControlText());
  // The placeholder is never searched for.
  PressKey(lookup->Edit(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  EXPECT_FALSE(log.searches.contains(QStringLiteral("(Wiele pozycji...)")));

  // Cancelling changes nothing; a confirmed empty choice empties the value.
  log.pickRows = [](QList<TTableRowDstAbs*>&) { return false; };
  lookup->SelectClick();
  // The callback returned false, so the three rows chosen before are kept.
  EXPECT_EQ(lookup->ChosenRows().size(), 3);
  log.pickRows = [](QList<TTableRowDstAbs*>& chosen) {
    chosen.clear();
    return true;
  };
  // Returning true with an empty list is a choice in its own right and clears both the rows and
  // the text, unlike the cancel above.
  lookup->SelectClick();
  EXPECT_TRUE(lookup->ChosenRows().isEmpty());
  EXPECT_EQ(lookup->Edit()->text(), QString());
}

// List 5 is a standard dictionary: it opens modally through the constant list action, although the
// field names action 42. List 6 is not one and drops down through action 42. List 0 means none was
// given, so a message appears and nothing opens.
TEST_F(SelectEditsTest, AStandardDictionaryIsChosenModallyAndOtherConstantListsDropDown) {
  ScriptedDialogs dialogs;
  const struct {
    qint64 list;
    QStringList opened;
    const char* message;
  } cases[] = {
      {5, {QStringLiteral("const list mode 0"), QStringLiteral("filter 5 Jednostki")}, nullptr},
      {6, {QStringLiteral("action 42 drop-down mode 1"), QStringLiteral("filter 6 ")}, nullptr},
      {0, {}, "Nie wskazano nagłówka do typu stałej."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    // The log lives as long as the test, so each case starts by clearing what the one before it
    // opened.
    log.opened.clear();
    TDataDefinition* definition = Reference(0, 42);
    definition->ConstListId = c.list;
    auto* lookup = Put(PNew<TSelectConstList>(definition), ValueOf(definition));
    // Only the standard dictionary has button style 0; the field without a list has style 1 like
    // an ordinary list.
    EXPECT_EQ(lookup->GetButtonStyle(), c.list == 5 ? 0 : 1);
    if (c.message) dialogs.Expect(QString::fromUtf8(c.message), TModalResult::Ok);
    lookup->SelectClick();
    // List 6 has no caption, which is why its expected filter text ends in a space.
    EXPECT_EQ(log.opened, c.opened);
    EXPECT_TRUE(dialogs.AllAnswered());
  }
}

TEST_F(SelectEditsTest, WithoutTheConstantListsLookupActionTheItemsAreListedOverTheirOption) {
  // The descriptor holds neither the fields' lookup action (10) nor the action list 7 names.
  const struct {
    qint64 list;
    QStringList opened;
  } cases[] = {
      {6, {QStringLiteral("option 10 drop-down mode 1"), QStringLiteral("filter 6 ")}},
      {7, {QStringLiteral("option 10 mode 0"), QStringLiteral("filter 7 Waluty")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    log.opened.clear();
    // A missing constant list action is not a configuration error here. The items are browsed
    // through option 10 instead, and the list still decides the mode: 6 drops down, while the
    // standard dictionary 7 opens modally.
    TDataDefinition* definition = Reference(0, TSysActionDstTable::GetConstListActionId());
    definition->ConstListId = c.list;
    auto* lookup = Put(PNew<TSelectConstList>(definition), ValueOf(definition));
    lookup->SelectClick();
    EXPECT_EQ(log.opened, c.opened);
  }
}

// Attaching turns a plain text definition into a constant choice: it sets the list and the related
// option on the definition and fills an empty value with 545. A second call with 546 already there
// leaves the value alone.
TEST_F(SelectEditsTest, AConditionValueBecomesAConstantChoiceBesideTheLookup) {
  TDataDefinition* definition = Reference(700);
  auto* lookup = Put(PNew<TSelectEditDst>(definition), ValueOf(definition));
  TDataDefinition* condition =
      Define(QStringLiteral("_user_cond_id_kontrahent"), QStringLiteral("Warunek"), &texts);
  TDataDstAbs* value = ValueOf(condition);
  lookup->AttachConditionValue(value);
  EXPECT_EQ(condition->ConstListId, 111);
  EXPECT_EQ(condition->RelatedOptionId, 10);
  EXPECT_EQ(value->GetText(), QStringLiteral("545"));
  EXPECT_TRUE(lookup->HasSideComponent());
  // A value that has a condition keeps it.
  value->SetText(QStringLiteral("546"));
  lookup->AttachConditionValue(value);
  EXPECT_EQ(value->GetText(), QStringLiteral("546"));
}

TEST_F(SelectEditsTest, AFreeRowOpensTheOptionTheRecordNamesAtThatMoment) {
  ScriptedDialogs dialogs;
  TDataDefinition* option =
      Define(QStringLiteral("id_sys_option"), QStringLiteral("Opcja"), &texts);
  TDataDstAbs* optionValue = ValueOf(option);
  // The lookup is never handed this value. It looks it up in the record under this name, so the
  // key must be set.
  optionValue->SetKey(QStringLiteral("id_sys_option"));
  TDataDefinition* definition =
      Define(QStringLiteral("id_row"), QStringLiteral("Pozycja"), &freeRows);
  definition->FieldRelationToShow = QStringLiteral("name");
  auto* lookup = Put(PNew<TFreeRowEdit>(definition), ValueOf(definition));
  // An empty option field stops the opening with a message, so the log stays empty.
  dialogs.Expect(QStringLiteral("Wybierz najpierw opcję."), TModalResult::Ok);
  lookup->SelectClick();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_TRUE(log.opened.isEmpty());
  // After the option field changes, the next opening shows the new option's rows.
  optionValue->SetText(QStringLiteral("700"));
  // The option is read at each opening and not remembered, so the same lookup lists 700 now and
  // 710 after the next change.
  lookup->SelectClick();
  optionValue->SetText(QStringLiteral("710"));
  lookup->SelectClick();
  EXPECT_EQ(log.opened, (QStringList{QStringLiteral("option 700 mode 0"),
                                     QStringLiteral("option 710 mode 0")}));
}

}  // namespace
