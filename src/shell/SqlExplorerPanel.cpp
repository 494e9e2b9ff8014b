/*
 * Builds the SQL explorer's panel by hand: a lazily filled tree of sources, tables and columns, a
 * SQL editor that knows the chosen source's table names, and result and message pages below it.
 * BuildControls must run once after construction, and the first show then loads the table names
 * and the tree. A run takes the editor's text and the chosen source through FModel; ShowResult
 * turns the returned table into grid data, while a failed query goes to the log. The tree, the
 * completion list and the highlighting draw on the same model, whose table names are cached per
 * source. The proxy at the end owns the panel and presents it as a tab.
 */
#include "shell/SqlExplorerPanel.h"

// QScintilla's headers use Qt's keywords, which the build switches off.
#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qsciabstractapis.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#undef slots
#undef signals

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QSignalBlocker>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtGui/QShowEvent>
#include <QtWidgets/QVBoxLayout>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/GridData.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "editing/EditBuffer.h"
#include "forms/TitlePanels.h"
#include "foundation/libGlobalType.h"
#include "foundation/libMessages.h"
#include "options/OptionManager.h"
#include "platformwidgets/PControls.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PStdControls.h"
#include "ui/Buttons.h"
#include "ui/IconSet.h"
#include "ui/TabStrip.h"
#include "ui/UITheme.h"
#include "views/GridContracts.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"

namespace {

// openPanels falls again when a panel is destroyed, serialNumbers never does. Open two panels,
// close the first and open another: its title says session 2 once more, but its serial number is
// 3, so tab keys built from serial numbers do not collide.
int openPanels = 0;
int serialNumbers = 0;

// Option ids as RowNames takes them: the first one's rows fill the source selector and the top
// level of the tree, the second one's fill the saved queries' selector.
constexpr qint64 DataSourceOptionId = 4;
constexpr qint64 SavedQueryOptionId = 13;
const QColor TableNameColour(0, 128, 0);

// A picture of the program's 24-pixel icon list, in white as the top bar's captions are.
QIcon TopBarPicture(int index) {
  // SourceIn keeps the picture's own alpha and replaces only its colours, so the shape stays and
  // turns white; this needs an image format with an alpha channel, hence the conversion. A missing
  // list or an index outside it gives an empty icon, and the button is then built without a
  // picture.
  const TImageList* icons = IconImageList(QStringLiteral("ImageList24"));
  if (!icons || index < 0 || index >= icons->Count()) return QIcon();
  QImage image = icons->Images.at(index).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), Qt::white);
  painter.end();
  return QIcon(QPixmap::fromImage(image));
}

// The SQL lexer with the source's table names as its fifth keyword set.
class TTableNamesLexer : public QsciLexerSQL {
public:
  using QsciLexerSQL::QsciLexerSQL;
  // The returned pointer looks into FNames and is good only until the next SetNames. After
  // SetNames the lexer has to be given to the editor again, as LoadTableNames does, or the old
  // names stay highlighted.
  const char* keywords(int set) const override {
    if (set == 5) return FNames.constData();
    return QsciLexerSQL::keywords(set);
  }
  // The names become one space-separated list in lower case, because Scintilla's SQL lexer
  // compares words in lower case: "Orders" and "CLIENT" are stored as "orders client".
  void SetNames(const QStringList& names) { FNames = names.join(u' ').toLower().toUtf8(); }

private:
  QByteArray FNames;
};

// The control fills the page, whatever size the page gets.
void FillPage(QWidget* page, QWidget* control) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(control);
}

// The completion list: the source's table names that begin with the word typed, case ignored.
// It answers at once (no preparation on a thread of its own).
class TTableNamesCompletion : public QsciAbstractAPIs {
public:
  using QsciAbstractAPIs::QsciAbstractAPIs;
  void updateAutoCompletionList(const QStringList& context, QStringList& list) override {
    // The last element of the context is the word being typed. With no context the prefix is
    // empty, and since every string starts with an empty one, the whole name list is offered.
    const QString typed = context.isEmpty() ? QString() : context.last();
    for (const QString& name : Names)
      if (name.startsWith(typed, Qt::CaseInsensitive)) list.append(name);
  }
  QStringList callTips(const QStringList&, int, QsciScintilla::CallTipsStyle,
                       QList<int>&) override {
    return {};
  }
  QStringList Names;
};

// The result grid's manager: a plain grid without settings kept.
class TExplorerGridManager : public IGridOptionManager {
public:
  bool ForbidsColumnSettings() override { return true; }
};

