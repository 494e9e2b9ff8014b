/*
 * Builds the main window after login and keeps its parts in step. AfterConstruction creates the
 * browse manager, sets the caption and calls Build, which makes the menu, the banner, the tab belt
 * and the client area in that order and then opens the start view or a picture. Session values
 * come through TMainFormContext, whose default methods ask the descriptor, the rights, the JSON
 * config and the main link. The open window is kept in a file-level pointer, through which a
 * change of the menu tables reaches RebuildMenu.
 */
#include "shell/MainWindow.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/SysTables.h"
#include "drawing/Colors.h"
#include "foundation/ConfigJson.h"
#include "foundation/GlobalState.h"
#include "platformwidgets/PKeys.h"
#include "serverlink/Links.h"
#include "serverlink/PortSender.h"
#include "shell/BrowseManager.h"
#include "shell/MainMenu.h"
#include "ui/IconSet.h"
#include "ui/Panels.h"
#include "ui/UITheme.h"

namespace {

// Set in AfterConstruction before Build runs, so Current() can return a window whose menu does not
// exist yet. Being a QPointer, it turns null when the window is deleted.
QPointer<TMainFormMDI> GCurrent;

TMainFormContext& SessionContext() {
  static TMainFormContext context;
  return context;
}

QString ValueText(TJsonValue* value) { return value ? value->GetString() : QString(); }

// The main window's client area: docked windows (and the desktop) fill it.
class TClientArea : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    FitChildren();
  }
  // ChildAdded can come while the child is still being constructed; ChildPolished follows once it
  // is complete, so the fit is done again then.
  void childEvent(QChildEvent* event) override {
    QWidget::childEvent(event);
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
      FitChildren();
  }

private:
  // Children get the whole area and so lie on top of each other. A child that is a window of its
  // own, or has the property keepGeometry set to true, is left alone.
  void FitChildren() {
    for (QObject* child : children())
      if (auto* widget = qobject_cast<QWidget*>(child);
          widget && !widget->isWindow() && !widget->property("keepGeometry").toBool())
        widget->setGeometry(rect());
  }
};

}  // namespace

// --- context ---------------------------------------------------------------------------------

QString TMainFormContext::ParameterByName(const QString& name) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TSysConfigData* parameter = descriptor ? descriptor->GetSysParamByName(name) : nullptr;
  TDataDstAbs* value = parameter ? parameter->GetValue() : nullptr;
  // With the value domains installed a parameter's value is typed: its text is the inner value's.
  TDataDstAbs* content = value ? value->GetContentValue() : nullptr;
  return ValueText(content ? content : value);
}

QString TMainFormContext::ParameterById(qint64 id) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  return descriptor ? ValueText(descriptor->GetSysParamValue(id)) : QString();
}

QString TMainFormContext::CompanyNumber() { return GetCompanyDatabaseNumber(); }

bool TMainFormContext::HasRights() { return TAccessRight::Installed() != nullptr; }

bool TMainFormContext::IsGroup1() {
  TAccessRight* rights = TAccessRight::Installed();
  return rights && rights->IsInGroup1();
}

// The leading :: is needed: without it the method would call itself without end.
bool TMainFormContext::HasLogSwitch() { return ::HasLogSwitch(); }

QString TMainFormContext::SettingsHost() {
  TConfigJSON* config = GetConfigJSON();
  return config ? config->host : QString();
}

QString TMainFormContext::SettingsVersion() {
  TConfigJSON* config = GetConfigJSON();
  return config ? config->ver : QString();
}

int TMainFormContext::LinkPort() {
  TPortSender* link = GetMainPortSender();
  return link ? link->GetPort() : 0;
}

int TMainFormContext::ProtocolLevel() { return GetProtocolLevel(); }

QString TMainFormContext::BuildText() { return GetConfigJSON() ? GetBuildText() : QString(); }

TSysMenuDstTable* TMainFormContext::MenuTable() {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  return descriptor ? descriptor->GetMenuTable() : nullptr;
}

// With no common name, licence owner "Alfa", number 12 and no program name the result is "Alfa
// (12), Velmora v. 1.39". An empty number still leaves the brackets.
QString MainWindowCaption(const QString& commonName, const QString& licenseOwner,
                          const QString& programName, const QString& companyNumber) {
  QString company = commonName;
  if (company.isEmpty()) company = licenseOwner;
  if (company.isEmpty()) company = QStringLiteral("Orvane sp. z o.o.");
  const QString program = programName.isEmpty() ? QStringLiteral("Velmora v. 1.39") : programName;
  return company + QStringLiteral(" (") + companyNumber + QStringLiteral("), ") + program;
}

