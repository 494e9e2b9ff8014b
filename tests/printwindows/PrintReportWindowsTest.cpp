// The print options window and the preview offscreen, and a marked report saved as PDFs read
// back: the two row boxes stay exclusive, a copy count of 0 shows 1, the saved choices go to
// JSON and back (a saved portrait never turns a landscape default, a language is kept by id),
// the choices reach the maker, the fields lie in their panels, no printer says so;
// the preview pages, their numbers, the navigation and the buttons' pictures; "Oryginał" and
// "Kopia" in their files.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtPdf/QPdfDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <memory>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/MemberCases.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "forms/ChoiceComponents.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "forms/LayoutEdit.h"
#include "print/PreviewCanvas.h"
#include "print/PrintManager.h"
#include "print/ReportMaker.h"
#include "print/ReportManager.h"
#include "printwindows/Preview.h"
#include "printwindows/PrintReportForm.h"
#include "serverlink/LinkServices.h"
#include "support/LayoutCheck.h"
#include "support/ScriptedDialogs.h"
#include "ui/Buttons.h"

namespace {

class TSaveInto : public ILinkUserInterface {
public:
  QString ChooseSaveFileName(const QString& proposedName) override {
    return QDir(Folder).filePath(proposedName);
  }
  QString Folder;
};

class PrintReportWindowsTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    standIns.Install<ILinkUserInterface>(&save);
    standIns.Install<IDomainRegistries>(&fieldDomains);
    standIns.Install<IEditComponents>(&components);
    RegisterFieldComponents();
  }
  TSysReportDst* Report(const QString& members) {
    reports.push_back(std::make_unique<TReadRow<TSysReportDstTable, TSysReportDst>>(members));
    return reports.back()->row;
  }
  // A report of as many lines of text as asked, each its own component.
  TSysReportDst* LongReport(int lines) {
    QStringList components;
    for (int i = 1; i <= lines; ++i)
      components.append(
          QStringLiteral(R"({"name":"l%1","text_value":"Pozycja %1","font_size":28})").arg(i));
    return Report(QStringLiteral(R"("filename":"zestawienie","component_list":[%1])")
                      .arg(components.join(u',')));
  }

  TSaveInto save;
  // The real field domains and components: the window is built by the layout engine.
  TDomainRegistries fieldDomains;
  TEditComponentFactory components;
  std::vector<std::unique_ptr<TReadRow<TSysReportDstTable, TSysReportDst>>> reports;
};

}  // namespace

TEST_F(PrintReportWindowsTest, TheRowBoxesStayExclusiveInEitherRowMode) {
  struct TCase {
    quint8 rowMode;
    const char* other;
    bool checkedAtStart, otherAtStart;
    const char* otherCaption;
  } cases[] = {{2, "act_row", false, true, "aktualna pozycja"},
               {0, "all_rows", true, false, "wszystkie pozycje"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.otherCaption);
    TReportMaker maker(nullptr);
    std::unique_ptr<TPrintReportForm> form = TPrintReportForm::CreateForMaker(nullptr, &maker);
    form->RowsOffered = true;
    form->RowMode = c.rowMode;
    form->BuildOptionsForm();
    TDataDstAbs* checked = form->Value(QStringLiteral("checked_rows"));
    TDataDstAbs* other = form->Value(QString::fromUtf8(c.other));
    ASSERT_TRUE(checked && other);
    EXPECT_EQ(other->GetDefinition()->Title, QString::fromUtf8(c.otherCaption));
    EXPECT_EQ(checked->GetBoolean(), c.checkedAtStart);
    EXPECT_EQ(other->GetBoolean(), c.otherAtStart);
    // Both are boxes of the window; ticking either unticks the other and back.
    auto* checkedBox = dynamic_cast<TBooleanComponent*>(form->Component("checked_rows"));
    auto* otherBox = dynamic_cast<TBooleanComponent*>(form->Component(QString::fromUtf8(c.other)));
    ASSERT_TRUE(checkedBox && otherBox && checkedBox->CheckBox() && otherBox->CheckBox());
    for (TCheckBoxDst* clicked :
         {checkedBox->CheckBox(), otherBox->CheckBox(), checkedBox->CheckBox()}) {
      clicked->Click();
      EXPECT_NE(checked->GetBoolean(), other->GetBoolean());
      EXPECT_EQ(checkedBox->CheckBox()->Checked(), checked->GetBoolean());
      EXPECT_EQ(otherBox->CheckBox()->Checked(), other->GetBoolean());
    }
  }
}

