/*
 * Builds shell windows filled with fixed demo data and offers them through a table from a name to
 * a function that makes a new widget. Small tables parsed from JSON literals supply the actions,
 * menus and packs, and the context classes answer the main window's questions with constants. The
 * dialog, tab belt and explorer makers configure one widget and return it. The popup and the
 * desktop need more than one object, so a holder widget keeps the tables, entries and layout
 * beside the panel that uses them. Those parts point at one another, so their order of destruction
 * matters.
 */
#include "GalleryShell.h"

#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "forms/TitlePanels.h"
#include "foundation/JsonParser.h"
#include "foundation/libGlobalType.h"
#include "platform/PException.h"
#include "shell/BrowseManager.h"
#include "shell/ExceptionHandler.h"
#include "shell/FormDialogs.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "shell/PopupMenus.h"
#include "shell/SqlExplorerPanel.h"
#include "shell/StartDesktop.h"

namespace {

// A demo company's menu in two packs, one entry refused.
class TGalleryMenu : public TMenuContext {
public:
  TGalleryMenu() {
    actions.reset(PNew<TSysActionDstTable>());
    TJsonParser::Parse(R"({"11":{"id":11,"name":"Kontrahenci"},"12":{"id":12,"name":"Towary"},)"
                       R"("13":{"id":13,"name":"Faktury sprzedaży"},)"
                       R"("14":{"id":14,"name":"Oznacz jako zapłacone"}})",
                       actions.get());
    // A row with id_sys_menu hangs under that row, and id_sys_action names a row of the action
    // table above. Row 5, for example, sits under row 4 and points at action 13. Rows 1 and 4
    // carry neither field, so they are the top headings.
    menus.reset(PNew<TSysMenuDstTable>());
    TJsonParser::Parse(
        R"({"1":{"id":1,"name":"Kartoteki","order_no":1},)"
        R"("2":{"id":2,"name":"Kontrahenci","id_sys_action":11,"id_sys_menu":1,"order_no":1},)"
        R"("3":{"id":3,"name":"Towary","id_sys_action":12,"id_sys_menu":1,"order_no":2},)"
        R"("4":{"id":4,"name":"Sprzedaż","order_no":2},)"
        R"("5":{"id":5,"name":"Faktury sprzedaży","id_sys_action":13,"id_sys_menu":4,"order_no":1},)"
        R"("6":{"id":6,"name":"Oznacz jako zapłacone","id_sys_action":14,"id_sys_menu":4,)"
        R"("order_no":2}})",
        menus.get());
    // Pack 21 lists all six menu rows, pack 22 only rows 4 and 5. Row 6, with the refused action
    // 14, is therefore found in the first pack alone. The ids must match the menu table above.
    packs.reset(PNew<TSysMenuPackDstTable>());
    TJsonParser::Parse(
        R"({"21":{"id":21,"name":"Pracownik","menus":[{"id_sys_menu":1},{"id_sys_menu":2},)"
        R"({"id_sys_menu":3},{"id_sys_menu":4},{"id_sys_menu":5},{"id_sys_menu":6}]},)"
        R"("22":{"id":22,"name":"Kierownik","menus":[{"id_sys_menu":4},{"id_sys_menu":5}]}})",
        packs.get());
  }
  bool IsRowAccessible(TSysMenuDst*) override { return true; }
  bool IsConditionTrue(TJsonValue*) override { return true; }
  TSysActionDst* FindAction(qint64 id) override { return actions->FindActionById(id); }
  // Refuses action 14 and allows the rest, so one entry of the demo can be seen in its refused
  // state. The action is read without a test, so it must not be null.
  bool CanRunAction(TSysActionDst* action) override { return action->GetRowId() != 14; }
  TTableDst* MenuPackTable() override { return packs.get(); }
  bool CanUseMenuPack(TTableRowDstAbs*) override { return true; }
  bool IsPackAccessible(TTableRowDstAbs*) override { return true; }
  qint64 SingleMenuPack() override { return 0; }
  qint64 SavedMenuPack() override { return 0; }
  void SaveMenuPack(qint64) override {}
  QString MenuSwitch() override { return QString(); }
  QString TranslatedName(TSysMenuDst*) override { return QString(); }
  // Only the profile placeholder is replaced, by an empty text. Any other text comes back
  // unchanged, with placeholders left in it as written.
  QString ExpandText(const QString& text) override {
    return text == QLatin1String("<?$text.profile?>") ? QString() : text;
  }
  void SetDesktopMenuPack(qint64) override {}
  // Nothing is run, so picking an entry in the demo leaves the data as it is.
  void RunAction(TSysActionDst*) override {}

