// "Konfiguracja wydruku": the preview applies the configuration in memory only, "Zapisz" stores
// it (or deletes the setting when nothing is configured), "Anuluj" stores nothing; saved
// settings load into the tree; the settings panel's places and the layout check.

#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "printwindows/PrintConfigDialog.h"
#include "support/LayoutCheck.h"
#include "support/ScriptedDialogs.h"

namespace {

// The header has no flag of its own and only holds the logo. The footer has no title for the tree,
// so the tests look it up by its name in brackets, "(stopka)".
const char* Components = R"([
  {"name":"naglowek","components":[
    {"name":"logo","allow_change_visible":true,"change_param_title":"Logo firmy"}]},
  {"name":"stopka","allow_change_visible":true,"allow_change_text":true,"text_value":"Dziękujemy"}
])";

// Records each call the dialog makes so that a test can compare whole lists afterwards, and
// answers from fields the test may change first, such as confirmSave. Nothing reaches a database.
class TStandInStore : public IReportConfigStore {
public:
  std::vector<TSavedSetting> SavedSettings() override { return settings; }
  // Gives the same name and JSON for any id; only the list of loaded ids tells which setting was
  // asked for.
  QString LoadSetting(qint64 id, QString& name, bool& isDefault, QString& description) override {
    loaded.append(id);
    name = QStringLiteral("Bez logo");
    isDefault = true;
    description = QStringLiteral("Dla hurtowni");
    return storedJson;
  }
  bool AskSaveDetails(QString& name, QString& description, bool& isDefault) override {
    // The name is recorded as it came in, before newName can replace it, so asked shows what the
    // dialog proposed.
    asked.append(name);
    if (!confirmSave) return false;
    if (!newName.isEmpty()) name = newName;
    return true;
  }
  qint64 StoreSetting(const QString& name, bool, qint64 id, const QString&, const QString& json,
                      bool& created) override {
    // One line holds the whole call: name "Faktura VAT", id 0 and a JSON text become "Faktura VAT
    // #0 {...}". With empty JSON the line ends in a space after the id.
    stored.append(name + QStringLiteral(" #") + QString::number(id) + QStringLiteral(" ") + json);
    // Empty JSON stands for deleting the setting: the answer is id 0, and created keeps the value
    // the caller gave it.
    if (json.isEmpty()) return 0;
    // Id 0 means a setting not stored before. It is answered with 15507, which is also added to
    // the list; any other id comes back unchanged.
    created = id == 0;
    if (created) settings.push_back({15507, name});
    return created ? 15507 : id;
  }
  void ApplyInMemory(const QString& json) override { applied.append(json); }
  void Preview() override { ++previews; }

  std::vector<TSavedSetting> settings = {{1, QStringLiteral("Systemowe")},
                                         {15506, QStringLiteral("Bez logo")}};
  QString storedJson = QStringLiteral(
      R"({"report":{"components":{"naglowek":{"components":{"logo":{"not_visible":true}}}}}})");
  bool confirmSave = true;
  QString newName;
  QStringList asked, stored, applied;
  QList<qint64> loaded;
  int previews = 0;
};

