// After a real sign-in to the demo server: a contractor's contact persons are an option-typed
// field of its edit form. Editing a contractor shows an embedded grid of that contractor's
// contacts, whose master is the contractors' manager; the next contractor's window shows its
// own; a contact added in the embedded grid is written for the edited contractor, and the
// contractor's save walks its option values and succeeds.

#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtWidgets/QApplication>
#include <memory>

#include "ProgramServicesEndToEnd.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutTables.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/EditBuffer.h"
#include "editing/OptionValues.h"
#include "filters/RowSelection.h"
#include "forms/EditComponentFactory.h"
#include "forms/FormEdit.h"
#include "forms/LayoutEdit.h"
#include "foundation/JsonParser.h"
#include "options/Browse.h"
#include "options/TableComponentEdit.h"
#include "options/TableDomains.h"
#include "options/TableValueManagers.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 DemoUser = Company + 2;
constexpr qint64 Contacts = 1010;

class OptionFieldEndToEnd : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    // The option managers' domains and value managers, as the program installs them.
    RegisterTableDomainClasses(domains);
    standIns.Install<IValueManagers>(&valueManagers);
    SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  }
  void TearDown() override {
    form.reset();
    ProgramServicesEndToEnd::TearDown();
  }

  // The contractors' browse with the row of that id current.
  TOptionManager* OpenOn(qint64 contractorId) {
    if (!form) {
      std::unique_ptr<TBrowseAction> browse = BrowseAction(1001);
      if (!browse) return nullptr;
      form = browse->CreateLookupForm(0, nullptr);
      if (!form) return nullptr;
    }
    TOptionManager* manager = form->Manager();
    TTableRowDstAbs* row = manager->GetModel()->GetTable()->FindRowById(contractorId);
    if (!row) return nullptr;
    manager->GetModel()->SetActRow(row);
    return manager;
  }
  // The names of the contacts the embedded grid of the window shows, in grid order.
  static QStringList ShownContacts(TStandardFormEdit* window, TOptionManager* record) {
    auto* value =
        dynamic_cast<TOptionData*>(window->EditBuffer->GetValueByName(QStringLiteral("contacts")));
    EXPECT_NE(value, nullptr);
    auto* manager = value ? dynamic_cast<TOptionValueManager*>(value->GetManager()) : nullptr;
    EXPECT_NE(manager, nullptr);
    if (!manager) return {};
    EXPECT_EQ(manager->GetMasterManager(), record);
    EXPECT_EQ(manager->GetOptionId(), Contacts);
    // The field is placed by its layout row as an embedded option component.
    TOptionComponentEdit* component = nullptr;
    for (TEditComponentAbs* each : window->Layout->EditComponents.Items())
      if (auto* option = dynamic_cast<TOptionComponentEdit*>(each)) component = option;
    EXPECT_NE(component, nullptr);
    if (component) {
      EXPECT_EQ(component->GetEmbeddedManager(), manager);
      // The layout gave it its row and the window's manager.
      EXPECT_NE(component->GetLayoutRow(), nullptr);
      if (component->GetLayoutRow()) {
        EXPECT_EQ(component->GetLayoutRow()->Name, QStringLiteral("osoby"));
      }
      EXPECT_EQ(component->GetParentManager(), record);
      EXPECT_EQ(manager->GetLayoutRow(), component->GetLayoutRow());
      EXPECT_NE(component->MainControl(), nullptr);
      EXPECT_EQ(component->MainControl(), manager->GetComponent());
    }
    TGridDst* grid = manager->GetGrid();
    TGridData* data = grid ? grid->GetGridData() : nullptr;
    EXPECT_NE(data, nullptr);
    QStringList names;
    for (int r = 0; data && r < data->GetRowCount(); ++r)
      names << data->GetRow(r)->GetRow()->GetValueByName(QStringLiteral("name"))->GetString();
    return names;
  }
  // The contacts the record's edit window shows, sorted; the edit is cancelled.
  QStringList ContactsShownOnEditing(TOptionManager* record) {
    QStringList shown;
    dialogs.Expect(QStringLiteral("Poprawa pozycji"), TModalResult::Cancel,
                   [&](const TModalRequest& request) {
                     auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                     ASSERT_NE(window, nullptr);
                     shown = ShownContacts(window, record);
                   });
    // A cancelled edit saves nothing.
    EXPECT_FALSE(record->EditRow());
    EXPECT_TRUE(dialogs.AllAnswered());
    shown.sort();
    return shown;
  }
  static int ContactsOf(qint64 contractorId) {
    std::unique_ptr<TTableDst> table = TTableFactory::CreateTableWhere(
        QStringLiteral("id_contractor=") + QString::number(contractorId), false, Contacts);
    return table ? table->Count() : -1;
  }

  TOptionValueManagers valueManagers;
  std::unique_ptr<TBasicBrowseForm> form;
};

