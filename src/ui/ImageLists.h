#pragma once
// The small button pictures of field editors, drawn over the editor frame's gradient so that
// they continue it (entry 0 over the normal gradient, entry 1 over the read-only one), and the
// action-category icons of tool buttons and menu items. One derived list is made per kind and
// editor height and kept for the run, so no list is freed under an editor that shows it.

#include <QtGui/QImage>
#include <map>
#include <memory>
#include <utility>

#include "drawing/Colors.h"
#include "ui/IconSet.h"

class TImageLists : public TPObject {
public:
  static TImageLists& Instance();

  // For an editor whose gradient frame is `height` pixels high.
  const TImageList* GetSmallButtonImages(int height);
  const TImageList* GetListButtonImages(int height);
  const TImageList* GetSearchButtonImages(int height);
  const TImageList* GetSelectButtonImages(int height);
  static int GetEnabledImageIndex() { return 0; }
  static int GetDisabledImageIndex() { return 1; }

  // Sizes the bitmap to the action icons (28 × 19 wide, 26 × 19 not), fills it with the
  // background and draws the category's icon; a name with no icon leaves the bitmap untouched
  // and answers false.
  static bool DrawActionIcon(QImage& bitmap, TColor background, bool wide, const QString& category);
  // An empty list of the same picture size.
  static std::unique_ptr<TImageList> NewImageListLike(const TImageList& list);

private:
  const TImageList* Derived(int kind, const QString& source, int offset, int height);
  std::map<std::pair<int, int>, std::unique_ptr<TImageList>> FLists;
};