QString MainWindowVersionText(const QString& settingsVersion) {
  return QStringLiteral("wersja z ") + QLatin1String(VIEWER_VERSION_DATE) + GetBuildFlavour() +
         u' ' + settingsVersion;
}

// --- TMainFormMDI ------------------------------------------------------------------------------

TMainFormMDI::TMainFormMDI(TPComponent* owner, TMainFormContext* context)
    : TMainForm(owner), FContext(context ? context : &SessionContext()) {}

TMainFormMDI::~TMainFormMDI() {
  if (GCurrent == this) GCurrent = nullptr;
  TScreenUtil::Instance().SetMainWindow(nullptr, nullptr);
  // The open windows go before the window that hosts them.
  FBrowseManager.reset();
  // The menu owns its bar, but the layout has made the bar a child of this window too. Freeing it
  // here takes it out before the QWidget destructor deletes the remaining children.
  FMainMenu.reset();
}

TMainFormMDI* TMainFormMDI::Current() { return GCurrent; }

void TMainFormMDI::AfterConstruction() {
  TMainForm::AfterConstruction();
  GCurrent = this;
  setWindowFlags(Qt::Window);
  FFrame = new QVBoxLayout(this);
  FFrame->setContentsMargins(0, 0, 0, 0);
  FFrame->setSpacing(0);
  FBrowseManager = PMake<TBrowseManager>();
  TScreenUtil::Instance().SetMainWindow(this, FBrowseManager.get());
  setWindowTitle(MainWindowCaption(FContext->ParameterByName(QStringLiteral("company_common_name")),
                                   FContext->ParameterByName(QStringLiteral("license_owner")),
                                   FContext->ParameterByName(QStringLiteral("program_name")),
                                   FContext->CompanyNumber()));
  Build();
}

void TMainFormMDI::Build() {
  FMainMenu = PMake<TMainMenuDst>(nullptr, FContext->MenuContext());
  // RebuildMenu refills this same menu object, so the handler is tied only once, here.
  FMainMenu->OnPackChanged = [this] { FBrowseManager->RebuildAfterMenuPackChange(); };
  FMainMenu->Build(FContext->MenuTable());
  // The size is taken before the window is shown, because the banner labels and the start picture
  // are placed from width() and height() below.
  if (QScreen* screen = this->screen()) setGeometry(screen->availableGeometry());
  FFrame->setMenuBar(FMainMenu->MenuComponent());
  CreateBanner();
  CreateTabBelt();
  FClientArea = new TClientArea(this);
  FFrame->addWidget(FClientArea, 1);
  FBrowseManager->SetHost(FClientArea);
  if (FContext->CompanyNumber() != QLatin1String("1011135")) {
    FBrowseManager->ShowStartView();
    return;
  }
  const QImage* picture = TFIconsForm::Instance().Picture(QStringLiteral("IEUBig"));
  FStartPicture = new QLabel(this);
  FStartPicture->setProperty("keepGeometry", true);
  if (picture) FStartPicture->setPixmap(QPixmap::fromImage(*picture));
  FStartPicture->adjustSize();
  // In a window of 1920 by 1040 a picture of 600 by 400 goes to x = 660 and y = 320 + 150 = 470.
  // One wider than the window starts at x = 0.
  const int left = std::max(0, (width() - FStartPicture->width()) / 2);
  FStartPicture->move(left, (height() - FStartPicture->height()) / 2 + 150);
  FStartPicture->show();
}

void TMainFormMDI::CreateBanner() {
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  FBanner = PNew<TBannerPanel>(nullptr);
  FBanner->setParent(this);
  FBanner->setFixedHeight(TBannerPanel::kHeight);
  if (const QImage* left = theme->GetLeftLogo()) FBanner->LeftPicture = *left;
  if (const QImage* middle = theme->GetMiddleLogo()) FBanner->MiddlePicture = *middle;
  FFrame->addWidget(FBanner);
  FBanner->setVisible(theme->ShowBanner());

  // Parameter 19 "TEST" with the log switch gives "TEST -log"; the switch alone is enough to bring
  // up the label, and without both there is none.
  QString parameter = FContext->ParameterById(19);
  if (FContext->HasLogSwitch()) parameter += QStringLiteral(" -log");
  if (!parameter.isEmpty()) {
    FParameterLabel = AddBannerLabel(parameter, 36, 0x0000FF);
    FParameterLabel->move(800, 10);
  }
  // From here on the labels need loaded rights. Without them they stay null, which
  // PlaceBannerLabels checks for.
  if (!FContext->HasRights()) return;
  const QString version = MainWindowVersionText(FContext->SettingsVersion());
  FVersionLabel = AddBannerLabel(version, 10, 0xFFFFFF);
  const bool group1 = FContext->IsGroup1();
  if (group1) {
    FVersionLabel->setText(version + QStringLiteral("\n") + FContext->ParameterById(2) +
                           QStringLiteral(" (") + FContext->CompanyNumber() + u')');
    FVersionLabel->setToolTip(FContext->BuildText());
  }
  // A label outside a layout does not grow with setText, so it is sized again before its width and
  // height are used for placing.
  FVersionLabel->adjustSize();
  if (group1 && !FContext->ParameterById(20).isEmpty()) {
    FHostLabel = AddBannerLabel(u' ' + FContext->SettingsHost() + QStringLiteral(" : ") +
                                    QString::number(FContext->LinkPort()),
                                18, 0x00FFFF);
    FProtocolLabel = AddBannerLabel(
        QStringLiteral("   protocol ver. ") + QString::number(FContext->ProtocolLevel()), 8,
        0x00FFFF);
  }
  PlaceBannerLabels();
}