// One manager serves the result grids of all panels; it has no state, and as a function's static
// it is made at the first call.
TExplorerGridManager& GridManager() {
  static TExplorerGridManager manager;
  return manager;
}

// The rows of an option's table as (id, name) pairs; the table itself may be fetched for the
// call only, so nothing keeps its rows.
QList<QPair<qint64, QString>> RowNames(qint64 optionId, const QString& member = "name") {
  // The pairs hold copies of the texts, so callers may use them after the table reference is gone.
  // Without a descriptor or a table the list is empty, which leaves a selector or the tree without
  // entries instead of failing.
  QList<QPair<qint64, QString>> rows;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!descriptor) return rows;
  TTableRef table = descriptor->GetTable(optionId);
  if (!table.get()) return rows;
  for (int i = 0; i < table.get()->Count(); ++i)
    if (TTableRowDstAbs* row = table.get()->GetRow(i))
      rows.append({row->GetRowId(), row->GetChildString(member)});
  return rows;
}

// A linear search through a fresh copy of the rows. An unknown id and a row with an empty text
// both give an empty string, so callers can't tell them apart.
QString RowText(qint64 optionId, qint64 rowId, const QString& member) {
  for (const auto& [id, text] : RowNames(optionId, member))
    if (id == rowId) return text;
  return QString();
}

}  // namespace

// --- tree nodes ----------------------------------------------------------------------------------

std::vector<std::unique_ptr<IDataNode>> TDataSourceNode::GetChildren(bool) {
  // A source has a single child, the group of its tables, and making it asks the server nothing;
  // the request for the names waits until the group itself is expanded.
  Loaded = true;
  std::vector<std::unique_ptr<IDataNode>> children;
  children.push_back(std::make_unique<TTableGroupNode>(FModel, FSourceId));
  return children;
}

// The names come through the model's cache, so rebuilding the tree costs no new request for a
// source already read. Unless system tables are wanted, names ending in "_rel" or "_order" are
// left out in any letter case: "client_rel" and "STAGE_ORDER" are hidden, "order_items" stays.
std::vector<std::unique_ptr<IDataNode>> TTableGroupNode::GetChildren(bool showSystem) {
  Loaded = true;
  std::vector<std::unique_ptr<IDataNode>> children;
  for (const QString& name : FModel->GetTables(FDataSourceId)) {
    if (!showSystem && (name.endsWith(QLatin1String("_rel"), Qt::CaseInsensitive) ||
                        name.endsWith(QLatin1String("_order"), Qt::CaseInsensitive)))
      continue;
    children.push_back(std::make_unique<TTableNode>(FModel, FDataSourceId, name));
  }
  return children;
}

// Columns are not cached by the model: each new table node asks the server when it is first
// expanded. A failed or cancelled request gives no columns, and the table then shows no children.
std::vector<std::unique_ptr<IDataNode>> TTableNode::GetChildren(bool) {
  Loaded = true;
  std::vector<std::unique_ptr<IDataNode>> children;
  for (TSqlCol& column : FModel->GetColumns(FDataSourceId, FName))
    children.push_back(std::make_unique<TColumnNode>(std::move(column)));
  return children;
}

// --- the panel -----------------------------------------------------------------------------------

TExplorerPanel::TExplorerPanel(TPComponent* owner)
    : TPanelDst(owner), FModel(std::make_unique<TExplorerModel>()) {
  FOpenCount = ++openPanels;
  FSerialNumber = ++serialNumbers;
  setWindowTitle(QStringLiteral("Exporator SQL"));
  setObjectName(QStringLiteral("sqlExplorer"));
  setAccessibleName(QStringLiteral("Przeglądarka baz danych"));
}

TExplorerPanel::~TExplorerPanel() {
  --openPanels;
  // The selectors' listeners go before the selectors.
  if (FDataSources) QObject::disconnect(FDataSources, nullptr, this, nullptr);
  if (FSavedQueries) QObject::disconnect(FSavedQueries, nullptr, this, nullptr);
  // The grid lets go of the data before the data and the table go.
  if (FGridLink) FGridLink->SetGridData(nullptr);
  // The class's own members are destroyed before the base class deletes the child widgets, so the
  // grid outlives FGridLink and FGridData; without these two calls it would keep pointers to freed
  // objects.
  if (FGrid) FGrid->SetModel(nullptr);
}

int TExplorerPanel::OpenPanels() { return openPanels; }

QStringList TExplorerPanel::CompletionsFor(const QString& typed) const {
  QStringList list;
  if (FCompletion) FCompletion->updateAutoCompletionList({typed}, list);
  return list;
}

