// The tree model: nodes built from rows by id and parent id, the filtered and searched copies
// (paths or whole subtrees), paths to rows, rows added and removed in every copy, and rows whose
// parent chain never reaches the top (a missing parent, a circle) left out and freed.

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

#include "DataModelTestSupport.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/TreeModel.h"
#include "foundation/JsonParser.h"
#include "foundation/PSet.h"
#include "platform/PException.h"
#include "support/QtPrinters.h"

namespace {

QString Field(qint64 id, const char* name, const char* domain) {
  return FieldRowJson(id, 5000, QString::fromUtf8(name), QString::fromUtf8(domain), QString());
}

// Rows whose name starts with the text.
class TNamePrefix : public TRowConditionAbs {
public:
  explicit TNamePrefix(const QString& prefix) : FPrefix(prefix) {}
  bool Evaluate(IGridRow* gridRow) override {
    ++Calls;
    return gridRow->GetRow()->GetChildString(QStringLiteral("nazwa")).startsWith(FPrefix);
  }
  int Calls = 0;

private:
  QString FPrefix;
};

// A whole number kept as its canonical digits, showing its own text alone, as the whole-number
// fields of the editing layer do.
class TCanonicalNumber : public TDataDstAbs {
public:
  TCanonicalNumber() { FKind = TJsonKind::jkLiteral; }
  bool ShowsOwnTextAlone() const override { return true; }
  void Changed() override {
    if (!FText.isEmpty()) FText = QString::number(GetInteger());
  }
};

class TCanonicalNumberDomain : public TTestDomain {
public:
  TDataDstAbs* CreateData(TDataDefinition* definition) override {
    auto* value = PNew<TCanonicalNumber>();
    value->SetDefinition(definition);
    return value;
  }
};

class TreeModelTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    FDataBase = MakeDataBase();
    FDataBase->LoadDictionary(QStringLiteral(R"({"5000":{"id":5000}})"),
                              JsonObjectOf({Field(100, "id", "2"), Field(101, "nazwa", "1"),
                                            Field(102, "id_grupa", "2")}));
    // 8 has no loaded parent and takes 9 with it; 10 and 11 are each other's parent; 12 is its
    // own; 20 and 21 are not in the grid data (rows added later).
    table = FDataBase->AddTable(
        5000, QStringLiteral(R"({"1":{"id":1,"nazwa":"Napoje","id_grupa":0},)"
                             R"("2":{"id":2,"nazwa":"Herbaty","id_grupa":1},)"
                             R"("3":{"id":3,"nazwa":"Soki","id_grupa":1},)"
                             R"("4":{"id":4,"nazwa":"Herbata zielona","id_grupa":2},)"
                             R"("5":{"id":5,"nazwa":"Zioła","id_grupa":2},)"
                             R"("6":{"id":6,"nazwa":"Słodycze","id_grupa":0},)"
                             R"("7":{"id":7,"nazwa":"Czekolady","id_grupa":6},)"
                             R"("8":{"id":8,"nazwa":"Przyprawy","id_grupa":99},)"
                             R"("9":{"id":9,"nazwa":"Pieprz","id_grupa":8},)"
                             R"("10":{"id":10,"nazwa":"Kawy","id_grupa":11},)"
                             R"("11":{"id":11,"nazwa":"Kawy ziarniste","id_grupa":10},)"
                             R"("12":{"id":12,"nazwa":"Żelki","id_grupa":12},)"
                             R"("13":{"id":13,"nazwa":"Kawa mielona","id_grupa":11},)"
                             R"("20":{"id":20,"nazwa":"Herbata czarna","id_grupa":2},)"
                             R"("21":{"id":21,"nazwa":"Przekąski","id_grupa":0},)"
                             R"("22":{"id":22,"nazwa":"Mięta","id_grupa":2}})"));
    idField = table->FindField(QStringLiteral("id"));
    parentField = table->FindField(QStringLiteral("id_grupa"));
    ASSERT_NE(idField, nullptr);
    ASSERT_NE(parentField, nullptr);
    for (qint64 id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})
      grid.AddRow(table->FindRowById(id));
  }

  // The answer's rows, read as the server's bytes (kept as text) or as text (values made), each
  // a line of the grid data.
  std::unique_ptr<TTableDst> ReadLines(const QString& answer, bool kept, TGridData& data) {
    auto rows = PMake<TTableDst>();
    rows->SetSysOption(FDataBase->GetSysOption(5000));
    if (kept)
      TJsonParser::ParseUtf8(answer.toUtf8(), rows.get());
    else
      TJsonParser::Parse(answer, rows.get());
    for (int r = 0; r < rows->GetRowCount(); ++r) {
      EXPECT_EQ(rows->GetRow(r)->HasDeferredMembers(), kept) << r;
      data.AddRow(rows->GetRow(r));
    }
    return rows;
  }
  // The tree built from the answer's rows with the parent field in the fixture's domain and in
  // one whose values show their own text: rows kept as text give the same tree as rows whose
  // values are made, the first build and one again from the same rows. Each domain's tree text.
  std::vector<QString> TreesReadFromTextAndFromValues(const QString& answer, int rowCount) {
    std::vector<QString> trees;
    TDataDefinition* definition = parentField->GetFieldDefinition();
    TDomainDstAbs* const fixtureDomain = definition->Domain;
    TCanonicalNumberDomain canonical;
    for (TDomainDstAbs* domain : {fixtureDomain, static_cast<TDomainDstAbs*>(&canonical)})
      for (bool kept : {false, true}) {
        SCOPED_TRACE(domain == fixtureDomain ? "the fixture's domain"
                                             : "values showing their text");
        SCOPED_TRACE(kept ? "kept as text" : "values made");
        definition->Domain = domain;
        TGridData data;
        const std::unique_ptr<TTableDst> rows = ReadLines(answer, kept, data);
        EXPECT_EQ(rows->GetRowCount(), rowCount);
        TTreeModelDst model;
        model.Build(&data, idField, parentField);
        if (!kept)
          trees.push_back(Text(model.GetRoot()));
        else
          EXPECT_EQ(Text(model.GetRoot()), trees.back());
        model.Build(&data, idField, parentField);
        EXPECT_EQ(Text(model.GetRoot()), trees.back());
      }
    definition->Domain = fixtureDomain;
    return trees;
  }
  // The tree under the root, one line a node, two blanks a level.
  static QString Text(TRowNode* root) {
    QString text;
    if (root) Append(root, -1, text);
    return text;
  }
  static void Append(TRowNode* node, int level, QString& text) {
    if (level >= 0)
      text += QString(level * 2, QLatin1Char(' ')) +
              node->GetRow()->GetChildString(QStringLiteral("nazwa")) + QLatin1Char('\n');
    for (int i = 0; i < node->ChildCount(); ++i) Append(node->GetRowChild(i), level + 1, text);
  }
  static QString PathText(const TTreePath& path) {
    QStringList names;
    for (TRowNode* node : path)
      names << (node->GetRow() ? node->GetRow()->GetChildString(QStringLiteral("nazwa"))
                               : QStringLiteral("*"));
    return names.join(QLatin1Char('/'));
  }

  TTestDataBase* FDataBase = nullptr;
  TTableDst* table = nullptr;
  TFieldDstAbs* idField = nullptr;
  TFieldDstAbs* parentField = nullptr;
  TGridData grid;
};

