/*
 * Builds a modal window around a grid data editor and routes keys, pasting, confirming and sizing
 * to it. CreateForAction makes the window and Build then creates the panel, loads it and sizes the
 * window. The first show measures the panel again, because row heights are settled only then.
 * Confirming ends the open cell edit, asks the panel to save and closes the window only when that
 * succeeds.
 */
#include "forms/EditSheet.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "forms/ActionButtons.h"
#include "forms/FlowWindows.h"
#include "foundation/libMessages.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PKeys.h"
#include "platformwidgets/PStdControls.h"
#include "ui/Panels.h"

TFormEditSheetAbs::TFormEditSheetAbs(TPComponent* owner, bool readOnly)
    : TStandardFormEdit(owner), FReadOnly(readOnly) {
  // Known before the button bar is built: a read-only sheet has no confirm button.
  NoConfirmButton = readOnly;
  AskOnCancel = false;
  EnterMovesFocus = false;
}

TFormEditSheetAbs::~TFormEditSheetAbs() = default;

// Both buttons are tested because a read-only sheet is set up without a confirm button. The two
// labels must exist before the loop below, which hides each direct QLabel child of the title bar
// except them and the title.
void TFormEditSheetAbs::AfterConstruction() {
  TStandardFormEdit::AfterConstruction();
  if (ConfirmButton()) ConfirmButton()->OnClick = [this](TPObject*) { ConfirmSheet(); };
  if (CancelButton())
    CancelButton()->SetCaption(ExpandDialogText(QStringLiteral("<?$text.close?>")));
  FSelectedLabel =
      TitleBarLabel(TitleBar(), 10, true, clWhite, 5, 17, QStringLiteral("nie wybrano"));
  FSmallLabel = TitleBarLabel(TitleBar(), 8, false, 0xDDDDDD, 5, 2, QString());
  // The edit window's own subtitle gives way to these two.
  for (auto* label : TitleBar()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
    if (label != TitleLabel() && label != FSelectedLabel && label != FSmallLabel) label->hide();
}

void TFormEditSheetAbs::PasteFromClipboard() {
  if (TFlowGridDataEditorAbs* panel = GetDataEditor()) panel->PasteFromClipboard();
}

void TFormEditSheetAbs::AlignTitleLabels() {
  TStandardFormEdit::AlignTitleLabels();
  if (!TitleLabel() || !GetClientPanel()) return;
  // Right-aligns the title with a 15 pixel margin: in an 800 pixel client panel a 120 pixel label
  // starts at 665.
  TitleLabel()->move(GetClientPanel()->width() - TitleLabel()->width() - 15, TitleLabel()->y());
}

bool TFormEditSheetAbs::DispatchKey(Word& key, TShiftState shift) {
  TFlowGridDataEditorAbs* panel = GetDataEditor();
  QWidget* focused = focusWidget();
  // Plain Tab inside a cell's line editor moves the grid cursor one column on. Returning true here
  // keeps the base class from handling the key; Shift+Tab falls through to it.
  if (key == VK_TAB && shift == 0 && panel && focused && qobject_cast<QLineEdit*>(focused) &&
      panel->GetGrid()->IsCellEditorControl(focused)) {
    panel->GetGrid()->MoveCursor(1, 0);
    return true;
  }
  // The base class goes first, so Ctrl+V pastes into the grid only when nothing there has taken
  // the key.
  const bool handled = TStandardFormEdit::DispatchKey(key, shift);
  if (!handled && key == 'V' && shift == ssCtrl) {
    PasteFromClipboard();
    return true;
  }
  return handled;
}

void TFormEditSheetAbs::ConfirmSheet() {
  // Leaving the cell ends its edit.
  if (ConfirmButton()) ConfirmButton()->setFocus();
  if (FReadOnly) return;
  if (GetDataEditor()->SaveChanges()) SetModalResult(ModalCode(TModalResult::Ok));
}

void TFormEditSheetAbs::showEvent(QShowEvent* event) {
  TStandardFormEdit::showEvent(event);
  if (!FFirstActivation) return;
  // Cleared before the work starts, so a show event arriving during the resizing does not run it
  // again.
  FFirstActivation = false;
  GuardEventHandler([this] {
    TFlowGridDataEditorAbs* panel = GetDataEditor();
    if (!panel) return;
    panel->SyncColSumWidth();
    // The rows take their heights as the grid is shown: the sums and the window follow them.
    panel->GetColSums()->FitToContent();
    // Activating the layouts applies pending geometry now, the sums' container before the panel
    // around it; otherwise the height test below would compare an outdated height.
    if (QLayout* bottom = panel->GetColSums()->parentWidget()->layout()) bottom->activate();
    if (panel->layout()) panel->layout()->activate();
    if (panel->height() < panel->GetPreferredHeight()) SizeToPanel();
  });
}

// Fits the content to the panel's preferred size, capped by the screen less 200 by 250 pixels. On
// a 1920 by 1080 screen the limit is 1720 by 830; with no primary screen 1024 by 768 is assumed,
// giving 824 by 518.
void TFormEditSheetAbs::SizeToPanel() {
  TFlowGridDataEditorAbs* panel = GetDataEditor();
  QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen ? screen->size() : QSize(1024, 768);
  SetContentSize(std::min(panel->GetPreferredWidth(), size.width() - 200),
                 std::min(panel->GetPreferredHeight(), size.height() - 250));
  setMinimumSize(500, 250 + GetFrameHeight());
}

TFormEditSheet::TFormEditSheet(TPComponent* owner, bool readOnly)
    : TFormEditSheetAbs(owner, readOnly) {}

TFormEditSheet::~TFormEditSheet() = default;

std::unique_ptr<TFormEditSheet> TFormEditSheet::CreateForAction(TPComponent* owner, bool readOnly,
                                                                IEditSheetSource* source) {
  auto window = PMake<TFormEditSheet>(owner, readOnly);
  // On failure the unique_ptr destroys the half-built window on return, so the caller gets either
  // a loaded sheet or nullptr.
  if (!window->Build(source)) return nullptr;
  return window;
}

bool TFormEditSheet::Build(IEditSheetSource* source) {
  FPanel = PMake<TEditSheetDataEditor>(nullptr, source);
  // Checked before the panel is placed or loaded, so a failed definition leaves nothing more to
  // undo.
  if (TRemoteDataModelAbs* model = FPanel->GetSheetModel(); model && model->GetLastFailure()) {
    model->GetLastFailure()->ReportFailure();
    return false;
  }
  FPanel->SetReadOnly(FReadOnly);
  auto* layout = new QVBoxLayout(GetClientPanel());
  layout->setContentsMargins(0, 0, 0, 0);
  // The panel gets a Qt parent but stays owned by FPanel. Members are destroyed before the QWidget
  // base, so the panel detaches from its parent first and is not deleted twice.
  FPanel->setParent(GetClientPanel());
  layout->addWidget(FPanel.get());
  FPanel->Load();
  SizeToPanel();
  // SetTitle is given the title before the read-only suffix is appended to the window title.
  SetTitle(windowTitle());
  if (FReadOnly) setWindowTitle(windowTitle() + QStringLiteral(" - tylko do odczytu"));
  return true;
}
