/*
 * Builds the program's modal dialogs in layers: a frame with title bar, content and button bar,
 * then a message dialog with picture and result buttons, and on top of it the plain message, the
 * error dialog with details and the form for a support report. AfterConstruction creates the
 * widgets, Prepare adds the title bar and buttons that the kind flags ask for, the setters fill in
 * texts, and Execute runs the dialog modally. The message dialogs fit their size to the text when
 * first shown. From the error dialog, SendReport opens the report form, takes its values and hands
 * them to the support mail service.
 */
#include "shell/FormDialogs.h"

#include "foundation/libGlobalType.h"

#include <QtCore/QtMath>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtGui/QTextDocument>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "forms/FormDst.h"
#include "foundation/GlobalState.h"
#include "foundation/Services.h"
#include "platform/PModal.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PStdControls.h"
#include "shell/BrowseManager.h"
#include "shell/SupportMail.h"
#include "ui/Panels.h"
#include "ui/UITheme.h"

namespace {
const QString CRLF = QStringLiteral("\r\n");
constexpr int PictureSize = 48;

// The borderless white HTML view of a message in "Arial" 9; links open in their own program.
QTextBrowser* MakeHtmlView(QWidget* aParent) {
  auto* view = new QTextBrowser(aParent);
  view->setFrameShape(QFrame::NoFrame);
  QPalette palette = view->palette();
  palette.setColor(QPalette::Base, Qt::white);
  view->setPalette(palette);
  view->setFont(QFont(QStringLiteral("Arial"), 9));
  // Without a margin the document's height is that of the text alone, which FitTextWidth measures.
  view->document()->setDocumentMargin(0);
  view->setOpenExternalLinks(true);
  // Clicks may select text to copy, but the buttons keep the first focus.
  view->setFocusPolicy(Qt::ClickFocus);
  return view;
}

// The question picture is the default, so it stands both for mdfQuestionPicture and for a value
// that matches no case.
QStyle::StandardPixmap PictureOf(quint8 aFlag) {
  switch (aFlag) {
    case mdfInformationPicture:
      return QStyle::SP_MessageBoxInformation;
    case mdfWarningPicture:
      return QStyle::SP_MessageBoxWarning;
    case mdfErrorPicture:
      return QStyle::SP_MessageBoxCritical;
    default:
      return QStyle::SP_MessageBoxQuestion;
  }
}
}  // namespace

std::unique_ptr<IMessageDialog> TShellMessageDialogs::CreateMessageDialog(quint8 aKind) {
  return std::unique_ptr<IMessageDialog>(PNew<TMessageDialog>(nullptr, aKind));
}

std::unique_ptr<IAnswerHandleDialog> TShellMessageDialogs::CreateAnswerHandleDialog(
    bool aInformation) {
  return std::unique_ptr<IAnswerHandleDialog>(PNew<TDBAnwerHandleDialog>(nullptr, aInformation));
}

void TShellMessageDialogs::HideFloatingBrowses() { TScreenUtil::Instance().HideFloatingBrowses(); }

// --- TFormDialogAbs ---

void TFormDialogAbs::AfterConstruction() {
  // The base runs first, then the skeleton is laid out: the content takes all spare height
  // (stretch 1) above a button bar of fixed height. Subclasses fill ContentPanel and the two
  // button groups, so they must call this before adding their own widgets.
  TPForm::AfterConstruction();
  FFrame = new QVBoxLayout(this);
  FFrame->setContentsMargins(0, 0, 0, 0);
  FFrame->setSpacing(0);
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  FContent = new QWidget(this);
  FillWithColor(FContent, theme->GetDialogContentColor());
  FFrame->addWidget(FContent, 1);
  FButtonBar = new QWidget(this);
  FillWithColor(FButtonBar, theme->GetDialogButtonBarColor());
  FButtonBar->setFixedHeight(ButtonBarHeight);
  auto* bar = new QHBoxLayout(FButtonBar);
  bar->setContentsMargins(3, 2, 3, 2);
  FLeftButtons = new QHBoxLayout();
  FRightButtons = new QHBoxLayout();
  bar->addLayout(FLeftButtons);
  // The stretch between the groups pushes one to the left edge and the other to the right, however
  // wide the dialog gets.
  bar->addStretch(1);
  bar->addLayout(FRightButtons);
  FFrame->addWidget(FButtonBar);
}

