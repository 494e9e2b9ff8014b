// After a real sign-in to the demo server: an invoice's "Kontrahent" field lists the matching
// contractors in a drop-down under it while the user types, and a contractor confirmed there is
// stored by its id; an empty field a new invoice asks for before its form shows is chosen in the
// real choose window.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <functional>
#include <memory>

#include "ProgramServicesEndToEnd.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/ModelPartsStandIns.h"
#include "editing/ModelSelection.h"
#include "editing/ParserTextVariable.h"
#include "filters/RowSelection.h"
#include "filters/SystemFilter.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "forms/SelectEdits.h"
#include "options/Actions.h"
#include "options/Browse.h"
#include "options/LookupWindows.h"
#include "options/OptionManagerList.h"
#include "options/OptionPanels.h"
#include "platformwidgets/PKeys.h"
#include "ui/UiServices.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 DemoUser = Company + 2;
constexpr qint64 Invoices = 1004;
constexpr qint64 Contractors = 1001;
const qint64 Kowalski = Company + 2;
const qint64 Baltyk = Company + 3;
constexpr qint64 GoodsGroups = 1002;
constexpr qint64 Goods = 1003;
// An invoice line's "Towar".
constexpr qint64 InvoiceLineGood = 100503;
constexpr qint64 InvoiceLines = 1005;
// The group "Herbaty" and its black tea.
const qint64 Teas = Company + 2;
const qint64 BlackTea = Company + 1;
const qint64 Oolong = Company + 7;
// The action that opens "Kartoteki > Towary": its browse shows the groups' tree beside the goods.
constexpr qint64 GoodsBrowseAction = 1003;

// The program's view filter, and a search filter of the rows whose name holds the manager's
// search text, in any case.
class TNameSearchFilters : public IModelFilterFactory {
public:
  class TNameSearch : public TModelFilterAbs {
  public:
    explicit TNameSearch(TPObject* manager) : FManager(dynamic_cast<TOptionManagerAbs*>(manager)) {}
    TGridDataAbs* Apply(TGridDataAbs* input) override {
      SetDirty(false);
      const QString text = FManager ? FManager->GetSearchText() : QString();
      auto* source = dynamic_cast<TGridData*>(input);
      if (text.isEmpty() || !source) return input;
      // The grid may still show the last result while it takes this one.
      FPrevious = std::move(FResult);
      FResult = TGridData::CreateCopy(*source);
      for (int i = 0; i < source->GetRowCount(); ++i)
        if (RowPasses(source->GetRow(i)->GetRow())) FResult->GetRows().Add(source->GetRow(i));
      return FResult.get();
    }
    bool RowPasses(TTableRowDstAbs* row) override {
      const QString text = FManager ? FManager->GetSearchText() : QString();
      TDataDstAbs* name = row ? row->FindValue(QStringLiteral("name")) : nullptr;
      return text.isEmpty() || (name && name->GetString().contains(text, Qt::CaseInsensitive));
    }

  private:
    TOptionManagerAbs* FManager;
    std::unique_ptr<TGridData> FResult, FPrevious;
  };
  std::unique_ptr<TSystemFilterAbs> CreateSystemFilter(TPObject* optionManager) override {
    return TFilterModelFilters().CreateSystemFilter(optionManager);
  }
  std::unique_ptr<TModelFilterAbs> CreateFilter(TModelFilterKind kind,
                                                TPObject* optionManager) override {
    if (kind == TModelFilterKind::fkSearch) return std::make_unique<TNameSearch>(optionManager);
    return IModelFilterFactory::CreateFilter(kind, optionManager);
  }
};