  std::unique_ptr<TSysActionDstTable> actions;
  std::unique_ptr<TSysMenuDstTable> menus;
  std::unique_ptr<TSysMenuPackDstTable> packs;
};

class TGalleryMainForm : public TMainFormContext {
public:
  // Two names are known; any other gives a null string, as do unknown ids in ParameterById.
  QString ParameterByName(const QString& name) override {
    if (name == QLatin1String("program_name")) return QStringLiteral("Velmora Demo");
    if (name == QLatin1String("company_common_name"))
      return QStringLiteral("Velmora Demo Sp. z o.o.");
    return QString();
  }
  QString ParameterById(qint64 id) override {
    return id == 2 ? QStringLiteral("Velmora Demo Sp. z o.o.") : QString();
  }
  QString CompanyNumber() override { return QStringLiteral("1001"); }
  bool HasRights() override { return true; }
  bool IsGroup1() override { return true; }
  bool HasLogSwitch() override { return false; }
  QString SettingsHost() override { return QStringLiteral("127.0.0.1"); }
  QString SettingsVersion() override { return QStringLiteral("1.0"); }
  int LinkPort() override { return 1617; }
  int ProtocolLevel() override { return 1; }
  QString BuildText() override { return QString(); }
  // This pointer and the one from MenuContext lead into the menu member, so they are good only
  // while this object lives.
  TSysMenuDstTable* MenuTable() override { return menu.menus.get(); }
  TMenuContext* MenuContext() override { return &menu; }
  TGalleryMenu menu;
};

// The window keeps the context it reads for as long as it lives.
class TGalleryMainWindow : public TMainFormMDI {
public:
  // The base class is set up first and gets the raw pointer while the parameter still holds the
  // context; only then is ownership moved into FContext. Taking the pointer after the move would
  // pass null.
  explicit TGalleryMainWindow(std::shared_ptr<TGalleryMainForm> context)
      : TMainFormMDI(nullptr, context.get()), FContext(std::move(context)) {}

private:
  std::shared_ptr<TGalleryMainForm> FContext;
};

std::unique_ptr<QWidget> MainWindow() {
  auto window = PMake<TGalleryMainWindow>(std::make_shared<TGalleryMainForm>());
  window->resize(1000, 600);
  for (const char* caption : {"Kontrahenci", "Towary", "Faktury sprzedaży"}) {
    auto panel = std::make_unique<QWidget>();
    // A plain child widget lets its parent's background show through, so the empty page is told to
    // paint its own.
    panel->setAutoFillBackground(true);
    auto proxy = PMake<TBrowseProxyControl>(std::move(panel));
    proxy->Caption = QString::fromUtf8(caption);
    proxy->Hint = proxy->Caption;
    // The proxy is given away here, so its caption and hint have to be set before this call.
    window->BrowseManager()->AddBrowse(std::move(proxy), true);
  }
  return window;
}

// Fills one dialog with a sample save error. The flag picks whether the same details go in as a
// summary or as full text, which gives the gallery two variants to compare.
std::unique_ptr<QWidget> AnswerDialog(bool summarised) {
  auto dialog = std::unique_ptr<TDBAnwerHandleDialog>(PNew<TDBAnwerHandleDialog>(nullptr, false));
  dialog->Prepare();
  dialog->SetTitle(QStringLiteral("Zapis"));
  dialog->SetMessageCode(QStringLiteral("E-1042"));
  dialog->SetMessageHtml(QStringLiteral("Nie zapisano faktury.\r\nNumer jest już zajęty."));
  const QString details = QStringLiteral(
      "UNIQUE constraint failed: invoice.number\r\n  at Store::Insert\r\n  at Dispatcher::Run");
  if (summarised)
    dialog->SetDetailsSummary(details);
  else
    dialog->SetDetailsText(details);
  return dialog;
}

// Wraps an exception without throwing it and lets the exception helpers derive the title, message
// and details. The dialog thus shows their output, where AnswerDialog shows literals.
std::unique_ptr<QWidget> UnexpectedError() {
  const auto error = std::make_exception_ptr(PException(QStringLiteral("Indeks poza zakresem")));
  auto dialog = std::unique_ptr<TDBAnwerHandleDialog>(PNew<TDBAnwerHandleDialog>(nullptr, false));
  dialog->Prepare();
  dialog->SetTitle(GetExceptionTitle(error));
  dialog->SetMessageHtml(GetExceptionUserText(error));
  dialog->SetDetailsText(GetExceptionDetailsText(error));
  return dialog;
}

std::unique_ptr<QWidget> ReportDialog() {
  auto dialog = std::unique_ptr<TSendReportDialog>(PNew<TSendReportDialog>(nullptr));
  dialog->Prepare();
  dialog->SetTitle(QStringLiteral("Raport błędu"));
  dialog->SetReturnEmail(QStringLiteral("demo@demo.velmora.invalid"));
  return dialog;
}

// The popup's window shows itself; its menu and the actions it names live with the holder.
class TGalleryPopup : public QWidget {
public:
  TGalleryPopup() {
    actions.reset(PNew<TSysActionDstTable>());
    TJsonParser::Parse(R"({"1":{"id":1,"name":"Dodaj"},"2":{"id":2,"name":"Dodaj kopię"},)"
                       R"("3":{"id":3,"name":"Popraw"},"4":{"id":4,"name":"Szukaj"}})",
                       actions.get());
    // Ids start at 1 and the vector at 0, so entries[3] holds action 4, "Szukaj". That one is
    // added on its own; actions 1 and 2 go under the add category and action 3 under edit.
    for (qint64 id = 1; id <= 4; ++id)
      entries.push_back(std::make_unique<TOptionAction>(actions->FindActionById(id), id, nullptr));
    menu.AddAction(entries[3].get());
    menu.AddActionToItem(TActionCategory::CATEGORY_ADD(), entries[0].get(), 1);
    menu.AddActionToItem(TActionCategory::CATEGORY_ADD(), entries[1].get(), 0);
    menu.AddActionToItem(TActionCategory::CATEGORY_EDIT(), entries[2].get(), 1);
    // Takes the size the popup's form has once the entries are in, then moves only the form's
    // panel into this widget, so the menu can be shown like any other control.
    resize(menu.Form()->size());
    menu.Form()->Panel()->setParent(this);
  }
  // Hands the panel back before the members are destroyed, so the menu goes down with its panel
  // under its own form again and this widget no longer counts it as a child.
  ~TGalleryPopup() override { menu.Form()->Panel()->setParent(menu.Form()); }

private:
  // Members are destroyed from the last to the first: the menu, then the entries it was given,
  // then the action rows the entries were built on. Keep this order of declaration.
  std::unique_ptr<TSysActionDstTable> actions;
  std::vector<std::unique_ptr<TOptionAction>> entries;
  TActionsPopupMenuDst menu;
};

// The start desktop of a demo pack: tiles of four actions, one of them the special picture.
class TGalleryDesktop : public QWidget {
public:
  TGalleryDesktop() {
    actions.reset(PNew<TSysActionDstTable>());
    TJsonParser::Parse(R"({"11":{"id":11,"name":"Kontrahenci"},"12":{"id":12,"name":"Towary"},)"
                       R"("13":{"id":13,"name":"Faktury sprzedaży"},)"
                       R"("14":{"id":14,"name":"Rejestr VAT"},"15":{"id":15,"name":"Fundusze"}})",
                       actions.get());
    layout.Columns = 4;
    layout.Rows = 3;
    layout.SetMargins(20);
    layout.InsetTop = layout.InsetBottom = 10;
    layout.InsetLeft = layout.InsetRight = 5;
    // No smart pointer is needed: as a child of this widget, the panel is deleted by Qt along with
    // it.
    panel = PNew<TDesktopPanelDst>(nullptr);
    panel->setParent(this);
    panel->TitlePanel()->SetTitle(QStringLiteral("Pulpit"));
    panel->TitlePanel()->SetDescription(QStringLiteral(" Wybierz kafelek, aby rozpocząć pracę"));
    panel->SetLayout(&layout);
    // Positions count from 0 in a grid of 4 columns and 3 rows. The five tiles take columns 0 to 2
    // of row 0 and columns 0 and 1 of row 1, so the last column and the last row stay empty.
    const struct {
      qint64 action;
      const char* icon;
      int row, column;
    } tiles[] = {{11, "kontrahenci", 0, 0},
                 {12, "towary", 0, 1},
                 {13, " Dokumenty ", 0, 2},
                 {14, "rejestry", 1, 0},
                 {15, "ue", 1, 1}};
    for (const auto& t : tiles) {
      auto tile = PMake<TActionButtonWidget>();
      tile->SetAction(actions->FindActionById(t.action));
      // The key is passed exactly as the table has it, with its spaces and capitals.
      tile->Button()->SetIconKey(QString::fromUtf8(t.icon));
      // Ownership is split: the layout takes the tile's placeable, while the tile itself goes into
      // widgets. The placeable must be fetched before the tile is moved away.
      layout.AddElement(std::unique_ptr<IPlaceable>(tile->GetPlaceable()), t.row, t.column);
      widgets.push_back(std::move(tile));
    }
    resize(1000, 600);
    panel->show();
  }
  // Tiles go first, then what the layout holds, both while the panel and the action rows still
  // exist.
  ~TGalleryDesktop() override {
    widgets.clear();
    layout.Clear();
  }

protected:
  // Keeps the panel over the whole holder. Qt holds back the resize event of a hidden widget, so
  // the 1000 by 600 set in the constructor reaches the panel when the holder is shown or grabbed.
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    panel->setGeometry(rect());
  }

private:
  std::unique_ptr<TSysActionDstTable> actions;
  TDesktopGridLayout layout;
  std::vector<std::unique_ptr<TActionButtonWidget>> widgets;
  TDesktopPanelDst* panel = nullptr;
};