TEST_F(PrintReportWindowsTest, TheChoicesReachTheMakerAndAreKeptAsJson) {
  TReportMaker maker(nullptr);
  std::unique_ptr<TPrintReportForm> form = TPrintReportForm::CreateForMaker(nullptr, &maker);
  form->MarkingMode = 1;
  form->RowsOffered = true;
  form->RowMode = 2;
  form->DefaultCopyCount = 0;
  form->BuildOptionsForm();
  // A copy count of 0 shows 1; a report without languages has no language field; the marking
  // starts without a marking.
  EXPECT_EQ(form->Value(QStringLiteral("copy_count"))->GetInt64(), 1);
  EXPECT_EQ(form->Value(QStringLiteral("language")), nullptr);
  ASSERT_NE(form->Value(QStringLiteral("oryg_kind")), nullptr);
  EXPECT_EQ(form->Value(QStringLiteral("oryg_kind"))->GetInt64(), TReportMaker::kNoMarking);

  form->Value(QStringLiteral("copy_count"))->SetText(QStringLiteral("2"));
  form->Value(QStringLiteral("oryg_kind"))->SetText(QStringLiteral("386"));
  form->SetChoiceIndex(QStringLiteral("orientation"), 1);
  form->Value(QStringLiteral("checked_rows"))->SetBoolean(true);
  form->ApplyOptions();
  EXPECT_TRUE(maker.HasOptions);
  EXPECT_TRUE(maker.SelectionMode);
  EXPECT_EQ(maker.Options.CopyCount, 2);
  EXPECT_EQ(maker.Options.OriginalKind, 386);
  EXPECT_TRUE(maker.Options.CheckedRows);
  EXPECT_FALSE(maker.Options.ActRow);
  EXPECT_EQ(maker.Orientation, 1);

  const QString saved = form->SettingsJson();
  EXPECT_EQ(saved, QStringLiteral(R"({"print":{"copy_count":2,"orientation":1,"oryg_kind":386}})"));

  std::unique_ptr<TPrintReportForm> again = TPrintReportForm::CreateForMaker(nullptr, &maker);
  again->MarkingMode = 1;
  again->BuildOptionsForm();
  again->ApplySettingsJson(saved);
  EXPECT_EQ(again->Value(QStringLiteral("copy_count"))->GetInt64(), 2);
  EXPECT_EQ(again->ChoiceIndex(QStringLiteral("orientation")), 1);
  EXPECT_EQ(again->Value(QStringLiteral("oryg_kind"))->GetInt64(), 386);
  // A stored copy count beyond the bound is refused: the count stays.
  for (const char* saved :
       {R"({"print":{"copy_count":1001}})", R"({"print":{"copy_count":"4294967298"}})"}) {
    again->ApplySettingsJson(QString::fromUtf8(saved));
    EXPECT_EQ(again->Value(QStringLiteral("copy_count"))->GetInt64(), 2) << saved;
  }
  // A saved portrait leaves the landscape chosen; a printer no longer installed is ignored.
  again->ApplySettingsJson(
      QStringLiteral(R"({"print":{"orientation":0,"printer":"Brak takiej drukarki"}})"));
  EXPECT_EQ(again->ChoiceIndex(QStringLiteral("orientation")), 1);
  EXPECT_EQ(again->ChoiceIndex(QStringLiteral("printers")), -1);
}