void TFormDialogAbs::BuildDecoration() {
  // Nothing is built for a kind without mdfTitle, nor a second time once the bar exists.
  if (!(FKind & mdfTitle) || FTitleBar) return;
  CreateTitleBar();
}

void TFormDialogAbs::CreateTitleBar() {
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  auto* bar = PNew<TGradientPanel>(nullptr);
  bar->setParent(this);
  bar->GradientTop = theme->GetDialogTitleTopColor();
  bar->GradientBottom = theme->GetDialogTitleBottomColor();
  // The band runs from the title-band colour into the dialog's own.
  bar->BandTop = theme->GetDialogTitleBandColor();
  bar->BandBottom = theme->GetDialogContentColor();
  bar->BandHeight = 8;
  FTitleBar = bar;
  FTitleBar->setFixedHeight(TitleBarHeight);
  // Takes the title stored so far, so SetTitle works both before and after Prepare.
  FTitleLabel = new QLabel(FTitle, FTitleBar);
  QFont font = FTitleLabel->font();
  font.setPointSize(12);
  font.setBold(true);
  FTitleLabel->setFont(font);
  QPalette palette = FTitleLabel->palette();
  palette.setColor(QPalette::WindowText, ColorToQColor(theme->GetDialogTitleFontColor()));
  palette.setColor(QPalette::Window, ColorToQColor(theme->GetDialogTitleBackColor()));
  FTitleLabel->setPalette(palette);
  FTitleLabel->setAutoFillBackground(false);
  FTitleLabel->move(4, 4);
  FTitleLabel->adjustSize();
  // The bar is built after the content and button bar, so it has to be inserted at index 0 to
  // stand on top.
  FFrame->insertWidget(0, FTitleBar);
}

// Call it once, after construction and before Execute. The title bar is guarded against a repeat,
// but FillButtonBar of the message dialogs adds a new set of buttons on each call.
void TFormDialogAbs::Prepare() {
  BuildDecoration();
  FillButtonBar();
}

TModalResult TFormDialogAbs::Execute() {
  return TModal::Execute(this, ModalKind(), FTitle, ModalText());
}

void TFormDialogAbs::SetTitle(const QString& aTitle) {
  FTitle = aTitle;
  // Before Prepare, or in a kind without a title bar, there is no label; the text is then only
  // stored and used as the window title.
  if (FTitleLabel) {
    FTitleLabel->setText(aTitle);
    FTitleLabel->adjustSize();
  }
  setWindowTitle(aTitle);
}

// --- TMessageDialogAbs ---

void TMessageDialogAbs::AfterConstruction() {
  TFormDialogAbs::AfterConstruction();
  auto* content = new QHBoxLayout(ContentPanel());
  content->setContentsMargins(0, 0, 0, 0);
  content->setSpacing(0);
  // The kind must already be known here, as the picture is chosen during construction. Without a
  // picture flag no label is made and the message area starts at the left edge.
  if (quint8 picture = PictureFlag()) {
    FIconLabel = new QLabel(ContentPanel());
    FIconLabel->setPixmap(
        style()->standardIcon(PictureOf(picture)).pixmap(PictureSize, PictureSize));
    FIconLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FIconLabel->setContentsMargins(5, 10, 5, 0);
    // 58 pixels: the picture's 48 plus the side margins of 5 each.
    FIconLabel->setFixedWidth(PictureSize + 10);
    content->addWidget(FIconLabel);
  }
  FMessageArea = new QWidget(ContentPanel());
  content->addWidget(FMessageArea, 1);
}

// Answers the first flag that is set, in the order listed, so information wins over warning, error
// and question when several are given. Zero means no picture.
quint8 TMessageDialogAbs::PictureFlag() const {
  for (quint8 flag :
       {mdfInformationPicture, mdfWarningPicture, mdfErrorPicture, mdfQuestionPicture})
    if (Kind() & flag) return flag;
  return 0;
}

