#include "options/OptionRowCommands.h"

#include <QtCore/QStringList>

#include "datamodel/DataBaseDst.h"
#include "datamodel/GridData.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "datamodel/TableRow.h"
#include "editing/Commands.h"
#include "editing/DataModel.h"
#include "editing/UniversalRows.h"
#include "foundation/GlobalState.h"
#include "foundation/libMessages.h"
#include "foundation/libNumber.h"
#include "foundation/libString.h"
#include "options/Actions.h"
#include "options/OptionManager.h"
#include "serverlink/Answers.h"
#include "ui/ClipboardDst.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"
#include "views/ManyRowData.h"

namespace {

// The manager as the window a command runs for.
class TManagerCommandWindow : public ICommandWindow {
public:
  explicit TManagerCommandWindow(TOptionManager& manager) : FManager(manager) {}
  qint64 OptionId() override { return FManager.GetOptionId(); }
  IContextWindow* ContextWindow() override { return &FManager; }
  ICommandWindow* ParentWindow() override { return nullptr; }
  void ClearSelection() override {
    if (TGridModelLink* link = FManager.GetGridLink()) link->ClearSelection();
  }
  bool HasSelection() override { return FManager.HasSelection(); }
  QList<TTableRowDstAbs*> AllGridRows() override {
    QList<TTableRowDstAbs*> rows;
    TGridData* data = FManager.GetGridLink() ? FManager.GetGridLink()->GetGridData() : nullptr;
    if (data)
      for (IGridRow* line : data->GetRows().Rows())
        if (TTableRowDstAbs* row = line ? line->GetRow() : nullptr) rows.append(row);
    return rows;
  }
  bool CheckPendingRow() override { return true; }
  void BeginComponentUpdate() override { FManager.BeginComponentUpdate(); }
  void EndComponentUpdate() override { FManager.EndComponentUpdate(); }
  void FullRefresh() override { FManager.Refresh(); }
  bool RefreshHostForm() override { return false; }
  void NotifyActRowChanged() override {}

private:
  TOptionManager& FManager;
};

QList<IGridRow*> SelectedLines(TOptionManager& manager) {
  TGridModelLink* link = manager.GetGridLink();
  return link && link->HasSelection() ? link->SelectedRows() : QList<IGridRow*>();
}

TTableRowDstAbs* ActRow(TOptionManager& manager) {
  return manager.GetModel() ? manager.GetModel()->GetActRow() : nullptr;
}

TClipboardDst* Clipboard() { return GetClipboardDst(); }

// A cell of the copied text: a list cell its values' texts, an amount its number, any other
// value the text it shows on one line; quotes never.
QString CellText(TDataDstAbs* value) {
  QString text;
  if (auto* many = dynamic_cast<TManyRowDataDst*>(value))
    text = many->GetCopyText();
  else if (value && value->GetDefinition() && value->GetDefinition()->IsCurrency)
    text = NormalizeNumberText(value->GetString());
  else if (value)
    text = value->GetDisplayText().replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text = RemoveQuotes(text);
  return text.isEmpty() ? QStringLiteral(" ") : text;
}

}  // namespace

QList<TTableRowDstAbs*> TOptionRowCommands::TargetRows(TOptionManager& manager) {
  QList<TTableRowDstAbs*> rows;
  const QList<IGridRow*> lines = SelectedLines(manager);
  for (IGridRow* line : lines)
    if (TTableRowDstAbs* row = line ? line->GetRow() : nullptr) rows.append(row);
  if (lines.isEmpty())
    if (TTableRowDstAbs* act = ActRow(manager)) rows.append(act);
  return rows;
}

bool TOptionRowCommands::CopyRowIds(TOptionManager& manager) {
  TWaitScope wait;
  QStringList ids;
  for (TTableRowDstAbs* row : TargetRows(manager)) ids << QString::number(row->GetRowId());
  if (ids.isEmpty()) return true;
  if (TClipboardDst* clipboard = Clipboard()) clipboard->SetText(ids.join(u','));
  return true;
}