TPTreeView* TExplorerPanel::Tree() const { return FTree; }
QsciScintilla* TExplorerPanel::Editor() const { return FEditor; }
TPComboBox* TExplorerPanel::History() const { return FHistory; }
TPComboBox* TExplorerPanel::DataSources() const { return FDataSources; }
TPComboBox* TExplorerPanel::SavedQueries() const { return FSavedQueries; }
TPMemo* TExplorerPanel::MessageLog() const { return FLog; }
TGridDst* TExplorerPanel::ResultGrid() const { return FGrid; }
TPSpeedButton* TExplorerPanel::SystemToggle() const { return FSystem; }
TPSpeedButton* TExplorerPanel::DataToggle() const { return FData; }
TPActionSpeedButton* TExplorerPanel::RunButton() const { return FRun; }
TPActionSpeedButton* TExplorerPanel::SaveButton() const { return FSave; }

// Creates the controls and connects them, and must be called once before the panel is shown. The
// sizes are left to PlaceParts, called at the end because it needs nearly all the controls; resize
// events that come earlier are ignored there.
void TExplorerPanel::BuildControls() {
  FTitle = PNew<TTableTitlePanel>(nullptr);
  FTitle->setParent(this);
  FTitle->SetTitle(QStringLiteral("Przeglądarka baz danych - "));
  FTitle->SetDescription(QStringLiteral("sesja nr ") + QString::number(FOpenCount));

  FTopBar = PNew<TGradientPanel>(nullptr);
  FTopBar->setParent(this);
  FTopBar->BandVisible = false;
  // The theme's banner colour, under the white captions of the selectors.
  FTopBar->GradientTop = FTopBar->GradientBottom =
      TUIThemeFactory::GetTheme()->GetBannerGradientTop();
  auto button = [this](const QString& hint, int x, int picture, void (TExplorerPanel::*click)()) {
    TPActionSpeedButton* made = PNew<TPActionSpeedButton>(nullptr);
    made->setParent(FTopBar);
    made->setGeometry(x, 2, 34, 34);
    made->setToolTip(hint);
    made->setAccessibleName(hint);
    made->setIcon(TopBarPicture(picture));
    made->setIconSize(QSize(28, 19));
    made->setToolButtonStyle(Qt::ToolButtonIconOnly);
    made->setAutoRaise(true);
    QObject::connect(made, &QToolButton::clicked, this,
                     [this, click] { GuardEventHandler([this, click] { (this->*click)(); }); });
    return made;
  };
  FRun = button(QStringLiteral("Wykonaj SQL"), 0, 6, &TExplorerPanel::RunQuery);
  FRefresh =
      button(QStringLiteral("Odśwież żródła danych"), 34, 4, &TExplorerPanel::RefreshDataSources);
  // Placed beside the saved queries' selector.
  FSave = button(GlobalCaptions().bt_save + GlobalCaptions().inf_query, 0, 1,
                 &TExplorerPanel::SaveQueryClicked);

  auto selector = [this](const QString& caption, QPointer<TPLabel>& label) {
    label = PNew<TPLabel>(nullptr);
    label->setParent(FTopBar);
    label->setText(caption);
    label->setStyleSheet(QStringLiteral("color: white"));
    TPComboBox* combo = PNew<TPComboBox>(nullptr);
    combo->setParent(FTopBar);
    combo->setAccessibleName(caption);
    label->setBuddy(combo);
    return combo;
  };
  FDataSources = selector(QStringLiteral("Żródło danych"), FSourceCaption);
  // The row's id travels as the item's data, and GetDataSourceId reads it back from there; the
  // visible name is never used to find the source.
  for (const auto& [id, name] : RowNames(DataSourceOptionId)) FDataSources->addItem(name, id);
  if (FDataSources->count() > 0) FDataSources->setCurrentIndex(0);
  FSourceListener = PMake<TDataSourceChangeListener>(this);
  // Connected after the list is filled, so that filling it doesn't call the listener. The names of
  // the source selected at the start are loaded by ArrangeOnFirstShow instead.
  QObject::connect(FDataSources, &QComboBox::currentIndexChanged, this,
                   [this] { GuardEventHandler([this] { FSourceListener->ValueChanged(); }); });
  FSavedQueries = selector(QStringLiteral("Zapisane zapytania"), FQueryCaption);
  // The blank first entry with id 0 stands for no saved query. LoadSavedQuery ignores id 0, and
  // SaveQuery falls back to this entry, so it must stay at index 0.
  FSavedQueries->addItem(QString(), qint64(0));
  for (const auto& [id, name] : RowNames(SavedQueryOptionId)) FSavedQueries->addItem(name, id);
  FQueryListener = PMake<TSavedQueryDataChangeListener>(this);
  QObject::connect(FSavedQueries, &QComboBox::currentIndexChanged, this,
                   [this] { GuardEventHandler([this] { FQueryListener->ValueChanged(); }); });

  FMain = new QWidget(this);
  FTreeSide = new QWidget(FMain);
  FTree = PNew<TPTreeView>(nullptr);
  FTree->setParent(FTreeSide);
  FTree->setAccessibleName(QStringLiteral("Źródła danych"));
  FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QObject::connect(FTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    GuardEventHandler([this, item] { Expand(item); });
  });
  FTreeBar = new QWidget(FTreeSide);
  auto toggle = [this](const QString& caption, const QString& hint, int x) {
    TPSpeedButton* made = PNew<TPSpeedButton>(nullptr);
    made->setParent(FTreeBar);
    made->setCheckable(true);
    made->setText(caption);
    made->setToolTip(hint);
    made->setAccessibleName(caption);
    made->setGeometry(x, 0, 40, 24);
    return made;
  };
  FSystem = toggle(QStringLiteral("SYS"), QStringLiteral("Pokaż tabele systemowe"), 0);
  // The filter for system tables is applied when a group is expanded, so nodes already loaded
  // wouldn't change; the tree is therefore built anew and comes up collapsed.
  QObject::connect(FSystem, &QToolButton::clicked, this,
                   [this] { GuardEventHandler([this] { FillTree(); }); });
  // This toggle needs no handler: RunQuery reads its state at each run, so a change takes effect
  // with the next query and leaves the shown result as it is.
  FData =
      toggle(QStringLiteral("DATA"), QStringLiteral("Dekoduj pole data w rezultacie zapytań"), 40);

  FEditorSide = new QWidget(FMain);
  FHistoryBar = new QWidget(FEditorSide);
  FHistoryLabel = PNew<TPLabel>(nullptr);
  FHistoryLabel->setParent(FHistoryBar);
  FHistoryLabel->setText(QStringLiteral("Poprzednie zapytania"));
  FHistoryLabel->adjustSize();
  FHistoryLabel->move(10, 4);
  FHistory = PNew<TPComboBox>(nullptr);
  FHistory->setParent(FHistoryBar);
  FHistory->setEditable(false);
  FHistory->setMaxVisibleItems(10);
  FHistory->setAccessibleName(QStringLiteral("Poprzednie zapytania"));
  // Qt emits activated only for a choice made by the user. AddToHistory's own setCurrentIndex
  // therefore doesn't write into the editor, which currentIndexChanged would cause.
  QObject::connect(FHistory, &QComboBox::activated, this, [this](int index) {
    GuardEventHandler([this, index] { SetSqlText(FHistory->itemText(index)); });
  });

  FEditor = new QsciScintilla(FEditorSide);
  FEditor->setAccessibleName(QStringLiteral("Zapytanie SQL"));
  // F5 runs the query from the editor, as in every SQL tool.
  FEditor->installEventFilter(this);
  auto* lexer = new TTableNamesLexer(FEditor);
  lexer->setColor(TableNameColour, QsciLexerSQL::KeywordSet5);
  QFont underlined = lexer->defaultFont(QsciLexerSQL::KeywordSet5);
  underlined.setUnderline(true);
  lexer->setFont(underlined, QsciLexerSQL::KeywordSet5);
  FLexer = lexer;
  // Constructing the completion list on the lexer also registers it as that lexer's API source,
  // which is where AcsAPIs looks. The lexer owns the list and the editor owns the lexer, so
  // neither is deleted by hand.
  FCompletion = new TTableNamesCompletion(FLexer);
  FEditor->setLexer(FLexer);
  FEditor->setAutoCompletionSource(QsciScintilla::AcsAPIs);
  FEditor->setAutoCompletionThreshold(2);
  FEditor->setAutoCompletionCaseSensitivity(false);

  FResultTabs = PNew<TTabbedComponentDst>(nullptr);
  FResultTabs->setParent(FEditorSide);
  FResultTabs->KeepStrip = true;
  TTabPanelDst* resultPage = PNew<TTabPanelDst>(nullptr);
  resultPage->SetCaption(QStringLiteral("Wynik"));
  FResultTabs->AddTab(resultPage);
  FGrid = new TGridDst(nullptr, false);
  FGrid->setParent(resultPage);
  FillPage(resultPage, FGrid);
  FGrid->SetOptionManager(&GridManager());
  FGridLink = std::make_unique<TGridModelLink>();
  // The grid is given the link once and keeps it. Later results are swapped inside the link by
  // ShowResult, so the grid's model pointer doesn't change between queries.
  FGrid->SetModel(FGridLink.get());
  TTabPanelDst* logPage = PNew<TTabPanelDst>(nullptr);
  logPage->SetCaption(QStringLiteral("Komunikaty"));
  FResultTabs->AddTab(logPage);
  FLog = PNew<TPMemo>(nullptr);
  FLog->setParent(logPage);
  FLog->setReadOnly(true);
  FLog->setFrameShape(QFrame::NoFrame);
  FLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  FLog->setAccessibleName(QStringLiteral("Komunikaty"));
  FillPage(logPage, FLog);
  FResultTabs->ShowPageAt(0);
  PlaceParts();
}

