/*
 * Builds and runs the edit windows: a title bar, a client panel filled by a layout, and a button
 * bar packed from three groups of controls. A window is made either from a stored form row or from
 * given definitions: the definitions feed an edit buffer, the buffer feeds the layout, and the
 * size the layout needs then sets the window's size. EditBuffer and Layout are plain pointers that
 * the base classes work through, while OwnedBuffer and OwnedLayout hold the lifetime; the
 * definitions must outlive the buffer that points to them. Confirm validates the buffer and turns
 * the outcome into a modal result, which the close query may still refuse. After an Ok the static
 * helpers take the buffer, or JSON made from it, out of the window before it is destroyed.
 */
#include "forms/FormEdit.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <algorithm>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/FieldDst.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/WorkContext.h"
#include "editing/EditBuffer.h"
#include "editing/ParserTextVariable.h"
#include "forms/ActionButtons.h"
#include "forms/EditComponentAbs.h"
#include "forms/LayoutEdit.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PStdControls.h"
#include "ui/Panels.h"
#include "ui/UITheme.h"

namespace {

// GetFrameHeight adds these two, 44 + 41 = 85, and resizeEvent takes the same two off the client
// panel. Sizes passed between window and layout rely on both sums staying equal.
constexpr int TitleBarHeight = 44;
constexpr int ButtonBarHeight = 41;

void StyleTitle(TPLabel* label, int points) {
  QFont font = label->font();
  font.setBold(true);
  font.setPointSize(points);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText,
                   ColorToQColor(TUIThemeFactory::GetTheme()->GetTitleFontColor()));
  label->setPalette(palette);
  // The label lies on the gradient of the title bar, so it must not paint a background of its own.
  label->setAttribute(Qt::WA_TranslucentBackground);
}

}  // namespace

// --- button bars -------------------------------------------------------------------------------

void TControlsLayout::AddControl(const TControlDataProxy& proxy) {
  // Groups 2 and 4 share the centre list. A control with another group number enters no list, so
  // ArrangeControls leaves it where it is.
  switch (proxy.Group) {
    case 1:
      FLeft.push_back(proxy);
      break;
    case 3:
      FRight.push_back(proxy);
      break;
    case 2:
    case 4:
      FCentre.push_back(proxy);
      break;
    default:
      break;
  }
}

void TControlsLayout::AddControlEx(QWidget* control, quint8 group, quint8 verticalAlignment,
                                   int left, int top, int right, int bottom) {
  TControlDataProxy proxy;
  proxy.Control = control;
  proxy.Group = group;
  proxy.VerticalAlignment = verticalAlignment;
  proxy.Margins = TMargins{left, top, right, bottom};
  AddControl(proxy);
}

void TControlsLayout::Clear() {
  FLeft.clear();
  FRight.clear();
  FCentre.clear();
}

// Moves the control vertically and keeps its x, which the caller has already set. With alignment
// 1, a 25 pixel button with a top margin of 2 in a 41 pixel bar lands at (41 - 25) / 2 + 2 = 10.
// An unknown alignment puts it at 0.
void TControlsLayout::PlaceVertically(const TControlDataProxy& proxy, int panelHeight) {
  QWidget* control = proxy.Control;
  int top = 0;
  switch (proxy.VerticalAlignment) {
    case 0:
      top = proxy.Margins.Top;
      break;
    case 1:
      top = (panelHeight - control->height()) / 2 + proxy.Margins.Top;
      break;
    case 2:
      top = panelHeight - control->height() - proxy.Margins.Bottom;
      break;
    default:
      break;
  }
  control->move(control->x(), top);
}

