#include "app/BrowseWindows.h"

#include <QtCore/QEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "datamodel/SysTables.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "options/Actions.h"
#include "options/OptionManager.h"
#include "platformwidgets/PEventLoop.h"
#include "shell/MainWindow.h"
#include "views/HierarchicalCalendar.h"

namespace {

TBrowseManager* OpenManager() {
  TMainFormMDI* window = TMainFormMDI::Current();
  return window ? window->BrowseManager() : nullptr;
}

QWidget* WidgetOf(TBrowseProxyAbs* proxy) {
  if (auto* docked = dynamic_cast<TDockedBrowseProxy*>(proxy)) return docked->Panel();
  if (auto* form = dynamic_cast<TFormBrowseProxy*>(proxy)) return form->Form();
  return nullptr;
}

// The keys of a docked browse: what its window of its own hands to its main option manager
// (action categories, Ctrl+R, the typed search) comes from the main window's preview instead. A
// key the manager took goes no further, as in that window.
class TDockedBrowseKeys : public TShortcutListener {
public:
  explicit TDockedBrowseKeys(TBrowsePanelDst* panel) : FPanel(panel) {}

  void HandleShortcut(Word& key, TShiftState shift, bool& handled) override {
    TOptionManager* manager = FocusedManager();
    if (!manager) return;
    RunGuarded([&] { handled = manager->HandleShortcut(key, shift); });
    if (handled) key = 0;
  }
  // Only while the tab is shown and the focus is in it, or nowhere in particular: a key meant for
  // another part of the main window is not the browse's.
  bool IsShortcutActive() override {
    if (!FPanel->isVisible()) return false;
    QWidget* focused = QApplication::focusWidget();
    return !focused || focused == FPanel->window() || FPanel->isAncestorOf(focused);
  }

private:
  // The manager whose component holds the focus (the innermost, where one stands in another),
  // so that a click in the goods beside their groups' tree gives the goods the keys; the main
  // manager when the focus is in none.
  TOptionManager* FocusedManager() const {
    TLayoutBrowse* layout = FPanel->Layout();
    if (!layout) return nullptr;
    QWidget* focused = QApplication::focusWidget();
    TOptionManager* found = nullptr;
    QWidget* foundComponent = nullptr;
    for (TOptionManagerAbs* each : layout->Managers()) {
      auto* manager = dynamic_cast<TOptionManager*>(each);
      QWidget* component = manager ? manager->GetComponent() : nullptr;
      if (!component || !focused || !(component == focused || component->isAncestorOf(focused)))
        continue;
      if (!foundComponent || foundComponent->isAncestorOf(component)) {
        found = manager;
        foundComponent = component;
      }
    }
    return found ? found : dynamic_cast<TOptionManager*>(layout->GetMainManager());
  }
  TBrowsePanelDst* FPanel;
};

}  // namespace

// --- TDockedBrowseProxy --------------------------------------------------------------------------

TDockedBrowseProxy::TDockedBrowseProxy(std::unique_ptr<TBrowsePanelDst> panel)
    : TBrowseProxyAbs(true), FPanel(std::move(panel)) {
  if (FPanel) FKeys = std::make_unique<TDockedBrowseKeys>(FPanel.get());
}

TDockedBrowseProxy::~TDockedBrowseProxy() {
  FKeys.reset();
  if (FPanel) FPanel->UnregisterListeners();
}

void TDockedBrowseProxy::Show() {
  if (FPanel) FPanel->ShowPanel();
}

void TDockedBrowseProxy::PlaceIn(QWidget* host) {
  if (FPanel && host && FPanel->parentWidget() != host) {
    FPanel->setVisible(false);
    FPanel->setParent(host);
  }
}

// The layout's listeners first, the main manager's last, as the browse's own window asks them.
void TDockedBrowseProxy::Attach() {
  if (!FPanel) return;
  FPanel->RegisterListeners();
  if (auto* form = dynamic_cast<TFormDst*>(FPanel->window())) form->AddKeyListener(FKeys.get());
}

void TDockedBrowseProxy::Detach() {
  if (FKeys) FKeys->UnRegister();
  if (FPanel) FPanel->UnregisterListeners();
}

// A hidden tab keeps no listeners on the main window: the shown one would share its keys.
void TDockedBrowseProxy::Hide() {
  if (FKeys) FKeys->UnRegister();
  if (FPanel) FPanel->HidePanel();
}

QString TDockedBrowseProxy::GetCaption() { return FPanel ? FPanel->GetTitle() : QString(); }

QString TDockedBrowseProxy::GetHint() {
  if (!FPanel) return QString();
  const QString description = FPanel->GetDescription();
  return description.isEmpty() ? FPanel->GetTitle() : description;
}

qint64 TDockedBrowseProxy::GetActionId() {
  return FPanel && FPanel->Action ? FPanel->Action->GetRowId() : 0;
}

bool TDockedBrowseProxy::IsShown() { return FPanel && FPanel->isVisible(); }

void TDockedBrowseProxy::RefreshLayout() {
  if (FPanel && FPanel->parentWidget()) FPanel->setGeometry(FPanel->parentWidget()->rect());
}

TPObject* TDockedBrowseProxy::GetLayout() { return FPanel ? FPanel->Layout() : nullptr; }

TSysActionDst* TDockedBrowseProxy::GetActionRow() { return FPanel ? FPanel->Action : nullptr; }

// --- TFormBrowseProxy ----------------------------------------------------------------------------

