#pragma once
// The dialog forms behind the message boxes and the server-error dialog. A dialog is made,
// prepared (title bar and buttons of its kind), given its title and texts, shown through the
// modal seam and freed by its caller.

#include <QtCore/QRect>

#include "foundation/libMessages.h"
#include "platformwidgets/PControls.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QVBoxLayout;
class TPMemo;

// The dialogs below as the message boxes and ShowServerError make them; the start-up installs
// one for the run (foundation/Services.h).
class TShellMessageDialogs : public IMessageDialogs {
public:
  std::unique_ptr<IMessageDialog> CreateMessageDialog(quint8 aKind) override;
  std::unique_ptr<IAnswerHandleDialog> CreateAnswerHandleDialog(bool aInformation) override;
  // The main window's separate browse windows, when it is the active form.
  void HideFloatingBrowses() override;
};

class TFormDialogAbs : public TPForm {
public:
  TFormDialogAbs(TPComponent* aOwner, quint8 aKind) : TPForm(aOwner), FKind(aKind) {}
  void AfterConstruction() override;

  // Adds the buttons to the button bar.
  virtual void FillButtonBar() {}
  // The title bar, when the kind asks for one.
  virtual void BuildDecoration();
  // The title bar in the theme's title colours, with the title label on it.
  void CreateTitleBar();
  virtual void Prepare();
  // Shows the dialog modally and answers the modal result.
  virtual TModalResult Execute();

  // Shown in the title bar (when there is one) and as the window caption.
  void SetTitle(const QString& aTitle);
  const QString& Title() const { return FTitle; }
  quint8 Kind() const { return FKind; }
  QLabel* TitleLabel() const { return FTitleLabel; }

  static constexpr int TitleBarHeight = 35;
  static constexpr int ButtonBarHeight = 40;

protected:
  // What the modal seam is told of the dialog.
  virtual QString ModalKind() const = 0;
  virtual QString ModalText() const { return QString(); }

  QWidget* TitleBar() const { return FTitleBar; }
  QWidget* ContentPanel() const { return FContent; }
  QWidget* ButtonBar() const { return FButtonBar; }
  // The two groups of the button bar: cancel buttons on the left, confirm buttons on the right.
  QHBoxLayout* LeftButtons() const { return FLeftButtons; }
  QHBoxLayout* RightButtons() const { return FRightButtons; }

private:
  QString FTitle;
  quint8 FKind;
  QVBoxLayout* FFrame = nullptr;
  QWidget* FTitleBar = nullptr;
  QLabel* FTitleLabel = nullptr;
  QWidget* FContent = nullptr;
  QWidget* FButtonBar = nullptr;
  QHBoxLayout* FLeftButtons = nullptr;
  QHBoxLayout* FRightButtons = nullptr;
};

// A dialog with a picture, a message area and the buttons of its kind (Ok; Ok and Cancel; Yes
// and No). The first button made takes the focus and answers Enter; Esc clicks the cancel
// button, or the confirm button when there is none.
class TMessageDialogAbs : public TFormDialogAbs {
public:
  using TFormDialogAbs::TFormDialogAbs;
  void AfterConstruction() override;
  void FillButtonBar() override;

  // For Yes and No: No is made first, so it comes first and is the default.
  void SetDefaultNo(bool aDefaultNo) { FNoFirst = aDefaultNo; }
  bool DefaultNo() const { return FNoFirst; }
  TModalResult ConfirmResult() const { return FConfirmResult; }
  // None when the dialog has no cancel button.
  TModalResult CancelResult() const { return FCancelResult; }
  QPushButton* ConfirmButton() const { return FConfirmButton; }
  QPushButton* CancelButton() const { return FCancelButton; }
  // In the order they were made, which is the tab order.
  const QList<QPushButton*>& Buttons() const { return FButtons; }