TEST_F(PrintReportWindowsTest, LanguagesAreChosenByIndexAndKeptById) {
  TReportMaker maker(nullptr);
  std::unique_ptr<TPrintReportForm> form = TPrintReportForm::CreateForMaker(nullptr, &maker);
  form->LanguageIds = {10201, 10202};
  form->LanguageTitles = {QStringLiteral("polski"), QStringLiteral("angielski")};
  form->BuildOptionsForm();
  EXPECT_EQ(form->ChoiceIndex(QStringLiteral("language")), 0);
  EXPECT_EQ(form->Value(QStringLiteral("language"))->GetText(), QStringLiteral("polski"));
  struct TCase {
    const char* saved;
    int index;
  } cases[] = {{R"({"print":{"language":10202}})", 1},
               // A language the report no longer has leaves the choice.
               {R"({"print":{"language":10299}})", 1},
               {R"({"print":{"language":10201}})", 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.saved);
    form->ApplySettingsJson(QString::fromUtf8(c.saved));
    EXPECT_EQ(form->ChoiceIndex(QStringLiteral("language")), c.index);
  }
  form->SetChoiceIndex(QStringLiteral("language"), 1);
  form->ApplyOptions();
  EXPECT_EQ(maker.PrintManager()->GetLanguageId(), 10202);
  EXPECT_EQ(form->SettingsJson(), QStringLiteral(R"({"print":{"copy_count":1,"language":10202}})"));
}