TEST_F(OptionFieldEndToEnd, TheEmbeddedGridShowsTheEditedContractorsContactsAndTheNextOnesOwn) {
  struct Case {
    qint64 contractor;
    QStringList contacts;
  };
  for (const Case& c :
       {Case{Company + 1, {QStringLiteral("Anna Lipińska"), QStringLiteral("Piotr Zieliński")}},
        Case{Company + 2, {QStringLiteral("Jan Kowalski")}}, Case{Company + 3, {}}}) {
    SCOPED_TRACE(c.contractor);
    TOptionManager* record = OpenOn(c.contractor);
    ASSERT_NE(record, nullptr);
    const int selects = Logged(QStringLiteral(R"("name":"contact_person")"));
    EXPECT_EQ(ContactsShownOnEditing(record), c.contacts);
    // One select of the contractor's own contacts per window.
    EXPECT_EQ(Logged(QStringLiteral(R"("name":"contact_person")")), selects + 1);
  }
  // Each window's select of the contacts named its contractor.
  EXPECT_GE(Logged(QStringLiteral("\"fieldname\":\"id_contractor\"")), 3);
}

TEST_F(OptionFieldEndToEnd, AContactAddedInTheEmbeddedGridIsWrittenForTheEditedContractor) {
  const qint64 contractor = Company + 2;
  const int before = ContactsOf(contractor);
  ASSERT_EQ(before, 1);
  TOptionManager* record = OpenOn(contractor);
  ASSERT_NE(record, nullptr);
  QString added;
  qint64 addedFor = 0;
  dialogs.Expect(
      QStringLiteral("Poprawa pozycji"), TModalResult::Ok, [&](const TModalRequest& request) {
        auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
        ASSERT_NE(window, nullptr);
        auto* value = dynamic_cast<TOptionData*>(
            window->EditBuffer->GetValueByName(QStringLiteral("contacts")));
        ASSERT_NE(value, nullptr);
        auto* contacts = dynamic_cast<TOptionValueManager*>(value->GetManager());
        ASSERT_NE(contacts, nullptr);
        dialogs.Expect(
            QStringLiteral("Dodanie pozycji"), TModalResult::Ok, [&](const TModalRequest& inner) {
              auto* contact = dynamic_cast<TStandardFormEdit*>(inner.window);
              ASSERT_NE(contact, nullptr);
              // The new contact names the edited contractor already.
              EXPECT_EQ(
                  contact->EditBuffer->GetValueByName(QStringLiteral("id_contractor"))->GetInt64(),
                  contractor);
              contact->EditBuffer->GetValueByName(QStringLiteral("name"))
                  ->SetText(QStringLiteral("Ewa Nowak"));
            });
        dialogs.Expect(QStringLiteral("Osoba kontaktowa została dodana."), TModalResult::Ok);
        EXPECT_TRUE(contacts->AddRow());
        // The embedded model holds the written contact as its current row.
        if (TTableRowDstAbs* row = contacts->GetModel()->GetActRow()) {
          added = row->GetValueByName(QStringLiteral("name"))->GetString();
          addedFor = row->GetValueByName(QStringLiteral("id_contractor"))->GetInt64();
        }
        window->EditBuffer->GetValueByName(QStringLiteral("phone"))
            ->SetText(QStringLiteral("12 555 02 99"));
      });
  EXPECT_TRUE(record->EditRow());
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(added, QStringLiteral("Ewa Nowak"));
  EXPECT_EQ(addedFor, contractor);
  EXPECT_EQ(ContactsOf(contractor), before + 1);
  // The contractor itself was saved after its contacts.
  EXPECT_EQ(Logged(QStringLiteral("\"update\"")), 1);
  EXPECT_EQ(record->GetModel()->GetActRow()->GetValueByName(QStringLiteral("phone"))->GetString(),
            QStringLiteral("12 555 02 99"));
}

