#include "forms/BrowseAbs.h"

#include "ui/IVelmora.h"

TBrowsePanelAbs::~TBrowsePanelAbs() = default;

TFormBrowseAbs::TFormBrowseAbs(TPComponent* owner, TBrowsePanelAbs* panel)
    : TFormDst(owner), FPanel(panel) {}

TFormBrowseAbs::TFormBrowseAbs(TPComponent* owner, QObject* target, quint8 mode,
                               TBrowsePanelAbs* panel)
    : TFormDst(owner), LookupTarget(target), Lookup(true), LookupMode(mode), FPanel(panel) {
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