TEST_F(PrintReportWindowsTest, TheFieldsLieInTheirPanelsAndTheButtonsFollowTheBar) {
  TReportMaker maker(nullptr);
  std::unique_ptr<TPrintReportForm> form = TPrintReportForm::CreateForMaker(nullptr, &maker);
  form->MarkingMode = 1;
  form->RowsOffered = true;
  form->RowMode = 0;
  form->LanguageIds = {10201};
  form->LanguageTitles = {QStringLiteral("polski")};
  form->BuildOptionsForm();
  const auto at = [&](const char* name) {
    TEditComponentAbs* component = form->Component(QString::fromUtf8(name));
    EXPECT_NE(component, nullptr) << name;
    if (!component || !component->GetPlaceable()) return QRect();
    QWidget* control = component->MainControl();
    return control ? QRect(control->mapTo(form.get(), QPoint(0, 0)), control->size()) : QRect();
  };
  const QRect printers = at("printers"), orientation = at("orientation"), copies = at("copy_count"),
              language = at("language"), marking = at("oryg_kind"), checked = at("checked_rows"),
              all = at("all_rows");
  // Row 1: the printer over two columns, the language in the third; row 2: orientation, copies
  // and the marking; the row boxes below, marked rows first.
  EXPECT_EQ(orientation.left(), printers.left());
  EXPECT_GT(copies.left(), orientation.right());
  EXPECT_GE(printers.right(), copies.right());
  EXPECT_GT(language.left(), printers.right());
  EXPECT_EQ(marking.left(), language.left());
  EXPECT_EQ(language.top(), printers.top());
  EXPECT_EQ(copies.top(), orientation.top());
  EXPECT_EQ(marking.top(), orientation.top());
  EXPECT_GT(orientation.top(), printers.bottom());
  EXPECT_GT(checked.top(), orientation.bottom());
  EXPECT_EQ(all.top(), checked.top());
  EXPECT_GT(all.left(), checked.right());
  // The copy count keeps its column's width beside the two weighted ones.
  EXPECT_GT(copies.width(), 100);
  EXPECT_GT(orientation.width(), 100);
  EXPECT_GE(form->Layout->RequiredWidth, 643);
  // No template field: the report keeps no settings.
  EXPECT_EQ(form->Value(QStringLiteral("setting")), nullptr);
  EXPECT_EQ(form->SettingsLookup(), nullptr);

  struct TCase {
    TPrintReportForm::TButton button;
    const char* caption;
  } cases[] = {{TPrintReportForm::bPrint, "Drukuj"},
               {TPrintReportForm::bSavePdf, "Zapisz PDF"},
               {TPrintReportForm::bSend, "Wyślij"},
               {TPrintReportForm::bPreview, "Podgląd"},
               {TPrintReportForm::bPrinterSettings, "Ustawienia"},
               {TPrintReportForm::bConfigure, "Konfiguracja"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.caption);
    TPActionSpeedButton* button = form->Button(c.button);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(button->height(), 30);
    // 100 px, unless the caption needs more to show whole beside its picture.
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_GE(button->width(), button->sizeHint().width());
  }
  EXPECT_EQ(form->Button(TPrintReportForm::bPrint)->width(), 100);
  // No button lies over another on the bar, and each lies whole inside it.
  QList<QWidget*> bar;
  for (QWidget* child :
       form->ButtonBar()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (dynamic_cast<TCustomButtonAbs*>(child) || qobject_cast<QToolButton*>(child))
      bar.append(child);
  form->show();
  QCoreApplication::processEvents();
  for (int i = 0; i < bar.size(); ++i) {
    if (bar[i]->isHidden()) continue;
    EXPECT_TRUE(form->ButtonBar()->rect().contains(bar[i]->geometry()))
        << bar[i]->accessibleName().toStdString();
    EXPECT_LE(form->ButtonBar()->mapTo(form.get(), QPoint(0, form->ButtonBar()->height())).y(),
              form->height());
    for (int j = i + 1; j < bar.size(); ++j) {
      if (bar[j]->isHidden()) continue;
      EXPECT_FALSE(bar[i]->geometry().intersects(bar[j]->geometry()))
          << bar[i]->accessibleName().toStdString() << " / "
          << bar[j]->accessibleName().toStdString();
    }
  }
  ASSERT_NE(form->ConfirmButton(), nullptr);
  EXPECT_EQ(form->ConfirmButton()->Caption(), QStringLiteral("Zamknij"));
}

TEST_F(PrintReportWindowsTest, EscapeClosesTheOptionsWithoutAQuestionAfterAChoice) {
  // No window is expected: a question whether to lose the changes fails the test.
  ScriptedDialogs dialogs;
  TReportMaker maker(nullptr);
  std::unique_ptr<TPrintReportForm> form = TPrintReportForm::CreateForMaker(nullptr, &maker);
  form->MarkingMode = 1;
  form->BuildOptionsForm();
  form->Value(QStringLiteral("copy_count"))->SetText(QStringLiteral("3"));
  EXPECT_TRUE(form->SetModalResult(ModalCode(TModalResult::Cancel)));
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST_F(PrintReportWindowsTest, WithoutAPrinterTheSettingsButtonSaysSo) {
  TReportMaker maker(nullptr);
  std::unique_ptr<TPrintReportForm> form = TPrintReportForm::CreateForMaker(nullptr, &maker);
  form->BuildOptionsForm();
  EXPECT_EQ(form->ChoiceIndex(QStringLiteral("printers")), -1);
  ScriptedDialogs dialogs;
  dialogs.Expect(QStringLiteral("Brak zainstalowanej drukarki w systemie."), TModalResult::Ok);
  form->Button(TPrintReportForm::bPrinterSettings)->click();
  EXPECT_TRUE(dialogs.AllAnswered());
}

// The report laid out for the screen and shown in a preview of the size given (the screen's when
// none).
struct TPreviewOfLines {
  explicit TPreviewOfLines(TSysReportDst* report, QSize size = QSize()) : maker(nullptr) {
    TReportManager::BuildReport(report, maker.PrintManager(), 0, QString());
    maker.SetScreenGeometry();
    layout = std::make_unique<TPreviewLayout>(maker.PrintManager());
    if (size.isValid()) preview.resize(size);
    preview.SetPreviewCanvas(layout->Canvas());
    preview.SetMaker(&maker);
  }
  TReportMaker maker;
  std::unique_ptr<TPreviewLayout> layout;
  TPreview preview;
};

TEST_F(PrintReportWindowsTest, ThePreviewShowsAPanelAPageAndNavigatesThem) {
  TPreviewOfLines shown(LongReport(60), QSize(1200, 800));
  TPreview& preview = shown.preview;
  ASSERT_GT(preview.PageCount(), 2);
  EXPECT_EQ(preview.windowTitle(), QStringLiteral("Podgląd wydruku"));
  EXPECT_EQ(preview.PageNumberEdit()->EditLabel()->text(),
            QStringLiteral("/ ") + QString::number(preview.PageCount()));
  // A4 at 96 pixels an inch, its unprintable strips of 5 mm banded; the paint box covers the
  // printable area.
  const TPreviewPanel* panel = preview.Page(1)->Panel();
  EXPECT_EQ(panel->size(), QSize(794, 1123));
  EXPECT_EQ(QMargins(panel->LeftBand, panel->TopBand, panel->RightBand, panel->BottomBand),
            QMargins(19, 19, 19, 19));
  EXPECT_EQ(preview.Page(1)->PaintBox()->geometry(), QRect(19, 19, 794 - 38, 1123 - 38));
  EXPECT_EQ(preview.Page(1)->Top(), 8);
  EXPECT_EQ(preview.Page(2)->Top(), 8 + 1123 + 16);
  EXPECT_EQ(preview.Page(3)->PageNumber(), 3);
  // Centred in the window's width, though the window was never shown.
  EXPECT_EQ(preview.Page(1)->Left(), (1200 - 794 - 16) / 2);
  EXPECT_EQ(panel->pos(), QPoint(preview.Page(1)->Left(), 8));
  EXPECT_FALSE(preview.PreviousButton()->isEnabled());
  EXPECT_TRUE(preview.NextButton()->isEnabled());

  preview.NextButton()->click();
  EXPECT_EQ(preview.CurrentPage(), 2);
  EXPECT_EQ(preview.PageNumberEdit()->text(), QStringLiteral("2"));
  EXPECT_TRUE(preview.PreviousButton()->isEnabled());

  struct TCase {
    QString typed;
    int page;
  } cases[] = {{"0", 2},
               {"", 2},
               {QString::number(preview.PageCount() + 1), 2},
               {"1", 1},
               {QString::number(preview.PageCount()), preview.PageCount()}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    preview.PageNumberEdit()->setText(c.typed);
    preview.PageNumberEdit()->Commit();
    EXPECT_EQ(preview.CurrentPage(), c.page);
    EXPECT_EQ(preview.PageNumberEdit()->text(), QString::number(c.page));
  }
  EXPECT_FALSE(preview.NextButton()->isEnabled());
  // Only digits are typed.
  QString letters = QStringLiteral("1a");
  int at = 0;
  EXPECT_EQ(preview.PageNumberEdit()->validator()->validate(letters, at), QValidator::Invalid);

  // A narrow window centres nothing: the pages keep their margin.
  preview.resize(500, 800);
  // A hidden window hears of its size when shown; the layout runs as the resize would run it.
  preview.LayoutPages();
  EXPECT_EQ(preview.Page(1)->Left(), 8);
}

TEST_F(PrintReportWindowsTest, ThePreviewsPagesPaintTheReportInsideTheirBands) {
  TPreviewOfLines shown(LongReport(3));
  TPreview& preview = shown.preview;
  ASSERT_EQ(preview.PageCount(), 1);
  const QImage page = preview.Page(1)->Panel()->grab().toImage();
  ASSERT_EQ(page.size(), QSize(794, 1123));
  const QColor band = ColorToQColor(preview.Page(1)->Panel()->BandColor);
  EXPECT_NE(band, QColor(Qt::white));
  for (const QPoint corner : {QPoint(2, 2), QPoint(791, 1120), QPoint(2, 600), QPoint(791, 600)})
    EXPECT_EQ(page.pixelColor(corner), band) << corner.x() << "," << corner.y();
  // The lines are written on the printable area, none on the bands.
  int dark = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 128) {
        ++dark;
        EXPECT_TRUE(QRect(19, 19, 794 - 38, 1123 - 38).contains(x, y)) << x << "," << y;
      }
  EXPECT_GT(dark, 0);
}

TEST_F(PrintReportWindowsTest, TheWheelScrollsThePagesAndTheCurrentPageFollows) {
  TPreviewOfLines shown(LongReport(60));
  TPreview& preview = shown.preview;
  preview.setWindowState(Qt::WindowNoState);
  // Narrower than the page: it scrolls sideways too.
  preview.resize(600, 700);
  preview.show();
  QCoreApplication::processEvents();
  QScrollBar* vertical = preview.ScrollBox()->verticalScrollBar();
  QScrollBar* horizontal = preview.ScrollBox()->horizontalScrollBar();
  const int notch = 3 * QApplication::wheelScrollLines() * 8;
  auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
    QWidget* viewport = preview.ScrollBox()->viewport();
    const QPointF at(100, 100);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
    QCoreApplication::processEvents();
  };
  struct TCase {
    const char* what;
    int delta;
    Qt::KeyboardModifiers modifiers;
    int top, left;
  } cases[] = {{"towards the user: down", -120, Qt::NoModifier, notch, 0},
               {"away: back up", 120, Qt::NoModifier, 0, 0},
               {"with Shift: right", -120, Qt::ShiftModifier, 0, notch},
               {"with Shift, away: back left", 120, Qt::ShiftModifier, 0, 0}};
  ASSERT_GE(horizontal->maximum(), notch);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    wheel(c.delta, c.modifiers);
    EXPECT_EQ(vertical->value(), c.top);
    EXPECT_EQ(horizontal->value(), c.left);
  }
  EXPECT_EQ(preview.CurrentPage(), 1);
  // Scrolled until the second page shows more than the first: it is the current page.
  while (vertical->value() < preview.Page(2)->Top() - 200) wheel(-120, Qt::NoModifier);
  EXPECT_EQ(preview.CurrentPage(), 2);
  EXPECT_EQ(preview.PageNumberEdit()->text(), QStringLiteral("2"));
  EXPECT_TRUE(preview.PreviousButton()->isEnabled());
  // A page chosen is scrolled to with its gap above it.
  preview.GoToPage(3);
  EXPECT_EQ(vertical->value(), preview.Page(3)->Top() - 8);
  EXPECT_EQ(preview.CurrentPage(), 3);
  // Wide enough for the pages, it scrolls only up and down.
  preview.resize(1000, 700);
  QCoreApplication::processEvents();
  EXPECT_EQ(horizontal->maximum(), 0);
  EXPECT_FALSE(horizontal->isVisible());
  preview.hide();
}