const char* const FullTree =
    "Napoje\n  Herbaty\n    Herbata zielona\n    Zioła\n  Soki\nSłodycze\n  Czekolady\n";

TEST_F(TreeModelTest, FilterAndSearchShowPathsOrSubtrees) {
  struct TCase {
    const char* filter;  // name prefix; nullptr for no filter
    bool includeChildNodes;
    const char* search;
    const char* tree;
  };
  const TCase cases[] = {
      {nullptr, false, "", FullTree},
      // Without child nodes a match keeps only the matching paths below it.
      {"Herbat", false, "", "Napoje\n  Herbaty\n    Herbata zielona\n"},
      {"Herbat", true, "", "Napoje\n  Herbaty\n    Herbata zielona\n    Zioła\n"},
      // The search ignores case, Polish letters too, and keeps paths only.
      {nullptr, false, "ZIOŁA", "Napoje\n  Herbaty\n    Zioła\n"},
      {nullptr, false, "SŁODYCZE", "Słodycze\n"},
      {nullptr, false, "herb", "Napoje\n  Herbaty\n    Herbata zielona\n"},
      // A search runs inside the filtered rows.
      {"Herbat", true, "zioła", "Napoje\n  Herbaty\n    Zioła\n"},
      {"Herbat", false, "zioła", ""},
      {"Czekol", false, "", "Słodycze\n  Czekolady\n"},
      {"Nic", true, "", ""},
      // Rows left out of the build are found by neither.
      {nullptr, false, "Pieprz", ""},
      {nullptr, false, "Kaw", ""},
      // A top-level row that passes keeps all it holds, or only itself.
      {"Napoje", true, "", "Napoje\n  Herbaty\n    Herbata zielona\n    Zioła\n  Soki\n"},
      {"Napoje", false, "", "Napoje\n"},
      {"Napoje", true, "zioła", "Napoje\n  Herbaty\n    Zioła\n"},
      // Rows that pass at two levels of one branch and in another branch.
      {"S", true, "", "Napoje\n  Soki\nSłodycze\n  Czekolady\n"},
      {"S", false, "", "Napoje\n  Soki\nSłodycze\n"},
      // A parent and its child both matching: the child's siblings stay out.
      {nullptr, false, "HERBAT", "Napoje\n  Herbaty\n    Herbata zielona\n"},
      // Polish letters in either case, inside a word.
      {nullptr, false, "łA", "Napoje\n  Herbaty\n    Zioła\n"},
      {nullptr, false, "słodycze", "Słodycze\n"},
      {nullptr, false, "o", FullTree},
      {nullptr, false, "nic takiego", ""},
      {"Nic", true, "zioła", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1/%2/%3")
                     .arg(QString::fromUtf8(c.filter ? c.filter : "-"))
                     .arg(c.includeChildNodes)
                     .arg(QString::fromUtf8(c.search))
                     .toStdString());
    TNamePrefix condition(QString::fromUtf8(c.filter ? c.filter : ""));
    TTreeModelDst model;
    model.Build(&grid, idField, parentField);
    model.SetFilter(c.filter ? &condition : nullptr, c.includeChildNodes);
    model.SetSearchText(QString::fromUtf8(c.search));
    EXPECT_EQ(Text(model.GetRoot()), QString::fromUtf8(c.tree));
    // The full tree stays whole beside its copies.
    EXPECT_EQ(Text(model.GetFullTree()->GetRoot()), QString::fromUtf8(FullTree));
  }
}