  // The picture flag shown (information 16, warning 32, error 64, question 128), 0 for none.
  virtual quint8 PictureFlag() const;
  QLabel* IconLabel() const { return FIconLabel; }

protected:
  QWidget* MessageArea() const { return FMessageArea; }
  // The screen's area the dialog may take.
  QRect AvailableScreen() const;
  // The height the view's text takes at the view's width; a text tall for its width first makes
  // the dialog wider, up to the share `widest` of the screen's width.
  int FitTextWidth(QTextBrowser* view, double widest);
  QPushButton* AddConfirmButton(const QString& aCaption, TModalResult aResult);
  QPushButton* AddCancelButton(const QString& aCaption, TModalResult aResult);
  void keyPressEvent(QKeyEvent* aEvent) override;
  // Closing the window answers Cancel.
  void reject() override;

private:
  QPushButton* AddButton(const QString& aCaption, TModalResult aResult, QHBoxLayout* aGroup);
  TModalResult FConfirmResult = TModalResult::None;
  TModalResult FCancelResult = TModalResult::None;
  bool FNoFirst = false;
  QLabel* FIconLabel = nullptr;
  QWidget* FMessageArea = nullptr;
  QPushButton* FConfirmButton = nullptr;
  QPushButton* FCancelButton = nullptr;
  QList<QPushButton*> FButtons;
};

// The message box: the message in a borderless HTML view. Its request on the modal seam has the
// kind "message", the title and the message as given.
class TMessageDialog : public TMessageDialogAbs, public IMessageDialog {
public:
  TMessageDialog(TPComponent* aOwner, quint8 aKind) : TMessageDialogAbs(aOwner, aKind) {}
  void AfterConstruction() override;

  void SetDefaultNo(bool aDefaultNo) override { TMessageDialogAbs::SetDefaultNo(aDefaultNo); }
  void Prepare() override { TMessageDialogAbs::Prepare(); }
  void SetTitle(const QString& aTitle) override { TMessageDialogAbs::SetTitle(aTitle); }
  // Every CR LF becomes "<br>".
  void SetMessageHtml(const QString& aText) override;
  TModalResult Execute() override { return TMessageDialogAbs::Execute(); }

  // Makes the dialog as high as its message needs, and wider for a message tall for its width.
  virtual void FitToContent();

  QTextBrowser* View() const { return FView; }
  // The HTML the view shows.
  const QString& MessageHtml() const { return FMessageHtml; }

  static constexpr int InitialWidth = 550;
  static constexpr int InitialHeight = 250;

protected:
  QString ModalKind() const override { return QStringLiteral("message"); }
  QString ModalText() const override { return FMessageText; }
  void showEvent(QShowEvent* aEvent) override;

private:
  QTextBrowser* FView = nullptr;
  QString FMessageText;
  QString FMessageHtml;
  bool FFitted = false;
};

// The server-error dialog: a close button, the information or error picture, the message on the
// tab "1. Podstawowe dane" and the details on the tab "2. Szczegóły" once there are any. Its
// request on the modal seam has the kind "TDBAnwerHandleDialog", the title, and the message
// followed by the details.
class TDBAnwerHandleDialog : public TMessageDialogAbs, public IAnswerHandleDialog {
public:
  TDBAnwerHandleDialog(TPComponent* aOwner, bool aInformation)
      : TMessageDialogAbs(aOwner, mdfTitle | mdfOk), FInformation(aInformation) {}
  void AfterConstruction() override;

  // The buttons, then the close caption: the expansion of "<?$text.close?>".
  void Prepare() override;
  void SetTitle(const QString& aTitle) override { TMessageDialogAbs::SetTitle(aTitle); }
  // Every CR LF becomes "<br>"; the message and its caption show only when there is a message.
  void SetMessageHtml(const QString& aText) override;
  // A text that is not blank becomes the details, on their own tab.
  void SetDetailsText(const QString& aText) override;
  TModalResult Execute() override { return TMessageDialogAbs::Execute(); }
  // "Kod wiadomości: " and the code; both hidden for an empty code.
  void SetMessageCode(const QString& aCode);
  // For users who may not see the details: the details are kept whole (for the report), and
  // the message ends with their first 20 characters.
  void SetDetailsSummary(const QString& aText);
  // "Wyślij zgłoszenie" with details and a support-mail client; "Kopiuj szczegóły" with details
  // for administrators and group 5.
  void UpdateButtons();
  // Puts the details on the clipboard as plain text; a failing clipboard is ignored.
  void CopyDetails();
  // Asks for the report ("Raport błędu") and sends it through the support-mail client; its
  // failures end in an error box, never with the caller.
  void SendReport();
  // As high as the message needs (with the tab header once there are details), and wider, up to
  // 0.6 of the screen, for a message tall for its width.
  virtual void FitToContent();

