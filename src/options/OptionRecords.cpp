// The record operations of an option manager: add, edit with row locking, preview and group
// edit. Editing re-reads and locks the row; a cancelled or refused edit unlocks the row it
// locked, never another one.

#include <QtCore/QScopeGuard>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <QtWidgets/QApplication>
#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutRowCache.h"
#include "datamodel/LayoutTablesBase.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/EditScript.h"
#include "editing/MasterDetail.h"
#include "editing/ModelSelection.h"
#include "editing/ParserTextVariable.h"
#include "filters/Conditions.h"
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

// A refused unlock leaves the row held for the session: the user is told.
void SendUnlock(const QString& keyJson, qint64 optionId) {
  auto answer = PMake<TExtDataAnswer>();
  GetMainPortSender()->SendOrderAndWait(TUnlockOrder::CreateFor(keyJson, optionId), answer.get(),
                                        true);
  if (!answer->success) answer->ReportFailure();
}

// The id of number n of package 2 (built-in options, constants and actions).
constexpr qint64 BuiltIn(qint64 number) { return (qint64(2) << 32) + number; }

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

bool TOptionManager::ShowsDetailData() {
  // A sub-table's rows live in its record's buffer, a live option's are figures the server works
  // out as it answers: neither is a row the server keeps.
  if (IsTableDomain()) return false;
  if (FOption && FOption->GetOptionType() == LiveOptionType) return false;
  // A view without detail data shows lines made of many rows.
  TDataBaseDst* descriptor = FViewId != 0 ? TDataBaseDst::Instance() : nullptr;
  TSysViewData* view = descriptor ? descriptor->GetSysView(FViewId) : nullptr;
  return !(view && SysRead::Flag(view->FindChild(QStringLiteral("not_show_detail_data"))));
}

bool TOptionManager::UsesRowLocking() {
  // Only a row the server keeps can be locked there.
  return FOption && ShowsDetailData();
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
  // A form's field belongs to the record when it is a field of this option (of the table
  // domain for a sub-table's row).
  buffer->OwnershipMode = IsTableDomain() ? 2 : 1;
  buffer->OptionId = FOptionId;
  buffer->SetSysOption(FOption);
  buffer->Definitions = GetFieldDefinitions();
  buffer->NewRow = newRow;
  return buffer;
}

void TOptionManager::TakeMasterAdjustInfo(TDataEditManager* buffer) {
  TDataBaseModelDst* masterModel = FMasterManager ? FMasterManager->GetModel() : nullptr;
  TTableRowDstAbs* masterRow = masterModel ? masterModel->GetActRow() : nullptr;
  if (masterRow && masterRow->HasRowInfo() && masterRow->GetRowInfo()->GetAdjust() != 0)
    buffer->SetRowInfo(masterRow->GetRowInfo());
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
      // Editing a row whose lock failed could overwrite another user's change: no window. A
      // refusal meant for the user (another user edits the row) names who holds it; it is no
      // fault to report.
      if (answer->user_error)
        answer->ReportFailure();
      else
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
  TakeMasterAdjustInfo(buffer.get());
  if (TRowInfo* info = buffer->GetRowInfo()) buffer->Adjust = info->GetAdjust();
  buffer->InitValues(false, true);
  buffer->ApplyDefaults();
  return buffer;
}

bool TOptionManager::PrepareEditBuffer(bool paymentsOnly) {
  TTableRowDstAbs* row = FModel ? FModel->GetActRow() : nullptr;
  FEditBuffer = row ? CreateEditBufferForRow(row, paymentsOnly) : nullptr;
  FNewRowState = false;
  return FEditBuffer != nullptr;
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
  // A sub-table's rows are its record's: neither its option's permission scripts nor the rule of
  // predefined data apply (its rows are numbered from 1, which reads as a predefined id).
  if (!IsTableDomain() && !TEditScript::CanEditRow(FOption, row, false)) return false;
  if (!IsTableDomain() && row->IsPredefinedRow()) {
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
    ResumeParentPanel();
    FNewRowState = false;
    FEditBuffer.reset();
    if (FModel) {
      FModel->SetSavingEdit(false);
      FModel->SetEditInProgress(false);
    }
  }};
  SuspendParentPanel();
  if (!PrepareEditBuffer(false)) return false;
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
    if (!IsTableDomain()) RunBufferScripts(7);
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
    NotifyMasterOfSave();
    break;
  }
  cleanUp.run();
  cleanUp.run = nullptr;
  if (refreshAfter) Refresh();
  return saved;
}