TEST_F(TreeModelTest, PathsRunFromTheRootToTheRow) {
  TTreeModelDst model;
  model.Build(&grid, idField, parentField);
  const struct {
    qint64 id;
    const char* path;
  } cases[] = {{5, "*/Napoje/Herbaty/Zioła"},
               {6, "*/Słodycze"},
               {0, ""},
               {99, ""},
               {9, ""},  // under a missing parent
               {10, ""},
               {12, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(PathText(model.GetPath(c.id)), QString::fromUtf8(c.path));
  }
  EXPECT_EQ(PathText(model.GetPathOfRow(table->FindRowById(4))),
            "*/Napoje/Herbaty/Herbata zielona");
  EXPECT_TRUE(model.GetPathOfRow(nullptr).isEmpty());
  EXPECT_EQ(model.GetFullTree()->NodeCount(), 8);  // the root and seven rows
  // The controller's reading: children by index and back.
  TRowNode* top = model.GetChild(model.GetRoot(), 0);
  EXPECT_EQ(model.GetChildCount(top), 2);
  EXPECT_EQ(model.IndexOfChild(top, model.GetChild(top, 1)), 1);
  EXPECT_EQ(model.IndexOfChild(model.GetRoot(), model.GetChild(top, 1)), -1);
  EXPECT_EQ(model.GetChild(top, 2), nullptr);
  EXPECT_TRUE(model.IsLeaf(model.GetChild(top, 1)));
}

TEST_F(TreeModelTest, ParentChainsThatNeverReachTheTopAreLeftOutAndFreed) {
  // Only rows without a way to the top: each is dropped, and ASan sees every node freed.
  TGridData lost;
  for (qint64 id : {13, 8, 9, 10, 11, 12}) lost.AddRow(table->FindRowById(id));
  TTreeModelDst model;
  model.Build(&lost, idField, parentField);
  ASSERT_NE(model.GetRoot(), nullptr);
  EXPECT_EQ(model.GetChildCount(model.GetRoot()), 0);
  // The circle is not followed by a search or a path either.
  model.SetSearchText(QStringLiteral("Kawy"));
  EXPECT_EQ(model.GetRoot(), nullptr);
  EXPECT_TRUE(model.GetPath(11).isEmpty());
}

TEST_F(TreeModelTest, ADuplicateIdEndsTheBuildWithAnEmptyTree) {
  TTreeModelDst model;
  model.Build(&grid, idField, parentField);
  TGridData twice;
  twice.AddRow(table->FindRowById(1));
  twice.AddRow(table->FindRowById(2));
  twice.AddRow(table->FindRowById(1));
  EXPECT_THROW(model.Build(&twice, idField, parentField), EListError);
  EXPECT_EQ(model.GetRoot(), nullptr);
  // Nil grid data changes nothing.
  model.Build(nullptr, idField, parentField);
  EXPECT_EQ(model.GetRoot(), nullptr);
}

TEST_F(TreeModelTest, RowsAddedAndRemovedChangeEveryCopy) {
  TNamePrefix condition(QStringLiteral("Herbat"));
  TTreeModelDst model;
  model.Build(&grid, idField, parentField);
  model.SetFilter(&condition, true);
  model.SetSearchText(QStringLiteral("herb"));

  TRowNode* added = model.AddRow(table->FindRowById(20), parentField);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetRowId(), 20);
  EXPECT_EQ(model.GetSearchTree()->Find([added](TRowNode* node) { return node == added; }), added);
  for (TRowTree* tree : {model.GetFullTree(), model.GetFilteredTree(), model.GetSearchTree()})
    EXPECT_EQ(PathText(TTreeModelDst::GetPathInTree(tree, 20)), "*/Napoje/Herbaty/Herbata czarna");

  // A top-level row goes under the root at once; one the filter refuses shows nowhere else.
  EXPECT_EQ(model.AddRow(table->FindRowById(21), parentField), nullptr);
  EXPECT_EQ(PathText(TTreeModelDst::GetPathInTree(model.GetFullTree(), 21)), "*/Przekąski");
  EXPECT_TRUE(TTreeModelDst::GetPathInTree(model.GetFilteredTree(), 21).isEmpty());
  EXPECT_FALSE(model.IsRowVisible(table->FindRowById(21)));
  EXPECT_TRUE(model.IsRowVisible(table->FindRowById(20)));

  // A removed parent takes its subtree out of every tree.
  model.RemoveRow(table->FindRowById(2));
  model.RemoveRow(nullptr);
  for (TRowTree* tree : {model.GetFullTree(), model.GetFilteredTree(), model.GetSearchTree()}) {
    EXPECT_TRUE(TTreeModelDst::GetPathInTree(tree, 2).isEmpty());
    EXPECT_TRUE(TTreeModelDst::GetPathInTree(tree, 20).isEmpty());
  }
  EXPECT_EQ(Text(model.GetFullTree()->GetRoot()),
            "Napoje\n  Soki\nSłodycze\n  Czekolady\nPrzekąski\n");
  // Filters and searches made after the changes see the changed tree.
  TNamePrefix sweets(QStringLiteral("S"));
  model.SetFilter(&sweets, false);
  model.SetSearchText(QStringLiteral("ŁOD"));
  EXPECT_EQ(Text(model.GetRoot()), "Słodycze\n");
  model.SetSearchText(QString());
  model.SetFilter(&condition, true);
  EXPECT_EQ(Text(model.GetRoot()), "");
  model.SetFilter(&sweets, true);
  EXPECT_EQ(Text(model.GetRoot()), "Napoje\n  Soki\nSłodycze\n  Czekolady\n");
  // A row added before a filter is set is filtered with the rest.
  TTreeModelDst another;
  another.Build(&grid, idField, parentField);
  another.AddRow(table->FindRowById(20), parentField);
  TNamePrefix teas(QStringLiteral("Herbata"));
  another.SetFilter(&teas, false);
  EXPECT_EQ(Text(another.GetRoot()),
            "Napoje\n  Herbaty\n    Herbata zielona\n    Herbata czarna\n");
  another.SetSearchText(QStringLiteral("CZARNA"));
  EXPECT_EQ(Text(another.GetRoot()), "Napoje\n  Herbaty\n    Herbata czarna\n");
}

TEST_F(TreeModelTest, EveryNodeIsFreedOnceWhateverHappenedToTheTreeSinceItsBuild) {
  TNamePrefix condition(QStringLiteral("Herbat"));
  // Names in reverse, so that sorted siblings differ from their linking order.
  const TPNodeAbs::TNodeComparer byName = [](TPNodeAbs* a, TPNodeAbs* b) {
    const QString name = QStringLiteral("nazwa");
    return QString::compare(static_cast<TRowNode*>(b)->GetRow()->GetChildString(name),
                            static_cast<TRowNode*>(a)->GetRow()->GetChildString(name));
  };
  const std::function<void(TTreeModelDst&)> changes[] = {
      [](TTreeModelDst&) {},
      [&](TTreeModelDst& model) {
        model.SetFilter(&condition, true);
        model.SetSearchText(QStringLiteral("zielona"));
      },
      [&](TTreeModelDst& model) { model.AddRow(table->FindRowById(20), parentField); },
      [&](TTreeModelDst& model) { model.AddRow(table->FindRowById(21), parentField); },
      [&](TTreeModelDst& model) { model.RemoveRow(table->FindRowById(2)); },
      [](TTreeModelDst& model) { model.ClearTrees(); },
  };
  for (bool sorted : {false, true})
    for (size_t c = 0; c < std::size(changes); ++c) {
      SCOPED_TRACE(std::to_string(c) + (sorted ? " sorted" : ""));
      auto model = std::make_unique<TTreeModelDst>();
      if (sorted) model->SetComparer(byName);
      model->Build(&grid, idField, parentField);
      changes[c](*model);
      // Built again, and freed with whatever the change left.
      model->Build(&grid, idField, parentField);
      model->SetFilter(nullptr, false);
      model->SetSearchText(QString());
      EXPECT_EQ(model->GetFullTree()->NodeCount(), 8);
      EXPECT_EQ(Text(model->GetRoot()),
                sorted ? QStringLiteral("Słodycze\n  Czekolady\nNapoje\n  Soki\n  Herbaty\n"
                                        "    Zioła\n    Herbata zielona\n")
                       : QString::fromUtf8(FullTree));
      changes[c](*model);
      model.reset();
    }
}

