/*
 * Lets the user choose, for each component of a report, whether it is hidden and what text it
 * prints, and keep the choices as a named setting. LoadComponentList comes before
 * ShowConfiguration: it fills FTree and the tree view, whose items carry bare pointers to FTree's
 * nodes. Picking an item points FShown at that node's record, and the controls write each edit
 * straight into it. Saving and previewing gather the records into JSON for the store, while
 * choosing a saved setting brings JSON back through FTree to the controls.
 */
#include "printwindows/PrintConfigDialog.h"

#include <QtGui/QFont>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "platform/PModal.h"

namespace {

constexpr int kTopHeight = 50;
constexpr int kBottomHeight = 41;
// Tied to the 45 in Relayout: each of the two columns gives up half of this width.
constexpr int kSideWidth = 90;
constexpr int kHeaderHeight = 20;
constexpr int kRowTop = 20;
constexpr int kRowStep = 30;
constexpr int kMemoHeight = 80;
constexpr int kCaptionHeight = 18;

// Node colours: components in plum on white, a duplicate in red, the chosen one bold in
// orange on pale blue.
const QColor NodeColor(0x6D, 0x21, 0x73);
const QColor DuplicateColor(0xFF, 0x00, 0x00);

QLabel* Header(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setIndent(4);
  label->setStyleSheet(QStringLiteral("background:#E8E8E8; color:#202020"));
  return label;
}

// Reads back the node pointer that LoadComponentList and FillTree stored as a number. It holds as
// long as FTree keeps that node; no item, or an item without data, gives nullptr.
TReportConfigNode* NodeOf(QTreeWidgetItem* item) {
  return item ? reinterpret_cast<TReportConfigNode*>(item->data(0, Qt::UserRole).value<quintptr>())
              : nullptr;
}

}  // namespace

// The store is kept by reference and must outlive the dialog.
TTreeReportComponentManager::TTreeReportComponentManager(IReportConfigStore& store,
                                                         const QString& rightCaption,
                                                         const QString& leftCaption,
                                                         QWidget* parent)
    : QDialog(parent), FStore(store) {
  setObjectName(QStringLiteral("TTreeReportComponentManager"));
  // CustomizeWindowHint drops the default title bar buttons, so the window has a title but no
  // close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(800, 540);

  FTop = new QWidget(this);
  FSelector = new QComboBox(FTop);
  FSelector->setAccessibleName(QStringLiteral("Zapisane ustawienia"));
  FSelector->setToolTip(QStringLiteral(
      "Zapisane ustawienia za pomocą przycisku \"Zapisz ustawienia\", pozwalają na szybkie "
      "wybranie wcześniej zapisanych parametrów."));
  FSelector->setGeometry(20, 12, 320, 26);
  // activated fires for the user's choice and not for setCurrentIndex, so ChooseSetting can move
  // the selector without calling itself again.
  connect(FSelector, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    try {
      ChooseSetting(FSelector->itemData(index).toLongLong());
    } catch (...) {
      // The setting stays as it was; the store told the user what failed.
    }
  });

  FLeft = new QWidget(this);
  FLeftHeader = Header(leftCaption, FLeft);
  FTreeView = new QTreeWidget(FLeft);
  FTreeView->setHeaderHidden(true);
  FTreeView->setAccessibleName(leftCaption);
  FTreeView->setStyleSheet(QStringLiteral(
      "QTreeWidget { background: white; } QTreeWidget::item:selected { background: #FEF8ED; "
      "color: #E58D00; }"));
  connect(FTreeView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
            // Starts from the tree's plain font, which the item left behind gets back before the
            // bold copy goes to the new one.
            QFont font = FTreeView->font();
            if (previous) previous->setFont(0, font);
            font.setBold(true);
            if (current) current->setFont(0, font);
            ShowComponentSettings(current);
          });

  FSide = new QWidget(this);
  FPreview = new QPushButton(QStringLiteral("Podgląd"), FSide);
  FPreview->setGeometry(5, kHeaderHeight, 80, 30);
  connect(FPreview, &QPushButton::clicked, this, [this] {
    try {
      PreviewReport();
    } catch (...) {
      // The preview's own failure was shown by the store; the dialog stays.
    }
  });

  FRight = new QWidget(this);
  FRightHeader = Header(rightCaption, FRight);
  FSettingsPanel = new QWidget(FRight);
  FComponentLabel = new QLabel(FSettingsPanel);
  QFont bold = FComponentLabel->font();
  bold.setBold(true);
  FComponentLabel->setFont(bold);
  FHide = new QCheckBox(QStringLiteral("Ukryj"), FSettingsPanel);
  connect(FHide, &QCheckBox::toggled, this, [this](bool on) {
    // setChecked raises this signal too; FShown is null while the controls are being filled, so
    // nothing is written to a record then.
    if (FShown) FShown->hidden = on;
  });
  FText = new QPlainTextEdit(FSettingsPanel);
  FText->setAccessibleName(QStringLiteral("Tekst do wydrukowania"));
  connect(FText, &QPlainTextEdit::textChanged, this, [this] {
    if (FShown) FShown->newText = FText->toPlainText();
  });
  FDefinedText = new QPlainTextEdit(FSettingsPanel);
  FDefinedText->setAccessibleName(QStringLiteral("Tekst zdefiniowany"));
  FDefinedText->setReadOnly(true);
  for (const char* caption : {"Tekst do wydrukowania", "Tekst zdefiniowany"}) {
    auto* label = new QLabel(QString::fromUtf8(caption), FSettingsPanel);
    // The caption doubles as the object name by which Relayout and ShowComponentSettings find the
    // label, so the text has to be the same in all three places.
    label->setObjectName(QString::fromUtf8(caption));
  }

  FBottom = new QWidget(this);
  FSave = new QPushButton(QStringLiteral("Zapisz"), FBottom);
  FCancel = new QPushButton(QStringLiteral("Anuluj"), FBottom);
  connect(FSave, &QPushButton::clicked, this, [this] {
    try {
      Save();
    } catch (...) {
      // Nothing was stored; the dialog stays for another try.
    }
  });
  connect(FCancel, &QPushButton::clicked, this, [this] { CancelDialog(); });
  // Runs once the settings panel has all its controls, since it hides the children it finds there.
  // They stay hidden until a component is picked.
  TakeControls();
  Relayout();
}