// Packs the left group from the left edge and the right group from the right edge, then puts the
// centre group in what remains. The variables left and right hold the width already used on each
// side, so the centre must come last.
void TControlsLayout::ArrangeControls(QWidget* panel) {
  int left = 0, right = 0;
  auto packLeft = [&](std::vector<TControlDataProxy>& group, int previousRight) {
    for (const TControlDataProxy& proxy : group) {
      if (!proxy.Control) continue;
      // Neighbouring margins overlap instead of adding up: a right margin of 5 followed by a left
      // margin of 8 gives a gap of 8. Two zero margins give DefaultSpacing, so a zero margin does
      // not make controls touch.
      int spacing = std::max(proxy.Margins.Left, previousRight);
      if (spacing == 0) spacing = DefaultSpacing;
      left += spacing;
      proxy.Control->move(left, proxy.Control->y());
      left += proxy.Control->width();
      previousRight = proxy.Margins.Right;
      PlaceVertically(proxy, panel->height());
    }
    return previousRight;
  };
  // The right margin of the last left control is carried over, so the first centre control
  // overlaps margins with it as a neighbour in one group would.
  const int lastRight = packLeft(FLeft, 0);
  int previousLeft = 0;
  // The mirror of packLeft: the roles of the margins swap, and the control added first ends up
  // nearest the right edge.
  for (const TControlDataProxy& proxy : FRight) {
    if (!proxy.Control) continue;
    int spacing = std::max(proxy.Margins.Right, previousLeft);
    if (spacing == 0) spacing = DefaultSpacing;
    right += spacing;
    proxy.Control->move(panel->width() - right - proxy.Control->width(), proxy.Control->y());
    right += proxy.Control->width();
    previousLeft = proxy.Margins.Left;
    PlaceVertically(proxy, panel->height());
  }
  if (FCentre.empty()) return;
  if (!CentreSpread) {
    // The centre group is first packed straight after the left one, which moves left past it, and
    // is then shifted by half of the free space. In a 400 pixel panel with left at 220 and right
    // at 80, the shift is (400 - 80 - 220) / 2 = 50.
    const int start = left;
    packLeft(FCentre, lastRight);
    const int shift = (panel->width() - right - left) / 2;
    for (const TControlDataProxy& proxy : FCentre)
      if (proxy.Control) proxy.Control->move(proxy.Control->x() + shift, proxy.Control->y());
    Q_UNUSED(start);
    return;
  }
  int widths = 0;
  for (const TControlDataProxy& proxy : FCentre)
    if (proxy.Control) widths += proxy.Control->width();
  // Spreads the controls with equal gaps, counting one before the first and one after the last. In
  // a 400 pixel panel with 100 used on each side and two controls of 40, the gap is (400 - 200 -
  // 80) / 3 = 40, so they start at 140 and 220.
  const int gap = (panel->width() - left - right - widths) / (static_cast<int>(FCentre.size()) + 1);
  int x = left;
  for (const TControlDataProxy& proxy : FCentre) {
    if (!proxy.Control) continue;
    x += gap;
    proxy.Control->move(x, proxy.Control->y());
    x += proxy.Control->width();
    PlaceVertically(proxy, panel->height());
  }
}

// --- the frame ---------------------------------------------------------------------------------

TBasicFormEditAbs::TBasicFormEditAbs(TPComponent* owner) : TFormDst(owner) {
  EnterMovesFocus = true;
}

TBasicFormEditAbs::~TBasicFormEditAbs() {
  // The components let go of the buffer's values before either goes.
  if (EditBuffer) EditBuffer->ReleaseComponents();
}

bool TBasicFormEditAbs::IsReadOnly() const {
  // Either the layout or the buffer can make the window read-only; with neither set it counts as
  // editable. The answer can change while the window is being built, so ask for it when it is
  // needed.
  return (Layout && Layout->ReadOnly) || (EditBuffer && EditBuffer->ReadOnly);
}

void TBasicFormEditAbs::ApplyThemeOverride(TFormEditThemeOverride* theme) {
  if (theme && !theme->Caption.isEmpty()) setWindowTitle(theme->Caption);
}

TBasicFormEdit::TBasicFormEdit(TPComponent* owner) : TBasicFormEditAbs(owner) {}

// The children are made here and not in the constructor because FillButtonBar has to reach the
// derived class, which a virtual call from a base constructor does not do.
void TBasicFormEdit::AfterConstruction() {
  TBasicFormEditAbs::AfterConstruction();
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  setSizeGripEnabled(true);
  FillWithColor(this, theme->GetEditWindowColor());
  FTitleBar = PNew<TGradientPanel>(nullptr);
  FTitleBar->setParent(this);
  FTitleBar->GradientTop = theme->GetTitleGradientTop();
  FTitleBar->GradientBottom = theme->GetTitleGradientBottom();
  FTitleBar->BandTop = theme->GetTitleBandColor();
  FTitleBar->BandBottom = theme->GetEditWindowColor();
  FTitleLabel = PNew<TPLabel>(nullptr);
  FTitleLabel->setParent(FTitleBar);
  StyleTitle(FTitleLabel, 15);
  FTitleLabel->move(0, 7);
  FTitleLabel->setText(QStringLiteral("Kontrahent"));
  FTitleLabel->adjustSize();
  FSubTitleLabel = PNew<TPLabel>(nullptr);
  FSubTitleLabel->setParent(FTitleBar);
  StyleTitle(FSubTitleLabel, 12);
  FSubTitleLabel->move(15, 10);
  FButtonBar = PNew<TPPanel>(nullptr);
  FButtonBar->setParent(this);
  FillWithColor(FButtonBar, theme->GetButtonBarColor());
  FClient = PNew<TPPanel>(nullptr);
  FClient->setParent(this);
  // The button bar must exist by now, since the buttons take it as their parent.
  FillButtonBar(FButtons);
  resize(400, 300);
  // Qt holds back the resize event of a hidden window until it is shown, so the first arrangement
  // is asked for directly. Each later resizeEvent repeats it with the bar's real width.
  FButtons.ArrangeControls(FButtonBar);
}

