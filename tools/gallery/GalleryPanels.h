#pragma once
// The action panels and option panels in the gallery: the panel kinds side by side, a panel
// folded into its overflow menu, a row panel's header and a choice window's bar.

#include "GalleryFields.h"

void AddPanelMakers(TGalleryMakers& makers);
