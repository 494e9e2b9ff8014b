/*
 * Implements reference fields: the user picks a row in a lookup window, the value stores the row's
 * id and the edit shows the row's caption. Key-ups, edits, the button and leaving the field lead
 * to OpenSearch or OpenChoice, which take a window by the choice mode, prepare it and pass it to
 * RunChoice. In the base lookup the picked row then goes through TakeResultRow to SetSelectedRow,
 * the step that writes the value. FShownText holds the caption last shown, so a different text in
 * the edit means the user has typed. The derived lookups replace the making of the windows, for
 * constant lists and free rows, or keep a list of rows instead of one.
 */
#include "forms/SelectEdits.h"

#include <QtCore/QScopeGuard>
#include <utility>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableRow.h"
#include "editing/DomainValues.h"
#include "forms/ActionButtons.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PKeys.h"
#include "serverlink/LinkServices.h"
#include "serverlink/Links.h"
#include "serverlink/PortSender.h"
#include "ui/UITheme.h"

namespace {

// The option of constant items and the list of condition kinds of lookups.
constexpr qint64 ConstItemsOptionId = 10;
constexpr qint64 ConstListOptionId = 9;
constexpr qint64 ConditionListId = 111;
constexpr qint64 DefaultConditionItem = 545;
// The cast to qint64 comes before the shift, as shifting a 32-bit int by 32 places is undefined.
// The result is 2 * 4294967296 + 36 = 8589934628.
constexpr qint64 TypeAheadExceptionId = (qint64(2) << 32) + 36;

// The lookup whose condition the descriptor now uses for saved settings; only it clears it.
const TSelectEditDst* PendingConditionOwner = nullptr;

// May give null, so callers test the result before using it.
TDataBaseDstAbs* Descriptor() { return TDataBaseDstAbs::Instance(); }

// Records the last key pressed directly in the lookup's own field and passes key-ups to EditKeyUp,
// which compares the two.
class TLookupKeys : public TKeyListenerAdapter {
public:
  TLookupKeys(TSelectEditDst* component, Word& keyDown)
      : FComponent(component), FKeyDown(keyDown) {}
  void KeyDown(Word& key, TShiftState) override { FKeyDown = key; }
  void KeyUp(Word& key, TShiftState shift) override {
    GuardEventHandler([this, key, shift] { FComponent->EditKeyUp(key, shift); });
  }

private:
  TSelectEditDst* FComponent;
  // Refers to a member of the lookup, so this listener must not outlive it; the lookup owns the
  // listener and detaches it in its destructor.
  Word& FKeyDown;
};

// Keys that must not open a list by themselves. Backspace and Delete are among them although they
// can change the text, which is why EditKeyUp still filters a shown list again after them.
bool IsQuietKey(Word key) {
  return key == VK_BACK || key == VK_SHIFT || key == VK_ESCAPE || key == VK_END || key == VK_HOME ||
         key == VK_LEFT || key == VK_RIGHT || key == VK_DELETE;
}

void ReportConfiguration(const QString& text) { ShowServerError(text, QString(), QString()); }

// The related option; a record's copied definitions keep it only as their lookup option.
qint64 RelatedOption(const TDataDefinition* definition) {
  if (!definition) return 0;
  return definition->RelatedOptionId != 0 ? definition->RelatedOptionId
                                          : definition->LookupOptionId;
}

}  // namespace

// One option is treated apart: it may be searched while typing only if the descriptor holds it
// whole in its cache. When there is no descriptor, or it does not know the option, the search is
// allowed as for the others.
bool AllowsTypeAheadSearch(qint64 optionId) {
  if (optionId != TypeAheadExceptionId) return true;
  TDataBaseDstAbs* descriptor = Descriptor();
  if (!descriptor || !descriptor->GetSysOption(optionId)) return true;
  return descriptor->IsCachedWholeOption(optionId);
}

// --- the lookup
// -----------------------------------------------------------------------------------

TSelectEditDst::TSelectEditDst(TDataDefinition* definition) : TEditComponentAbs(definition) {}

TSelectEditDst::~TSelectEditDst() {
  // The condition text is shared by the lookups. Only its present owner clears it, so destroying
  // one lookup leaves a condition set later by another in place, and the owner pointer does not
  // dangle.
  if (PendingConditionOwner == this) {
    SetSavedSettingsConditionText(QString());
    PendingConditionOwner = nullptr;
  }
  // The edit still holds a bare pointer to the listener, which is freed with the members after
  // this body, so it is detached first. The windows likewise go here, before the actions that made
  // them.
  if (FEdit && FKeys) FEdit->RemoveKeyListener(FKeys.get());
  FChoiceWindow.reset();
  FDropDownWindow.reset();
  delete FPreviousDecorator.data();
  delete FDecorator.data();
  if (FConditionComponent) delete FConditionComponent->GetPlaceable();
}

