/*
 * Keeps a grid's column choices as four arrays in a JSON settings entry, applies them to grid
 * data, and lets the user edit them in a dialog. BuildColumnTree turns the grid's option and the
 * options its fields refer to into a JSON tree, which ShowChooser shows as tree leaves beside the
 * list of chosen columns. The dialog edits the caller's settings entry live: an add, a removal or
 * a move updates the arrays, rewrites "column_list" from the list and reloads the grid. Copies
 * taken on opening let a cancel put the arrays back, while a confirm drops the copies and works
 * out whether anything changed.
 */
#include "views/ColumnSettings.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>
#include <QtWidgets/QVBoxLayout>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "platform/PModal.h"
#include "platformwidgets/PEventLoop.h"
#include "serverlink/LinkServices.h"
#include "ui/IconSet.h"
#include "views/GridMain.h"

namespace {

// The position here is also the index into FCopies: ShowChooser copies and reject restores by the
// same number, so both loops and the size of FCopies must follow any change to this list.
const char* const kColumnArrays[4] = {"column_list", "column_list_to_add", "column_list_to_remove",
                                      "column_list_width"};

// The array takes over the new item; the returned pointer is only for filling it in. Items carry
// the key "newrow", the one used for array elements throughout.
TJsonValue* NewItem(TJsonValue* array, TJsonKind kind) {
  TJsonValue* item = array->NewChild(QStringLiteral("newrow"));
  item->SetKind(kind);
  array->AddItem(item);
  return item;
}

// An empty prefix adds no dot: "" and "name" give "name", while "client" and "name" give
// "client.name".
QString Qualify(const QString& prefix, const QString& name) {
  return prefix.isEmpty() ? name : prefix + QLatin1Char('.') + name;
}

// A tree leaf uses four roles from here: +0 the title of its option, +1 the column title, +2 the
// full name, +3 the full title. A list item keeps its full name under +0, so the same role means
// different things in the two widgets.
constexpr int kInfoRole = Qt::UserRole;
// AddNextLevel raises its depth before comparing with this, so a call with depth 0 can nest two
// more calls, three levels below the grid's own option.
constexpr int kMaxLevels = 3;

}  // namespace

// A member of another kind is emptied and turned into an array, losing its old content, so callers
// need not check the kind. A null object is the only case that yields nullptr, and the array
// helpers below accept that null and do nothing.
TJsonValue* EnsureArrayMember(TJsonValue* object, const QString& key) {
  if (!object) return nullptr;
  TJsonValue* member = object->FindChild(key);
  if (!member) {
    member = object->NewChild(key);
    member->SetKind(TJsonKind::jkArray);
    object->AddChild(member);
  } else if (member->GetKind() != TJsonKind::jkArray) {
    member->Clear();
    member->SetKind(TJsonKind::jkArray);
  }
  return member;
}

// The member object itself stays in place and only its items go, so its position in the entry does
// not change.
TJsonValue* ClearArrayMember(TJsonValue* object, const QString& key) {
  TJsonValue* member = EnsureArrayMember(object, key);
  if (member) member->Clear();
  return member;
}

void AddStringItem(TJsonValue* array, const QString& text) {
  if (array) NewItem(array, TJsonKind::jkString)->SetString(text);
}

void AddColumnCaptionItem(TJsonValue* array, const QString& name, const QString& caption) {
  if (!array) return;
  TJsonValue* item = NewItem(array, TJsonKind::jkObject);
  item->SetChildString(QStringLiteral("column_name"), name);
  item->SetChildString(QStringLiteral("column_caption"), caption);
}

// Returns straight after the removal, because the indexes behind the removed item have shifted. A
// second equal string would stay.
void RemoveStringItem(TJsonValue* array, const QString& text) {
  if (!array) return;
  for (int i = 0; i < array->Count(); ++i)
    if (array->GetItem(i)->GetKind() == TJsonKind::jkString &&
        array->GetItem(i)->GetString() == text) {
      array->Remove(array->GetItem(i));
      return;
    }
}