bool TExplorerPanel::eventFilter(QObject* watched, QEvent* event) {
  // The event's type is tested first, since the cast to QKeyEvent holds only for key events.
  // Returning true keeps F5 from the editor, which would otherwise handle it as well.
  if (event->type() == QEvent::KeyPress && IsRunKey(static_cast<QKeyEvent*>(event))) {
    GuardEventHandler([this] { RunQuery(); });
    return true;
  }
  return TPanelDst::eventFilter(watched, event);
}

void TExplorerPanel::keyPressEvent(QKeyEvent* event) {
  // The tree, the grid and the log hand F5 on to the panel.
  if (IsRunKey(event)) {
    GuardEventHandler([this] { RunQuery(); });
    event->accept();
    return;
  }
  TPanelDst::keyPressEvent(event);
}

bool TExplorerPanel::IsRunKey(const QKeyEvent* event) {
  // Only a bare F5 counts; Shift+F5 or Ctrl+F5 takes the ordinary way through the controls.
  return event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier;
}

void TExplorerPanel::showEvent(QShowEvent* event) {
  TPanelDst::showEvent(event);
  if (!FArranged) GuardEventHandler([this] { ArrangeOnFirstShow(); });
}

void TExplorerPanel::ArrangeOnFirstShow() {
  // Set before the loading starts, so that a second show event, even one arriving while the table
  // names are being fetched, doesn't start it again. The loading waits for the first show because
  // it may ask the server.
  FArranged = true;
  if (FEditor) FEditor->setWrapMode(QsciScintilla::WrapWord);
  LoadTableNames();
  FillTree();
}