TEST_F(TreeModelTest, ARowAddedUnderAKeptSubtreeShowsThereAsAfterABuild) {
  TNamePrefix condition(QStringLiteral("Herbat"));
  for (bool includeChildNodes : {true, false}) {
    SCOPED_TRACE(includeChildNodes);
    TTreeModelDst model;
    model.Build(&grid, idField, parentField);
    model.SetFilter(&condition, includeChildNodes);
    TRowNode* added = model.AddRow(table->FindRowById(22), parentField);
    EXPECT_EQ(added != nullptr, includeChildNodes);
    const QString afterAdding = Text(model.GetRoot());
    // A build of the same rows shows the same tree.
    TGridData more;
    for (qint64 id : {1, 2, 3, 4, 5, 6, 7, 22}) more.AddRow(table->FindRowById(id));
    model.Build(&more, idField, parentField);
    EXPECT_EQ(afterAdding, Text(model.GetRoot()));
  }
}

TEST_F(TreeModelTest, ATopLevelRowIsAddedBeforeAnyBuild) {
  TTreeModelDst model;
  TRowNode* added = model.AddRow(table->FindRowById(21), parentField);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(Text(model.GetRoot()), "Przekąski\n");
  // Its parent is not in the tree: nothing is added.
  EXPECT_EQ(model.AddRow(table->FindRowById(20), parentField), nullptr);
}

TEST_F(TreeModelTest, CopiesFollowTheFilterAndSearchInEffect) {
  TNamePrefix herbal(QStringLiteral("Herbat"));
  TTreeModelDst model;
  model.Build(&grid, idField, parentField);
  model.SetFilter(&herbal, false);
  TRowTree* filtered = model.GetFilteredTree();
  model.SetSearchText(QStringLiteral("zielona"));
  EXPECT_EQ(model.GetActiveTree(), model.GetSearchTree());
  // An empty text puts the filtered copy back without making it again.
  const int calls = herbal.Calls;
  model.SetSearchText(QString());
  EXPECT_EQ(model.GetActiveTree(), filtered);
  EXPECT_EQ(herbal.Calls, calls);

  // The same condition with child nodes now wanted is applied again.
  model.SetFilter(&herbal, true);
  EXPECT_EQ(Text(model.GetRoot()), "Napoje\n  Herbaty\n    Herbata zielona\n    Zioła\n");
  // A reload keeps the filter and the search in effect.
  model.SetSearchText(QStringLiteral("zioła"));
  model.Build(&grid, idField, parentField);
  EXPECT_EQ(Text(model.GetRoot()), "Napoje\n  Herbaty\n    Zioła\n");
  // No filter: the full tree.
  model.SetSearchText(QString());
  model.SetFilter(nullptr, true);
  EXPECT_EQ(model.GetActiveTree(), model.GetFullTree());
  model.ClearTrees();
  EXPECT_EQ(model.GetRoot(), nullptr);
  EXPECT_EQ(model.GetFullTree()->NodeCount(), 0);
}

TEST_F(TreeModelTest, SiblingsFollowTheComparerAtEveryLevel) {
  TTreeModelDst model;
  model.SetComparer([](TPNodeAbs* left, TPNodeAbs* right) {
    auto name = [](TPNodeAbs* node) {
      return static_cast<TRowNode*>(node)->GetRow()->GetChildString(QStringLiteral("nazwa"));
    };
    return -QString::compare(name(left), name(right));
  });
  model.Build(&grid, idField, parentField);
  EXPECT_EQ(Text(model.GetRoot()),
            "Słodycze\n  Czekolady\nNapoje\n  Soki\n  Herbaty\n    Zioła\n    Herbata zielona\n");
}

TEST_F(TreeModelTest, ACopiedSubtreeSharesRowsButNotNodes) {
  TTreeModelDst model;
  model.Build(&grid, idField, parentField);
  TRowNode* herbs = model.GetPath(2).last();
  std::unique_ptr<TRowNode> copy = TRowTree::CopySubtree(herbs);
  EXPECT_EQ(Text(copy.get()), "Herbata zielona\nZioła\n");
  EXPECT_EQ(copy->GetRow(), herbs->GetRow());
  EXPECT_NE(copy->GetRowChild(0), herbs->GetRowChild(0));
  EXPECT_EQ(copy->GetRowChild(0)->GetParent(), copy.get());
  EXPECT_EQ(copy->GetRowChild(1)->GetRowId(), 5);

  // Clear keeps the root, ClearAll frees it too.
  TRowTree tree(std::move(copy));
  EXPECT_EQ(tree.NodeCount(), 3);
  tree.Clear();
  EXPECT_EQ(tree.NodeCount(), 1);
  tree.ClearAll();
  EXPECT_EQ(tree.GetRoot(), nullptr);
  EXPECT_EQ(tree.Find([](TRowNode*) { return true; }), nullptr);
}

TEST(PSetTest, KeepsEachIdOnce) {
  TPSet<qint64> set;
  EXPECT_TRUE(set.IsEmpty());
  set.Add(-7);
  set.Add(-7);
  set.Add(1LL << 40);
  EXPECT_TRUE(set.Contains(-7));
  EXPECT_TRUE(set.Contains(1LL << 40));
  EXPECT_FALSE(set.Contains(7));
  set.Clear();
  EXPECT_TRUE(set.IsEmpty());
}

}  // namespace

