// Rows made from universal-rows JSON: a copied row, pasted rows, a row replaced from the
// clipboard and a correction of a chosen document. Each item becomes a filled edit buffer that
// is saved, with or without the edit window; its child rows go in through a manager of their
// own option once the parent row has its id.

#include <functional>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/EditScript.h"
#include "editing/UniversalRows.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonParser.h"
#include "foundation/libMessages.h"
#include "options/ChooseForm.h"
#include "options/OptionManager.h"
#include "options/OptionManagerList.h"
#include "serverlink/Answers.h"
#include "ui/ClipboardDst.h"
#include "views/GridPanel.h"

namespace {

struct TCleanUp {
  std::function<void()> run;
  ~TCleanUp() {
    if (run) run();
  }
};

// The clipboard's text as rows, portable references made local ids for a built-in option.
std::unique_ptr<TUniversalRows> ReadClipboardRows(TSysOptionDst* option) {
  auto rows = PMake<TUniversalRows>();
  TClipboardDst* clipboard = GetClipboardDst();
  QString text = clipboard ? clipboard->PasteText() : QString();
  if (text.trimmed().isEmpty()) return rows;
  if (option && option->IsBuiltInOption())
    if (TDataBaseDst* descriptor = TDataBaseDst::Instance())
      text = descriptor->TranslatePastedIds(text);
  // Text that is not rows leaves the object without any.
  if (!TJsonParser::Parse(text, rows.get())) return PMake<TUniversalRows>();
  rows->SpreadOptionId();
  return rows;
}

int RowCount(TUniversalRows* rows) {
  return rows && rows->GetRows() ? rows->GetRows()->Count() : 0;
}

TUniversalRow* RowAt(TUniversalRows* rows, int index) {
  return rows && rows->GetRows() ? dynamic_cast<TUniversalRow*>(rows->GetRows()->GetItem(index))
                                 : nullptr;
}

// The universal rows of one table row.
std::unique_ptr<TUniversalRows> RowsOf(TTableRowDstAbs* row) {
  auto rows = PMake<TUniversalRows>();
  const QString text = row ? row->GetUniversalJson() : QString();
  if (text.isEmpty() || !TJsonParser::Parse(text, rows.get())) return PMake<TUniversalRows>();
  return rows;
}

}  // namespace

// A sub-table's rows are kept with their record: the record need not be written first.
bool TOptionManager::FinishPendingNewRow() {
  return !FModel || !CanNotifyMaster() || FModel->CheckPendingNewRow();
}

