// The option manager's own rules: captions and their listeners, row counts, keys and the search
// text, the saved grid entry of a component, layout entries, and the order in which a layout's
// master–detail trees refresh.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QStringList>
#include <memory>

#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "options/OptionManager.h"
#include "options/OptionManagerList.h"
#include "platformwidgets/PKeys.h"

namespace {

// A manager whose fields a test sets directly, recording its refreshes.
class TTestManager : public TOptionManager {
public:
  using TOptionManagerAbs::FComponentName;
  using TOptionManagerAbs::FOnlyDeleted;
  using TOptionManagerAbs::FOptionId;
  using TOptionManagerAbs::FSqlCondition;
  using TOptionManagerAbs::FViewId;
  // Both arguments are optional: without a log the manager's refreshes leave no trace, and without
  // a name its component name is empty.
  explicit TTestManager(QStringList* log = nullptr, const QString& name = QString()) : FLog(log) {
    FComponentName = name;
  }
  // Writes the component's name in place of the real refresh, so managers sharing one log record
  // the order in which they were refreshed.
  void Refresh() override {
    if (FLog) *FLog << FComponentName;
  }

private:
  // Borrowed from the test, so the list must outlive every refresh of this manager.
  QStringList* FLog;
};

// Joins each caption notice with the title last received, which shows in what order a manager
// sends the two.
class TRecordingListener : public TDescriptionChangeListener {
public:
  void DescriptionChanged(QObject*, int kind, const QString& text,
                          const QString& secondText) override {
    // The entry reads "title|text|second text" and takes the title as it stands at this moment. A
    // title announced after the caption notice would appear only in the next entry.
    if (kind == 0) Captions << Title + u'|' + text + u'|' + secondText;
    if (kind == 1) Counts << text;
  }
  void TitleChanged(QObject*, const QString& text) override { Title = text; }
  void SubtitleChanged(QObject*, const QString&) override {}
  QString Title;
  QStringList Captions, Counts;
};

// Keeps one entry per notice, so the size of the list also tells how often the search text was
// announced.
class TSearchRecorder : public TSearchStringChangeListener {
public:
  void SearchStringChanged(QObject*, const QString& text) override { Searches << text; }
  QStringList Searches;
};

// The caller owns the parsed tree. Entries looked up in it are plain pointers, valid only while
// the returned pointer holds it.
std::unique_ptr<TJsonValue> Parse(const QString& text) {
  auto json = PMake<TJsonValue>();
  TJsonParser::Parse(text, json.get());
  return json;
}

TEST(OptionManagerCaption, ListenersSeeThePlainCaptionFirstAndTheSuffixesAfterwards) {
  TTestManager manager;
  manager.FSqlCondition = QStringLiteral("city = 'Kraków'");
  manager.FOnlyDeleted = true;
  TRecordingListener listener;
  manager.AddBrowseDescriptionListener(&listener);
  // Drops whatever registering the listener announced, so the comparison of the whole list below
  // covers SetCaption alone.
  listener.Captions.clear();
  manager.SetCaption(QStringLiteral("Kontrahenci"));
  // Title "Kontrahenci" with both texts empty gives "Kontrahenci||". The condition and the deleted
  // mark were set beforehand, yet they are absent from this notice, while GetCaption on the next
  // line already includes them.
  EXPECT_EQ(listener.Captions, QStringList{QStringLiteral("Kontrahenci||")});
  EXPECT_EQ(manager.GetCaption(), QStringLiteral("Kontrahenci where city = 'Kraków' USUNIĘTE"));
  // From here the title arrives with its suffixes. The detail fills the second place of the entry,
  // and the shown description set later fills the third without displacing it.
  manager.SetCaptionDetail(QStringLiteral("extra"));
  EXPECT_EQ(listener.Captions.last(),
            QStringLiteral("Kontrahenci where city = 'Kraków' USUNIĘTE|extra|"));
  manager.SetShownDescription(QStringLiteral("Miasto: Kraków"));
  EXPECT_EQ(listener.Captions.last(),
            QStringLiteral("Kontrahenci where city = 'Kraków' USUNIĘTE|extra|Miasto: Kraków"));
  // The listener is declared after the manager and so is destroyed first. Removing it here keeps
  // the manager from holding a pointer to a dead object.
  manager.RemoveListener(&listener);
}

// The conditions of a refused row about one field, taken out of the filters' text.
TEST(OptionManagerConditionText, ConditionsAboutAFieldAreTakenOutOfTheText) {
  // The field's title and the conditions go in. Expected back are the condition taken out, its
  // value alone, and the text that remains.
  struct Case {
    const char* title;
    const char* conditions;
    const char* taken;
    const char* value;
    const char* left;
  };
  for (const Case& c : {
           // The title matches regardless of case, and both "=" and ":" separate it from the
           // value. A condition taken from the middle leaves its separators behind, as in "Kod:
           // K1; ; Kraj = PL", while one taken from the start takes the following semicolon with
           // it.
           Case{"miejscowość", "Miejscowość = Gdynia", "Miejscowość = Gdynia", "Gdynia", ""},
           Case{"miejscowość", "Kod: K1; Miejscowość: Hel; Kraj = PL", "Miejscowość: Hel", "Hel",
                "Kod: K1; ; Kraj = PL"},
           Case{"miejscowość", "Miejscowość: Hel;Kraj = PL", "Miejscowość: Hel", "Hel",
                "Kraj = PL"},
           Case{"nazwa", "Miejscowość = Gdynia", "", "", "Miejscowość = Gdynia"},
       }) {
    SCOPED_TRACE(c.conditions);
    QString conditions = QString::fromUtf8(c.conditions);
    // A leftover value shows that the call also empties it when no condition matches, as in the
    // "nazwa" case.
    QString value = QStringLiteral("stale");
    // The conditions and the value are both changed in place, so each case needs fresh strings.
    EXPECT_EQ(TOptionManager::ExtractConditionText(QString::fromUtf8(c.title), conditions, value),
              QString::fromUtf8(c.taken));
    EXPECT_EQ(value, QString::fromUtf8(c.value));
    EXPECT_EQ(conditions, QString::fromUtf8(c.left));
  }
}

TEST(OptionManagerCaption, RowCountsAndPositionWords) {
  // Only the end of the text is compared, leaving its opening words free. The marked count appears
  // in brackets when it is above zero: 5 rows with 2 marked end in " 5 (2)", and with none marked
  // in " 5".
  const struct {
    int count, marked;
    const char* ending;
  } counts[] = {{5, 0, " 5"}, {5, 2, " 5 (2)"}, {0, 0, " 0"}, {1234, 1, " 1234 (1)"}};
  for (const auto& c : counts) {
    const QString text = TOptionManagerAbs::RowCountText(c.count, c.marked);
    EXPECT_TRUE(text.endsWith(QString::fromUtf8(c.ending))) << text.toStdString();
    EXPECT_FALSE(text.endsWith(QStringLiteral(" ()")));
  }
  // One has a word of its own, and zero shares the word of 2 and 4. 22 goes with 5 and 12, so the
  // last digit alone does not choose the word.
  const struct {
    int count;
    const char* word;
  } words[] = {{0, "pozycje"}, {1, "pozycję"},  {2, "pozycje"}, {4, "pozycje"},
               {5, "pozycji"}, {12, "pozycji"}, {22, "pozycji"}};
  for (const auto& w : words)
    EXPECT_EQ(TOptionManager::GetPositionWord(w.count), QString::fromUtf8(w.word)) << w.count;
}

TEST(OptionManagerKeys, KeysSelectActionCategoriesByTheirModifiers) {
  // The numbers are virtual key codes: 13 is Enter, 45 Insert, 46 Delete, and 113 to 121 are F2 to
  // F10. An empty category means that the key selects nothing with those modifiers. A modifier may
  // cancel a category, as Shift does with Enter, or change it, as Shift turns F9 from "properties"
  // to "data".
  const struct {
    Word key;
    TShiftState shift;
    const char* category;
  } cases[] = {
      {13, 0, "edit"},
      {13, ssShift, ""},
      {45, 0, "add"},
      {46, 0, "remove"},
      {46, ssCtrl, ""},
      {113, 0, "add"},
      {114, ssCtrl, "edit"},
      {115, 0, "remove"},
      {116, 0, "show"},
      {117, 0, "print"},
      {118, 0, "execute"},
      {119, 0, "filter"},
      {120, 0, "properties"},
      {120, ssShift, "data"},
      {121, 0, ""},
      {121, ssCtrl, "service"},
      {65, 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TOptionManager::KeyCategory(c.key, c.shift), QString::fromUtf8(c.category))
        << c.key << " " << c.shift;
}

// What a key typed reaches the search text as typed: Polish letters (AltGr on a letter's key),
// signs of an invoice's number or a name, a capital lower-cased, a shifted digit as its sign.
TEST(OptionManagerKeys, TypedSignsAndPolishLettersReachTheSearchText) {
  TTestManager manager;
  // Qt names a letter's key by its capital, so 0x104 stands for the key of Ą while the text it
  // types is "ą".
  const struct {
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    const char* text;
  } keys[] = {
      {Qt::Key_F, Qt::ShiftModifier, "F"},
      {Qt::Key_V, Qt::NoModifier, "v"},
      {Qt::Key_Slash, Qt::NoModifier, "/"},
      {Qt::Key_2, Qt::NoModifier, "2"},
      {Qt::Key_Minus, Qt::NoModifier, "-"},
      {Qt::Key_Space, Qt::NoModifier, " "},
      {0x141, Qt::ShiftModifier, "Ł"},
      {Qt::Key_Oacute, Qt::NoModifier, "ó"},
      {0x104, Qt::NoModifier, "ą"},
      {Qt::Key_Apostrophe, Qt::NoModifier, "'"},
      {Qt::Key_Percent, Qt::ShiftModifier, "%"},
      {Qt::Key_Period, Qt::NoModifier, "."},
  };
  for (const auto& key : keys) {
    // The application sees the key press before the window's key preview hands it on.
    QKeyEvent press(QEvent::KeyPress, key.qtKey, key.modifiers, QString::fromUtf8(key.text));
    // HandleShortcut is given a virtual key and a shift state but not the typed text, so the press
    // has to be observed before the call.
    TKeyboardState::Observe(press);
    EXPECT_TRUE(manager.HandleShortcut(QtKeyToVirtualKey(key.qtKey, key.modifiers),
                                       ShiftStateOf(key.modifiers)))
        << key.text;
  }
  // Twelve presses give twelve characters. The capitals F and Ł come out lower-cased, and the
  // space is kept because text already precedes it.
  EXPECT_EQ(manager.GetSearchText(), QStringLiteral("fv/2- łóą'%."));
  // A key that types nothing adds nothing, a Backspace takes the last character back.
  QKeyEvent arrow(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  TKeyboardState::Observe(arrow);
  // 37 is the virtual key of the left arrow and also the character code of "%", so taking the key
  // code for a character would add a percent sign here.
  manager.HandleShortcut(37, 0);
  QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
  // Backspace carries a text of its own, "\b", which must remove the final full stop and not be
  // appended as a typed sign.
  TKeyboardState::Observe(back);
  manager.HandleShortcut(8, 0);
  EXPECT_EQ(manager.GetSearchText(), QStringLiteral("fv/2- łóą'%"));
}

TEST(OptionManagerKeys, TypedKeysEditTheSearchTextAndCtrlAltKeepOut) {
  TTestManager manager;
  TSearchRecorder listener;
  manager.AddSearchStringListener(&listener);
  int categories = 0;
  manager.OnActionCategory = [&](const QString&) { ++categories; };
  // A leading space and Backspace or Escape on an empty text change nothing.
  EXPECT_TRUE(manager.HandleShortcut(32, 0));
  // The result is true although nothing changes: the key counts as handled even when there is no
  // text to shorten.
  EXPECT_TRUE(manager.HandleShortcut(8, 0));
  EXPECT_TRUE(manager.HandleShortcut(27, 0));
  EXPECT_TRUE(listener.Searches.isEmpty());
  manager.HandleShortcut('K', 0);
  // Shift does not keep the capital: the letter joins the search text as "o".
  manager.HandleShortcut('O', ssShift);
  manager.HandleShortcut(32, 0);
  manager.HandleShortcut('W', 0);
  EXPECT_EQ(manager.GetSearchText(), QStringLiteral("ko w"));
  manager.HandleShortcut(8, 0);
  EXPECT_EQ(manager.GetSearchText(), QStringLiteral("ko "));
  // Alt and Ctrl with a letter never reach the search text.
  EXPECT_FALSE(manager.HandleShortcut('X', ssAlt));
  EXPECT_FALSE(manager.HandleShortcut('X', ssCtrl));
  EXPECT_EQ(manager.GetSearchText(), QStringLiteral("ko "));
  manager.HandleShortcut(27, 0);
  EXPECT_EQ(manager.GetSearchText(), QString());
  // Four typed keys, one Backspace and one Escape make six notices. The keys ignored on the empty
  // text and the refused Alt and Ctrl letters add none.
  EXPECT_EQ(listener.Searches.size(), 6);
  EXPECT_EQ(categories, 0);
  EXPECT_TRUE(manager.HandleShortcut(113, 0));
  EXPECT_EQ(categories, 1);
  manager.RemoveListener(&listener);
}

TEST(OptionManagerKeys, LargeBrowsesWaitForAQuietMomentBeforeTheSearchRefreshes) {
  // In a browse, 1 to 99 rows refresh at once, while 100 or more wait, as do counts of 0 and -1.
  // Forcing skips the wait at 250 rows but not at -1. A look-up or a layout that is no browse does
  // not wait even at 250 rows.
  const struct {
    bool browse, lookup;
    int rows;
    bool force, delays;
  } cases[] = {
      {true, false, 20, false, false},   {true, false, 1, false, false},
      {true, false, 99, false, false},   {true, false, 100, false, true},
      {true, false, 250, false, true},   {true, false, 0, false, true},
      {true, false, -1, false, true},    {true, false, 250, true, false},
      {true, false, -1, true, true},     {true, true, 250, false, false},
      {false, false, 250, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TOptionManager::DelaysRefresh(c.browse, c.lookup, c.rows, c.force), c.delays)
        << c.browse << c.lookup << " " << c.rows << " " << c.force;
}

TEST(OptionManagerKeys, ARefreshOutsideABrowseIsNeverPending) {
  TTestManager manager;
  manager.SetSearchText(QStringLiteral("abc"));
  EXPECT_FALSE(manager.IsRefreshPending());
}

// A browse's manager before its first grid data: its search refreshes wait.
class TBrowseManager : public TOptionManager {
public:
  // Puts the manager under the browse rule, where a typed key starts a wait instead of an
  // immediate refresh.
  bool IsBrowseLayout() override { return true; }
  // Counts the refreshes that get through, without loading any data.
  void RefreshComponent() override { ++Refreshes; }
  int Refreshes = 0;
};

TEST(OptionManagerKeys, KeysTypedQuicklyRefreshOnceAfterTheQuiet) {
  // The delay is static and so shared by all managers. The destructor puts 700 back however the
  // test ends, and since the guard is declared before the manager, the short delay covers the
  // manager's whole life.
  struct TDelay {
    TDelay() { TOptionManager::RefreshDelay = 40; }
    ~TDelay() { TOptionManager::RefreshDelay = 700; }
  } delay;
  TBrowseManager manager;
  for (char key : {'A', 'B', 'C'}) {
    manager.HandleShortcut(key, 0);
    EXPECT_TRUE(manager.IsRefreshPending());
  }
  // No events have been processed since the first key, so the wait cannot have run out yet.
  EXPECT_EQ(manager.Refreshes, 0);
  QElapsedTimer waited;
  waited.start();
  // The delayed refresh arrives through the event loop, so the test has to process events while it
  // waits. The limit of 2000 ms keeps a wait that never ends from hanging the run.
  while (manager.IsRefreshPending() && waited.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_FALSE(manager.IsRefreshPending());
  EXPECT_EQ(manager.Refreshes, 1);
  EXPECT_EQ(manager.GetSearchText(), QStringLiteral("abc"));
  // A cancelled wait refreshes nothing.
  manager.HandleShortcut('D', 0);
  // Cancelled before any event is processed, so the wait started by "D" has no chance to finish
  // first.
  manager.CancelDelayedRefresh();
  EXPECT_FALSE(manager.IsRefreshPending());
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  EXPECT_EQ(manager.Refreshes, 1);
}

TEST(OptionManagerSettings, TheGridEntryIsTheOneOfTheComponentsOptionViewAndName) {
  // Each entry shares its name or its view with another, so neither is enough to find it. The sort
  // column differs in all three and tells which entry was found.
  auto settings = Parse(QStringLiteral(
      R"({"grids":[{"id_sys_option":1001,"id_sys_view":0,"name":"first","column_to_sort":"a"},)"
      R"({"id_sys_option":1001,"id_sys_view":0,"name":"second","column_to_sort":"b"},)"
      R"({"id_sys_option":1001,"id_sys_view":7,"name":"second","column_to_sort":"c"}]})"));
  // A null sort column means that no entry may be found. "first" under view 7 is such a case: the
  // search does not fall back to the entry of view 0.
  const struct {
    const char* name;
    qint64 view;
    const char* sorted;
  } cases[] = {{"second", 0, "b"},
               {"first", 0, "a"},
               {"second", 7, "c"},
               {"third", 0, nullptr},
               {"first", 7, nullptr}};
  for (const auto& c : cases) {
    TTestManager manager(nullptr, QString::fromUtf8(c.name));
    manager.FOptionId = 1001;
    manager.FViewId = c.view;
    manager.SetSettings(settings.get());
    TJsonValue* entry = manager.FindGridSettings();
    if (!c.sorted) {
      EXPECT_EQ(entry, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(entry, nullptr) << c.name;
    EXPECT_EQ(entry->GetChildString(QStringLiteral("column_to_sort")), QString::fromUtf8(c.sorted));
  }
  // A manager that was never given settings finds nothing and returns null.
  TTestManager none;
  EXPECT_EQ(none.FindGridSettings(), nullptr);
}

TEST(OptionManagerSettings, LayoutEntriesBelongByBrowseOrEditForm) {
  TTestManager manager(nullptr, QStringLiteral("towary"));
  // Ids that are zero or absent let the entry match. A nonzero browse or edit form id rules it out
  // for this manager, even when the component name is its own.
  const struct {
    const char* entry;
    bool matches;
  } cases[] = {
      {R"({"id_sys_browse":0,"id_sys_edit_form":0})", true},
      {R"({})", true},
      {R"({"id_sys_browse":1003,"component_name":"towary"})", false},
      {R"({"id_sys_edit_form":55,"component_name":"towary"})", false},
  };
  for (const auto& c : cases) {
    auto entry = Parse(QString::fromUtf8(c.entry));
    EXPECT_EQ(manager.MatchesLayoutEntry(entry.get()), c.matches) << c.entry;
  }
}

TEST(OptionManagerTrees, DetailsRefreshBeforeTheirMastersWhateverTheOrderTheyCameIn) {
  QStringList log;
  TTestManager a(&log, QStringLiteral("A")), b(&log, QStringLiteral("B")),
      c(&log, QStringLiteral("C")), d(&log, QStringLiteral("D")), e(&log, QStringLiteral("E"));
  // A is the master of B and C, and B is the master of D, which makes a tree three levels high.
  b.SetMasterManager(&a);
  c.SetMasterManager(&a);
  d.SetMasterManager(&b);
  // The detail comes before its master; E stands alone.
  TManagerTrees trees;
  // D is listed before B, and B before A, so the links have to come out right whichever manager is
  // met first.
  trees.Build({&d, &b, &c, &a, &e});
  ASSERT_EQ(trees.Roots().size(), 2u);
  EXPECT_EQ(trees.Roots()[0]->Manager, &a);
  ASSERT_EQ(trees.Roots()[0]->Children.size(), 2u);
  EXPECT_EQ(trees.Roots()[0]->Children[0]->Children[0]->Manager, &d) << "two levels deep";
  trees.Refresh();
  // Each manager follows all of its details: D, then B, then C, and A last. Siblings and roots
  // keep the order given to Build, which puts B before C and E at the end.
  EXPECT_EQ(log, (QStringList{"D", "B", "C", "A", "E"}));
}

TEST(OptionManagerList, OneManagerPerNameAndOption) {
  TOptionComponentsList list;
  auto first = std::make_unique<TTestManager>(nullptr, QStringLiteral("a"));
  first->FOptionId = 1001;
  auto second = std::make_unique<TTestManager>(nullptr, QStringLiteral("b"));
  second->FOptionId = 1001;
  // Plain pointers are taken before the moves below, since the list then owns the managers and the
  // unique pointers are empty.
  TOptionManagerAbs* firstHeld = first.get();
  TOptionManagerAbs* secondHeld = second.get();
  list.Add(std::move(first));
  list.Add(std::move(second));
  EXPECT_EQ(list.FindComponent(QStringLiteral("a"), 1001), firstHeld);
  EXPECT_EQ(list.FindComponent(QStringLiteral("b"), 1001), secondHeld);
  // The name and the option must both match, and the name is compared with its case, so "A" does
  // not find "a". A failed search returns null.
  EXPECT_EQ(list.FindComponent(QStringLiteral("a"), 1002), nullptr);
  EXPECT_EQ(list.FindComponent(QStringLiteral("A"), 1001), nullptr);
}

}  // namespace