namespace {

struct TBuildCase {
  const char* what;
  // id, parent id, name; in the grid data's order.
  std::vector<std::tuple<qint64, qint64, const char*>> rows;
  // One line a node, two blanks a level: "id name"; empty when the build raises.
  const char* tree;
};

}  // namespace

TEST_F(TreeModelTest, TheBuiltTreeKeepsRowOrderAndLevelsWhateverTheIds) {
  std::vector<std::tuple<qint64, qint64, const char*>> deep, many;
  // A chain forty levels deep given from the bottom up, and sixty top-level rows out of order.
  for (qint64 level = 40; level >= 1; --level) deep.emplace_back(level, level - 1, "Poziom");
  for (qint64 i = 0; i < 60; ++i) many.emplace_back((i * 37) % 60 + 1, 0, "Grupa");
  QString deepTree, manyTree;
  for (qint64 level = 1; level <= 40; ++level)
    deepTree +=
        QString((level - 1) * 2, QLatin1Char(' ')) + QStringLiteral("%1 Poziom\n").arg(level);
  for (const auto& [id, parent, name] : many) manyTree += QStringLiteral("%1 Grupa\n").arg(id);
  const QByteArray deepText = deepTree.toUtf8(), manyText = manyTree.toUtf8();

  const std::vector<TBuildCase> cases = {
      {"parents after their children",
       {{5, 3, "E"}, {4, 3, "D"}, {3, 1, "C"}, {1, 0, "A"}, {2, 0, "B"}, {6, 4, "F"}},
       "1 A\n  3 C\n    5 E\n    4 D\n      6 F\n2 B\n"},
      {"equal names keep the rows' order",
       {{7, 0, "Kawa"}, {3, 0, "Kawa"}, {5, 7, "Kawa"}, {4, 7, "Kawa"}},
       "7 Kawa\n  5 Kawa\n  4 Kawa\n3 Kawa\n"},
      {"ids far apart, negative ones too",
       {{3600000000001, 0, "A"}, {-5, 3600000000001, "B"}, {900000000000, -5, "C"}, {2, 0, "D"}},
       "3600000000001 A\n  -5 B\n    900000000000 C\n2 D\n"},
      {"a missing parent and a circle are left out, close ids",
       {{1, 0, "A"}, {2, 9, "B"}, {3, 4, "C"}, {4, 3, "D"}, {5, 1, "E"}, {6, 2, "F"}},
       "1 A\n  5 E\n"},
      {"a missing parent and a circle are left out, ids far apart",
       {{1, 0, "A"},
        {2, 99999999999, "B"},
        {3000000000, 4, "C"},
        {4, 3000000000, "D"},
        {5, 1, "E"}},
       "1 A\n  5 E\n"},
      {"a row under itself", {{1, 1, "A"}, {2, 0, "B"}}, "2 B\n"},
      {"a duplicate among ids far apart",
       {{1, 0, "A"}, {5000000000, 1, "B"}, {5000000000, 0, "C"}},
       ""},
      {"a row with id 0", {{1, 0, "A"}, {0, 1, "B"}}, ""},
      {"deep levels", deep, deepText.constData()},
      {"many top-level rows", many, manyText.constData()},
  };
  std::function<void(TRowNode*, int, QString&)> append = [&append](TRowNode* node, int level,
                                                                   QString& text) {
    if (level >= 0)
      text += QString(level * 2, QLatin1Char(' ')) +
              QStringLiteral("%1 %2\n")
                  .arg(node->GetRow()->GetChildInteger(QStringLiteral("id")))
                  .arg(node->GetRow()->GetChildString(QStringLiteral("nazwa")));
    for (int i = 0; i < node->ChildCount(); ++i) append(node->GetRowChild(i), level + 1, text);
  };
  for (const TBuildCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A table a row: the grid data in the case's order, a duplicate id in a second table.
    std::vector<std::unique_ptr<TTableDst>> tables;
    TGridData data;
    for (const auto& [id, parent, name] : c.rows) {
      tables.push_back(PMake<TTableDst>());
      tables.back()->SetSysOption(FDataBase->GetSysOption(5000));
      TJsonParser::Parse(QStringLiteral(R"({"%1":{"id":%1,"nazwa":"%2","id_grupa":%3}})")
                             .arg(id)
                             .arg(QString::fromUtf8(name))
                             .arg(parent),
                         tables.back().get());
      ASSERT_EQ(tables.back()->GetRowCount(), 1);
      data.AddRow(tables.back()->GetRow(0));
    }
    ASSERT_EQ(data.GetRowCount(), int(c.rows.size()));
    TTreeModelDst model;
    QString text;
    if (*c.tree == 0) {
      EXPECT_THROW(model.Build(&data, idField, parentField), EListError);
      EXPECT_EQ(model.GetRoot(), nullptr);
      continue;
    }
    model.Build(&data, idField, parentField);
    append(model.GetRoot(), -1, text);
    EXPECT_EQ(text.toStdString(), std::string(c.tree));
  }
}