TBasicFormEdit::~TBasicFormEdit() = default;

int TBasicFormEdit::GetFrameHeight() const { return ButtonBarHeight + TitleBarHeight; }

QWidget* TBasicFormEdit::GetClientPanel() { return FClient; }

void TBasicFormEdit::AlignTitleLabels() {
  // Resizes come before the labels exist while the window is being made.
  if (!FTitleLabel || !FSubTitleLabel || !FClient) return;
  // The title keeps 10 pixels from the right edge: a 120 pixel label over a 400 pixel client
  // starts at 270. The position depends on the label's width, so adjustSize has to run before
  // this.
  FTitleLabel->move(FClient->width() - FTitleLabel->width() - 10, FTitleLabel->y());
  FSubTitleLabel->move(15, FSubTitleLabel->y());
}

void TBasicFormEdit::SetTitle(const QString& text) {
  FTitleLabel->setText(text);
  FTitleLabel->adjustSize();
  AlignTitleLabels();
}

QString TBasicFormEdit::GetTitle() const { return FTitleLabel->text(); }

void TBasicFormEdit::SetSubTitle(const QString& text) {
  FSubTitle = text;
  FSubTitleLabel->setText(text);
  FSubTitleLabel->adjustSize();
}

// Takes the size of the content without the frame. Content of 500 x 300 makes a window of 500 x
// 385, which also becomes its minimum; a saved size of 600 x 250 then opens it at 600 x 385, as
// each direction takes the larger value.
void TBasicFormEdit::SetContentSize(int width, int height) {
  // A minimum left from an earlier call would stop the window from shrinking to the new content.
  setMinimumSize(0, 0);
  resize(width, height + GetFrameHeight());
  setMinimumSize(size());
  if (!Layout) return;
  // The size the user saved starts the window larger; the least size stays the layout's.
  const QSize saved = Layout->SavedWindowClientSize(GetFrameHeight());
  resize(std::max(width, saved.width()), std::max(height, saved.height()) + GetFrameHeight());
}

void TBasicFormEdit::SetClientSize(int width, int height) {
  resize(width, height + GetFrameHeight());
}

void TBasicFormEdit::resizeEvent(QResizeEvent* event) {
  TBasicFormEditAbs::resizeEvent(event);
  if (!FTitleBar || !FButtonBar || !FClient) return;
  GuardEventHandler([this] {
    FTitleBar->setGeometry(0, 0, width() - 6, TitleBarHeight);
    FButtonBar->setGeometry(0, height() - ButtonBarHeight, width(), ButtonBarHeight);
    // The client panel gets its new size before the labels are aligned and the layout is resized,
    // because both work from its width. A window 385 high gives a client of 300 at y 44 and a
    // button bar at y 344.
    FClient->setGeometry(0, TitleBarHeight, width(), height() - TitleBarHeight - ButtonBarHeight);
    AlignTitleLabels();
    if (Layout) Layout->Resize(FClient->width(), FClient->height());
    FButtons.ArrangeControls(FButtonBar);
  });
}

void TBasicFormEdit::showEvent(QShowEvent* event) {
  TBasicFormEditAbs::showEvent(event);
  // The start-up focus is set once per showing, so a window that is hidden and shown again keeps
  // the focus where the user left it. ShowEditModal clears the flag, and a new modal run starts in
  // the first field again.
  if (FActivated) return;
  FActivated = true;
  GuardEventHandler([this] {
    // Without a window manager nobody else gives a new window the keyboard: Escape and the
    // shortcuts would go nowhere until the user clicked into it.
    activateWindow();
    if (!Layout) return;
    // Shown for editing (modally), the window starts in its first field; shown otherwise only a
    // new row's first empty field takes the focus.
    if (isModal())
      Layout->FocusFirstField();
    else
      Layout->FocusFirstEmptyOnNew();
  });
}

