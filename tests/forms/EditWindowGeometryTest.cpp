// An edit window over the program's own field components, placed by a form of two columns as
// the server's forms place them: a field is as high as its control and its caption above it, a
// row as high as its tallest field, the window as high as its rows, tab frame and bars; a
// focused field's bold caption is shown whole; and the layout check finds nothing to mend on
// the shown window.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <functional>

#include "FormsTestSupport.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/LayoutTablesForms.h"
#include "editing/Domains.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "forms/FormEdit.h"
#include "forms/LayoutEdit.h"
#include "platformwidgets/PStdControls.h"
#include "support/LayoutCheck.h"
#include "ui/Panels.h"
#include "ui/TabStrip.h"

namespace {

TJsonValue* Members(TJsonValue* row, const char* key) {
  auto* list = PNew<TJsonValue>();
  list->SetKey(QLatin1String(key));
  list->SetKind(TJsonKind::jkArray);
  row->AddChild(list);
  return list;
}

class EditWindowGeometryTest : public FormsTest {
protected:
  void SetUp() override {
    FormsTest::SetUp();
    static bool registered = false;
    if (!registered) {
      RegisterFieldComponents();
      registered = true;
    }
    standIns.Install<IEditComponents>(&factory);
    form = PMake<TSysFormEditDst>();
    form->SetKind(TJsonKind::jkObject);
    auto* sheet = PNew<TTabsheetLayoutData>();
    sheet->SetKey(QStringLiteral("1"));
    sheet->Name = QStringLiteral("dane");
    sheet->Title = QStringLiteral("Faktura");
    Members(form.get(), "tabsheets")->AddChild(sheet);
    components = Members(sheet, "components");
    TJsonValue* columns = Members(sheet, "layout_columns");
    for (int i = 1; i <= 2; ++i) {
      auto* column = PNew<TColumnsLayoutData>();
      column->SetKey(QString::number(i));
      column->Stretch = 1;
      columns->AddChild(column);
    }
  }
  void TearDown() override {
    if (window) {
      buffer.ReleaseComponents();
      window->EditBuffer = nullptr;
      window->Layout = nullptr;
    }
    owner.reset();
    layout.reset();
    form.reset();
    FormsTest::TearDown();
  }

  // A field of the form in the next cell; span 2 takes the whole row.
  void Field(const char* name, const char* title, TDomainDstAbs* domain, int span = 0) {
    TDataDefinition* definition = Define(QString::fromUtf8(name), QString::fromUtf8(title), domain);
    definition->TemporaryId = -(definitions.Count());
    auto* row = PNew<TComponentLayoutData>();
    row->SetKey(QString::number(components->Count() + 1));
    row->WindowComponent = TWindowComponentKind::wcField;
    row->IdSysField = definition->TemporaryId;
    row->WidthX = span;
    components->AddChild(row);
  }

  // The window as the option manager makes it, shown.
  void Build(const std::function<void()>& fill = nullptr) {
    buffer.Definitions = &definitions;
    buffer.InitValues(false, true);
    if (fill) fill();
    window = PNew<TStandardFormEdit>();
    owner.reset(window);
    layout = std::make_unique<TLayoutEdit>();
    window->EditBuffer = &buffer;
    window->Layout = layout.get();
    layout->HostPanel = window->GetClientPanel();
    layout->SetAvailableSize(1600 - 150, 1000 - 150);
    layout->SetWindow(window);
    layout->SetDataEditManager(&buffer);
    layout->SetEditForm(form.get());
    // As the server's forms ask: 560 px at least.
    layout->EnsureWidth(560);
    layout->Build();
    window->SetContentSize(layout->RequiredWidth, layout->RequiredHeight);
    window->move(0, 0);
    window->show();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
  }

  TEditComponentAbs* Component(const char* name) {
    return layout->EditComponents.FindByFieldName(QString::fromUtf8(name));
  }