TTreeReportComponentManager::~TTreeReportComponentManager() = default;

std::unique_ptr<TTreeReportComponentManager> TTreeReportComponentManager::CreateForReport(
    IReportConfigStore& store, const QString& rightCaption, const QString& leftCaption,
    QWidget* parent) {
  return std::make_unique<TTreeReportComponentManager>(store, rightCaption, leftCaption, parent);
}

void TTreeReportComponentManager::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Relayout();
}

// Places everything from the window's size. At 800 by 540 the columns are 355 wide with the 90 of
// the side panel between them, and the main part is 540 - 50 - 41 = 449 high.
void TTreeReportComponentManager::Relayout() {
  const int w = width();
  const int h = height();
  FTop->setGeometry(0, 0, w, kTopHeight);
  FBottom->setGeometry(0, h - kBottomHeight, w, kBottomHeight);
  FCancel->setGeometry(w - 98, 8, 90, 25);
  FSave->setGeometry(w - 196, 8, 90, 25);
  const int mainHeight = h - kTopHeight - kBottomHeight;
  // Two columns of half the width less 45 and the side panel between them fill the width.
  const int column = w / 2 - 45;
  FLeft->setGeometry(0, kTopHeight, column, mainHeight);
  FLeftHeader->setGeometry(0, 0, column, kHeaderHeight);
  FTreeView->setGeometry(0, kHeaderHeight, column, mainHeight - kHeaderHeight);
  FSide->setGeometry(column, kTopHeight, kSideWidth, mainHeight);
  // Taken as the remainder, so at an odd width the spare pixel goes to the right column: 801 gives
  // 355 and 356.
  const int right = w - column - kSideWidth;
  FRight->setGeometry(column + kSideWidth, kTopHeight, right, mainHeight);
  FRightHeader->setGeometry(0, 0, right, kHeaderHeight);
  FSettingsPanel->setGeometry(0, kHeaderHeight, right, mainHeight - kHeaderHeight);
  // Leaves 40 for the margins, and keeps the fields at least 40 wide in a narrow window.
  const int fieldWidth = std::max(right - 40, 40);
  FComponentLabel->setGeometry(10, kRowTop, fieldWidth, 20);
  FHide->setGeometry(10, kRowTop + kRowStep, fieldWidth, 20);
  int y = kRowTop + 2 * kRowStep;
  if (auto* caption = FSettingsPanel->findChild<QLabel*>(QStringLiteral("Tekst do wydrukowania")))
    caption->setGeometry(10, y, fieldWidth, kCaptionHeight);
  FText->setGeometry(10, y + kCaptionHeight, fieldWidth, kMemoHeight);
  // The first caption stands at 20 + 2 * 30 = 80 and its text at 98; the second caption follows at
  // 80 + 18 + 80 + 20 = 198.
  y += kCaptionHeight + kMemoHeight + 20;
  if (auto* caption = FSettingsPanel->findChild<QLabel*>(QStringLiteral("Tekst zdefiniowany")))
    caption->setGeometry(10, y, fieldWidth, kCaptionHeight);
  FDefinedText->setGeometry(10, y + kCaptionHeight, fieldWidth, kMemoHeight);
}