void TOptionRowCommands::CopyRowsJson(TOptionManager& manager) {
  TWaitScope wait;
  const QList<TTableRowDstAbs*> rows = TargetRows(manager);
  if (rows.isEmpty()) return;
  QString text = SelectedLines(manager).isEmpty() ? rows.first()->GetUniversalJson()
                                                  : TUniversalRowsJsonProvider::WriteRows(rows);
  if (text.isEmpty()) return;
  TSysOptionDst* option = manager.GetOptionDefinition();
  if (option && option->IsBuiltInOption())
    if (TDataBaseDst* descriptor = TDataBaseDst::Instance())
      text = descriptor->TranslateCopiedIds(text);
  if (TClipboardDst* clipboard = Clipboard()) clipboard->CopyText(text);
}

void TOptionRowCommands::CopyCell(TOptionManager& manager) {
  TWaitScope wait;
  TGridDst* grid = manager.GetGrid();
  TGridMain* main = grid ? grid->MainGrid() : nullptr;
  if (!main) return;
  TDataDstAbs* value = main->GetCellValue(main->Col(), main->Row());
  const QString text = value ? value->GetDisplayText() : QString();
  if (text.isEmpty()) return;
  if (TClipboardDst* clipboard = Clipboard()) clipboard->SetText(text);
}

QString TOptionRowCommands::RowsAsText(TOptionManager& manager) {
  TGridModelLink* link = manager.GetGridLink();
  TGridData* data = link ? link->GetGridData() : nullptr;
  if (!data) return QString();
  QList<IGridRow*> lines = SelectedLines(manager);
  if (lines.isEmpty()) {
    if (!ActRow(manager)) return QString();
    IGridRow* act = link->GetActGridRow();
    if (!act) act = data->GetRows().FindByRow(ActRow(manager));
    if (act) lines.append(act);
  }
  TGridColumnList* columns = data->GetColumnList();
  QStringList text;
  QStringList header;
  for (int i = 0; i < columns->GetCount(); ++i) header << columns->GetColumn(i)->GetCaption();
  text << header.join(u'\t');
  for (IGridRow* line : lines) {
    QStringList cells;
    for (int i = 0; i < columns->GetCount(); ++i)
      cells << CellText(line->GetValueForColumn(columns->GetColumn(i)));
    text << cells.join(u'\t');
  }
  return text.join(QStringLiteral("\r\n"));
}

void TOptionRowCommands::CopyRowsAsText(TOptionManager& manager) {
  TWaitScope wait;
  const QString text = RowsAsText(manager);
  if (text.isEmpty()) return;
  if (TClipboardDst* clipboard = Clipboard()) clipboard->SetText(text);
}

bool TOptionRowCommands::DeleteSelectedRows(TOptionManager& manager) {
  const QList<IGridRow*> lines = SelectedLines(manager);
  TDataBaseModelDst* model = manager.GetModel();
  if (lines.isEmpty() || !model) {
    ShowInfo(QStringLiteral("Nie zaznaczyłeś żadnych pozycji do skasowania."));
    return false;
  }
  const int count = int(lines.size());
  const QString word = TOptionManager::GetPositionWord(count);
  if (!AskQuestion(QStringLiteral("Chcesz usunąć ") + QString::number(count) + u' ' + word +
                   QStringLiteral(". Usunięcie będzie nieodwracalne.<br><br>Czy jesteś pewien?")))
    return false;
  if (count > 4 && AskQuestion(QStringLiteral("Usunięcie ") + QString::number(count) + u' ' + word +
                               QStringLiteral(" jest NIEODWRACALNE.<br><br>Czy przerwać?")))
    return false;
  // The rows first: a delete frees the grid's lines.
  QList<TTableRowDstAbs*> rows;
  for (IGridRow* line : lines)
    if (TTableRowDstAbs* row = line ? line->GetRow() : nullptr) rows.append(row);
  bool result = false;
  int deleted = 0;
  int skipped = 0;
  try {
    TWaitScope wait;
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
      TTableRowDstAbs* row = rows[i];
      if (row->IsLocked()) {
        ++skipped;
        continue;
      }
      std::unique_ptr<TDBAnswer> answer = model->DeleteRow(row);
      if (answer && !answer->success) {
        answer->ReportFailure();
        result = false;
        break;
      }
      result = true;
      ++deleted;
    }
    manager.NotifyRowChanged(2);
  } catch (...) {
    ShowInfo(
        QStringLiteral("Prawdopodobnie usuwałeś również zaznaczoną pozycję - przed "
                       "usunięciem trzeba przejśc na niezaznaczony wiersz"));
    return false;
  }
  QString summary = QStringLiteral("Usunięto ") + QString::number(deleted) + u' ' +
                    TOptionManager::GetPositionWord(deleted) + u'.';
  if (skipped > 0)
    summary += QStringLiteral("<br>") + QString::number(skipped) + u' ' +
               TOptionManager::GetPositionWord(skipped) +
               QStringLiteral(" nie usunięto ze względu na blokadę edycji.");
  ShowInfo(summary);
  return result;
}