// Kind 0 makes the working field with its listener and signals, kind 1 a read-only field for the
// previous value. The decorator is returned, not the edit inside it, so later comparisons with a
// control use the decorator.
QWidget* TSelectEditDst::CreateControl(int kind) {
  if (kind != 0 && kind != 1) return nullptr;
  auto* edit = PNew<TSimpleSelectEdit>(nullptr);
  edit->setFrame(false);
  TGradientDecorator* decorator = DecorateFieldEditor(edit);
  if (kind == 0) {
    FEdit = edit;
    FDecorator = decorator;
    FKeys = std::make_unique<TLookupKeys>(this, FKeyDownCode);
    edit->AddKeyListener(FKeys.get());
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [this] { GuardEventHandler([this] { EditChange(); }); });
    // Qt emits textEdited for the user's edits but not for setText, whereas textChanged comes for
    // both. Showing a caption therefore does not count as typing.
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [this] { GuardEventHandler([this] { EditEdited(); }); });
    edit->OnButtonClick = [this](TPObject*) { GuardEventHandler([this] { SelectClick(); }); };
  } else {
    FPreviousEdit = edit;
    FPreviousDecorator = decorator;
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    SetFontColor(edit, TUIThemeFactory::GetTheme()->GetReadOnlyTextColor());
  }
  edit->RebuildButton();
  // A constant list can be in mode 1 from the start, before anything is typed; SelectClick later
  // tests this same button style.
  if (kind == 0 && GetChoiceMode() == 1) edit->SetButtonStyle(1);
  return decorator;
}

void TSelectEditDst::SetShowPreviousValue(TShowPreviousValue mode) {
  if (mode != TShowPreviousValue::spCorrection) TEditComponentAbs::SetShowPreviousValue(mode);
}

// The edit lives inside the decorator, so its pointer is cleared when the decorator goes. The null
// tests on FEdit in the other methods depend on this.
void TSelectEditDst::ControlFreed(QWidget* control, int kind) {
  TEditComponentAbs::ControlFreed(control, kind);
  if (control == FDecorator) FEdit = nullptr;
  if (control == FPreviousDecorator) FPreviousEdit = nullptr;
}

void TSelectEditDst::HookControlEvents() {
  if (FEdit)
    WatchFocus(
        FEdit, [this] { HandleEnter(); }, [this] { HandleExit(); });
}

IKeyEventSource* TSelectEditDst::GetKeyEventSource() {
  return FEdit ? FEdit->GetEventSource() : nullptr;
}

IPopupEventSource* TSelectEditDst::GetPopupEventSource() {
  return FEdit ? FEdit->GetPopupEventSource() : nullptr;
}

bool TSelectEditDst::CanFocus() {
  return FDecorator && FDecorator->CanFocus() && FEdit && FEdit->isEnabled();
}

void TSelectEditDst::SetReadOnly(bool value) {
  TEditComponentAbs::SetReadOnly(value);
  if (FEdit) {
    FEdit->setReadOnly(value);
    SetFontColor(FEdit, value ? TUIThemeFactory::GetTheme()->GetTextColor() : 0x000000);
  }
  if (FDecorator) FDecorator->SetReadOnly(value);
}

// A read-only field can receive the focus but its decorator is not drawn as focused.
void TSelectEditDst::DoEnter() {
  TEditComponentAbs::DoEnter();
  if (FDecorator && FEdit) FDecorator->SetFocused(!FEdit->isReadOnly());
}

void TSelectEditDst::DoExit() {
  TEditComponentAbs::DoExit();
  if (!FDecorator) return;
  FDecorator->SetFocused(false);
  const int mode = GetChoiceMode();
  if ((mode == 1 || mode == 2) && FDropDownWindow) FDropDownWindow->Hide();
}

void TSelectEditDst::SetControlHeight(int height) {
  if (FEdit) FEdit->resize(FEdit->width(), height);
  // The decorator is kept 6 higher than the edit: a height of 20 gives a decorator of 26.
  if (FDecorator) FDecorator->resize(FDecorator->width(), height + 6);
}

void TSelectEditDst::SetButtonStyle(quint8 style) {
  if (FEdit) FEdit->SetButtonStyle(style);
}

quint8 TSelectEditDst::GetButtonStyle() const { return FEdit ? FEdit->ButtonStyle() : 0; }

bool TSelectEditDst::IsCaretAtStart() const { return FEdit && GetEditCaretPos(FEdit).x() == 0; }

bool TSelectEditDst::IsCaretAtEnd() const {
  return FEdit && GetEditCaretPos(FEdit).x() >= FEdit->text().size();
}

// The first source that applies wins: a constant list, then the option of the lookup action, then
// the definition's related option. An action that is unknown or has option 0 falls through to the
// definition, and 0 means that no option was found.
qint64 TSelectEditDst::ReferencedOptionId() const {
  TDataDefinition* definition = GetDefinition();
  if (!definition) return 0;
  if (definition->ConstListId != 0) return ConstItemsOptionId;
  if (definition->LookupActionId != 0 && Descriptor())
    if (TSysActionDst* action = Descriptor()->GetSysAction(definition->LookupActionId))
      if (action->GetOptionId() != 0) return action->GetOptionId();
  return RelatedOption(definition);
}

QString TSelectEditDst::ConditionText() const {
  // An empty result means the lookup has no condition of its own. For the saved settings,
  // ConditionId 7 and ViewId 3 give "(id_sys_filtrer_cond = 7) and (id_sys_view = 3)", to which a
  // limit by user may be added.
  TDataDefinition* definition = GetDefinition();
  if (!definition) return QString();
  if (definition->LookupActionId == SavedSettingsActionId) {
    QString text = QStringLiteral("(id_sys_filtrer_cond = %1) and (id_sys_view = %2)")
                       .arg(ConditionId)
                       .arg(ViewId);
    // Other users' saved settings stay hidden from everyone outside user group 1.
    TAccessRight* rights = TAccessRight::Installed();
    // Without installed rights the user counts as outside the group and has id 0. The inner
    // parentheses keep the "or" from loosening the two conditions before it.
    if (!rights || !rights->IsInGroup1())
      text += QStringLiteral(" and (id_sys_user = %1 or id_sys_user is null)")
                  .arg(rights ? rights->GetUserId() : 0);
    return text;
  }
  if (definition->LookupActionId == ReportSelectActionId) {
    QString text = QStringLiteral("(id_sys_report  = %1)").arg(ConditionId);
    if (ReportWithDefault) text += QStringLiteral(" or (id = 1)");
    return text;
  }
  return QString();
}