void TExplorerPanel::resizeEvent(QResizeEvent* event) {
  TPanelDst::resizeEvent(event);
  PlaceParts();
}

void TExplorerPanel::PlaceParts() {
  // Resize events can come before BuildControls has made the controls; there is nothing to place
  // then.
  if (!FTitle || !FMain) return;
  const int w = width();
  int top = 0;
  FTitle->setGeometry(0, top, w, FTitle->height());
  top += FTitle->height();
  FTopBar->setGeometry(0, top, w, 38);
  top += 38;
  // The selectors: a caption and its box, centred in the bar.
  const int boxHeight = FDataSources->sizeHint().height();
  const int y = (38 - boxHeight) / 2;
  // With the captions at their least widths: FRefresh ends at 68, so the source caption stands at
  // 78 and its box at 158; x then becomes 308, the query caption stands there, its box at 438, and
  // FSave at 598. Qt's right() is the last pixel inside, hence the + 1.
  int x = FRefresh->geometry().right() + 1 + 10;
  // A caption keeps its whole text where the font is wider than the one it was laid out for.
  const int sourceCaption = std::max(80, FSourceCaption->sizeHint().width());
  FSourceCaption->setGeometry(x, y, sourceCaption, boxHeight);
  FDataSources->setGeometry(x + sourceCaption, y, 140, boxHeight);
  x += sourceCaption + 140 + 10;
  const int queryCaption = std::max(130, FQueryCaption->sizeHint().width());
  FQueryCaption->setGeometry(x, y, queryCaption, boxHeight);
  FSavedQueries->setGeometry(x + queryCaption, y, 150, boxHeight);
  FSave->move(FSavedQueries->geometry().right() + 1 + 10, 2);

  FMain->setGeometry(0, top, w, std::max(0, height() - top));
  const int mainHeight = FMain->height();
  FTreeSide->setGeometry(0, 0, 200, mainHeight);
  FTree->setGeometry(0, 0, 200, std::max(0, mainHeight - 24));
  FTreeBar->setGeometry(0, std::max(0, mainHeight - 24), 200, 24);
  const int editorWidth = std::max(0, w - 200);
  FEditorSide->setGeometry(200, 0, editorWidth, mainHeight);
  // The result gets half the height rounded down and the editor's side the rest, so no pixel is
  // lost: of 401, 200 go to the result and 201 above it, where the history bar takes 24 and the
  // editor 177.
  const int resultHeight = mainHeight / 2;
  const int editorHeight = mainHeight - resultHeight;
  FHistoryBar->setGeometry(0, 0, editorWidth, 24);
  const int historyX = FHistoryLabel->x() + FHistoryLabel->width() + 10;
  FHistory->setGeometry(historyX, 1, std::max(0, editorWidth - historyX - 2), 22);
  FEditor->setGeometry(0, 24, editorWidth, std::max(0, editorHeight - 24));
  FResultTabs->setGeometry(0, editorHeight, editorWidth, resultHeight);
}