bool TOptionManager::InsertFromUniversalRow(TUniversalRow* item, bool showWindow, bool replace,
                                            TSysOptionDstAbs* parentOption, qint64 parentRowId,
                                            bool adjust) {
  if (FReadOnly || !item || !FModel || !FModel->GetTable()) return false;
  FModel->SetEditInProgress(true);
  FEditBuffer = NewBuffer(true);
  TCleanUp cleanUp{[this] {
    ResumeParentPanel();
    FNewRowState = false;
    FEditBuffer.reset();
    if (FModel) {
      FModel->SetSavingEdit(false);
      FModel->SetEditInProgress(false);
    }
  }};
  if (GetEditFormId() != 0)
    if (auto* descriptor = TDataBaseDst::Instance())
      FEditBuffer->SetEditForm(descriptor->GetSysFormEdit(GetEditFormId()));
  if (!adjust) FEditBuffer->MarkEditing(true);
  TRelatedRowList* fields = FModel->GetTable()->GetFields();
  if (adjust) {
    TRowInfo* info = FEditBuffer->EnsureRowInfo();
    info->SetAdjust(2);
    info->SetOriginOption(item->GetOptionId());
    TJsonValue* row = item->GetRow();
    TJsonValue* id = row ? row->FindChild(QStringLiteral("id")) : nullptr;
    info->SetOriginRow(id ? id->GetInt64() : 0);
    FEditBuffer->MergeEditMap(item->CreateEditMap(fields, true), 2);
    FEditBuffer->Adjust = 2;
  } else {
    FEditBuffer->LoadEditMap(item->CreateEditMap(fields, false), true);
  }
  FEditBuffer->PublishValues();
  FEditBuffer->InitValues(false, true);
  if (parentOption) {
    TDataDstAbs* parentValue =
        FEditBuffer->GetValueByName(QStringLiteral("id_") + parentOption->GetOptionName());
    TDataDefinition* definition = parentValue ? parentValue->GetDefinition() : nullptr;
    // A plain reference to the parent option links the row as well: left alone it would still
    // name the copied row's parent, and the new child would land under the old parent.
    const qint64 parentId = parentOption->GetRowId();
    if (definition &&
        (dynamic_cast<TIDParentFKDomain*>(definition->Domain) ||
         definition->RelatedOptionId == parentId || definition->LookupOptionId == parentId))
      parentValue->SetText(QString::number(parentRowId));
  }
  TTableRowDstAbs* insertedRow = nullptr;
  const QList<TUniversalRows*> childRows = item->GetChildRows();
  bool hasChildRows = false;
  for (TUniversalRows* rows : childRows) hasChildRows = hasChildRows || RowCount(rows) > 0;
  // Replacing keeps the act row's own child rows: the item's go nowhere.
  if (hasChildRows && !replace) {
    // The parent goes in at once, so that its child rows can name it.
    std::unique_ptr<TDBAnswer> answer = FModel->InsertEditedRow(FEditBuffer->GetValues(), true);
    // Without a new id the act row is still another row: the child rows may not go under it,
    // and the buffer, standing for no stored row, is never saved into one.
    if (!answer || !answer->success || FEditBuffer->GetRowId() == 0) {
      if (answer && !answer->success) answer->ReportFailure();
      return false;
    }
    // The new row becomes the act row, which the child rows name as their parent.
    insertedRow = FModel->GetTable()->FindRowById(FEditBuffer->GetRowId());
    if (insertedRow) FModel->SetActRow(insertedRow);
    if (TModelFilterAbs* filter = FModel->GetFilter(TModelFilterKind::fkCondition))
      filter->SetDirty(true);
    for (TUniversalRows* rows : childRows) InsertChildRows(rows, adjust);
    FEditBuffer->ReloadOptionValues();
    FNewRowState = false;
  } else {
    SetNewRowState(true);
  }
  if (replace) {
    SetEditCaption(TEditMode::emReplace);
    FNewRowState = false;
    TTableRowDstAbs* act = FModel->GetActRow();
    if (TDataDstAbs* id = FEditBuffer->GetValueByName(QStringLiteral("id")))
      id->SetText(QString::number(act ? act->GetRowId() : 0));
    FEditBuffer->SetRowId(act ? act->GetRowId() : 0);
  } else {
    SetEditCaption(TEditMode::emCopy);
  }
  bool saved = false;
  if (!showWindow || ShowEditWindow() == 1) {
    FModel->SetSavingEdit(true);
    saved = SaveEditedRow();
    if (showWindow) {
      bool askAgain = false;
      if (insertedRow)
        AskEditInvisibleRow(insertedRow, askAgain);
      else
        CheckActRowVisible(askAgain, true);
    }
    NotifyRowChanged(0);
  }
  RunMasterScripts();
  return saved;
}

bool TOptionManager::InsertChildRows(TUniversalRows* childRows, bool adjust) {
  if (!childRows || RowCount(childRows) == 0) return true;
  childRows->SpreadOptionId();
  std::unique_ptr<TOptionManagerAbs> made = TOptionManagerFactory::CreateForComponent(
      nullptr, nullptr, nullptr, QString(), nullptr, 1, QString(), 0, childRows->GetOptionId());
  auto* manager = dynamic_cast<TOptionManager*>(made.get());
  if (!manager) return true;
  const qint64 parentId = FModel && FModel->GetActRow() ? FModel->GetActRow()->GetRowId() : 0;
  for (int i = 0; i < RowCount(childRows); ++i)
    manager->InsertFromUniversalRow(RowAt(childRows, i), false, false, FOption, parentId, adjust);
  return true;
}

void TOptionManager::AddFromChosenRow(quint8 choiceKind) {
  if (IsRefreshPending() || FReadOnly || !FModel || !FinishPendingNewRow()) return;
  if (choiceKind != 1 && choiceKind != 2) return;
  TTableRowDstAbs* act = FModel->GetActRow();
  const qint64 chosen = ChooseCorrectedDocument(act ? act->GetRowId() : 0, FOptionId);
  if (chosen == 0) return;
  TTableDst* table = FModel->GetTable();
  TTableRowDstAbs* row = table ? table->FindRowById(chosen) : nullptr;
  if (!row) return;
  std::unique_ptr<TUniversalRows> rows = RowsOf(row);
  if (RowCount(rows.get()) == 0) return;
  rows->SpreadOptionId();
  InsertFromUniversalRow(RowAt(rows.get(), 0), true, false, nullptr, 0, true);
  RefreshComponent();
}

