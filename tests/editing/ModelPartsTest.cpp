// The data model's parts while the filtering library is not installed: the plain value-set and
// compound conditions judge lines by their values' texts, and a plain grid line carries them.

#include <memory>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/ModelParts.h"
#include "foundation/Services.h"
#include "platform/PException.h"

namespace {

const char* kThreeRows = R"({"1":{"id":1,"nazwa":"Hurtownia Sowa","kraj":"PL"},)"
                         R"("2":{"id":2,"nazwa":"Brenner GmbH","kraj":"DE"},)"
                         R"("3":{"id":3,"nazwa":"Lumax Sp. z o.o.","kraj":"PL"}})";

class PlainModelPartsTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    db = MakeDataBase();
    db->LoadDictionary(
        QStringLiteral(R"({"16010":{"id":16010}})"),
        JsonObjectOf({FieldRowJson(16011, 16010, QStringLiteral("id"), QStringLiteral("2")),
                      FieldRowJson(16012, 16010, QStringLiteral("nazwa"), QStringLiteral("1")),
                      FieldRowJson(16013, 16010, QStringLiteral("kraj"), QStringLiteral("1"))}));
    table = db->AddTable(16010, QString::fromUtf8(kThreeRows));
  }

  TFieldDstAbs* Field(const QString& name) { return table->GetRow(0)->FindValue(name)->GetField(); }
  TDataDstAbs* Value(qint64 id, const QString& name) {
    return table->FindRowById(id)->FindValue(name);
  }
  std::unique_ptr<TModelConditionAbs> InSet(const QString& name, const QList<qint64>& ids) {
    std::unique_ptr<TValueSetConditionAbs> condition = parts.CreateValueInSetCondition(Field(name));
    for (qint64 id : ids) condition->AddValueFrom(Value(id, name));
    return condition;
  }
  // The ids of the rows whose plain grid line passes, joined by ",".
  QString Passing(TModelConditionAbs* condition) {
    std::unique_ptr<IGridRow> line(Service<IValueParts>().CreateGridRow());
    QStringList ids;
    for (int i = 0; i < table->GetRowCount(); ++i) {
      line->SetRow(table->GetRow(i));
      if (condition->Evaluate(line.get()))
        ids.append(QString::number(table->GetRow(i)->GetRowId()));
    }
    return ids.join(u',');
  }

  IModelParts parts;
  TTestDataBase* db = nullptr;
  TTableDst* table = nullptr;
};

TEST_F(PlainModelPartsTest, ConditionsJudgeTheLinesValueTexts) {
  // The value set: one member, two members (a repeated text counts once), none (every line).
  EXPECT_EQ(Passing(InSet(QStringLiteral("kraj"), {1}).get()), QStringLiteral("1,3"));
  EXPECT_EQ(Passing(InSet(QStringLiteral("nazwa"), {2, 3}).get()), QStringLiteral("2,3"));
  EXPECT_EQ(Passing(InSet(QStringLiteral("kraj"), {}).get()), QStringLiteral("1,2,3"));
  std::unique_ptr<TValueSetConditionAbs> nilMember =
      parts.CreateValueInSetCondition(Field(QStringLiteral("kraj")));
  nilMember->AddValueFrom(nullptr);
  EXPECT_EQ(Passing(nilMember.get()), QStringLiteral("1,2,3"));

  struct Case {
    bool isAnd;
    QList<QList<qint64>> children;  // each a value set on "nazwa" or, with a 0 first, "kraj"
    const char* passing;
  };
  const Case cases[] = {
      {true, {{0, 1}, {3}}, "3"},
      {true, {{0, 2}, {3}}, ""},
      {false, {{1}, {2}}, "1,2"},
      {false, {{0, 2}, {3}}, "2,3"},
      {true, {}, ""},
      {false, {}, ""},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TCompoundConditionAbs> compound = parts.CreateCompoundCondition(c.isAnd);
    for (QList<qint64> ids : c.children) {
      const bool country = ids.first() == 0;
      if (country) ids.removeFirst();
      compound->Add(InSet(country ? QStringLiteral("kraj") : QStringLiteral("nazwa"), ids));
    }
    EXPECT_EQ(Passing(compound.get()), QString::fromUtf8(c.passing))
        << (c.isAnd ? "and" : "or") << " of " << c.children.size();
  }

  // Replaced and deleted children: "kraj" = PL and "nazwa" = Brenner, then only "kraj" = DE.
  std::unique_ptr<TCompoundConditionAbs> both = parts.CreateCompoundCondition(true);
  both->Add(InSet(QStringLiteral("kraj"), {1}));
  both->Add(InSet(QStringLiteral("nazwa"), {2}));
  EXPECT_EQ(Passing(both.get()), QString());
  both->SetItem(0, InSet(QStringLiteral("kraj"), {2}));
  EXPECT_EQ(Passing(both.get()), QStringLiteral("2"));
  both->Delete(1);
  both->SetItem(0, InSet(QStringLiteral("kraj"), {1}));
  EXPECT_EQ(both->GetCount(), 1);
  EXPECT_EQ(Passing(both.get()), QStringLiteral("1,3"));
}

TEST_F(PlainModelPartsTest, ATableAsksItsRowsThroughAPlainLine) {
  EXPECT_TRUE(table->AnyRowMatches(InSet(QStringLiteral("kraj"), {2}).get()));
  std::unique_ptr<TCompoundConditionAbs> none = parts.CreateCompoundCondition(true);
  none->Add(InSet(QStringLiteral("kraj"), {2}));
  none->Add(InSet(QStringLiteral("nazwa"), {1}));
  EXPECT_FALSE(table->AnyRowMatches(none.get()));
}

TEST_F(PlainModelPartsTest, WhatOnlyHigherLibrariesMakeClaimsNothing) {
  IValueParts valuePartsDefault;
  EXPECT_EQ(valuePartsDefault.CreateEqualCondition(Field(QStringLiteral("kraj")), nullptr,
                                                   Value(1, QStringLiteral("kraj")), 0),
            nullptr);
  // No text: a copy of the row has nothing to put on the clipboard.
  EXPECT_EQ(valuePartsDefault.UniversalRowJson(table->FindRowById(1)), QString());
  EXPECT_TRUE(parts.CreateRowSelection()->IsEmpty());
  IActionRunner runner;
  std::unique_ptr<TSysActionDst> action(PNew<TSysActionDst>());
  action->SetRowId(16020);
  EXPECT_EQ(runner.CreateActionPerformer(action.get()), nullptr);
  // A run that cannot happen fails with the message the program gives for an unknown action.
  try {
    runner.ExecuteAction(action.get(), nullptr, true);
    ADD_FAILURE() << "the run was reported as done";
  } catch (const PException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Brak akcji o ID: 16020"));
  }
}

}  // namespace