TEST_F(TreeModelTest, IdsAndParentIdsAreReadAsWholeNumbersInWhateverFormTheyCome) {
  // Strings, decimals, blanks, signs, leading zeros, 18 and 19 digits, too many digits, text;
  // each row under its id's key, two with their members in another order; a parent id given
  // twice, none, as an array, and the same number written apart from the row before.
  const QString answer = QStringLiteral(
      R"({"1":{"id":1,"nazwa":"A","id_grupa":0},)"
      R"("2":{"id":"2","nazwa":"B","id_grupa":1.0},)"
      R"("123456789012345678":{"id":123456789012345678,"nazwa":"C","id_grupa":"00002"},)"
      R"("1234567890123456789":{"id":1234567890123456789,"nazwa":"D","id_grupa":" 123456789012345678"},)"
      R"("-7":{"id":-7,"nazwa":"E","id_grupa":"+1"},)"
      R"("8":{"id_grupa":"1.9","nazwa":"F","id":8},)"
      R"("9":{"nazwa":"G","id_grupa":"abc","id":9},)"
      R"("10":{"id":10,"nazwa":"H","id_grupa":""},)"
      R"("11":{"id":11,"nazwa":"I","id_grupa":9223372036854775807},)"
      R"("12":{"id":12,"nazwa":"J","id_grupa":-7},)"
      R"("13":{"id":13,"nazwa":"K","id_grupa":"-"},)"
      R"("14":{"id":14,"nazwa":"L","id_grupa":1234567890123456789},)"
      R"("15":{"id":15,"nazwa":"M","id_grupa":99999999999999999999},)"
      R"("16":{"id":"16.5","nazwa":"N","id_grupa":-0},)"
      R"("17":{"id":17,"nazwa":"O","id_grupa":1,"ID_GRUPA":"2"},)"
      R"("18":{"id":18,"nazwa":"P"},)"
      R"("19":{"id":19,"nazwa":"Q","id_grupa":[1]},)"
      R"("20":{"id":20,"nazwa":"R","id_grupa":"2"},)"
      R"("21":{"id":21,"nazwa":"S","id_grupa":2}})");
  // Read as text the rows make their values at once; read as the server's bytes they keep
  // their members as text, which the build reads without making the values.
  for (bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "kept as text" : "values made");
    TGridData data;
    const std::unique_ptr<TTableDst> rows = ReadLines(answer, kept, data);
    ASSERT_EQ(rows->GetRowCount(), 19);
    TTreeModelDst model;
    model.Build(&data, idField, parentField);
    EXPECT_EQ(Text(model.GetRoot()),
              QStringLiteral("A\n  B\n    C\n      D\n        L\n    O\n    R\n    S\n  E\n    J\n"
                             "  F\nG\nH\nK\nM\nN\nP\nQ\n"));
  }
}

TEST_F(TreeModelTest, ParentIdsWrittenAlikeOrNearlySoReadTheSameFromTextAsFromValues) {
  // Rows kept as text read the same parents as rows whose values are made, whether a parent id
  // comes again written the same or a byte apart: quoted or not, with a zero before, a point, a
  // blank, a sign; and many parents, each under many rows.
  const char* const forms[] = {"%1",      "\"%1\"", "%1.0",    "\"0%1\"", "\" %1\"",  "\"%1 \"",
                               "\"+%1\"", "-%1",    "\"%1x\"", "%1%1",    "\"%1.9\"", "%1"};
  constexpr int kGroups = 1500;
  QString answer = QStringLiteral("{");
  int id = 0;
  const auto add = [&answer, &id](const QString& parent) {
    ++id;
    answer += QStringLiteral(R"(%1"%2":{"id":%2,"nazwa":"R%2","id_grupa":%3})")
                  .arg(id > 1 ? QStringLiteral(",") : QString())
                  .arg(id)
                  .arg(parent);
  };
  for (int g = 1; g <= kGroups; ++g) add(QStringLiteral("0"));
  // Each group's id in every form, the groups in turn, so that a form comes back after others.
  for (const char* form : forms)
    for (int g = 1; g <= kGroups; g += 7) add(QString::fromLatin1(form).arg(g));
  for (int r = 0; r < 3000; ++r) add(QString::number(1 + (r * 31) % kGroups));
  answer += QLatin1Char('}');

  for (const QString& tree : TreesReadFromTextAndFromValues(answer, id))
    EXPECT_GT(tree.count(QLatin1Char('\n')), 6000);
}

TEST_F(TreeModelTest, LongParentIdsNamedAgainReadTheSameFromTextAsFromValues) {
  // Parent ids written in 13 to 19 bytes, plain and quoted, ids alike but for their last digits,
  // each parent named by many rows in turn: rows kept as text read the same parents as rows
  // whose values are made, the first time a text comes and every time after.
  const qint64 bases[] = {1000000000000LL, 10000000000000LL, 100000000000000LL, 1000000000000000LL,
                          10000000000000000LL};
  constexpr int kPerBase = 40;
  std::vector<qint64> groups;
  for (qint64 base : bases)
    for (int g = 1; g <= kPerBase; ++g) groups.push_back(base + g);
  QString answer = QStringLiteral("{");
  const auto add = [&answer](qint64 id, const QString& parent) {
    answer += QStringLiteral(R"(%1"%2":{"id":%2,"nazwa":"R%2","id_grupa":%3})")
                  .arg(answer.size() > 1 ? QStringLiteral(",") : QString())
                  .arg(id)
                  .arg(parent);
  };
  for (qint64 group : groups) add(group, QStringLiteral("0"));
  constexpr int kRows = 3000;
  for (int r = 1; r <= kRows; ++r) {
    const QString parent = QString::number(groups[size_t(r * 37) % groups.size()]);
    add(r, r % 3 == 0 ? QLatin1Char('"') + parent + QLatin1Char('"') : parent);
  }
  answer += QLatin1Char('}');

  for (const QString& tree : TreesReadFromTextAndFromValues(answer, int(groups.size()) + kRows))
    EXPECT_EQ(tree.count(QLatin1Char('\n')), int(groups.size()) + kRows);
}