// Must run before a window reads its rows, so it is repeated at each opening and reload: another
// lookup may have replaced the shared text in between. A lookup without a condition changes
// neither the text nor its owner.
void TSelectEditDst::SetPendingCondition() {
  const QString condition = ConditionText();
  if (condition.isEmpty()) return;
  SetSavedSettingsConditionText(condition);
  PendingConditionOwner = this;
}

bool TSelectEditDst::IsSpecialBrowse() {
  // The answer is worked out once and kept, because GetChoiceMode asks at each key-up. The known
  // flag is set before the work, so a false caused by a missing definition or action is kept too
  // and the message about it is not repeated.
  if (FSpecialKnown) return FSpecial;
  FSpecialKnown = true;
  FSpecial = false;
  TDataDefinition* definition = GetDefinition();
  TDataBaseDstAbs* descriptor = Descriptor();
  if (!definition || !descriptor) return false;
  if (TSysOptionDst* option = descriptor->GetSysOption(ReferencedOptionId()))
    FSpecial = option->IsTree();
  // The layout can be asked only of a created action, so one is made for the question and dropped
  // at the end of the block.
  if (!FSpecial && definition->LookupActionId != 0) {
    TSysActionDst* action = descriptor->GetSysAction(definition->LookupActionId);
    if (!action) {
      ShowInfo(
          QStringLiteral("Wybrana czynność nie jest dostępna w aktualnej wersji programu. "
                         "Prosimy o kontakt zdostawcą programu."));
    } else if (auto made = Service<ILookupActions>().CreateAction(action, false, Context)) {
      FSpecial = made->HasSpecialLayout();
    }
  }
  return FSpecial;
}

// Mode 1 leads to the drop-down window and mode 0 to the choice window. FTyped is tested first, so
// an action is not created for IsSpecialBrowse until the user has typed.
int TSelectEditDst::GetChoiceMode() { return FTyped && !IsSpecialBrowse() ? 1 : 0; }

// --- showing and reading the value
// ----------------------------------------------------------------

QString TSelectEditDst::GetControlText() {
  // An id whose row could not be found is given back as it came, so reading the field does not
  // lose it.
  return FSelectedRow ? QString::number(FSelectedRow->GetRowId()) : FUnresolvedId;
}

void TSelectEditDst::SetControlText(const QString& text) {
  // SetSelectedRow and SetText on the value can lead back here; while the flag is up such a call
  // is ignored, as the selection is already being set.
  if (FSettingRow) return;
  TDataDstAbs* value = GetValue();
  TTableRowDstAbs* row = nullptr;
  if (!text.isEmpty() && value) {
    // A TIDFKData is asked just for its cached row, so a filled value can end up here without a
    // row and is then shown by its unresolved id.
    auto* reference = dynamic_cast<TIDFKData*>(value);
    row = reference ? reference->GetRelatedRowCached() : value->GetRelatedRow();
  }
  if (row || !value || text.isEmpty()) {
    SetSelectedRow(row);
  } else {
    // Showing a value never changes it: an id whose row is not at hand (not read yet, or out of
    // the user's reach) stays, shown as the grid shows it.
    FSelectedRow = nullptr;
    FUnresolvedId = value->GetText();
    ShowText(GetDisplayText());
    if (FEdit) FShownText = FEdit->text();
  }
  // The previous value's row is looked up once and its caption is left in place; FPreviousLooked
  // turns later calls away.
  if (FPreviousEdit && PreviousValueMode() == TShowPreviousValue::spPrevious && value &&
      !FPreviousLooked) {
    FPreviousLooked = true;
    TDataDstAbs* before = value->GetBeforeValue();
    FPreviousRow = before ? before->GetRelatedRow() : nullptr;
    TDataDefinition* definition = before ? before->GetDefinition() : nullptr;
    FPreviousEdit->setText(
        FPreviousRow
            ? FPreviousRow->GetCaption(definition ? definition->FieldRelationToShow : QString())
            : QString());
  }
}

void TSelectEditDst::SetSelectedRow(TTableRowDstAbs* row) {
  // With neither a control nor a row, only the pointer is dropped and the value stays untouched.
  if (!FEdit && !row) {
    FSelectedRow = nullptr;
    return;
  }
  // The value is written just when the row differs. Passing the present row again only restores
  // its caption, which ValueChanged uses after a search without a pick. This also holds for an
  // unresolved id: the row is null both times, so the id survives.
  if (row != FSelectedRow) {
    FSelectedRow = row;
    FUnresolvedId.clear();
    if (TDataDstAbs* value = GetValue()) {
      FSettingRow = true;
      // The destructor lowers the flag even if SetText throws; a flag left up would make
      // SetControlText ignore later values.
      struct TDone {
        bool& flag;
        ~TDone() { flag = false; }
      } done{FSettingRow};
      value->SetText(row ? QString::number(row->GetRowId()) : QString());
      if (auto* reference = dynamic_cast<TIDFKData*>(value)) reference->SetRelatedRow(row);
    }
  }
  // Must come before the text is shown: TRowListEdit fills its list of rows here, and its
  // GetDisplayText builds the caption from that list.
  AfterRowSelected();
  ShowText(GetDisplayText());
  // Read back from the edit, since QLineEdit may alter what it is given, for example cut it to its
  // maximum length. Comparing with the unaltered caption would then look like typing.
  if (FEdit) FShownText = FEdit->text();
}