bool TOptionRowCommands::SendLockCommand(TOptionManager& manager, bool lock) {
  const QList<TTableRowDstAbs*> rows = TargetRows(manager);
  if (rows.isEmpty()) return false;
  TManagerCommandWindow window(manager);
  TCustomCommand command;
  command.SetCommandName(QStringLiteral("lock_row"));
  command.SetCommandId(38);
  command.SetContext(&window, &rows);
  if (lock) command.SetParams(QStringLiteral("\"lock\" = 1"));
  std::unique_ptr<TAnswer> answer = command.Execute();
  if (!answer) return false;
  if (!answer->success) {
    answer->ReportFailure();
    return false;
  }
  if (TDataBaseModelDst* model = manager.GetModel())
    for (TTableRowDstAbs* row : rows) model->ReloadRow(row, 0);
  manager.RefreshComponent();
  return true;
}

void TOptionRowCommands::LockRow(TOptionManager& manager) {
  if (SendLockCommand(manager, true))
    ShowInfo(QStringLiteral(
        "Wiersz został zablokowany, do momentu odblokowania nie jest możliwa jego edycja"));
}

QString TOptionRowCommands::DescribeRegisterLocks(TOptionManager& manager) {
  TTableRowDstAbs* act = ActRow(manager);
  TRowInfo* info = act && act->HasRowInfo() ? act->GetRowInfo() : nullptr;
  if (!info || info->GetLockSourceCount() == 0) return QString();
  QStringList titles;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  for (int i = 0; i < info->GetLockSourceCount(); ++i)
    if (TSysOptionDst* option =
            descriptor ? descriptor->GetSysOption(info->GetLockSource(i)) : nullptr)
      titles << option->GetTitle();
  return QStringLiteral(
             "Czy na pewno chcesz odblokować dokument? Został on zablokowany z powodu "
             "modyfikacji rejestru: ") +
         titles.join(QStringLiteral(", "));
}

void TOptionRowCommands::UnlockRowByCommand(TOptionManager& manager) {
  if (!ActRow(manager)) return;
  const QString question = DescribeRegisterLocks(manager);
  if (!question.isEmpty() && !AskQuestion(question)) return;
  if (SendLockCommand(manager, false))
    ShowInfo(QStringLiteral("Wiersz został odblokowany, jego edycja jest teraz możliwa."));
}

void TOptionRowCommands::OpenSourceRow(TOptionManager& manager) {
  TTableRowDstAbs* act = ActRow(manager);
  if (!act) return;
  const qint64 optionId = act->GetValueByName(QStringLiteral("_sys_id_option"))->GetInt64();
  const qint64 rowId = act->GetValueByName(QStringLiteral("_sys_id_row"))->GetInt64();
  if (optionId == 0 || rowId == 0) return;
  OpenRowInOwnManager(manager.GetLayoutCache(), 0, optionId, rowId, false);
}
