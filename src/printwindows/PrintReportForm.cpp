/*
 * Runs the print options window of one report maker: it offers printer, orientation, copies and,
 * where they apply, language, template, marking and rows, and hands the choices to the maker
 * before an output starts. BuildOptionsForm sets the order: definitions, buffer values, initial
 * choices, layout rows, built layout, template lookup; the modes and language lists it reads must
 * be set before it. A field exists only if MakeDefinitions defined it, and later steps find it by
 * name through Value and pass over a missing one. SettingsJson and ApplySettingsJson carry some of
 * the fields to and from the user's stored settings.
 */
#include "printwindows/PrintReportForm.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtPrintSupport/QPrintDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/LayoutReadBounded.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableRow.h"
#include "datamodel/UserConfig.h"
#include "editing/DomainValues.h"
#include "editing/EditBuffer.h"
#include "editing/ParserTextVariable.h"
#include "forms/EditComponentAbs.h"
#include "forms/EditComponentFactory.h"
#include "forms/LayoutEdit.h"
#include "forms/SelectEdits.h"
#include "foundation/GlobalState.h"
#include "foundation/Json.h"
#include "foundation/JsonBuilders.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "platform/PModal.h"
#include "platformwidgets/PEventLoop.h"
#include "print/PrintManager.h"
#include "print/Printer.h"
#include "print/ReportMaker.h"
#include "print/ReportManager.h"
#include "print/ReportOutputs.h"
#include "printwindows/PrintCanvas.h"
#include "printwindows/ProgramTexts.h"
#include "ui/Buttons.h"
#include "ui/IconSet.h"
#include "ui/SimpleEdits.h"

namespace {

// One layout column: a weight column shares the room left, a fixed one keeps its width.
struct TColumn {
  int weight;
  int width;
};

void AddColumn(TJsonValue* columns, TColumn shape) {
  auto* column = PNew<TColumnsLayoutData>();
  // Keys count from 1 in the order of adding, so the first column gets "1" and the next "2".
  column->SetKey(QString::number(columns->Count() + 1));
  column->Stretch = shape.weight;
  column->StableWidth = shape.width;
  columns->AddChild(column);
}

// A nested panel of the sheet with its columns.
TComponentLayoutData* AddPanel(TJsonValue* components, const QString& name, int y,
                               std::initializer_list<TColumn> shapes) {
  auto* panel = PNew<TComponentLayoutData>();
  panel->SetKey(QString::number(components->Count() + 1));
  panel->WindowComponent = TWindowComponentKind::wcArea;
  panel->Name = name;
  panel->X = 1;
  panel->Y = y;
  panel->WidthX = 1;
  TJsonValue* columns = panel->AddArrayChild(QStringLiteral("layout_columns"));
  for (const TColumn& shape : shapes) AddColumn(columns, shape);
  // The empty array must be there before MakeLayoutRows places fields, since they are added to the
  // panel's components.
  panel->AddArrayChild(QStringLiteral("components"));
  components->AddChild(panel);
  return panel;
}

// The copy count's column and the row boxes' columns keep the width their fields need.
constexpr TColumn kWeight{1, 0};
constexpr TColumn kCopiesColumn{0, 130};
constexpr TColumn kRowBoxColumn{0, 180};

// These names tie the definitions, the layout rows and the Value lookups together. If one place
// used another spelling, Value would find nothing and the box would silently be left out.
constexpr char kCheckedRows[] = "checked_rows";
constexpr char kActRow[] = "act_row";
constexpr char kAllRows[] = "all_rows";
// The print settings (option 74) the template lookup offers.
constexpr qint64 kPrintSettingsOptionId = 74;
// The constant list of the copy markings and the option of constant items.
constexpr qint64 kMarkingListId = 76;
constexpr qint64 kConstItemsOptionId = 10;

}  // namespace

// --- the row-choice listener ------------------------------------------------------------------

TDataValueChangeListenerPrintReport::TDataValueChangeListenerPrintReport(TPrintReportForm* form,
                                                                         TDataDstAbs* value)
    : FForm(form), FValue(value) {
  // The registration lasts exactly as long as the listener, so the value must outlive it. With a
  // null value nothing is registered and ValueChanged does nothing.
  if (FValue) FValue->RegisterListener(this);
}

TDataValueChangeListenerPrintReport::~TDataValueChangeListenerPrintReport() {
  if (FValue) FValue->UnregisterListener(this);
}

void TDataValueChangeListenerPrintReport::ValueChanged() {
  try {
    if (FForm && FValue) FForm->RowChoiceChanged(FValue);
  } catch (const std::exception&) {
    // The boxes stay as the user left them.
  }
}

// --- the window --------------------------------------------------------------------------------