void TTreeReportComponentManager::LoadComponentList(const QString& reportName,
                                                    const QString& componentListJson,
                                                    TReportConfigTree::TViewer viewer) {
  FReportName = reportName;
  // Dropped before loading, because it points into a record of the tree that is about to be
  // replaced.
  FShown = nullptr;
  FTree.Load(reportName, componentListJson, viewer);
  FTreeView->clear();
  auto* root = new QTreeWidgetItem(FTreeView, QStringList(reportName));
  // Stored as quintptr, the type NodeOf asks for; another type here would have to change there
  // too.
  root->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(FTree.Root())));
  root->setForeground(0, NodeColor);
  FillTree(root, FTree.Root());
}

// Adds the children depth first, each item carrying its node's address.
void TTreeReportComponentManager::FillTree(QTreeWidgetItem* item, const TReportConfigNode* node) {
  for (const auto& child : node->children) {
    auto* childItem = new QTreeWidgetItem(item, QStringList(child->caption));
    childItem->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(child.get())));
    childItem->setForeground(0, child->disabled ? DuplicateColor : NodeColor);
    // A duplicate cannot be picked, so its record does not reach the controls, but it still shows
    // in its place with its own children below it.
    if (child->disabled) childItem->setFlags(childItem->flags() & ~Qt::ItemIsEnabled);
    FillTree(childItem, child.get());
  }
}

void TTreeReportComponentManager::TakeControls() {
  // Cut first, so that a signal from a control being hidden has no record to write to.
  FShown = nullptr;
  for (QWidget* control : FSettingsPanel->findChildren<QWidget*>()) control->hide();
}

// Fills the controls from the item's record and shows those that its flags allow. No item, or a
// node without a record, leaves the panel empty.
void TTreeReportComponentManager::ShowComponentSettings(QTreeWidgetItem* item) {
  TakeControls();
  TReportConfigNode* node = NodeOf(item);
  if (!node || !node->info) return;
  TColumnFullInfo* info = node->info.get();
  FComponentLabel->setText(QStringLiteral("Komponent: ") +
                           (info->title.isEmpty() ? info->name : info->title));
  FComponentLabel->show();
  // The controls show the record's state; FShown is set after, so that filling them changes
  // nothing.
  FHide->setChecked(info->hidden);
  FHide->setVisible(info->canHide);
  FText->setPlainText(info->newText);
  FText->setVisible(info->canChangeText);
  if (auto* caption = FSettingsPanel->findChild<QLabel*>(QStringLiteral("Tekst do wydrukowania")))
    caption->setVisible(info->canChangeText);
  FDefinedText->setPlainText(info->definedText);
  FDefinedText->setVisible(info->showsDefinedText);
  if (auto* caption = FSettingsPanel->findChild<QLabel*>(QStringLiteral("Tekst zdefiniowany")))
    caption->setVisible(info->showsDefinedText);
  FShown = info;
}

void TTreeReportComponentManager::ReloadSelector() {
  FSelector->clear();
  for (const IReportConfigStore::TSavedSetting& setting : FStore.SavedSettings())
    FSelector->addItem(setting.name, QVariant::fromValue(setting.id));
  // When the current setting is not in the list, findData gives -1 and the selector shows no
  // choice.
  FSelector->setCurrentIndex(FSelector->findData(QVariant::fromValue(FSettingId)));
}

