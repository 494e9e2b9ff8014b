#pragma once
// The one top-level window after login: the caption from the server's parameters, the banner
// with the version and connection labels, the main menu, the tab belt of open windows and the
// browse manager that owns them. Leaving its loop ends the program.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <memory>

#include "datamodel/DataModelServices.h"
#include "forms/FormDst.h"

class QLabel;
class QVBoxLayout;
class TBannerPanel;
class TBrowseManager;
class TBrowsePanel;
class TMainMenuDst;
class TMenuContext;
class TSysMenuDstTable;

// What the main window reads of the session. The session's answers are the default; tests
// answer from fixture values.
class TMainFormContext {
public:
  virtual ~TMainFormContext() = default;
  // A server parameter's value by name, as text; empty when missing.
  virtual QString ParameterByName(const QString& name);
  // A server parameter's value by id, as text; empty when missing.
  virtual QString ParameterById(qint64 id);
  virtual QString CompanyNumber();
  // Whether the user's rights are loaded, and the user is in group 1.
  virtual bool HasRights();
  virtual bool IsGroup1();
  virtual bool HasLogSwitch();
  virtual QString SettingsHost();
  virtual QString SettingsVersion();
  // The port the main link actually uses.
  virtual int LinkPort();
  virtual int ProtocolLevel();
  virtual QString BuildText();
  virtual TSysMenuDstTable* MenuTable();
  // The menu's context; nullptr for the session's.
  virtual TMenuContext* MenuContext() { return nullptr; }
};

// What the data model asks of the main window: after every change of the menu tables the menu
// is built again. Running actions waits for the option library, which installs its own runner
// (extending this one).
class TShellActionRunner : public IActionRunner {
public:
  void RebuildMainMenu() override;
};

// "<company> (<number>), <program>": the company's common name, else the licence owner, else
// "Orvane sp. z o.o."; the program name, else "Velmora v. 1.39".
QString MainWindowCaption(const QString& commonName, const QString& licenseOwner,
                          const QString& programName, const QString& companyNumber);
// "wersja z <build date><flavour> <settings version>".
QString MainWindowVersionText(const QString& settingsVersion);

class TMainForm : public TFormDst {
public:
  using TFormDst::TFormDst;
  virtual void Build() = 0;
  // Builds, then shows the window.
  virtual void ShowMainWindow() { Build(); }
  virtual int GetTabBeltHeight() { return 0; }
  virtual void RebuildMenu() {}
};

class TMainFormMDI : public TMainForm {
public:
  // Without a context, the session's (not owned).
  explicit TMainFormMDI(TPComponent* owner = nullptr, TMainFormContext* context = nullptr);
  ~TMainFormMDI() override;
  void AfterConstruction() override;

  void Build() override;
  void ShowMainWindow() override;
  int GetTabBeltHeight() override;
  // Clears the menu and builds it again from the menu table.
  void RebuildMenu() override;
  QString ModalKind() const override { return QStringLiteral("TMainFormMDI"); }
  // F10 that no listener took goes to the menu bar, as Alt does.
  bool DispatchKey(Word& key, TShiftState shift) override;

  TBrowseManager* BrowseManager() const { return FBrowseManager.get(); }
  TMainMenuDst* MainMenu() const { return FMainMenu.get(); }
  TBannerPanel* Banner() const { return FBanner; }
  TBrowsePanel* TabBelt() const { return FTabBelt; }
  // Where docked windows are placed.
  QWidget* ClientArea() const { return FClientArea; }
  QLabel* ParameterLabel() const { return FParameterLabel; }
  QLabel* VersionLabel() const { return FVersionLabel; }
  QLabel* HostLabel() const { return FHostLabel; }
  QLabel* ProtocolLabel() const { return FProtocolLabel; }
  // The centred picture of company 1011135 (in place of the start view), else nullptr.
  QLabel* StartPicture() const { return FStartPicture; }

  // The main window that is open, or nullptr.
  static TMainFormMDI* Current();

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Escape does not close the main window.
  void keyPressEvent(QKeyEvent* event) override;

private:
  void CreateBanner();
  void CreateTabBelt();
  void PlaceBannerLabels();
  QLabel* AddBannerLabel(const QString& text, int pointSize, TColor color);

  TMainFormContext* FContext;
  std::unique_ptr<TBrowseManager> FBrowseManager;
  QVBoxLayout* FFrame = nullptr;
  std::unique_ptr<TMainMenuDst> FMainMenu;
  TBannerPanel* FBanner = nullptr;
  TBrowsePanel* FTabBelt = nullptr;
  QWidget* FClientArea = nullptr;
  QLabel* FParameterLabel = nullptr;
  QLabel* FVersionLabel = nullptr;
  QLabel* FHostLabel = nullptr;
  QLabel* FProtocolLabel = nullptr;
  QLabel* FStartPicture = nullptr;
  bool FShownOnce = false;
};