bool ContainsString(TJsonValue* array, const QString& text) {
  if (!array) return false;
  for (int i = 0; i < array->Count(); ++i)
    if (array->GetItem(i)->GetKind() == TJsonKind::jkString &&
        array->GetItem(i)->GetString() == text)
      return true;
  return false;
}

int IndexOfColumnName(TJsonValue* array, const QString& name) {
  if (!array) return -1;
  for (int i = 0; i < array->Count(); ++i)
    if (array->GetItem(i)->GetChildString(QStringLiteral("column_name")) == name) return i;
  return -1;
}

// An existing element is updated in place and a new one is made only for an unknown name, so
// setting 120 and then 150 for one column leaves a single element with 150.
void RecordColumnWidth(TJsonValue* settings, const QString& fullName, int width) {
  TJsonValue* widths = EnsureArrayMember(settings, QStringLiteral("column_list_width"));
  if (!widths) return;
  const int index = IndexOfColumnName(widths, fullName);
  TJsonValue* item = index >= 0 ? widths->GetItem(index) : NewItem(widths, TJsonKind::jkObject);
  if (index < 0) item->SetChildString(QStringLiteral("column_name"), fullName);
  TJsonValue* width_ = item->GetOrAddChild(QStringLiteral("column_width"));
  width_->SetInt64(width);
}

// A column the user had added goes with its width; otherwise the view's column is removed.
static void DropColumn(TJsonValue* settings, const QString& name) {
  TJsonValue* added = EnsureArrayMember(settings, QStringLiteral("column_list_to_add"));
  TJsonValue* removed = EnsureArrayMember(settings, QStringLiteral("column_list_to_remove"));
  TJsonValue* widths = EnsureArrayMember(settings, QStringLiteral("column_list_width"));
  // Being in the added list decides the case. An added column leaves no trace, whereas a view's
  // column is noted as removed, at most once, and its stored width stays for when it is taken
  // back.
  const int index = IndexOfColumnName(added, name);
  if (index >= 0) {
    added->Remove(added->GetItem(index));
    const int width = IndexOfColumnName(widths, name);
    if (width >= 0) widths->Remove(widths->GetItem(width));
  } else if (!ContainsString(removed, name)) {
    AddStringItem(removed, name);
  }
}

// DropColumn leaves "column_list" alone, so the name is taken out of it here. The chooser calls
// DropColumn directly, since Synchronise rewrites that list anyway.
void HideColumnInSettings(TJsonValue* settings, const QString& name) {
  if (!settings) return;
  DropColumn(settings, name);
  RemoveStringItem(EnsureArrayMember(settings, QStringLiteral("column_list")), name);
}

// Undoes a removal before recording an addition, so a view's column that was hidden and shown
// again ends up in neither list. "column_list" is not touched: the chooser rewrites it in
// Synchronise, and another caller has to see to it itself.
void AddColumnInSettings(TJsonValue* settings, const QString& fullName, const QString& caption) {
  if (!settings) return;
  TJsonValue* removed = EnsureArrayMember(settings, QStringLiteral("column_list_to_remove"));
  TJsonValue* added = EnsureArrayMember(settings, QStringLiteral("column_list_to_add"));
  if (ContainsString(removed, fullName))
    RemoveStringItem(removed, fullName);
  else if (IndexOfColumnName(added, fullName) < 0)
    AddColumnCaptionItem(added, fullName, caption);
}

// --- applying the entry to grid data -----------------------------------------------------------

