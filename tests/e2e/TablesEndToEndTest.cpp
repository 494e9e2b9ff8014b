// After a real sign-in to the demo server: the dictionary loads, a business option's rows are
// handed out kept, a where text fetches a private table, users come one row at a time through
// the row cache, and related rows come in one batch.

#include <gtest/gtest.h>

#include <memory>

#include "DemoSession.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/FieldDst.h"
#include "datamodel/LayoutTables.h"
#include "datamodel/RowCache.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "datamodel/Translation.h"
#include "foundation/GlobalState.h"
#include "serverlink/PortSender.h"
#include "support/StandIns.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 Contractors = 1001;
constexpr qint64 Invoices = 1004;
constexpr qint64 Users = 8;

QString Text(TTableRowDstAbs* row, const char* name) {
  return row ? row->GetValueByName(QLatin1String(name))->GetString() : QStringLiteral("<no row>");
}

class TablesEndToEnd : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override {
    SetProtocolLevel(GetParam());
    QString reason;
    ASSERT_TRUE(demo.Open(standIns, reason)) << reason.toStdString();
    descriptor = demo.Descriptor();
  }

  void TearDown() override {
    demo.Close();
    standIns.Restore();
    SetProtocolLevel(1);
  }

  TDemoDescriptor demo;
  TDemoSession& session = demo.Session;
  TDataBaseDst* descriptor = nullptr;
  StandIns standIns;
};