void TExplorerPanel::Log(const QString& text) {
  if (FLog) FLog->appendPlainText(text);
}

void TExplorerPanel::AddToHistory(const QString& sql) {
  if (!FHistory) return;
  // The list is kept newest first, without duplicates and at most HistorySize long. A repeated
  // query is taken out before the length is tested, so it moves to the top without pushing out the
  // oldest: running A on B, A, C gives A, B, C.
  const int found = FHistory->findText(sql, Qt::MatchExactly);
  if (found >= 0) FHistory->removeItem(found);
  if (FHistory->count() >= HistorySize) FHistory->removeItem(HistorySize - 1);
  FHistory->insertItem(0, sql);
  FHistory->setCurrentIndex(0);
}

qint64 TExplorerPanel::GetDataSourceId() const {
  // Zero means that no source is chosen; RunQuery and LoadTableNames test for it before they turn
  // to the model.
  return FDataSources && FDataSources->currentIndex() >= 0
             ? FDataSources->currentData().toLongLong()
             : 0;
}

QString TExplorerPanel::GetSqlText() const { return FEditor ? FEditor->text() : QString(); }

void TExplorerPanel::SetSqlText(const QString& text) {
  if (FEditor) FEditor->setText(text);
}

void TExplorerPanel::ShowResult(std::unique_ptr<TTableDst> table) {
  // An answer without a table leaves the previous result in the grid.
  if (!FGridLink || !table) return;
  auto gridData = std::make_unique<TGridData>();
  // The grid data refers to the table and its rows without owning them. The panel has to keep both
  // for as long as the grid shows them, FResult holding the table and FGridData the view of it.
  gridData->SetTable(table.get());
  if (TSysOptionDst* definition = table->GetSysOption())
    if (TTableFieldList* fields = definition->GetFieldList())
      for (int i = 0; i < fields->Count(); ++i) {
        TFieldDstAbs* field = fields->GetField(i);
        if (!field) continue;
        // The field's domain gives the column its kind, so that numbers and dates read as in
        // every other grid; a plain text column otherwise.
        std::unique_ptr<IGridColumn> column = field->GetFieldDefinition()->CreateGridColumn();
        if (!column) column = PMake<TGridColumnString>();
        column->BindComponent(field, field->GetName());
        column->SetWidthFactor(120);
        gridData->AddColumn(std::move(column));
      }
  for (int i = 0; i < table->Count(); ++i)
    if (TTableRowDstAbs* row = table->GetRow(i)) gridData->AddRow(row);
  // The grid shows the new data before the old data and table go.
  FGridLink->SetGridData(gridData.get());
  // The old grid data is freed here and its table only by the next line, because that data still
  // refers to the table's rows; the reverse order would leave it with dangling pointers for a
  // moment.
  FGridData = std::move(gridData);
  FResult = std::move(table);
  FGrid->Rebuild();
  FGrid->update();
}