class LookupEndToEnd : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    standIns.Install<ILookupActions>(&lookups);
    standIns.Install<IChooseWindows>(&chooseWindows);
    standIns.Install<IModelFilterFactory>(&searchFilters);
    SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  }
  void TearDown() override {
    if (buffer) buffer->ReleaseComponents();
    placed.reset();
    buffer.reset();
    invoices.reset();
    invoiceAction.reset();
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* form = dynamic_cast<TBasicBrowseForm*>(widget)) form->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ProgramServicesEndToEnd::TearDown();
  }

  // A new invoice's record, over the fields of the invoices' browse manager.
  TDataEditManager* NewInvoice() {
    invoiceAction = PMake<TBrowseAction>();
    invoiceAction->SetSysAction(descriptor->GetSysAction(Invoices));
    invoices = invoiceAction->CreateLookupForm(0, nullptr);
    if (!invoices || !invoices->Manager()) {
      ADD_FAILURE() << "the invoices' browse did not open";
      return nullptr;
    }
    TOptionManager* manager = invoices->Manager();
    buffer = PMake<TDataEditManager>();
    buffer->SetOptionManager(manager);
    buffer->OptionId = Invoices;
    buffer->SetSysOption(manager->GetOptionDefinition());
    buffer->Definitions = manager->GetFieldDefinitions();
    buffer->NewRow = true;
    buffer->InitValues(true, true);
    return buffer.get();
  }
  // The invoice's "Kontrahent" lookup (or another of its lookups) on the window, bound to the
  // record, with the focus.
  TSelectEditDst* PlaceContractorLookup(TDataEditManager* record, QWidget& window,
                                        const QString& field = QStringLiteral("id_contractor")) {
    TDataDstAbs* value = record->GetValueByName(field);
    if (!value) return nullptr;
    TDataDefinition* definition = value->GetDefinition();
    auto* lookup =
        dynamic_cast<TSelectEditDst*>(definition->Domain->GetComponentEdit(definition, nullptr, 0));
    if (!lookup) return nullptr;
    placed.reset(lookup->GetPlaceable());
    window.resize(640, 240);
    lookup->SetParent(&window);
    lookup->GetPlaceable()->SetBounds(10, 20, 320, 22);
    lookup->SetValue(value);
    window.show();
    window.activateWindow();
    QCoreApplication::processEvents();
    lookup->Edit()->setFocus();
    QCoreApplication::processEvents();
    return lookup;
  }
  // A new invoice's "Kontrahent" on the window with the focus, and the record's value under it;
  // nil when either is missing.
  TSelectEditDst* NewInvoicesContractorField(QWidget& window, TDataDstAbs*& value) {
    TDataEditManager* record = NewInvoice();
    value = record ? record->GetValueByName(QStringLiteral("id_contractor")) : nullptr;
    if (!value) return nullptr;
    return PlaceContractorLookup(record, window);
  }
  // A key without modifiers pressed and released in the field.
  static void Press(QWidget* edit, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &release);
    QCoreApplication::processEvents();
  }
  // The shown drop-downs and choose windows.
  static QList<TBasicBrowseForm*> ShownBrowses() {
    QList<TBasicBrowseForm*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* form = dynamic_cast<TBasicBrowseForm*>(widget); form && form->isVisible())
        shown << form;
    return shown;
  }
  static QList<TTableRowDstAbs*> Rows(TBasicBrowseForm* form) {
    QList<TTableRowDstAbs*> rows;
    TGridDataAbs* data = form->Manager()->GetModel()->GetGridData();
    for (int i = 0; data && i < data->GetRowCount(); ++i) rows << data->GetRow(i)->GetRow();
    return rows;
  }
  static void MoveTo(TBasicBrowseForm* form, qint64 id) {
    TDataBaseModelDst* model = form->Manager()->GetModel();
    IGridRow* row = model->FindGridRow(id);
    ASSERT_NE(row, nullptr) << "row " << id << " is not listed";
    model->SetActGridRow(row);
  }
  static void Type(QWidget* edit, const QString& letters) {
    for (QChar c : letters) {
      const int key = Qt::Key_A + (c.toUpper().unicode() - u'A');
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(edit, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(edit, &release);
    }
    QCoreApplication::processEvents();
  }

  TBrowseLookupActions lookups;
  TBrowseChooseWindows chooseWindows;
  TNameSearchFilters searchFilters;
  std::unique_ptr<TBrowseAction> invoiceAction;
  std::unique_ptr<TBasicBrowseForm> invoices;
  std::unique_ptr<TDataEditManager> buffer;
  std::unique_ptr<IPlaceable> placed;
};

TEST_F(LookupEndToEnd, TwoTypedLettersListTheMatchingContractorsAndAChoiceStoresTheContractorsId) {
  TDataEditManager* record = NewInvoice();
  ASSERT_NE(record, nullptr);
  TDataDstAbs* value = record->GetValueByName(QStringLiteral("id_contractor"));
  ASSERT_NE(value, nullptr);
  QWidget window;
  TSelectEditDst* lookup = PlaceContractorLookup(record, window);
  ASSERT_NE(lookup, nullptr) << "a reference field is a lookup";
  Type(lookup->Edit(), QStringLiteral("k"));
  EXPECT_TRUE(ShownBrowses().isEmpty()) << "one letter opens nothing";
  Type(lookup->Edit(), QStringLiteral("o"));
  QList<TBasicBrowseForm*> shown = ShownBrowses();
  ASSERT_EQ(shown.size(), 1);
  TBasicBrowseForm* dropDown = shown.first();
  EXPECT_EQ(dropDown->LookupMode, 1);
  EXPECT_EQ(dropDown->Manager()->GetOptionId(), Contractors);
  EXPECT_EQ(dropDown->Manager()->GetSearchText(), QStringLiteral("ko"));
  const QList<TTableRowDstAbs*> listed = Rows(dropDown);
  const int all = static_cast<int>(
      TTableFactory::CreateTableWhere(QStringLiteral("id>0"), false, Contractors)->Count());
  EXPECT_GE(listed.size(), 1);
  EXPECT_LT(listed.size(), all) << "only the matching contractors";
  bool kowalskiListed = false;
  for (TTableRowDstAbs* row : listed) {
    EXPECT_TRUE(row->GetValueByName(QStringLiteral("name"))
                    ->GetString()
                    .contains(QStringLiteral("ko"), Qt::CaseInsensitive))
        << row->GetRowId();
    kowalskiListed = kowalskiListed || row->GetRowId() == Kowalski;
  }
  EXPECT_TRUE(kowalskiListed);
  const QRect field(lookup->Decorator()->mapToGlobal(QPoint(0, 0)), lookup->Decorator()->size());
  EXPECT_EQ(dropDown->geometry().top(), field.bottom() + 1) << "right under the field";
  EXPECT_EQ(dropDown->LookupTarget.data(), lookup->Decorator()) << "measured by its field";
  EXPECT_EQ(dropDown->width(), std::max(dropDown->ListWidth, field.width()));

  // The field keeps the focus: the next letter narrows the same drop-down.
  EXPECT_TRUE(lookup->Edit()->hasFocus());
  Type(lookup->Edit(), QStringLiteral("w"));
  EXPECT_EQ(ShownBrowses(), QList<TBasicBrowseForm*>{dropDown});
  EXPECT_EQ(dropDown->Manager()->GetSearchText(), QStringLiteral("kow"));
  EXPECT_TRUE(value->IsEmpty()) << "nothing is taken before the user confirms";

  // Escape typed into the field closes the drop-down; the next letter opens it again.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(lookup->Edit(), &escape);
  EXPECT_FALSE(dropDown->isVisible());
  EXPECT_EQ(lookup->Edit()->text(), QStringLiteral("kow"));
  Type(lookup->Edit(), QStringLiteral("a"));
  EXPECT_TRUE(dropDown->isVisible());
  EXPECT_EQ(dropDown->Manager()->GetSearchText(), QStringLiteral("kowa"));

  // Enter in the drop-down confirms its current row for the field.
  MoveTo(dropDown, Kowalski);
  Word enter = 13;
  EXPECT_TRUE(dropDown->DispatchKey(enter, 0));
  EXPECT_FALSE(dropDown->isVisible());
  EXPECT_EQ(value->GetInt64(), Kowalski);
  EXPECT_EQ(lookup->Edit()->text(), QStringLiteral("Kowalski i Synowie s.c."));
  EXPECT_TRUE(lookup->IsCaretAtEnd());
  window.hide();
}

