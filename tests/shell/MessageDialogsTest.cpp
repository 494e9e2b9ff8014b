#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextBrowser>

#include "drawing/Colors.h"
#include "foundation/ConfigJson.h"
#include "foundation/GlobalState.h"
#include "foundation/TextVariables.h"
#include "foundation/libGlobalType.h"
#include "foundation/libMessages.h"
#include "platformwidgets/PStdControls.h"
#include "shell/FormDialogs.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"
#include "ui/Panels.h"

namespace {
// The close caption's text variable, and the last exchange of a main link.
class TCloseCaption : public ITextVariables {
public:
  QString Expand(const QString& text) override {
    return text == "<?$text.close?>" ? QString("Zamknij") : text;
  }
  QString ExpandForSource(const QString& text, TPObject*, TPObject*) override { return text; }
  QString ExpandForRow(const QString& text, TPObject*, TPObject*, TPObject*) override {
    return text;
  }
};

// Supplies a fixed exchange, so that the details text of the server error dialog can be predicted
// to the letter.
class TLastSelect : public IMainLinkState {
public:
  QString LastExchangeText() override { return "{\"action\":\"select\"}"; }
};

// Only the message dialogs are installed for each test; the close caption and the last exchange
// wait for the test that needs them.
class MessageDialogs : public ::testing::Test {
protected:
  void SetUp() override { standIns.Install<IMessageDialogs>(&shellDialogs); }
  // The config belongs to the test that set it and the captions may have been translated, so
  // neither may reach the next test.
  void TearDown() override {
    standIns.Restore();
    SetConfigJSON(nullptr);
    GlobalCaptions() = TGlobal_Caption();
  }

  TShellMessageDialogs shellDialogs;
  TCloseCaption closeCaption;
  TLastSelect lastSelect;
  StandIns standIns;
};

// Keeps the order of the list it is given, so the comparisons also check which button comes first.
QStringList Captions(const QList<QPushButton*>& buttons) {
  QStringList captions;
  for (QPushButton* button : buttons) captions.append(button->text());
  return captions;
}

// A missing caption is recorded as a failure that names it, and null is returned.
QPushButton* ButtonCaptioned(const TMessageDialogAbs* dialog, const QString& caption) {
  for (QPushButton* button : dialog->Buttons())
    if (button->text() == caption) return button;
  ADD_FAILURE() << "no button " << caption.toStdString();
  return nullptr;
}

// sendEvent delivers the key at once, so the dialog's result can be read on the next line.
void PressEscape(QWidget* window) {
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(window, &escape);
}
}  // namespace