void TExplorerPanel::RunQuery() {
  const qint64 source = GetDataSourceId();
  if (source == 0) {
    ShowError(QStringLiteral("Nie wybrano źródła danych!"));
    return;
  }
  // The completion list offered while typing would stand over the result.
  if (FEditor && FEditor->isListActive()) FEditor->cancelList();
  // The text is taken once, so the log, the server and the history all get the same SQL, even if
  // the editor's text changes while the query runs.
  const QString sql = GetSqlText();
  Log(QStringLiteral("------------------- ") +
      QLocale(QLocale::Polish, QLocale::Poland)
          .toString(QDateTime::currentDateTime(), QStringLiteral("dd.MM.yyyy HH:mm:ss")) +
      QStringLiteral(" -------------------"));
  Log(QStringLiteral("Wykonuje zapytanie: ") + sql);
  try {
    std::unique_ptr<TTableDst> table = FModel->RunSql(sql, FData && FData->isChecked(), source);
    if (table) {
      // The row count is logged before ShowResult takes the table over; after the move the local
      // pointer is empty.
      Log(QStringLiteral("Zapytanie zwróciło ") + QString::number(table->Count()) +
          QStringLiteral(" wierszy"));
      ShowResult(std::move(table));
      // The rows come to the front, also where the messages were looked at last.
      if (FResultTabs) FResultTabs->ShowPageAt(0);
    }
  } catch (const TSqlException& error) {
    Log(QStringLiteral("Nieudane wykonanie zapytania: ") + error.Message());
    // Long details are shortened here: of 250 characters with the first TAB at index 30, the log
    // gets the first 31; up to 200 characters go in whole.
    Log(TExplorerModel::LoggedDetails(error.Details));
  }
  // Reached after success and after a TSqlException alike, so a failed query can be picked again
  // and corrected. Any other exception leaves the method before this line.
  AddToHistory(sql);
}

void TExplorerPanel::RefreshDataSources() {
  // The cache goes first, so that the groups of the rebuilt tree ask the server again when they
  // are expanded instead of getting the old names.
  FModel->ClearCache();
  FillTree();
}

void TExplorerPanel::FillTree() {
  if (!FTree) return;
  FTree->collapseAll();
  FTree->clear();
  for (const auto& [id, name] : RowNames(DataSourceOptionId)) {
    // The nodes only borrow the model from the panel. Each source gets a placeholder child,
    // because Qt draws the expand arrow only for items with children; Expand swaps it for the real
    // ones.
    auto* node = new TDbTreeNode(std::make_unique<TDataSourceNode>(FModel.get(), id, name));
    node->setText(0, node->DataNode()->GetText());
    node->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("dummy")}));
    FTree->addTopLevelItem(node);
  }
}

void TExplorerPanel::Expand(QTreeWidgetItem* item) {
  // Placeholders are plain tree items, so the cast gives null for them and they are skipped. A
  // node is read once: after Loaded is set, collapsing and expanding it asks nothing, and only a
  // tree rebuilt by FillTree has nodes that load again.
  auto* node = dynamic_cast<TDbTreeNode*>(item);
  IDataNode* data = node ? node->DataNode() : nullptr;
  if (!data || data->Loaded || data->IsLeaf()) return;
  qDeleteAll(item->takeChildren());
  std::vector<std::unique_ptr<IDataNode>> children =
      data->GetChildren(FSystem && FSystem->isChecked());
  data->Loaded = true;
  for (std::unique_ptr<IDataNode>& child : children) {
    // Asked before the child is moved into its item, as the pointer is empty afterwards.
    const bool leaf = child->IsLeaf();
    auto* childItem = new TDbTreeNode(std::move(child));
    childItem->setText(0, childItem->DataNode()->GetText());
    if (!leaf) childItem->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("dummy")}));
    item->addChild(childItem);
  }
}

void TDataSourceChangeListener::ValueChanged() {
  // Called for every change of the selector's index, by the user or by code. Code that refills a
  // selector without wanting this has to block its signals, as SaveQuery does.
  TDataValueChangeListenerAbs::ValueChanged();
  if (FPanel) FPanel->LoadTableNames();
}

void TSavedQueryDataChangeListener::ValueChanged() {
  TDataValueChangeListenerAbs::ValueChanged();
  if (FPanel) FPanel->LoadSavedQuery();
}

void TExplorerPanel::LoadTableNames() {
  const qint64 source = GetDataSourceId();
  // Without a source the names loaded last stay in place. FLexer is null until BuildControls has
  // made the editor, and the casts below rely on the types created there.
  if (source == 0 || !FLexer) return;
  FTableNames = FModel->GetTables(source);
  static_cast<TTableNamesLexer*>(FLexer)->SetNames(FTableNames);
  static_cast<TTableNamesCompletion*>(FCompletion)->Names = FTableNames;
  // The editor reads the keyword lists when it is given its lexer.
  if (FEditor) FEditor->setLexer(FLexer);
}

void TExplorerPanel::LoadSavedQuery() {
  if (!FSavedQueries) return;
  const qint64 query = FSavedQueries->currentData().toLongLong();
  if (query == 0) return;
  // The stored text replaces what is in the editor, but the data source selector isn't touched, so
  // the query will run on the source chosen there. A missing row or an empty text leaves the
  // editor alone.
  const QString sql = RowText(SavedQueryOptionId, query, QStringLiteral("sql"));
  if (!sql.isEmpty()) SetSqlText(sql);
}

