// The print configuration tree: which components get nodes and how they are captioned, the
// configuration JSON both ways, and a component hidden in the tree gone from the next layout.

#include <gtest/gtest.h>

#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "print/GridObjects.h"
#include "print/PrintTestSupport.h"
#include "printwindows/PrintConfigTree.h"

namespace {

// The invoice's components: a header that is not configurable holding a configurable logo, a
// summary grid with two configurable cells, a duplicate of the summary's path, plain footers
// holding a configurable one, an item without a name (skipped with what it holds).
const char* ComponentList = R"([
  {"name":"naglowek","text_value":"Faktura","components":[
    {"name":"logo","allow_change_visible":true,"change_param_title":"Logo firmy"}]},
  {"name":"podsumowanie","allow_change_visible":true,"id_sys_const_list-print_component_type":"56",
   "grid_columns":[{"id_sys_const_list-column_type":"84","width":40},
                   {"id_sys_const_list-column_type":"84","width":40}],
   "components":[
    {"name":"razem","allow_change_text":true,"text_value":"Suma","x":1,"y":1,
     "id_sys_const_list-print_component_type":"54"},
    {"name":"uwagi","allow_change_visible":true,"text_value":"Uwaga","x":2,"y":1,
     "id_sys_const_list-print_component_type":"54"}]},
  {"name":"podsumowanie","allow_change_text":true,"components":[
    {"name":"ukryty","allow_change_visible":true}]},
  {"name":"stopki","components":[{"name":"stopka","allow_change_visible":true,"text_value":"Dziękujemy"}]},
  {"title":"bez nazwy","x":[{"name":"zgubiony","allow_change_visible":true}]},
  {"name":"tlo","text_value":"nic do zmiany"}
])";

// Flattens the tree depth first into one line per node, two spaces deeper for each level, with
// "[x]" after a disabled node. The node passed in is not listed itself, so passing the root gives
// the top level without indent.
QStringList Captions(const TReportConfigNode* node, const QString& indent = QString()) {
  QStringList lines;
  for (const auto& child : node->children) {
    lines << indent + child->caption + (child->disabled ? QStringLiteral(" [x]") : QString());
    lines << Captions(child.get(), indent + QStringLiteral("  "));
  }
  return lines;
}

// A component without flags gets no node, and its configurable children move up to the nearest
// node above: the logo inside "naglowek" stands at the top level, while "(razem)" stays under
// "(podsumowanie)", which has a node.
TEST(PrintConfigTree, NodesStandForConfigurableComponentsUnderTheNodeAboveThem) {
  struct Case {
    const char* name;
    // The first flag is the administrator's, the second lets the viewer see component names beside
    // the captions.
    TReportConfigTree::TViewer viewer;
    QStringList captions;
  } cases[] = {
      {"a user",
       {false, false},
       {"Logo firmy", "(podsumowanie)", "  (razem)", "  (uwagi)",
        "podsumowanie ( zdublowana nazwa obiektu! ) [x]", "(stopka)"}},
      {"group 1 sees the names",
       {false, true},
       {"Logo firmy (logo)", "podsumowanie (podsumowanie)", "  razem (razem)", "  uwagi (uwagi)",
        "podsumowanie ( zdublowana nazwa obiektu! ) [x]", "stopka (stopka)"}},
  };
  for (const Case& c : cases) {
    TReportConfigTree tree;
    tree.Load(QStringLiteral("Faktura VAT"), QString::fromUtf8(ComponentList), c.viewer);
    EXPECT_EQ(tree.Root()->caption, QStringLiteral("Faktura VAT"));
    EXPECT_EQ(Captions(tree.Root()), c.captions) << c.name;
  }
}

TEST(PrintConfigTree, WhatANodeOffersFollowsItsFlagsAndTheUsersRights) {
  struct Case {
    const char* name;
    const char* parent;
    bool admin;
    // What the node should offer: hiding the component, changing its text, and showing the text
    // defined in the report.
    bool hide, text, defined;
  } cases[] = {
      {"logo", "naglowek", false, true, false, false},
      {"razem", "podsumowanie", false, false, true, false},
      {"razem", "podsumowanie", true, false, true, true},
      // A visible switch with a defined text: administrators may also change the text.
      {"stopka", "stopki", false, true, false, false},
      {"stopka", "stopki", true, true, true, true},
  };
  for (const Case& c : cases) {
    TReportConfigTree tree;
    tree.Load(QStringLiteral("Faktura VAT"), QString::fromUtf8(ComponentList), {c.admin, false});
    // The second argument names the parent in the component list, not in the tree: the logo is
    // found under "naglowek" although that component has no node.
    TReportConfigNode* node = tree.FindNode(QString::fromUtf8(c.name), QString::fromUtf8(c.parent));
    ASSERT_NE(node, nullptr) << c.name;
    EXPECT_EQ(node->info->canHide, c.hide) << c.name << c.admin;
    EXPECT_EQ(node->info->canChangeText, c.text) << c.name << c.admin;
    EXPECT_EQ(node->info->showsDefinedText, c.defined) << c.name << c.admin;
  }
  TReportConfigTree tree;
  tree.Load(QStringLiteral("F"), QString::fromUtf8(ComponentList), {});
  // The item around it has no name, so there is no parent name to give; the lookup passes an empty
  // one and must still find nothing.
  EXPECT_EQ(tree.FindNode(QStringLiteral("zgubiony"), QString()), nullptr);
  EXPECT_EQ(tree.FindNode(QStringLiteral("ukryty"), QStringLiteral("podsumowanie")), nullptr)
      << "a duplicate's children are not listed";
}

