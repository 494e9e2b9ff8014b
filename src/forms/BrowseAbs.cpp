/*
 * Joins a browse panel to the window that holds it. Both constructors make the panel the window's
 * visible child; Prepare later copies the look-up flag and condition text into it before its
 * layout is made, so both must be set by then.
 */
#include "forms/BrowseAbs.h"

#include "ui/IVelmora.h"

TBrowsePanelAbs::~TBrowsePanelAbs() = default;

TFormBrowseAbs::TFormBrowseAbs(TPComponent* owner, TBrowsePanelAbs* panel) : TFormDst(owner) {
  CreateWithPanel(panel);
}

TFormBrowseAbs::TFormBrowseAbs(TPComponent* owner, QObject* target, quint8 mode,
                               TBrowsePanelAbs* panel)
    : TFormDst(owner) {
  CreateForChoice(target, mode, panel);
}

void TFormBrowseAbs::CreateWithPanel(TBrowsePanelAbs* panel) {
  // FPanel is a guarded pointer: it turns null if the panel is deleted elsewhere, and Prepare then
  // does nothing.
  FPanel = panel;
  if (!panel) return;
  panel->setParent(this);
  panel->setVisible(true);
}

void TFormBrowseAbs::CreateForChoice(QObject* target, quint8 mode, TBrowsePanelAbs* panel) {
  Lookup = true;
  LookupMode = mode;
  if (panel) panel->PanelMode = mode;
  LookupTarget = target;
  CreateWithPanel(panel);
  if (mode == 1 || mode == 2) setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
}

TFormBrowseAbs::~TFormBrowseAbs() = default;

void TFormBrowseAbs::Prepare() {
  if (!FPanel) return;
  FPanel->Lookup = Lookup;
  FPanel->ConditionText = ConditionText;
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  FPanel->CreateLayout();
  FPanel->SetParentForm(this);
  FPanel->RegisterListeners();
}