TEST_F(LookupEndToEnd, TheDropDownListsTheContractorsNameAndIsDrivenByTheFieldsArrowsAndEnter) {
  QWidget window;
  TDataDstAbs* value = nullptr;
  TSelectEditDst* lookup = NewInvoicesContractorField(window, value);
  ASSERT_NE(lookup, nullptr);
  Type(lookup->Edit(), QStringLiteral("s"));
  Type(lookup->Edit(), QStringLiteral("p"));
  QList<TBasicBrowseForm*> shown = ShownBrowses();
  ASSERT_EQ(shown.size(), 1);
  TBasicBrowseForm* dropDown = shown.first();
  TGridMain* grid = dropDown->Manager()->GetGrid()->MainGrid();
  QStringList columns;
  for (int col = grid->SelectColumnCount(); col < grid->ColCount(); ++col)
    columns << grid->GetColumnAt(col)->Name;
  EXPECT_EQ(columns, QStringList{QStringLiteral("name")}) << "the identifying field only";
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LT(dropDown->width(), screen.width()) << "the list stays within the screen";
  const QList<TTableRowDstAbs*> listed = Rows(dropDown);
  ASSERT_GE(listed.size(), 2) << "more than one contractor holds \"sp\"";

  // Up and Down typed into the field move the list's row; Enter takes it for the field.
  auto key = [&](int code) { Press(lookup->Edit(), code); };
  TDataBaseModelDst* model = dropDown->Manager()->GetModel();
  ASSERT_EQ(model->GetActRow(), listed.at(0));
  key(Qt::Key_Down);
  EXPECT_EQ(model->GetActRow(), listed.at(1));
  key(Qt::Key_Up);
  key(Qt::Key_Down);
  ASSERT_EQ(model->GetActRow(), listed.at(1));
  key(Qt::Key_Return);
  EXPECT_TRUE(ShownBrowses().isEmpty()) << "the choice closed the list and opened nothing";
  EXPECT_EQ(value->GetInt64(), listed.at(1)->GetRowId());
  EXPECT_EQ(lookup->Edit()->text(),
            listed.at(1)->GetValueByName(QStringLiteral("name"))->GetString())
      << "the choice shows at once";
  window.hide();
}

// Letters that match no contractor leave every contractor listed, none of them picked: Enter
// takes none of them and shows the letters matching none. A row the arrows moved to is picked.
TEST_F(LookupEndToEnd, EnterOverLettersMatchingNoRowTakesNoneButTheRowTheArrowsMovedTo) {
  QWidget window;
  TDataDstAbs* value = nullptr;
  TSelectEditDst* lookup = NewInvoicesContractorField(window, value);
  ASSERT_NE(lookup, nullptr);
  auto key = [&](int code) { Press(lookup->Edit(), code); };
  Type(lookup->Edit(), QStringLiteral("qxjz"));
  QList<TBasicBrowseForm*> shown = ShownBrowses();
  ASSERT_EQ(shown.size(), 1);
  TBasicBrowseForm* dropDown = shown.first();
  WaitUntil([&] { return Rows(dropDown).size() >= 2; });
  ASSERT_GE(Rows(dropDown).size(), 2) << "matching none, the list shows every contractor";
  key(Qt::Key_Return);
  EXPECT_TRUE(value->IsEmpty()) << "a contractor nobody picked was taken";
  EXPECT_EQ(lookup->Edit()->text(), QStringLiteral("qxjz"));
  EXPECT_TRUE(dropDown->isVisible());
  EXPECT_TRUE(Rows(dropDown).isEmpty()) << "the list shows the letters matching none";

  Type(lookup->Edit(), QStringLiteral("w"));
  WaitUntil([&] { return Rows(dropDown).size() >= 2; });
  const QList<TTableRowDstAbs*> listed = Rows(dropDown);
  ASSERT_GE(listed.size(), 2);
  key(Qt::Key_Down);
  ASSERT_EQ(dropDown->Manager()->GetModel()->GetActRow(), listed.at(1));
  key(Qt::Key_Return);
  EXPECT_EQ(value->GetInt64(), listed.at(1)->GetRowId());
  EXPECT_FALSE(dropDown->isVisible());
  window.hide();
}