// The tab belt with the desktop's own tab first, selected, and a browse tab after it.
std::unique_ptr<QWidget> DesktopTab() {
  auto belt = PMake<TBrowsePanel>();
  belt->resize(400, 30);
  // The first argument is the key of the tab, and SetTabSelected below uses key 1 to pick this
  // one, so the tab has to be added before that call. Clicks do nothing.
  belt->AddDesktopTab(1, [](TTabKey, Qt::MouseButton) {});
  belt->AddBrowseTab(2, QStringLiteral("Kontrahenci"), QStringLiteral("Kontrahenci"), true,
                     [](TTabKey, Qt::MouseButton) {});
  belt->SetTabSelected(1, true);
  return belt;
}

std::unique_ptr<QWidget> ExplorerPanel() {
  auto panel = PMake<TExplorerPanel>();
  panel->BuildControls();
  panel->resize(1000, 600);
  return panel;
}

}  // namespace

// The table is built on the first call and lasts until the program ends, so the reference may be
// kept. Each call of a maker gives a new widget that the caller owns.
const std::map<QString, std::function<std::unique_ptr<QWidget>()>>& ShellMakers() {
  static const std::map<QString, std::function<std::unique_ptr<QWidget>()>> makers = {
      {QStringLiteral("TMainFormMDI demo"), MainWindow},
      {QStringLiteral("TDBAnwerHandleDialog details"), [] { return AnswerDialog(false); }},
      {QStringLiteral("TDBAnwerHandleDialog summary"), [] { return AnswerDialog(true); }},
      {QStringLiteral("TDBAnwerHandleDialog unexpected error"), UnexpectedError},
      {QStringLiteral("TSendReportDialog"), ReportDialog},
      {QStringLiteral("TActionsPopupMenuDst"), [] { return std::make_unique<TGalleryPopup>(); }},
      {QStringLiteral("TDesktopPanelDst"), [] { return std::make_unique<TGalleryDesktop>(); }},
      {QStringLiteral("TDesktopButton"), DesktopTab},
      {QStringLiteral("TExplorerPanel"), ExplorerPanel},
  };
  return makers;
}