void TSelectEditDst::ShowText(const QString& text) {
  // QLineEdit's setText moves the caret to the end and drops the selection, so an equal text is
  // left alone.
  if (FEdit && FEdit->text() != text) FEdit->setText(text);
}

QString TSelectEditDst::GetDisplayText() {
  if (!FSelectedRow)
    return !FUnresolvedId.isEmpty() && GetValue() ? GetValue()->GetDisplayTextPlain() : QString();
  return FSelectedRow->GetCaption(GetDefinition() ? GetDefinition()->FieldRelationToShow
                                                  : QString());
}

void TSelectEditDst::EditChange() {
  if (OnTextChange) OnTextChange(this);
}

// --- keys, button and leaving
// ---------------------------------------------------------------------

void TSelectEditDst::EditKeyUp(Word key, TShiftState) {
  // Only the release of the key pressed last counts. With A down, B down, A up, B up, the release
  // of A is ignored and that of B acts once on "ab". A key pressed in another control and released
  // here does nothing unless its code matches.
  if (key != FKeyDownCode || key == 0) return;
  FKeyDownCode = 0;
  // Set before the mode is asked, as the base GetChoiceMode depends on it: the first key already
  // moves an ordinary lookup from mode 0 to mode 1.
  FTyped = true;
  const int mode = GetChoiceMode();
  const QString text = FEdit ? FEdit->text() : QString();
  const bool opening = key == VK_RETURN || ((key == VK_UP || key == VK_DOWN) && FArrowsOpen);
  // A search needs two characters: "a" starts none, "ab" does if the option allows it.
  const bool searchable = text.size() >= 2 && AllowsTypeAheadSearch(ReferencedOptionId());
  if (mode == 1) {
    // The mark is taken and cleared whatever the key, so one edit is not handled again at a later
    // key-up.
    const bool edited = std::exchange(FEditedSinceKeyUp, false);
    if (IsQuietKey(key)) {
      if (edited) RefilterShownList();
      return;
    }
    // With "ab" typed, a letter searches while Enter opens the list. A text that cannot be
    // searched opens nothing new, but an edit still updates a list already shown.
    if (searchable && key != VK_RETURN && key != VK_UP && key != VK_DOWN)
      OpenSearch();
    else if (opening)
      OpenChoice();
    else if (edited)
      RefilterShownList();
  } else if (mode == 4) {
    // Here the up and down arrows open the list without FArrowsOpen.
    if (IsQuietKey(key)) return;
    if (key == VK_RETURN || key == VK_UP || key == VK_DOWN)
      OpenChoice();
    else if (searchable)
      OpenSearch();
  } else if (opening) {
    // In the other modes only the opening keys act: a text the user changed is searched for, an
    // unchanged caption opens the list for browsing.
    if (text != FShownText)
      OpenSearch();
    else
      OpenChoice();
  }
}

void TSelectEditDst::EditEdited() {
  // While a key is held the edit is just marked, and EditKeyUp handles it on release.
  FEditedSinceKeyUp = true;
  // A cut or paste by the mouse has no key-up to wait for.
  if (FKeyDownCode == 0 && GetChoiceMode() == 1) {
    // Cleared because the edit is handled at once; otherwise the next key-up would filter for it a
    // second time.
    FEditedSinceKeyUp = false;
    RefilterShownList();
  }
}

void TSelectEditDst::RefilterShownList() {
  // Updates a list that is already open and does not open one.
  if (!FDropDownWindow || !FDropDownWindow->IsShown() || !FEdit) return;
  const QString text = FEdit->text();
  if (text.size() >= 2 && AllowsTypeAheadSearch(ReferencedOptionId())) {
    OpenSearch();
    return;
  }
  // Too short a text searches for nothing: the list shows all its rows again rather than the
  // matches of a text the field no longer holds.
  if (!KeepSearchText) FDropDownWindow->SetSearchText(QString());
}

void TSelectEditDst::SelectClick() {
  if (TPortSender* link = GetMainPortSender())
    link->LogCommunication(QStringLiteral("SelectClick"), true);
  // Swallows a single click and lowers the flag, so the next one works again.
  if (FSkipNextClick) {
    FSkipNextClick = false;
    return;
  }
  // Puts an ordinary lookup back into mode 0, so the button opens the choice window and not the
  // drop-down used while typing.
  FTyped = false;
  if (FDropDownWindow) FDropDownWindow->Hide();
  OpenChoice();
  // The edit is tested again because the choice has run in between. With button style 1 the lookup
  // returns to its typing mode; a definition field is left out.
  if (GetDefinition() && !GetDefinition()->DefinitionField && FEdit && FEdit->parentWidget() &&
      FEdit->ButtonStyle() == 1)
    FTyped = true;
}