namespace {

// The display column a stored name stands for: by its name, else by its full name.
int IndexOfStoredName(TGridColumnList* columns, const QString& name) {
  // A match by plain name anywhere in the list wins over a match by full name, so the second pass
  // runs only after the first has failed for every column.
  const int at = columns->IndexOfName(name);
  if (at >= 0) return at;
  for (int i = 0; i < columns->GetCount(); ++i)
    if (ColumnFilterKey(columns->GetColumn(i)) == name) return i;
  return -1;
}

IGridColumn* FindStoredColumn(TGridData* gridData, const QString& name) {
  TGridColumnList* columns = gridData->GetColumnList();
  const int at = IndexOfStoredName(columns, name);
  return at >= 0 ? columns->GetColumn(at) : nullptr;
}

// The column leaves the display (the grid data keeps owning it); a sort by it ends.
void DropDisplayColumn(TGridData* gridData, IGridColumn* column) {
  for (TGridColumnList* list : {gridData->GetColumnList(), gridData->GetVisibleColumns()}) {
    // The lookup goes by name, so the pointer is compared too; otherwise another column with the
    // same name would be dropped in its place.
    const int at = list->IndexOfName(column->Name);
    if (at >= 0 && list->GetColumn(at) == column) list->Delete(at);
  }
  IGridColumn* sort = gridData->GetSortColumn();
  IGridColumn* previous = gridData->GetPreviousSortColumn();
  // Only the dropped column is cleared from the sort pair; the other one and the direction are
  // passed back unchanged.
  if (sort == column || previous == column)
    gridData->RestoreSortState(sort == column ? nullptr : sort,
                               previous == column ? nullptr : previous, gridData->IsAscending());
}

}  // namespace

void ApplyColumnWidthSettings(TGridData* gridData, TJsonValue* settings) {
  TJsonValue* widths =
      settings && gridData ? settings->FindChild(QStringLiteral("column_list_width")) : nullptr;
  // Missing settings, grid data or width array all end up as a null pointer here, and the loop
  // then does not run.
  for (int i = 0; widths && i < widths->Count(); ++i) {
    TJsonValue* item = widths->GetItem(i);
    const qint64 width = item->GetChildInteger(QStringLiteral("column_width"));
    IGridColumn* column =
        FindStoredColumn(gridData, item->GetChildString(QStringLiteral("column_name")));
    // A stored name may have no column in this grid any more, and a width of 1 or less is not
    // taken as a real one; both leave the columns as they are.
    if (!column || width <= 1) continue;
    // A stored width decides how much the grid paints and measures: one beyond any screen is
    // refused, the column keeps the view's width.
    if (width > MaxStoredColumnWidth) {
      TGlobalLogger::LogLine(TLogLevel::llWarning,
                             QStringLiteral("Odrzucona zapisana szerokość kolumny ") +
                                 column->Name + QStringLiteral(": ") + QString::number(width));
      continue;
    }
    // The checks above leave only 2 to MaxStoredColumnWidth, so the narrowing to int loses
    // nothing. Keep it below them.
    column->SetWidthFactor(int(width));
  }
}

void DropHiddenColumns(TGridData* gridData) {
  if (!gridData) return;
  TGridColumnList* columns = gridData->GetColumnList();
  // Columns are gathered first and dropped afterwards, because a drop shortens the list being
  // walked and the next column would be skipped.
  QList<IGridColumn*> hidden;
  for (int i = 0; i < columns->GetCount(); ++i) {
    // A column of another class, or one with no bound field, has no visibility to ask about and
    // stays.
    auto* column = dynamic_cast<TGridColumnAbs*>(columns->GetColumn(i));
    TFieldDstAbs* field = column ? column->GetBoundField() : nullptr;
    // A path column's field is its own option's reference field: the path decides, not it.
    if (field && column->GetPrefixPath().isEmpty() && !field->IsVisible()) hidden << column;
  }
  for (IGridColumn* column : hidden) DropDisplayColumn(gridData, column);
}

QString ColumnFilterKey(IGridColumn* column) {
  if (!column) return QString();
  // The qualified name is used where there is one, so columns reached by different paths keep
  // separate keys even if their plain names match; otherwise the plain name serves. A null column
  // gives an empty key.
  auto* own = dynamic_cast<TGridColumnAbs*>(column);
  return own && !own->GetQualifiedName().isEmpty() ? own->GetQualifiedName() : column->Name;
}

