// The server's viewer actions: which rows are read again, which windows open, what the user is
// told.
#include <memory>

#include "DataModelTestSupport.h"
#include "datamodel/LayoutRowCache.h"
#include "datamodel/ViewerActions.h"
#include "serverlink/Answers.h"

namespace {

// Stands in for the real windows and turns each OpenRow call into one line of text, so a test can
// compare the calls, their arguments and their order in a single list. OpenRow(2, 500, 6, true) is
// kept as "edit 500/6 form 2": the form id comes first in the call but last in the text.
class TRecordingWindows : public IRowWindows {
public:
  void OpenRow(qint64 editFormId, qint64 optionId, qint64 rowId, bool forEditing) override {
    Opened.append(QStringLiteral("%1 %2/%3 form %4")
                      .arg(forEditing ? QStringLiteral("edit") : QStringLiteral("show"))
                      .arg(optionId)
                      .arg(rowId)
                      .arg(editFormId));
  }
  QStringList Opened;
};

class ViewerActionsTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    AddOption(500, QStringLiteral("dokument"));
    AddField(5001, 500, QStringLiteral("name"));
    Load();
    standIns.Install<IViewerActionsFactory>(&factory);
    standIns.Install<IRowWindows>(&windows);
    // Taken last, so that whatever requests the set-up itself sent stay out of Wheres().
    FBase = Requests();
  }

  // An answer read from the server's text, its viewer actions applied.
  void Apply(const QString& actions) {
    TAnswer answer;
    // A failed ASSERT leaves only this helper, not the test that called it; the test then runs on
    // and fails at its own checks as well.
    ASSERT_TRUE(TJsonParser::Parse(
        QStringLiteral(R"({"success":1,"viewer_actions":%1})").arg(actions), &answer));
    ASSERT_NE(dynamic_cast<TViewerActions*>(answer.GetViewerActions()), nullptr);
    answer.ApplyViewerActions();
  }
  // The where texts of the selects sent since the set-up.
  QStringList Wheres() const {
    QStringList wheres;
    for (int i = FBase; i < Requests(); ++i) {
      std::unique_ptr<TJsonValue> order(PNew<TJsonValue>());
      TJsonParser::Parse(Order(i), order.get());
      wheres.append(
          order->FindChild(QStringLiteral("data"))->GetChildString(QStringLiteral("where")));
    }
    return wheres;
  }

  TViewerActionsFactory factory;
  TRecordingWindows windows;

private:
  int FBase = 0;
};

TEST_F(ViewerActionsTest, ChangedRowsAreSplitIntoReReadAndDeleted) {
  // 275, 276, a type of 0 and a missing type all mean reading the row again, 277 means it was
  // deleted, and 2 puts the row in neither list. Only row id 0 is skipped; the negative id -7
  // counts as a row.
  struct {
    const char* name;
    const char* changes;
    QList<qint64> reread;
    QList<qint64> deleted;
  } cases[] = {
      {"one object without a type", R"({"id_row":5})", {5}, {}},
      {"an array of every type",
       R"([{"id_row":1,"change_type":275},{"id_row":2,"change_type":276},)"
       R"({"id_row":3,"change_type":277},{"id_row":4,"change_type":2}])",
       {1, 2},
       {3}},
      {"row id 0 is passed over", R"([{"id_row":0},{"id_row":-7,"change_type":0}])", {-7}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The changes may be a single object or an array, so they are wrapped as the child "c" of an
    // object and handed over from there.
    TJsonValue holder;
    TJsonParser::Parse(QStringLiteral(R"({"c":%1})").arg(QString::fromUtf8(c.changes)), &holder);
    QList<qint64> reread;
    QList<qint64> deleted;
    TViewerActions::SplitRowChanges(holder.FindChild(QStringLiteral("c")), reread, deleted);
    EXPECT_EQ(reread, c.reread);
    EXPECT_EQ(deleted, c.deleted);
  }
}

TEST_F(ViewerActionsTest, RowsAreReadAgainWindowsOpenAndTheMessageIsShownInThatOrder) {
  TCacheLayoutTable* cache = CreateCacheLayoutTable();
  // The answers are queued in the order the selects are expected: the refreshed row 5, then row 6
  // for editing, then row 7 for showing.
  Answer(QStringLiteral(R"({"5":{"id":5,"name":"nowa"}})"));
  Answer(QStringLiteral(R"({"6":{"id":6,"name":"b"}})"));
  Answer(QStringLiteral(R"({"7":{"id":7,"name":"c"}})"));
  dialogs.Expect(QStringLiteral("Gotowe"), TModalResult::Ok);
  // show_row stands before edit_row here, yet the edit window must open first, so the order comes
  // from the code that applies the actions and not from the JSON. Row 9 is a deletion and must
  // cause no select.
  Apply(QStringLiteral(
      R"({"message":"Gotowe","show_row":[{"id_option":500,"id_row":7,"id_edit_form":3}],)"
      R"("edit_row":[{"id_option":500,"id_row":6,"id_edit_form":2}],)"
      R"("refresh_row":{"500":[{"id_row":5,"change_type":276},{"id_row":9,"change_type":277}]}})"));
  EXPECT_EQ(Wheres(), (QStringList{"id in (5)", "id in (6)", "id in (7)"}));
  EXPECT_EQ(windows.Opened, (QStringList{"edit 500/6 form 2", "show 500/7 form 3"}));
  ASSERT_EQ(dialogs.Seen().size(), 1);
  RemoveCacheLayoutTable(cache);
}

TEST_F(ViewerActionsTest, NothingHappensForEmptyActions) {
  // An empty message opens no dialog, and a refresh holding only a deletion reads nothing from the
  // server.
  Apply(QStringLiteral(R"({"message":"","refresh_row":{"500":{"id_row":3,"change_type":277}}})"));
  Apply(QStringLiteral("{}"));
  EXPECT_TRUE(Wheres().isEmpty());
  EXPECT_TRUE(dialogs.Seen().isEmpty());
}

}  // namespace