void TOptionManager::SuspendParentPanel() {
  if (FSuspendedPanel) return;
  QWidget* panel = FComponent ? FComponent.data() : nullptr;
  FRememberedControl = QApplication::focusWidget();
  // Just after a message closed no window has the keyboard yet: the panel's window gives it
  // back to the control that had it there.
  if (!FRememberedControl && panel) FRememberedControl = panel->window()->focusWidget();
  if (panel) {
    panel->setEnabled(false);
    FSuspendedPanel = panel;
  }
}

void TOptionManager::ResumeParentPanel() {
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

void TOptionManager::BlockEditCancel() {
  if (FEditWindow) FEditWindow->SetCancelAllowed(false);
}

qint64 TOptionManager::GetMasterRowId() {
  TDataBaseModelDst* model = FMasterManager ? FMasterManager->GetModel() : nullptr;
  TTableRowDstAbs* row = model ? model->GetActRow() : nullptr;
  return row ? row->GetRowId() : 0;
}

TSysOptionDstAbs* TOptionManager::GetMasterOption() {
  return FMasterManager ? FMasterManager->GetOptionDefinition() : nullptr;
}

IDataModelOwner* TOptionManager::GetParentOwner() {
  return dynamic_cast<TOptionManager*>(FMasterManager);
}

void TOptionManager::RunMasterScripts() {
  auto* master = dynamic_cast<TOptionManager*>(FMasterManager);
  TDataDefinition* field = GetFieldDefinition();
  if (!master || !master->GetEditWindow() || !master->GetEditBufferNow() || !field) return;
  // The change comes from a row of the field: the master's scripts hear it as a child's.
  for (int type : {int(estFieldChange), int(estRowChange)}) {
    TOptionScriptResult result;
    TEditScript::RunEditScripts(master->GetOptionDefinition(), type, result, true, field->Name,
                                master->GetEditBufferNow());
  }
}

void TOptionManager::NotifyMasterOfSave() {
  if (!FMasterManager || !CanNotifyMaster()) return;
  FMasterManager->BlockEditCancel();
  RunMasterScripts();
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
  // A server may say something on success too ("msg").
  ShowAnswerResult(answer.get());
  FSaving = false;
  CloseEditWindow();
  return success;
}

QString TOptionManager::ExtractConditionText(const QString& fieldTitle, QString& conditions,
                                             QString& value) {
  value.clear();
  const int at = fieldTitle.isEmpty() ? -1 : conditions.toLower().indexOf(fieldTitle);
  if (at < 0) return QString();
  QString condition = conditions.mid(at).trimmed();
  const int end = condition.indexOf(u';');
  if (end >= 0) condition = condition.left(end);
  int separator = condition.indexOf(u':');
  if (separator < 0) separator = condition.indexOf(u'=');
  if (separator >= 0) value = condition.mid(separator + 1).trimmed();
  conditions.remove(at, condition.size());
  conditions = conditions.trimmed();
  if (conditions.startsWith(u';')) conditions.remove(0, 1);
  return condition.trimmed();
}

bool TOptionManager::AskEditInvisibleRow(TTableRowDstAbs* row, bool& askAgain) {
  askAgain = false;
  if (!row || !FModel) return true;
  // The conditions the row fails, filter by filter in chain order; the conditions mark the
  // values they refused.
  TFailedValueMarks marks;
  QStringList failed;
  bool passes = true;
  QList<TModelFilterAbs*> filters{FModel->GetSystemFilter()};
  for (int kind = 0; kind < kModelFilterCount; ++kind)
    filters << FModel->GetFilter(static_cast<TModelFilterKind>(kind));
  for (TModelFilterAbs* filter : filters) {
    if (!filter || filter->RowPassesExplaining(row)) continue;
    passes = false;
    const QString description = filter->GetDescription().trimmed();
    if (!description.isEmpty()) failed << description;
  }
  if (passes) return true;
  QString conditions = failed.join(QStringLiteral("; "));
  QString list;
  for (int i = 0; i < row->Count(); ++i) {
    auto* value = dynamic_cast<TDataDstAbs*>(row->GetItem(i));
    if (!value || !marks.IsMarked(value)) continue;
    TDataDefinition* definition = value->GetDefinition();
    const QString title = definition ? definition->GetTitle() : value->GetKey();
    QStringList about;
    QString conditionValue;
    for (QString condition = ExtractConditionText(title.toLower(), conditions, conditionValue);
         !condition.isEmpty();
         condition = ExtractConditionText(title.toLower(), conditions, conditionValue))
      about << condition;
    list += QStringLiteral("<br>") + title + QStringLiteral(" = ") + value->GetDisplayText() +
            QStringLiteral(" (<i>aktualny filtr: ") + about.join(u',') + QStringLiteral("</i>)");
    marks.Clear(value);
  }
  // What no refused field claimed (a search text, a column filter) is named as it stands.
  conditions = conditions.trimmed();
  while (conditions.startsWith(u';') || conditions.startsWith(u','))
    conditions = conditions.mid(1).trimmed();
  if (!conditions.isEmpty())
    list += QStringLiteral("<br>(<i>aktualny filtr: ") + conditions + QStringLiteral("</i>)");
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
  SuspendParentPanel();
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
  struct TWaitEnd {
    ~TWaitEnd() { EndWait(); }
  } waitEnd;
  FEditWindow.reset(PNew<TStandardFormEdit>());
  FEditWindow->EditBuffer = FEditBuffer.get();
  FEditWindow->setWindowTitle(FWindowCaption);
  const qint64 formId = GetEditFormId();
  auto* descriptor = dynamic_cast<TDataBaseDst*>(TDataBaseDstAbs::Instance());
  auto* form = formId != 0 && descriptor
                   ? dynamic_cast<TSysFormEditDst*>(descriptor->GetSysFormEdit(formId))
                   : nullptr;
  // A caption row of the system constants names the window instead of its form or option.
  QString captionRowText;
  if (CaptionRowId != 0 && descriptor)
    if (TTableRowDstAbs* captionRow =
            descriptor->GetRow(CaptionRowId, TSysOptionDstTable::GetSysConstListTableId()))
      captionRowText = captionRow->GetValueByName(QStringLiteral("caption"))->GetString();
  QString title;
  if (form) {
    title = form->GetCaption();
  } else {
    title = FOption ? FOption->GetTitle() : QString();
    if (title.isEmpty()) title = FEditCaption;
  }
  if (!captionRowText.isEmpty()) title = captionRowText;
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
    CloseEditWindow();
    throw;
  }
  // A required value the buffer asked for before the window shows was not given.
  if (!FEditLayout->ChangesAccepted) {
    CloseEditWindow();
    return false;
  }
  if (form) {
    const QString rowTitle = form->GetEditRowTitle().trimmed();
    if (!rowTitle.isEmpty()) FEditWindow->SetSubTitle(ExpandRowTitle(rowTitle));
    FEditWindow->ApplyEditFormButtons(form);
  }
  FEditWindow->SetContentSize(FEditLayout->RequiredWidth, FEditLayout->RequiredHeight);
  return true;
}