TEST_F(PrintReportWindowsTest, AOnePageReportShowsBothNavigationButtonsDisabled) {
  TPreviewOfLines shown(LongReport(1));
  TPreview& preview = shown.preview;
  EXPECT_EQ(preview.PageCount(), 1);
  EXPECT_FALSE(preview.PreviousButton()->isEnabled());
  EXPECT_FALSE(preview.NextButton()->isEnabled());
  EXPECT_EQ(preview.minimumSize(), QSize(301, 201));
}

TEST_F(PrintReportWindowsTest, ThePreviewsToolbarPlacesItsButtonsAndPageNumber) {
  TPreview preview;
  // Maximized also where no window manager would size it.
  ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
  EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(preview.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
  const struct {
    const char* hint;
    QRect place;
  } buttons[] = {{"Zapisz PDF", QRect(6, 3, 34, 34)},
                 {"Drukuj", QRect(46, 3, 34, 34)},
                 {"E-Mail", QRect(86, 3, 34, 34)},
                 {"Poprzednia strona", QRect(134, 3, 34, 34)},
                 {"Następna strona", QRect(174, 3, 34, 34)}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(buttons[i].hint);
    TPSpeedButton* button = preview.Button(i);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), buttons[i].place);
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(buttons[i].hint));
    EXPECT_EQ(button->accessibleName(), QString::fromUtf8(buttons[i].hint));
    EXPECT_TRUE(button->autoRaise());
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_TRUE(button->text().isEmpty());
  }
  TPageNumberEdit* edit = preview.PageNumberEdit();
  EXPECT_EQ(edit->geometry().topLeft(), QPoint(214, 7));
  EXPECT_EQ(edit->width(), 30);
  EXPECT_EQ(edit->font().pointSize(), 11);
  EXPECT_EQ(edit->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
  edit->SetPageCount(12);
  const QRect label = edit->EditLabel()->geometry();
  EXPECT_EQ(edit->EditLabel()->text(), QStringLiteral("/ 12"));
  EXPECT_EQ(label.left(), 214 + 30 + edit->LabelSpacing());
  EXPECT_EQ(label.center().y(), edit->geometry().center().y());
  EXPECT_GE(label.width(), edit->EditLabel()->sizeHint().width());
  preview.show();
  EXPECT_EQ(preview.ScrollBox()->geometry().top(), TPreview::kToolbarHeight);
  const QStringList faults = CheckLayout(&preview);
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  preview.hide();
}

