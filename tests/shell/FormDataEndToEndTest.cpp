// Windows built from the demo company's edit forms: the contractor's form with its tab and
// fields, and the typed record that a confirmed form hands to a server command.

#include <gtest/gtest.h>

#include <memory>

#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/GridRow.h"
#include "datamodel/LayoutTables.h"
#include "datamodel/SysTables.h"
#include "e2e/DemoSession.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "forms/FormEdit.h"
#include "forms/LayoutEdit.h"
#include "foundation/Json.h"
#include "options/TableDomains.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"

namespace {

constexpr qint64 ContractorForm = 1001;
constexpr qint64 GoodsGroupForm = 1002;

// Gives each test an open demo session with real domains and edit components behind it, and
// scripted answers for the windows.
class FormDataEndToEnd : public ::testing::Test {
protected:
  // The domain classes and both services are in place before the demo opens. A failed ASSERT here
  // makes the framework skip the test body, so no test runs without a session.
  void SetUp() override {
    RegisterTableDomainClasses(domains);
    standIns.Install<IDomainRegistries>(&domains);
    standIns.Install<IEditComponents>(&components);
    RegisterFieldComponents();
    QString reason;
    ASSERT_TRUE(demo.Open(standIns, reason)) << reason.toStdString();
  }
  // The session is closed while the services are still installed, and only then are they taken
  // out. Checking the script here covers every test, so none has to do it itself.
  void TearDown() override {
    demo.Close();
    standIns.Restore();
    EXPECT_TRUE(dialogs.AllAnswered());
  }

  TDomainRegistries domains;
  TEditComponentFactory components;
  StandIns standIns;
  ScriptedDialogs dialogs;
  TDemoDescriptor demo;
};

TEST_F(FormDataEndToEnd, TheContractorsFormIsBuiltFromTheServersRows) {
  std::unique_ptr<TStandardFormEdit> window =
      TStandardFormEdit::CreateForFormEdit(0, ContractorForm);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Podaj dane"));
  ASSERT_NE(window->Layout, nullptr);
  TPageControlLayout* pages = window->Layout->PageControl();
  ASSERT_NE(pages, nullptr);
  ASSERT_GE(pages->TabCount(), 1);
  EXPECT_EQ(pages->GetTab(0)->Caption, QStringLiteral("1. Dane kontrahenta"));
  // Fields are looked up by their field name, so the check does not depend on their place in the
  // layout.
  for (const char* name : {"code", "nip"})
    EXPECT_NE(window->Layout->EditComponents.FindByFieldName(QLatin1String(name)), nullptr) << name;
  // The contact persons' grid asks for 600 px, more than the form's 560; the height is the
  // form's 420 or what the rows of its page control need, whichever is more.
  EXPECT_EQ(window->Layout->RequiredWidth, 600);
  EXPECT_EQ(window->Layout->RequiredHeight, std::max(420, pages->GetPreferredHeight()));
  EXPECT_LT(window->Layout->RequiredHeight, 1000 - 44 - 41) << "the window fits the screen";
  EXPECT_TRUE(window->Layout->ChangesAccepted);
  // Form number 0 yields no window at all, so callers must be ready for null.
  EXPECT_EQ(TStandardFormEdit::CreateForFormEdit(0, 0), nullptr);
}

TEST_F(FormDataEndToEnd, AConfirmedFormCarriesTheTypedRecordAndACancelledOneNothing) {
  // The callback types into the edit buffer while the form is open, and the Ok that follows turns
  // the buffer into the record.
  dialogs.Expect(QStringLiteral("Podaj dane"), TModalResult::Ok, [](const TModalRequest& request) {
    auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->EditBuffer, nullptr);
    window->EditBuffer->GetValueByName(QStringLiteral("name"))->SetText(QStringLiteral("Napoje"));
  });
  std::unique_ptr<TJsonValue> data = TStandardFormEdit::AskForFormData(nullptr, 0, GoodsGroupForm);
  ASSERT_NE(data, nullptr);
  // The typed value lies at form_edit_data, edited_data, name. The pointers on the way belong to
  // data and are valid only as long as it lives.
  TJsonValue* formData = data->FindChild(QStringLiteral("form_edit_data"));
  ASSERT_NE(formData, nullptr);
  TJsonValue* edited = formData->FindChild(QStringLiteral("edited_data"));
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(edited->GetChildString(QStringLiteral("name")), QStringLiteral("Napoje"));
  // No option components: no "rest_option".
  EXPECT_EQ(data->FindChild(QStringLiteral("rest_option")), nullptr);

  // A cancelled form gives null and not an empty record, so callers can tell a cancel from a form
  // confirmed without changes.
  dialogs.Expect(QStringLiteral("Podaj dane"), TModalResult::Cancel);
  EXPECT_EQ(TStandardFormEdit::AskForFormData(nullptr, 0, GoodsGroupForm), nullptr);
  // Filled by the call below. It is declared before the buffer and is therefore destroyed after
  // it.
  std::unique_ptr<TDataDefinitionList> definitions;
  dialogs.Expect(QStringLiteral("Podaj dane"), TModalResult::Ok);
  std::unique_ptr<TDataEditManager> buffer =
      TStandardFormEdit::ShowFormEditModal(nullptr, GoodsGroupForm, definitions);
  ASSERT_NE(buffer, nullptr);
  // A field nobody touched still has its value object in the buffer.
  EXPECT_NE(buffer->GetValueByName(QStringLiteral("description")), nullptr);
}

}  // namespace