// The kind is a sum of flags. Here 19 is 16 + 2 + 1: information picture, Ok button and title. 137
// is 128 + 8 + 1: question picture, Yes and No, and title. A bare 2 leaves only the Ok button.
TEST_F(MessageDialogs, ButtonsAndPictureFollowTheKind) {
  struct Case {
    const char* name;
    quint8 kind;
    bool defaultNo;
    QStringList buttons;  // in tab order
    // The part of the kind that picks the picture, for example 32 out of 35, or 0 when there is
    // none.
    quint8 picture;
    QString pressed;
    TModalResult result;
    // Escape gives Ok when that is the only button, No for a question in either button order, and
    // Discard when there is a Cancel.
    TModalResult escapeResult;
  };
  const Case cases[] = {
      {"information", 19, false, {"Ok"}, 16, "Ok", TModalResult::Ok, TModalResult::Ok},
      {"warning", 35, false, {"Ok"}, 32, "Ok", TModalResult::Ok, TModalResult::Ok},
      {"error", 67, false, {"Ok"}, 64, "Ok", TModalResult::Ok, TModalResult::Ok},
      {"question", 137, false, {"Tak", "Nie"}, 128, "Nie", TModalResult::No, TModalResult::No},
      {"question, No first",
       137,
       true,
       {"Nie", "Tak"},
       128,
       "Tak",
       TModalResult::Yes,
       TModalResult::No},
      {"Ok and Cancel",
       1 | 4 | 32,
       false,
       {"Ok", "Anuluj"},
       32,
       "Anuluj",
       TModalResult::Discard,
       TModalResult::Discard},
      {"bare Ok", 2, false, {"Ok"}, 0, "Ok", TModalResult::Ok, TModalResult::Ok},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A QPointer turns null when its object is destroyed, which lets the test see after the call
    // that the dialog is gone.
    QPointer<QDialog> shown;
    ScriptedDialogs dialogs;
    dialogs.Expect("Nagłówek", test.result, [&](const TModalRequest& request) {
      auto* dialog = dynamic_cast<TMessageDialog*>(request.window);
      ASSERT_NE(dialog, nullptr);
      shown = dialog;
      EXPECT_EQ(request.kind, "message");
      EXPECT_EQ(request.caption, "Nagłówek");
      EXPECT_EQ(Captions(dialog->Buttons()), test.buttons);
      // The first button is both the default and the focused one, so with defaultNo set the Enter
      // key answers No.
      EXPECT_TRUE(dialog->Buttons().first()->isDefault());
      EXPECT_EQ(dialog->focusWidget(), dialog->Buttons().first());
      EXPECT_EQ(dialog->PictureFlag(), test.picture);
      // Without a picture flag there is no icon label at all, not an empty one, so the pixmap is
      // read only when the label exists.
      EXPECT_EQ(dialog->IconLabel() != nullptr, test.picture != 0);
      if (dialog->IconLabel()) {
        EXPECT_FALSE(dialog->IconLabel()->pixmap().isNull());
      }
      EXPECT_EQ(dialog->TitleLabel() != nullptr, (test.kind & 1) != 0);
      // Escape comes first and the click last, since each sets the dialog's result and the final
      // one has to be the result expected from the call. For the question with No first this goes
      // from No to Yes.
      PressEscape(dialog);
      EXPECT_EQ(ModalResultOf(dialog->result()), test.escapeResult);
      ButtonCaptioned(dialog, test.pressed)->click();
      EXPECT_EQ(ModalResultOf(dialog->result()), test.result);
    });
    EXPECT_EQ(ShowMessageDialog("Nagłówek", "Treść", test.kind, test.defaultNo), test.result);
    EXPECT_TRUE(shown.isNull()) << "the dialog is freed after it was shown";
  }
}