void TOptionManager::CopyRow() {
  TTableRowDstAbs* act = FModel ? FModel->GetActRow() : nullptr;
  if (FReadOnly || !act || !FinishPendingNewRow()) return;
  std::unique_ptr<TUniversalRows> rows = RowsOf(act);
  if (RowCount(rows.get()) == 0) return;
  rows->SpreadOptionId();
  InsertFromUniversalRow(RowAt(rows.get(), 0), true, false, GetMasterOption(), GetMasterRowId(),
                         false);
  RefreshComponent();
}

void TOptionManager::PasteRows() {
  if (FReadOnly || !FModel || !FinishPendingNewRow()) return;
  std::unique_ptr<TUniversalRows> rows = ReadClipboardRows(FOption);
  const int count = RowCount(rows.get());
  if (count == 0) return;
  if (count == 1) {
    InsertFromUniversalRow(RowAt(rows.get(), 0), true, false, GetMasterOption(), GetMasterRowId(),
                           false);
  } else {
    if (!AskQuestion(QStringLiteral("Chcesz dodać ") + QString::number(count) +
                     QStringLiteral(" pozycji. Czy jesteś pewien?")))
      return;
    TWaitScope wait;
    for (int i = 0; i < count; ++i) {
      if (InsertFromUniversalRow(RowAt(rows.get(), i), false, false, GetMasterOption(),
                                 GetMasterRowId(), false))
        continue;
      if (!AskQuestion(QStringLiteral("Wiersz nr ") + QString::number(i) +
                       QStringLiteral(" nie został dodany. Pozostało jeszcze ") +
                       QString::number(count - i - 1) + QStringLiteral(" Czy chcesz kontynuować?")))
        return;
    }
  }
  RefreshComponent();
}

void TOptionManager::ReplaceRowFromClipboard() {
  TTableRowDstAbs* act = FModel ? FModel->GetActRow() : nullptr;
  if (FReadOnly || !act) return;
  if (act->IsLocked()) {
    ShowInfo(DescribeRowLock(act) + QStringLiteral(".<br>Odblokuj dokument aby go edytować."));
    return;
  }
  if (IOptionComponent* component = GetOptionComponent())
    if (!component->CanUseCurrentRow()) {
      ShowWarning(QStringLiteral("Edycja tej pozycji nie jest możliwa"));
      return;
    }
  if (act->GetValueByName(QStringLiteral("_sys_id_option"))->GetInt64() != 0 &&
      act->GetValueByName(QStringLiteral("_sys_id_row"))->GetInt64() != 0 &&
      !(FOption && FOption->IsRegLockOff()) &&
      !AskQuestion(QStringLiteral("Edycja tego dokumentu rejestru spowoduje zablokowanie zmian w "
                                  "dokumencie źródłowym.<br>Jesteś pewien?")))
    return;
  if (!IsTableDomain()) {
    if (!TEditScript::CanEditRow(FOption, act, false)) return;
    if (act->IsPredefinedRow()) {
      TAccessRight* rights = TAccessRight::Installed();
      if (rights && rights->IsAdmin()) {
        if (!AskQuestion(QStringLiteral("Chcesz poprawić pozycję z bazy systemowej będąc w bazie "
                                        "operacyjnej. Czy jesteś pewien?")))
          return;
      } else if (!act->IsOverlayRow()) {
        ShowInfo(QStringLiteral("Nie można poprawiać danych predefiniowanych."));
        return;
      }
    }
  }
  if (!FinishPendingNewRow()) return;
  std::unique_ptr<TUniversalRows> rows = ReadClipboardRows(FOption);
  const int count = RowCount(rows.get());
  if (count == 0) return;
  if (count != 1) {
    ShowInfo(QStringLiteral("Można zastąpić tylko jedną pozycję, w schowku obecnie jest: ") +
             QString::number(count));
  } else {
    if (!AskQuestion(QStringLiteral("Czy na pewno chcesz ZASTĄPIĆ wiersz?"))) return;
    InsertFromUniversalRow(RowAt(rows.get(), 0), true, true, GetMasterOption(), GetMasterRowId(),
                           false);
  }
  RefreshComponent();
}
