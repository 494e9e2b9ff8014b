// The filter and report-settings form over a view's conditions: the layout it generates for
// reports, the grouping order and its JSON (checked boxes, drags, a saved order), the validation
// levels, Escape and cancel, and the count of rows it asks a loopback server for before it
// confirms (20,000 silent, 20,001 asks; a cancel afterwards keeps the resolver as it was).
#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/LayoutTablesFilters.h"
#include "datamodel/LayoutTablesForms.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "filters/CompoundConditions.h"
#include "filters/FilterResolver.h"
#include "filterwindows/FilterForm.h"
#include "filterwindows/FilterForms.h"
#include "forms/ActionButtons.h"
#include "forms/ChoiceComponents.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "forms/LayoutEdit.h"
#include "foundation/GlobalState.h"
#include "platformwidgets/PKeys.h"
#include "platformwidgets/PStdControls.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"
#include "ui/IVelmora.h"

namespace {

// SetUp() registers this id under the name "faktury", and the tests that count rows put it into
// the resolver's CountOptionId. That is why the request they inspect has to name "faktury".
constexpr qint64 kInvoices = 1004;

// The definitions are written without their outer braces, which Definitions() adds when it joins
// them. This one and kNotes carry id_def_yes_no_group, and with report settings on they are the
// ones that get the _grb_, _sum_pos_ and _pivot_ boxes.
const QString kContractor =
    QStringLiteral(R"("id_sys_const_list-conditions_type":121,"param_name":"kontrahent",)"
                   R"("param_caption":"Kontrahent","ask_on_window":1,"save_in_config":1,)"
                   R"("id_def_yes_no_group":518)");
const QString kNotes = QStringLiteral(
    R"("id_sys_const_list-conditions_type":121,"param_name":"uwagi","param_caption":"Uwagi",)"
    R"("ask_on_window":1,"save_in_config":1,"id_def_yes_no_group":518)");
// It has no id_def_yes_no_group, so in a report it takes a row without boxes. Its preset "2026"
// lets a test see whether a value that nobody touched stays in place.
const QString kYear = QStringLiteral(
    R"("id_sys_const_list-conditions_type":121,"param_name":"rok","param_caption":"Rok",)"
    R"("ask_on_window":1,"value":"2026")");

// Each object here works on the one made before it through raw pointers: the row feeds the
// resolver, the resolver's definitions feed the data resolver, its values fill the buffer, and the
// form edits the buffer. A test calls Definitions() first and Form() second. Before it calls
// Definitions() again it resets the form, because that call replaces the resolver the old form
// still points to.
class FilterFormTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    // SetUp() runs for each test, but the component registration outlives a single fixture, so the
    // static flag lets it happen once per process.
    static bool registered = false;
    if (!registered) {
      RegisterFieldComponents();
      registered = true;
    }
    standIns.Install<IEditComponents>(&factory);
    // No dictionary texts: the form's own captions stand.
    standIns.Install<ITextVariables>(&textVariables);
    AddOption(kInvoices, QStringLiteral("faktury"));
    // The saved settings and the edit form that names them.
    AddOption(74, QStringLiteral("sys_filter_cond_settings"), 31, 378);
    // The id is incremented before use, so the nine fields get 7401 to 7409. Only one_user_only
    // has type 4, the key for which the domain lookup below returns the boolean domain; the others
    // have type 1 and get the text domain.
    qint64 id = 7400;
    for (const char* name :
         {"id_sys_filtrer_cond", "id_sys_view", "id_sys_report", "name", "description",
          "one_user_only", "id_sys_user", "default_settings", "value"})
      AddField(++id, 74, QLatin1String(name), QLatin1String(name) == "one_user_only" ? 4 : 1);
    AddOption(11, QStringLiteral("sys_edit_form"), 31, 378);
    Load();
    // The lambda captures this and hands out pointers to the fixture's own members, so it may be
    // used only while the fixture lives.
    domains.field = [this](const QString& key) -> TDomainDstAbs* {
      if (key == QLatin1String("4")) return &flags;
      return &texts;
    };
  }
  // The form goes first, since it holds raw pointers to the resolver and the buffer. The row goes
  // last of these, since the resolver was given only a raw pointer to it.
  void TearDown() override {
    form.reset();
    data.reset();
    resolver.reset();
    row.reset();
    DescriptorTest::TearDown();
  }

  // The view's filter-condition row with its flags and definitions (members without braces).
  void Definitions(const QStringList& definitions, const QString& flags = QString()) {
    row = PMake<TSysFilterCondData>();
    // The flags have to end with a comma, as they are pasted in front of "conditions". With the
    // flags "report_settings":1, and two definitions A and B the text becomes
    // {"id":77,"report_settings":1,"conditions":[{A},{B}]}.
    TJsonParser::Parse(QStringLiteral(R"({"id":77,)") + flags +
                           QStringLiteral(R"("conditions":[)") + u'{' +
                           definitions.join(QStringLiteral("},{")) + QStringLiteral("}]}"),
                       row.get());
    resolver = PMake<TFilterResolver>();
    resolver->SetFilterConditionRow(row.get());
  }

  // The form over the data resolver's values, as the filter forms show it, prepared.
  TFilterFormEdit* Form(const std::function<void(TDataEditManager*)>& fill = nullptr) {
    // The values built from the definitions include the generated ones, such as _grb_kontrahent,
    // so a fill callback can find them before the form has been prepared.
    data = std::make_unique<TDataResolver>(resolver->GetDefinitions(), resolver.get());
    buffer = PMake<TDataEditManager>();
    for (int i = 0; i < data->GetValues()->Count(); ++i)
      buffer->AddValueCopy(data->GetValues()->GetValue(i), 0);
    // This runs before Prepare(), so a box checked here counts as already checked when the form
    // builds its grouping list. A box set after Form() returns goes through the form's reaction to
    // a change instead.
    if (fill) fill(buffer.get());
    // The form gets no parent, so the fixture's unique_ptr is its only owner. The buffer and the
    // definitions are assigned before Prepare(), which works from them.
    form = PMake<TFilterFormEdit>(nullptr, resolver.get());
    form->EditBuffer = buffer.get();
    form->Definitions = resolver->GetDefinitions();
    form->Prepare();
    return form.get();
  }

  // The text goes in through the buffer, not through a control, and the form follows the change at
  // once. A failed ASSERT leaves only this helper, so the calling test runs on. The text is read
  // as Latin-1, so Polish letters don't belong here.
  void Set(const char* name, const char* text) {
    TDataDstAbs* value = buffer->GetValueByName(QLatin1String(name));
    ASSERT_NE(value, nullptr) << name;
    value->SetText(QLatin1String(text));
  }

  // Centred on each box, or, where rows above reach into the column, over it still.
  void EachColumnCaptionStandsOverItsBoxes(const QStringList& conditions, bool centred);

  // Each laid-out component as "name@x,y".
  QStringList Placed() const {
    // Reads the first tab sheet only and needs a generated layout, so a caller must use flags that
    // produce one. The strings keep the sheet's own order: "rok@1,2" is the component rok in
    // column 1 of row 2.
    QStringList placed;
    TJsonValue* sheets = form->GeneratedForm()->GetTabSheets();
    auto* sheet = dynamic_cast<TTabsheetLayoutData*>(sheets->GetItem(0));
    for (int i = 0; i < sheet->GetComponents()->Count(); ++i) {
      auto* component = dynamic_cast<TComponentLayoutData*>(sheet->GetComponents()->GetItem(i));
      placed << QStringLiteral("%1@%2,%3").arg(component->Name).arg(component->X).arg(component->Y);
    }
    return placed;
  }

  // Gives each column as "stretch/fixed width": "25/0" takes a share of the free space and has no
  // fixed width, while "0/55" stays 55 wide however wide the form is.
  QStringList Columns() const {
    QStringList columns;
    auto* sheet =
        dynamic_cast<TTabsheetLayoutData*>(form->GeneratedForm()->GetTabSheets()->GetItem(0));
    for (int i = 0; i < sheet->GetLayoutColumns()->Count(); ++i) {
      auto* column = dynamic_cast<TColumnsLayoutData*>(sheet->GetLayoutColumns()->GetItem(i));
      columns << QStringLiteral("%1/%2").arg(column->Stretch).arg(column->StableWidth);
    }
    return columns;
  }

  TEditComponentFactory factory;
  TTestTextVariables textVariables;
  TStringDomain texts;
  TBooleanDomain flags;
  // Members are destroyed in reverse order of declaration, so the form, declared last, goes before
  // the objects it points to. Keep this order when adding a member that refers to another.
  std::unique_ptr<TSysFilterCondData> row;
  std::unique_ptr<TFilterResolver> resolver;
  std::unique_ptr<TDataResolver> data;
  std::unique_ptr<TDataEditManager> buffer;
  std::unique_ptr<TFilterFormEdit> form;
};