QString GetColumnCaption(const TColumnFullInfo& info) {
  // The dot in the full name is the sign of a path: "client_id.name" with the titles "Clients" and
  // "Name" gives "Clients.Name", while "name" gives just "Name".
  return info.ColumnFullName.contains(QLatin1Char('.'))
             ? info.OptionTitle + QLatin1Char('.') + info.ColumnTitle
             : info.ColumnTitle;
}

// --- the option tree ----------------------------------------------------------------------------

std::unique_ptr<TJsonValue> MakeColumnEntry(TDataDefinition* definition, const QString& pathPrefix,
                                            const QString& titlePrefix) {
  // The definition must not be null. The entry is returned without a parent; AppendEntry later
  // gives it its key and its owner.
  auto entry = std::unique_ptr<TJsonValue>(PNew<TJsonValue>());
  entry->SetKind(TJsonKind::jkObject);
  const QString title = definition->GetTitle();
  entry->SetChildString(QStringLiteral("column_name"), definition->Name);
  entry->SetChildString(QStringLiteral("column_full_name"), Qualify(pathPrefix, definition->Name));
  entry->SetChildString(QStringLiteral("column_full_title"), Qualify(titlePrefix, title));
  // A blank title falls back to the name, so the leaf made from this entry has a text to show;
  // AddColumn refuses a leaf without one.
  entry->SetChildString(QStringLiteral("column_title"),
                        title.trimmed().isEmpty() ? definition->Name : title);
  return entry;
}

// The key tells what the parent is: "newrow" means an array that gets an item, any other key an
// object that gets a member. The name and title passed in count only when the option is null. The
// column array is always made, so callers use it without a null check.
static TJsonValue* NewOptionLevel(TJsonValue* parent, const QString& key, TSysOptionDst* option,
                                  const QString& name, const QString& title) {
  TJsonValue* level = parent->NewChild(key);
  level->SetKind(TJsonKind::jkObject);
  if (key == QLatin1String("newrow"))
    parent->AddItem(level);
  else
    parent->AddChild(level);
  level->SetChildString(QStringLiteral("option_name"), option ? option->GetOptionName() : name);
  level->SetChildString(QStringLiteral("option_title"), option ? option->GetTitle() : title);
  EnsureArrayMember(level, QStringLiteral("column_list_to_choose"));
  return level;
}

// Ownership passes to the list with release(), so a raw pointer into the entry stays usable
// afterwards.
static void AppendEntry(TJsonValue* list, std::unique_ptr<TJsonValue> entry) {
  entry->SetKey(QStringLiteral("newrow"));
  list->AddItem(entry.release());
}

// Adds one branch for a reference field and calls itself for the reference fields of the option it
// leads to. The depth is a copy for each call, while the visited list is shared by the whole tree.
void AddNextLevel(TJsonValue* list, TDataDefinition* definition, const QString& pathPrefix,
                  const QString& titlePrefix, QList<qint64>& visited, int depth) {
  ++depth;
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  TSysOptionDst* option =
      descriptor ? descriptor->GetSysOption(definition->RelatedOptionId) : nullptr;
  QList<TDataDefinition*>* fields = option ? option->GetDefinitions() : nullptr;
  // Nothing is added for an unknown option, one without definitions, or one already visited. The
  // last rule stops options that refer to each other from recursing, and it also means that, of
  // two fields leading to the same option, only the first one reached gets a branch.
  if (!fields || visited.contains(definition->RelatedOptionId)) return;
  visited.append(definition->RelatedOptionId);
  std::unique_ptr<TJsonValue> entry = MakeColumnEntry(definition, pathPrefix, titlePrefix);
  TJsonValue* level = NewOptionLevel(entry.get(), QStringLiteral("next_level"), option, {}, {});
  // Taken before the entry is moved into the list; the object itself does not move, so the pointer
  // can still be filled in the loop below.
  TJsonValue* choose = level->FindChild(QStringLiteral("column_list_to_choose"));
  AppendEntry(list, std::move(entry));
  // The path grows by the field's name but the title by the option's title. For a field
  // "client_id" leading to the option "Clients", a column "name" titled "Name" gets the full name
  // "client_id.name" and the full title "Clients.Name".
  const QString path = Qualify(pathPrefix, definition->Name);
  const QString title = Qualify(titlePrefix, option->GetTitle());
  for (TDataDefinition* field : *fields) {
    // Below the top level a reference field appears only as a branch, never as a column of its
    // own, and at the last level it is left out. The row status field is not offered.
    if (field->RelatedOptionId != 0) {
      if (depth < kMaxLevels) AddNextLevel(choose, field, path, title, visited, depth);
    } else if (field->Name != QLatin1String("_sys_row_status")) {
      AppendEntry(choose, MakeColumnEntry(field, path, title));
    }
  }
}