TModalResult TBasicFormEdit::ShowEditModal() {
  if (Layout) Layout->RegisterListeners(GetComponentEventSource());
  FActivated = false;
  // A destructor does the clean-up so that the layout's listeners are unregistered on each way out
  // of ShowModal, an exception included. It runs after the modal result has been obtained.
  struct TAfter {
    TBasicFormEdit* form;
    ~TAfter() {
      if (!form->Layout) return;
      form->Layout->UnregisterListeners();
      form->Layout->ClearRelations();
    }
  } after{this};
  return ShowModal();
}

// Decides by the result being given. Running transfers hold the window open whatever the result,
// Ok included. After that just Cancel and Abort can be refused or questioned, and those only with
// AskOnCancel set; a read-only window has nothing to lose and closes without a question.
bool TBasicFormEdit::CloseQuery() {
  if (HasRunningTransfers()) {
    ShowWarning(QStringLiteral(
        "W aplikacji trwają niezakończone operacje, nie można w tym momencie zamknąć tego "
        "okna.<br> Spróbuj ponownie za chwilę.<br><br><br>Przerwanie operacji jest możliwe w "
        "oknie zawierającym skan dokumentu po naciśnięciu przycisku \"PRZERWIJ\"."));
    return false;
  }
  // SetModalResult stores the result before it calls this query, which is why it can be read here,
  // and puts it back to 0 when the answer is false.
  const int result = ModalResult();
  if (!AskOnCancel ||
      (result != ModalCode(TModalResult::Cancel) && result != ModalCode(TModalResult::Abort)))
    return true;
  if (!IsCancelAllowed()) {
    ShowWarning(
        QStringLiteral("Istnieją zmiany dokumentu które uniemożliwają anulowanie edycji.<br>Zapisz "
                       "dokument jeśli chcesz zamknać okno."));
    return false;
  }
  if (IsReadOnly()) return true;
  return AskQuestion(QStringLiteral(
      "Czy na pewno chcesz zamknąć to okno? Wszystkie nie zapisane dane zostaną utracone!"));
}

void TBasicFormEdit::SaveSettings() {
  if (!Layout) return;
  QString keyColumn;
  qint64 id = 0;
  Layout->SettingsKey(keyColumn, id);
  // Without a key column there is nothing to file the settings under, so nothing is saved.
  if (keyColumn.isEmpty()) return;
  // The first saved grid entry of every embedded option component that has one.
  QStringList grids;
  for (TEditComponentAbs* component : Layout->EditComponents.Items())
    if (TJsonValue* saved = component->GetExtraValue())
      if (saved->Count() > 0) grids << saved->GetItem(0)->GetJson();
  // The text is a bare "formedit" member without braces around it. The height is stored without
  // the frame, 300 for a window of 385, because SetContentSize adds the frame again when it
  // applies the saved size.
  const QString text = QStringLiteral(
                           "\"formedit\":{\"size\":{\"width\":%1,\"height\":%2},"
                           "\"components\":{\"grids\":[%3]}}")
                           .arg(width())
                           .arg(height() - GetFrameHeight())
                           .arg(grids.join(QLatin1Char(',')));
  Service<IFormSettingsStore>().SetSettings(keyColumn, text, id);
}

void TBasicFormEdit::ApplyThemeOverride(TFormEditThemeOverride* theme) {
  TBasicFormEditAbs::ApplyThemeOverride(theme);
  if (theme && !theme->Title.isEmpty()) SetTitle(theme->Title);
}

// --- the standard window -----------------------------------------------------------------------

TStandardFormEdit::TStandardFormEdit(TPComponent* owner) : TBasicFormEdit(owner) {
  AskOnCancel = true;
}

TStandardFormEdit::~TStandardFormEdit() {
  // The layout's components go before the buffer and the definitions they show.
  if (EditBuffer) EditBuffer->ReleaseComponents();
  OwnedLayout.reset();
  Layout = nullptr;
  OwnedBuffer.reset();
  // The base destructor runs after this one and calls ReleaseComponents through EditBuffer, so the
  // pointer must not be left on the freed buffer. Definitions is still alive here, as members are
  // destroyed after this body.
  EditBuffer = nullptr;
}