QString TOptionManager::ExpandRowTitle(const QString& text) {
  QString params;
  FEditBuffer->BuildScriptParams(false, nullptr, params);
  TTextVariableContext context;
  context.ScriptData = params;
  context.OptionManager = this;
  context.TextKind = TDataTextType::dttDisplay;
  // A new record is not in the table yet: a row of the table filled from the buffer stands in.
  std::unique_ptr<TTableRowDstAbs> newRow;
  if (FNewRowState && FModel && FModel->GetTable()) {
    newRow = FModel->GetTable()->CreateNewRow();
    if (newRow) FModel->CopyEditMapToRow(newRow.get(), FEditBuffer->GetValues());
    context.ActRow = newRow.get();
  } else {
    context.ActRow = FModel ? FModel->GetActRow() : nullptr;
  }
  try {
    return TParserTextVariable::ExpandTextVariables(text, context);
  } catch (const PException&) {
    // A sub-title whose expressions fail is shown as written.
    return text;
  }
}

void TOptionManager::CloseEditWindow() {
  if (!FEditWindow) return;
  // The window goes even when its settings cannot be written (the link gone as the program ends).
  auto release = qScopeGuard([this] {
    if (FEditBuffer) FEditBuffer->ReleaseComponents();
    FEditWindow->EditBuffer = nullptr;
    FEditWindow->Layout = nullptr;
    FEditWindow.reset();
    FEditLayout.reset();
  });
  FEditWindow->SaveSettings();
}