  quint8 PictureFlag() const override {
    return FInformation ? mdfInformationPicture : mdfErrorPicture;
  }

  QTabWidget* Tabs() const { return FTabs; }
  QTextBrowser* View() const { return FView; }
  QLabel* MessageCaption() const { return FMessageCaption; }
  QLabel* CodeCaption() const { return FCodeCaption; }
  QLabel* CodeLabel() const { return FCodeLabel; }
  QPushButton* SendReportButton() const { return FSendReportButton; }
  QPushButton* CopyDetailsButton() const { return FCopyDetailsButton; }
  bool ReportSent() const { return FReportSent; }
  const QString& LastReportText() const { return FLastReportText; }
  // nullptr until there are details.
  TPMemo* DetailsMemo() const { return FDetailsMemo; }
  const QString& MessageHtml() const { return FMessageHtml; }
  const QString& Details() const { return FDetails; }

  static constexpr int InitialWidth = 550;
  static constexpr int InitialHeight = 300;

protected:
  virtual void AddDetailsTab();
  QString ModalKind() const override { return QStringLiteral("TDBAnwerHandleDialog"); }
  // The code line, the message, and the details when the user sees them.
  QString ModalText() const override;
  void showEvent(QShowEvent* aEvent) override;

private:
  bool FInformation;
  bool FFitted = false;
  bool FDetailsShown = false;
  bool FReportSent = false;
  QString FLastReportText;
  QTabWidget* FTabs = nullptr;
  QLabel* FCodeCaption = nullptr;
  QLabel* FCodeLabel = nullptr;
  QPushButton* FSendReportButton = nullptr;
  QPushButton* FCopyDetailsButton = nullptr;
  QLabel* FMessageCaption = nullptr;
  QTextBrowser* FView = nullptr;
  TPMemo* FDetailsMemo = nullptr;
  QString FMessageText;
  QString FMessageHtml;
  QString FDetails;
};

// The report window of "Wyślij zgłoszenie": what the user did, whether to send a screenshot and
// the e-mail to answer to. Its request on the modal seam has the kind "TSendReportDialog".
class TSendReportDialog : public TMessageDialogAbs {
public:
  explicit TSendReportDialog(TPComponent* aOwner)
      : TMessageDialogAbs(aOwner, mdfTitle | mdfOkCancel) {}
  void AfterConstruction() override;
  // The confirm button becomes "Wyślij".
  void Prepare() override;

  // Replaces the hint, and the memo's text while it still shows the old hint.
  void SetHintText(const QString& aText);
  void SetReportText(const QString& aText);
  // Empty while the memo shows the hint.
  QString GetReportText() const;
  bool GetMakeScreenshot() const;
  QString GetReturnEmail() const;
  void SetReturnEmail(const QString& aEmail);
  void SetMakeScreenshot(bool aValue);
  TPMemo* Memo() const { return FMemo; }

  static constexpr int InitialWidth = 550;
  static constexpr int InitialHeight = 350;

protected:
  QString ModalKind() const override { return QStringLiteral("TSendReportDialog"); }
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  // An empty report or e-mail keeps the dialog open with a warning.
  void ConfirmClicked();
  void ShowHint();
  QString FHint;
  bool FShowsHint = true;
  TPMemo* FMemo = nullptr;
  class QCheckBox* FScreenshot = nullptr;
  class QLineEdit* FEmail = nullptr;
};