void TStandardFormEdit::FillButtonBar(TControlsLayout& layout) {
  // Without a confirm button FConfirm stays unset, so other methods test it before use. The flag
  // has to be set before AfterConstruction fills the bar.
  if (!NoConfirmButton) {
    FConfirm = PNew<TPConfirmButton>(nullptr);
    FConfirm->setParent(ButtonBar());
    FConfirm->SetCaption(QStringLiteral("Zapisz"));
    FConfirm->OnClick = [this](TPObject*) { Confirm(); };
    // The confirm button hears its shortcut through the form's key listeners. The cancel button
    // registers none, as DispatchKey handles Escape itself.
    AddKeyListener(FConfirm->GetShortcutListener());
    layout.AddControlEx(FConfirm, 3, 1, 0, 2, 0, 0);
  }
  FCancel = PNew<TPCancelButton>(nullptr);
  FCancel->setParent(ButtonBar());
  FCancel->SetCaption(QStringLiteral("Anuluj"));
  FCancel->OnClick = [this](TPObject*) { Cancel(); };
  layout.AddControlEx(FCancel, 1, 1, 3, 2, 0, 0);
}

// Discard passes CloseQuery without the question about lost changes, while Escape gives Cancel and
// does ask. Running transfers can still keep the window open.
void TStandardFormEdit::Cancel() { SetModalResult(ModalCode(TModalResult::Discard)); }

bool TStandardFormEdit::DispatchKey(Word& key, TShiftState shift) {
  // Escape is taken before any listener is asked. The answer is true even when the close query
  // refuses, so FormKeyDown swallows the key; passed on, it would reach QDialog, whose own Escape
  // handling calls reject and would ask the user a second time.
  if (key == VK_ESCAPE) {
    SetModalResult(ModalCode(TModalResult::Cancel));
    return true;
  }
  return TBasicFormEdit::DispatchKey(key, shift);
}

// Disabling the button blocks just the click. Escape and the close box do not go through it and
// are refused in CloseQuery by IsCancelAllowed.
void TStandardFormEdit::SetCancelAllowed(bool value) {
  TBasicFormEdit::SetCancelAllowed(value);
  if (!FCancel) return;
  FCancel->setEnabled(value);
  FCancel->setToolTip(value ? QString() : QStringLiteral("Zablokowano możliwość anulowania"));
}

void TStandardFormEdit::Confirm() {
  // The field being edited hands its text to its value before anything is checked.
  if (TEditComponentAbs* component = TEditComponentAbs::OfControl(focusWidget()))
    component->CommitControlText();
  // Takes the focus away from the edited field, so whatever the field does on losing it happens
  // before the checks below.
  if (ButtonBar()) ButtonBar()->setFocus();
  // Nothing is validated in a read-only window, and its Discard result makes the TakeConfirmed
  // helpers return nothing.
  if (IsReadOnly()) {
    SetModalResult(ModalCode(TModalResult::Discard));
    return;
  }
  if (!EditBuffer) {
    SetModalResult(ModalCode(TModalResult::Ok));
    return;
  }
  // The built-in option of high word 2, low word 23 takes its organisation's default.
  if (EditBuffer->OptionId == ((qint64(2) << 32) | 23))
    if (TDataDstAbs* organization = EditBuffer->GetValueByName(QStringLiteral("id_organization")))
      if (organization->IsEmpty() && organization->GetDefinition())
        organization->SetText(organization->GetDefinition()->DefaultText);
  QString message;
  TDataDstAbs* firstBad = nullptr;
  quint8 level = 0;
  if (EditBuffer->Validate(message, firstBad, level)) {
    SetModalResult(ModalCode(TModalResult::Ok));
    return;
  }
  // A failed check without a message leaves the window open and says nothing.
  if (message.isEmpty()) return;
  // Level 1 is a warning the user may accept, and the window then closes as if valid. Any other
  // level is an error that keeps it open.
  if (level == 1) {
    if (AskQuestion(QStringLiteral("Ostrzeżenie:<br><br>") + message +
                    QStringLiteral("<br>Czy chcesz kontynuować mimo to?")))
      SetModalResult(ModalCode(TModalResult::Ok));
    return;
  }
  // An error, not a notice: the error box's caption and picture say so.
  ShowError(QStringLiteral("Błąd:<br><br>") + message);
  if (Layout) Layout->SetOnInvalidDataComponent();
}