bool TOptionManager::AddRow() {
  if (IsRefreshPending() || FReadOnly || !FModel) return false;
  if (!FinishPendingNewRow()) return false;
  bool saved = false;
  FEditBuffer = NewBuffer(true);
  // The defaults of the new row may name the row it is made from.
  FEditBuffer->ActRow = FSourceRow;
  SetNewRowState(true);
  FModel->SetEditInProgress(true);
  TEditCleanUp cleanUp{[this] {
    ResumeParentPanel();
    FNewRowState = false;
    FSourceRow = nullptr;
    FEditBuffer.reset();
    if (FModel) {
      FModel->SetSavingEdit(false);
      FModel->SetEditInProgress(false);
    }
  }};
  if (GetEditFormId() != 0)
    if (auto* descriptor = TDataBaseDst::Instance())
      FEditBuffer->SetEditForm(descriptor->GetSysFormEdit(GetEditFormId()));
  TakeMasterAdjustInfo(FEditBuffer.get());
  FEditBuffer->InitValues(true, true);
  FEditBuffer->ApplyDefaults();
  bool editAfter = false;
  saved = ShowNewRow(editAfter, false);
  cleanUp.run();
  cleanUp.run = nullptr;
  if (editAfter) {
    EditRow();
    Refresh();
  }
  return saved;
}

bool TOptionManager::ShowNewRow(bool& editAfter, bool goToVisibleRow) {
  editAfter = false;
  FModel->MasterRelations().ApplyMasterValues(FEditBuffer->GetValues(), nullptr);
  if (TFilterResolverAbs* resolver = GetFilterResolver())
    resolver->WriteLinkedData(FEditBuffer->GetValues());
  if (FOption) {
    if (!TEditScript::CanAddRow(FOption, FEditBuffer.get(), false)) return false;
    RunBufferScripts(6);
  }
  SetEditCaption(TEditMode::emAdd);
  ApplyEconomicEventRule();
  return ShowEditWindow() == 1 && SaveAddedRow(editAfter, goToVisibleRow);
}

bool TOptionManager::SaveAddedRow(bool& editAfter, bool goToVisibleRow) {
  editAfter = false;
  FModel->SetSavingEdit(true);
  if (!IsTableDomain()) RunBufferScripts(7);
  if (!SaveEditedRow()) return false;
  NotifyRowChanged(0);
  bool askAgain = false;
  if (!CheckActRowVisible(askAgain, false)) {
    if (askAgain)
      editAfter = true;
    else if (TGridDst* gridPanel = GetGrid())
      gridPanel->GoToActRow();
  } else if (goToVisibleRow) {
    if (TGridDst* gridPanel = GetGrid()) gridPanel->GoToActRow();
  }
  NotifyMasterOfSave();
  return true;
}