void TSelectEditDst::ValueChanged() {
  FSearchOnExit = false;
  if (!FEdit || !FDecorator || FOutside) return;
  const QString text = FEdit->text();
  // Three cases: a changed text is searched for, an unchanged caption needs nothing, and an
  // emptied field drops the selection.
  if (!text.isEmpty() && text != FShownText) {
    // Only this search takes a single match unasked: one typed after it, back in the field,
    // would take the row its first letters leave and show its name before the later ones.
    FSearchOnExit = true;
    auto done = qScopeGuard([this] { FSearchOnExit = false; });
    // A search without a pick restores what was shown.
    if (!OpenSearch()) SetSelectedRow(FSelectedRow);
  } else if (text.isEmpty()) {
    // Clearing both the row and the unresolved id makes GetControlText return an empty text. While
    // the drop-down is shown the selection is kept, as a row may still be picked from it.
    if (!FDropDownWindow || !FDropDownWindow->IsShown()) {
      FSelectedRow = nullptr;
      FUnresolvedId.clear();
    }
  }
}

// --- the windows
// ----------------------------------------------------------------------------------

ILookupWindow* TSelectEditDst::WindowOfMode(int mode) {
  if (mode == 1 || mode == 2) return GetDropDownWindow(FDecorator ? FDecorator->window() : nullptr);
  return GetChoiceWindow();
}

ILookupWindow* TSelectEditDst::GetChoiceWindow() {
  // The window is made at the first need and then reused. A named lookup action that cannot be
  // found ends in a message; the related option is not tried instead. After a failure nothing is
  // stored, so the next opening tries again.
  if (FChoiceWindow) return FChoiceWindow.get();
  TDataDefinition* definition = GetDefinition();
  std::unique_ptr<ILookupAction> action;
  if (definition && definition->LookupActionId != 0) {
    TSysActionDst* row =
        Descriptor() ? Descriptor()->GetSysAction(definition->LookupActionId) : nullptr;
    if (!row) {
      ReportConfiguration(QStringLiteral("Nie znaleziono akcji o id = ") +
                          QString::number(definition->LookupActionId));
      return nullptr;
    }
    action = Service<ILookupActions>().CreateAction(row, false, Context);
  } else if (ReferencedOptionId() != 0) {
    action =
        Service<ILookupActions>().CreateOptionBrowseAction(ReferencedOptionId(), false, Context);
  } else {
    ReportConfiguration(
        QStringLiteral("Nie podano akcji, ani opcji do relacji - sprawdź definicję pola"));
    return nullptr;
  }
  if (!action) {
    ReportConfiguration(QStringLiteral("Błędna akcja do relacji - Sprawdź definicję pola"));
    return nullptr;
  }
  // The window reads its rows as it is made: the saved settings' condition must stand first.
  SetPendingCondition();
  FChoiceWindow = action->CreateLookupForm(FMultiRow ? 4 : 0, nullptr);
  // The action is kept beside the window it made and not destroyed at the end of this method.
  FChoiceAction = std::move(action);
  return FChoiceWindow.get();
}

ILookupWindow* TSelectEditDst::GetDropDownWindow(QWidget* panel) {
  // A read-only lookup gets no new drop-down, only one made earlier, so callers must expect null.
  // The panel matters just for the call that creates the window.
  if (FDropDownWindow || ReadOnly()) return FDropDownWindow.get();
  TDataDefinition* definition = GetDefinition();
  std::unique_ptr<ILookupAction> action;
  if (definition && definition->LookupActionId != 0) {
    TSysActionDst* row =
        Descriptor() ? Descriptor()->GetSysAction(definition->LookupActionId) : nullptr;
    if (!row) return nullptr;
    action = Service<ILookupActions>().CreateAction(row, true, Context);
  } else if (RelatedOption(definition) != 0) {
    action = Service<ILookupActions>().CreateOptionBrowseAction(RelatedOption(definition), true,
                                                                Context);
  } else {
    ShowInfo(QStringLiteral("Nie podano akcji, ani opcji do relacji - sprawdź definicję pola"));
    return nullptr;
  }
  if (!action) return nullptr;
  SetPendingCondition();
  FDropDownWindow = action->CreateLookupForm(GetChoiceMode(), panel);
  FDropDownAction = std::move(action);
  return FDropDownWindow.get();
}

bool TSelectEditDst::OpenSearch() {
  const int mode = GetChoiceMode();
  ILookupWindow* window = WindowOfMode(mode);
  if (!window || !FDecorator || !FDecorator->parentWidget()) return false;
  // The anchor is in screen coordinates and covers the whole decorator, not just the edit inside
  // it.
  window->SetAnchorRect(QRect(FDecorator->mapToGlobal(QPoint(0, 0)), FDecorator->size()));
  // Set at each search because the window is reused: a true left from leaving the field would
  // otherwise let a search made while typing take a single match.
  window->SetAutoChoose(FSearchOnExit);
  if (!KeepSearchText) window->SetSearchText(FEdit ? FEdit->text() : QString());
  // A search made as the field is left must not pull the focus back: the key that left it
  // would have moved nothing and the next key would land here.
  if ((mode == 1 || mode == 2) && !FSearchOnExit) FocusControl();
  SetPendingCondition();
  return RunChoice(window, true);
}