// A click on a row of the list shown for letters matching no contractor takes the row clicked,
// though no move of the pointer over the list made it current before the press.
TEST_F(LookupEndToEnd, AClickOnTheListOverLettersMatchingNoRowTakesTheRowClicked) {
  QWidget window;
  TDataDstAbs* value = nullptr;
  TSelectEditDst* lookup = NewInvoicesContractorField(window, value);
  ASSERT_NE(lookup, nullptr);
  Type(lookup->Edit(), QStringLiteral("qxjz"));
  QList<TBasicBrowseForm*> shown = ShownBrowses();
  ASSERT_EQ(shown.size(), 1);
  TBasicBrowseForm* dropDown = shown.first();
  WaitUntil([&] { return Rows(dropDown).size() >= 3; });
  const QList<TTableRowDstAbs*> listed = Rows(dropDown);
  ASSERT_GE(listed.size(), 3);
  TGridMain* grid = dropDown->Manager()->GetGrid()->MainGrid();
  ASSERT_EQ(dropDown->Manager()->GetModel()->GetActRow(), listed.at(0));
  const TRect cell = grid->GetCellBounds(grid->SelectColumnCount(), 3);
  const QPointF at((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
  const QPointF global = grid->viewport()->mapToGlobal(at);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, at, global, Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &click);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(value->GetInt64(), listed.at(2)->GetRowId()) << "the row clicked, not the current one";
  EXPECT_FALSE(dropDown->isVisible());
  window.hide();
}

// Every change of the field's text, not only a typed letter, makes a shown drop-down follow it:
// from two characters on it lists their matches, below that all its rows, and it stays as tall
// as its rows. Left alone, the list kept the matches of the longer text.
TEST_F(LookupEndToEnd, AShownDropDownFollowsTheFieldsTextWhateverChangedIt) {
  TDataEditManager* record = NewInvoice();
  ASSERT_NE(record, nullptr);
  QWidget window;
  TSelectEditDst* lookup = PlaceContractorLookup(record, window);
  ASSERT_NE(lookup, nullptr);
  QStringList names;
  std::unique_ptr<TTableDst> contractors =
      TTableFactory::CreateTableWhere(QStringLiteral("id>0"), false, Contractors);
  for (int i = 0; i < static_cast<int>(contractors->Count()); ++i)
    names << contractors->GetRowByIndex(i)->GetValueByName(QStringLiteral("name"))->GetString();
  auto matching = [&](const QString& text) {
    int count = 0;
    for (const QString& name : names) count += name.contains(text, Qt::CaseInsensitive) ? 1 : 0;
    return count;
  };
  auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(lookup->Edit(), &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(lookup->Edit(), &up);
    QCoreApplication::processEvents();
  };
  const struct {
    const char* name;
    std::function<void()> edit;
    QString text, search;
  } cases[] = {
      {"Backspace", [&] { press(Qt::Key_Backspace); }, "ow", "ow"},
      {"Delete before the last letter",
       [&] {
         press(Qt::Key_Left);
         press(Qt::Key_Delete);
       },
       "ow", "ow"},
      {"Backspace down to one letter",
       [&] {
         press(Qt::Key_Backspace);
         press(Qt::Key_Backspace);
       },
       "o", ""},
      {"Ctrl+X of the whole text",
       [&] {
         press(Qt::Key_A, Qt::ControlModifier);
         press(Qt::Key_X, Qt::ControlModifier);
       },
       "", ""},
      {"Cut from the field's menu",
       [&] {
         lookup->Edit()->selectAll();
         lookup->Edit()->cut();
         QCoreApplication::processEvents();
       },
       "", ""},
      {"a letter typed over the whole text",
       [&] {
         press(Qt::Key_A, Qt::ControlModifier);
         Type(lookup->Edit(), QStringLiteral("l"));
       },
       "l", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lookup->Edit()->clear();
    Type(lookup->Edit(), QStringLiteral("owa"));
    QList<TBasicBrowseForm*> shown = ShownBrowses();
    ASSERT_EQ(shown.size(), 1);
    TBasicBrowseForm* dropDown = shown.first();
    ASSERT_EQ(Rows(dropDown).size(), matching(QStringLiteral("owa")));
    ASSERT_LT(matching(QStringLiteral("owa")), matching(QStringLiteral("ow")));
    c.edit();
    EXPECT_EQ(lookup->Edit()->text(), c.text);
    EXPECT_EQ(ShownBrowses(), QList<TBasicBrowseForm*>{dropDown}) << "the list stays open";
    EXPECT_EQ(dropDown->Manager()->GetSearchText(), c.search);
    EXPECT_EQ(Rows(dropDown).size(), matching(c.search));
    TGridMain* grid = dropDown->Manager()->GetGrid()->MainGrid();
    const int line = grid->ComputeDrawInfo().Vert.EffectiveLineWidth;
    int rowsHeight = 0;
    for (int row = 0; row < grid->RowCount(); ++row) rowsHeight += grid->GetRowHeights(row) + line;
    // As tall as the rows it lists now; more than ten scroll in ten rows' room.
    EXPECT_EQ(dropDown->height(), Rows(dropDown).size() > 10 ? 260 : rowsHeight);
    EXPECT_TRUE(lookup->Edit()->hasFocus());
    dropDown->hide();
  }
  window.hide();
}

// Tab or Shift+Tab out of a lookup over typed letters, its list shown or closed by Escape, hands
// the focus to the field the key sent it to: a single match is taken, other letters give back
// what the field showed, and no list stays open. The search made on leaving used to take the
// focus back, so the next key landed in the field left, whose caption no longer showed it.
TEST_F(LookupEndToEnd, TabAndShiftTabOverTypedLettersLeaveTheLookupForTheFieldTheKeySentItTo) {
  const QString contractor = QStringLiteral("id_contractor");
  const QString payment = QStringLiteral("id_sys_const_list-payment_form");
  constexpr qint64 Transfer = 10001;
  struct Case {
    const char* name;
    QString field, letters;
    bool escape;
    int key;
    qint64 taken;
  };
  const Case cases[] = {
      {"payment, no match, Escape, Shift+Tab", payment, "qxj", true, Qt::Key_Backtab, 0},
      {"payment, no match, Tab", payment, "qxj", false, Qt::Key_Tab, 0},
      {"payment, two matches, Shift+Tab", payment, "ca", false, Qt::Key_Backtab, 0},
      {"payment, one match, Escape, Tab", payment, "tra", true, Qt::Key_Tab, Transfer},
      {"contractor, no match, Escape, Shift+Tab", contractor, "qxjz", true, Qt::Key_Backtab, 0},
      {"contractor, no match, Tab", contractor, "qxjz", false, Qt::Key_Tab, 0},
      {"contractor, several matches, Tab", contractor, "ko", false, Qt::Key_Tab, 0},
      {"contractor, one match, Shift+Tab", contractor, "kowalski i", false, Qt::Key_Backtab,
       Kowalski},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDataEditManager* record = NewInvoice();
    ASSERT_NE(record, nullptr);
    TDataDstAbs* value = record->GetValueByName(c.field);
    ASSERT_NE(value, nullptr);
    QWidget window;
    QLineEdit before(&window);
    before.setGeometry(10, 0, 200, 18);
    TSelectEditDst* lookup = PlaceContractorLookup(record, window, c.field);
    ASSERT_NE(lookup, nullptr);
    QLineEdit after(&window);
    after.setGeometry(10, 60, 200, 22);
    after.show();
    Type(lookup->Edit(), c.letters);
    ASSERT_EQ(ShownBrowses().size(), 1) << "the letters open the list";
    if (c.escape) Press(lookup->Edit(), Qt::Key_Escape);
    const Qt::KeyboardModifiers shift =
        c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent leave(QEvent::KeyPress, c.key, shift);
    QCoreApplication::sendEvent(lookup->Edit(), &leave);
    QKeyEvent released(QEvent::KeyRelease, c.key, shift);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &released);
    QCoreApplication::processEvents();

    QLineEdit* reached = c.key == Qt::Key_Tab ? &after : &before;
    EXPECT_EQ(QApplication::focusWidget(), reached) << "the key that left the field moved on";
    EXPECT_FALSE(lookup->Decorator()->IsFocused()) << "the field does not look focused";
    EXPECT_TRUE(ShownBrowses().isEmpty()) << "no list stays under the field left";
    EXPECT_EQ(value->IsEmpty() ? 0 : value->GetInt64(), c.taken);
    EXPECT_EQ(lookup->Edit()->text(), lookup->GetDisplayText());
    EXPECT_EQ(lookup->Edit()->text().isEmpty(), c.taken == 0);
    window.hide();
    placed.reset();
    buffer.reset();
    invoices.reset();
  }
}

TEST_F(LookupEndToEnd, AnEmptyFieldOfANewInvoiceIsAskedForInTheChooseWindowBeforeItsFormShows) {
  struct Case {
    const char* name;
    TModalResult answer;
    qint64 chosen;
  };
  const Case cases[] = {
      {"confirmed", TModalResult::Ok, Baltyk},
      {"cancelled", TModalResult::Cancel, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDataEditManager* record = NewInvoice();
    ASSERT_NE(record, nullptr);
    TDataDstAbs* value = record->GetValueByName(QStringLiteral("id_contractor"));
    ASSERT_NE(value, nullptr);
    TDataDefinition* definition = value->GetDefinition();
    const qint64 actionBefore = definition->LookupActionId;
    const bool askBefore = definition->AskBeforeShow;
    // The form's component asks for the contractor through the contractors' action.
    auto row = PMake<TComponentLayoutData>();
    row->AskBeforeShow = true;
    row->IdSysAction = Contractors;
    record->ApplyComponentSettings(value, row.get());
    ASSERT_EQ(record->GetAskQueue()->Count(), 1);
    dialogs.Expect(QStringLiteral("Kontrahenci"), c.answer, [&](const TModalRequest& request) {
      auto* chooser = dynamic_cast<TBasicBrowseForm*>(request.window);
      ASSERT_NE(chooser, nullptr);
      EXPECT_TRUE(chooser->Lookup) << "Enter and a double click choose its row";
      EXPECT_EQ(chooser->Manager()->GetOptionId(), Contractors);
      MoveTo(chooser, Baltyk);
    });
    record->ProcessAskQueue();
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_EQ(value->GetInt64(), c.chosen);
    EXPECT_EQ(value->IsEmpty(), c.chosen == 0);
    // The definitions are the descriptor's: the next test finds them as they were.
    definition->LookupActionId = actionBefore;
    definition->AskBeforeShow = askBefore;
    buffer.reset();
    invoices.reset();
  }
}

TEST_F(LookupEndToEnd, TheChooseWindowOpensOnTheFieldsRowAndSeveralRowsComeBackMarked) {
  std::unique_ptr<ILookupAction> action =
      lookups.CreateOptionBrowseAction(Contractors, false, nullptr);
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(action->HasRight());
  EXPECT_FALSE(action->HasSpecialLayout());

  // One row: the window opens on the field's row and answers the row the user moved to.
  std::unique_ptr<ILookupWindow> chooser = action->CreateLookupForm(0, nullptr);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->GetSysAction()->GetName(), QStringLiteral("Kontrahenci"))
      << "named by the option's title";
  ASSERT_NE(chooser->FindRow(Kowalski), nullptr);
  chooser->MoveToRowId(Kowalski);
  chooser->MoveToRowId(Company + 999);
  dialogs.Expect(
      QStringLiteral("Kontrahenci"), TModalResult::Ok, [&](const TModalRequest& request) {
        auto* form = dynamic_cast<TBasicBrowseForm*>(request.window);
        ASSERT_NE(form, nullptr);
        TTableRowDstAbs* current = form->Manager()->GetModel()->GetActRow();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->GetRowId(), Kowalski) << "a row the browse lacks moves nothing";
        MoveTo(form, Baltyk);
      });
  TTableRowDstAbs* chosen = chooser->ChooseRow();
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->GetRowId(), Baltyk);
  dialogs.Expect(QStringLiteral("Kontrahenci"), TModalResult::Cancel);
  EXPECT_EQ(chooser->ChooseRow(), nullptr) << "cancelled";

  // Several rows: those the field holds come marked, and the marked rows come back.
  std::unique_ptr<ILookupWindow> several = action->CreateLookupForm(4, nullptr);
  ASSERT_NE(several, nullptr);
  const QList<TTableRowDstAbs*> held = {several->FindRow(Kowalski), several->FindRow(Baltyk)};
  QList<TTableRowDstAbs*> back;
  dialogs.Expect(QStringLiteral("Kontrahenci"), TModalResult::Ok,
                 [&](const TModalRequest& request) {
                   auto* form = dynamic_cast<TBasicBrowseForm*>(request.window);
                   ASSERT_NE(form, nullptr);
                   TModelSelection& marks = form->Manager()->GetModel()->Selection();
                   EXPECT_TRUE(marks.HasSelection());
                   EXPECT_EQ(form->Manager()->GetModel()->GetActRow(), held.first());
                 });
  ASSERT_TRUE(several->ChooseRows(held, back));
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(QList<qint64>({back[0]->GetRowId(), back[1]->GetRowId()}),
            QList<qint64>({Kowalski, Baltyk}));
  dialogs.Expect(QStringLiteral("Kontrahenci"), TModalResult::Cancel);
  EXPECT_FALSE(several->ChooseRows(held, back));
  EXPECT_TRUE(back.isEmpty());
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST_F(LookupEndToEnd, InOneCompanyAChoiceInTheDropDownMovesTheFocusOnAsATabWould) {
  struct Case {
    const char* company;
    bool movesOn;
  };
  const Case cases[] = {{"1001", false}, {"1011515", true}};
  const QString company = GetCompanyDatabaseNumber();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.company);
    SetCompanyDatabaseNumber(QString::fromLatin1(c.company));
    TDataEditManager* record = NewInvoice();
    ASSERT_NE(record, nullptr);
    QWidget window;
    QLineEdit next(&window);
    next.setGeometry(10, 60, 200, 22);
    TSelectEditDst* lookup = PlaceContractorLookup(record, window);
    ASSERT_NE(lookup, nullptr);
    Type(lookup->Edit(), QStringLiteral("ko"));
    const QList<TBasicBrowseForm*> shown = ShownBrowses();
    ASSERT_EQ(shown.size(), 1);
    MoveTo(shown.first(), Kowalski);
    shown.first()->ChooseActRow();
    QCoreApplication::processEvents();
    EXPECT_EQ(record->GetValueByName(QStringLiteral("id_contractor"))->GetInt64(), Kowalski);
    EXPECT_EQ(next.hasFocus(), c.movesOn);
    EXPECT_EQ(lookup->Edit()->hasFocus(), !c.movesOn);
    window.hide();
    placed.reset();
    buffer.reset();
    invoices.reset();
  }
  SetCompanyDatabaseNumber(company);
}