void TOptionManager::ApplyEconomicEventRule() {
  // An event of the kind "package 2, number 85" chosen in the master of the built-in option
  // "package 2, number 22" is looked up through the action "package 2, number 24".
  if (!FMasterManager || FMasterManager->GetOptionId() != BuiltIn(22) || !FEditBuffer) return;
  TDataBaseModelDst* masterModel = FMasterManager->GetModel();
  TTableRowDstAbs* masterRow = masterModel ? masterModel->GetActRow() : nullptr;
  TDataDstAbs* eventValue =
      masterRow ? masterRow->GetValueByName(QStringLiteral("id_economics_event_def")) : nullptr;
  if (!eventValue || eventValue->GetInt64() == 0) return;
  TDataDstAbs* target = FEditBuffer->GetValueByName(QStringLiteral("id_economics_event_def"));
  TDataDefinition* definition = target ? target->GetDefinition() : nullptr;
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  if (!definition || !descriptor) return;
  TDataDefinition* eventDefinition = eventValue->GetDefinition();
  qint64 eventOption = 0;
  if (eventDefinition)
    eventOption = eventDefinition->RelatedOptionId  ? eventDefinition->RelatedOptionId
                  : eventDefinition->LookupOptionId ? eventDefinition->LookupOptionId
                                                    : eventDefinition->GetLookupActionOptionId();
  TTableRowDstAbs* event =
      eventOption ? descriptor->GetRow(eventValue->GetInt64(), eventOption) : nullptr;
  if (!event) return;
  if (event->GetValueByName(QStringLiteral("id_sys_const_list-economics_event_kind"))->GetInt64() ==
      BuiltIn(85))
    definition->LookupActionId = BuiltIn(24);
}

bool TOptionManager::RunAddItem(TDataEditManager* buffer) {
  if (!buffer || IsRefreshPending() || FReadOnly || !FModel) return false;
  // The caller keeps the buffer: it is only borrowed for the window and the save.
  FEditBuffer.reset(buffer);
  SetNewRowState(true);
  FModel->SetEditInProgress(true);
  TEditCleanUp cleanUp{[this] {
    ResumeParentPanel();
    FNewRowState = false;
    (void)FEditBuffer.release();
    if (FModel) {
      FModel->SetSavingEdit(false);
      FModel->SetEditInProgress(false);
    }
  }};
  bool editAfter = false;
  return ShowNewRow(editAfter, true);
}

bool TOptionManager::AddRowWithSource(TTableRowDstAbs* row) {
  SetSourceRow(row);
  return AddRow();
}

QString TOptionManager::ExpandText(const QString& text, TTableRowDstAbs* actRow) {
  TTextVariableContext context;
  context.ActRow = actRow;
  context.OptionManager = this;
  try {
    return TParserTextVariable::ExpandTextVariables(text, context);
  } catch (const PException&) {
    // A default whose expressions fail leaves the field as the plain expansion has it.
    return IEditBufferOwner::ExpandText(text, actRow);
  }
}

void TOptionManager::PreviewRow() {
  if (IsRefreshPending() || !FModel) return;
  TTableRowDstAbs* row = FModel->GetActRow();
  if (!row) return;
  BeginComponentUpdate();
  struct TEnd {
    TOptionManager* manager;
    bool ended = false;
    void End() {
      if (!ended) manager->EndComponentUpdate();
      ended = true;
    }
    ~TEnd() { End(); }
  } end{this};
  // What another user saved since the grid was read is what the preview shows.
  if (NeedsRowLock(row) && !FModel->RefreshRowFromServer(row, false)) return;
  row = FModel->GetActRow();
  if (!row || IsVirtualOrSummary(row)) return;
  TCacheLayoutTable::FillRowDisplayStrings(row, FLayoutCache);
  end.End();
  FEditBuffer = NewBuffer(false);
  FEditBuffer->ReadOnly = true;
  FEditBuffer->LoadEditMap(TDataBaseModelDst::CreateEditMap(row), false);
  FEditBuffer->SetRowId(row->GetRowId());
  if (TRowInfo* info = FEditBuffer->GetRowInfo()) FEditBuffer->Adjust = info->GetAdjust();
  FEditBuffer->InitValues(false, true);
  SetEditCaption(TEditMode::emPreview);
  FNewRowState = false;
  FModel->SetEditInProgress(true);
  TEditCleanUp cleanUp{[this] {
    CloseEditWindow();
    ResumeParentPanel();
    FEditBuffer.reset();
    if (FModel) FModel->SetEditInProgress(false);
  }};
  ShowEditWindow();
}

