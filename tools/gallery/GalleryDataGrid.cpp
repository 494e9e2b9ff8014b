/*
 * Builds a window with a grid of four fixed invoices in five columns. One definition per column
 * gives its name, title and domain; the grid column binds to that definition, and the definition
 * also creates the column's value in each row. The window object owns the domains, definitions,
 * grid data and link, because they refer to one another by raw pointer. The panel gets its option
 * manager and model first, then the link gets the data, and the rebuild comes last.
 */
#include "GalleryDataGrid.h"

#include <QtCore/QDate>
#include <QtWidgets/QVBoxLayout>
#include <vector>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/GridData.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "views/GridPanel.h"

namespace {

// The window keeps what its grid shows for as long as it lives.
class TDataGridWindow : public QWidget {
public:
  // Members are destroyed from the last declared to the first, so the link goes before the grid
  // data, the data before the definitions and the definitions before their domains. Keep this
  // order when adding members.
  std::vector<std::unique_ptr<TDomainDstAbs>> Domains;
  std::vector<std::unique_ptr<TDataDefinition>> Definitions;
  std::unique_ptr<TGridData> GridData;
  std::unique_ptr<TGridModelLink> Link;
  IGridOptionManager Manager;

  ~TDataGridWindow() override {
    // The panel goes before the grid data it shows.
    delete Panel;
  }
  TGridDst* Panel = nullptr;
};

}  // namespace

std::unique_ptr<QWidget> GalleryDataGrid() {
  auto window = std::make_unique<TDataGridWindow>();
  window->resize(640, 260);
  auto* text = window->Domains.emplace_back(PMake<TDefaultDomain>()).get();
  auto* amount = window->Domains.emplace_back(PMake<TCurrencyDomain>()).get();
  auto* date = window->Domains.emplace_back(PMake<TDateDomain>()).get();
  struct TColumn {
    const char* name;
    const char* title;
    TDomainDstAbs* domain;
    int width;
  } columns[] = {{"number", "Numer", text, 90},
                 {"doc_date", "Data", date, 80},
                 {"contractor", "Kontrahent", text, 200},
                 {"amount_net", "Netto", amount, 80},
                 {"amount_gross", "Brutto", amount, 80}};
  window->GridData = std::make_unique<TGridData>();
  TGridData* gridData = window->GridData.get();
  for (const TColumn& c : columns) {
    auto& definition = window->Definitions.emplace_back(PMake<TDataDefinition>());
    definition->Name = QLatin1String(c.name);
    definition->Title = QString::fromUtf8(c.title);
    definition->Domain = c.domain;
    auto column = PMake<TGridColumnString>();
    column->BindDefinition(definition.get());
    column->ColumnType = 6;
    column->SetWidthFactor(c.width);
    gridData->AddColumn(std::move(column));
  }
  // Read once, so that the four rows count back from the same day.
  const QDate today = QDate::currentDate();
  struct TInvoice {
    const char* number;
    int daysAgo;
    const char* contractor;
    double net, gross;
  } invoices[] = {{"FV/1/2026", 40, "Zielarnia Pod Lipą Sp. z o.o.", 442.0, 511.4},
                  {"FV/2/2026", 12, "Kowalski i Synowie s.c.", 318.5, 391.76},
                  {"FV/3/2026", 3, "Pub O'Brien Sp. z o.o.", 96.0, 118.08},
                  {"FV/4/2026", 0, "Zielarnia Pod Lipą Sp. z o.o.", 1250.0, 1537.5}};
  for (const TInvoice& invoice : invoices) {
    IGridRow* line = gridData->AddEmptyRow();
    // The index follows the columns array above: 3 is the net amount and 4 the gross, both handled
    // by the default case. A new or moved column needs a change here too.
    for (int i = 0; i < 5; ++i) {
      TDataDefinition* definition = window->Definitions[size_t(i)].get();
      TDataDstAbs* value = definition->CreateValue();
      value->SetKey(definition->Name);
      switch (i) {
        case 0:
          value->SetText(QString::fromUtf8(invoice.number));
          break;
        case 1:
          // A date is stored as the number of days since 30 December 1899, so 1 January 1900 would
          // be 2.
          value->SetDateTime(QDate(1899, 12, 30).daysTo(today.addDays(-invoice.daysAgo)));
          break;
        case 2:
          value->SetText(QString::fromUtf8(invoice.contractor));
          break;
        default:
          value->SetAsFloat(i == 3 ? invoice.net : invoice.gross);
          break;
      }
      line->GetColumnValues()->AddNamed(definition->Name, value);
    }
  }
  window->Link = std::make_unique<TGridModelLink>();
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  // Made without a parent; adding it to the window's layout makes it the window's child.
  window->Panel = new TGridDst(nullptr, true);
  layout->addWidget(window->Panel);
  window->Panel->SetOptionManager(&window->Manager);
  window->Panel->ApplyGridOptions();
  window->Panel->SetModel(window->Link.get());
  window->Link->SetGridData(gridData);
  window->Link->SelectRow(gridData->GetRow(1));
  window->Panel->Rebuild();
  return window;
}