QLabel* TMainFormMDI::AddBannerLabel(const QString& text, int pointSize, TColor color) {
  auto* label = new QLabel(text, FBanner);
  QFont font = label->font();
  font.setPointSize(pointSize);
  font.setBold(true);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ColorToQColor(color));
  label->setPalette(palette);
  label->adjustSize();
  return label;
}

// The labels are in no layout, so this runs again at each resize, also before they exist. In a
// window 1920 wide a version label of 300 by 40 goes to (1612, 3); a host label of 200 by 30 goes
// below it to (1680, 41), and the protocol label to (1680, 66).
void TMainFormMDI::PlaceBannerLabels() {
  if (FVersionLabel) FVersionLabel->move(width() - FVersionLabel->width() - 8, 3);
  if (FHostLabel && FVersionLabel) {
    FHostLabel->move(width() - FHostLabel->width() - 40,
                     FVersionLabel->y() + FVersionLabel->height() - 2);
    if (FProtocolLabel)
      FProtocolLabel->move(FHostLabel->x(), FHostLabel->y() + FHostLabel->height() - 5);
  }
}

// Must run between CreateBanner and the adding of the client area, since the layout stacks its
// widgets in the order they are added.
void TMainFormMDI::CreateTabBelt() {
  FTabBelt = PNew<TBrowsePanel>(nullptr);
  FTabBelt->setParent(this);
  FTabBelt->setMinimumHeight(24);
  FTabBelt->BandVisible = false;
  FFrame->addWidget(FTabBelt);
  FTabBelt->show();
  FBrowseManager->SetBrowsePanel(FTabBelt);
  AddKeyListener(FBrowseManager->GetShortcutListener());
}

// Does not call Build as the base method does: AfterConstruction has already built the window, and
// a second run would add another banner, belt and client area.
void TMainFormMDI::ShowMainWindow() {
  showMaximized();
  // The login window that had the keys is gone: the main window takes them, also where no window
  // manager hands a new window the focus.
  raise();
  activateWindow();
}

int TMainFormMDI::GetTabBeltHeight() { return FTabBelt ? FTabBelt->height() : 0; }

// A menu table change may come before Build has made the menu; then there is nothing to refill.
void TMainFormMDI::RebuildMenu() {
  if (!FMainMenu) return;
  FMainMenu->Clear();
  FMainMenu->Build(FContext->MenuTable());
}

void TMainFormMDI::showEvent(QShowEvent* event) {
  TMainForm::showEvent(event);
  // Only the first showing forces the maximized state; later ones leave the state as the user set
  // it.
  if (!FShownOnce) {
    FShownOnce = true;
    setWindowState(windowState() | Qt::WindowMaximized);
  }
  if (TBrowseProxyAbs* current = FBrowseManager ? FBrowseManager->CurrentBrowse() : nullptr)
    current->RefreshLayout();
}

void TMainFormMDI::resizeEvent(QResizeEvent* event) {
  TMainForm::resizeEvent(event);
  PlaceBannerLabels();
}

bool TMainFormMDI::DispatchKey(Word& key, TShiftState shift) {
  // The base form goes first, so a listener that takes F10 wins over the menu. Only a plain F10
  // counts: with Shift or another modifier the key is reported as not handled.
  if (TMainForm::DispatchKey(key, shift)) return true;
  if (key != QtKeyToVirtualKey(Qt::Key_F10) || shift != 0 || !FMainMenu) return false;
  FMainMenu->MenuComponent()->ToggleKeyboardMode();
  return true;
}

void TMainFormMDI::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  TMainForm::keyPressEvent(event);
}

void TShellActionRunner::RebuildMainMenu() {
  if (TMainFormMDI* window = TMainFormMDI::Current()) window->RebuildMenu();
}
