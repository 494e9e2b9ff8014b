/*
 * Builds two-picture lists by painting the first picture of an icon-set list over gradient
 * bitmaps, and draws action icons on a plain background. The four Get methods differ in the kind,
 * source name and offset they hand to Derived, which looks in FLists before it paints. Callers get
 * pointers to lists that FLists owns.
 */
#include "ui/ImageLists.h"

#include <QtGui/QPainter>

#include "foundation/libGlobalType.h"
#include "ui/UIGraphics.h"

TImageLists& TImageLists::Instance() {
  static TImageLists lists;
  return lists;
}

const TImageList* TImageLists::Derived(int kind, const QString& source, int offset, int height) {
  // The key holds neither source nor offset, so each kind must stand for one pair of them. If the
  // source list is missing the entry stays null, and the next call tries again.
  auto& kept = FLists[{kind, height}];
  if (kept) return kept.get();
  const TImageList* pictures = IconImageList(source);
  if (!pictures) return nullptr;
  auto list = NewImageListLike(*pictures);
  for (bool readOnly : {false, true}) {
    QImage entry =
        MakeGradientPatternBitmap(height, pictures->Height, pictures->Width, readOnly, offset);
    QPainter painter(&entry);
    if (!pictures->Images.isEmpty()) painter.drawImage(0, 0, pictures->Images.first());
    painter.end();
    list->Images.append(entry);
  }
  kept = std::move(list);
  return kept.get();
}

const TImageList* TImageLists::GetSmallButtonImages(int height) {
  return Derived(0, QStringLiteral("ImageList16"), 6, height);
}

const TImageList* TImageLists::GetListButtonImages(int height) {
  return Derived(1, QStringLiteral("ImageListList"), 5, height);
}

const TImageList* TImageLists::GetSearchButtonImages(int height) {
  return Derived(2, QStringLiteral("ImageListSearch16"), 5, height);
}

const TImageList* TImageLists::GetSelectButtonImages(int height) {
  return Derived(3, QStringLiteral("ImageListSelect"), 6, height);
}

bool TImageLists::DrawActionIcon(QImage& bitmap, TColor background, bool wide,
                                 const QString& category) {
  const int index = TActionCategory::GetIconIndex(category);
  const TImageList* icons =
      IconImageList(wide ? QStringLiteral("ImageList24") : QStringLiteral("ImageList19"));
  if (index < 0 || !icons || index >= icons->Count()) return false;
  bitmap = QImage(icons->Width, icons->Height, QImage::Format_RGB32);
  // RGB32 has no alpha, so the background must be there before the icon is drawn over it.
  bitmap.fill(ColorToQColor(background));
  QPainter painter(&bitmap);
  painter.drawImage(0, 0, icons->Images.at(index));
  return true;
}

std::unique_ptr<TImageList> TImageLists::NewImageListLike(const TImageList& list) {
  auto copy = std::make_unique<TImageList>();
  copy->Width = list.Width;
  copy->Height = list.Height;
  return copy;
}