TEST_F(FilterFormTest, AReportGetsOneRowPerConditionWithItsGroupingColumns) {
  // The two cases differ only in the pivot flag. It adds one column of width 70 and one _pivot_
  // box for the contractor, and the extra width grows by the same 70, from 150 to 220. The year
  // stays alone in row 2 in both.
  struct Case {
    const char* flags;
    const char* title;
    QStringList columns;
    int extraWidth;
    QStringList placed;
  } cases[] = {
      {R"("report_settings":1,)",
       "Ustawienia raportu",
       {"25/0", "0/55", "0/70"},
       150,
       {"kontrahent@1,1", "_grb_kontrahent@2,1", "_sum_pos_kontrahent@3,1", "rok@1,2"}},
      {R"("report_settings":1,"pivot_settings":1,)",
       "Ustawienia raportu",
       {"25/0", "0/55", "0/70", "0/70"},
       220,
       {"kontrahent@1,1", "_grb_kontrahent@2,1", "_sum_pos_kontrahent@3,1", "_pivot_kontrahent@4,1",
        "rok@1,2"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.flags);
    Definitions({kContractor, kYear}, QLatin1String(test.flags));
    Form();
    EXPECT_EQ(form->windowTitle(), QLatin1String(test.title));
    EXPECT_EQ(form->GetTitle(), QLatin1String(test.title));
    ASSERT_NE(form->GeneratedForm(), nullptr);
    auto* sheet =
        dynamic_cast<TTabsheetLayoutData*>(form->GeneratedForm()->GetTabSheets()->GetItem(0));
    EXPECT_EQ(sheet->Title, QStringLiteral("Dane filtra"));
    EXPECT_EQ(form->GeneratedForm()->GetMinWidth(), 430);
    EXPECT_EQ(Columns(), test.columns);
    EXPECT_EQ(form->ExtraWidth(), test.extraWidth);
    EXPECT_EQ(Placed(), test.placed);
    // The user condition is kept, never shown.
    EXPECT_NE(buffer->GetValueByName(QStringLiteral("_user_cond_kontrahent")), nullptr);
    // The value exists in the buffer, yet no component was laid out for it, so a search by field
    // name has to come back empty.
    EXPECT_EQ(form->Layout->EditComponents.FindByFieldName(QStringLiteral("_user_cond_kontrahent")),
              nullptr);
    ASSERT_NE(form->GroupLabel(), nullptr);
    EXPECT_EQ(form->GroupLabel()->text(), QStringLiteral("Grupuj"));
    EXPECT_EQ(form->SumsLabel()->text(), QStringLiteral("Wstaw wiersze z sumami"));
    // An extra width of 220 marks the pivot case, so the pivot label has to exist there and has to
    // be null in the plain report case.
    EXPECT_EQ(form->PivotLabel() != nullptr, test.extraWidth == 220);
    EXPECT_NE(form->TopPanel(), nullptr);
    EXPECT_FALSE(form->GroupingPanel()->isVisible());
    EXPECT_EQ(form->ConfirmButton()->Caption(), QStringLiteral("Filtruj"));
    EXPECT_EQ(form->CancelButton()->Caption(), QStringLiteral("Anuluj"));
    form.reset();
  }
}

TEST_F(FilterFormTest, EachColumnCaptionStandsOverTheBoxesOfItsColumnAtAnyWidth) {
  // Also when the first row has no boxes (a year, a date range): the captions stand right above
  // the first boxes, not at the top, over the rows between.
  for (const QStringList& conditions :
       {QStringList{kContractor, kNotes}, QStringList{kYear, kContractor, kNotes}}) {
    SCOPED_TRACE(conditions.size());
    form.reset();
    EachColumnCaptionStandsOverItsBoxes(conditions, conditions.size() == 2);
  }
}

// Measures the captions against the boxes on the shown form at two widths. With centred set, a
// caption's middle may be 2 px off the box's middle; without it, the caption's span only has to
// contain that middle.
void FilterFormTest::EachColumnCaptionStandsOverItsBoxes(const QStringList& conditions,
                                                         bool centred) {
  Definitions(conditions, QStringLiteral(R"("report_settings":1,"pivot_settings":1,)"));
  Form();
  // The positions compared below are real only once the window is shown and its pending layout
  // events have been handled. The same holds after each resize.
  form->show();
  QCoreApplication::processEvents();
  const struct {
    const char* prefix;
    TPLabel* label;
  } columns[] = {{"_grb_", form->GroupLabel()},
                 {"_sum_pos_", form->SumsLabel()},
                 {"_pivot_", form->PivotLabel()}};
  // Both widths are computed before the first pass, so the resize inside the loop doesn't shift
  // the second one. It stays the starting width plus 300.
  for (int width : {form->width(), form->width() + 300}) {
    form->resize(width, form->height());
    QCoreApplication::processEvents();
    for (const auto& column : columns) {
      SCOPED_TRACE(std::string(column.prefix) + " at " + std::to_string(width));
      ASSERT_NE(column.label, nullptr);
      // Captions and boxes need not share a parent widget, so all positions are mapped to global
      // coordinates before they are compared.
      const int caption = column.label->mapToGlobal(column.label->rect().center()).x();
      int boxes = 0;
      for (int i = 0; i < form->Layout->EditComponents.Count(); ++i) {
        auto* box = dynamic_cast<TBooleanComponent*>(form->Layout->EditComponents.GetItem(i));
        TDataDstAbs* value = box ? box->GetValue() : nullptr;
        // A box belongs to a column by the prefix of its value's name: _grb_kontrahent and
        // _grb_uwagi both count for "_grb_". Components that aren't boolean, or have no value, are
        // passed over.
        if (!value || !value->GetDefinition()->Name.startsWith(QLatin1String(column.prefix)))
          continue;
        // The count also tells the first box of a column from the later ones. Only the first has a
        // limit on its distance from the caption; those in lower rows merely have to lie below it.
        ++boxes;
        // The box is drawn 11 px wide from x 3 of its control.
        const int middle = box->CheckBox()->mapToGlobal(QPoint(3 + 11 / 2, 0)).x();
        if (centred) {
          EXPECT_LE(std::abs(caption - middle), 2)
              << "caption at " << caption << ", box at " << middle;
        } else {
          // Clear of the rows above, which reach into the column: over the box still.
          const int left = column.label->mapToGlobal(QPoint(0, 0)).x();
          EXPECT_LE(left, middle);
          EXPECT_GE(left + column.label->width(), middle);
        }
        // The distance from the caption's lower edge to the top of the box control. A value of
        // zero or less would mean that they touch or overlap.
        const int gap = box->CheckBox()->mapToGlobal(QPoint(0, 0)).y() -
                        column.label->mapToGlobal(QPoint(0, column.label->height())).y();
        if (boxes == 1) {
          EXPECT_GT(gap, 0);
          // No row between: a field's caption line at most.
          EXPECT_LE(gap, 30) << "the caption stands right above its first box";
        } else {
          EXPECT_GT(gap, 0);
        }
      }
      // Both condition sets contain the contractor and the notes, so each column has exactly two
      // boxes. Without this check a prefix that matched nothing would pass with no comparison
      // made.
      EXPECT_EQ(boxes, 2);
    }
    TLayoutCheckOptions options;
    options.EditTexts = false;
    EXPECT_EQ(CheckLayout(form.get(), options), QStringList()) << width;
  }
}

// Without report flags there is no generated layout, and the panels, the save button and the
// saved-settings select are null. The grouping order must still be readable then and come back as
// an empty string.
TEST_F(FilterFormTest, AFilterWithoutFlagsHasTheDefaultLayoutAndNoPanels) {
  Definitions({kContractor, kYear});
  Form();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Ustawienia filtru"));
  EXPECT_EQ(form->GeneratedForm(), nullptr);
  EXPECT_EQ(form->TopPanel(), nullptr);
  EXPECT_EQ(form->GroupingPanel(), nullptr);
  EXPECT_EQ(form->SaveButton(), nullptr);
  EXPECT_EQ(form->SavedSettingsSelect(), nullptr);
  EXPECT_EQ(form->Layout->EditComponents.Count(), 2);
  EXPECT_EQ(form->OrderOfGroupingText(), QString());
}

TEST_F(FilterFormTest, TheGroupingListFollowsTheBoxesTheDragsAndTheSavedOrder) {
  Definitions({kContractor, kNotes, kYear}, QStringLiteral(R"("report_settings":1,)"));
  Form();
  QWidget* panel = form->GroupingPanel();
  // The height with the grouping panel hidden. The form has to grow by exactly the panel's height
  // when the first box is checked and return to this value when the last one is cleared.
  const int bare = form->height();
  Set("_grb_uwagi", "1");
  EXPECT_EQ(form->GroupingNames(), QStringList({QStringLiteral("uwagi")}));
  // The form isn't shown yet, and isVisible() is false for a child of a hidden window. isHidden()
  // tells whether the panel itself is switched off.
  EXPECT_FALSE(panel->isHidden());
  EXPECT_EQ(form->height(), bare + panel->height());
  Set("_grb_kontrahent", "1");
  // The list follows the order of checking, not that of the conditions: the contractor is defined
  // first but was checked second, so it stands second.
  EXPECT_EQ(form->GroupingNames(),
            QStringList({QStringLiteral("uwagi"), QStringLiteral("kontrahent")}));
  EXPECT_EQ(form->GroupingList()->item(1)->text(), QStringLiteral("Kontrahent"));
  // The JSON maps each parameter name to its position, counted from 0 and written as a string,
  // while the list itself shows the captions.
  EXPECT_EQ(form->OrderOfGroupingText(), QStringLiteral(R"({"uwagi":"0","kontrahent":"1"})"));

  // A drag from the first item to below the items moves it to the end.
  QListWidget* list = form->GroupingList();
  // The list has to be laid out before visualItemRect() gives a usable place for the press.
  form->show();
  QCoreApplication::processEvents();
  const QPoint start = list->visualItemRect(list->item(0)).center();
  // Two pixels above the lower edge of the viewport, which is meant to be under both items, so the
  // release hits neither of them.
  const QPoint below(start.x(), list->viewport()->height() - 2);
  // A press carries the left button among the buttons held, and a release no longer does. No move
  // event is sent between them, so the drop is decided from the press and the release alone.
  QMouseEvent press(QEvent::MouseButtonPress, start, list->viewport()->mapToGlobal(start),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, below, list->viewport()->mapToGlobal(below),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  // An item view receives its mouse events through its viewport, so they are sent there.
  // sendEvent() delivers at once and takes no ownership, which is why the events can live on the
  // stack.
  QCoreApplication::sendEvent(list->viewport(), &press);
  QCoreApplication::sendEvent(list->viewport(), &release);
  EXPECT_EQ(form->OrderOfGroupingText(), QStringLiteral(R"({"kontrahent":"0","uwagi":"1"})"));

  Set("_grb_kontrahent", "0");
  EXPECT_EQ(form->GroupingNames(), QStringList({QStringLiteral("uwagi")}));
  Set("_grb_uwagi", "0");
  EXPECT_TRUE(panel->isHidden());
  EXPECT_EQ(form->height(), bare);
  EXPECT_EQ(form->OrderOfGroupingText(), QString());
  form.reset();

  // A saved order sorts the list when the form is prepared; later checks append at the end.
  auto saved = PMake<TJsonValue>();
  TJsonParser::Parse(QStringLiteral(R"({"uwagi":"0","kontrahent":"1"})"), saved.get());
  resolver->SetOrderOfGrouping(std::move(saved));
  // The contractor's box is set first here, yet the notes have to lead the list, so the result can
  // come only from the saved order.
  Form([](TDataEditManager* values) {
    values->GetValueByName(QStringLiteral("_grb_kontrahent"))->SetText(QStringLiteral("1"));
    values->GetValueByName(QStringLiteral("_grb_uwagi"))->SetText(QStringLiteral("1"));
  });
  EXPECT_EQ(form->GroupingNames(),
            QStringList({QStringLiteral("uwagi"), QStringLiteral("kontrahent")}));
  // Clearing the box removes the notes from the list and checking it again appends them: uwagi,
  // kontrahent becomes kontrahent, and then kontrahent, uwagi. The saved order isn't applied a
  // second time.
  Set("_grb_uwagi", "0");
  Set("_grb_uwagi", "1");
  EXPECT_EQ(form->GroupingNames(),
            QStringList({QStringLiteral("kontrahent"), QStringLiteral("uwagi")}));

  // Confirmed, the order becomes the resolver's.
  form->ConfirmClick();
  EXPECT_EQ(form->ModalResult(), int(TModalResult::Ok));
  ASSERT_NE(resolver->GetOrderOfGrouping(), nullptr);
  EXPECT_EQ(resolver->GetOrderOfGrouping()->GetPairJson(),
            QStringLiteral(R"("order_of_grouping":{"kontrahent":"0","uwagi":"1"})"));
}

TEST_F(FilterFormTest, ValidationWarningsMayBeOverriddenErrorsMayNot) {
  // Level 1 adds a question to the message, and Yes lets the form confirm. Level 5 shows the list
  // alone, and even the answer Ok leaves the result at 0, which means the form stays open.
  struct Case {
    quint8 level;
    TModalResult answer;
    int result;
  } cases[] = {{1, TModalResult::Yes, int(TModalResult::Ok)},
               {1, TModalResult::No, 0},
               {5, TModalResult::Ok, 0}};
  for (const Case& test : cases) {
    SCOPED_TRACE(int(test.level));
    Definitions({kContractor, kYear});
    Form();
    buffer->GetValueByName(QStringLiteral("kontrahent"))
        ->SetError(QStringLiteral("brak takiego kontrahenta"), test.level);
    // The message names the field by its caption, not by its parameter name, and puts the error
    // text after it.
    const QString listed = QStringLiteral(
        "Poniższe pola są wypełnione nieprawidłowo:<br><b>Kontrahent</b> - brak "
        "takiego kontrahenta<br>");
    // The answer has to be registered before ConfirmClick(), because the message is raised and
    // answered inside that call.
    dialogs.Expect(
        test.level == 1 ? listed + QStringLiteral("<br>Czy chcesz kontynuować mimo to?") : listed,
        test.answer);
    form->ConfirmClick();
    EXPECT_EQ(form->ModalResult(), test.result);
    EXPECT_TRUE(dialogs.AllAnswered());
    form.reset();
  }
}

TEST_F(FilterFormTest, EscapeAndTheCancelButtonDoNotConfirm) {
  Definitions({kContractor});
  Form();
  Word escape = VK_ESCAPE;
  // The Escape key ends with Cancel and the button with Discard. They are separate results, so
  // code that checks for a cancelled form has to treat both as not confirmed.
  EXPECT_TRUE(form->DispatchKey(escape, TShiftState()));
  EXPECT_EQ(form->ModalResult(), int(TModalResult::Cancel));
  form.reset();
  // A new form is needed because the first one already carries its modal result.
  Form();
  form->CancelButton()->OnClick(form->CancelButton());
  EXPECT_EQ(form->ModalResult(), int(TModalResult::Discard));
  form.reset();
  // Without a resolver valid input confirms and nothing goes to the server.
  const int requests = Requests();
  Definitions({kContractor});
  data = std::make_unique<TDataResolver>(resolver->GetDefinitions(), nullptr);
  buffer = PMake<TDataEditManager>();
  form = PMake<TFilterFormEdit>(nullptr, nullptr);
  form->EditBuffer = buffer.get();
  form->Prepare();
  form->ConfirmClick();
  EXPECT_EQ(form->ModalResult(), int(TModalResult::Ok));
  EXPECT_EQ(Requests(), requests);
}

TEST_F(FilterFormTest, TheRowCountIsAskedAboveTwentyThousand) {
  SetProtocolLevel(2);
  // The question asks whether the user wants to correct the filter, so Yes keeps the form open
  // with result 0 and No confirms it. This is the reverse of the validation question, where Yes
  // means go on. With 20000 rows no dialog is expected at all.
  struct Case {
    int count;
    bool asked;
    TModalResult answer;
    int result;
  } cases[] = {{20000, false, TModalResult::Ok, int(TModalResult::Ok)},
               {20001, true, TModalResult::Yes, 0},
               {20001, true, TModalResult::No, int(TModalResult::Ok)}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.count);
    Definitions({kContractor, kYear});
    // Names the option whose rows are counted when the form is confirmed.
    resolver->CountOptionId = kInvoices;
    Form();
    Set("kontrahent", "O'Brien");
    // The server's reply is queued before ConfirmClick(), which sends the request and waits for
    // the count within the call.
    Answer(QStringLiteral(R"({"success":1,"rows_count":%1})").arg(test.count));
    if (test.asked)
      dialogs.Expect(QStringLiteral("Ustawienia filtru spowodują pobranie bardzo dużej ilości "
                                    "wierszy = %1<br><br>Czy chcesz poprawić ustawienia filtru?")
                         .arg(test.count),
                     test.answer);
    form->ConfirmClick();
    EXPECT_EQ(form->ModalResult(), test.result);
    EXPECT_TRUE(dialogs.AllAnswered());
    // A count of the option's rows, the conditions in the work context and no where text.
    const QString order = Order();
    EXPECT_TRUE(order.contains(QStringLiteral(R"("name":"faktury")"))) << order.toStdString();
    EXPECT_TRUE(order.contains(QStringLiteral(R"("select_count":"1")"))) << order.toStdString();
    // The apostrophe travels in the JSON value as typed. It isn't doubled as it would be in SQL
    // text.
    EXPECT_TRUE(order.contains(
        QStringLiteral(R"({"fieldname":"kontrahent","comparison":"=","value":"O'Brien"})")))
        << order.toStdString();
    EXPECT_FALSE(order.contains(QStringLiteral(R"("where")"))) << order.toStdString();
    // The resolver is untouched until the form closes confirmed.
    EXPECT_EQ(resolver->GetRequestConditions(), nullptr);
    EXPECT_EQ(resolver->GetKeptFilters(), nullptr);
    form.reset();
  }
}

// The row count asked before the form closes carries the time grain the select shows now, not
// the one the resolver had before.
TEST_F(FilterFormTest, TheRowCountCarriesTheTimeGrainChosenInTheForm) {
  SetProtocolLevel(2);
  // The first case replaces a grain the resolver already had, and the second sets one where there
  // was none. In both, the old text in the request would mean that it was read from the resolver
  // instead of the select.
  const struct {
    const char* before;
    const char* chosen;
  } cases[] = {{"133", "134"}, {"", "135"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    // The pivot flag together with a pivot date column gives the form its grain select, which the
    // test needs to make a choice.
    Definitions({kContractor, kYear}, QStringLiteral(R"("report_settings":1,"pivot_settings":1,)"
                                                     R"("pivot_date_column_name":"doc_date",)"));
    resolver->CountOptionId = kInvoices;
    resolver->GrainTypeText = QLatin1String(c.before);
    Form();
    ASSERT_NE(form->GrainSelect(), nullptr);
    form->GrainSelect()->GetValue()->SetText(QLatin1String(c.chosen));
    // Twelve rows are far below the limit, so the form confirms without a question and no dialog
    // has to be expected.
    Answer(QStringLiteral(R"({"success":1,"rows_count":12})"));
    form->ConfirmClick();
    EXPECT_EQ(form->ModalResult(), int(TModalResult::Ok));
    const QString order = Order();
    EXPECT_TRUE(order.contains(QStringLiteral(R"("grain_type":"%1")").arg(QLatin1String(c.chosen))))
        << order.toStdString();
    EXPECT_EQ(resolver->GrainTypeText, QLatin1String(c.chosen));
    form.reset();
  }
}

TEST_F(FilterFormTest, ACancelAfterTheCountKeepsTheResolversTreesAndFilters) {
  SetProtocolLevel(2);
  // Resolve(true) shows the form through the installed IFilterForms, so this test installs the
  // real implementation instead of building a form with Form().
  TFilterForms forms;
  standIns.Install<IFilterForms>(&forms);
  Definitions({kContractor, kYear});
  resolver->CountOptionId = kInvoices;
  // Returns the action to run while the filter form is open: it types the contractor and confirms.
  // Only the pointer to the text is captured, so pass string literals, which outlive the later
  // call.
  const auto fill = [](const char* text) {
    return [text](const TModalRequest& request) {
      auto* shown = qobject_cast<QWidget*>(request.window);
      auto* window = dynamic_cast<TFilterFormEdit*>(shown);
      ASSERT_NE(window, nullptr);
      window->EditBuffer->GetValueByName(QStringLiteral("kontrahent"))
          ->SetText(QString::fromUtf8(text));
      window->ConfirmClick();
    };
  };
  Answer(QStringLiteral(R"({"success":1,"rows_count":12})"));
  dialogs.Expect(QStringLiteral("Ustawienia filtru"), TModalResult::Ok, fill("Hurtownia Wisła"));
  ASSERT_FALSE(resolver->Resolve(true).Cancelled);
  // The resolver keeps ownership of this pointer. It is held only to show later that the cancelled
  // round left the very same object in place.
  TAndCondition* trees = resolver->GetRequestConditions();
  ASSERT_NE(trees, nullptr);
  const QString where = ICondition::GetConditionText(trees);
  EXPECT_TRUE(where.contains(QStringLiteral("kontrahent = 'Hurtownia Wisła'")))
      << where.toStdString();
  const QString filters = resolver->GetKeptFilters()->GetJson();
  EXPECT_EQ(filters, QStringLiteral(R"([{"name":"kontrahent","definition":"Hurtownia Wisła"}])"));

  // Asked to correct a too large filter, the user cancels the form instead.
  Answer(QStringLiteral(R"({"success":1,"rows_count":25000})"));
  // The callback confirms with the new name, the count of 25000 raises the question, and Yes
  // leaves the form open. Then Discard closes it. The form's dialog is expected first because the
  // question appears while it is being handled.
  dialogs.Expect(QStringLiteral("Ustawienia filtru"), TModalResult::Discard, fill("O'Brien"));
  dialogs.Expect(QStringLiteral("wierszy = 25000"), TModalResult::Yes);
  EXPECT_TRUE(resolver->Resolve(true).Cancelled);
  // The same pointer shows that the tree wasn't rebuilt, and the same text below shows that it
  // wasn't changed in place.
  EXPECT_EQ(resolver->GetRequestConditions(), trees);
  EXPECT_EQ(ICondition::GetConditionText(resolver->GetRequestConditions()), where);
  EXPECT_EQ(resolver->GetKeptFilters()->GetJson(), filters);
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST_F(FilterFormTest, ACallersThemeDressesTheFormAndNoThemeLeavesItsOwnTexts) {
  TFilterForms forms;
  standIns.Install<IFilterForms>(&forms);
  Definitions({kContractor});
  TFormEditThemeOverride theme;
  theme.Caption = QStringLiteral("Parametry zapytania");
  theme.Title = QStringLiteral("Zamówienia kontrahenta z archiwum");
  theme.ConfirmCaption = QStringLiteral("Wykonaj");
  // The first case replaces the window caption, the title and the confirm button's text. The
  // second passes a null theme and has to bring back the form's own texts, where title and caption
  // are equal.
  const struct {
    TFormEditThemeOverride* theme;
    const char* caption;
    const char* title;
    const char* confirm;
  } cases[] = {
      {&theme, "Parametry zapytania", "Zamówienia kontrahenta z archiwum", "Wykonaj"},
      {nullptr, "Ustawienia filtru", "Ustawienia filtru", "Filtruj"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TDataResolver> values =
        TDataResolver::CreateForConditions(resolver->GetDefinitions(), nullptr);
    // The texts are copied out while the callback runs, so the checks after ShowFilterForm() don't
    // need the window any more.
    QString title, confirm;
    dialogs.Expect(QString::fromUtf8(c.caption), TModalResult::Ok,
                   [&](const TModalRequest& request) {
                     auto* window = dynamic_cast<TFilterFormEdit*>(request.window);
                     ASSERT_NE(window, nullptr);
                     EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.caption));
                     title = window->GetTitle();
                     confirm = window->ConfirmButton()->Caption();
                   });
    EXPECT_TRUE(values->ShowFilterForm(c.theme)) << c.caption;
    EXPECT_EQ(title, QString::fromUtf8(c.title));
    EXPECT_EQ(confirm, QString::fromUtf8(c.confirm));
  }
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST_F(FilterFormTest, WithoutForm43NoSettingIsSaved) {
  Definitions({kContractor, kNotes},
              QStringLiteral(R"("report_settings":1,"save_set_possible":1,)"));
  Form();
  Set("kontrahent", "O'Brien");
  // Taken after the form is built, so the single request allowed below is the one made by
  // SaveSettingsClick().
  const int before = Requests();
  // The server knows no form 43.
  Answer(QStringLiteral("{}"));
  dialogs.Expect(QStringLiteral("Zapisanie ustawień nie jest możliwe!<br>Należy zaktualizować "
                                "program do najnowszej wersji"),
                 TModalResult::Ok);
  form->SaveSettingsClick();
  EXPECT_EQ(Requests(), before + 1) << "only the form was asked for";
  EXPECT_EQ(form->SavedSettingsSelect()->Edit()->text(), QString());
  EXPECT_EQ(resolver->GetKeptFilters(), nullptr);
}

TEST_F(FilterFormTest, AChosenSavedSettingFillsTheFormAndCancelPutsTheResolverBack) {
  // The row as the saved-settings table holds it: "value" as the text of its object.
  auto chosen = PMake<TJsonValue>();
  // The value is JSON inside a JSON string, hence the escaped quotes. Its filters give the
  // contractor a definition and a group mark, the notes only a group mark, and don't mention the
  // year, so each of the three shows a different effect.
  TJsonParser::Parse(
      QStringLiteral(R"({"id":5,"name":"Pub O'Brien – listopad","value":"{\"order_of_grouping\":)"
                     R"({\"uwagi\":\"0\",\"kontrahent\":\"1\"},\"pivot\":{\"grain_type\":\"133\"},)"
                     R"(\"filters\":[{\"name\":\"kontrahent\",\"group_by\":\"1\",)"
                     R"(\"definition\":\"O'Brien\"},{\"name\":\"uwagi\",\"group_by\":\"1\"}]}"})"),
      chosen.get());
  // The saved order puts the notes first and the conditions put the contractor first, so the
  // expected list shows which of the two was used. An empty grain also means that no grain select
  // is expected.
  struct Case {
    const char* flags;
    QStringList grouping;
    const char* grain;
  } cases[] = {
      // With pivot settings the saved order and time grain apply.
      {R"("report_settings":1,"save_set_possible":1,"pivot_settings":1,)"
       R"("pivot_date_column_name":"doc_date",)",
       {"uwagi", "kontrahent"},
       "133"},
      // Without them the boxes are checked in the conditions' order.
      {R"("report_settings":1,"save_set_possible":1,)", {"kontrahent", "uwagi"}, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.flags);
    Definitions({kContractor, kNotes, kYear}, QLatin1String(test.flags));
    Form();
    ASSERT_NE(form->SavedSettingsSelect(), nullptr);
    ASSERT_NE(form->SaveButton(), nullptr);
    EXPECT_EQ(form->SaveButton()->Caption(), QStringLiteral("Zapisz filtr"));
    EXPECT_EQ(form->GrainSelect() != nullptr, *test.grain != 0);
    // The chosen setting has no definition for the notes, so this old text has to be cleared. The
    // year isn't in the setting at all and keeps its 2026.
    Set("uwagi", "stare uwagi");
    // The row is passed as a plain pointer and chosen again in later rounds, so the test keeps it
    // alive to its end.
    form->SavedSettingsSelect()->SetChosenRow(chosen.get());
    EXPECT_EQ(form->SavedSettingsSelect()->Edit()->text(),
              QStringLiteral("Pub O'Brien – listopad"));
    EXPECT_EQ(buffer->GetValueByName(QStringLiteral("kontrahent"))->GetText(),
              QStringLiteral("O'Brien"));
    EXPECT_EQ(buffer->GetValueByName(QStringLiteral("uwagi"))->GetText(), QString());
    EXPECT_EQ(buffer->GetValueByName(QStringLiteral("rok"))->GetText(), QStringLiteral("2026"));
    QStringList expected;
    for (const QString& name : test.grouping) expected << name;
    EXPECT_EQ(form->GroupingNames(), expected);
    // Choosing a setting writes to the resolver at once, before any confirmation. That is why
    // cancelling has to restore it.
    EXPECT_EQ(resolver->GrainTypeText, QLatin1String(test.grain));
    if (form->GrainSelect()) {
      EXPECT_EQ(form->GrainSelect()->GetValue()->GetText(), QLatin1String(test.grain));
    }
    form.reset();
  }

  // Shown and cancelled, the resolver keeps what it had before the setting was chosen.
  TFilterForms forms;
  standIns.Install<IFilterForms>(&forms);
  Definitions({kContractor, kNotes}, QStringLiteral(R"("report_settings":1,"save_set_possible":1,)"
                                                    R"("pivot_settings":1,)"));
  dialogs.Expect(QStringLiteral("Ustawienia raportu"), TModalResult::Discard,
                 [&](const TModalRequest& request) {
                   auto* window =
                       dynamic_cast<TFilterFormEdit*>(qobject_cast<QWidget*>(request.window));
                   ASSERT_NE(window, nullptr);
                   window->SavedSettingsSelect()->SetChosenRow(chosen.get());
                   // While the form is open the resolver already holds the chosen filters. This
                   // makes the null checks after the cancel meaningful, since they then prove a
                   // restore and not merely that nothing was ever set.
                   EXPECT_NE(resolver->GetKeptFilters(), nullptr);
                 });
  EXPECT_TRUE(resolver->Resolve(true).Cancelled);
  EXPECT_EQ(resolver->GetKeptFilters(), nullptr);
  EXPECT_EQ(resolver->GetOrderOfGrouping(), nullptr);
  EXPECT_EQ(resolver->GetRequestConditions(), nullptr);
}

}  // namespace