// The grid must not be null; without a manager, a descriptor or a table the tree still has one
// option level, with an empty column list.
std::unique_ptr<TJsonValue> BuildColumnTree(TGridMain* grid) {
  auto tree = std::unique_ptr<TJsonValue>(PNew<TJsonValue>());
  tree->SetKind(TJsonKind::jkObject);
  TJsonValue* options = EnsureArrayMember(tree.get(), QStringLiteral("option_list"));
  IGridOptionManager* manager = grid->GetOptionManager();
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  const qint64 optionId = manager ? manager->GetOptionId() : 0;
  TSysOptionDst* option = descriptor ? descriptor->GetSysOption(optionId) : nullptr;
  TJsonValue* level = NewOptionLevel(options, QStringLiteral("newrow"), option,
                                     manager ? manager->GetOptionName() : QString(),
                                     manager ? manager->GetOptionTitle() : QString());
  TJsonValue* choose = level->FindChild(QStringLiteral("column_list_to_choose"));
  // The grid's own option counts as visited from the start, so a field that refers back to it
  // opens no branch.
  QList<qint64> visited{optionId};
  TGridData* gridData = grid->GetGridData();
  // With grouped rows the offer comes from the columns of the grid data, not from the table's
  // fields; columns without a definition are passed over.
  if (manager && manager->GroupsRows()) {
    TGridColumnList* columns = gridData ? gridData->GetColumnList() : nullptr;
    for (int i = 0; columns && i < columns->GetCount(); ++i) {
      TDataDefinition* definition = columns->GetColumn(i)->Definition;
      if (!definition) continue;
      AppendEntry(choose, MakeColumnEntry(definition, QString(), QString()));
      if (definition->RelatedOptionId != 0)
        AddNextLevel(choose, definition, QString(), QString(), visited, 0);
    }
  } else if (TTableDst* table = gridData ? gridData->GetTable() : nullptr) {
    if (TRelatedRowList* fields = table->GetFields()) {
      for (TFieldDstAbs* field : *fields) {
        TDataDefinition* definition = field->GetFieldDefinition();
        // A reference field can give both a branch and a plain column. Visibility decides only
        // about the plain column, so a hidden reference field still opens the way to the columns
        // of its option.
        if (definition->RelatedOptionId != 0)
          AddNextLevel(choose, definition, QString(), QString(), visited, 0);
        if (field->IsVisible()) AppendEntry(choose, MakeColumnEntry(definition, {}, {}));
      }
    }
  }
  return tree;
}

// --- the chooser --------------------------------------------------------------------------------