TEST(PrintConfigTree, TheConfigurationGoesToJsonAndComesBack) {
  TReportConfigTree tree;
  tree.Load(QStringLiteral("Faktura VAT"), QString::fromUtf8(ComponentList), {});
  EXPECT_FALSE(tree.HasSettings());
  // Set in the opposite order to the component list, "uwagi" before "razem", while the JSON
  // expected below has "razem" first.
  tree.FindNode(QStringLiteral("uwagi"), QStringLiteral("podsumowanie"))->info->hidden = true;
  tree.FindNode(QStringLiteral("razem"), QStringLiteral("podsumowanie"))->info->newText =
      QStringLiteral("Razem do zapłaty \"brutto\"");
  // An empty text is no text of its own: the defined one prints.
  tree.FindNode(QStringLiteral("stopka"), QStringLiteral("stopki"))->info->newText =
      QStringLiteral("  ");
  EXPECT_TRUE(tree.HasSettings());
  const QString json = tree.CollectJson();
  // Only components with a setting are written, along with the parents that lead to them.
  // "podsumowanie" appears just as the path to its two cells, and "stopka" is absent because its
  // new text is blank.
  EXPECT_EQ(
      json,
      QStringLiteral(
          R"({"report":{"components":{"podsumowanie":{"components":{)"
          R"("razem":{"new_text":"Razem do zapłaty \"brutto\""},"uwagi":{"not_visible":true}}}}}})"));

  // A fresh tree over the same components, so whatever it holds after Apply can only have come
  // from the JSON.
  TReportConfigTree loaded;
  loaded.Load(QStringLiteral("Faktura VAT"), QString::fromUtf8(ComponentList), {});
  loaded.Apply(json);
  EXPECT_TRUE(
      loaded.FindNode(QStringLiteral("uwagi"), QStringLiteral("podsumowanie"))->info->hidden);
  EXPECT_EQ(loaded.FindNode(QStringLiteral("razem"), QStringLiteral("podsumowanie"))->info->newText,
            QStringLiteral("Razem do zapłaty \"brutto\""));
  // A component the JSON does not mention keeps its default and stays visible.
  EXPECT_FALSE(loaded.FindNode(QStringLiteral("logo"), QStringLiteral("naglowek"))->info->hidden);
  // Collecting again gives the identical string, so loading and saving a setting without changes
  // does not alter it.
  EXPECT_EQ(loaded.CollectJson(), json);
  loaded.ClearSettings();
  EXPECT_FALSE(loaded.HasSettings());
  // A stored configuration of components the report no longer has changes nothing.
  loaded.Apply(QStringLiteral(R"({"report":{"components":{"inny":{"not_visible":true}}}})"));
  EXPECT_FALSE(loaded.HasSettings());
}

class PrintConfigLayout : public PrintTest {};

// The tree's settings reach the layout only through the manager. The same grid is built twice from
// the same definition, before and after the overrides are set, so a difference in its texts comes
// from them alone.
TEST_F(PrintConfigLayout, AComponentHiddenInTheTreeIsGoneFromTheNextLayoutAndItsTextReplaced) {
  TReportConfigTree tree;
  tree.Load(QStringLiteral("Faktura VAT"), QString::fromUtf8(ComponentList), {});
  tree.FindNode(QStringLiteral("uwagi"), QStringLiteral("podsumowanie"))->info->hidden = true;
  tree.FindNode(QStringLiteral("razem"), QStringLiteral("podsumowanie"))->info->newText =
      QStringLiteral("Razem");
  // Parses the list and builds a new grid on every call, so nothing from the first layout can
  // carry over into the second.
  auto layOut = [this] {
    TJsonValue holder;
    // The list is wrapped in an object so that it can be fetched by name. The reference taken
    // below points into holder, which must live as long as it is used.
    EXPECT_TRUE(TJsonParser::Parse(
        QStringLiteral("{\"list\":") + QString::fromUtf8(ComponentList) + u'}', &holder));
    TJsonValue& list = *holder.FindChild(QStringLiteral("list"));
    auto grid = PMake<TPrintGridObject>();
    // The grid is given its manager, the holder of the overrides, before the definition from which
    // its cells are made.
    grid->SetManager(&manager);
    grid->SetReport(nullptr);
    // Item 1 is the first "podsumowanie", counting from 0. Row takes bare members, so the outer
    // braces are cut off: {"x":1} becomes "x":1.
    grid->SetDefinition(Row(list.GetItem(1)->GetJson().mid(1).chopped(1)));
    QStringList texts;
    for (int r = 0; r < grid->RowCount(); ++r)
      for (const auto& cell : grid->GetRow(r)->GetChildren())
        texts << cell->Definition()->TextValue;
    return texts;
  };
  EXPECT_EQ(layOut(), QStringList({"Suma", "Uwaga"}));
  manager.SetOverrides(tree.CollectReport());
  // "Uwaga" is gone with its hidden cell, and "Suma" prints as "Razem", so one text is left of
  // two.
  EXPECT_EQ(layOut(), QStringList({"Razem"}));
}

}  // namespace