TEST_P(TablesEndToEnd, TheDictionaryDescribesItselfAndTheCompany) {
  TSysOptionDst* options = descriptor->GetSysOption(1);
  TSysOptionDst* fields = descriptor->GetSysOption(2);
  ASSERT_NE(options, nullptr);
  ASSERT_NE(fields, nullptr);
  EXPECT_EQ(descriptor->GetOptionTable()->GetSysOption(), options);
  EXPECT_EQ(descriptor->GetFieldTable()->GetSysOption(), fields);
  EXPECT_EQ(descriptor->GetComplexDomainTable()->GetSysOption(), descriptor->GetSysOption(7));

  TSysOptionDst* contractor = descriptor->FindSysOptionByName(QStringLiteral("contractor"));
  ASSERT_NE(contractor, nullptr);
  EXPECT_EQ(contractor->GetRowId(), Contractors);
  EXPECT_EQ(contractor->GetTitle(), QStringLiteral("Kontrahenci"));
  // Fifteen fields of its own (the contact persons and the delivery address among them) beside
  // "id" and "_sys_row_status".
  EXPECT_EQ(contractor->GetFieldList()->Count(), 17);
  TFieldDst* name = contractor->FindOptionField(QStringLiteral("name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetRowId(), 100102);
  EXPECT_EQ(name->GetFieldDefinition()->Title, QStringLiteral("Nazwa"));
  EXPECT_EQ(descriptor->GetSysField(100102), name);

  // Every value of a field row is bound to a field row of the real field table.
  TFieldDst* title = descriptor->GetSysField(205);
  ASSERT_NE(title, nullptr);
  TDataDstAbs* titleOfName = name->FindValue(QStringLiteral("title"));
  ASSERT_NE(titleOfName, nullptr);
  EXPECT_EQ(titleOfName->GetField(), title);
  EXPECT_EQ(name->GetIdValue()->GetField(), fields->FindOptionField(QStringLiteral("id")));

  // Complex domains, actions and commands are known; command parameters joined their command.
  EXPECT_NE(descriptor->GetComplexDomain(3), nullptr);
  EXPECT_GT(descriptor->GetActionTable()->GetRowCount(), 0);
  EXPECT_GT(descriptor->GetCommandTable()->GetRowCount(), 0);
  EXPECT_TRUE(descriptor->IsCachedWholeOption(Contractors));
  EXPECT_TRUE(descriptor->IsRowCachedOption(Users));
}

TEST_P(TablesEndToEnd, ABusinessOptionIsKeptWholeAndAWhereTextFetchesAPrivateTable) {
  TTableRef keptRef = descriptor->GetTable(Contractors);
  ASSERT_FALSE(keptRef.IsFetched());
  TTableDst* kept = keptRef.get();
  ASSERT_NE(kept, nullptr);
  // Every contractor of a real company's list: the kept table is the whole option.
  EXPECT_GE(kept->GetRowCount(), 200);
  EXPECT_EQ(Text(kept->FindRowById(Company + 4), "name"), QStringLiteral("Pub O'Brien Sp. z o.o."));
  EXPECT_EQ(Text(kept->FindRowById(Company + 5), "city"), QStringLiteral("Poznań"));
  EXPECT_FALSE(kept->IsFetchedFlag());
  // The second request is served from the kept table.
  EXPECT_EQ(descriptor->GetTable(Contractors).get(), kept);

  TTableRef fetched =
      descriptor->GetTable(TTableRequest(Contractors).WithWhere(QStringLiteral("city = 'Kraków'")));
  ASSERT_TRUE(fetched.IsFetched());
  ASSERT_NE(fetched.get(), kept);
  EXPECT_TRUE(fetched->IsFetchedFlag());
  // Just the rows of Kraków, as the kept table counts them.
  int inCracow = 0, supplierCount = 0;
  for (int i = 0; i < kept->GetRowCount(); ++i) {
    inCracow += Text(kept->GetRowByIndex(i), "city") == QStringLiteral("Kraków") ? 1 : 0;
    supplierCount += Text(kept->GetRowByIndex(i), "is_supplier") ==
                             Text(kept->FindRowById(Company + 2), "is_supplier")
                         ? 1
                         : 0;
  }
  ASSERT_EQ(fetched->GetRowCount(), inCracow);
  ASSERT_GE(inCracow, 2);
  QStringList codes;
  for (int i = 0; i < fetched->GetRowCount(); ++i) {
    EXPECT_EQ(Text(fetched->GetRowByIndex(i), "city"), QStringLiteral("Kraków"));
    codes << Text(fetched->GetRowByIndex(i), "code");
  }
  EXPECT_TRUE(codes.contains(QStringLiteral("KOWAL")));
  // A private copy of the definition, with the same fields.
  ASSERT_NE(fetched->GetSysOption(), descriptor->GetSysOption(Contractors));
  EXPECT_EQ(fetched->GetSysOption()->GetRowId(), Contractors);
  EXPECT_EQ(fetched->GetSysOption()->GetTitle(), QStringLiteral("Kontrahenci"));
  EXPECT_NE(fetched->GetSysOption()->FindOptionField(QStringLiteral("nip")), nullptr);

  // A view with a where text of its own is fetched as well.
  TTableRef suppliers = descriptor->GetTable(TTableRequest(Contractors).WithView(1002));
  ASSERT_TRUE(suppliers.IsFetched());
  EXPECT_TRUE(suppliers->IsFetchedFlag());
  // Kowalski i Synowie is a supplier: the kept rows of its mark are the view's.
  EXPECT_EQ(suppliers->GetRowCount(), supplierCount);
}

TEST_P(TablesEndToEnd, UsersComeRowByRowAndRelatedRowsInOneBatch) {
  TTableRowDstAbs* admin = descriptor->GetCachedRow(Company + 1, Users);
  ASSERT_NE(admin, nullptr);
  EXPECT_EQ(Text(admin, "login"), QStringLiteral("admin"));
  EXPECT_EQ(descriptor->GetSysUserRow(Company + 1), admin);
  EXPECT_EQ(descriptor->GetCachedRow(Company + 99, Users), nullptr);
  EXPECT_TRUE(descriptor->GetGlobalRowCache()->IsAbsent(Company + 99, Users));

  // The contractors of two invoices and an id the server does not have, read together.
  TTableRef invoices = descriptor->GetTable(Invoices);
  ASSERT_TRUE(invoices);
  ASSERT_GE(invoices->GetRowCount(), 2);
  TCacheRowTable cache;
  QList<qint64> wanted;
  for (int i = 0; i < 2; ++i)
    wanted << invoices->GetRow(i)->GetValueByName(QStringLiteral("id_contractor"))->GetInt64();
  wanted << Company + 77;
  for (qint64 id : wanted) cache.RequestRow(id, Contractors);
  cache.RequestRow(wanted.first(), Contractors);
  ASSERT_TRUE(cache.HasPendingRows());
  cache.FetchPendingRows();
  EXPECT_FALSE(cache.HasPendingRows());
  EXPECT_TRUE(session.Link()->GetLastRequest().contains(QStringLiteral("id in (")));
  EXPECT_NE(cache.FindRow(wanted[0], Contractors), nullptr);
  EXPECT_NE(cache.FindRow(wanted[1], Contractors), nullptr);
  EXPECT_EQ(cache.FindRow(Company + 77, Contractors), nullptr);
  EXPECT_TRUE(cache.IsAbsent(Company + 77, Contractors));
}

TEST_P(TablesEndToEnd, DefinitionRowsAndTheirLayoutsAreTyped) {
  auto* form = dynamic_cast<TSysFormEditDst*>(descriptor->GetSysFormEdit(1001));
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->GetCaption().isEmpty());
  EXPECT_NE(form->GetTabSheets(), nullptr);
  EXPECT_EQ(descriptor->GetSysParamValue(1)->GetString(), QStringLiteral("Velmora Demo"));
  ASSERT_NE(descriptor->GetSysParamByName(QStringLiteral("program_name")), nullptr);
  EXPECT_EQ(descriptor->GetSysParamByName(QStringLiteral("program_name"))->GetRowId(), 1);
  EXPECT_TRUE(descriptor->GetForwardDocBaseUrl().isEmpty());
  ASSERT_NE(descriptor->GetMenuTable(), nullptr);
  EXPECT_GT(descriptor->GetMenuTable()->GetRowCount(), 0);
}

TEST_P(TablesEndToEnd, StoredTextsAreTranslatedByLanguage) {
  constexpr qint64 GoodsGroups = 1002;
  constexpr qint64 English = 391;
  TTableRef groups = descriptor->GetTable(GoodsGroups);
  ASSERT_TRUE(groups);
  TTranslation& translation = *GetTranslation();
  translation.Clear();
  struct Case {
    qint64 row;
    const char* field;
    qint64 language;
    const char* expected;
  } cases[] = {
      {Company + 1, "name", English, "Trade goods"},
      {Company + 2, "name", English, "Teas"},
      // No translation row, or an empty translated text: the stored text.
      {Company + 3, "name", English, "Zioła"},
      {Company + 4, "description", English, "Usługi świadczone przez firmę."},
      // The stored language never asks.
      {Company + 1, "name", 390, "Towary handlowe"},
  };
  for (const Case& c : cases) {
    TTableRowDstAbs* row = groups->FindRowById(c.row);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(translation.GetRowFieldText(row, QLatin1String(c.field), GoodsGroups, c.language),
              QString::fromUtf8(c.expected))
        << c.row << " " << c.field;
  }
  translation.Clear();
}

INSTANTIATE_TEST_SUITE_P(ProtocolLevels, TablesEndToEnd, ::testing::Values(1, 2));

}  // namespace