bool TSelectEditDst::OpenChoice() {
  const int mode = GetChoiceMode();
  ILookupWindow* window = WindowOfMode(mode);
  if (!window || !FDecorator) return false;
  // Without a parent there is no useful position on the screen, so a fixed 500 by 500 rectangle at
  // the origin is used.
  window->SetAnchorRect(FDecorator->parentWidget()
                            ? QRect(FDecorator->mapToGlobal(QPoint(0, 0)), FDecorator->size())
                            : QRect(0, 0, 500, 500));
  const QString text = FOutside || !FEdit ? QString() : FEdit->text();
  // A caption the user has not changed is not a search. With "Box" shown and untouched the search
  // text is empty and the list is not narrowed; after typing "Bo" it is "Bo".
  if (!KeepSearchText) window->SetSearchText(text != FShownText ? text : QString());
  if (FEdit) FEdit->setText(text);
  if (FSelectedRow) window->MoveToRowId(FSelectedRow->GetRowId());
  if (mode != 1 && mode != 2) window->SetOrdinaryForm();
  const bool definitionField = GetDefinition() && GetDefinition()->DefinitionField;
  if (definitionField) ClearFormActiveControl(FDecorator);
  SetPendingCondition();
  const bool taken = RunChoice(window, false);
  if (!definitionField && FEdit && FEdit->parentWidget())
    FEdit->setCursorPosition(FEdit->text().size());
  return taken;
}

bool TSelectEditDst::RunChoice(ILookupWindow* window, bool bySearch) {
  if (ReadOnly()) {
    // A read-only lookup lets the user browse and takes nothing.
    window->ChooseRowAuto();
    return false;
  }
  // Set before the window is run. The column stays for several rows.
  if ((ConditionId != 0 || NoSelectionColumn) && !FMultiRow) window->SetHideSelectionColumn(true);
  TTableRowDstAbs* row = bySearch ? window->ChooseRowAuto() : window->ChooseRow();
  if (!row) return false;
  TakeResultRow(window, row);
  return true;
}

// An action may name a result field; the picked row then only carries a pointer to the row wanted.
// If row 12 is picked and that field holds 40, row 40 of the field's related option is selected
// and the value gets 40. Without a result field the picked row itself is taken.
bool TSelectEditDst::TakeResultRow(ILookupWindow* window, TTableRowDstAbs* row) {
  TSysActionDst* action = window ? window->GetSysAction() : nullptr;
  const QString resultField = action ? action->GetResultFieldName() : QString();
  if (resultField.isEmpty()) {
    SetSelectedRow(row);
    return true;
  }
  TDataDstAbs* pointer = row->FindValue(resultField);
  if (!pointer) {
    // Only an administrator is told of a wrong field name; for others the selection just stays as
    // it was.
    if (Service<IAdminRole>().IsAdmin())
      ShowInfo(QStringLiteral("Nieprawidłowa nazwa pola w akcji ") + action->GetName() +
               QStringLiteral(" pole ") + resultField);
    return false;
  }
  TDataDefinition* definition = pointer->GetDefinition();
  const qint64 option = definition ? definition->RelatedOptionId : 0;
  TTableRowDstAbs* target = nullptr;
  // The layout's own cache is asked first and the descriptor only if the row is not there. If
  // neither has it, the selection does not change.
  if (TCacheLayoutTableAbs* cache = pointer->GetLayoutCache())
    target = cache->GetRow(pointer->GetInt64(), option);
  if (!target && Descriptor()) target = Descriptor()->GetRow(pointer->GetInt64(), option);
  if (!target) return false;
  SetSelectedRow(target);
  return true;
}

// Takes a row handed over directly instead of returned to RunChoice. The drop-down is hidden even
// when the row is null; after a pick the focus moves on unless Stay is set.
void TSelectEditDst::TakeChosenRow(TTableRowDstAbs* row) {
  if (FDropDownWindow) FDropDownWindow->Hide();
  if (!row) return;
  if (FDropDownWindow && FDropDownWindow->GetSysAction() &&
      !FDropDownWindow->GetSysAction()->GetResultFieldName().isEmpty()) {
    TakeResultRow(FDropDownWindow.get(), row);
  } else if (GetDefinition() && GetDefinition()->DefinitionField) {
    // The form is shaped again by the row: nothing more happens in this field.
    TWaitScope wait;
    SetSelectedRow(row);
    return;
  } else {
    SetSelectedRow(row);
  }
  if (FEdit) FEdit->setCursorPosition(FEdit->text().size());
  if (!Stay) FocusNextControl();
}

// Searches through the choice window, which is created if need be. An id that is not found leaves
// the selection alone; SelectFirstRow does the same for an empty list.
void TSelectEditDst::SelectRowById(qint64 id) {
  ILookupWindow* window = GetChoiceWindow();
  if (!window) return;
  if (TTableRowDstAbs* row = window->FindRow(id)) SetSelectedRow(row);
}

void TSelectEditDst::SelectFirstRow() {
  ILookupWindow* window = GetChoiceWindow();
  if (!window) return;
  if (TTableRowDstAbs* row = window->FirstRow()) SetSelectedRow(row);
}

void TSelectEditDst::RefreshChoiceData() {
  ILookupWindow* window = GetChoiceWindow();
  if (!window) return;
  // The reload frees the rows read before: the selected one is found again among the new.
  const qint64 selected = FSelectedRow ? FSelectedRow->GetRowId() : 0;
  FSelectedRow = nullptr;
  SetPendingCondition();
  window->Reload();
  // Assigned directly, since the id is the same: SetSelectedRow would see a new pointer and write
  // the value again. If the row is gone, the selection stays null.
  if (selected != 0) FSelectedRow = window->FindRow(selected);
}