// The goods' choose window shows their groups' tree beside them: Enter and a double click
// choose the good the user moved to, never the group the tree shows, and edit nothing.
TEST_F(LookupEndToEnd, TheGoodsChooseWindowTakesAGoodBesideItsGroupsTree) {
  struct Case {
    const char* how;
    std::function<void(TBasicBrowseForm*)> choose;
  };
  const Case cases[] = {
      {"Enter",
       [](TBasicBrowseForm* form) {
         Word key = VK_RETURN;
         form->DispatchKey(key, 0);
       }},
      {"a double click",
       [](TBasicBrowseForm* form) {
         TGridDst* grid = form->Manager()->GetGrid();
         ASSERT_NE(grid, nullptr);
         TGridMain* rows = grid->MainGrid();
         ASSERT_TRUE(rows->OnRowsDblClick);
         rows->OnRowsDblClick(rows);
       }},
  };
  std::unique_ptr<ILookupAction> action = lookups.CreateOptionBrowseAction(Goods, false, nullptr);
  ASSERT_NE(action, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    std::unique_ptr<ILookupWindow> chooser = action->CreateLookupForm(0, nullptr);
    ASSERT_NE(chooser, nullptr);
    int result = 0;
    dialogs.Expect(QStringLiteral("Towary"), TModalResult::Ok, [&](const TModalRequest& request) {
      auto* form = dynamic_cast<TBasicBrowseForm*>(request.window);
      ASSERT_NE(form, nullptr);
      ASSERT_EQ(form->Manager()->GetOptionId(), Goods) << "the goods are chosen, not the groups";
      TOptionManager* groups = nullptr;
      for (TOptionManagerAbs* manager : form->BrowsePanel()->Layout()->Managers())
        if (manager->GetOptionId() == GoodsGroups) groups = dynamic_cast<TOptionManager*>(manager);
      ASSERT_NE(groups, nullptr) << "the groups' tree stands beside the goods";
      TTableRowDstAbs* teas = groups->GetModel()->GetTable()->FindRowById(Teas);
      ASSERT_NE(teas, nullptr);
      groups->GetModel()->SetActRow(teas);
      WaitUntil([&] { return form->Manager()->GetModel()->FindGridRow(BlackTea) != nullptr; });
      MoveTo(form, BlackTea);
      c.choose(form);
      result = form->ModalResult();
    });
    TTableRowDstAbs* chosen = chooser->ChooseRow();
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_EQ(result, 1) << "the window closes with its row";
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetRowId(), BlackTea);
  }
}

