/*
 * Makes sample windows for form fields, embedded grids, calendars, document numbers, a whole edit
 * window and the login dialog, and files their makers by name in a map. A maker that needs
 * services installs them first, then builds its content in a host widget, which owns it. Field
 * values are tied to definitions and filled from fixed texts before the components or the layout
 * show them. The content structs keep definitions, values and components together and rely on the
 * order in which their members are destroyed. The calendars and the month picker need no host and
 * are returned as they are.
 */
#include "GalleryFields.h"

#include <vector>

#include "datamodel/DataDefinition.h"
#include "datamodel/LayoutTablesBase.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/OptionValues.h"
#include "filters/RowSelection.h"
#include "filters/SystemFilter.h"
#include "forms/DurationComponents.h"
#include "forms/EditComponentAbs.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "forms/FormEdit.h"
#include "forms/LayoutEdit.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/libDate.h"
#include "options/TableComponentEdit.h"
#include "options/TableValueManagers.h"
#include "serverlink/Answers.h"
#include "shell/LoginForm.h"
#include "ui/Calendars.h"

namespace {

// The domains, the field components and the value parts these windows ask for, installed again
// before each window.
void InstallFormServices() {
  // Function statics are made on the first call and last until the program ends, so the addresses
  // installed below outlive the windows that use them, and later calls install the same objects
  // again.
  static TDomainRegistries domains;
  static TEditComponentFactory components;
  static TEditingValueParts valueParts;
  InstallService<IDomainRegistries>(&domains);
  InstallService<IEditComponents>(&components);
  InstallService<IValueParts>(&valueParts);
  // Other gallery windows put stand-in fields in their place.
  RegisterFieldComponents();
}

// A gallery window that keeps what its content needs and lets it go before its own widgets.
template <class T>
class THost : public QWidget {
public:
  // This runs before the QWidget base deletes its children. Content that owns widgets shown in the
  // host can therefore delete them itself; Qt then takes them off the host's child list, and they
  // are not deleted twice.
  ~THost() override { Content.reset(); }
  // Shows the content's window inside the host.
  void Adopt(QWidget* window) {
    // The Qt::Widget flag turns a top-level window into a plain child. Changing the parent also
    // hides a widget, which is why it has to be shown again.
    window->setParent(this, Qt::Widget);
    window->move(0, 0);
    window->show();
    resize(window->size());
  }
  std::unique_ptr<T> Content;
};

// One field of each kind the field components show, over values of a buffer of its own.
struct TFields {
  // Declared first so that the definitions outlive the buffer, which points to them.
  TDataDefinitionList definitions;
  std::unique_ptr<TDataEditManager> buffer = PMake<TDataEditManager>();
  // Declared after the buffer, so that the components go before its values.
  std::vector<std::unique_ptr<IPlaceable>> placed;
};

// The steps depend on each other: the definitions are filled from the rows, the buffer is pointed
// at them and makes its values, and only then can values be found by name and given to components.
std::unique_ptr<QWidget> FieldComponents() {
  InstallFormServices();
  auto host = std::make_unique<THost<TFields>>();
  host->Content = std::make_unique<TFields>();
  TFields& fields = *host->Content;
  const struct {
    const char* name;
    const char* title;
    const char* domain;
    const char* text;
    int height;
  } rows[] = {
      {"name", "Nazwa", "1", "Kowalski Jan", 26},
      {"symbol", "Symbol", "17", "kow_jan", 26},
      {"pass", "Hasło", "21", "tajne", 26},
      {"amount", "Kwota", "12", "1234.5", 26},
      {"count", "Ilość", "8", "12", 26},
      {"kind", "Rodzaj", "162", "", 26},
      {"active", "Aktywny", "4", "1", 26},
      {"colour", "Kolor", "246", "255", 26},
      {"date", "Data", "10", "2024-05-17", 26},
      {"when", "Termin", "11", "2024-05-17 14:30:00", 26},
      {"month", "Miesiąc", "165", "202405", 26},
      {"time", "Czas pracy", "161", "27000000", 26},
      {"note", "Uwagi", "15", "Uwagi do zamówienia\nDruga linia", 60},
  };
  IDomainRegistries& domains = Service<IDomainRegistries>();
  for (const auto& row : rows) {
    auto* definition = PNew<TDataDefinition>();
    definition->Name = QLatin1String(row.name);
    definition->Title = QString::fromUtf8(row.title);
    definition->Domain = domains.FieldDomain(QLatin1String(row.domain));
    definition->DateTimeFormat = 1;
    fields.definitions.AddDefinition(definition);
  }
  fields.buffer->SetOptionManager(nullptr);
  fields.buffer->Definitions = &fields.definitions;
  fields.buffer->InitValues(true, true);
  // The cast gives null when the value is absent or of another type, and the choice list is then
  // left out.
  if (auto* kind =
          dynamic_cast<TChoiceData*>(fields.buffer->GetValueByName(QStringLiteral("kind")))) {
    auto items = PMake<TJsonValue>();
    TJsonParser::Parse(
        QStringLiteral(R"({"items":[[{"name":"Hurtowy"}],[{"name":"Detaliczny"}]]})"), items.get());
    // A clone is handed over because the parsed tree is freed at the end of this block.
    kind->SetItemsJson(items->FindChild(QStringLiteral("items"))->Clone());
  }
  host->setPalette(QPalette(Qt::white));
  host->setAutoFillBackground(true);
  int top = 10;
  // The same index reads the definitions and the rows array, so definitions must be added in row
  // order, one for each row.
  for (int i = 0; i < fields.definitions.Count(); ++i) {
    TDataDefinition* definition = fields.definitions.GetDefinition(i);
    TDataDstAbs* value = fields.buffer->GetValueByName(definition->Name);
    auto* component = dynamic_cast<TEditComponentAbs*>(
        definition->Domain->GetComponentEdit(definition, nullptr, 0));
    // A field without a component or a value is passed over before top moves, so it leaves no gap.
    if (!component || !value) continue;
    fields.placed.emplace_back(component->GetPlaceable());
    component->SetParent(host.get());
    component->SetCaptionWidth(80);
    component->GetPlaceable()->SetBounds(10, top, 380, rows[i].height);
    // The text is set before the component receives the value, so the component starts from a
    // filled value.
    value->SetText(QString::fromUtf8(rows[i].text));
    component->SetValue(value);
    // The gap between fields is 8. With all fields shown, twelve rows of 26 take top from 10 to
    // 418, the note of 60 takes it to 486, and the host becomes 496 high.
    top += rows[i].height + 8;
  }
  host->resize(400, top + 10);
  return host;
}

// A field of an edit window whose value holds rows (a sub-table, an option): the value's own
// grid with its action belt.
template <class TValue>
struct TEmbedded {
  // Comes before the value, which is given its address and so must be destroyed earlier.
  TDataDefinition definition;
  std::unique_ptr<TValue> value = PMake<TValue>();
  // Declared after the value, so that the component lets go of the value's manager first.
  std::vector<std::unique_ptr<IPlaceable>> placed;
};

// Shared by the table and option windows: TValue holds the rows and TComponent shows them. The
// value gets its definition before the component gets the value.
template <class TValue, class TComponent>
std::unique_ptr<QWidget> Embedded(const QString& name, const QString& title, qint64 tableDomainId,
                                  int width) {
  InstallFormServices();
  // Each instantiation of a template has its own statics, so the table window and the option
  // window install separate sets of these three objects. Installing on each call puts the right
  // set in place whichever window was made before.
  static TOptionValueManagers valueManagers;
  static TSystemFilterGridData gridData;
  static TFilterModelParts modelParts;
  InstallService<IValueManagers>(&valueManagers);
  InstallService<ITableGridData>(&gridData);
  InstallService<IModelParts>(&modelParts);
  auto host = std::make_unique<THost<TEmbedded<TValue>>>();
  host->Content = std::make_unique<TEmbedded<TValue>>();
  TEmbedded<TValue>& field = *host->Content;
  field.definition.Name = name;
  field.definition.Title = title;
  field.definition.TableDomainId = tableDomainId;
  field.value->SetDefinition(&field.definition);
  auto* component = PNew<TComponent>(&field.definition);
  field.placed.emplace_back(component->GetPlaceable());
  component->SetParent(host.get());
  component->SetValue(field.value.get());
  component->GetPlaceable()->SetBounds(10, 10, width, 220);
  // Leaves a margin of 10 on each side: a width of 480 gives a host of 500 by 240.
  host->resize(width + 20, 240);
  return host;
}

std::unique_ptr<QWidget> EmbeddedTable() {
  return Embedded<TTableData, TTableComponentEdit>(QStringLiteral("positions"),
                                                   QStringLiteral("Pozycje"), 7, 480);
}

std::unique_ptr<QWidget> EmbeddedOption() {
  return Embedded<TOptionData, TOptionComponentEdit>(QStringLiteral("contacts"),
                                                     QStringLiteral("Osoby kontaktowe"), 0, 600);
}

// A calendar of the kind, on a shown date and time.
std::unique_ptr<QWidget> Calendar(quint8 kind) {
  auto calendar = std::make_unique<TFormCal>();
  calendar->Kind = kind;
  calendar->SetColumnsByMode();
  // A fixed moment, so the calendar shown does not depend on the day the gallery runs.
  calendar->SetDateTime(JsonTextToDate(QStringLiteral("2024-09-10 14:35:00")));
  return calendar;
}

std::unique_ptr<QWidget> MonthPicker() {
  auto picker = std::make_unique<TMonthYearForm>();
  picker->SetActualMonthYear(202405);
  return picker;
}

// The document number: one numbered, one still to be numbered.
struct TNumbers {
  // The members are destroyed in reverse: components first, then the values they show, then the
  // definition both were given.
  TDataDefinitionList definitions;
  std::vector<std::unique_ptr<TJsonValue>> values;
  std::vector<std::unique_ptr<IPlaceable>> placed;
};

std::unique_ptr<QWidget> DocumentNumbers() {
  InstallFormServices();
  auto host = std::make_unique<THost<TNumbers>>();
  host->Content = std::make_unique<TNumbers>();
  TNumbers& numbers = *host->Content;
  auto* definition = PNew<TDataDefinition>();
  definition->Name = QStringLiteral("numer");
  definition->Title = QStringLiteral("Numer dokumentu");
  numbers.definitions.AddDefinition(definition);
  // The first row has the number 0 and no formatted text; the second has both. Each object sits in
  // a one-item list so that it can be picked out of the parsed text below.
  const char* rows[] = {R"({"list":[{"no":"0"}]})",
                        R"({"list":[{"no":"12","formated_no":"FV/12/2024"}]})"};
  int top = 10;
  for (const char* row : rows) {
    auto holder = PMake<TJsonValue>();
    TJsonParser::Parse(QString::fromUtf8(row), holder.get());
    auto* value = PNew<TJsonData>();
    value->SetDefinition(definition);
    // The value is made an array before the item is added to it.
    value->SetKind(TJsonKind::jkArray);
    // The item is cloned because holder is freed at the end of this pass. The release gives up the
    // clone's ownership, leaving it to the value.
    value->AddItem(holder->FindChild(QStringLiteral("list"))->GetItem(0)->Clone().release());
    numbers.values.emplace_back(value);
    auto* component = PNew<TNumerationComponent>(definition);
    numbers.placed.emplace_back(component->GetPlaceable());
    component->SetParent(host.get());
    // The caption column as an edit layout sizes it: the caption in bold.
    component->SetCaptionWidth(component->GetBoldCaptionWidth());
    component->GetPlaceable()->SetBounds(10, top, 380, 25);
    component->SetValue(value);
    // Height 25 and a gap of 8: the rows stand at 10 and 43, and the host ends up 86 high.
    top += 33;
  }
  host->resize(400, top + 10);
  return host;
}

// An edit window made as the program makes it, with one field of each kind.
struct TEditWindow {
  TDataDefinitionList definitions;
  std::unique_ptr<TDataEditManager> buffer = PMake<TDataEditManager>();
  std::unique_ptr<TLayoutEdit> layout;
  std::unique_ptr<TStandardFormEdit> window;
  // The window goes after its layout and before the buffer it shows.
  ~TEditWindow() {
    // Done while the layout and the window still exist. The resets below are needed because the
    // member order alone would destroy the window, declared last, before the layout.
    buffer->ReleaseComponents();
    layout.reset();
    window.reset();
  }
};

// Unlike FieldComponents, this places no component itself: it fills the buffer, and the layout
// builds the fields inside the window's client panel. The window is then shown as a child of the
// host.
std::unique_ptr<QWidget> EditWindowFields() {
  InstallFormServices();
  auto host = std::make_unique<THost<TEditWindow>>();
  host->Content = std::make_unique<TEditWindow>();
  TEditWindow& edit = *host->Content;
  edit.window = PMake<TStandardFormEdit>();
  TStandardFormEdit* window = edit.window.get();
  const struct {
    const char* name;
    const char* title;
    const char* domain;
    const char* text;
  } rows[] = {{"name", "Nazwa", "1", "Hurtownia Wisła sp. z o.o."},
              {"count", "Ilość", "8", "12"},
              {"amount", "Kwota", "12", "1234.5"},
              {"kind", "Rodzaj", "162", ""},
              {"active", "Aktywny", "4", "1"},
              {"colour", "Kolor", "246", "255"},
              {"date", "Data", "10", "2024-05-17"},
              {"when", "Termin", "11", "2024-05-17 14:30:00"},
              {"month", "Miesiąc", "165", "202405"},
              {"time", "Czas pracy", "161", "27000000"},
              {"id_kontrahent", "Kontrahent", "3", ""},
              {"kontrahenci", "Kontrahenci", "310", ""},
              {"notes", "Uwagi", "15", "Dostawy we wtorki"}};
  IDomainRegistries& domains = Service<IDomainRegistries>();
  for (const auto& row : rows) {
    auto* definition = PNew<TDataDefinition>();
    definition->Name = QLatin1String(row.name);
    definition->SetTitle(QString::fromUtf8(row.title));
    definition->Domain = domains.FieldDomain(QLatin1String(row.domain));
    definition->DateTimeFormat = 1;
    edit.definitions.AddDefinition(definition);
  }
  edit.buffer->Definitions = &edit.definitions;
  edit.buffer->InitValues(false, true);
  // Texts go in before the layout is built. A name for which the buffer has no value is skipped.
  for (const auto& row : rows)
    if (TDataDstAbs* value = edit.buffer->GetValueByName(QLatin1String(row.name)))
      value->SetText(QString::fromUtf8(row.text));
  edit.layout = std::make_unique<TLayoutEdit>();
  // The window and the layout get plain pointers here; the host's content keeps the ownership.
  window->EditBuffer = edit.buffer.get();
  window->Layout = edit.layout.get();
  window->setWindowTitle(QStringLiteral("Pola"));
  window->SetTitle(QStringLiteral("Pola"));
  // The layout needs its buffer, panel, window and available size before Build, and its required
  // width and height are read only afterwards to size the window.
  edit.layout->SetDataEditManager(edit.buffer.get());
  edit.layout->HostPanel = window->GetClientPanel();
  edit.layout->SetWindow(window);
  edit.layout->SetAvailableSize(800, 600);
  edit.layout->Build();
  window->SetContentSize(edit.layout->RequiredWidth, edit.layout->RequiredHeight);
  // The window becomes a child of the host but is still owned by the content, which the host frees
  // before its own children.
  host->Adopt(window);
  return host;
}

std::unique_ptr<QWidget> LoginDialog() {
  InstallFormServices();
  auto host = std::make_unique<THost<TLoginForm>>();
  host->Content = std::make_unique<TLoginForm>();
  auto companies = PMake<TAnswer>();
  // The second literal uses the delimiter x because the company name ends in a bracket followed by
  // a quote, which would close a plain raw string too early.
  TJsonParser::Parse(
      QString::fromUtf8(R"({"db_list":[{"name":"Velmora Demo Sp. z o.o.","no":1001,"demo":1},)"
                        R"x({"name":"Velmora Demo Sp. z o.o. (pełny dostęp)","no":1002}]})x"),
      companies.get());
  // The answer is moved into the form, so companies is empty from here on.
  host->Content->Prepare(std::move(companies));
  host->Adopt(host->Content->Window());
  return host;
}

}  // namespace

// Only stores the makers; no window is built until one is called. A name already in the map gets
// the new maker in place of the old one.
void AddFieldMakers(TGalleryMakers& makers) {
  makers[QStringLiteral("Field components")] = FieldComponents;
  makers[QStringLiteral("TLoginForm")] = LoginDialog;
  // The number in the name is not the kind passed: mode 0 is made with kind 5, and mode 2 below
  // with kind 1.
  makers[QStringLiteral("TFormCal mode 0")] = [] { return Calendar(5); };
  makers[QStringLiteral("TFormCal mode 2")] = [] { return Calendar(1); };
  makers[QStringLiteral("TMonthYearForm")] = MonthPicker;
  makers[QStringLiteral("TNumerationComponent")] = DocumentNumbers;
  makers[QStringLiteral("TTableComponentEdit")] = EmbeddedTable;
  makers[QStringLiteral("TOptionComponentEdit")] = EmbeddedOption;
  makers[QStringLiteral("TStandardFormEdit fields")] = EditWindowFields;
}