TTreeViewToListManage::TTreeViewToListManage(TGridMain* grid, const QString& chosenCaption,
                                             const QString& availableCaption,
                                             const QString& optionTitle, const QString& optionName)
    : TPForm(nullptr), FGrid(grid), FOptionTitle(optionTitle), FOptionName(optionName) {
  setWindowTitle(optionTitle + QStringLiteral(" - ustawienia kolumn"));
  // The title bar carries only the title, so the dialog is left through the two pictures or
  // Escape.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(800, 500);
  auto* layout = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  layout->addLayout(columns, 1);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(availableCaption, this));
  FTree = new QTreeWidget(this);
  FTree->setHeaderHidden(true);
  left->addWidget(FTree, 1);
  columns->addLayout(left, 1);
  auto* middle = new QVBoxLayout;
  auto* add = new QPushButton(QStringLiteral("Dodaj ->"), this);
  auto* remove = new QPushButton(QStringLiteral("Usuń <-"), this);
  add->setFixedWidth(70);
  remove->setFixedWidth(70);
  middle->addStretch(1);
  middle->addWidget(add);
  middle->addWidget(remove);
  middle->addStretch(1);
  columns->addLayout(middle);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(chosenCaption, this));
  FList = new QListWidget(this);
  FList->setDragDropMode(QAbstractItemView::InternalMove);
  right->addWidget(FList, 1);
  columns->addLayout(right, 1);
  // The bottom panel: the cancel picture at the left, the confirm picture at the right, each
  // square, 8 pixels less than the panel's height, 4 pixels from the edges.
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("BottomPanel"));
  panel->setFixedHeight(30);
  auto* bottom = new QHBoxLayout(panel);
  bottom->setContentsMargins(4, 4, 4, 4);
  auto picture = [panel](const char* name) {
    auto* button = new QPushButton(panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setFixedSize(22, 22);
    button->setIconSize(QSize(22, 22));
    // A picture that is not found leaves a button without an icon that still works.
    if (const QImage* image = IconPicture(QString::fromLatin1(name)))
      button->setIcon(QIcon(QPixmap::fromImage(*image)));
    return button;
  };
  auto* cancel = picture("ESC_Img_Button");
  auto* confirm = picture("OK_Img_Button");
  bottom->addWidget(cancel);
  bottom->addStretch(1);
  bottom->addWidget(confirm);
  layout->addWidget(panel);
  // Wraps a handler so that its body runs inside GuardEventHandler. The body is captured by value,
  // because the connections outlive this constructor.
  auto guarded = [](std::function<void()> body) { return [body] { GuardEventHandler(body); }; };
  auto addCurrent = [this] {
    QTreeWidgetItem* item = FTree->currentItem();
    if (item) AddColumn(item->data(0, kInfoRole + 2).toString());
  };
  connect(add, &QPushButton::clicked, this, guarded(addCurrent));
  connect(FTree, &QTreeWidget::itemDoubleClicked, this, guarded(addCurrent));
  connect(remove, &QPushButton::clicked, this,
          guarded([this] { RemoveChosen(FList->currentRow()); }));
  // After a drag the list is already in its new order, so only the settings and the grid have to
  // follow.
  connect(FList->model(), &QAbstractItemModel::rowsMoved, this, guarded([this] {
            Synchronise();
            Rebuild();
          }));
  connect(confirm, &QPushButton::clicked, this, guarded([this] { Confirm(); }));
  connect(cancel, &QPushButton::clicked, this, guarded([this] { Cancel(); }));
}

TTreeViewToListManage::~TTreeViewToListManage() = default;

// Builds one option as a node and its columns as leaves; a null parent makes it a top-level node.
void TTreeViewToListManage::FillLevel(QTreeWidgetItem* parent, TJsonValue* option) {
  auto* node = new QTreeWidgetItem;
  node->setText(0, option->GetChildString(QStringLiteral("option_title")) + QStringLiteral(" (") +
                       option->GetChildString(QStringLiteral("option_name")) + QLatin1Char(')'));
  if (parent)
    parent->addChild(node);
  else
    FTree->addTopLevelItem(node);
  TJsonValue* entries = option->FindChild(QStringLiteral("column_list_to_choose"));
  for (int i = 0; entries && i < entries->Count(); ++i) {
    TJsonValue* entry = entries->GetItem(i);
    // An entry with a further level becomes a nested branch in place of a leaf, so the reference
    // field itself cannot be picked through it.
    if (TJsonValue* next = entry->FindChild(QStringLiteral("next_level"))) {
      FillLevel(node, next);
      continue;
    }
    auto* leaf = new QTreeWidgetItem(node);
    QString caption = entry->GetChildString(QStringLiteral("column_title"));
    // Administrators also see the column's name in brackets. The stored titles stay without it, so
    // captions saved in the settings are the same for everyone.
    if (IsAdminUser())
      caption += QStringLiteral(" (") + entry->GetChildString(QStringLiteral("column_name")) +
                 QLatin1Char(')');
    leaf->setText(0, caption);
    leaf->setData(0, kInfoRole, option->GetChildString(QStringLiteral("option_title")));
    leaf->setData(0, kInfoRole + 1, entry->GetChildString(QStringLiteral("column_title")));
    leaf->setData(0, kInfoRole + 2, entry->GetChildString(QStringLiteral("column_full_name")));
    leaf->setData(0, kInfoRole + 3, entry->GetChildString(QStringLiteral("column_full_title")));
  }
}