// The kinds are tested in turn and the first match decides, so mdfOk wins over the others. The
// Cancel button answers Discard, while closing the window goes through reject and answers Cancel,
// so a caller can tell the two apart.
void TMessageDialogAbs::FillButtonBar() {
  const TGlobal_Caption& captions = GlobalCaptions();
  const QString ok = QStringLiteral("Ok");
  if (Kind() & mdfOk) {
    AddConfirmButton(ok, TModalResult::Ok);
  } else if (Kind() & mdfOkCancel) {
    AddConfirmButton(ok, TModalResult::Ok);
    AddCancelButton(captions.bt_cancel, TModalResult::Discard);
  } else if (Kind() & mdfYesNo) {
    // The order of adding decides which button is the default, not where it stands: No goes to the
    // left group and Yes to the right in both branches. With FNoFirst the first button is No, so
    // Enter answers No.
    if (FNoFirst) {
      AddCancelButton(captions.bt_no, TModalResult::No);
      AddConfirmButton(captions.bt_yes, TModalResult::Yes);
    } else {
      AddConfirmButton(captions.bt_yes, TModalResult::Yes);
      AddCancelButton(captions.bt_no, TModalResult::No);
    }
  }
  // A kind with none of the three button flags leaves the list empty, and first() needs an
  // element.
  if (FButtons.isEmpty()) return;
  FButtons.first()->setDefault(true);
  FButtons.first()->setFocus();
}

QPushButton* TMessageDialogAbs::AddButton(const QString& aCaption, TModalResult aResult,
                                          QHBoxLayout* aGroup) {
  QPushButton* button = PNew<TPButton>(nullptr);
  button->setParent(ButtonBar());
  button->setText(aCaption);
  aGroup->addWidget(button);
  // The result is captured by value and turned into the code that ends the dialog. The connection
  // has this dialog as its receiver, which lets TSendReportDialog::Prepare disconnect it and put
  // its own check in place.
  connect(button, &QPushButton::clicked, this, [this, aResult] { done(ModalCode(aResult)); });
  FButtons.append(button);
  return button;
}

QPushButton* TMessageDialogAbs::AddConfirmButton(const QString& aCaption, TModalResult aResult) {
  FConfirmResult = aResult;
  FConfirmButton = AddButton(aCaption, aResult, RightButtons());
  return FConfirmButton;
}

QPushButton* TMessageDialogAbs::AddCancelButton(const QString& aCaption, TModalResult aResult) {
  FCancelResult = aResult;
  FCancelButton = AddButton(aCaption, aResult, LeftButtons());
  return FCancelButton;
}

// Escape is handled here because QDialog would call reject and answer Cancel. Clicking the button
// instead gives that button's own result and runs whatever handler is connected to it. A dialog
// with only a confirm button, such as Ok, is confirmed by Escape; with no button at all the key is
// swallowed.
void TMessageDialogAbs::keyPressEvent(QKeyEvent* aEvent) {
  if (aEvent->key() == Qt::Key_Escape && aEvent->modifiers() == Qt::NoModifier) {
    if (FCancelResult != TModalResult::None && FCancelButton)
      FCancelButton->click();
    else if (FConfirmButton)
      FConfirmButton->click();
    aEvent->accept();
    return;
  }
  TFormDialogAbs::keyPressEvent(aEvent);
}

// QDialog calls this when the window is closed by its frame. The default would end with QDialog's
// own Rejected code instead of one made by ModalCode.
void TMessageDialogAbs::reject() { done(ModalCode(TModalResult::Cancel)); }

// --- TMessageDialog ---

void TMessageDialog::AfterConstruction() {
  TMessageDialogAbs::AfterConstruction();
  setMinimumSize(InitialWidth, InitialHeight);
  resize(InitialWidth, InitialHeight);
  auto* area = new QVBoxLayout(MessageArea());
  area->setContentsMargins(5, 10, 5, 10);
  FView = MakeHtmlView(MessageArea());
  // Both scroll bars are off, so the text relies on FitToContent to give the window enough room.
  FView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->addWidget(FView);
}

void TMessageDialog::SetMessageHtml(const QString& aText) {
  FMessageText = aText;
  // The text is taken as HTML, in which a line break counts as a space, so each CRLF becomes a
  // <br>. The copy is needed because replace changes the string in place; FMessageText keeps the
  // text as given.
  FMessageHtml = QString(aText).replace(CRLF, QStringLiteral("<br>"));
  FView->setHtml(FMessageHtml);
}

