// The record operations of an option manager: add, edit with row locking, preview and group
// edit. Editing re-reads and locks the row; a cancelled or refused edit unlocks the row it
// locked, never another one.

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <QtWidgets/QApplication>
#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutRowCache.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/EditScript.h"
#include "editing/MasterDetail.h"
#include "editing/ParserTextVariable.h"
#include "forms/FormEdit.h"
#include "forms/LayoutEdit.h"
#include "foundation/Json.h"
#include "foundation/libMessages.h"
#include "options/OptionManager.h"
#include "serverlink/Answers.h"
#include "serverlink/Links.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

namespace {

constexpr qint64 LiveOptionType = 45;

// Clears the model's editing flags and the buffer however the operation ends.
struct TEditCleanUp {
  std::function<void()> run;
  ~TEditCleanUp() {
    if (run) run();
  }
};

bool IsVirtualOrSummary(TTableRowDstAbs* row) {
  return row->HasRowInfo() && row->GetRowInfo()->IsSummaryOrVirtual();
}

void SendUnlock(const QString& keyJson, qint64 optionId) {
  auto answer = PMake<TExtDataAnswer>();
  GetMainPortSender()->SendOrderAndWait(TUnlockOrder::CreateFor(keyJson, optionId), answer.get(),
                                        true);
}

}  // namespace

void TOptionManager::RunBufferScripts(int type) {
  if (!FOption || !FEditBuffer) return;
  TOptionScriptResult result;
  TEditScript::RunEditScripts(FOption, type, result, false, QString(), FEditBuffer.get());
}

QString TOptionManager::GetPositionWord(int count) {
  if (count == 1) return QStringLiteral("pozycję");
  if (count == 0 || (count >= 2 && count <= 4)) return QStringLiteral("pozycje");
  return QStringLiteral("pozycji");
}

void TOptionManager::SetEditCaption(TEditMode mode) {
  static const char* const tokens[] = {"<?$text.add_item?>",     "<?$text.edit_item?>",
                                       "<?$text.replace_item?>", "<?$text.copy_item?>",
                                       "<?$text.group_edit?>",   "<?$text.preview_item?>"};
  static const char* const defaults[] = {"Dodanie pozycji",         "Poprawa pozycji",
                                         "Zastąpienie pozycji",     "Kopiowanie pozycji",
                                         "Grupowa poprawa pozycji", "Podgląd pozycji"};
  const int index = static_cast<int>(mode);
  QString caption;
  try {
    caption = TParserTextVariable::ExpandTextOrDefault(QString::fromUtf8(tokens[index]),
                                                       QString::fromUtf8(defaults[index]),
                                                       TTextVariableContext());
  } catch (...) {
    caption.clear();
  }
  // An unknown token stays as it was: the default text is shown instead.
  if (caption.trimmed().isEmpty() || caption.contains(QStringLiteral("<?")))
    caption = QString::fromUtf8(defaults[index]);
  FEditCaption = caption;
  FWindowCaption = caption;
}

bool TOptionManager::UsesRowLocking() {
  if (!FOption || FOption->GetOptionType() == LiveOptionType) return false;
  return true;
}

bool TOptionManager::NeedsRowLock(TTableRowDstAbs* row) {
  return UsesRowLocking() && row && row->GetRowId() != 0 && !IsVirtualOrSummary(row);
}

bool TOptionManager::NeedsRowLock() { return NeedsRowLock(FModel ? FModel->GetActRow() : nullptr); }

bool TOptionManager::CanModifyRow(TTableRowDstAbs* row) {
  if (!row || row->GetRowId() == 0) return false;
  if (FOption && FOption->GetOptionType() == LiveOptionType && FOption->IsReadOnlyOption())
    return false;
  return !IsVirtualOrSummary(row);
}