// Nodes with children are skipped, and a name the tree does not offer gives nullptr, which callers
// must expect for names from stored settings.
QTreeWidgetItem* TTreeViewToListManage::FindLeaf(const QString& fullName) const {
  for (QTreeWidgetItemIterator it(FTree); *it; ++it)
    if ((*it)->childCount() == 0 && (*it)->data(0, kInfoRole + 2).toString() == fullName)
      return *it;
  return nullptr;
}

// The leaf is disabled as well as listed, and AddColumn relies on that to refuse a column a second
// time.
void TTreeViewToListManage::ListChosen(QTreeWidgetItem* leaf) {
  auto* item = new QListWidgetItem(FOptionTitle + QLatin1Char('.') +
                                   leaf->data(0, kInfoRole + 3).toString());
  item->setData(kInfoRole, leaf->data(0, kInfoRole + 2));
  FList->addItem(item);
  leaf->setDisabled(true);
}

void TTreeViewToListManage::ShowChooser(TJsonValue* optionTree, TJsonValue* settings) {
  FSettings = settings;
  // The copies must be taken before Synchronise below rewrites "column_list". Missing arrays are
  // added first, so there is something to clone for each index.
  if (FSettings && FSettings->Count() > 0) {
    for (int i = 0; i < 4; ++i)
      FCopies[i] = EnsureArrayMember(FSettings, QLatin1String(kColumnArrays[i]))->Clone();
  }
  FChanged = false;
  // Taken after the missing arrays were added, so those alone do not count as a change on confirm.
  FOpeningJson = FSettings ? FSettings->GetJson() : QString();
  FTree->clear();
  FList->clear();
  TJsonValue* options = optionTree ? optionTree->FindChild(QStringLiteral("option_list")) : nullptr;
  for (int i = 0; options && i < options->Count(); ++i) FillLevel(nullptr, options->GetItem(i));
  TJsonValue* shown = FSettings ? FSettings->FindChild(QStringLiteral("column_list")) : nullptr;
  // A stored name without a leaf is not listed, and the Synchronise below then leaves it out of
  // "column_list" too. That happens after the opening text was taken, so a confirm reports it as a
  // change.
  for (int i = 0; shown && i < shown->Count(); ++i)
    if (QTreeWidgetItem* leaf = FindLeaf(shown->GetItem(i)->GetString())) ListChosen(leaf);
  if (FTree->topLevelItemCount() > 0) FTree->topLevelItem(0)->setExpanded(true);
  FTree->sortItems(0, Qt::AscendingOrder);
  Synchronise();
  TModal::Execute(this, QStringLiteral("TTreeViewToListManage"), windowTitle());
}

QStringList TTreeViewToListManage::ChosenNames() const {
  QStringList names;
  for (int i = 0; i < FList->count(); ++i) names << FList->item(i)->data(kInfoRole).toString();
  return names;
}