QRect TMessageDialogAbs::AvailableScreen() const {
  return screen() ? screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
}

// Answers the text's height in pixels, after widening the dialog when the text would be too tall
// for its width. widest is the largest share of the screen's width the text may take. The dialog
// is never made narrower.
int TMessageDialogAbs::FitTextWidth(QTextBrowser* view, double widest) {
  auto contentHeight = [this, view] {
    // Pending layout changes must be applied first, or the viewport would still have its old width
    // and the text would be wrapped, and measured, for that.
    layout()->activate();
    view->document()->setTextWidth(view->viewport()->width());
    return qCeil(view->document()->size().height());
  };
  const QRect screen = AvailableScreen();
  int height = contentHeight();
  const int width = view->viewport()->width();
  // Compares the proportions of screen and text. On 1920 × 1080 the screen gives 0.5625. A text
  // 400 wide and 40 high gives 0.1; the difference 0.4625 is not below 0.3, so the width stays. At
  // 600 high it gives 1.5, and the dialog is widened. The tests for zero protect the divisions.
  if (width > 0 && screen.width() > 0 &&
      double(screen.height()) / screen.width() - double(height) / width < 0.3) {
    // Aims at the width that would give the present height the screen's proportions, up to the
    // allowed share. For a height of 600 on 1920 × 1080 that is 1920 · 600 / 1080, so 1066, below
    // the limit of 1344 for widest 0.7. With the picture column of 58 and 20 to spare, the dialog
    // needs 1144.
    const int wider = std::min(qFloor(widest * screen.width()),
                               qFloor(double(screen.width()) * height / screen.height()));
    const int needed = MessageArea()->x() + wider + 20;
    if (this->width() < needed) {
      resize(needed, this->height());
      // The wider text wraps into fewer lines, so its height has to be measured again.
      height = contentHeight();
    }
  }
  return height;
}

void TMessageDialog::FitToContent() {
  const int bars = ButtonBarHeight + (TitleBar() ? TitleBarHeight : 0);
  const QRect screen = AvailableScreen();
  const int height = FitTextWidth(FView, 0.7);
  // The upper bound is raised to at least the minimum height, since std::clamp is undefined when
  // its upper bound lies below the lower one, as it would on a very low screen.
  resize(this->width(), std::clamp(height + bars + 40, minimumHeight(),
                                   std::max(minimumHeight(), screen.height())));
}

void TMessageDialog::showEvent(QShowEvent* aEvent) {
  TMessageDialogAbs::showEvent(aEvent);
  // The fit waits for the first show, when the layout has real sizes, and is not repeated, so a
  // size the user chose survives a later hide and show.
  if (FFitted) return;
  FFitted = true;
  FitToContent();
}

// --- TDBAnwerHandleDialog ---

void TDBAnwerHandleDialog::AfterConstruction() {
  // Only the first tab is built here. Code, message and their captions start hidden and appear
  // when their setters get a text that is not empty; the details tab is added by SetDetailsText
  // when first needed.
  TMessageDialogAbs::AfterConstruction();
  setMinimumSize(InitialWidth, InitialHeight);
  resize(InitialWidth, InitialHeight);
  auto* area = new QVBoxLayout(MessageArea());
  area->setContentsMargins(0, 5, 5, 5);
  FTabs = new QTabWidget(MessageArea());
  area->addWidget(FTabs);

  auto* basics = new QWidget();
  auto* column = new QVBoxLayout(basics);
  column->setContentsMargins(5, 5, 5, 5);
  column->setSpacing(2);
  QFont bold(QStringLiteral("Arial"), 9);
  bold.setBold(true);
  FCodeCaption = new QLabel(QStringLiteral("Kod wiadomości: "), basics);
  FCodeCaption->setFont(bold);
  FCodeCaption->hide();
  column->addWidget(FCodeCaption);
  FCodeLabel = new QLabel(basics);
  FCodeLabel->setWordWrap(true);
  FCodeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FCodeLabel->hide();
  column->addWidget(FCodeLabel);
  FMessageCaption = new QLabel(QStringLiteral("Treść wiadomości: "), basics);
  FMessageCaption->setFont(bold);
  FMessageCaption->hide();
  column->addWidget(FMessageCaption);
  FView = MakeHtmlView(basics);
  FView->hide();
  column->addWidget(FView, 1);
  FTabs->addTab(basics, QStringLiteral("1. Podstawowe dane"));
}

