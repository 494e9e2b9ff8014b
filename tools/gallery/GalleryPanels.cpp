/*
 * Builds sample windows whose panels are filled with the same eight actions, taken from rows
 * written here as JSON. TPanelSample is both the window and the owner of what the panels point at:
 * Fill() looks up the rows, wraps them in entries and passes plain pointers to the panel. The
 * makers create a panel, parent it to the window, fill it and show it, and AddPanelMakers() enters
 * them in the caller's map.
 */
#include "GalleryPanels.h"

#include <QtWidgets/QLabel>

#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "foundation/JsonParser.h"
#include "foundation/libGlobalType.h"
#include "options/ActionPanels.h"
#include "options/OptionManager.h"
#include "options/OptionPanels.h"
#include "options/SearchAction.h"

namespace {

// The invoices' actions: one per category the demo company offers them in.
class TPanelSample : public QWidget {
public:
  TPanelSample() {
    FRows.reset(PNew<TSysActionDstTable>());
    // Fill() finds these rows by id, so an id in its table needs a row here.
    TJsonParser::Parse(R"({"29":{"id":29,"name":"Dodaj"},"30":{"id":30,"name":"Popraw"},)"
                       R"("32":{"id":32,"name":"Usuń"},"31":{"id":31,"name":"Pokaż"},)"
                       R"("33":{"id":33,"name":"Menedżer raportów"},)"
                       R"("1010":{"id":1010,"name":"Oznacz jako zapłacone"},)"
                       R"("58":{"id":58,"name":"Kopiuj wiersze"},)"
                       R"("85":{"id":85,"name":"Historia opcji"}})",
                       FRows.get());
  }
  // The panels go before the manager and the entries they point at.
  ~TPanelSample() override {
    // Members are destroyed before the QWidget base class, which would delete the children only
    // then, after their entries. Only direct children are listed, as deeper ones go with their
    // parents and would otherwise be deleted twice.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
  }
  void Fill(TActionPanelAbs* panel) {
    const std::pair<QString, qint64> actions[] = {
        {TActionCategory::CATEGORY_ADD(), 29},    {TActionCategory::CATEGORY_EDIT(), 30},
        {TActionCategory::CATEGORY_REMOVE(), 32}, {TActionCategory::CATEGORY_SHOW(), 31},
        {TActionCategory::CATEGORY_PRINT(), 33},  {TActionCategory::CATEGORY_EXECUTE(), 1010},
        {TActionCategory::CATEGORY_DATA(), 58},   {TActionCategory::CATEGORY_SERVICE(), 85}};
    for (const auto& [category, id] : actions) {
      // A call adds eight new entries and keeps those of earlier panels in the same window. The
      // vector holds pointers, so an entry's address stays the same when the vector grows.
      FEntries.push_back(std::make_unique<TOptionAction>(FRows->FindActionById(id), 0, nullptr));
      panel->AddAction(category, FEntries.back().get(), 1);
    }
    // Called once, after the last action is in.
    panel->Arrange();
  }
  void Caption(const QString& text, int top) {
    auto* label = new QLabel(text, this);
    label->adjustSize();
    label->move(8, top);
  }
  std::unique_ptr<TOptionManager> Manager = PMake<TOptionManager>();

private:
  std::unique_ptr<TSysActionDstTable> FRows;
  // Declared after the rows, so the entries are destroyed before the rows they were made from.
  std::vector<std::unique_ptr<TOptionAction>> FEntries;
};

std::unique_ptr<QWidget> ActionPanelKinds() {
  auto window = std::make_unique<TPanelSample>();
  window->resize(1000, 420);
  int top = 4;
  // Kind 1 comes twice, the second time only 420 wide, so that its actions do not have the full
  // width.
  for (const auto& [kind, width, text] :
       {std::tuple{1, 1000, "Rodzaj 1"}, std::tuple{1, 420, "Rodzaj 1, zwinięty"},
        std::tuple{2, 1000, "Rodzaj 2"}, std::tuple{3, 1000, "Rodzaj 3"},
        std::tuple{5, 1000, "Rodzaj 5"}}) {
    window->Caption(QString::fromUtf8(text), top);
    top += 20;
    TActionPanel* panel = TActionPanel::CreateForManager(nullptr, quint8(kind), false);
    panel->setParent(window.get());
    panel->setGeometry(0, top, width, panel->height());
    window->Fill(panel);
    panel->show();
    // The height is read again after filling. A panel 30 high under the first caption sits at 24,
    // and the next caption at 24 + 30 + 8 = 62.
    top += panel->height() + 8;
  }
  auto* row = PNew<TRowActionPanel>();
  row->setParent(window.get());
  row->setGeometry(0, top, 1000, row->height());
  row->SetCaption(QStringLiteral("Zasoby"));
  window->Fill(row);
  row->show();
  return window;
}

std::unique_ptr<QWidget> ChoiceWindowPanel() {
  auto window = std::make_unique<TPanelSample>();
  window->resize(800, 400);
  TOptionPanel* panel = TOptionPanel::CreateForManager(window->Manager.get(), 1, false, 4, nullptr);
  panel->setParent(window.get());
  panel->setGeometry(0, 0, 800, 400);
  // The option panel brings its own action panel, and the actions go into that one.
  window->Fill(panel->GetActionPanel());
  panel->show();
  return window;
}

// The grid's action panel with its search box: a search typed, 1250 rows of which 3 are marked.
std::unique_ptr<QWidget> SearchBoxPanel() {
  auto window = std::make_unique<TPanelSample>();
  window->resize(1000, 60);
  TActionPanel* panel = TActionPanel::CreateForManager(nullptr, 1, false);
  panel->setParent(window.get());
  auto search = PMake<TSearchOptionAction>();
  // Taken before the move, which hands the action to the panel and leaves the unique_ptr empty.
  TSearchOptionAction* shown = search.get();
  panel->AddPanelAction(std::move(search));
  window->Fill(panel);
  panel->setGeometry(0, 8, 1000, panel->height());
  shown->ShowSearchText(QStringLiteral("kraków"));
  shown->SetCountText(TSearchOptionAction::CountText(1250, 3));
  panel->show();
  return window;
}

}  // namespace

void AddPanelMakers(TGalleryMakers& makers) {
  // A maker already in the map under the same title is replaced.
  makers[QStringLiteral("TActionPanel kinds")] = ActionPanelKinds;
  makers[QStringLiteral("TOptionPanel choice window")] = ChoiceWindowPanel;
  makers[QStringLiteral("TSearchOptionAction")] = SearchBoxPanel;
}