// Typed over a line's "Towar", a part of a name lists the goods that hold it, whatever their
// group.
TEST_F(LookupEndToEnd, TheGoodsDropDownListsEveryGoodWhoseNameHoldsTheTypedText) {
  // The line's field: its own lookup action, else the goods' browse.
  TFieldDst* field = descriptor->GetSysField(InvoiceLineGood);
  ASSERT_NE(field, nullptr);
  const qint64 actionId = field->GetFieldDefinition()->LookupActionId;
  std::unique_ptr<ILookupAction> action =
      actionId != 0 ? lookups.CreateAction(descriptor->GetSysAction(actionId), true, nullptr)
                    : lookups.CreateOptionBrowseAction(Goods, true, nullptr);
  ASSERT_NE(action, nullptr);
  EXPECT_FALSE(action->HasSpecialLayout()) << "typing opens the list under the field";
  QWidget window;
  window.resize(640, 240);
  window.show();
  std::unique_ptr<ILookupWindow> list = action->CreateLookupForm(1, &window);
  ASSERT_NE(list, nullptr);
  list->SetSearchText(QStringLiteral("herbata"));
  auto* form = static_cast<TBrowseLookupWindow*>(list.get())->Form();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->Manager()->GetOptionId(), Goods);
  // A sales clerk sees every good of the company, whatever its group.
  QStringList names;
  WaitUntil([&] {
    names.clear();
    for (TTableRowDstAbs* row : Rows(form))
      names << row->GetValueByName(QStringLiteral("name"))->GetString();
    return !names.isEmpty();
  });
  names.sort();
  EXPECT_EQ(names, QStringList({QStringLiteral("Herbata Assam 100 g"),
                                QStringLiteral("Herbata czarna liściasta 100 g"),
                                QStringLiteral("Herbata malinowa 100 g"),
                                QStringLiteral("Herbata oolong 200 g"),
                                QStringLiteral("Herbata zielona Sencha 100 g")}));
  // A herb shop's company sells no pianos.
  list->SetSearchText(QStringLiteral("fortepian"));
  EXPECT_TRUE(Rows(form).isEmpty()) << "a name no good holds lists nothing";
  window.hide();
}