// Tells the manager when the form is activated or deactivated.
class TFormBrowseProxy::TFormEvents : public QObject {
public:
  TFormEvents(TFormBrowseProxy* proxy, TBrowseManager* manager)
      : FProxy(proxy), FManager(manager) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate)
      GuardEventHandler([this] { FManager->OnBrowseFormActivate(FProxy); });
    else if (event->type() == QEvent::WindowDeactivate)
      GuardEventHandler([this] { FManager->OnBrowseFormDeactivate(FProxy); });
    return QObject::eventFilter(watched, event);
  }

private:
  TFormBrowseProxy* FProxy;
  TBrowseManager* FManager;
};

TFormBrowseProxy::TFormBrowseProxy(TBasicBrowseForm* form, TBrowseManager* manager)
    : TBrowseProxyAbs(false), FForm(form) {
  if (!form) return;
  if (TSysActionDst* action = form->GetSysAction()) FActionId = action->GetRowId();
  FCaption = form->windowTitle();
  if (!manager) return;
  FEvents = std::make_unique<TFormEvents>(this, manager);
  form->installEventFilter(FEvents.get());
  FGone = QObject::connect(form, &QObject::destroyed, [this, manager] {
    // The form is half gone: nothing may reach it from here on.
    FForm.clear();
    FGone = QMetaObject::Connection();
    GuardEventHandler([this, manager] { manager->OnBrowseFormClose(this); });
  });
}

TFormBrowseProxy::~TFormBrowseProxy() {
  // The manager is letting go of this proxy: the form, as it goes, tells it nothing more.
  FEvents.reset();
  QObject::disconnect(FGone);
  delete FForm.data();
}

void TFormBrowseProxy::Show() {
  if (!FForm) return;
  if (FForm->isMinimized())
    FForm->showNormal();
  else
    FForm->show();
  FForm->raise();
  FForm->activateWindow();
}

void TFormBrowseProxy::Hide() {
  if (FForm) FForm->showMinimized();
}

void TFormBrowseProxy::CloseWindow() {
  if (FForm) FForm->close();
}

QString TFormBrowseProxy::GetCaption() { return FForm ? FForm->windowTitle() : FCaption; }

QString TFormBrowseProxy::GetHint() { return GetCaption(); }

qint64 TFormBrowseProxy::GetActionId() { return FActionId; }

bool TFormBrowseProxy::IsShown() { return FForm && FForm->isVisible() && !FForm->isMinimized(); }

bool TFormBrowseProxy::WasActiveForm() {
  return FForm && TScreenUtil::Instance().GetPreviousActiveForm() == FForm.data();
}

TSysActionDst* TFormBrowseProxy::GetActionRow() { return FForm ? FForm->GetSysAction() : nullptr; }

// --- TProgramBrowseWindows -----------------------------------------------------------------------

QWidget* TProgramBrowseWindows::FindBrowse(int kind, qint64 actionId) {
  TBrowseManager* manager = OpenManager();
  if (!manager) return IBrowseHost::FindBrowse(kind, actionId);
  return WidgetOf(manager->FindBrowse(kind == 1, actionId));
}

void TProgramBrowseWindows::ActivateBrowse(QWidget* browse, bool refresh) {
  if (TBrowseManager* manager = OpenManager())
    for (int i = 0; i < manager->Count(); ++i)
      if (browse && WidgetOf(manager->GetBrowse(i)) == browse) {
        manager->ActivateBrowse(manager->GetBrowse(i), refresh);
        return;
      }
  IBrowseHost::ActivateBrowse(browse, refresh);
}

namespace {

bool ShowsCalendarOrChart(QWidget* panel) {
  for (QWidget* child : panel->findChildren<QWidget*>())
    if (dynamic_cast<THierarchicalSchedulerDst*>(child) ||
        QLatin1String(child->metaObject()->className()).endsWith(QLatin1String("QChartView")))
      return true;
  return false;
}

}  // namespace

bool TProgramBrowseWindows::AddBrowsePanel(TBrowsePanelDst* panel, bool activate) {
  TBrowseManager* manager = OpenManager();
  if (!manager || !panel) return false;
  // A browse of components whose kinds are not built yet would be an empty tab: the user is told
  // instead, as for an action whose type is not built. A calendar or a chart is such a component.
  if (!panel->Layout() || (panel->Layout()->Managers().isEmpty() && !ShowsCalendarOrChart(panel))) {
    std::unique_ptr<TBrowsePanelDst> empty(panel);
    ShowInfo(QStringLiteral("Brak akcji o ID: ") +
             QString::number(panel->Action ? panel->Action->GetRowId() : 0));
    return true;
  }
  manager->AddBrowse(PMake<TDockedBrowseProxy>(std::unique_ptr<TBrowsePanelDst>(panel)), activate);
  return true;
}

void TProgramBrowseWindows::AddBrowseForm(TBasicBrowseForm* form, bool activate) {
  TBrowseManager* manager = OpenManager();
  if (!manager || !form) {
    IBrowseHost::AddBrowseForm(form, activate);
    return;
  }
  // The proxies go with the manager, and with them their links to it.
  manager->AddBrowse(PMake<TFormBrowseProxy>(form, manager), activate);
}

void TProgramBrowseWindows::OpenBrowseInNewWindow(TSysActionDst* action) {
  if (!action) return;
  std::unique_ptr<TActionPerformAbs> performer(
      Service<IActionRunner>().CreateActionPerformer(action));
  if (auto* browse = dynamic_cast<TBrowseAction*>(performer.get())) browse->OpenInWindow();
}
