/*
 * Opens the browse of an action or option as an embedded list from which column filter values are
 * picked, and looks up rows and ids that filtered columns refer to. CreateList prepares an action
 * row of its own, has a browse action build a lookup form from it, sets the form's manager to
 * choosing and hands both to a TBrowseDictionaryList. That object answers searches, marks and row
 * lookups through the form's manager and model. The row has to outlive the form, so the two are
 * owned together.
 */
#include "app/FilterDictionaryLists.h"

#include <QtCore/QSet>

#include "datamodel/DataBaseDst.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/LayoutRowCache.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/ModelSelection.h"
#include "foundation/JsonParser.h"
#include "foundation/libString.h"
#include "options/Browse.h"
#include "options/LookupWindows.h"
#include "options/OptionManager.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"

namespace {

// Copies by way of JSON text: the chosen children are written into one object, which is then
// parsed into a fresh row, so changes to the copy don't touch the action passed in. A child the
// action lacks is left out.
std::unique_ptr<TSysActionDst> CopiedActionRow(TSysActionDst* action, bool constList) {
  QString json = QStringLiteral("{");
  QStringList names{QStringLiteral("id_sys_const_item-action_type"),
                    QStringLiteral("id_sys_option"), QStringLiteral("name")};
  if (constList) names << QStringLiteral("id_edit_form") << QStringLiteral("id_sys_command");
  for (const QString& name : names)
    if (TJsonValue* member = action->FindChild(name))
      json += (json.size() > 1 ? QStringLiteral(",") : QString()) + QuoteJsonString(name) + u':' +
              member->GetJson();
  json += u'}';
  auto row = PMake<TSysActionDst>();
  row->SetKind(TJsonKind::jkObject);
  TJsonParser::Parse(json, row.get());
  return row;
}

// The copy of the action row the list runs: its kind and option (and a constant list's form
// and command); its browse's manager is told it chooses for a column filter. Ids (digits and
// commas only) narrow its select to those rows.
std::unique_ptr<TSysActionDst> ChooserRow(TSysActionDst* action, qint64 optionId, bool constList,
                                          const QString& ids) {
  // Without an action the row is made from the option id alone, and constList has no effect.
  std::unique_ptr<TSysActionDst> row =
      action ? CopiedActionRow(action, constList) : MakeOptionBrowseActionRow(optionId);
  // Ids "3,7" give the condition "id in (3,7)"; with empty ids no condition is set here and the
  // row keeps what it had.
  if (row && !ids.isEmpty())
    row->SetChildString(QStringLiteral("sql_where"), QStringLiteral("id in (") + ids + u')');
  return row;
}

// Each call walks again from form to manager to model, and a missing link gives a neutral answer:
// zero rows, an empty text, no row.
class TBrowseDictionaryList : public IFilterDictionaryList {
public:
  TBrowseDictionaryList(std::unique_ptr<TSysActionDst> row, std::unique_ptr<TBasicBrowseForm> form)
      : FRow(std::move(row)), FForm(std::move(form)) {}
  ~TBrowseDictionaryList() override {
    // The window refers to the row it was made for.
    FForm.reset();
    FRow.reset();
  }

  QWidget* Widget() override { return FForm.get(); }
  int RowCount() override {
    TGridDataAbs* data = GridData();
    return data ? data->GetRowCount() : 0;
  }
  int RowHeight() override {
    TGridDst* grid = Manager() ? Manager()->GetGrid() : nullptr;
    // 24 stands in while there is no grid to ask.
    return grid && grid->MainGrid() ? grid->MainGrid()->DefaultRowHeight() : 24;
  }
  int ColumnsWidth() override {
    auto* data = dynamic_cast<TGridData*>(GridData());
    return data ? data->GetColumnsWidth() : 0;
  }
  QString SearchText() override { return Manager() ? Manager()->GetSearchText() : QString(); }
  void SetSearchText(const QString& text) override {
    TOptionManager* manager = Manager();
    // An unchanged text stops here, so the search is not set again.
    if (!manager || manager->GetSearchText() == text) return;
    // As a lookup's search: at once, without the browse's quiet moment.
    const bool lookup = manager->IsLookupBrowse();
    manager->SetLookupBrowse(true);
    manager->SetSearchText(text);
    // Puts back the earlier value rather than false, since the form may have been in lookup mode
    // already.
    manager->SetLookupBrowse(lookup);
  }
  bool HasRow(const QString& id) override { return FindGridRow(id) != nullptr; }
  void MarkRow(const QString& id) override {
    TDataBaseModelDst* model = Model();
    IGridRow* gridRow = FindGridRow(id);
    // A row already selected is left as it is, so marking the same id twice selects it once.
    if (model && gridRow && !model->Selection().IsRowSelected(gridRow))
      model->Selection().SelectRow(gridRow);
  }
  QStringList MarkedIds() override {
    QStringList ids;
    TDataBaseModelDst* model = Model();
    if (!model) return ids;
    // The marked lines themselves: a line the grid marked is ticked whoever keeps the mark.
    if (TGridRowList* rows = model->Selection().GetSelectedRows())
      for (IGridRow* gridRow : rows->Rows())
        if (gridRow && gridRow->GetRow())
          ids.append(QString::number(gridRow->GetRow()->GetRowId()));
    return ids;
  }
  TTableRowDstAbs* FindRow(const QString& id) override {
    IGridRow* gridRow = FindGridRow(id);
    return gridRow ? gridRow->GetRow() : nullptr;
  }

private:
  TOptionManager* Manager() const { return FForm ? FForm->Manager() : nullptr; }
  TDataBaseModelDst* Model() const { return Manager() ? Manager()->GetModel() : nullptr; }
  TGridDataAbs* GridData() const { return Model() ? Model()->GetGridData() : nullptr; }
  // An id that is not a whole number, such as "12a" or an empty text, finds no row, so HasRow is
  // false and MarkRow does nothing.
  IGridRow* FindGridRow(const QString& id) const {
    bool ok = false;
    const qint64 rowId = id.toLongLong(&ok);
    return ok && Model() ? Model()->FindGridRow(rowId) : nullptr;
  }