namespace {

// The box of a picture's painted pixels.
QRect PaintedBox(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace

TEST_F(PrintReportWindowsTest, ThePreviewsPicturesLieWholeAndCentredOnTheirButtons) {
  TPreview preview;
  // Save as PDF, print, mail, previous and next page: each picture whole inside its square.
  const QRect boxes[] = {QRect(5, 2, 16, 22), QRect(2, 2, 22, 22), QRect(2, 5, 22, 16),
                         QRect(6, 4, 12, 18), QRect(8, 4, 12, 18)};
  QList<QImage> shown;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    TPSpeedButton* button = preview.Button(i);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->iconSize(), QSize(26, 26));
    const QImage image = button->icon()
                             .pixmap(QSize(26, 26))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(image.size(), QSize(26, 26));
    EXPECT_EQ(image, TPreview::Picture(TPreview::TPicture(i), 26));
    EXPECT_EQ(PaintedBox(image), boxes[i]);
    for (const QImage& other : shown) EXPECT_NE(image, other) << "two buttons share a picture";
    shown.append(image);
  }
  // Seen on the toolbar's dark gradient: drawn in white, and faded on a disabled button.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    auto strongest = [](const QImage& image) {
      QColor found(0, 0, 0, 0);
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (image.pixelColor(x, y).alpha() > found.alpha()) found = image.pixelColor(x, y);
      return found;
    };
    EXPECT_EQ(strongest(TPreview::Picture(TPreview::TPicture(i), 26)), QColor(Qt::white));
    EXPECT_LT(strongest(TPreview::Picture(TPreview::TPicture(i), 26, false)).alpha(), 128);
  }
  // The page arrows are each other's mirror image, the whole of both drawn.
  const QRect previous = PaintedBox(shown[3]);
  const QRect next = PaintedBox(shown[4]);
  EXPECT_EQ(previous.left(), 26 - 1 - next.right());
  EXPECT_EQ(previous.top(), next.top());
  EXPECT_EQ(previous.size(), next.size());
}