TEST_F(TreeModelTest, RowsKeptAsTextAmongRowsWhoseValuesAreMadeBuildTheSameTree) {
  // A row's values are made when something asks for them (showing it, an edit), so a build
  // meets rows kept as text and made rows side by side, in runs short and long. Ids and parent
  // ids are read from both alike, whichever the rows before and after them are.
  constexpr int kRows = 300;
  QString answer = QStringLiteral("{");
  for (int id = 1; id <= kRows; ++id) {
    const int parent = id <= 10 ? 0 : 1 + (id * 7) % (id - 1);
    answer += QStringLiteral(R"(%1"%2":{"id":%2,"nazwa":"R%2","id_grupa":%3})")
                  .arg(id > 1 ? QStringLiteral(",") : QString())
                  .arg(id)
                  .arg(parent);
  }
  answer += QLatin1Char('}');
  TGridData madeData;
  const std::unique_ptr<TTableDst> madeRows = ReadLines(answer, false, madeData);
  TTreeModelDst made;
  made.Build(&madeData, idField, parentField);
  const QString expected = Text(made.GetRoot());
  ASSERT_EQ(expected.count(QLatin1Char('\n')), kRows);

  // A row's id value may be made alone, listed beside the text the row keeps.
  const auto readAll = [](TTableRowDstAbs* row) { row->ReadDeferredMembers(); };
  const auto idMade = [](TTableRowDstAbs* row) { row->GetIdValue(); };
  const struct {
    const char* what;
    std::function<bool(int)> madeRow;
    std::function<void(TTableRowDstAbs*)> make;
  } cases[] = {
      {"every other row made", [](int r) { return r % 2 == 1; }, readAll},
      {"every fifth row made", [](int r) { return r % 5 == 0; }, readAll},
      {"the first half made", [](int r) { return r < kRows / 2; }, readAll},
      {"a run of twenty made in the middle", [](int r) { return r >= 140 && r < 160; }, readAll},
      {"runs of three made, then thirteen kept", [](int r) { return r % 16 < 3; }, readAll},
      {"all but the last few made", [](int r) { return r < kRows - 5; }, readAll},
      {"every third row's id value made", [](int r) { return r % 3 == 0; }, idMade},
      {"every row's id value made", [](int) { return true; }, idMade},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TGridData data;
    const std::unique_ptr<TTableDst> rows = ReadLines(answer, true, data);
    for (int r = 0; r < rows->GetRowCount(); ++r)
      if (c.madeRow(r)) c.make(rows->GetRow(r));
    TTreeModelDst model;
    model.Build(&data, idField, parentField);
    EXPECT_EQ(Text(model.GetRoot()), expected);
    model.Build(&data, idField, parentField);
    EXPECT_EQ(Text(model.GetRoot()), expected);
  }
}

