#pragma once
// Every picture the program's own controls draw: the icon set, made once on first use (main
// thread, after the application exists) and kept for the run. The pictures are the program's
// own, drawn here; controls take them by name. Single pictures and image lists (several
// pictures of one size) are kept apart.

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <map>
#include <memory>

#include "platform/PObject.h"

// Pictures of one size, by index.
struct TImageList {
  int Width = 0;
  int Height = 0;
  QList<QImage> Images;
  int Count() const { return static_cast<int>(Images.size()); }
};

class TFIconsForm : public TPObject {
public:
  static TFIconsForm& Instance();

  // nullptr for a name the set does not have.
  const QImage* Picture(const QString& name) const;
  const TImageList* ImageList(const QString& name) const;
  QStringList PictureNames() const;
  QStringList ImageListNames() const;

  TFIconsForm();

private:
  std::map<QString, std::unique_ptr<QImage>> FPictures;
  std::map<QString, std::unique_ptr<TImageList>> FLists;
};

// A picture of the icon set (nullptr when absent), as the theme and the controls ask for it.
const QImage* IconPicture(const QString& name);
const TImageList* IconImageList(const QString& name);