void TOptionManager::EditGivenRow(TTableRowDstAbs* row) {
  if (FReadOnly || !FModel || !row) return;
  FModel->SetActRow(row);
  TEditCleanUp cleanUp{[this] {
    ResumeParentPanel();
    FNewRowState = false;
    FEditBuffer.reset();
  }};
  FEditBuffer = CreateEditBufferForRow(row, true);
  if (!FEditBuffer) return;
  RunBufferScripts(6);
  SetEditCaption(TEditMode::emEdit);
  FEditWindowFlag = true;
  if (ShowEditWindow() == 1) {
    if (!IsTableDomain()) RunBufferScripts(7);
    CloseEditWindow();
  }
  // No save order of this window releases the lock taken for it: it would stay with the
  // session and keep every other user out of the row.
  UnlockRow(row);
}

namespace {

// The first row of a sub-table value; nil without one.
TTableRowDstAbs* FirstRowOf(TDataDstAbs* value) {
  auto* table = dynamic_cast<TTableDstAbs*>(value);
  return table && table->GetRowCount() > 0 ? table->GetRow(0) : nullptr;
}

}  // namespace

// What group edit writes of the group buffer's value into a row's buffer: a plain value that
// holds something; of a sub-table, what its first row holds, into the row's first sub-table row.
void TOptionManager::CopyGroupValue(TDataDstAbs* value, TDataEditManager* rowBuffer) {
  TDataDefinition* definition = value->GetDefinition();
  if (!definition || !definition->IsPlainField()) return;
  if (!dynamic_cast<TTableDstAbs*>(value)) {
    if (value->IsNullOrEmpty()) return;
    if (TDataDstAbs* target = rowBuffer->GetValueByName(value->GetKey()))
      target->SetText(value->GetString());
    return;
  }
  // The first row the sub-table's manager shows, unless its last update wrote nothing.
  auto* table = dynamic_cast<TTableData*>(value);
  auto* manager = table ? dynamic_cast<TOptionManager*>(table->GetManager()) : nullptr;
  if (!manager || manager->HasEmptySave()) return;
  TGridDataAbs* lines = manager->GetModel() ? manager->GetModel()->GetGridData() : nullptr;
  TTableRowDstAbs* source = lines && lines->GetRowCount() > 0 && lines->GetRow(0)
                                ? lines->GetRow(0)->GetRow()
                                : FirstRowOf(value);
  TTableRowDstAbs* target = FirstRowOf(rowBuffer->GetValueByName(value->GetKey()));
  if (!source || !target) return;
  for (int i = 0; i < source->Count(); ++i) {
    auto* cell = dynamic_cast<TDataDstAbs*>(source->GetItem(i));
    if (!cell || cell->IsNullOrEmpty() || cell->GetKey().startsWith(u'_')) continue;
    TDataDstAbs* into = target->FindValue(cell->GetKey());
    if (!into && cell->GetDefinition()) {
      into = cell->GetDefinition()->CreateBoundValue();
      if (!into) continue;
      into->SetKey(cell->GetKey());
      target->AddChild(into);
    }
    if (into) into->SetText(cell->GetString());
  }
}

void TOptionManager::GroupEditRows() {
  if (IsRefreshPending() || FReadOnly || !FModel) return;
  // The marked lines, in grid order.
  QList<IGridRow*> selected;
  if (TGridRowList* marked =
          FModel->GetGridData() ? FModel->Selection().GetSelectedRows() : nullptr)
    selected = marked->Rows();
  if (selected.isEmpty() && FLink) selected = FLink->SelectedRows();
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
    ResumeParentPanel();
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
    for (int i = 0; values && i < values->Count(); ++i)
      if (TDataDstAbs* value = values->GetValue(i)) CopyGroupValue(value, rowBuffer.get());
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
  // Before the component's actions are known the row is edited or shown directly.
  if (!FComponentActions) {
    if (IsEditBlocked())
      PreviewRow();
    else
      EditRow();
    return;
  }
  // A window whose actions hide editing shows the row instead: the edit is never run around it.
  TSysActionDst* action = IsEditBlocked() || !EditAction ? PreviewAction : EditAction;
  if (action) action->Execute(this, false);
}