TEST_F(TreeModelTest, FiltersAndSearchesKeepWhatTheTreeWalkKeepsAskingTheSameRows) {
  // 400 rows listed in an order unlike the tree's (a parent often after its children): a chain
  // 40 levels deep, parents missing, a circle, names with Polish letters in both cases.
  const char* const words[] = {"Herbata", "ZIOŁA", "zioła", "Kawa", "Łódź",
                               "żółw",    "Żółte", "Mięta", "Soki"};
  constexpr int kRows = 400;
  quint32 seed = 12345;
  const auto next = [&seed](quint32 below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  std::vector<int> order(kRows);
  for (int i = 0; i < kRows; ++i) order[size_t(i)] = i + 1;
  for (int i = kRows - 1; i > 0; --i) std::swap(order[size_t(i)], order[next(quint32(i + 1))]);
  // A row's parent comes before it in the tree's making: ids by rank.
  std::vector<qint64> parents(kRows + 1, 0);
  for (int rank = 1; rank < kRows; ++rank) {
    const int id = order[size_t(rank)];
    if (rank >= 300 && rank < 340)
      parents[size_t(id)] = order[size_t(rank - 1)];
    else if (next(10) != 0)
      parents[size_t(id)] = order[next(quint32(rank))];
  }
  parents[size_t(order[350])] = 9999;
  parents[size_t(order[360])] = order[361];
  parents[size_t(order[361])] = order[360];
  QString json = QStringLiteral("{");
  for (int rank = 0; rank < kRows; ++rank) {
    const int id = order[size_t((rank * 7) % kRows)];
    json += QStringLiteral(R"(%1"%2":{"id":%2,"nazwa":"%3 %4","id_grupa":%5})")
                .arg(rank ? QStringLiteral(",") : QString())
                .arg(id)
                .arg(QString::fromUtf8(words[next(quint32(std::size(words)))]))
                .arg(id % 50)
                .arg(parents[size_t(id)]);
  }
  json += QLatin1Char('}');
  auto rows = PMake<TTableDst>();
  rows->SetSysOption(FDataBase->GetSysOption(5000));
  TJsonParser::Parse(json, rows.get());
  ASSERT_EQ(rows->GetRowCount(), kRows);
  TGridData data;
  for (int r = 0; r < kRows; ++r) data.AddRow(rows->GetRow(r));

  const TPNodeAbs::TNodeComparer byName = [](TPNodeAbs* left, TPNodeAbs* right) {
    auto name = [](TPNodeAbs* node) {
      return static_cast<TRowNode*>(node)->GetRow()->GetChildString(QStringLiteral("nazwa"));
    };
    return -QString::compare(name(left), name(right));
  };
  const char* const filters[] = {nullptr, "Herbata", "Ł", "ż", "K", "Soki 1", "Nic"};
  const char* const searches[] = {"", "zioła", "ŁÓ", "a", "1", "Ż", "nic takiego"};
  for (bool sorted : {false, true})
    for (const char* filter : filters)
      for (bool includeChildNodes : {false, true})
        for (const char* search : searches) {
          SCOPED_TRACE(QStringLiteral("%1/%2/%3/%4")
                           .arg(sorted)
                           .arg(QString::fromUtf8(filter ? filter : "-"))
                           .arg(includeChildNodes)
                           .arg(QString::fromUtf8(search))
                           .toStdString());
          const QString prefix = QString::fromUtf8(filter ? filter : "");
          TNamePrefix condition(prefix), walked(prefix);
          TTreeModelDst model;
          if (sorted) model.SetComparer(byName);
          model.Build(&data, idField, parentField);
          model.SetFilter(filter ? &condition : nullptr, includeChildNodes);
          model.SetSearchText(QString::fromUtf8(search));
          // The tree walk over the full tree, by the same rules.
          TRowTree* full = model.GetFullTree();
          std::unique_ptr<TRowTree> passed;
          if (filter)
            passed = full->Filter(includeChildNodes, [&walked](TRowNode* node) {
              return TTreeModelDst::MatchesRow(&walked, node->GetRow());
            });
          TRowTree* source = passed ? passed.get() : full;
          std::unique_ptr<TRowTree> found;
          if (*search) found = source->FilterBySearchText(QString::fromUtf8(search));
          EXPECT_EQ(Text(model.GetRoot()), Text((found ? found.get() : source)->GetRoot()));
          EXPECT_EQ(condition.Calls, walked.Calls);
        }
}

TEST_F(TreeModelTest, ManyRowsBuiltChangedAndBuiltAgainKeepTheTreeTheRowsDescribe) {
  // 2,600 rows listed apart from the tree's order (a parent often after its children), with
  // parents missing, a circle and a row under itself; rows of a second answer added later.
  constexpr int kRows = 2600;
  quint32 seed = 424242;
  const auto next = [&seed](quint32 below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  std::vector<int> byRank(kRows);
  for (int i = 0; i < kRows; ++i) byRank[size_t(i)] = i + 1;
  for (int i = kRows - 1; i > 0; --i) std::swap(byRank[size_t(i)], byRank[next(quint32(i + 1))]);
  std::vector<qint64> parents(kRows + 1, 0);
  for (int rank = 1; rank < kRows; ++rank)
    if (next(8) != 0) parents[size_t(byRank[size_t(rank)])] = byRank[next(quint32(rank))];
  parents[size_t(byRank[2000])] = 99999;
  parents[size_t(byRank[2100])] = byRank[2101];
  parents[size_t(byRank[2101])] = byRank[2100];
  parents[size_t(byRank[2200])] = byRank[2200];
  // The grid data's order: every seventh rank on.
  std::vector<std::pair<qint64, qint64>> listed;
  for (int i = 0; i < kRows; ++i) {
    const int id = byRank[size_t((i * 7) % kRows)];
    listed.emplace_back(id, parents[size_t(id)]);
  }
  const auto answer = [](const std::vector<std::pair<qint64, qint64>>& rows) {
    QString json = QStringLiteral("{");
    for (const auto& [id, parent] : rows)
      json += QStringLiteral(R"(%1"%2":{"id":%2,"nazwa":"Grupa %2","id_grupa":%3})")
                  .arg(json.size() > 1 ? QStringLiteral(",") : QString())
                  .arg(id)
                  .arg(parent);
    return json + QLatin1Char('}');
  };
  auto rows = PMake<TTableDst>();
  rows->SetSysOption(FDataBase->GetSysOption(5000));
  TJsonParser::Parse(answer(listed), rows.get());
  ASSERT_EQ(rows->GetRowCount(), kRows);
  const std::vector<std::pair<qint64, qint64>> extra = {
      {5001, byRank[0]}, {5002, 5001}, {5003, 0}, {5004, byRank[1500]}, {5005, 77777}};
  auto added = PMake<TTableDst>();
  added->SetSysOption(FDataBase->GetSysOption(5000));
  TJsonParser::Parse(answer(extra), added.get());

  // The tree the rows describe, worked out apart from the model: children in the order given,
  // the rows removed left out with all they hold.
  const auto expected = [](const std::vector<std::pair<qint64, qint64>>& given,
                           const std::vector<qint64>& removed) {
    std::map<qint64, std::vector<qint64>> children;
    for (const auto& [id, parent] : given)
      if (std::find(removed.begin(), removed.end(), id) == removed.end())
        children[parent].push_back(id);
    QString text;
    std::vector<std::pair<qint64, int>> pending;
    for (auto it = children[0].rbegin(); it != children[0].rend(); ++it)
      pending.emplace_back(*it, 0);
    while (!pending.empty()) {
      const auto [id, level] = pending.back();
      pending.pop_back();
      text += QString(level * 2, QLatin1Char(' ')) + QString::number(id) + QLatin1Char('\n');
      const std::vector<qint64>& under = children[id];
      for (auto it = under.rbegin(); it != under.rend(); ++it) pending.emplace_back(*it, level + 1);
    }
    return text;
  };
  const auto ids = [](TRowNode* root) {
    QString text;
    std::vector<std::pair<TRowNode*, int>> pending;
    if (root)
      for (int i = root->ChildCount() - 1; i >= 0; --i)
        pending.emplace_back(root->GetRowChild(i), 0);
    while (!pending.empty()) {
      const auto [node, level] = pending.back();
      pending.pop_back();
      text += QString(level * 2, QLatin1Char(' ')) + QString::number(node->GetRowId()) +
              QLatin1Char('\n');
      for (int i = node->ChildCount() - 1; i >= 0; --i)
        pending.emplace_back(node->GetRowChild(i), level + 1);
    }
    return text;
  };

  TGridData data;
  for (int r = 0; r < kRows; ++r) data.AddRow(rows->GetRow(r));
  TNamePrefix condition(QStringLiteral("Grupa 1"));
  auto model = std::make_unique<TTreeModelDst>();
  model->Build(&data, idField, parentField);
  EXPECT_EQ(ids(model->GetRoot()), expected(listed, {}));
  EXPECT_GT(model->GetFullTree()->NodeCount(), 2000);
  model->SetFilter(&condition, true);
  model->SetSearchText(QStringLiteral("5"));

  // Rows added under rows of the build and under the root; rows removed with what they hold,
  // among them a row added and a row holding one; each step seen in the full tree.
  std::vector<std::pair<qint64, qint64>> now = listed;
  std::vector<qint64> removed;
  for (const auto& [id, parent] : extra) {
    model->AddRow(added->FindRowById(id), parentField);
    now.emplace_back(id, parent);
  }
  EXPECT_EQ(ids(model->GetFullTree()->GetRoot()), expected(now, removed));
  for (qint64 id : {qint64(5002), qint64(byRank[1500]), qint64(byRank[3]), qint64(byRank[0])}) {
    SCOPED_TRACE(id);
    model->RemoveRow(id > 5000 ? added->FindRowById(id) : rows->FindRowById(id));
    removed.push_back(id);
    EXPECT_EQ(ids(model->GetFullTree()->GetRoot()), expected(now, removed));
  }

  // Built again over fewer rows while copies are in effect, then over none, then freed whole.
  TGridData fewer;
  std::vector<std::pair<qint64, qint64>> half;
  for (int r = 0; r < kRows; r += 2) {
    fewer.AddRow(rows->GetRow(r));
    half.push_back(listed[size_t(r)]);
  }
  model->Build(&fewer, idField, parentField);
  EXPECT_EQ(ids(model->GetFullTree()->GetRoot()), expected(half, {}));
  model->Build(&data, idField, parentField);
  EXPECT_EQ(ids(model->GetFullTree()->GetRoot()), expected(listed, {}));
  TGridData none;
  model->Build(&none, idField, parentField);
  EXPECT_EQ(model->GetFullTree()->NodeCount(), 1);
  model->Build(&data, idField, parentField);
  model.reset();
}