TEST_F(PrintReportWindowsTest, EachCopyRoundsFileCarriesItsMarking) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  save.Folder = folder.path();
  TReportMaker maker(nullptr);
  TReportManager::BuildReport(
      Report(QStringLiteral(
          R"("filename":"faktura","id_sys_const_list-print_oryg_copy":199,"component_list":[)"
          R"({"name":"tytul","text_value":"Faktura VAT FV/2026/03/0042"},)"
          R"({"name":"oznaczenie","text_value":"$oryginal_copy"}])")),
      maker.PrintManager(), 0, QString());
  maker.PrintManager()->PrintDate = QDate(2026, 3, 9);
  maker.HasOptions = true;
  struct TCase {
    qint64 kind;
    QString file;
    QString mark;
  } cases[] = {{386, "faktura_oryginal.pdf", "Oryginał"},
               {386, "faktura_kopia.pdf", "Kopia"},
               {387, "faktura_duplikat.pdf", "Duplikat z dnia 09.03.2026"}};
  ScriptedDialogs dialogs;
  for (qint64 kind : {qint64(386), qint64(387)}) {
    maker.Options.OriginalKind = kind;
    dialogs.Expect(QStringLiteral("Zapisano"), TModalResult::Ok);
    maker.SaveAsPdf();
  }
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(QDir(folder.path()).filePath(c.file)), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 1);
    const QString text = pdf.getAllText(0).text();
    EXPECT_TRUE(text.contains(QStringLiteral("Faktura VAT FV/2026/03/0042"))) << text.toStdString();
    EXPECT_TRUE(text.contains(c.mark)) << text.toStdString();
    EXPECT_EQ(pdf.metaData(QPdfDocument::MetaDataField::Author).toString(),
              QStringLiteral("Velmora"));
    // A4 in points.
    EXPECT_EQ(pdf.pagePointSize(0).toSize(), QSize(595, 842));
  }
}