// A field's list dropped down under it shows the rows of its option alone, though the browse of
// its option or of its lookup action places a groups' tree beside them: a drop-down's action is a
// copy of the lookup's that names no browse of its own.
TEST_F(LookupEndToEnd, ADropDownListsTheRowsOfItsOptionAloneBesideWhatTheBrowseShows) {
  struct Case {
    const char* how;
    std::function<std::unique_ptr<ILookupAction>(bool)> action;
  };
  const Case cases[] = {
      {"the option's browse",
       [&](bool dropDown) { return lookups.CreateOptionBrowseAction(Goods, dropDown, nullptr); }},
      {"a lookup action with a browse of its own",
       [&](bool dropDown) {
         return lookups.CreateAction(descriptor->GetSysAction(GoodsBrowseAction), dropDown,
                                     nullptr);
       }},
  };
  auto options = [](TBasicBrowseForm* form) {
    QList<qint64> shown;
    for (TOptionManagerAbs* manager : form->BrowsePanel()->Layout()->Managers())
      shown << manager->GetOptionId();
    return shown;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    QWidget window;
    window.resize(640, 240);
    window.show();
    std::unique_ptr<ILookupAction> dropDown = c.action(true);
    ASSERT_NE(dropDown, nullptr);
    std::unique_ptr<ILookupWindow> list = dropDown->CreateLookupForm(1, &window);
    ASSERT_NE(list, nullptr);
    auto* form = static_cast<TBrowseLookupWindow*>(list.get())->Form();
    EXPECT_EQ(options(form), QList<qint64>{Goods}) << "the goods alone under the field";
    ASSERT_NE(form->windowHandle(), nullptr);
    EXPECT_EQ(form->windowHandle()->transientParent(), window.windowHandle())
        << "the list belongs to the field's window, which may be modal";
    // The choose window of the same field keeps the browse as it is.
    std::unique_ptr<ILookupAction> choose = c.action(false);
    std::unique_ptr<ILookupWindow> chooser = choose->CreateLookupForm(0, nullptr);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(options(static_cast<TBrowseLookupWindow*>(chooser.get())->Form()),
              QList<qint64>({GoodsGroups, Goods}));
    window.hide();
  }
  // A copy keeps what the lookup takes from its action.
  TSysActionDst* original = descriptor->GetSysAction(GoodsBrowseAction);
  std::unique_ptr<ILookupAction> copied = lookups.CreateAction(original, true, nullptr);
  TSysActionDst* copy = static_cast<TBrowseLookupAction*>(copied.get())->Action()->GetSysAction();
  ASSERT_NE(copy, original);
  EXPECT_TRUE(copy->IsClientBuilt());
  EXPECT_EQ(copy->GetBrowseId(), 0);
  EXPECT_EQ(copy->GetOptionId(), original->GetOptionId());
  EXPECT_EQ(copy->GetName(), original->GetName());
  EXPECT_EQ(copy->GetActionTypeKey(), original->GetActionTypeKey());
}