class PrintConfigDialog : public ::testing::Test {
protected:
  PrintConfigDialog()
      : dialog(store, QStringLiteral("Ustawienia"), QStringLiteral("Dostępne komponenty")) {
    dialog.LoadComponentList(QStringLiteral("Faktura VAT"), QString::fromUtf8(Components), {});
  }
  // Searches all levels of the tree for the exact caption and takes the first match, or null when
  // there is none. Captions depend on the viewer's rights, so these tests use those of a viewer
  // with no rights.
  QTreeWidgetItem* Item(const QString& caption) {
    const QList<QTreeWidgetItem*> found =
        dialog.TreeView()->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  // The dialog as the user works it: the actions run while it is open.
  bool Show(qint64 settingId, std::function<void()> work, TModalResult answer) {
    ScriptedDialogs dialogs;
    // The work runs inside ShowConfiguration, from the callback fired when the dialog opens, so
    // capturing it by reference is enough. If the dialog never opened, the work would be skipped
    // and the AllAnswered check would fail.
    dialogs.Expect("TTreeReportComponentManager", answer, [&](const TModalRequest&) { work(); });
    const bool saved = dialog.ShowConfiguration(settingId);
    EXPECT_TRUE(dialogs.AllAnswered());
    return saved;
  }
  // The store is declared before the dialog because the dialog is constructed with it; members are
  // built in this order and destroyed in reverse.
  TStandInStore store;
  TTreeReportComponentManager dialog;
};

TEST_F(PrintConfigDialog, ThePreviewAppliesInMemoryAndOnlySaveStores) {
  const bool saved = Show(
      0,
      [&] {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Konfiguracja wydruku - Faktura VAT"));
        dialog.TreeView()->setCurrentItem(Item(QStringLiteral("Logo firmy")));
        // isVisibleTo asks whether the switch would show if the dialog did, so the check does not
        // depend on the window really being on screen.
        ASSERT_TRUE(dialog.HideSwitch()->isVisibleTo(&dialog));
        dialog.HideSwitch()->setChecked(true);
        dialog.PreviewButton()->click();
        EXPECT_EQ(store.previews, 1);
        EXPECT_TRUE(store.stored.isEmpty()) << "the preview stores nothing";
        dialog.SaveButton()->click();
      },
      TModalResult::Ok);
  const QString json = QStringLiteral(
      R"({"report":{"components":{"naglowek":{"components":{"logo":{"not_visible":true}}}}}})");
  // Applied twice with the same text: once by the preview button and once by saving.
  EXPECT_EQ(store.applied, QStringList({json, json}));
  EXPECT_EQ(store.asked, QStringList({"Faktura VAT"})) << "the report's name is proposed";
  EXPECT_EQ(store.stored, QStringList({"Faktura VAT #0 " + json}));
  EXPECT_TRUE(saved);
  EXPECT_TRUE(dialog.SettingsListChanged());
  EXPECT_EQ(dialog.SettingId(), 15507);
}

TEST_F(PrintConfigDialog, SavingNothingDeletesTheSettingAndCancelStoresNothing) {
  // A saved setting loads into the tree: its logo is hidden.
  Show(
      15506,
      [&] {
        dialog.TreeView()->setCurrentItem(Item(QStringLiteral("Logo firmy")));
        EXPECT_TRUE(dialog.HideSwitch()->isChecked());
        // The hidden logo was the only thing configured, so unticking it leaves nothing to save
        // and the store receives empty JSON under the id of the loaded setting.
        dialog.HideSwitch()->setChecked(false);
        dialog.SaveButton()->click();
      },
      TModalResult::Ok);
  EXPECT_EQ(store.loaded, QList<qint64>({15506}));
  EXPECT_EQ(store.stored, QStringList({"Bez logo #15506 "}));
  // The dialog takes over the id the store answered, here 0 for a deleted setting.
  EXPECT_EQ(dialog.SettingId(), 0);
  EXPECT_FALSE(dialog.SettingsListChanged());

  // Cleared so that the empty checks below speak only of the two runs that follow.
  store.stored.clear();
  const bool saved = Show(
      0,
      [&] {
        dialog.TreeView()->setCurrentItem(Item(QStringLiteral("(stopka)")));
        dialog.TextField()->setPlainText(QStringLiteral("Do zobaczenia"));
        dialog.CancelButton()->click();
      },
      TModalResult::Cancel);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(store.stored.isEmpty());
  // A cancelled save form stores nothing either.
  store.confirmSave = false;
  Show(
      0, [&] { dialog.SaveButton()->click(); }, TModalResult::Cancel);
  EXPECT_TRUE(store.stored.isEmpty());
}

TEST_F(PrintConfigDialog, TheSystemSettingIsNeverLoadedFromTheSelector) {
  dialog.ChooseSetting(1);
  EXPECT_TRUE(store.loaded.isEmpty());
  EXPECT_FALSE(dialog.Tree().HasSettings());
}

TEST_F(PrintConfigDialog, TheSettingsPanelPlacesItsFieldsAndTheWindowPassesTheLayoutCheck) {
  dialog.show();
  dialog.TreeView()->setCurrentItem(Item(QStringLiteral("(stopka)")));
  // 800 wide: columns of 355, the side panel of 90, the settings panel 355 wide.
  EXPECT_EQ(dialog.TreeView()->geometry(), QRect(0, 20, 355, 429));
  EXPECT_EQ(dialog.SettingsPanel()->geometry(), QRect(0, 20, 355, 429));
  EXPECT_EQ(dialog.HideSwitch()->geometry(), QRect(10, 50, 315, 20));
  EXPECT_EQ(dialog.TextField()->geometry(), QRect(10, 98, 315, 80));
  EXPECT_TRUE(dialog.TextField()->isVisible());
  // The fixture loads the components with an empty viewer, so the administrator's flag is false.
  EXPECT_FALSE(dialog.DefinedTextField()->isVisible()) << "only administrators see it";
  const QStringList faults = CheckLayout(&dialog);
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

}  // namespace