  std::unique_ptr<TSysActionDst> FRow;
  std::unique_ptr<TBasicBrowseForm> FForm;
};

}  // namespace

std::unique_ptr<IFilterDictionaryList> TBrowseDictionaryLists::CreateList(TSysActionDst* action,
                                                                          qint64 optionId,
                                                                          qint64 constListId,
                                                                          const QString& idListText,
                                                                          QWidget* panel) {
  std::unique_ptr<TSysActionDst> row = ChooserRow(action, optionId, constListId != 0,
                                                  TPFilterDictionary::ListIdsText(idListText, {}));
  if (!row || !panel) return nullptr;
  auto browse = PMake<TBrowseAction>();
  // The action gets a bare pointer; ownership stays with the local row until the list takes it
  // over.
  browse->SetSysAction(row.get());
  std::unique_ptr<TBasicBrowseForm> form = browse->CreateLookupForm(2, panel, true);
  // The window outlives its action; it keeps the row.
  browse.reset();
  if (!form) return nullptr;
  // Turns the form into a child widget inside the panel instead of a window. Qt hides a widget
  // when its parent changes, so it has to be shown afterwards. The panel would delete its children
  // too, so the list must be destroyed before the panel.
  form->setParent(panel, Qt::Widget);
  if (TOptionManager* manager = form->Manager()) {
    manager->SetChooserMode(true);
    // A nonzero constListId limits the rows to that one constant list.
    if (constListId != 0 && manager->GetModel())
      manager->GetModel()->ApplySystemFilter(QStringLiteral("id_sys_const_list"), constListId);
    if (TGridDst* grid = manager->GetGrid()) {
      grid->SetupAsDictionaryList();
      grid->SetSelectColumn(true);
    }
  }
  return std::make_unique<TBrowseDictionaryList>(std::move(row), std::move(form));
}

// The owner's layout cache is asked first; an owner that is no option manager, a missing cache or
// a row not in it all lead to the base class's lookup.
TTableRowDstAbs* TBrowseDictionaryLists::FindReferredRow(TPObject* owner, qint64 optionId,
                                                         qint64 rowId) {
  if (auto* manager = dynamic_cast<TOptionManager*>(owner))
    if (TCacheLayoutTable* cache = manager->GetLayoutCache())
      if (TTableRowDstAbs* row = cache->GetRow(rowId, optionId)) return row;
  return IFilterDictionaryLists::FindReferredRow(owner, optionId, rowId);
}

// Gathers the distinct positive ids in one field of the owner's table, in order of first
// appearance: values 5, empty, 7, 5, 0 give "5,7". Without a table or field name the result is
// empty.
QString TBrowseDictionaryLists::ReferredIdsText(TPObject* owner, const QString& fieldName) {
  auto* manager = dynamic_cast<TOptionManager*>(owner);
  TDataBaseModelDst* model = manager ? manager->GetModel() : nullptr;
  TTableDst* table = model ? model->GetTable() : nullptr;
  if (!table || fieldName.isEmpty()) return QString();
  QStringList ids;
  QSet<qint64> seen;
  for (int i = 0; i < table->GetRowCount(); ++i) {
    TTableRowDstAbs* row = table->GetRow(i);
    TDataDstAbs* value = row ? row->FindValue(fieldName) : nullptr;
    if (!value || value->IsEmpty()) continue;
    bool ok = false;
    const qint64 id = value->GetString().toLongLong(&ok);
    if (ok && id > 0 && !seen.contains(id)) {
      seen.insert(id);
      ids.append(QString::number(id));
    }
  }
  return ids.join(QLatin1Char(','));
}