// The goods' choose window has "Wybierz" under the goods, which takes the good the user moved
// to; Enter or a double click on the groups' tree beside them takes nothing and says so.
TEST_F(LookupEndToEnd, TheGoodsChooseWindowTakesAGoodByWybierzAndRefusesAGroup) {
  std::unique_ptr<ILookupAction> action = lookups.CreateOptionBrowseAction(Goods, false, nullptr);
  ASSERT_NE(action, nullptr);
  std::unique_ptr<ILookupWindow> chooser = action->CreateLookupForm(0, nullptr);
  ASSERT_NE(chooser, nullptr);
  const QString refused = QStringLiteral("Wybór tego elementu nie jest możliwy");
  int refusedResult = -1;
  dialogs.Expect(QStringLiteral("Towary"), TModalResult::Ok, [&](const TModalRequest& request) {
    auto* form = dynamic_cast<TBasicBrowseForm*>(request.window);
    ASSERT_NE(form, nullptr);
    TOptionManager* groups = nullptr;
    for (TOptionManagerAbs* manager : form->BrowsePanel()->Layout()->Managers())
      if (manager->GetOptionId() == GoodsGroups) groups = dynamic_cast<TOptionManager*>(manager);
    ASSERT_NE(groups, nullptr);
    auto* goods = dynamic_cast<TOptionPanel*>(form->Manager()->GetOptionPanel());
    ASSERT_NE(goods, nullptr);
    ASSERT_TRUE(goods->ChooseButton()->isVisibleTo(form)) << "\"Wybierz\" under the goods";
    EXPECT_EQ(goods->ChooseButton()->Caption(), QStringLiteral("Wybierz"));
    groups->GetModel()->SetActRow(groups->GetModel()->GetTable()->FindRowById(Teas));
    WaitUntil([&] { return form->Manager()->GetModel()->FindGridRow(Oolong) != nullptr; });
    MoveTo(form, Oolong);

    // The group: Enter with the focus in the tree, then a double click on its line.
    form->show();
    QWidget* tree = groups->GetOptionComponent()->GetControl();
    tree->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(tree->hasFocus());
    dialogs.Expect(refused, TModalResult::Ok);
    Word enter = 13;
    form->DispatchKey(enter, 0);
    dialogs.Expect(refused, TModalResult::Ok);
    TNotifyEvent doubleClick = groups->GetOptionComponent()->GetOnRowsDblClick();
    ASSERT_TRUE(doubleClick);
    doubleClick(nullptr);
    refusedResult = form->ModalResult();

    goods->ChooseButton()->Click();
  });
  TTableRowDstAbs* chosen = chooser->ChooseRow();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(refusedResult, 0) << "a refused group leaves the window open";
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->GetRowId(), Oolong);
}

// A good taken into an invoice's line brings its name, unit, net price and VAT rate: the field's
// change script copies them from the good the line now refers to.
TEST_F(LookupEndToEnd, AGoodTakenIntoALineBringsItsNameUnitPriceAndRate) {
  TBrowseAction lines;
  std::unique_ptr<TSysActionDst> row = MakeOptionBrowseActionRow(InvoiceLines);
  lines.SetSysAction(row.get());
  std::unique_ptr<TBasicBrowseForm> form = lines.CreateLookupForm(0, nullptr);
  ASSERT_NE(form, nullptr);
  TOptionManager* manager = form->Manager();
  auto line = PMake<TDataEditManager>();
  line->SetOptionManager(manager);
  line->OptionId = InvoiceLines;
  line->SetSysOption(manager->GetOptionDefinition());
  line->Definitions = manager->GetFieldDefinitions();
  line->NewRow = true;
  line->InitValues(true, true);
  line->MarkEditing(true);
  line->GetValueByName(QStringLiteral("id_goods"))->SetText(QString::number(Oolong));
  struct {
    const char* field;
    const char* text;
  } brought[] = {{"name", "Herbata oolong 200 g"}, {"unit", "szt."}, {"vat_rate", "23"}};
  for (const auto& b : brought)
    EXPECT_EQ(line->GetValueByName(QLatin1String(b.field))->GetText(), QLatin1String(b.text))
        << b.field;
  EXPECT_EQ(line->GetValueByName(QStringLiteral("price_net"))->GetNumber(), 32.0);
  line->ReleaseComponents();
  line.reset();
  form.reset();
}

}  // namespace
