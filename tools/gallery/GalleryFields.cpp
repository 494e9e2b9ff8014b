#include "GalleryFields.h"

#include <vector>

#include "datamodel/DataDefinition.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "forms/EditComponentAbs.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "forms/FormEdit.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "serverlink/Answers.h"
#include "shell/LoginForm.h"

namespace {

// The domains, the field components and the value parts these windows ask for, installed again
// before each window.
void InstallFormServices() {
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
  ~THost() override { Content.reset(); }
  // Shows the content's window inside the host.
  void Adopt(QWidget* window) {
    window->setParent(this, Qt::Widget);
    window->move(0, 0);
    window->show();
    resize(window->size());
  }
  std::unique_ptr<T> Content;
};

// One field of each kind the field components show, over values of a buffer of its own.
struct TFields {
  TDataDefinitionList definitions;
  std::unique_ptr<TDataEditManager> buffer = PMake<TDataEditManager>();
  // Declared after the buffer, so that the components go before its values.
  std::vector<std::unique_ptr<IPlaceable>> placed;
};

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
      {"note", "Uwagi", "15", "Uwagi do zamówienia\nDruga linia", 60},
  };
  IDomainRegistries& domains = Service<IDomainRegistries>();
  for (const auto& row : rows) {
    auto* definition = PNew<TDataDefinition>();
    definition->Name = QLatin1String(row.name);
    definition->Title = QString::fromUtf8(row.title);
    definition->Domain = domains.FieldDomain(QLatin1String(row.domain));
    fields.definitions.AddDefinition(definition);
  }
  fields.buffer->SetOptionManager(nullptr);
  fields.buffer->Definitions = &fields.definitions;
  fields.buffer->InitValues(true, true);
  if (auto* kind =
          dynamic_cast<TChoiceData*>(fields.buffer->GetValueByName(QStringLiteral("kind")))) {
    auto items = PMake<TJsonValue>();
    TJsonParser::Parse(
        QStringLiteral(R"({"items":[[{"name":"Hurtowy"}],[{"name":"Detaliczny"}]]})"), items.get());
    kind->SetItemsJson(items->FindChild(QStringLiteral("items"))->Clone());
  }
  host->setPalette(QPalette(Qt::white));
  host->setAutoFillBackground(true);
  int top = 10;
  for (int i = 0; i < fields.definitions.Count(); ++i) {
    TDataDefinition* definition = fields.definitions.GetDefinition(i);
    TDataDstAbs* value = fields.buffer->GetValueByName(definition->Name);
    auto* component = dynamic_cast<TEditComponentAbs*>(
        definition->Domain->GetComponentEdit(definition, nullptr, 0));
    if (!component || !value) continue;
    fields.placed.emplace_back(component->GetPlaceable());
    component->SetParent(host.get());
    component->SetCaptionWidth(80);
    component->GetPlaceable()->SetBounds(10, top, 380, rows[i].height);
    value->SetText(QString::fromUtf8(rows[i].text));
    component->SetValue(value);
    top += rows[i].height + 8;
  }
  host->resize(400, top + 10);
  return host;
}

std::unique_ptr<QWidget> LoginDialog() {
  InstallFormServices();
  auto host = std::make_unique<THost<TLoginForm>>();
  host->Content = std::make_unique<TLoginForm>();
  auto companies = PMake<TAnswer>();
  TJsonParser::Parse(
      QString::fromUtf8(R"({"db_list":[{"name":"Velmora Demo Sp. z o.o.","no":1001,"demo":1},)"
                        R"x({"name":"Velmora Demo Sp. z o.o. (pełny dostęp)","no":1002}]})x"),
      companies.get());
  host->Content->Prepare(std::move(companies));
  host->Adopt(host->Content->Window());
  return host;
}

}  // namespace

void AddFieldMakers(TGalleryMakers& makers) {
  makers[QStringLiteral("Field components")] = FieldComponents;
  makers[QStringLiteral("TLoginForm")] = LoginDialog;
}