// The list widget is the source: the leaves are all enabled and then the chosen ones disabled,
// which frees the leaf of a column just removed, and "column_list" is rewritten in the list's
// order. Without settings only the leaves are updated.
void TTreeViewToListManage::Synchronise() {
  for (QTreeWidgetItemIterator it(FTree); *it; ++it)
    if ((*it)->childCount() == 0) (*it)->setDisabled(false);
  TJsonValue* shown =
      FSettings ? ClearArrayMember(FSettings, QStringLiteral("column_list")) : nullptr;
  for (const QString& name : ChosenNames()) {
    if (QTreeWidgetItem* leaf = FindLeaf(name)) leaf->setDisabled(true);
    AddStringItem(shown, name);
  }
}

void TTreeViewToListManage::Rebuild() {
  if (FGrid) FGrid->ClearFilterAndReload();
}

bool TTreeViewToListManage::AddColumn(const QString& fullName) {
  QTreeWidgetItem* leaf = FindLeaf(fullName);
  // A disabled leaf is one already chosen, so adding it again changes nothing and answers false.
  if (!leaf || leaf->isDisabled() || leaf->text(0).isEmpty()) return false;
  ListChosen(leaf);
  TColumnFullInfo info;
  info.OptionTitle = leaf->data(0, kInfoRole).toString();
  info.ColumnTitle = leaf->data(0, kInfoRole + 1).toString();
  info.ColumnFullName = fullName;
  AddColumnInSettings(FSettings, fullName, GetColumnCaption(info));
  Synchronise();
  Rebuild();
  if (FGrid && FGrid->GetModel()) FGrid->GetModel()->AddColumnFilterEditor(fullName);
  return true;
}

bool TTreeViewToListManage::RemoveChosen(int index) {
  if (index < 0 || index >= FList->count()) return false;
  // The name is read before the item is deleted; takeItem hands the item over, so it has to be
  // freed here.
  const QString name = FList->item(index)->data(kInfoRole).toString();
  delete FList->takeItem(index);
  if (FSettings) DropColumn(FSettings, name);
  if (FGrid && FGrid->GetModel()) FGrid->GetModel()->ClearColumnFilter(name);
  Synchronise();
  Rebuild();
  return true;
}

void TTreeViewToListManage::MoveChosen(int from, int to) {
  if (from < 0 || from >= FList->count()) return;
  QListWidgetItem* item = FList->takeItem(from);
  // The target is judged after the item was taken out, so the count is one less. With a, b, c,
  // moving 0 to 1 gives b, a, c; moving 0 to 2 finds a count of 2 and appends, giving b, c, a. A
  // negative target also means the end.
  FList->insertItem(to < 0 || to >= FList->count() ? FList->count() : to, item);
  Synchronise();
  Rebuild();
}

void TTreeViewToListManage::Confirm() {
  // Compares the whole entry as text with its opening state, so changes that cancel each other out
  // may leave it unchanged. Without settings the answer is false.
  FChanged = FSettings && FSettings->GetJson() != FOpeningJson;
  // With the copies gone, a later reject has nothing to put back and the confirmed arrays stay.
  for (auto& copy : FCopies) copy.reset();
  accept();
}

void TTreeViewToListManage::Cancel() { reject(); }

// Puts the four arrays back from the copies, reloads the grid so it shows the restored columns,
// and only then closes the dialog.
void TTreeViewToListManage::reject() {
  GuardEventHandler([this] {
    // The live changes went into the settings entry; only a confirm keeps them.
    for (int i = 0; i < 4; ++i) {
      if (!FCopies[i] || !FSettings) continue;
      TJsonValue* array = ClearArrayMember(FSettings, QLatin1String(kColumnArrays[i]));
      for (int j = 0; j < FCopies[i]->Count(); ++j) {
        // The copy keeps its own items, so the settings array gets clones, keyed as array
        // elements.
        std::unique_ptr<TJsonValue> item = FCopies[i]->GetItem(j)->Clone();
        item->SetKey(QStringLiteral("newrow"));
        array->AddItem(item.release());
      }
      // Dropping the copy once it is restored keeps a second reject from overwriting the settings
      // again.
      FCopies[i].reset();
    }
    FChanged = false;
    Rebuild();
  });
  TPForm::reject();
}
