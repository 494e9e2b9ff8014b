// What the component factory builds for option rows and how labels are tied to the options
// their relations name, with the messages a relation that cannot be tied gives.

#include <gtest/gtest.h>

#include "FormsTestSupport.h"
#include "datamodel/LayoutTablesForms.h"
#include "forms/LayoutEdit.h"
#include "foundation/Services.h"
#include "support/ScriptedDialogs.h"

namespace {

// Builds nothing and knows one manager ("kontrahenci" of option 7001); records what it is asked.
class RecordingComponents : public ILayoutComponents {
public:
  // Option ids in the order they were asked for; an option that is filtered out earlier leaves no
  // entry.
  QList<qint64> Built;
  // Plays the window's own manager in tests that set it as the layout's ParentManager.
  TPObject Parent;
  TPObject Contractors;
  TBuiltComponent BuildComponent(TLayoutForm*, TComponentLayoutData* row, QWidget*) override {
    Built << row->IdSysOption;
    return {};
  }
  // Both the name and the option must match. Option 7002 finds nothing here even under the right
  // name, so a relation to it can only be tied through the window's own manager.
  TPObject* FindManager(TLayoutForm*, const QString& name, qint64 optionId) override {
    return name == QLatin1String("kontrahenci") && optionId == 7001 ? &Contractors : nullptr;
  }
  qint64 ManagerOption(TPObject* manager) override { return manager == &Parent ? 7002 : 7001; }
};

}  // namespace

class LayoutRelationsTest : public FormsTest {
protected:
  void SetUp() override {
    FormsTest::SetUp();
    MakeDataBase()->LoadDictionary(
        QStringLiteral(R"({"7001":{"id":7001,"name":"kontrahenci"},"7002":{"id":7002}})"),
        QStringLiteral("{}"));
    standIns.Install<ILayoutComponents>(&components);
  }
  // A layout row read from its JSON members; kept for the test's length.
  TComponentLayoutData* Row(const QString& json) {
    // The vector owns the row and the caller gets a plain pointer. Adding further rows moves only
    // the owning pointers, so rows handed out earlier stay valid.
    rows.push_back(PMake<TComponentLayoutData>());
    TJsonParser::Parse(json, rows.back().get());
    return rows.back().get();
  }

  RecordingComponents components;
  ScriptedDialogs dialogs;
  std::vector<std::unique_ptr<TComponentLayoutData>> rows;
};

// Both rows ask for the same kind of component and differ in the option alone. The unknown 7999 is
// dropped before the factory is called, so it is missing from the record.
TEST_F(LayoutRelationsTest, AnOptionRowBuildsOnlyForAnOptionTheDictionaryKnows) {
  TLayoutEdit layout;
  TComponentLayoutList area(&window, &layout);
  for (const char* option : {"7001", "7999"})
    area.AddComponentFromRow(Row(QStringLiteral(R"({"id_sys_const_list-window_component":94,)"
                                                R"("id_sys_option":%1})")
                                     .arg(QLatin1String(option))));
  EXPECT_EQ(components.Built, QList<qint64>{7001});
}

// Each case adds one label whose single relation names "kontrahenci" and then wires it. Option 0
// falls back to the window's own manager and fails without one. Option 7002 is tied because that
// manager reports 7002 as its option, although a search by name would find nothing.
TEST_F(LayoutRelationsTest, ALabelRelationThatCannotBeTiedSaysWhy) {
  const struct {
    const char* name;
    const char* label;
    qint64 option;
    bool parent;
    const char* message;  // nullptr: tied without a word
  } cases[] = {
      {"an unnamed label", "", 7001, false,
       "Niemożliwe jest nadanie relacji do komponentu bez nazwy"},
      {"no option and no window's own manager", "etykieta", 0, false,
       "W relacji nie wskazano opcji nadrzędnej."},
      {"an option without a manager of that name", "etykieta", 7003, false,
       "Nieznana opcja nadrzędna w relacji. Id opcji: 7003 nazwa relacji: kontrahenci"},
      {"the manager of that name and option", "etykieta", 7001, false, nullptr},
      {"no option: the window's own manager", "etykieta", 0, true, nullptr},
      {"the window's own option", "etykieta", 7002, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLayoutEdit layout;
    layout.ParentManager = c.parent ? &components.Parent : nullptr;
    TComponentLayoutList area(&window, &layout);
    area.AddComponentFromRow(Row(
        QStringLiteral(R"({"id_sys_const_list-window_component":311,"name":"%1","title":"Stan",)"
                       R"("relations":[{"id_sys_const_list-window_component":94,)"
                       R"("id_sys_option":%2,"name":"kontrahenci"}]})")
            .arg(QLatin1String(c.label))
            .arg(c.option)));
    // The answer has to be queued before the wiring starts, because the message appears during
    // that call.
    if (c.message) dialogs.Expect(QString::fromUtf8(c.message), TModalResult::Ok);
    layout.WireRelations();
    EXPECT_TRUE(dialogs.AllAnswered());
  }
}

// Labels are wired in the order they were added. Had the wiring gone on to "druga", its relation
// would have raised the message about a missing parent option, for which no answer is queued.
TEST_F(LayoutRelationsTest, AnUnnamedLabelStopsTheWiringOfTheLabelsAfterIt) {
  TLayoutEdit layout;
  TComponentLayoutList area(&window, &layout);
  for (const char* name : {"", "druga"})
    area.AddComponentFromRow(Row(
        QStringLiteral(R"({"id_sys_const_list-window_component":311,"name":"%1","title":"Stan",)"
                       R"("relations":[{"id_sys_const_list-window_component":94,)"
                       R"("id_sys_option":0,"name":"kontrahenci"}]})")
            .arg(QLatin1String(name))));
  // The second label's relation (no option, no window's own manager) is never looked at.
  dialogs.Expect(QStringLiteral("Niemożliwe jest nadanie relacji do komponentu bez nazwy"),
                 TModalResult::Ok);
  layout.WireRelations();
  EXPECT_TRUE(dialogs.AllAnswered());
}
