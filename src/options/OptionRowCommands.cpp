/*
 * Carries out the row commands of an option manager: copying rows as ids, JSON or text, deleting
 * them, locking and unlocking them, opening the row they came from, and showing or changing the
 * basic package they belong to. The methods keep no state of their own; each works on the manager
 * it is given, mostly starting from the selected grid lines, from the active row, or from the
 * active row as a fallback when nothing is selected. Copies end on the shared clipboard. Deletes,
 * buffered lock changes and package assignments are written through a table model, while the lock
 * and unlock commands go out as one server command followed by a reload of the rows.
 */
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
#include "editing/EditBuffer.h"
#include "editing/UniversalRows.h"
#include "foundation/GlobalState.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "foundation/libNumber.h"
#include "foundation/libString.h"
#include "options/Actions.h"
#include "options/OptionManager.h"
#include "options/OptionManagerList.h"
#include "serverlink/Answers.h"
#include "ui/ClipboardDst.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"
#include "views/ManyRowData.h"

namespace {

// The manager as the window a command runs for.
class TManagerCommandWindow : public ICommandWindow {
public:
  // Holds only a reference, so the wrapper must not outlive the manager; SendLockCommand builds it
  // on the stack for a single Execute.
  explicit TManagerCommandWindow(TOptionManager& manager) : FManager(manager) {}
  qint64 OptionId() override { return FManager.GetOptionId(); }
  IContextWindow* ContextWindow() override { return &FManager; }
  ICommandWindow* ParentWindow() override { return nullptr; }
  void ClearSelection() override {
    if (TGridModelLink* link = FManager.GetGridLink()) link->ClearSelection();
  }
  bool HasSelection() override { return FManager.HasSelection(); }
  QList<TTableRowDstAbs*> AllGridRows() override {
    // The list is empty when the manager has no grid link or the link has no data; grid lines
    // without a table row behind them are left out.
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

// An empty list stands both for no grid link and for no selection. Most callers then turn to the
// active row, while DeleteSelectedRows treats it as nothing to do. A line in the list may still
// have no table row, which callers check.
QList<IGridRow*> SelectedLines(TOptionManager& manager) {
  TGridModelLink* link = manager.GetGridLink();
  return link && link->HasSelection() ? link->SelectedRows() : QList<IGridRow*>();
}

TTableRowDstAbs* ActRow(TOptionManager& manager) {
  return manager.GetModel() ? manager.GetModel()->GetActRow() : nullptr;
}

TClipboardDst* Clipboard() { return GetClipboardDst(); }

// A cell of the copied text: a list cell its values' texts, an amount its number, any other
// value the text it shows; on one line and in one column, so a TAB or a lone CR or LF becomes a
// blank too; quotes never.
QString CellText(TDataDstAbs* value) {
  QString text;
  // The branches run from the most particular value to the most general one. A null value passes
  // none of them and comes out as a single blank.
  if (auto* many = dynamic_cast<TManyRowDataDst*>(value))
    text = many->GetCopyText();
  else if (value && value->GetDefinition() && value->GetDefinition()->IsCurrency)
    text = NormalizeNumberText(value->GetString());
  else if (value)
    text = value->GetDisplayText();
  // The pair is replaced before the single characters, so a Windows line break becomes one blank:
  // "a\r\nb" gives "a b", where the loop alone would give two blanks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  for (QChar& c : text)
    if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
  // The emptiness test has to follow this call, so that a text left with nothing after the quotes
  // are gone still yields a blank and the cell is not empty.
  text = RemoveQuotes(text);
  return text.isEmpty() ? QStringLiteral(" ") : text;
}

}  // namespace

// The selection wins over the active row. The fallback depends on the selected lines, not on the
// rows found: three selected lines of which one has no row give two rows, and selected lines
// without any rows give an empty list rather than the active row.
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
  // The ids are joined with commas and no blanks, for example 12,15,40.
  for (TTableRowDstAbs* row : TargetRows(manager)) ids << QString::number(row->GetRowId());
  // With no target rows the clipboard keeps what it had, and the command still counts as handled.
  if (ids.isEmpty()) return true;
  if (TClipboardDst* clipboard = Clipboard()) clipboard->SetText(ids.join(u','));
  return true;
}

void TOptionRowCommands::CopyRowsJson(TOptionManager& manager) {
  TWaitScope wait;
  const QList<TTableRowDstAbs*> rows = TargetRows(manager);
  if (rows.isEmpty()) return;
  // Only the active row taken as a fallback writes its own JSON; a selection, even of one line,
  // goes through the provider for many rows.
  QString text = SelectedLines(manager).isEmpty() ? rows.first()->GetUniversalJson()
                                                  : TUniversalRowsJsonProvider::WriteRows(rows);
  if (text.isEmpty()) return;
  // The ids are translated only for a built-in option and before the text reaches the clipboard;
  // without a descriptor the text is copied as it is.
  TSysOptionDst* option = manager.GetOptionDefinition();
  if (option && option->IsBuiltInOption())
    if (TDataBaseDst* descriptor = TDataBaseDst::Instance())
      text = descriptor->TranslateCopiedIds(text);
  if (TClipboardDst* clipboard = Clipboard()) clipboard->CopyText(text);
}

// Takes the cell under the grid's cursor and ignores the row selection. An empty cell leaves the
// clipboard untouched.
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

// Builds a header line of column captions and then one line per row, with TAB between cells and CR
// LF between lines. Two columns and three rows give four lines of one TAB each. The result is
// empty when there is no grid data, or neither a selection nor an active row, and CopyRowsAsText
// then copies nothing.
QString TOptionRowCommands::RowsAsText(TOptionManager& manager) {
  TGridModelLink* link = manager.GetGridLink();
  TGridData* data = link ? link->GetGridData() : nullptr;
  if (!data) return QString();
  QList<IGridRow*> lines = SelectedLines(manager);
  if (lines.isEmpty()) {
    if (!ActRow(manager)) return QString();
    IGridRow* act = link->GetActGridRow();
    // The link may have no active line although the model has an active row, so the line is looked
    // up by that row.
    if (!act) act = data->GetRows().FindByRow(ActRow(manager));
    if (act) lines.append(act);
  }
  TGridColumnList* columns = data->GetColumnList();
  QStringList text;
  QStringList header;
  for (int i = 0; i < columns->GetCount(); ++i) header << columns->GetColumn(i)->GetCaption();
  text << header.join(u'\t');
  for (IGridRow* line : lines) {
    // Cells follow the same column order as the header, and CellText lets no TAB or line break
    // through, so each line has as many columns as the captions.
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

// Works on the selection alone and never falls back on the active row. The result is true when at
// least one row was deleted and no refusal or exception ended the run; it is false when the user
// backs out or when all rows were locked.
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
  // From five rows up a second question follows, and its sense is reversed: it asks whether to
  // stop, so yes cancels and no goes on. Four rows get only the first question.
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
      // A locked row is passed over and counted for the summary; it does not stop the others.
      if (row->IsLocked()) {
        ++skipped;
        continue;
      }
      std::unique_ptr<TDBAnswer> answer = model->DeleteRow(row);
      // A refusal ends the loop, but the notification and the summary below still run. With six
      // rows, the last one locked, the next two deleted and the fourth tried refused, the summary
      // tells of two deleted and one skipped, and the remaining two are never tried.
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
    // An exception from a delete or from the notification ends here, and this hint takes the place
    // of the summary.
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

// Both directions use the same command name and id; an unlock is told apart only by the missing
// member.
QString TOptionRowCommands::LockParams(bool lock) {
  // A member of the command's JSON payload.
  return lock ? QStringLiteral("\"lock\":1") : QString();
}

// Returns true only when the server answered with success. No target rows or no answer give false
// without a message, while a refusal is reported here, so callers need to show only their success
// text.
bool TOptionRowCommands::SendLockCommand(TOptionManager& manager, bool lock) {
  const QList<TTableRowDstAbs*> rows = TargetRows(manager);
  if (rows.isEmpty()) return false;
  TManagerCommandWindow window(manager);
  TCustomCommand command;
  command.SetCommandName(QStringLiteral("lock_row"));
  command.SetCommandId(38);
  // The command gets pointers to the local window and row list, so both must stay in place until
  // Execute has returned.
  command.SetContext(&window, &rows);
  command.SetParams(LockParams(lock));
  std::unique_ptr<TAnswer> answer = command.Execute();
  if (!answer) return false;
  if (!answer->success) {
    answer->ReportFailure();
    return false;
  }
  // The command changed the rows on the server, so they are read again before the component is
  // refreshed; otherwise the grid would show the old lock state.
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

// An empty text means that the active row has no lock sources and the unlock needs no
// confirmation. Source ids for which no option is found are left out of the list of titles.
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

// Asks first only when DescribeRegisterLocks has something to say; a no leaves the lock alone and
// nothing is sent.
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
  // The active row names its origin by option id and row id. If either is zero there is no source
  // to go to, and nothing opens.
  const qint64 optionId = act->GetValueByName(QStringLiteral("_sys_id_option"))->GetInt64();
  const qint64 rowId = act->GetValueByName(QStringLiteral("_sys_id_row"))->GetInt64();
  if (optionId == 0 || rowId == 0) return;
  // The source may have changed since this window read it: it is read again, never shown from
  // the option's kept rows.
  OpenRowInOwnManager(manager.GetLayoutCache(), 0, optionId, rowId, false, true);
}

bool TOptionRowCommands::SetRowLockInfo(TOptionManager& manager, qint64 sourceOptionId) {
  TTableRowDstAbs* act = ActRow(manager);
  return act && SetRowLockState(manager, act, true, sourceOptionId);
}

// Changes the lock in the row and writes it through an edit buffer. True means the write was
// accepted; false covers a null row, nothing to change, no buffer or model, and a refused write.
// The order matters: sources are gathered and the old state is copied before the first change, the
// buffer is made next, and the change is applied again to the buffer before it is published.
bool TOptionRowCommands::SetRowLockState(TOptionManager& manager, TTableRowDstAbs* row, bool lock,
                                         qint64 sourceOptionId) {
  if (!row) return false;
  const bool differs = row->IsLocked() != lock;
  // A row that is already locked still needs a write when a further source locks it. If source 7
  // holds it, a call with 9 goes on and adds 9, while another call with 7 changes nothing and
  // returns false.
  const bool newSource = sourceOptionId != 0 && !row->IsLockedBySource(sourceOptionId);
  if (!differs && !newSource) return false;
  // The lock sources are the viewer's own: the re-read that making the buffer does drops them,
  // and the write copies the buffer's row information back into the row.
  QList<qint64> sources;
  if (lock) {
    if (row->HasRowInfo())
      for (int i = 0; i < row->GetRowInfo()->GetLockSourceCount(); ++i)
        sources.append(row->GetRowInfo()->GetLockSource(i));
    if (sourceOptionId != 0) sources.append(sourceOptionId);
  }
  // Stays empty when the row had no row information, so restoring then simply leaves that
  // information cleared.
  auto before = PMake<TRowInfo>();
  if (row->HasRowInfo()) row->GetRowInfo()->CopyTo(before.get());
  // Used twice, on the row and on the buffer, so that both get the same state. For an unlock the
  // gathered list is empty, so clearing leaves no sources behind.
  const auto apply = [lock, &sources](TRowInfo* info) {
    info->SetLocked(lock);
    if (!lock) info->ClearLockSources();
    for (qint64 source : sources) info->AddLockSource(source);
  };
  // An unlock leaves a row without row information as it is, since there is nothing in it to
  // clear.
  if (lock || row->HasRowInfo()) apply(row->GetRowInfo());
  // Nothing written: the row keeps the state it had.
  const auto restore = [row, &before] {
    if (!row->HasRowInfo()) return;
    row->GetRowInfo()->Clear();
    before->CopyTo(row->GetRowInfo());
  };
  std::unique_ptr<TDataEditManager> buffer = manager.CreateEditBufferForRow(row, false);
  TDataBaseModelDst* model = manager.GetModel();
  if (!buffer || !model) {
    restore();
    return false;
  }
  // This must come before PublishValues, because the published values are what the update sends.
  apply(buffer->EnsureRowInfo());
  buffer->PublishValues();
  std::unique_ptr<TDBAnswer> answer = model->UpdateEditedRowNoCommit(buffer->GetValues(), row);
  if (answer && answer->success) return true;
  if (answer) answer->ReportFailure();
  // The re-read took the row for this session; a refused write leaves it taken.
  manager.UnlockRow(row);
  restore();
  return false;
}

namespace {

// The system's own chooser of basic packages; 2:57 is another action (the worker's month).
constexpr qint64 kChooseBasicPackageAction = 57;

// A manager of the row-package option, read from the server; nil when it cannot be made.
std::unique_ptr<TOptionManagerAbs> RowPackageManager() {
  std::unique_ptr<TOptionManagerAbs> manager = TOptionManagerFactory::CreateForComponent(
      nullptr, nullptr, nullptr, QString(), nullptr, 1, QString(), 0,
      TSysOptionDstTable::GetRowPackageTableId());
  // Its rows are read with its first grid.
  if (manager && manager->GetModel()) manager->GetModel()->GetGrid();
  return manager;
}

// The row-package row of the option's row; nil when no package claims it.
TTableRowDstAbs* FindAssignment(TOptionManagerAbs* packages, qint64 optionId, qint64 rowId) {
  // A null manager, model or table gives null, so callers may pass the result of RowPackageManager
  // unchecked.
  TDataBaseModelDst* model = packages ? packages->GetModel() : nullptr;
  TTableDst* table = model ? model->GetTable() : nullptr;
  if (!table) return nullptr;
  // Goes through the table in order and takes the first match. Both ids must agree, because a row
  // id counts only within its option: row 15 of option 3 is not row 15 of option 8.
  for (int i = 0; i < table->Count(); ++i) {
    TTableRowDstAbs* row = table->GetRowByIndex(i);
    if (row && row->GetValueByName(QStringLiteral("id_sys_option"))->GetInt64() == optionId &&
        row->GetValueByName(QStringLiteral("id_row"))->GetInt64() == rowId)
      return row;
  }
  return nullptr;
}

// Changes the row in memory only; the caller must still write it with UpdateRow or InsertRow.
void SetAssignment(TTableRowDstAbs* row, qint64 packageId, qint64 optionId, qint64 rowId) {
  row->GetValueByName(QStringLiteral("id_sys_basic_package"))->SetText(QString::number(packageId));
  row->GetValueByName(QStringLiteral("id_sys_option"))->SetText(QString::number(optionId));
  row->GetValueByName(QStringLiteral("id_row"))->SetText(QString::number(rowId));
}

}  // namespace

void TOptionRowCommands::ShowRowPackage(TOptionManager& manager) {
  TTableRowDstAbs* act = ActRow(manager);
  if (!act) return;
  if (!act->IsPackage2Row()) {
    ShowWarning(QStringLiteral("Wiersz nie należy do bazy pakietowej."));
    return;
  }
  // The assignment found below belongs to this manager's table, so the manager has to live until
  // the package id has been read from it.
  std::unique_ptr<TOptionManagerAbs> packages = RowPackageManager();
  TTableRowDstAbs* assignment =
      FindAssignment(packages.get(), manager.GetOptionId(), act->GetRowId());
  if (!assignment) {
    ShowInfo(QStringLiteral("Wiersz nie należy do żadnego pakietu."));
    return;
  }
  const qint64 packageId =
      assignment->GetValueByName(QStringLiteral("id_sys_basic_package"))->GetInt64();
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  // The assignment holds only the package id; name and description come from the package's own
  // row. If that row is not found, both stay empty and the message is still shown.
  TTableRowDstAbs* package =
      descriptor ? descriptor->GetRow(packageId, TSysOptionDstTable::GetSysBasicPackageTableId())
                 : nullptr;
  const QString name =
      package ? package->GetValueByName(QStringLiteral("name"))->GetString() : QString();
  const QString description =
      package ? package->GetValueByName(QStringLiteral("description"))->GetString() : QString();
  ShowInfo(QStringLiteral("Wiersz należy do pakietu:<br><br>") + name + QStringLiteral("<br><br>") +
           description);
}

// Zero means that nothing was chosen, and callers must take it as a cancel.
qint64 TOptionRowCommands::ChooseBasicPackage() {
  qint64 chosen = 0;
  if (!Service<IChooseWindows>().ChooseRow(kChooseBasicPackageAction, 0, chosen)) return 0;
  return chosen;
}

// Moves an existing assignment to the new package or adds one when there is none, so a row already
// in package 4 and assigned to 9 has its record changed instead of getting a second one. Returns
// false without a change for a null row or a zero package id.
bool TOptionRowCommands::AssignToBasePackage(TOptionManager& manager, TTableRowDstAbs* row,
                                             qint64 packageId) {
  if (!row || packageId == 0) return false;
  std::unique_ptr<TOptionManagerAbs> packages = RowPackageManager();
  TDataBaseModelDst* model = packages ? packages->GetModel() : nullptr;
  if (!model || !model->GetTable()) return false;
  const qint64 optionId = manager.GetOptionId();
  if (TTableRowDstAbs* assignment = FindAssignment(packages.get(), optionId, row->GetRowId())) {
    // Read before the change, as the old package id is needed to put the record back after a
    // refusal.
    const qint64 before =
        assignment->GetValueByName(QStringLiteral("id_sys_basic_package"))->GetInt64();
    SetAssignment(assignment, packageId, optionId, row->GetRowId());
    if (!model->UpdateRow(assignment)) {
      // The assignment rows are kept for the session: a refused move must not show as made.
      SetAssignment(assignment, before, optionId, row->GetRowId());
      return false;
    }
  } else {
    std::unique_ptr<TTableRowDstAbs> made = model->GetTable()->CreateNewRow();
    if (!made) return false;
    SetAssignment(made.get(), packageId, optionId, row->GetRowId());
    // The model takes over ownership of the new row, so it must be filled before this call and not
    // used after it.
    if (!model->InsertRow(std::move(made))) return false;
  }
  // Reached only after an accepted write, so a refused row does not get the mark.
  row->MarkPackageClaimed();
  return true;
}

// With a selection, rows outside the package base are dropped without a word and the warning comes
// only when none is left: of five lines with three package rows, three are assigned. Without a
// selection the active row must itself be a package row.
void TOptionRowCommands::CopyRowsToBasePackage(TOptionManager& manager) {
  const QList<IGridRow*> lines = SelectedLines(manager);
  QList<TTableRowDstAbs*> rows;
  if (lines.isEmpty()) {
    TTableRowDstAbs* act = ActRow(manager);
    if (!act) return;
    if (!act->IsPackage2Row()) {
      ShowWarning(QStringLiteral("Wiersz nie należy do bazy pakietowej."));
      return;
    }
    rows.append(act);
  } else {
    for (IGridRow* line : lines)
      if (TTableRowDstAbs* row = line ? line->GetRow() : nullptr)
        if (row->IsPackage2Row()) rows.append(row);
    if (rows.isEmpty()) {
      ShowWarning(QStringLiteral("Żaden z zaznaczonych wierszy nie jest z bazy pakietowej"));
      return;
    }
  }
  // One choice for the whole operation; none ends it silently.
  const qint64 packageId = ChooseBasicPackage();
  if (packageId == 0) return;
  // A refused row ends the operation: its reason was shown, and the rows after it stay as they
  // were rather than being reported done.
  for (TTableRowDstAbs* row : rows)
    if (!AssignToBasePackage(manager, row, packageId)) return;
  // Shown only for a selection; assigning the active row alone ends without a message.
  if (!lines.isEmpty()) ShowInfo(QStringLiteral("Zakończono operację"));
}