// The captions are set when the window is shown because the buttons are made before the layout and
// buffer that decide IsReadOnly. They replace captions set earlier by the form or a theme.
TModalResult TStandardFormEdit::ShowEditModal() {
  if (IsReadOnly()) {
    if (FConfirm)
      FConfirm->SetCaption(TParserTextVariable::ExpandText(QStringLiteral("<?$text.close?>"),
                                                           TDataTextType::dttDisplay, 0));
    if (FCancel)
      FCancel->SetCaption(TParserTextVariable::ExpandText(QStringLiteral("<?$text.exit?>"),
                                                          TDataTextType::dttDisplay, 0));
  }
  return TBasicFormEdit::ShowEditModal();
}

// The TakeConfirmed helpers apply the theme after the form has set its own captions, so a theme
// caption wins and an empty one leaves the form's in place.
void TStandardFormEdit::ApplyThemeOverride(TFormEditThemeOverride* theme) {
  TBasicFormEdit::ApplyThemeOverride(theme);
  if (!theme) return;
  if (FConfirm && !theme->ConfirmCaption.isEmpty()) FConfirm->SetCaption(theme->ConfirmCaption);
  if (FCancel && !theme->CancelCaption.isEmpty()) FCancel->SetCaption(theme->CancelCaption);
}

namespace {

// Field definitions of the kind-0 rows of a form's tab sheets, page controls and panels.
void CollectDefinitions(TJsonValue* rows, TDataDefinitionList& definitions);

// Works in mutual recursion with CollectDefinitions, so fields are found however deeply pages and
// panels are nested in each other. Entries of another type are passed over.
void CollectSheets(TJsonValue* sheets, TDataDefinitionList& definitions) {
  if (!sheets) return;
  for (int i = 0; i < sheets->Count(); ++i)
    if (auto* sheet = dynamic_cast<TTabsheetLayoutData*>(sheets->GetItem(i)))
      CollectDefinitions(sheet->GetComponents(), definitions);
}

void CollectDefinitions(TJsonValue* rows, TDataDefinitionList& definitions) {
  if (!rows) return;
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  for (int i = 0; i < rows->Count(); ++i) {
    auto* row = dynamic_cast<TComponentLayoutData*>(rows->GetItem(i));
    if (!row) continue;
    if (row->WindowComponent == TWindowComponentKind::wcField && row->IdSysField > 0) {
      TFieldDst* field = descriptor ? descriptor->GetSysField(row->IdSysField) : nullptr;
      // A field placed on two sheets gives one definition, since the name is looked up first. The
      // list receives a copy, so the window does not work on the definition held by the field
      // itself.
      if (field && field->GetFieldDefinition() && !definitions.FindByName(field->GetName()))
        definitions.Add(field->GetFieldDefinition()->CopyTo());
    } else if (row->WindowComponent == TWindowComponentKind::wcPages) {
      CollectSheets(row->GetTabSheets(), definitions);
    } else if (row->WindowComponent == TWindowComponentKind::wcArea) {
      CollectDefinitions(row->GetComponents(), definitions);
    }
  }
}

}  // namespace

// Builds in a fixed order: definitions, buffer, layout, buttons, size. A row of another type or a
// form without fields returns early and leaves the window with no buffer; Confirm then answers Ok
// unchecked, and the TakeConfirmed helpers return null.
void TStandardFormEdit::BuildFromFormDefinition(TJsonValue* formRow) {
  auto* form = dynamic_cast<TSysFormEditDst*>(formRow);
  if (!form) return;
  if (!Definitions) Definitions = std::make_unique<TDataDefinitionList>();
  CollectSheets(form->GetTabSheets(), *Definitions);
  if (Definitions->Count() == 0) return;
  OwnedBuffer = PMake<TDataEditManager>();
  OwnedBuffer->ChangeScriptId = form->GetChildInteger(QStringLiteral("id_sys_script"));
  // The buffer gets a plain pointer to the list and is given it before InitValues, which sets up
  // the values. The list must stay alive as long as the buffer does.
  OwnedBuffer->Definitions = Definitions.get();
  OwnedBuffer->MarkEditing(true);
  OwnedBuffer->InitValues(true, false);
  EditBuffer = OwnedBuffer.get();
  setWindowTitle(QStringLiteral("Podaj dane"));
  SetTitle(QStringLiteral("Podaj dane"));
  OwnedLayout = std::make_unique<TLayoutEdit>();
  Layout = OwnedLayout.get();
  Layout->SetDataEditManager(EditBuffer);
  Layout->HostPanel = GetClientPanel();
  // With no primary screen the size falls back to 1024 x 768, which leaves the layout 874 x 618
  // after the 150 pixel reserve.
  const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size()
                                                        : QSize(1024, 768);
  Layout->SetAvailableSize(screen.width() - 150, screen.height() - 150);
  Layout->SetWindow(this);
  Layout->SetEditForm(form);
  Layout->ContextValue = ContextValue;
  Layout->Build();
  // Must follow Build: MakeWizard looks for the page control that the layout has made.
  ApplyEditFormButtons(form);
  SetContentSize(Layout->RequiredWidth, Layout->RequiredHeight);
}