bool TExplorerPanel::SaveQuery() {
  // The manager is made at the first save and kept for later ones; each save gets a new buffer of
  // its own.
  if (!FSaveManager) {
    FSaveManager = std::make_unique<TOptionManager>();
    FSaveManager->CreateManager(nullptr, nullptr, QString(), nullptr, nullptr, QString(), 0, 0,
                                SavedQueryOptionId);
  }
  TSysOptionDst* option = FSaveManager->GetOptionDefinition();
  if (!option) return false;
  auto buffer = PMake<TDataEditManager>();
  // The buffer must know its manager, option and field definitions before InitValues and
  // ApplyDefaults work on it. The source and the SQL are set after the defaults, so that the
  // panel's values win over them; a field the option lacks is passed over.
  buffer->SetOptionManager(FSaveManager.get());
  buffer->OwnershipMode = 1;
  buffer->OptionId = SavedQueryOptionId;
  buffer->SetSysOption(option);
  buffer->Definitions = FSaveManager->GetFieldDefinitions();
  buffer->NewRow = true;
  buffer->InitValues(true, true);
  buffer->ApplyDefaults();
  if (TDataDstAbs* source = buffer->GetValueByName(QStringLiteral("id_sys_external_data_source")))
    source->SetText(QString::number(GetDataSourceId()));
  if (TDataDstAbs* sql = buffer->GetValueByName(QStringLiteral("sql"))) sql->SetText(GetSqlText());
  // When the adding isn't completed, the method stops here and the selector keeps its entries and
  // its choice.
  if (!FSaveManager->RunAddItem(buffer.get())) return false;
  // The new query can be chosen at once.
  const qint64 chosen = FSavedQueries->currentData().toLongLong();
  // Clearing and refilling would emit currentIndexChanged, and LoadSavedQuery would then overwrite
  // the editor with the selected query's stored text.
  const QSignalBlocker quiet(FSavedQueries);
  FSavedQueries->clear();
  FSavedQueries->addItem(QString(), qint64(0));
  for (const auto& [id, name] : RowNames(SavedQueryOptionId)) FSavedQueries->addItem(name, id);
  // findData gives -1 when the earlier choice no longer exists; max turns that into 0, the blank
  // entry.
  FSavedQueries->setCurrentIndex(std::max(0, FSavedQueries->findData(chosen)));
  return true;
}

// --- the tab -----------------------------------------------------------------------------------

TExplorerProxy::TExplorerProxy(std::unique_ptr<TExplorerPanel> panel)
    : TBrowseProxyAbs(true),
      FPanel(std::move(panel)),
      FSerialKey(FPanel ? FPanel->SerialNumber() : 0) {}

TExplorerProxy::~TExplorerProxy() = default;

qintptr TExplorerProxy::GetKey() { return FSerialKey; }

void TExplorerProxy::Show() {
  if (!FPanel) return;
  // Read before show(), which changes it. The focus moves only when the panel was really hidden,
  // so calling Show on a tab already up doesn't pull the keys away from the tree or the grid.
  const bool hidden = FPanel->isHidden();
  FPanel->show();
  // As a browse's grid does, the editor takes the keys when the tab comes up: the menu that
  // opened it keeps none.
  if (hidden && FPanel->Editor()) FPanel->Editor()->setFocus(Qt::OtherFocusReason);
}

void TExplorerProxy::PlaceIn(QWidget* host) {
  if (!FPanel) return;
  // Qt hides a widget when its parent changes, so Show has to follow before the panel can be seen.
  // With a null host the panel is only detached and keeps its size.
  FPanel->setParent(host);
  if (host) FPanel->setGeometry(host->rect());
}

void TExplorerProxy::Hide() {
  if (FPanel) FPanel->hide();
}

// Qt's isVisible also needs every ancestor to be visible, so a panel that was shown inside a
// hidden host counts as not shown.
bool TExplorerProxy::IsShown() { return FPanel && FPanel->isVisible(); }

TExplorerPanel* OpenSqlExplorer(TBrowseManager* manager) {
  if (!manager) return nullptr;
  auto panel = PMake<TExplorerPanel>();
  // The controls are built before the panel is handed on, so the manager never gets a panel
  // without them. The returned pointer is borrowed: the proxy owns the panel, and the pointer is
  // good only as long as that proxy lives.
  panel->BuildControls();
  TExplorerPanel* made = panel.get();
  manager->AddBrowse(PMake<TExplorerProxy>(std::move(panel)), true);
  return made;
}