std::unique_ptr<TPrintReportForm> TPrintReportForm::CreateForMaker(QWidget* owner,
                                                                   TReportMaker* maker) {
  (void)owner;
  return PMake<TPrintReportForm>(maker);
}

TPrintReportForm::TPrintReportForm(TReportMaker* maker)
    : TStandardFormEdit(nullptr), FMaker(maker) {
  setObjectName(QStringLiteral("TPrintReportForm"));
  // Nothing typed here is lost by closing: the choices are kept whichever way it closes.
  AskOnCancel = false;
  Definitions = std::make_unique<TDataDefinitionList>();
  OwnedBuffer = PMake<TDataEditManager>();
  // EditBuffer is a plain pointer to the buffer owned here; Value reads through it.
  EditBuffer = OwnedBuffer.get();
}

TPrintReportForm::~TPrintReportForm() {
  // Each listener unregisters from its value when destroyed, so the listeners go while the buffer
  // and its values still exist.
  FRowListeners.clear();
  // The dialog also has this window as its Qt parent. Deleting it here takes it off the parent's
  // list of children, so it is not deleted twice.
  FPrintDialog.reset();
  if (OwnedBuffer) OwnedBuffer->ReleaseComponents();
}

// Button finds a button by its position in FButtons, so the order of the add calls below must
// match the values of TButton. A button whose service is not installed is hidden but still
// appended, which keeps the positions of those after it.
void TPrintReportForm::FillButtonBar(TControlsLayout& layout) {
  TStandardFormEdit::FillButtonBar(layout);
  const TImageList* pictures = IconImageList(QStringLiteral("ImageListPrint"));
  const auto add = [&](const QString& caption, int picture, void (TPrintReportForm::*click)()) {
    auto* button = new TPActionSpeedButton(nullptr);
    button->setParent(ButtonBar());
    button->setText(caption);
    button->setAccessibleName(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Without the picture list, or with a number past its end, the button keeps its caption alone.
    if (pictures && picture < pictures->Count()) {
      button->setIcon(QIcon(QPixmap::fromImage(pictures->Images.at(picture))));
      button->setIconSize(QSize(pictures->Width, pictures->Height));
    }
    // 100 x 30, or as wide as a longer caption needs beside its picture.
    const int needed = button->sizeHint().width();
    button->resize(std::max(100, needed), 30);
    // The handler copies the member pointer, because the parameter of add is gone by the time of a
    // click. With this window as the context, the connection ends when the window does.
    QObject::connect(button, &QToolButton::clicked, this,
                     [this, click] { GuardEventHandler([&] { (this->*click)(); }); });
    layout.AddControlEx(button, 3, 1, 2, 2, 0, 0);
    FButtons.append(button);
    return button;
  };
  add(ProgramText(QStringLiteral("<?$text.print?>"), QStringLiteral("Drukuj")), 1,
      &TPrintReportForm::PrintClick);
  add(QStringLiteral("Zapisz PDF"), 0, &TPrintReportForm::SavePdfClick);
  add(ProgramText(QStringLiteral("<?$text.send?>"), QStringLiteral("Wyślij")), 3,
      &TPrintReportForm::SendClick)
      ->setVisible(InstalledService<IReportMailer>() != nullptr);
  add(ProgramText(QStringLiteral("<?$text.preview?>"), QStringLiteral("Podgląd")), 2,
      &TPrintReportForm::PreviewClick);
  add(ProgramText(QStringLiteral("<?$text.settings?>"), QStringLiteral("Ustawienia")), 4,
      &TPrintReportForm::PrinterSettingsClick);
  add(QStringLiteral("Konfiguracja"), 6, &TPrintReportForm::ConfigureClick)
      ->setVisible(InstalledService<IReportConfigurator>() != nullptr);
}

TPActionSpeedButton* TPrintReportForm::Button(TButton button) const {
  // A position outside the list gives null, as before the bar is filled.
  return FButtons.value(int(button));
}

TDataDstAbs* TPrintReportForm::Value(const QString& name) const {
  // Null stands for a field that was not defined, and the callers test for it; a dynamic_cast of
  // null gives null again.
  return EditBuffer ? EditBuffer->GetValueByName(name) : nullptr;
}

TEditComponentAbs* TPrintReportForm::Component(const QString& name) const {
  // Finds nothing until BuildOptionsForm has made the layout.
  return Layout ? Layout->EditComponents.FindByFieldName(name) : nullptr;
}

// Answers -1 when the field is missing or nothing matches. Callers either leave the setting alone
// on -1 or raise it to 0 with std::max.
int TPrintReportForm::ChoiceIndex(const QString& name) const {
  auto* choice = dynamic_cast<TChoiceData*>(Value(name));
  if (!choice) return -1;
  const int index = choice->GetChosenIndex();
  if (index >= 0) return index;
  // A text typed or read back names its item.
  const QList<TChoiceItem> items = choice->GetItems();
  // An empty text is not compared, or it would pick an item whose own text is empty.
  for (const TChoiceItem& item : items)
    if (!choice->GetText().isEmpty() && item.Text == choice->GetText()) return item.Index;
  return -1;
}

void TPrintReportForm::SetChoiceIndex(const QString& name, int index) {
  auto* choice = dynamic_cast<TChoiceData*>(Value(name));
  // An index outside the items changes nothing, so the earlier choice stays.
  if (!choice || index < 0 || index >= choice->GetItems().size()) return;
  choice->SetItemIndex(index);
  choice->SetText(choice->GetItemText(index));
  // The combo hears the new text and may take it for a typed one.
  choice->SetItemIndex(index);
}

// Just one of the two fields is defined for a given RowMode: the current row in mode 2, otherwise
// all rows. RowMode must not change once the definitions are made, or this name would point at a
// field that does not exist.
QString TPrintReportForm::OtherRowsName() const {
  return QLatin1String(RowMode == 2 ? kActRow : kAllRows);
}

// What is defined here decides what the window offers: language needs at least one id, the
// template a report that saves settings, the marking a mode other than 0, and the row boxes
// RowsOffered. Printer, orientation and copy count are defined in each case.
void TPrintReportForm::MakeDefinitions() {
  const auto define = [this](const char* name, const char* domain, const QString& title,
                             const QString& description) {
    auto* definition = PNew<TDataDefinition>();
    definition->Name = QLatin1String(name);
    definition->SetTitle(title);
    definition->Description = description;
    definition->Domain = FindFieldDomain(QLatin1String(domain));
    Definitions->AddDefinition(definition);
    return definition;
  };
  const QString printer =
      ProgramText(QStringLiteral("<?$text.printer?>"), QStringLiteral("Drukarka"));
  define("printers", "162", printer, printer);
  if (!LanguageIds.isEmpty())
    define("language", "162",
           ProgramText(QStringLiteral("<?$text.print_language?>"), QStringLiteral("Język wydruku")),
           ProgramText(QStringLiteral("<?$text.print_language_description?>"),
                       QStringLiteral("Język, w którym drukowany jest dokument")));
  const QString orientation =
      ProgramText(QStringLiteral("<?$text.orientation?>"), QStringLiteral("Orientacja"));
  define("orientation", "162", orientation, orientation);
  define("copy_count", "8",
         ProgramText(QStringLiteral("<?$text.copy_count?>"), QStringLiteral("Liczba kopii")),
         ProgramText(QStringLiteral("<?$text.copy_count_descript?>"),
                     QStringLiteral("Liczba drukowanych kopii dokumentu")));
  TSysReportDst* report = FMaker ? FMaker->Report() : nullptr;
  if (report && report->SavesSettings()) {
    TDataDefinition* setting =
        define("setting", "3", QStringLiteral("Szablon wydruku"),
               ProgramText(QStringLiteral("<?$text.setting_descript?>"),
                           QStringLiteral("Zapisany szablon ustawień wydruku")));
    // FindSettingsLookup recognises the template field by this action id, not by its name.
    setting->LookupActionId = kTemplateLookupActionId;
    setting->RelatedOptionId = kPrintSettingsOptionId;
  }
  if (MarkingMode != 0) {
    TDataDefinition* marking =
        define("oryg_kind", "9",
               MarkingMode == 1 ? ProgramText(QStringLiteral("<?$text.print_original_copy?>"),
                                              QStringLiteral("Oryginał / kopia"))
                                : ProgramText(QStringLiteral("<?$text.print_designation?>"),
                                              QStringLiteral("Oznaczenie")),
               ProgramText(QStringLiteral("<?$text.print_designation_description?>"),
                           QStringLiteral("Oznaczenie drukowanych egzemplarzy")));
    // As a field row of a constant list: its list opens through the constant lists' lookup.
    marking->ConstListId = kMarkingListId;
    marking->LookupActionId = TSysActionDstTable::GetConstListActionId();
    marking->RelatedOptionId = kConstItemsOptionId;
    marking->LookupOptionId = kConstItemsOptionId;
  }
  if (RowsOffered) {
    define(kCheckedRows, "4", QStringLiteral("zaznaczone pozycje"),
           QStringLiteral("Drukuj zaznaczone pozycje"));
    if (RowMode == 2)
      define(kActRow, "4", QStringLiteral("aktualna pozycja"),
             QStringLiteral("Drukuj aktualną pozycję"));
    else
      define(kAllRows, "4", QStringLiteral("wszystkie pozycje"),
             QStringLiteral("Drukuj wszystkie pozycje"));
  }
}

// Needs the values that InitValues has made. The order of the items carries meaning, since
// ApplyOptions and SettingsJson read back the index: printers stand as the printer lists them,
// languages as in LanguageIds, and orientation as 0 for portrait and 1 for landscape.
void TPrintReportForm::FillChoices() {
  // Items of a choice: one object {"name": text} each.
  const auto items = [](const QStringList& texts) {
    auto list = std::make_unique<TJsonValue>();
    list->SetKind(TJsonKind::jkArray);
    for (const QString& text : texts) {
      auto* item = PNew<TJsonValue>();
      item->SetKind(TJsonKind::jkObject);
      auto* name = PNew<TJsonValue>();
      name->SetKey(QStringLiteral("name"));
      name->SetString(text);
      item->AddChild(name);
      list->AddItem(item);
    }
    return list;
  };
  IPrinter* printer = FMaker ? FMaker->Printer() : nullptr;
  const QStringList printers = printer ? printer->Printers() : QStringList();
  if (auto* choice = dynamic_cast<TChoiceData*>(Value(QStringLiteral("printers")))) {
    choice->SetItemsJson(items(printers));
    // A list with printers in it proves that printer is not null. A negative PrinterIndex, meaning
    // none is selected, becomes 0, the first printer.
    if (!printers.isEmpty())
      SetChoiceIndex(QStringLiteral("printers"), std::max(printer->PrinterIndex(), 0));
  }
  if (auto* choice = dynamic_cast<TChoiceData*>(Value(QStringLiteral("orientation")))) {
    choice->SetItemsJson(items({QStringLiteral("Pionowa"), QStringLiteral("Pozioma")}));
    // A landscape report stays landscape in a PDF too when no printer is installed.
    const bool landscape = FMaker && FMaker->Report() && FMaker->Report()->IsLandscape();
    SetChoiceIndex(QStringLiteral("orientation"), landscape ? 1 : 0);
  }
  if (auto* choice = dynamic_cast<TChoiceData*>(Value(QStringLiteral("language")))) {
    QStringList titles;
    // A language without a title shows its id instead, so each title keeps the position of its id.
    // With the ids 5 and 9 and a single title, the second item reads "9".
    for (int i = 0; i < LanguageIds.size() && i < kMaxLanguages; ++i)
      titles.append(LanguageTitles.value(i, QString::number(LanguageIds.at(i))));
    choice->SetItemsJson(items(titles));
    SetChoiceIndex(QStringLiteral("language"), 0);
  }
  if (TDataDstAbs* marking = Value(QStringLiteral("oryg_kind")))
    marking->SetText(QString::number(IsDatabase1011515() ? TReportMaker::kOriginalAndCopy
                                                         : TReportMaker::kNoMarking));
  if (RowsOffered) {
    // The boxes start as opposites: in mode 2 the current row is ticked and the checked rows are
    // not, otherwise the checked rows are ticked and all rows are not.
    if (TDataDstAbs* checked = Value(QLatin1String(kCheckedRows)))
      checked->SetBoolean(RowMode != 2);
    if (TDataDstAbs* other = Value(OtherRowsName())) other->SetBoolean(RowMode == 2);
    // The remembered state must equal the value set above, as RowChoiceChanged compares with it to
    // tell which box moved. The listeners are registered last, so these first values do not set it
    // off.
    FCheckedRowsState = RowMode != 2;
    FRowListeners.push_back(std::make_unique<TDataValueChangeListenerPrintReport>(
        this, Value(QLatin1String(kCheckedRows))));
    FRowListeners.push_back(
        std::make_unique<TDataValueChangeListenerPrintReport>(this, Value(OtherRowsName())));
  }
  // A default of 0 means that none was given and becomes one copy.
  if (TDataDstAbs* copies = Value(QStringLiteral("copy_count")))
    copies->SetText(QString::number(DefaultCopyCount == 0 ? 1 : DefaultCopyCount));
}

// Describes the window as form data for TLayoutEdit: one sheet with a panel of options and, when
// rows are offered, a second panel with the two boxes. It has to follow the making of the values,
// because place asks Value whether a field exists.
void TPrintReportForm::MakeLayoutRows() {
  FForm = PMake<TSysFormEditDst>();
  TJsonParser::Parse(QStringLiteral(R"({"name":"Wydruk","only_used_components":1})"), FForm.get());
  auto* sheet = PNew<TTabsheetLayoutData>();
  sheet->SetKey(QStringLiteral("1"));
  sheet->Name = QStringLiteral("main");
  sheet->Title = QStringLiteral("printers_orientation");
  FForm->AddArrayChild(QStringLiteral("tabsheets"))->AddChild(sheet);
  AddColumn(sheet->AddArrayChild(QStringLiteral("layout_columns")), kWeight);
  TJsonValue* panels = sheet->AddArrayChild(QStringLiteral("components"));
  const auto place = [this](TComponentLayoutData* panel, const QString& name, int x, int y,
                            int width) {
    // A field that was not defined gets no row, so the calls below may name each possible field
    // without repeating the conditions of MakeDefinitions.
    if (!Value(name)) return;
    TJsonValue* components = panel->GetComponents();
    auto* row = PNew<TComponentLayoutData>();
    row->SetKey(QString::number(components->Count() + 1));
    row->WindowComponent = TWindowComponentKind::wcField;
    row->Name = name;
    row->X = x;
    row->Y = y;
    row->WidthX = width;
    components->AddChild(row);
  };
  // The grid has three columns. The printer spans the first two in row 1 with the language in the
  // third; row 2 holds orientation, copies and marking, and row 3 the template.
  TComponentLayoutData* main = AddPanel(panels, QStringLiteral("printers_orientation"), 1,
                                        {kWeight, kCopiesColumn, kWeight});
  place(main, QStringLiteral("printers"), 1, 1, 2);
  place(main, QStringLiteral("orientation"), 1, 2, 1);
  place(main, QStringLiteral("setting"), 1, 3, 1);
  place(main, QStringLiteral("copy_count"), 2, 2, 1);
  place(main, QStringLiteral("language"), 3, 1, 1);
  place(main, QStringLiteral("oryg_kind"), 3, 2, 1);
  if (!RowsOffered) return;
  TComponentLayoutData* rows =
      AddPanel(panels, QStringLiteral("serial"), 2, {kRowBoxColumn, kRowBoxColumn, kWeight});
  // The box that starts ticked stands first: the current row in mode 2, the checked rows
  // otherwise.
  if (RowMode == 2) {
    place(rows, QLatin1String(kActRow), 1, 1, 1);
    place(rows, QLatin1String(kCheckedRows), 2, 1, 1);
  } else {
    place(rows, QLatin1String(kCheckedRows), 1, 1, 1);
    place(rows, QLatin1String(kAllRows), 2, 1, 1);
  }
}

// The steps depend on each other: the buffer takes the definitions before it makes values, the
// choices and layout rows need those values, and the layout is built from the rows. The template
// lookup is searched for last, among the built components.
void TPrintReportForm::BuildOptionsForm() {
  MakeDefinitions();
  OwnedBuffer->Definitions = Definitions.get();
  OwnedBuffer->MarkEditing(true);
  OwnedBuffer->InitValues(false, true);
  FillChoices();
  MakeLayoutRows();
  if (ConfirmButton())
    ConfirmButton()->SetCaption(
        ProgramText(QStringLiteral("<?$text.close?>"), QStringLiteral("Zamknij")));
  if (ConfirmButton()) ConfirmButton()->setAccessibleName(ConfirmButton()->Caption());
  OwnedLayout = std::make_unique<TLayoutEdit>();
  Layout = OwnedLayout.get();
  Layout->HostPanel = GetClientPanel();
  // Without a primary screen 1024 x 768 is assumed, which leaves 874 x 618 for the layout.
  const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size()
                                                        : QSize(1024, 768);
  Layout->SetAvailableSize(screen.width() - 150, screen.height() - 150);
  Layout->SetWindow(this);
  Layout->SetDataEditManager(EditBuffer);
  Layout->SetEditForm(FForm.get());
  Layout->Build();
  // The button bar shows every button beside the others.
  int bar = 0;
  // The window is not shown yet, so isVisible would be false for each button; isVisibleTo leaves
  // out only those hidden on purpose. Each counted button adds its width and 20 for the gaps.
  for (QWidget* child : ButtonBar()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if ((dynamic_cast<TCustomButtonAbs*>(child) || qobject_cast<QToolButton*>(child)) &&
        child->isVisibleTo(this))
      bar += child->width() + 20;
  // The 105 taken off for a report with settings is added again below once the lookup is found. A
  // bar of 700 asks for 716 without settings; with them it asks for 611, and the minimum of 643
  // wins.
  Layout->EnsureWidth(std::max(
      643, bar + 16 - (FMaker && FMaker->Report() && FMaker->Report()->SavesSettings() ? 105 : 0)));
  Layout->EnsureHeight(RowsOffered ? 130 : 100);
  // Must run before SetContentSize, which reads FSettingsLookup to decide on the extra width.
  FindSettingsLookup();
  SetContentSize(Layout->RequiredWidth + (FSettingsLookup ? 105 : 0), Layout->RequiredHeight);
}

void TPrintReportForm::FindSettingsLookup() {
  // Cleared first, so an early return leaves no pointer to a component of an earlier layout.
  FSettingsLookup = nullptr;
  TSysReportDst* report = FMaker ? FMaker->Report() : nullptr;
  if (!Layout || !report || !report->SavesSettings()) return;
  for (int i = 0; i < Layout->EditComponents.Count(); ++i) {
    auto* lookup = dynamic_cast<TSelectEditDst*>(Layout->EditComponents.GetItem(i));
    TDataDefinition* definition = lookup ? lookup->GetDefinition() : nullptr;
    if (!definition || definition->LookupActionId != kTemplateLookupActionId) continue;
    FSettingsLookup = lookup;
    // The condition is set before any row is selected below, and ties the lookup to this report's
    // row id.
    lookup->ConditionId = report->GetRowId();
    lookup->ReportWithDefault = true;
    // Chosen only through the list: its text takes no typing, but its list still opens.
    if (QLineEdit* edit = lookup->Edit()) edit->setReadOnly(true);
  }
  if (!FSettingsLookup) return;
  // The template chosen later rebuilds the report; the one selected here is already built.
  struct TListen {
    TPrintReportForm* form;
    ~TListen() {
      // Set in the destructor, the handler is in place after the early return below as well as
      // after the selection, but not while SelectRowById runs. It copies the form pointer because
      // this helper is gone by then.
      form->FSettingsLookup->OnTextChange = [f = form](TSelectEditDst* lookup) {
        f->ApplyTemplate(lookup);
      };
    }
  } listen{this};
  // Without the lookup action the field says so when it is opened, not while the window is
  // being built.
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  if (!descriptor || !descriptor->GetSysAction(kTemplateLookupActionId)) return;
  GuardEventHandler([&] {
    TTableRowDstAbs* current = FMaker->PrintManager()->PrintConfig();
    // A configuration counts as the one in use only if it has both an id and a name; otherwise the
    // row with id 1 is selected.
    TJsonValue* id = current ? current->FindChild(QStringLiteral("id")) : nullptr;
    if (current && id && current->FindChild(QStringLiteral("name")))
      FSettingsLookup->SelectRowById(id->GetInt64());
    else
      FSettingsLookup->SelectRowById(1);
  });
}

// Called when the lookup's text changes. A text without a selected row, or a row lacking id or
// name, leaves the report as it was built.
void TPrintReportForm::ApplyTemplate(TSelectEditDst* lookup) {
  TTableRowDstAbs* row = lookup ? lookup->GetSelectedRow() : nullptr;
  TSysReportDst* report = FMaker ? FMaker->Report() : nullptr;
  if (!row || !report) return;
  TJsonValue* id = row->FindChild(QStringLiteral("id"));
  TJsonValue* name = row->FindChild(QStringLiteral("name"));
  if (!id || !name) return;
  GuardEventHandler([&] {
    // The objects of the template chosen before go first, or both would print.
    TPrintManager* manager = FMaker->PrintManager();
    manager->ClearObjectLists();
    TReportManager::BuildReport(report, manager, id->GetInt64(), name->GetString());
  });
}

// Keeps the two boxes opposite, whichever the user clicks. With the checked rows ticked and
// remembered as true, ticking the other box leaves them equal to the remembered state, so they are
// unticked. Unticking the checked rows instead makes them differ from it, so the other box is
// ticked.
void TPrintReportForm::RowChoiceChanged(TDataDstAbs* changed) {
  // Setting the second box notifies its listener and comes back here; the flag ends that inner
  // call at once.
  if (FBusy) return;
  TDataDstAbs* checked = Value(QLatin1String(kCheckedRows));
  TDataDstAbs* other = Value(OtherRowsName());
  if (!checked || !other || (changed != checked && changed != other)) return;
  FBusy = true;
  // Clears the flag even when a SetBoolean throws. ValueChanged swallows the exception, so a flag
  // left set would stop the boxes from following each other for good.
  struct TRelease {
    bool& busy;
    ~TRelease() { busy = false; }
  } release{FBusy};
  if (checked->GetBoolean() == FCheckedRowsState)
    checked->SetBoolean(!other->GetBoolean());
  else
    other->SetBoolean(!checked->GetBoolean());
  FCheckedRowsState = checked->GetBoolean();
}

// Copies the fields into the maker, its printer and its print manager. It is called before each
// output and before the printer dialog, so what they use is what the window shows at that moment.
// A missing field gives one copy, no marking and no row flags.
void TPrintReportForm::ApplyOptions() {
  if (!FMaker) return;
  FMaker->HasOptions = true;
  FMaker->SelectionMode = RowsOffered;
  TDataDstAbs* copies = Value(QStringLiteral("copy_count"));
  FMaker->Options.CopyCount = copies ? int(copies->GetInt64()) : 1;
  TDataDstAbs* marking = Value(QStringLiteral("oryg_kind"));
  FMaker->Options.OriginalKind = marking ? marking->GetInt64() : 0;
  TDataDstAbs* checked = Value(QLatin1String(kCheckedRows));
  TDataDstAbs* act = Value(QLatin1String(kActRow));
  // When all rows are chosen both row flags are false; there is no flag of its own for that case.
  FMaker->Options.CheckedRows = RowsOffered && checked && checked->GetBoolean();
  FMaker->Options.ActRow = RowsOffered && RowMode == 2 && act && act->GetBoolean();
  // No recognised choice gives -1, which is raised to 0, portrait.
  const int orientation = std::max(ChoiceIndex(QStringLiteral("orientation")), 0);
  IPrinter* printer = FMaker->Printer();
  const bool printers = printer && !printer->Printers().isEmpty();
  // With no printers the device is left alone, while the maker still gets the orientation below,
  // so other outputs can follow it.
  if (printers) {
    const int index = ChoiceIndex(QStringLiteral("printers"));
    if (index >= 0) printer->SetPrinterIndex(index);
    printer->SetLandscape(orientation == 1);
  }
  const int language = ChoiceIndex(QStringLiteral("language"));
  // The index is checked against both limits before it is used on LanguageIds; without a valid
  // choice the print manager keeps its language.
  if (language >= 0 && language < LanguageIds.size() && language < kMaxLanguages)
    FMaker->PrintManager()->SetLanguageId(LanguageIds.at(language));
  FMaker->Orientation = orientation;
}

// Options and output share one guarded call, so an exception while the options are applied also
// skips the output.
template <class TOutput>
void TPrintReportForm::RunOutput(TOutput output) {
  GuardEventHandler([&] {
    ApplyOptions();
    output();
  });
}

void TPrintReportForm::PrintClick() {
  // Takes the focus away from a field still being typed in before ApplyOptions reads the values.
  if (TPConfirmButton* close = ConfirmButton()) close->setFocus();
  // Refuses a second click that arrives while Print is still running, for example from events
  // handled during the print.
  if (FPrinting) {
    ShowInfo(QStringLiteral(
        "Dokument jest w trakcie wydruku. Odczekaj chwilę przed rozpoczęciem następnego wydruku."));
    return;
  }
  FPrinting = true;
  // Ends the printing state on each way out, exceptions included; otherwise later clicks would get
  // nothing but the message.
  struct TRelease {
    bool& printing;
    ~TRelease() { printing = false; }
  } release{FPrinting};
  RunOutput([this] { FMaker->Print(); });
  if (IsDatabase1011515()) Confirm();
}

// This and the next two handlers differ in the output alone. Each applies the options afresh, so a
// change made between two clicks counts.
void TPrintReportForm::SavePdfClick() {
  RunOutput([this] { FMaker->SaveAsPdf(); });
}

void TPrintReportForm::SendClick() {
  RunOutput([this] { FMaker->SendByMail(); });
}

void TPrintReportForm::PreviewClick() {
  RunOutput([this] { FMaker->Preview(); });
}

void TPrintReportForm::PrinterSettingsClick() {
  IPrinter* printer = FMaker ? FMaker->Printer() : nullptr;
  if (!printer || printer->Printers().isEmpty()) {
    ShowInfo(QStringLiteral("Brak zainstalowanej drukarki w systemie."));
    return;
  }
  // Gives the printer the chosen index and orientation before the dialog opens on it.
  ApplyOptions();
  // The Qt dialog needs the QPrinter behind the device; another kind of IPrinter has none to
  // offer, and the click ends here.
  auto* device = dynamic_cast<TPrinterDevice*>(printer);
  if (!device || !device->Device()) return;
  // Made at the first click and reused later. Its result is not read, because QPrintDialog writes
  // accepted choices into the QPrinter it was made with.
  if (!FPrintDialog) FPrintDialog = std::make_unique<QPrintDialog>(device->Device(), this);
  TModal::Execute(FPrintDialog.get(), QStringLiteral("QPrintDialog"),
                  ProgramText(QStringLiteral("<?$text.settings?>"), QStringLiteral("Ustawienia")));
}

void TPrintReportForm::ConfigureClick() {
  IReportConfigurator* configurator = InstalledService<IReportConfigurator>();
  if (!configurator || !FMaker) return;
  TTableRowDstAbs* selected = FSettingsLookup ? FSettingsLookup->GetSelectedRow() : nullptr;
  // 0 stands for no template selected. Configure may change the id, which is why the earlier one
  // is kept for the comparison below.
  qint64 templateId = selected ? selected->GetRowId() : 0;
  const qint64 before = templateId;
  const bool confirmed = configurator->Configure(FMaker, templateId);
  if (!FSettingsLookup) return;
  // After a confirmed configuration the list may have changed, so it is read again before the row
  // is selected. A changed id without confirmation needs just the selection.
  if (confirmed) {
    FSettingsLookup->RefreshChoiceData();
    FSettingsLookup->SelectRowById(templateId);
  } else if (templateId != before) {
    FSettingsLookup->SelectRowById(templateId);
  }
}

// Stores what still means the same next time: the printer by name and the language by id, not by
// their positions in the lists. Empty or zero values are left out, so two landscape copies with
// nothing else set give {"print":{"copy_count":2,"orientation":1}}.
QString TPrintReportForm::SettingsJson() const {
  TJsonDataBuilder print;
  if (TDataDstAbs* copies = Value(QStringLiteral("copy_count")); copies && !copies->IsEmpty())
    print.AddInt64(QStringLiteral("copy_count"), copies->GetInt64());
  if (TDataDstAbs* printer = Value(QStringLiteral("printers"));
      printer && !printer->GetText().isEmpty())
    print.AddString(QStringLiteral("printer"), printer->GetText());
  const int language = ChoiceIndex(QStringLiteral("language"));
  if (language >= 0 && language < LanguageIds.size() && language < kMaxLanguages)
    print.AddInt64(QStringLiteral("language"), LanguageIds.at(language));
  if (const int orientation = ChoiceIndex(QStringLiteral("orientation")); orientation > 0)
    print.AddInt64(QStringLiteral("orientation"), orientation);
  if (TDataDstAbs* marking = Value(QStringLiteral("oryg_kind"));
      marking && marking->GetInt64() != 0)
    print.AddInt64(QStringLiteral("oryg_kind"), marking->GetInt64());
  TJsonDataBuilder top;
  top.AddRaw(QStringLiteral("print"), print.GetJson(true));
  return top.GetJson(true);
}

// A member that is missing leaves its field as FillChoices set it, so this belongs after the
// window is built. Text that does not parse, or has no "print" member, changes nothing.
void TPrintReportForm::ApplySettingsJson(const QString& json) {
  TJsonValue parsed;
  if (!TJsonParser::Parse(json, &parsed)) return;
  TJsonValue* print = parsed.FindChild(QStringLiteral("print"));
  if (!print) return;
  // A stored count decides how often the report is printed.
  qint64 copyCount = 0;
  // The count reaches the field only if ReadWithin accepts it under CountLimit.
  if (TJsonValue* copies = print->FindChild(QStringLiteral("copy_count"));
      copies && LayoutRead::ReadWithin(copies, LayoutRead::CountLimit, copyCount))
    if (TDataDstAbs* value = Value(QStringLiteral("copy_count")))
      value->SetText(QString::number(copyCount));
  if (TJsonValue* printer = print->FindChild(QStringLiteral("printer"))) {
    IPrinter* device = FMaker ? FMaker->Printer() : nullptr;
    // A stored printer that is no longer installed gives -1, and the present choice stays; a
    // language no longer offered is treated alike below.
    const int index = device ? device->Printers().indexOf(printer->GetString()) : -1;
    if (index >= 0) SetChoiceIndex(QStringLiteral("printers"), index);
  }
  if (TJsonValue* language = print->FindChild(QStringLiteral("language"))) {
    const int index = LanguageIds.indexOf(language->GetInt64());
    if (index >= 0 && index < kMaxLanguages) SetChoiceIndex(QStringLiteral("language"), index);
  }
  if (TJsonValue* orientation = print->FindChild(QStringLiteral("orientation"));
      orientation && orientation->GetInt64() == 1)
    SetChoiceIndex(QStringLiteral("orientation"), 1);
  if (TJsonValue* kind = print->FindChild(QStringLiteral("oryg_kind"));
      kind && kind->GetInt64() != 0)
    if (TDataDstAbs* marking = Value(QStringLiteral("oryg_kind")))
      marking->SetText(QString::number(kind->GetInt64()));
}

void TPrintReportForm::LoadPrintSettings(qint64 reportId) {
  // Without a layout there are no fields to fill yet, and id 0 names no report.
  if (reportId == 0 || !Layout) return;
  GuardEventHandler([&] {
    TUserConfig config;
    TTableRowDstAbs* row = config.GetReportSettings(reportId);
    TJsonValue* value = row ? row->FindChild(QStringLiteral("value")) : nullptr;
    if (!value) return;
    // The stored value may be an object or a string holding JSON; both are brought to text for the
    // one parser call.
    ApplySettingsJson(value->FindObject() ? value->GetJson() : value->GetString());
  });
}

void TPrintReportForm::SavePrintSettings(qint64 reportId) {
  // The same test as in LoadPrintSettings, so a window that was never built does not overwrite the
  // stored settings with an empty set.
  if (reportId == 0 || !Layout) return;
  GuardEventHandler([&] {
    TUserConfig config;
    // The configuration braces the members itself.
    const QString json = SettingsJson();
    // Cuts off the first and last character: {"print":{"copy_count":1}} is passed on as
    // "print":{"copy_count":1}. This relies on SettingsJson returning no blanks around the outer
    // braces.
    config.SetReportSettings(json.mid(1, json.size() - 2), reportId);
  });
}