  TEditComponentFactory factory;
  std::unique_ptr<TStringDomain> strings = PMake<TStringDomain>();
  std::unique_ptr<TMemoDomain> notes = PMake<TMemoDomain>();
  std::unique_ptr<TBooleanDomain> yesNo = PMake<TBooleanDomain>();
  std::unique_ptr<TCurrencyDomain> money = PMake<TCurrencyDomain>();
  std::unique_ptr<TDateDomain> days = PMake<TDateDomain>();
  std::unique_ptr<TDateTimeDomain> moments = PMake<TDateTimeDomain>();
  std::unique_ptr<TSysFormEditDst> form;
  TJsonValue* components = nullptr;
  TDataEditManager buffer;
  TStandardFormEdit* window = nullptr;
  std::unique_ptr<TStandardFormEdit> owner;
  std::unique_ptr<TLayoutEdit> layout;
};

TEST_F(EditWindowGeometryTest, FieldsRowsAndTheWindowAreAsHighAsTheirControlsAndCaptions) {
  Field("number", "Numer", strings.get());
  Field("doc_date", "Data wystawienia", days.get());
  Field("start", "Początek", moments.get());
  Field("gross", "Wartość brutto", money.get());
  Field("contractor", "Kontrahent", strings.get(), 2);
  Field("paid", "Zapłacona", yesNo.get());
  Field("due", "Termin płatności", days.get());
  Field("notes", "Uwagi", notes.get(), 2);
  // Values as the demo company's rows hold them: the check also finds a value shown cut.
  Build([this] {
    const std::pair<const char*, const char*> values[] = {{"number", "FV/2/2026"},
                                                          {"doc_date", "2026-12-01"},
                                                          {"start", "2026-12-01 10:30:00"},
                                                          {"gross", "1062.72"},
                                                          {"due", "2026-12-15"}};
    for (const auto& [name, text] : values)
      buffer.GetValueByName(QString::fromUtf8(name))->SetText(QString::fromUtf8(text));
  });

  // A single-line field: its edit at the height it takes by itself, the decorator 6 px higher,
  // the caption above it 3 px apart and 5 px in all.
  for (const char* name : {"number", "doc_date", "start", "gross", "contractor", "due"}) {
    SCOPED_TRACE(name);
    TEditComponentAbs* field = Component(name);
    ASSERT_NE(field, nullptr);
    auto* edit = field->MainControl()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->height(), edit->sizeHint().height());
    EXPECT_EQ(field->MainControl()->height(), edit->height() + 6);
    EXPECT_EQ(field->Height(),
              field->MainControl()->height() + field->CaptionLabel()->height() + 5);
    EXPECT_EQ(field->MainControl()->y(),
              field->CaptionLabel()->y() + field->CaptionLabel()->height() + 3);
  }
  // Rows: the tallest field of each, 5 px apart, an inset of 10 round the area on its tab.
  const int line = Component("number")->Height();
  const QList<int> rows{std::max(line, Component("doc_date")->Height()),
                        std::max(Component("start")->Height(), Component("gross")->Height()),
                        Component("contractor")->Height(),
                        std::max(Component("paid")->Height(), Component("due")->Height()),
                        Component("notes")->Height()};
  int area = 2 * 10 + 4 * 5;
  for (int row : rows) area += row;
  TPageControlLayout* pages = layout->PageControl();
  ASSERT_EQ(pages->TabCount(), 1);
  EXPECT_EQ(pages->GetTab(0)->Area->GetPreferredHeight(), area);
  // One tab shows no tab strip: the page control is as high as its area.
  EXPECT_EQ(layout->RequiredHeight, area);
  EXPECT_EQ(layout->RequiredWidth, 560);
  // The window: the title bar of 44 px, the rows, the button bar of 41 px.
  EXPECT_EQ(window->size(), QSize(560, area + 44 + 41));
  EXPECT_EQ(window->TitleBar()->geometry(), QRect(0, 0, 560 - 6, 44));
  EXPECT_EQ(window->ButtonBar()->geometry(), QRect(0, window->height() - 41, 560, 41));
  EXPECT_EQ(window->GetClientPanel()->geometry(), QRect(0, 44, 560, area));
  // The memo fills its decorator, 5 px in from every side.
  QWidget* memo = Component("notes")->MainControl();
  EXPECT_EQ(memo->findChild<QPlainTextEdit*>()->geometry(), memo->rect().adjusted(5, 5, -5, -5));
  const QStringList faults = CheckLayout(window);
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// Entering a field makes its caption bold: the caption grows with it instead of losing its end
// ("Nazw", "Kontraher"), and leaving the field gives it back its plain width.
TEST_F(EditWindowGeometryTest, AFocusedFieldsBoldCaptionIsShownWhole) {
  Field("name", "Nazwa", strings.get());
  Field("contractor", "Kontrahent", strings.get());
  Build();
  for (const char* name : {"name", "contractor"}) {
    SCOPED_TRACE(name);
    TEditComponentAbs* field = Component(name);
    ASSERT_NE(field, nullptr);
    TPLabel* caption = field->CaptionLabel();
    // A caption above its control is as wide as its text, whatever the font.
    const int plain = caption->width();
    EXPECT_EQ(plain, caption->sizeHint().width());
    field->HandleEnter();
    EXPECT_TRUE(caption->font().bold());
    EXPECT_EQ(caption->width(), caption->sizeHint().width());
    EXPECT_GT(caption->width(), plain);
    const QStringList faults = CheckLayout(window);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    field->HandleExit();
    EXPECT_EQ(caption->width(), plain);
  }
}

}  // namespace
