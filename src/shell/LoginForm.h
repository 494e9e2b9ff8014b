#pragma once
// The login dialog: a standard edit window over four generated fields (company, user, password,
// "remember") that signs in to one of the server's companies, pre-fills what this computer
// remembers and remembers the login again. With "-autolog" it signs in without a window when a
// password is remembered for the "-user" in the "-company".

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

#include "datamodel/DataDefinition.h"
#include "serverlink/LoginExchange.h"

class TAnswer;
class TChoiceData;
class TDataDstAbs;
class TDataEditManager;
class TLayoutEdit;
class TDataValueChangeListenerLogin;
class TStandardFormEdit;

class TLoginForm {
public:
  TLoginForm();
  ~TLoginForm();
  TLoginForm(const TLoginForm&) = delete;
  TLoginForm& operator=(const TLoginForm&) = delete;

  // The whole dialog; true once signed in. Cancelling, closing the window or "Wyjście" is false.
  bool Execute();
  // Builds the window over the server's company list (the GET_DB_LIST answer) and fills it as
  // far as this computer remembers; Execute does it after asking the server.
  void Prepare(std::unique_ptr<TAnswer> companies);
  // The company's name as the server reported it at the successful login.
  QString CompanyName() const { return FCompanyName; }

  // The window while the dialog runs (tests read it before they answer); nullptr otherwise.
  TStandardFormEdit* Window() const { return FWindow.get(); }
  TDataEditManager* Buffer() const { return FBuffer.get(); }

  // Reactions to the company and user fields.
  void ApplyCompanyChoice();
  void ResolveCompanyNumber();
  // The server's message of the last login when it gave one, else the default.
  QString MessageOrDefault(const QString& fallback) const;

private:
  void CreateFieldDefinitions();
  void FillCompanies();
  void Prefill();
  void BuildWindow();
  bool ShowWindow();
  void SetConfirmCaption(const QString& caption);
  // One attempt from the fields; sets the invalid-company, declined and success flags.
  void AttemptLogin();
  bool DoLogin(const QString& companyNumber, const QString& login, const QString& password);
  void RememberLogin();
  qint64 FixedCompany() const;
  // The chosen entry's company number, or the list's number at the index when the item has
  // none.
  QString NumberOfEntry(int index) const;
  void LockCredentials(const QString& login, const QString& password, bool keepRemember);

  TChoiceData* Company() const;
  TDataDstAbs* Value(const char* name) const;
  QString Text(const char* name) const;
  void SetText(const char* name, const QString& text);

  TDataDefinitionList FDefinitions;
  std::unique_ptr<TDataEditManager> FBuffer;
  std::unique_ptr<TLayoutEdit> FLayout;
  std::unique_ptr<TStandardFormEdit> FWindow;
  std::unique_ptr<TDataValueChangeListenerLogin> FListener;
  std::unique_ptr<TAnswer> FCompanies;
  TCompanyList FCompanyList;
  QList<TRememberedLogin> FRemembered;
  TLoginJson FDocument;
  // 64-bit like every company number, so that a long typed number is not cut.
  qint64 FResolvedCompany = 0;
  bool FDemo = false;
  bool FNeedsSignUp = false;
  bool FExistingBase = false;
  bool FUpdateLastLogin = true;
  bool FAutoLogin = false;
  bool FInvalidCompany = false;
  bool FDeclined = false;
  bool FSuccess = false;
  QString FLastMessage;
  QString FCompanyName;
};

// Runs the dialog once; true when signed in, with the company's name.
bool RunLoginDialog(QString& companyName);
