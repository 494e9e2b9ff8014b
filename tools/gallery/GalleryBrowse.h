#pragma once
// The browse windows of the gallery, opened against a demo server the gallery starts itself.

#include "GalleryFields.h"

void AddBrowseMakers(TGalleryMakers& makers);