QString TOptionManager::DescribeRowLock(TTableRowDstAbs* row) {
  TRowInfo* info = row && row->HasRowInfo() ? row->GetRowInfo() : nullptr;
  if (!info || info->GetLockSourceCount() == 0)
    return QStringLiteral("Modyfikacja pozycji nie jest możliwa gdyż jest zablokowana.");
  QStringList titles;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  for (int i = 0; i < info->GetLockSourceCount(); ++i) {
    const qint64 id = info->GetLockSource(i);
    if (id == 0) continue;
    TSysOptionDst* option = descriptor ? descriptor->GetSysOption(id) : nullptr;
    titles << (option ? option->GetTitle() : QString::number(id));
  }
  return QStringLiteral(
             "Modyfikacja pozycji nie jest możliwa. Została ona zablokowana ze względu na zmiane "
             "powiązanego dokumentu w: ") +
         titles.join(QStringLiteral(", "));
}

std::unique_ptr<TDataEditManager> TOptionManager::NewBuffer(bool newRow) {
  auto buffer = PMake<TDataEditManager>();
  buffer->SetOptionManager(this);
  buffer->OptionId = FOptionId;
  buffer->SetSysOption(FOption);
  buffer->Definitions = GetFieldDefinitions();
  buffer->NewRow = newRow;
  return buffer;
}

std::unique_ptr<TDataEditManager> TOptionManager::CreateEditBufferForRow(TTableRowDstAbs* row,
                                                                         bool paymentsOnly) {
  if (!CanModifyRow(row)) return nullptr;
  BeginComponentUpdate();
  struct TEnd {
    TOptionManager* manager;
    ~TEnd() { manager->EndComponentUpdate(); }
  } end{this};
  if (NeedsRowLock(row)) {
    std::unique_ptr<TWorkContextAbs> context = CreateWorkContext();
    if (auto* workContext = dynamic_cast<TWorkContext*>(context.get()))
      workContext->AddIdCondition({}, row->GetRowId());
    TDataBaseDst* descriptor = TDataBaseDst::Instance();
    TOptionOrderInfo info(FOption);
    auto answer = PMake<TExtDataAnswer>();
    GetMainPortSender()->SendOrderAndWait(
        TSelectAndLockOrder::CreateFor(info, context.get(),
                                       QStringLiteral("id=") + QString::number(row->GetRowId()),
                                       QString(), 0),
        answer.get(), true);
    (void)descriptor;
    if (!answer->success) {
      // Editing a row whose lock failed could overwrite another user's change: no window.
      ShowServerError(QStringLiteral("Nie udało się odświeżyć wiersza do edycji. Proszę wysłać "
                                     "zgłoszenia za pomocą przycisku wyślij. Po wysłaniu "
                                     "zgłoszenia można dalej pracować."),
                      answer->msg, QString());
      return nullptr;
    }
    TJsonValue* rows = answer->GetRows();
    TJsonValue* first = rows ? rows->GetItem(0) : nullptr;
    if (!first || first->IsEmpty()) {
      ShowInfo(QStringLiteral("Pozycja została skasowana przez innego użytkownika."));
      return nullptr;
    }
    TDataBaseDst::RowRefreshFromSelect(row, first, true, true, 0, 1);
  }
  TCacheLayoutTable::FillRowDisplayStrings(row, FLayoutCache);
  std::unique_ptr<TDataEditManager> buffer = NewBuffer(false);
  buffer->PaymentsOnly = paymentsOnly;
  buffer->LoadEditMap(TDataBaseModelDst::CreateEditMap(row), false);
  buffer->SetRowId(row->GetRowId());
  buffer->InitValues(false, true);
  buffer->ApplyDefaults();
  return buffer;
}