TEST_F(MessageDialogs, MessageShowsInABorderlessHtmlViewLineByLine) {
  ScriptedDialogs dialogs;
  dialogs.Expect("Informacja", TModalResult::Ok, [](const TModalRequest& request) {
    auto* dialog = dynamic_cast<TMessageDialog*>(request.window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(request.text, "pierwsza\r\ndruga <b>gruba</b>");
    // Only the line breaks are converted, each "\r\n" to "<br>"; the tags in the message pass
    // through and take effect as bold text.
    EXPECT_EQ(dialog->MessageHtml(), "pierwsza<br>druga <b>gruba</b>");
    QTextBrowser* view = dialog->View();
    EXPECT_EQ(view->toPlainText(), "pierwsza\ndruga gruba");
    EXPECT_EQ(view->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(view->font().family(), "Arial");
    EXPECT_EQ(view->font().pointSize(), 9);
    EXPECT_EQ(view->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Two short lines fit into the smallest size, so the size and the minimum size are equal.
    EXPECT_EQ(dialog->size(), QSize(550, 250));
    EXPECT_EQ(dialog->minimumSize(), QSize(550, 250));
    EXPECT_EQ(dialog->windowTitle(), "Informacja");
    EXPECT_EQ(dialog->TitleLabel()->text(), "Informacja");
  });
  ShowInfo("pierwsza\r\ndruga <b>gruba</b>");
}

// A message box wears the edit windows' colours: the title bar's purple gradient with its band
// running into the white content, the white bold title, the white content and the button face
// of the button bar.
TEST_F(MessageDialogs, TheTitleBarAndTheBarsTakeTheDialogColoursOfTheTheme) {
  ScriptedDialogs dialogs;
  dialogs.Expect("Uwaga", TModalResult::Ok, [](const TModalRequest& request) {
    auto* dialog = dynamic_cast<TMessageDialog*>(request.window);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->TitleLabel(), nullptr);
    // The title bar, the content and the button bar are each reached as the parent of a widget
    // that stands on them.
    auto* bar = dynamic_cast<TGradientPanel*>(dialog->TitleLabel()->parentWidget());
    ASSERT_NE(bar, nullptr) << "the title bar is a gradient panel";
    EXPECT_EQ(bar->height(), 35);
    EXPECT_EQ(bar->GradientTop, TColor(0x742478));
    EXPECT_EQ(bar->GradientBottom, TColor(0x97439B));
    EXPECT_EQ(bar->BandTop, TColor(0x742478));
    EXPECT_EQ(bar->BandBottom, TColor(0xFFFFFF));
    // The band takes 8 of the bar's 35 pixels and runs from the purple of the gradient's top to
    // white.
    EXPECT_EQ(bar->BandHeight, 8);
    EXPECT_EQ(dialog->TitleLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
    // A label that filled its own background would cover the gradient behind it.
    EXPECT_FALSE(dialog->TitleLabel()->autoFillBackground());
    ASSERT_NE(dialog->IconLabel(), nullptr);
    QWidget* content = dialog->IconLabel()->parentWidget();
    // The palette colour alone is not enough: a child widget paints it only when it fills its
    // background.
    EXPECT_TRUE(content->autoFillBackground());
    EXPECT_EQ(content->palette().color(QPalette::Window), QColor(Qt::white));
    QWidget* buttonBar = dialog->Buttons().first()->parentWidget();
    EXPECT_TRUE(buttonBar->autoFillBackground());
    EXPECT_EQ(buttonBar->palette().color(QPalette::Window), ColorToQColor(clBtnFace));
  });
  ShowWarning("Uwaga");
}

TEST_F(MessageDialogs, ButtonsTakeTheTranslatedCaptions) {
  // The captions are global and must be changed before the question creates its buttons; TearDown
  // puts the defaults back.
  GlobalCaptions().bt_yes = "Yes";
  GlobalCaptions().bt_no = "No";
  ScriptedDialogs dialogs;
  dialogs.Expect("Pytanie", TModalResult::Yes, [](const TModalRequest& request) {
    auto* dialog = dynamic_cast<TMessageDialog*>(request.window);
    ASSERT_NE(dialog, nullptr);
    // No stands first because the question defaults to No, yet the answer Yes still makes the call
    // return true.
    EXPECT_EQ(Captions(dialog->Buttons()), QStringList({"No", "Yes"}));
  });
  EXPECT_TRUE(AskQuestionDefaultNo("Czy usunąć?"));
}

TEST_F(MessageDialogs, TallMessageMakesTheDialogHigherAndWider) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // This dialog is never shown, so the size comes from FitToContent alone and the test has to
  // delete the dialog itself.
  auto* dialog = PNew<TMessageDialog>(nullptr, mdkInformation);
  dialog->Prepare();
  dialog->SetMessageHtml("krótko");
  dialog->FitToContent();
  EXPECT_EQ(dialog->size(), QSize(550, 250));

  QStringList lines;
  // Sixty lines cannot fit into a height of 250, so the second fit has to grow.
  for (int i = 0; i < 60; ++i) lines.append(QString("wiersz %1").arg(i));
  dialog->SetMessageHtml(lines.join("\r\n"));
  dialog->FitToContent();
  EXPECT_GT(dialog->height(), 250);
  // The minimum height of 250 wins on a lower screen, hence the larger of the two as the limit.
  EXPECT_LE(dialog->height(), std::max(250, screen.height()));
  // Together with the next check this needs a screen wider than 550.
  EXPECT_GT(dialog->width(), 550);
  EXPECT_LE(dialog->width(), screen.width());
  delete dialog;
}

TEST_F(MessageDialogs, ServerErrorDialogShowsMessageAndDetailsTabs) {
  standIns.Install<ITextVariables>(&closeCaption);
  standIns.Install<IMainLinkState>(&lastSelect);
  QTemporaryDir folder;
  QFile settings(folder.filePath("config.dst"));
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
  settings.write(R"({"ver":"3.2"})");
  // Closing the file writes out the buffered text before the config is made from that folder.
  settings.close();
  std::unique_ptr<TConfigJSON> config(PNew<TConfigJSON>(folder.path() + "/", QStringList()));
  // The global gets a plain pointer and the config stays owned by this test.
  SetConfigJSON(config.get());
  // Message, details, addition, last exchange and build text follow in this order with blank lines
  // between them. The build text is taken after the config is set, so it is made in the same state
  // as the dialog's own.
  const QString details =
      "Brak tabeli\r\n\r\nszczegóły\r\n\r\ndodatek\r\n\r\nOstatnia komunikacja z bazą "
      "danych:\r\n\r\n"
      "{\"action\":\"select\"}\r\n\r\n" +
      GetBuildText();
  QPointer<QDialog> shown;
  ScriptedDialogs dialogs;
  // This dialog is expected under its class name, while the message boxes are expected under their
  // caption.
  dialogs.Expect("TDBAnwerHandleDialog", TModalResult::Ok, [&](const TModalRequest& request) {
    auto* dialog = dynamic_cast<TDBAnwerHandleDialog*>(request.window);
    ASSERT_NE(dialog, nullptr);
    shown = dialog;
    EXPECT_EQ(request.caption, "Błąd");
    EXPECT_TRUE(request.text.endsWith("\r\n\r\n" + details));
    EXPECT_EQ(dialog->windowTitle(), "Błąd");
    EXPECT_EQ(dialog->TitleLabel()->text(), "Błąd");
    EXPECT_EQ(dialog->PictureFlag(), mdfErrorPicture);
    EXPECT_EQ(dialog->size(), QSize(550, 300));
    EXPECT_EQ(Captions(dialog->Buttons()), QStringList({"Zamknij"}));
    ASSERT_EQ(dialog->Tabs()->count(), 2);
    EXPECT_EQ(dialog->Tabs()->tabText(0), "1. Podstawowe dane");
    EXPECT_EQ(dialog->Tabs()->tabText(1), "2. Szczegóły");
    EXPECT_FALSE(dialog->MessageCaption()->isHidden());
    EXPECT_FALSE(dialog->View()->isHidden());
    EXPECT_TRUE(dialog->View()->toPlainText().contains("Treść błędu:\nBrak tabeli"));
    EXPECT_EQ(dialog->Details(), details);
    // The memo gives its lines back with "\n" only, whereas Details() keeps the "\r\n" pairs, so
    // the expected text is converted first.
    EXPECT_EQ(dialog->DetailsMemo()->toPlainText(), QString(details).replace("\r\n", "\n"));
    EXPECT_TRUE(dialog->DetailsMemo()->isReadOnly());
    // Closing is the only choice here, so Escape counts as Ok.
    PressEscape(dialog);
    EXPECT_EQ(ModalResultOf(dialog->result()), TModalResult::Ok);
  });
  ShowServerError("Brak tabeli", "szczegóły", "dodatek");
  EXPECT_TRUE(shown.isNull());
}

TEST_F(MessageDialogs, AnswerDialogAddsDetailsOnlyForText) {
  // With true as the second argument the dialog carries the information picture.
  auto* dialog = PNew<TDBAnwerHandleDialog>(nullptr, true);
  dialog->Prepare();
  EXPECT_EQ(dialog->PictureFlag(), mdfInformationPicture);
  // No close caption is installed in this test, so the variable stays unexpanded.
  EXPECT_EQ(Captions(dialog->Buttons()), QStringList({"<?$text.close?>"}));
  dialog->SetMessageHtml("");
  EXPECT_TRUE(dialog->MessageCaption()->isHidden());
  // Text of nothing but spaces and line breaks counts as empty: no second tab and no memo are
  // made.
  dialog->SetDetailsText(" \r\n ");
  EXPECT_EQ(dialog->Tabs()->count(), 1);
  EXPECT_EQ(dialog->DetailsMemo(), nullptr);
  dialog->SetDetailsText("pierwsze");
  // The second call replaces the text in the existing tab, so the count stays at two.
  dialog->SetDetailsText("drugie");
  EXPECT_EQ(dialog->Tabs()->count(), 2);
  EXPECT_EQ(dialog->DetailsMemo()->toPlainText(), "drugie");
  delete dialog;
}