void TDBAnwerHandleDialog::Prepare() {
  // The base must run first: it creates the confirm button whose caption is changed below. The
  // extra buttons come after it, so the first button of the kind keeps the default and the focus.
  TMessageDialogAbs::Prepare();
  // Makes a button that leaves the dialog open. It does not go through AddButton, which would
  // connect it to done and add it to the list of result buttons. It starts hidden, and
  // UpdateButtons decides on showing it.
  auto addHidden = [this](const QString& caption, const QString& hint) {
    QPushButton* button = PNew<TPButton>(nullptr);
    button->setParent(ButtonBar());
    button->setText(caption);
    button->setToolTip(hint);
    button->hide();
    LeftButtons()->addWidget(button);
    return button;
  };
  if (!FSendReportButton) {
    FSendReportButton = addHidden(QStringLiteral("Wyślij zgłoszenie"),
                                  QStringLiteral("Wyślij zgłoszenie do pomocy technicznej"));
    connect(FSendReportButton, &QPushButton::clicked, this,
            [this] { GuardEventHandler([this] { SendReport(); }); });
    FCopyDetailsButton = addHidden(QStringLiteral("Kopiuj szczegóły"),
                                   QStringLiteral("Kopiuj szczegóły do schowka"));
    connect(FCopyDetailsButton, &QPushButton::clicked, this, [this] { CopyDetails(); });
  }
  // A failure of the running exchange is shown while the main link is still busy with it; the
  // caption would be fetched over that same link, so the button keeps its own text then.
  if (ConfirmButton() && !Service<IMainLinkState>().IsBusy())
    ConfirmButton()->setText(ExpandDialogText(QStringLiteral("<?$text.close?>")));
  UpdateButtons();
}

void TDBAnwerHandleDialog::FitToContent() {
  // Without a message the view is hidden and there is no text to fit, so the initial size stays.
  if (FView->isHidden()) return;
  const int bars = ButtonBarHeight + (TitleBar() ? TitleBarHeight : 0);
  const int header = FTabs->count() > 1 ? FTabs->tabBar()->sizeHint().height() : 0;
  const QRect screen = AvailableScreen();
  const int height = FitTextWidth(FView, 0.6);
  // Taken after FitTextWidth, which may have resized the dialog and moved the view. The position
  // counts from the dialog's top and so includes the title bar; that height is subtracted because
  // bars already holds it.
  const int viewTop = FView->mapTo(this, QPoint(0, 0)).y() - (TitleBar() ? TitleBarHeight : 0);
  resize(this->width(), std::clamp(height + bars + viewTop + 20 + header, minimumHeight(),
                                   std::max(minimumHeight(), screen.height())));
}

void TDBAnwerHandleDialog::showEvent(QShowEvent* aEvent) {
  TMessageDialogAbs::showEvent(aEvent);
  if (FFitted) return;
  FFitted = true;
  FitToContent();
}

void TDBAnwerHandleDialog::SetMessageCode(const QString& aCode) {
  const bool shown = !aCode.isEmpty();
  FCodeLabel->setText(aCode);
  FCodeCaption->setVisible(shown);
  FCodeLabel->setVisible(shown);
}

// Gives the modal call the code and message joined by <br>, and the details only when they have
// their own tab. Details known only through SetDetailsSummary are left out here, but their excerpt
// is already part of the message.
QString TDBAnwerHandleDialog::ModalText() const {
  const QString code = FCodeLabel->text();
  const QString message =
      code.isEmpty() ? FMessageText : code + QStringLiteral("<br>") + FMessageText;
  return AnswerHandleModalText(message, FDetailsShown ? FDetails : QString());
}

void TDBAnwerHandleDialog::SetMessageHtml(const QString& aText) {
  FMessageText = aText;
  FMessageHtml = QString(aText).replace(CRLF, QStringLiteral("<br>"));
  FView->setHtml(FMessageHtml);
  const bool shown = !aText.isEmpty();
  FMessageCaption->setVisible(shown);
  FView->setVisible(shown);
}