bool TOptionManager::EditRow() {
  if (IsRefreshPending() || FReadOnly || !FModel) return false;
  TTableRowDstAbs* row = FModel->GetActRow();
  if (!row) return false;
  if (row->IsLocked()) {
    ShowInfo(DescribeRowLock(row) + QStringLiteral(".<br>Odblokuj dokument aby go edytować."));
    return false;
  }
  if (IOptionComponent* component = GetOptionComponent())
    if (!component->CanUseCurrentRow()) {
      ShowWarning(QStringLiteral("Edycja tej pozycji nie jest możliwa"));
      return false;
    }
  const qint64 sourceOption = row->GetValueByName(QStringLiteral("_sys_id_option"))->GetInt64();
  const qint64 sourceRow = row->GetValueByName(QStringLiteral("_sys_id_row"))->GetInt64();
  if (sourceOption != 0 && sourceRow != 0 && !(FOption && FOption->IsRegLockOff()) &&
      CanModifyRow(row) &&
      !AskQuestion(QStringLiteral("Edycja tego dokumentu rejestru spowoduje zablokowanie zmian "
                                  "w dokumencie źródłowym.<br>Jesteś pewien?")))
    return false;
  if (!TEditScript::CanEditRow(FOption, row, false)) return false;
  if (row->IsPredefinedRow()) {
    TAccessRight* rights = TAccessRight::Installed();
    if (rights && rights->IsAdmin()) {
      if (!AskQuestion(QStringLiteral("Chcesz poprawić pozycję z bazy systemowej będąc w bazie "
                                      "operacyjnej. Czy jesteś pewien?")))
        return false;
    } else if (!row->IsOverlayRow()) {
      ShowInfo(QStringLiteral("Nie można poprawiać danych predefiniowanych."));
      return false;
    }
  }

  // The row locked here is the one unlocked, whatever the act row is by then. Its key is kept,
  // not the row object: that may come to stand for another record while the window is open.
  const qint64 rememberedId = row->GetRowId();
  const bool locks = NeedsRowLock(row);
  const QString lockedKey = row->GetKeyJson();
  auto unlockRemembered = [&] {
    if (locks) SendUnlock(lockedKey, FOptionId);
  };
  bool saved = false;
  bool refreshAfter = false;
  FModel->SetEditInProgress(true);
  TEditCleanUp cleanUp{[this] {
    FEditWindowFlag = false;
    ResumeAfterEdit();
    FNewRowState = false;
    FEditBuffer.reset();
    if (FModel) {
      FModel->SetSavingEdit(false);
      FModel->SetEditInProgress(false);
    }
  }};
  FEditBuffer = CreateEditBufferForRow(row, false);
  FNewRowState = false;
  if (!FEditBuffer) return false;
  RunBufferScripts(6);
  SetEditCaption(TEditMode::emEdit);
  for (;;) {
    FEditWindowFlag = true;
    const int result = ShowEditWindow();
    if (result != 1) {
      unlockRemembered();
      break;
    }
    FModel->SetSavingEdit(true);
    RunBufferScripts(7);
    TTableRowDstAbs* act = FModel->GetActRow();
    if (!act || act->GetRowId() != rememberedId) {
      ShowServerError(QStringLiteral("Wystąpił błąd, związany z próbą zapisu na inny wiersz "
                                     "(DUBEL). Zmiany nie zostaną zapisane."),
                      QString(), QString());
      CloseEditWindow();
      unlockRemembered();
      return false;
    }
    if (!SaveEditedRow()) {
      // A failed save ends as a cancel: the lock goes and no change is told.
      unlockRemembered();
      return false;
    }
    saved = true;
    NotifyRowChanged(1);
    bool askAgain = false;
    if (!CheckActRowVisible(askAgain, false)) {
      if (askAgain) {
        refreshAfter = true;
        continue;
      }
      if (TGridDst* gridPanel = GetGrid()) gridPanel->GoToActRow();
    }
    break;
  }
  cleanUp.run();
  cleanUp.run = nullptr;
  if (refreshAfter) Refresh();
  return saved;
}

void TOptionManager::ResumeAfterEdit() {
  if (FSuspendedPanel) FSuspendedPanel->setEnabled(true);
  FSuspendedPanel = nullptr;
  if (FRememberedControl) FRememberedControl->setFocus();
  FRememberedControl = nullptr;
}