// A contact written from the contractor's window cannot be undone by cancelling that window: its
// "Anuluj" is disabled with a hint, the server's word on the written contact is shown, and the
// contractor's change script of its contacts runs once, as a child's change, with the window's
// record.
TEST_F(OptionFieldEndToEnd, AContactWrittenInTheRecordsWindowBlocksItsCancelAndRunsItsScripts) {
  TOptionManager* record = OpenOn(Company + 3);
  ASSERT_NE(record, nullptr);
  const QString childScript = QStringLiteral("\"_changed_child\":\"1\"");
  const int scriptsBefore = Logged(childScript);
  dialogs.Expect(
      QStringLiteral("Poprawa pozycji"), TModalResult::Ok, [&](const TModalRequest& request) {
        auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->CancelButton(), nullptr);
        EXPECT_TRUE(window->CancelButton()->isEnabled());
        auto* value = dynamic_cast<TOptionData*>(
            window->EditBuffer->GetValueByName(QStringLiteral("contacts")));
        ASSERT_NE(value, nullptr);
        auto* contacts = dynamic_cast<TOptionValueManager*>(value->GetManager());
        ASSERT_NE(contacts, nullptr);
        // A contact cancelled changes nothing.
        dialogs.Expect(QStringLiteral("Dodanie pozycji"), TModalResult::Cancel);
        EXPECT_FALSE(contacts->AddRow());
        EXPECT_TRUE(window->CancelButton()->isEnabled());
        EXPECT_EQ(Logged(childScript), scriptsBefore);
        dialogs.Expect(QStringLiteral("Dodanie pozycji"), TModalResult::Ok,
                       [&](const TModalRequest& inner) {
                         auto* contact = dynamic_cast<TStandardFormEdit*>(inner.window);
                         ASSERT_NE(contact, nullptr);
                         contact->EditBuffer->GetValueByName(QStringLiteral("name"))
                             ->SetText(QStringLiteral("Marek Wiśniewski"));
                       });
        dialogs.Expect(QStringLiteral("Osoba kontaktowa została dodana."), TModalResult::Ok);
        EXPECT_TRUE(contacts->AddRow());
        EXPECT_FALSE(window->CancelButton()->isEnabled());
        EXPECT_FALSE(window->IsCancelAllowed());
        EXPECT_EQ(window->CancelButton()->toolTip(),
                  QStringLiteral("Zablokowano możliwość anulowania"));
        EXPECT_EQ(Logged(childScript), scriptsBefore + 1);
        EXPECT_GE(Logged(QStringLiteral("\"_changed_data\":\"contacts\"")), 1);
      });
  EXPECT_TRUE(record->EditRow());
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(ContactsOf(Company + 3), 1);
}

// A sub-table's rows live in the record's buffer: editing one locks nothing on the server.
TEST_F(OptionFieldEndToEnd, ARowOfASubTableIsEditedWithoutALock) {
  TDataDefinition definition;
  definition.Name = QStringLiteral("controls");
  definition.TableDomainId = 7;
  std::unique_ptr<TTableData> value = CreateLayoutTable(7);
  value->SetDefinition(&definition);
  ASSERT_TRUE(TJsonParser::Parse(QStringLiteral(R"([{"name":"kod"}])"), value.get()));
  ASSERT_EQ(value->GetRowCount(), 1);
  auto* manager = dynamic_cast<TTableDomainOptionManager*>(valueManagers.GetManager(value.get()));
  ASSERT_NE(manager, nullptr);
  TTableRowDstAbs* row = value->GetRow(0);
  ASSERT_NE(row->GetRowId(), 0);
  manager->GetModel()->SetActRow(row);
  EXPECT_FALSE(manager->UsesRowLocking());
  const int locks = Logged(QStringLiteral("select_and_lock"));
  dialogs.Expect(QStringLiteral("Poprawa pozycji"), TModalResult::Cancel);
  EXPECT_FALSE(manager->EditRow());
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(QStringLiteral("select_and_lock")), locks);
  EXPECT_EQ(Logged(QStringLiteral("\"unlock\"")), 0);
}

TEST_F(OptionFieldEndToEnd, WithTheFilteringLibrarysConditionsTheEmbeddedGridFollowsItsRecord) {
  TFilterModelParts parts;
  standIns.Install<IModelParts>(&parts);
  TOptionManager* record = OpenOn(Company + 1);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(ContactsShownOnEditing(record),
            QStringList({QStringLiteral("Anna Lipińska"), QStringLiteral("Piotr Zieliński")}));
}

}  // namespace