// Expects LoadComponentList to have run, as it uses the report's name and the tree's root. It
// returns when the dialog closes, with true for an Ok result.
bool TTreeReportComponentManager::ShowConfiguration(qint64 settingId) {
  FSettingsListChanged = false;
  ReloadSelector();
  setWindowTitle(QStringLiteral("Konfiguracja wydruku - ") + FReportName);
  // Opening with 0 or with another setting than last time starts from cleared values. The same id
  // keeps them, unless it is above 1, when ChooseSetting clears and loads again.
  if (settingId == 0 || settingId != FSettingId) FTree.ClearSettings();
  if (settingId > 1) ChooseSetting(settingId);
  if (QTreeWidgetItem* root = FTreeView->topLevelItem(0)) {
    FTreeView->setCurrentItem(root);
    root->setExpanded(true);
  }
  // Making the root current has just run ShowComponentSettings, so the controls are hidden once
  // more and the dialog opens with an empty panel.
  TakeControls();
  FTreeView->setFocus();
  return TModal::Execute(this, QStringLiteral("TTreeReportComponentManager"), windowTitle()) ==
         TModalResult::Ok;
}

// Makes the setting current, then loads it. The id and name are taken even when nothing gets
// loaded, as for setting 1 or an id that the selector does not have.
void TTreeReportComponentManager::ChooseSetting(qint64 id) {
  const int index = FSelector->findData(QVariant::fromValue(id));
  const QString name = index >= 0 ? FSelector->itemText(index) : QString();
  FSettingId = id;
  FSettingName = name;
  if (index >= 0) FSelector->setCurrentIndex(index);
  // Setting 1 is never loaded from the selector.
  if (name.trimmed().isEmpty() || id <= 1) return;
  // Cleared first, so values from the setting before do not linger where the new one says nothing.
  FTree.ClearSettings();
  QString storedName;
  // FDefault and FDescription are handed over to be filled, and Save later offers them as the
  // starting details.
  const QString json = FStore.LoadSetting(id, storedName, FDefault, FDescription);
  FTree.Apply(json);
  FStore.ApplyInMemory(json);
  // The records have changed under the controls, so the current component is shown afresh.
  ShowComponentSettings(FTreeView->currentItem());
}

void TTreeReportComponentManager::Save() {
  // The details are edited in local copies; when the user backs out of the question, the members
  // stay as they were and the dialog remains open.
  QString name = FSettingName.isEmpty() ? FReportName : FSettingName;
  QString description = FDescription;
  bool isDefault = FDefault;
  if (!FStore.AskSaveDetails(name, description, isDefault)) return;
  FSettingName = name;
  FDescription = description;
  FDefault = isDefault;
  // A tree without settings is stored as an empty string.
  const QString json = FTree.HasSettings() ? FTree.CollectJson() : QString();
  bool created = false;
  // The current id goes in and the store's answer replaces it, so a later Save refers to the
  // setting just stored.
  FSettingId = FStore.StoreSetting(name, isDefault, FSettingId, description, json, created);
  // An id of 0 means there is no current setting, so its name, default mark and description go
  // too.
  if (FSettingId == 0) {
    FSettingName.clear();
    FDefault = false;
    FDescription.clear();
  }
  if (created) {
    ReloadSelector();
    // Set after the selector has been refilled, and put back to false by the next
    // ShowConfiguration or by cancelling.
    FSettingsListChanged = true;
  }
  FStore.ApplyInMemory(json);
  // Reached only when nothing above threw; after an exception the click handler leaves the dialog
  // open.
  done(1);
}

void TTreeReportComponentManager::PreviewReport() {
  // Puts the edits into effect in memory before the preview, so it shows them without a setting
  // being stored.
  FStore.ApplyInMemory(FTree.HasSettings() ? FTree.CollectJson() : QString());
  FStore.Preview();
}

void TTreeReportComponentManager::CancelDialog() {
  FSettingsListChanged = false;
  // Closes with a code other than Save's 1, so the two ways out can be told apart.
  done(2);
}