bool TOptionManager::UnlockRow(TTableRowDstAbs* row) {
  if (!NeedsRowLock(row)) return true;
  SendUnlock(row->GetKeyJson(), FOptionId);
  return true;
}

bool TOptionManager::SaveEditedRow() {
  if (!FEditBuffer || !FModel) return false;
  FSaving = true;
  BeginWait();
  std::unique_ptr<TDBAnswer> answer;
  try {
    if (FNewRowState)
      answer = FModel->InsertEditedRow(FEditBuffer->GetValues(), true);
    else
      answer = FModel->UpdateEditedRow(FEditBuffer->GetValues(), FModel->GetActRow());
  } catch (...) {
    EndWait();
    FSaving = false;
    CloseEditWindow();
    throw;
  }
  EndWait();
  const bool success = !answer || answer->success;
  if (answer && !success) answer->ReportFailure();
  FSaving = false;
  CloseEditWindow();
  return success;
}

bool TOptionManager::AskEditInvisibleRow(TTableRowDstAbs* row, bool& askAgain) {
  askAgain = false;
  if (!row || !FModel) return true;
  // The conditions the row fails, filter by filter in chain order.
  QStringList failed;
  QList<TModelFilterAbs*> filters{FModel->GetSystemFilter()};
  for (int kind = 0; kind < kModelFilterCount; ++kind)
    filters << FModel->GetFilter(static_cast<TModelFilterKind>(kind));
  for (TModelFilterAbs* filter : filters)
    if (filter && !filter->RowPasses(row)) failed << filter->GetDescription();
  if (failed.isEmpty()) return true;
  QString list;
  for (const QString& condition : failed)
    if (!condition.trimmed().isEmpty())
      list += QStringLiteral("<br>(<i>aktualny filtr: ") + condition + QStringLiteral("</i>)");
  askAgain = AskQuestion(
      QStringLiteral("Edytowana pozycja będzie niewidoczna gdyż nie spełnia poniższych warunków "
                     "wyszukiwania:<br>") +
      list + QStringLiteral("<br><br><b>Czy chcesz ponownie poprawić tę pozycję?</b>"));
  return false;
}

bool TOptionManager::CheckActRowVisible(bool& askAgain, bool goToRow) {
  askAgain = false;
  TTableRowDstAbs* row = FModel ? FModel->GetActRow() : nullptr;
  const bool visible = AskEditInvisibleRow(row, askAgain);
  if (!visible && goToRow && FModel->GetGridData())
    if (TGridDst* gridPanel = GetGrid()) gridPanel->GoToActRow();
  return visible;
}

int TOptionManager::ShowEditWindow() {
  if (!PrepareEditWindow()) {
    FEditWindowFlag = false;
    return 3;
  }
  if (!FSuspendedPanel) {
    QWidget* panel = FComponent ? FComponent.data() : nullptr;
    FRememberedControl = QApplication::focusWidget();
    if (panel) {
      panel->setEnabled(false);
      FSuspendedPanel = panel;
    }
  }
  TModalResult result = TModalResult::None;
  try {
    result = FEditWindow->ShowEditModal();
  } catch (...) {
    FEditWindowFlag = false;
    throw;
  }
  FEditWindowFlag = false;
  const int code = static_cast<int>(result);
  if (code != 1) CloseEditWindow();
  return code;
}

