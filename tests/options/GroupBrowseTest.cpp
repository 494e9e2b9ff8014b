// The group browse: the grouping levels of the column under the cursor and what its manager
// may do.

#include <gtest/gtest.h>

#include "datamodel/DataModelTestSupport.h"
#include "options/GroupBrowse.h"

namespace {

TEST(GroupBrowse, TheColumnGivesTheGroupingLevels) {
  TTestDomain freeRows(TTestDomain::vkPlain, dkFreeRow);
  TTestDomain plain;
  TDataDefinition freeRowField;
  freeRowField.Domain = &freeRows;
  TDataDefinition plainField;
  plainField.Domain = &plain;
  TTestColumn source("id_source_row", &freeRowField);
  TTestColumn contractor("kontrahent", &plainField);
  TTestColumn bare("numer");
  TTestColumn unnamed("", &plainField);
  const struct {
    const char* what;
    IGridColumn* column;
    QString levels;
  } cases[] = {
      {"a reference to a row of any option: its option, then itself", &source,
       "id_sys_option\nid_source_row"},
      {"any other column alone", &contractor, "kontrahent"},
      {"a column without definition alone", &bare, "numer"},
      {"a column without name: none", &unnamed, ""},
      {"no column: none", nullptr, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TPGroupBrowse::GroupLevels(c.column), c.levels) << c.what;
}

TEST(GroupBrowse, TheGroupViewIsReadOnlyWithoutTheShowingActions) {
  TExternalGroupOptionManager manager;
  EXPECT_TRUE(manager.IsReadOnly());
  // The grouping view keeps preview, refresh, the source row and the group browse out.
  EXPECT_TRUE(manager.IsGroupingView());
  EXPECT_TRUE(manager.IsGroupBrowse());
}

TEST(GroupBrowse, WithoutAWindowNothingOpens) {
  TGroupBrowseView view = TPGroupBrowse::Show(nullptr);
  EXPECT_EQ(view.Panel, nullptr);
  EXPECT_EQ(view.Manager, nullptr);
}

}  // namespace
