// The text of one grid's entry of the browse settings, compared whole.

#include <gtest/gtest.h>

#include <memory>

#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "options/Browse.h"

namespace {

std::unique_ptr<TJsonValue> Parse(const QString& text) {
  auto json = PMake<TJsonValue>();
  TJsonParser::Parse(text, json.get());
  return json;
}

TEST(BrowseSettingsEntry, WrittenOnlyForAChangedGridWithItsMembersInOrder) {
  auto saved =
      Parse(QStringLiteral(R"({"column_list_width":[{"column_name":"name","column_width":120}],)"
                           R"("column_list_to_remove":[],"column_list_to_add":["nip"]})"));
  const QStringList columns{QStringLiteral("code"), QStringLiteral("_pvt_2026_01"),
                            QStringLiteral("name"), QStringLiteral("_pvt_2026_02")};
  const struct {
    const char* name;
    bool moved;
    const char* sortColumn;
    bool ascending;
    bool dismissed;
    TJsonValue* saved;
    const char* expected;
  } cases[] = {
      {"nothing changed", false, "", true, false, saved.get(), ""},
      {"a moved column", true, "", true, false, nullptr,
       R"({"id_sys_option":1001,"id_sys_view":0,"name":"kontrahenci","column_list":["code","name"]})"},
      {"sorted descending, saved lists kept", false, "name", false, false, saved.get(),
       R"({"id_sys_option":1001,"id_sys_view":0,"name":"kontrahenci","column_to_sort":"name",)"
       R"("sort_direction_grow":false,"column_list":["code","name"],)"
       R"("column_list_width":[{"column_name":"name","column_width":120}],)"
       R"("column_list_to_add":["nip"]})"},
      {"a dismissed bar", false, "", true, true, nullptr,
       R"({"id_sys_option":1001,"id_sys_view":0,"name":"kontrahenci","hide_info_panel":"-1",)"
       R"("column_list":["code","name"]})"},
  };
  for (const auto& c : cases) {
    TGridSettingsState state;
    state.OptionId = 1001;
    state.Name = QStringLiteral("kontrahenci");
    state.ColumnsMoved = c.moved;
    state.SortColumn = QString::fromUtf8(c.sortColumn);
    state.Ascending = c.ascending;
    state.InfoBarDismissed = c.dismissed;
    state.Columns = columns;
    state.Saved = c.saved;
    EXPECT_EQ(GridSettingsEntryText(state), QString::fromUtf8(c.expected)) << c.name;
  }
}

TEST(BrowseSettingsEntry, ANameWithQuotesIsEscaped) {
  TGridSettingsState state;
  state.OptionId = 5;
  state.Name = QStringLiteral("a\"b");
  state.SortColumn = QStringLiteral("x\\y");
  state.Columns = {QStringLiteral("x\\y")};
  EXPECT_EQ(GridSettingsEntryText(state),
            QStringLiteral(R"({"id_sys_option":5,"id_sys_view":0,"name":"a\"b",)"
                           R"("column_to_sort":"x\\y","sort_direction_grow":true,)"
                           R"("column_list":["x\\y"]})"));
}

TEST(BrowseSettingsEntry, AGridWithoutDataIsNamedAndWritesNothing) {
  TOptionManager manager;
  QString message;
  EXPECT_EQ(BuildGridSettingsEntry(&manager, message), QString());
  EXPECT_EQ(message, QStringLiteral("TBrowsePanelDst.SaveSetFromBrowse - wGrid.Data = nil."));
}

}  // namespace