bool TOptionManager::PrepareEditWindow() {
  if (!FEditBuffer) return false;
  BeginWait();
  FEditWindow.reset(PNew<TStandardFormEdit>());
  FEditWindow->EditBuffer = FEditBuffer.get();
  FEditWindow->setWindowTitle(FWindowCaption);
  const qint64 formId = GetEditFormId();
  QString title = FOption ? FOption->GetTitle() : QString();
  if (title.isEmpty()) title = FEditCaption;
  FEditWindow->SetTitle(title);
  FEditLayout = std::make_unique<TLayoutEdit>(this);
  FEditWindow->Layout = FEditLayout.get();
  FEditLayout->HostPanel = FEditWindow->GetClientPanel();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen ? screen->size() : QSize(1024, 768);
  FEditLayout->SetAvailableSize(size.width() - 150, size.height() - 150);
  FEditLayout->SetWindow(FEditWindow.get());
  FEditLayout->SetDataEditManager(FEditBuffer.get());
  FEditLayout->SetEditFormId(formId);
  try {
    FEditLayout->Build();
  } catch (...) {
    EndWait();
    CloseEditWindow();
    throw;
  }
  FEditWindow->SetContentSize(FEditLayout->RequiredWidth, FEditLayout->RequiredHeight);
  EndWait();
  return true;
}

void TOptionManager::CloseEditWindow() {
  if (!FEditWindow) return;
  FEditWindow->SaveSettings();
  if (FEditBuffer) FEditBuffer->ReleaseComponents();
  FEditWindow->EditBuffer = nullptr;
  FEditWindow->Layout = nullptr;
  FEditWindow.reset();
  FEditLayout.reset();
}

bool TOptionManager::AddRow() {
  if (IsRefreshPending() || FReadOnly || !FModel) return false;
  if (!FModel->CheckPendingNewRow()) return false;
  bool saved = false;
  FEditBuffer = NewBuffer(true);
  FNewRowState = true;
  FModel->SetEditInProgress(true);
  TEditCleanUp cleanUp{[this] {
    ResumeAfterEdit();
    FNewRowState = false;
    FSourceRow = nullptr;
    FEditBuffer.reset();
    if (FModel) {
      FModel->SetSavingEdit(false);
      FModel->SetEditInProgress(false);
    }
  }};
  FEditBuffer->InitValues(true, true);
  FEditBuffer->ApplyDefaults();
  FModel->MasterRelations().ApplyMasterValues(FEditBuffer->GetValues(), nullptr);
  if (FOption && !TEditScript::CanAddRow(FOption, FEditBuffer.get(), false)) return false;
  RunBufferScripts(6);
  SetEditCaption(TEditMode::emAdd);
  bool editAfter = false;
  if (ShowEditWindow() == 1) {
    FModel->SetSavingEdit(true);
    RunBufferScripts(7);
    if (SaveEditedRow()) {
      saved = true;
      NotifyRowChanged(0);
      bool askAgain = false;
      if (!CheckActRowVisible(askAgain, false)) {
        if (askAgain)
          editAfter = true;
        else if (TGridDst* gridPanel = GetGrid())
          gridPanel->GoToActRow();
      }
    }
  }
  cleanUp.run();
  cleanUp.run = nullptr;
  if (editAfter) {
    EditRow();
    Refresh();
  }
  return saved;
}

bool TOptionManager::AddRowWithSource(TTableRowDstAbs* row) {
  FSourceRow = row;
  return AddRow();
}

void TOptionManager::PreviewRow() {
  if (IsRefreshPending() || !FModel) return;
  TTableRowDstAbs* row = FModel->GetActRow();
  if (!row || IsVirtualOrSummary(row)) return;
  TCacheLayoutTable::FillRowDisplayStrings(row, FLayoutCache);
  FEditBuffer = NewBuffer(false);
  FEditBuffer->ReadOnly = true;
  FEditBuffer->LoadEditMap(TDataBaseModelDst::CreateEditMap(row), false);
  FEditBuffer->SetRowId(row->GetRowId());
  FEditBuffer->InitValues(false, true);
  SetEditCaption(TEditMode::emPreview);
  FNewRowState = false;
  FModel->SetEditInProgress(true);
  TEditCleanUp cleanUp{[this] {
    CloseEditWindow();
    ResumeAfterEdit();
    FEditBuffer.reset();
    if (FModel) FModel->SetEditInProgress(false);
  }};
  ShowEditWindow();
}