void TDBAnwerHandleDialog::SetDetailsText(const QString& aText) {
  // A blank text does not erase earlier details; only the buttons are brought up to date.
  if (!aText.trimmed().isEmpty()) {
    FDetails = aText;
    FDetailsShown = true;
    // The tab, and with it the memo, is created on the first call; later calls replace the memo's
    // text.
    if (FTabs->count() < 2) AddDetailsTab();
    FDetailsMemo->setPlainText(aText);
  }
  UpdateButtons();
}

void TDBAnwerHandleDialog::SetDetailsSummary(const QString& aText) {
  // The comparison keeps the excerpt from being appended twice for the same details, and also
  // skips it when SetDetailsText has already set this text.
  if (aText != FDetails && !aText.isEmpty()) {
    FDetails = aText;
    // The excerpt is added to the message already shown. It is cut to 20 characters before
    // escaping, so the cut cannot split an entity such as &lt;. SetMessageHtml also stores the
    // result as the new message text.
    SetMessageHtml(FMessageHtml + QStringLiteral("<br><br><b>Szczegóły</b>: ") +
                   aText.left(20).toHtmlEscaped() + QStringLiteral("..."));
  }
  UpdateButtons();
}

// Runs after each change of the details and at the end of Prepare. The buttons are null until
// Prepare has made them, so details may be set earlier. Sending needs details that are not blank
// and an installed mail service; copying needs details and a user for whom IsAdminOrGroup5 holds.
void TDBAnwerHandleDialog::UpdateButtons() {
  const bool hasDetails = !FDetails.trimmed().isEmpty();
  if (FSendReportButton)
    FSendReportButton->setVisible(hasDetails && InstalledService<ISupportMail>() != nullptr);
  TAccessRight* rights = TAccessRight::Installed();
  if (FCopyDetailsButton)
    FCopyDetailsButton->setVisible(!FDetails.isEmpty() && rights && rights->IsAdminOrGroup5());
}

void TDBAnwerHandleDialog::CopyDetails() {
  try {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(FDetails);
  } catch (...) {
    // Copying is a convenience; the dialog stays as it is.
  }
}

void TDBAnwerHandleDialog::SendReport() {
  // Set only after a successful sending, so one dialog sends one report while a failed attempt may
  // be repeated.
  if (FReportSent) {
    ShowInfo(QStringLiteral("Zgłoszenie zostało juz wysłane."));
    return;
  }
  ISupportMail* mail = InstalledService<ISupportMail>();
  if (!mail) return;
  TSupportReport report;
  {
    // The inner block destroys the report form before the sending starts, so it cannot appear in
    // the screenshot. Its values are copied out first.
    std::unique_ptr<TSendReportDialog> dialog(PNew<TSendReportDialog>(nullptr));
    dialog->Prepare();
    dialog->SetTitle(QStringLiteral("Raport błędu"));
    // After a failed attempt the user finds the earlier text again instead of an empty form.
    if (!FLastReportText.trimmed().isEmpty()) dialog->SetReportText(FLastReportText);
    if (dialog->Execute() != TModalResult::Ok) return;
    report.userText = dialog->GetReportText();
    report.screenshot = dialog->GetMakeScreenshot();
    report.returnEmail = dialog->GetReturnEmail();
  }
  // Stored before the sending, so that the text is kept if the sending fails.
  FLastReportText = report.userText;
  report.errorText = FMessageHtml;
  report.log = FDetails;
  report.titlePrefix = QStringLiteral("Raport błędu z bazy nr ");
  if (TDataBaseDst* descriptor = TDataBaseDst::Instance())
    report.baseAddress = descriptor->GetForwardDocBaseUrl();
  // Remembered so that show below brings back only a window that was on the screen before.
  const bool wasVisible = isVisible();
  bool sent = false;
  QString failure;
  BeginWait();
  try {
    // Only the window leaves the screen for the grab: QDialog's own hide would also end the
    // dialog's modal loop, closing it under the user.
    if (report.screenshot && wasVisible) QWidget::setVisible(false);
    // Any answer other than "OK" counts as a failure, just like an exception.
    sent = mail->SendSupportReport(report) == QLatin1String("OK");
    if (!sent)
      failure = QStringLiteral(
          "Nie udało się wysłać zgłoszenia o błędzie.<br>Sprawdź połączenia sieciowe lub z "
          "internetem i spróbuj ponownie.");
  } catch (const ETlsUnavailable&) {
    // A missing TLS library gets a text of its own, since checking the network, as the general
    // message advises, would not help.
    failure = QStringLiteral(
        "Nie udało się załadować niezbędnej biblioteki do wysłania raportu.<br>Należy pobrać i "
        "zainstalować nową wersje programu z <a href=\"https://www.orvane.pl/pobierz\">"
        "https://www.orvane.pl/pobierz</a>");
  } catch (...) {
    failure = QStringLiteral(
        "Nie udało się wysłać zgłoszenia o błędzie.<br>Sprawdź połączenia sieciowe lub z "
        "internetem i spróbuj ponownie.");
  }
  // Each exception ends in one of the handlers above, so the wait state is ended and the window
  // shown again on every outcome before a message appears.
  EndWait();
  if (wasVisible) show();
  if (!sent) {
    ShowError(failure);
    return;
  }
  FReportSent = true;
  ShowInfo(QStringLiteral(
      "Dziękujemy za wysłanie zgłoszenia, dołożymy wszelkich starań by rozwiązać problem."));
}