void TSelectEditDst::AttachConditionValue(TPObject* object) {
  auto* value = dynamic_cast<TDataDstAbs*>(object);
  TDataDefinition* definition = value ? value->GetDefinition() : nullptr;
  if (!definition || !definition->Domain) {
    TEditComponentAbs::AttachConditionValue(object);
    return;
  }
  // The definition is changed before the component is requested, because the component is built
  // from it and must come out as a lookup over this constant list.
  definition->ConstListId = ConditionListId;
  definition->RelatedOptionId = ConstItemsOptionId;
  definition->LookupOptionId = ConstItemsOptionId;
  auto* component = dynamic_cast<TEditComponentAbs*>(
      definition->Domain->GetComponentEdit(definition, nullptr, 0));
  if (!component) return;
  // The earlier component is removed only once the new one exists, so a failure above leaves the
  // old one in use.
  if (FConditionComponent) delete FConditionComponent->GetPlaceable();
  FConditionComponent = component;
  component->SetWidth(100);
  // The default goes in before SetValue, so the component shows it at once; a value already filled
  // is kept.
  if (value->IsEmpty()) value->SetText(QString::number(DefaultConditionItem));
  component->SetValue(value);
  SetSideComponent(component);
}

// --- constant lists -----------------------------------------------------------------------------

TTableRowDstAbs* TSelectConstList::ListRow() const {
  TDataDefinition* definition = GetDefinition();
  if (!definition || definition->ConstListId == 0 || !Descriptor()) return nullptr;
  return Descriptor()->GetRow(definition->ConstListId, ConstListOptionId);
}

// Unlike the base, the mode does not depend on typing: the button also opens the drop-down, unless
// the list is marked as a standard dictionary. A missing list row or field counts as not marked.
int TSelectConstList::GetChoiceMode() {
  TTableRowDstAbs* list = ListRow();
  if (!list) return 1;
  TDataDstAbs* standard = list->FindValue(QStringLiteral("standard_dictionary"));
  return standard && standard->GetBoolean() ? 0 : 1;
}

ILookupWindow* TSelectConstList::GetDropDownWindow(QWidget* panel) {
  if (FDropDownWindow || ReadOnly()) return FDropDownWindow.get();
  TDataDefinition* definition = GetDefinition();
  if (!definition || definition->ConstListId == 0) {
    ShowInfo(QStringLiteral("Nie wskazano nagłówka do typu stałej."));
    return nullptr;
  }
  TSysActionDst* row = Descriptor() && definition->LookupActionId != 0
                           ? Descriptor()->GetSysAction(definition->LookupActionId)
                           : nullptr;
  // A server without the constant lists' lookup action still lists the items: over their
  // option, as a reference field without an action does.
  auto action =
      row ? Service<ILookupActions>().CreateAction(row, true, Context)
          : Service<ILookupActions>().CreateOptionBrowseAction(ConstItemsOptionId, true, Context);
  if (!action) return nullptr;
  FDropDownWindow = action->CreateLookupForm(GetChoiceMode(), panel);
  FDropDownAction = std::move(action);
  // The filter is set once, as the window is made, and holds for the list id of that moment.
  if (FDropDownWindow) FDropDownWindow->FilterConstList(definition->ConstListId, QString());
  return FDropDownWindow.get();
}

ILookupWindow* TSelectConstList::GetChoiceWindow() {
  if (FChoiceWindow) return FChoiceWindow.get();
  TDataDefinition* definition = GetDefinition();
  TTableRowDstAbs* list = ListRow();
  if (!definition || definition->ConstListId == 0 || !list) {
    ShowInfo(QStringLiteral("Nie wskazano nagłówka do typu stałej."));
    return nullptr;
  }
  std::unique_ptr<ILookupAction> action;
  TDataDstAbs* named = list->FindValue(QStringLiteral("id_sys_action"));
  const qint64 actionId = named ? named->GetInt64() : 0;
  // The list's own action comes first; without one, a constant list action is made that follows
  // the "editable" field. If neither yields an action, as with an unknown action id, the items are
  // browsed through their option.
  if (actionId != 0) {
    if (TSysActionDst* row = Descriptor() ? Descriptor()->GetSysAction(actionId) : nullptr)
      action = Service<ILookupActions>().CreateAction(row, false, Context);
  } else {
    TDataDstAbs* editable = list->FindValue(QStringLiteral("editable"));
    action = Service<ILookupActions>().CreateConstListAction(editable && editable->GetBoolean(),
                                                             Context);
  }
  if (!action)
    action = Service<ILookupActions>().CreateOptionBrowseAction(ConstItemsOptionId, false, Context);
  if (!action) return nullptr;
  // Checked before the window is made, so without the right nothing is stored and the next opening
  // checks again.
  if (!action->HasRight()) {
    ShowInfo(QStringLiteral("Brak dostępu do opcji."));
    return nullptr;
  }
  FChoiceWindow = action->CreateLookupForm(0, nullptr);
  FChoiceAction = std::move(action);
  TDataDstAbs* caption = list->FindValue(QStringLiteral("caption"));
  if (FChoiceWindow)
    FChoiceWindow->FilterConstList(definition->ConstListId,
                                   caption ? caption->GetText() : QString());
  return FChoiceWindow.get();
}

// --- free rows ----------------------------------------------------------------------------------