void TOptionManager::EditGivenRow(TTableRowDstAbs* row) {
  if (FReadOnly || !FModel || !row) return;
  FModel->SetActRow(row);
  TEditCleanUp cleanUp{[this] {
    ResumeAfterEdit();
    FNewRowState = false;
    FEditBuffer.reset();
  }};
  FEditBuffer = CreateEditBufferForRow(row, true);
  if (!FEditBuffer) return;
  RunBufferScripts(6);
  SetEditCaption(TEditMode::emEdit);
  FEditWindowFlag = true;
  if (ShowEditWindow() == 1) {
    RunBufferScripts(7);
    CloseEditWindow();
  }
  // No save order of this window releases the lock taken for it: it would stay with the
  // session and keep every other user out of the row.
  UnlockRow(row);
}

void TOptionManager::GroupEditRows() {
  if (IsRefreshPending() || FReadOnly || !FModel || !FLink) return;
  const QList<IGridRow*> selected = FLink->SelectedRows();
  if (selected.isEmpty()) {
    ShowInfo(QStringLiteral("Nie zaznaczyłeś żadnych pozycji do poprawy grupowej."));
    return;
  }
  FEditBuffer = NewBuffer(false);
  FEditBuffer->GroupEdit = true;
  FEditBuffer->InitValues(true, false);
  SetEditCaption(TEditMode::emGroupEdit);
  TEditCleanUp cleanUp{[this] {
    CloseEditWindow();
    ResumeAfterEdit();
    FEditBuffer.reset();
  }};
  if (ShowEditWindow() != 1) return;

  BeginWait();
  TTableRowDstAbs* actRow = FModel->GetActRow();
  int skipped = 0;
  std::vector<std::pair<TTableRowDstAbs*, std::unique_ptr<TDataEditManager>>> buffers;
  for (IGridRow* gridRow : selected) {
    TTableRowDstAbs* row = gridRow ? gridRow->GetRow() : nullptr;
    if (!row) continue;
    if (row->IsLocked()) {
      ++skipped;
      continue;
    }
    std::unique_ptr<TDataEditManager> rowBuffer = NewBuffer(false);
    rowBuffer->LoadEditMap(TDataBaseModelDst::CreateEditMap(row), false);
    rowBuffer->SetRowId(row->GetRowId());
    rowBuffer->InitValues(false, false);
    TDataEditMap* values = FEditBuffer->GetValues();
    for (int i = 0; values && i < values->Count(); ++i) {
      TDataDstAbs* value = values->GetValue(i);
      if (!value || value->IsNullOrEmpty()) continue;
      if (TDataDstAbs* target = rowBuffer->GetValueByName(value->GetKey()))
        target->SetText(value->GetString());
    }
    buffers.emplace_back(row, std::move(rowBuffer));
  }
  // Every answer counts: the first failure is shown and the rest only counted.
  int failed = 0;
  for (auto& [row, rowBuffer] : buffers) {
    std::unique_ptr<TDBAnswer> answer;
    try {
      answer = FModel->UpdateEditedRow(rowBuffer->GetValues(), row);
    } catch (...) {
      EndWait();
      throw;
    }
    if (answer && !answer->success) {
      if (failed == 0) answer->ReportFailure();
      ++failed;
    }
  }
  buffers.clear();
  EndWait();
  RefreshComponent();
  QString info;
  if (skipped > 0)
    info = QStringLiteral("Pominięto ") + QString::number(skipped) + u' ' +
           GetPositionWord(skipped) + QStringLiteral(" ze względu na blokadę edycji.");
  if (failed > 0) {
    if (!info.isEmpty()) info += QStringLiteral("<br>");
    info += QStringLiteral("Nie zapisano ") + QString::number(failed) + u' ' +
            GetPositionWord(failed) + u'.';
  }
  if (!info.isEmpty()) ShowInfo(info);
  if (actRow) FModel->SetActRow(actRow);
  NotifyRowChanged(1);
}

void TOptionManager::RunDefaultAction() {
  if (IsEditBlocked())
    PreviewRow();
  else
    EditRow();
}