void TDBAnwerHandleDialog::AddDetailsTab() {
  auto* page = new QWidget();
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(5, 5, 5, 5);
  FDetailsMemo = PNew<TPMemo>(nullptr);
  FDetailsMemo->setParent(page);
  FDetailsMemo->setReadOnly(true);
  FDetailsMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  column->addWidget(FDetailsMemo);
  FTabs->addTab(page, QStringLiteral("2. Szczegóły"));
}

// --- TSendReportDialog ---

namespace {
const QString ReportHint = QStringLiteral(
    "Proszę opisać jak najdokładniej czynności wykonywane w programie przed pojawieniem się "
    "błędu");

void SetMemoColor(TPMemo* memo, const QColor& color) {
  QPalette palette = memo->palette();
  palette.setColor(QPalette::Text, color);
  memo->setPalette(palette);
}
}  // namespace

void TSendReportDialog::AfterConstruction() {
  TMessageDialogAbs::AfterConstruction();
  setMinimumSize(InitialWidth, InitialHeight);
  resize(InitialWidth, InitialHeight);
  // Must be set before ShowHint, which puts it into the memo.
  FHint = ReportHint;
  auto* column = new QVBoxLayout(MessageArea());
  column->setContentsMargins(5, 3, 5, 5);
  column->setSpacing(5);
  auto* caption = new QLabel(QStringLiteral("Treść zgłoszenia: "), MessageArea());
  QFont bold(QStringLiteral("Arial"), 9);
  bold.setBold(true);
  caption->setFont(bold);
  caption->setFixedHeight(15);
  column->addWidget(caption);
  FMemo = PNew<TPMemo>(nullptr);
  FMemo->setParent(MessageArea());
  FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FMemo->setFrameShape(QFrame::NoFrame);
  // Lets eventFilter see the memo's focus changes, which remove and restore the hint.
  FMemo->installEventFilter(this);
  column->addWidget(FMemo, 1);
  auto* email = new QHBoxLayout();
  auto* emailCaption = new QLabel(QStringLiteral("E-mail kontaktowy"), MessageArea());
  emailCaption->setFixedWidth(120);
  emailCaption->setToolTip(
      QStringLiteral("Adres e-mail pozwalający na kontakt w sprawie przesłanego raportu"));
  FEmail = PNew<TPEdit>(nullptr);
  FEmail->setParent(MessageArea());
  email->addWidget(emailCaption);
  email->addWidget(FEmail, 1);
  column->addLayout(email);
  FScreenshot = PNew<TPCheckBox>(nullptr);
  FScreenshot->setParent(MessageArea());
  FScreenshot->setText(QStringLiteral("Wyślij zrzut ekranu"));
  FScreenshot->setToolTip(QStringLiteral(
      "Zrzut ekran zostanie wysłany wraz z innymi danymi diagnostycznymi i zostanie użyty "
      "jedynie w celu rozpoznania i naprawy błędu."));
  FScreenshot->setChecked(true);
  column->addWidget(FScreenshot);
  ShowHint();
  // The logged-in user's e-mail, when the descriptor knows the user.
  if (TDataBaseDst* descriptor = TDataBaseDst::Instance()) {
    try {
      TAccessRight* rights = TAccessRight::Installed();
      // Without installed rights there is no user id to look up, and the field stays empty, as it
      // does when the row or its "email" value is not found.
      if (TTableRowDstAbs* user = rights ? descriptor->GetSysUserRow(rights->GetUserId()) : nullptr)
        if (TJsonValue* value = user->FindChild(QStringLiteral("email")))
          FEmail->setText(value->GetString());
    } catch (...) {
      // No e-mail to propose; the user types one.
    }
  }
}