void TStandardFormEdit::ApplyEditFormButtons(TSysFormEditDst* form) {
  if (!form) return;
  if (!form->GetCancelButtonCaption().isEmpty() && FCancel)
    FCancel->SetCaption(form->GetCancelButtonCaption());
  // A wizard uses the confirm caption for its last step, so MakeWizard handles it; otherwise it
  // goes on the button at once.
  if (form->ActsAsWizard())
    MakeWizard(form);
  else if (!form->GetConfirmButtonCaption().isEmpty() && FConfirm)
    FConfirm->SetCaption(form->GetConfirmButtonCaption());
}

void TStandardFormEdit::MakeWizard(TSysFormEditDst* form) {
  TPageControlLayout* pages = Layout ? Layout->PageControl() : nullptr;
  // Without a confirm button or a page control the window stays an ordinary one, and a button that
  // exists keeps its direct click.
  if (!FConfirm || !pages || !pages->Container()) return;
  // The controller finishes only by stepping forward: one page confirms as any window does.
  if (pages->Container()->GetTabCount() < 2) {
    if (!form->GetConfirmButtonCaption().isEmpty())
      FConfirm->SetCaption(form->GetConfirmButtonCaption());
    return;
  }
  auto controler = std::make_unique<TTabControler>(pages->Container());
  if (!form->GetNextButtonCaption().isEmpty())
    controler->NextCaption = form->GetNextButtonCaption();
  if (!form->GetConfirmButtonCaption().isEmpty())
    controler->FinishCaption = form->GetConfirmButtonCaption();
  // The controller keeps the button's own click for the last step.
  auto confirm = std::move(FConfirm->OnClick);
  // Moving a handler out does not promise to leave the source empty, so it is cleared by hand.
  // Confirm is then reached through OnControlerFinish instead of a plain click.
  FConfirm->OnClick = nullptr;
  FConfirm->OnControlerFinish = [confirm](TCustomButtonAbs* button) {
    if (confirm) confirm(button);
  };
  FConfirm->SetControler(std::move(controler));
}

// Answers null for id 0, for an unknown form, and when the database description is of another
// class. The TakeConfirmed helpers accept null, so the result can be passed straight to them.
std::unique_ptr<TStandardFormEdit> TStandardFormEdit::CreateForFormEdit(qint32 contextValue,
                                                                        qint64 formId) {
  if (formId == 0) return nullptr;
  auto* descriptor = dynamic_cast<TDataBaseDst*>(TDataBaseDstAbs::Instance());
  TTableRowDstAbs* row = descriptor ? descriptor->GetSysFormEdit(formId) : nullptr;
  if (!row) return nullptr;
  auto window = PMake<TStandardFormEdit>();
  // Set before the build, which hands the value on to the layout.
  window->ContextValue = contextValue;
  window->BuildFromFormDefinition(row);
  return window;
}

// Takes over the window, which is destroyed whatever the outcome. When null is returned,
// definitions is left untouched; otherwise the caller must keep it for as long as the buffer.
std::unique_ptr<TDataEditManager> TStandardFormEdit::TakeConfirmedBuffer(
    std::unique_ptr<TStandardFormEdit> window, TFormEditThemeOverride* theme,
    std::unique_ptr<TDataDefinitionList>& definitions) {
  if (!window) return nullptr;
  if (theme) window->ApplyThemeOverride(theme);
  if (window->ShowEditModal() != TModalResult::Ok || !window->OwnedBuffer) return nullptr;
  // The buffer refers to the definitions: both go to the caller.
  definitions = std::move(window->Definitions);
  // EditBuffer still points to the moved buffer, so the window's destructor can detach its
  // components from values the caller now owns. OwnedBuffer is empty by then and frees nothing.
  return std::move(window->OwnedBuffer);
}

std::unique_ptr<TDataEditManager> TStandardFormEdit::ShowFormEditModal(
    TFormEditThemeOverride* theme, qint64 formId,
    std::unique_ptr<TDataDefinitionList>& definitions) {
  return TakeConfirmedBuffer(CreateForFormEdit(0, formId), theme, definitions);
}