ILookupWindow* TFreeRowEdit::GetChoiceWindow() {
  auto* value = dynamic_cast<TFreeRowData*>(GetValue());
  const qint64 option = value ? value->GetTargetOptionId() : 0;
  if (option == 0) {
    ShowInfo(QStringLiteral("Wybierz najpierw opcję."));
    return nullptr;
  }
  // The option may have changed since the last opening: a new window each time.
  FChoiceWindow.reset();
  // The old window is already gone at this point, so it does not outlive the action replaced here.
  // If no action is made, both members are empty.
  FChoiceAction = Service<ILookupActions>().CreateOptionBrowseAction(option, false, Context);
  if (!FChoiceAction) return nullptr;
  FChoiceWindow = FChoiceAction->CreateLookupForm(0, nullptr);
  return FChoiceWindow.get();
}

// --- several rows -------------------------------------------------------------------------------

TRowListEdit::TRowListEdit(TDataDefinition* definition) : TSelectEditDst(definition) {
  // Makes GetChoiceWindow ask for a form of mode 4; the result of GetChoiceMode is not affected.
  FMultiRow = true;
}

QString TRowListEdit::GetControlText() {
  // Rows 3 and 7 give "[3,7]", while no rows give an empty text and not "[]".
  if (FChosen.isEmpty()) return QString();
  QStringList ids;
  for (TTableRowDstAbs* row : FChosen) ids << QString::number(row->GetRowId());
  return u'[' + ids.join(u',') + u']';
}

// The rows come from the value's ids; a list value has no single referenced row.
void TRowListEdit::SetControlText(const QString&) {
  // StoreChosen raises this flag while it clears and refills the value. Reading the value at that
  // moment would replace FChosen with a half-written list.
  if (FSettingRow) return;
  FChosen.clear();
  if (auto* list = dynamic_cast<TIdFkListData*>(GetValue()))
    for (int i = 0; i < list->GetCount(); ++i)
      if (TIDFKData* item = list->GetItemValue(i))
        if (TTableRowDstAbs* row = item->GetRelatedRow()) FChosen.append(row);
  ShowChosen();
}

QString TRowListEdit::GetDisplayText() {
  // This getter also changes state: a single row updates FShownText, and two or more set
  // KeepSearchText, so that the placeholder does not reach the window as a search text.
  if (FChosen.isEmpty()) return QString();
  if (FChosen.size() == 1) {
    FShownText = FChosen.first()->GetCaption(GetDefinition() ? GetDefinition()->FieldRelationToShow
                                                             : QString());
    return FShownText;
  }
  // The placeholder is never searched for.
  KeepSearchText = true;
  return QStringLiteral("(Wiele pozycji...)");
}

void TRowListEdit::ShowChosen() {
  // FShownText is set to the same text as the edit, so ValueChanged does not take the placeholder
  // for something typed.
  const QString text = GetDisplayText();
  if (Edit()) {
    Edit()->setText(text);
    FShownText = text;
  }
}

void TRowListEdit::SetValue(TDataDstAbs* value) {
  TEditComponentAbs::SetValue(value);
  // The text passed is ignored; the call makes FChosen be read from the new value.
  SetControlText(QString());
}

bool TRowListEdit::RunChoice(ILookupWindow* window, bool) {
  if (ReadOnly()) {
    window->ChooseRowAuto();
    return false;
  }
  QList<TTableRowDstAbs*> chosen;
  // The present rows go in and the new ones come back in a separate list, so a cancelled choice
  // leaves FChosen as it was.
  if (!window->ChooseRows(FChosen, chosen)) return false;
  FChosen = chosen;
  // Lowered before ShowChosen, which raises it again when several rows are chosen.
  KeepSearchText = false;
  ShowChosen();
  StoreChosen();
  if (Edit()) Edit()->setCursorPosition(Edit()->text().size());
  return !FChosen.isEmpty();
}

void TRowListEdit::ValueChanged() {
  TSelectEditDst::ValueChanged();
  // A text that is not empty has been dealt with by the base. An emptied field means no rows, so
  // the list is cleared and stored.
  if (!Edit() || !Edit()->text().isEmpty()) return;
  FShownText.clear();
  FChosen.clear();
  KeepSearchText = false;
  StoreChosen();
}

void TRowListEdit::AfterRowSelected() {
  // Acts just for a row selected after typing; the single row then replaces the whole former list.
  if (!FTyped || !GetSelectedRow()) return;
  FChosen = {GetSelectedRow()};
  // The value stays a list: the one row taken by typing.
  StoreChosen();
}

void TRowListEdit::StoreChosen() {
  // The former state is restored at the end, not simply false, so a call made while the flag is
  // already up does not lower it for the caller.
  const bool setting = FSettingRow;
  FSettingRow = true;
  struct TDone {
    bool& flag;
    bool before;
    ~TDone() { flag = before; }
  } done{FSettingRow, setting};
  auto* list = dynamic_cast<TIdFkListData*>(GetValue());
  if (!list) {
    // A value that is not a list receives the ids as one text, such as "[3,7]".
    if (GetValue()) GetValue()->SetText(GetControlText());
    return;
  }
  // The ids are cleared and added in the order of FChosen, so item i belongs to row i and can be
  // given that row directly.
  list->ClearIds();
  for (int i = 0; i < FChosen.size(); ++i) {
    list->AddId(FChosen[i]->GetRowId());
    if (TIDFKData* item = list->GetItemValue(i)) item->SetRelatedRow(FChosen[i]);
  }
}