void TSendReportDialog::Prepare() {
  TMessageDialogAbs::Prepare();
  if (QPushButton* confirm = ConfirmButton()) {
    confirm->setText(QStringLiteral("Wyślij"));
    // Removes the handler from AddButton that would close the dialog at once. ConfirmClicked takes
    // its place and ends the dialog only after its checks. This needs the button, so the base's
    // Prepare has to come first.
    disconnect(confirm, &QPushButton::clicked, this, nullptr);
    connect(confirm, &QPushButton::clicked, this, [this] { ConfirmClicked(); });
  }
}

// The hint is real text in the memo, shown in grey. FShowsHint tells it from what the user typed,
// so the two are never compared by content.
void TSendReportDialog::ShowHint() {
  FShowsHint = true;
  SetMemoColor(FMemo, QColor(0x80, 0x80, 0x80));
  FMemo->setPlainText(FHint);
}

void TSendReportDialog::SetHintText(const QString& aText) {
  FHint = aText;
  // While the memo holds the user's text, the new hint is only stored and appears the next time
  // the memo is left blank.
  if (FShowsHint) FMemo->setPlainText(FHint);
}

void TSendReportDialog::SetReportText(const QString& aText) {
  if (aText.trimmed().isEmpty()) {
    ShowHint();
    return;
  }
  // Clearing the flag makes this count as the user's text: focusing the memo will not erase it,
  // and GetReportText returns it.
  FShowsHint = false;
  SetMemoColor(FMemo, Qt::black);
  FMemo->setPlainText(aText);
}

QString TSendReportDialog::GetReportText() const {
  // The hint never passes as a report: while it is shown the answer is empty, and ConfirmClicked
  // refuses that.
  return FShowsHint ? QString() : FMemo->toPlainText();
}

bool TSendReportDialog::GetMakeScreenshot() const { return FScreenshot->isChecked(); }

QString TSendReportDialog::GetReturnEmail() const { return FEmail->text(); }

void TSendReportDialog::SetReturnEmail(const QString& aEmail) { FEmail->setText(aEmail); }

void TSendReportDialog::SetMakeScreenshot(bool aValue) { FScreenshot->setChecked(aValue); }

bool TSendReportDialog::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == FMemo) {
    // Entering the memo clears the hint and restores black before anything is typed. Leaving it
    // with nothing but white space brings the hint back. The event itself is passed on to the
    // base, so the memo still handles its focus as usual.
    if (aEvent->type() == QEvent::FocusIn && FShowsHint) {
      FShowsHint = false;
      SetMemoColor(FMemo, Qt::black);
      FMemo->clear();
    } else if (aEvent->type() == QEvent::FocusOut && FMemo->toPlainText().trimmed().isEmpty()) {
      ShowHint();
    }
  }
  return TMessageDialogAbs::eventFilter(aWatched, aEvent);
}

// Each check that fails shows a warning and leaves the dialog open with what was entered. The
// e-mail is only tested for being blank, not for its form. Only done at the end lets Execute
// answer Ok, on which SendReport goes on.
void TSendReportDialog::ConfirmClicked() {
  if (GetReportText().trimmed().isEmpty()) {
    ShowWarning(QStringLiteral("Należy wypełnić treść zgłoszenia przed wysyłką."));
    return;
  }
  if (GetReturnEmail().trimmed().isEmpty()) {
    ShowWarning(QStringLiteral("Należy wypełnić e-mail kontaktowy"));
    return;
  }
  done(ModalCode(TModalResult::Ok));
}