// Answers an object with the edited values under "form_edit_data" and, when the layout has option
// managers, an array under "rest_option". The JSON is made here because the buffer and the
// managers are reached through the window, which goes when this returns.
std::unique_ptr<TJsonValue> TStandardFormEdit::TakeConfirmedData(
    std::unique_ptr<TStandardFormEdit> window, TFormEditThemeOverride* theme) {
  if (!window) return nullptr;
  if (theme) window->ApplyThemeOverride(theme);
  if (window->ShowEditModal() != TModalResult::Ok || !window->EditBuffer) return nullptr;
  auto result = PMake<TJsonValue>();
  result->SetKind(TJsonKind::jkObject);
  auto* formData = PNew<TJsonValue>();
  formData->SetKey(QStringLiteral("form_edit_data"));
  formData->SetKind(TJsonKind::jkObject);
  formData->AddChild(window->EditBuffer->GetValues()->GetEditedDataJson());
  result->AddChild(formData);
  const QList<TPObject*> managers =
      window->Layout ? window->Layout->OptionManagers : QList<TPObject*>();
  if (managers.isEmpty()) return result;
  auto* options = PNew<TJsonValue>();
  options->SetKey(QStringLiteral("rest_option"));
  options->SetKind(TJsonKind::jkArray);
  for (TPObject* manager : managers) {
    auto* context = dynamic_cast<IContextWindow*>(manager);
    // A manager that is no context window adds no entry, so the array can end up empty but is
    // still present.
    if (!context) continue;
    auto option = PMake<TJsonValue>();
    // The array takes the option over only after it parsed; on a failure the unique pointer frees
    // it and the entry is left out.
    if (TJsonParser::Parse(TWorkContext::OptionToJson(context), option.get()))
      options->AddItem(option.release());
  }
  result->AddChild(options);
  return result;
}

std::unique_ptr<TJsonValue> TStandardFormEdit::AskForFormData(TFormEditThemeOverride* theme,
                                                              qint32 contextValue, qint64 formId) {
  return TakeConfirmedData(CreateForFormEdit(contextValue, formId), theme);
}

// --- the window over given definitions -----------------------------------------------------------

TDataStandardFormEdit::TDataStandardFormEdit(TPComponent* owner) : TStandardFormEdit(owner) {
  // The list, buffer and layout exist from the start, so definitions and layout rows can be put in
  // before BuildFromDefinitions ties them together.
  Definitions = std::make_unique<TDataDefinitionList>();
  OwnedBuffer = PMake<TDataEditManager>();
  EditBuffer = OwnedBuffer.get();
  OwnedLayout = std::make_unique<TLayoutEdit>();
  Layout = OwnedLayout.get();
}

TDataStandardFormEdit::~TDataStandardFormEdit() = default;

// Call it after the definitions are filled in. Unlike BuildFromFormDefinition it gives the layout
// no form row, so there are no captions from a form and no wizard. The fallback screen leaves 1024
// - 200 = 824 by 768 - 250 = 518 for the layout.
void TDataStandardFormEdit::BuildFromDefinitions() {
  OwnedBuffer->Definitions = Definitions.get();
  OwnedBuffer->InitValues(false, false);
  Layout->SetDataEditManager(EditBuffer);
  Layout->HostPanel = GetClientPanel();
  const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size()
                                                        : QSize(1024, 768);
  Layout->SetAvailableSize(screen.width() - 200, screen.height() - 250);
  Layout->SetWindow(this);
  Layout->Build();
  SetContentSize(Layout->RequiredWidth, Layout->RequiredHeight);
}

// The table must not be null. The new row belongs to it and is returned so that the caller can set
// more on it.
TComponentLayoutData* TDataStandardFormEdit::AddLayoutRow(TJsonValue* table, qint64 fieldId,
                                                          TWindowComponentKind kind, qint32 x,
                                                          qint32 y, qint32 width) {
  auto* row = PNew<TComponentLayoutData>();
  // Keys count from 1 in the order of adding: a row added to a table of two gets "3". The key is
  // worked out before AddChild, which would raise the count.
  row->SetKey(QString::number(table->Count() + 1));
  row->IdSysField = fieldId;
  row->WindowComponent = kind;
  row->X = x;
  row->Y = y;
  row->WidthX = width;
  table->AddChild(row);
  return row;
}
