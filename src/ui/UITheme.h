#pragma once
// The theme: where the program's own controls take their looks from. Two themes exist, the
// default one and a plainer one for the Kestrel edition (no splash window, no column filter
// row); which one a run uses is decided once, from the program's name. Controls ask
// TUIThemeFactory::GetTheme each time they need a value.
//
// So far only what the start-up and the data model ask of it.

#include <QtCore/QString>
#include <QtGui/QImage>
#include <memory>

#include "platform/PObject.h"

class TUIThemeAbs : public TPObject {
public:
  // A splash window is shown at start.
  virtual bool ShowSplash() = 0;
  // The picture of the splash window, owned by the theme; nullptr for none.
  virtual const QImage* GetSplashPicture() = 0;
  // Grids of data views show the column filter row under their header.
  virtual bool ShowFilterRow() = 0;
  // Pixels between a cell's left edge and its text.
  virtual int GetCellTextMargin() = 0;
};

class TUIThemeDefault : public TUIThemeAbs {
public:
  // Pictures an installation supplies are read from the program's "appdata" folder.
  TUIThemeDefault();
  // ... or from the given folder.
  explicit TUIThemeDefault(const QString& appDataFolder);

  bool ShowSplash() override { return true; }
  // "loader.png" of the appdata folder when present, read once and kept; otherwise the
  // built-in picture, nullptr until the program's icon set exists. A file that cannot be read
  // raises PException to the window that asked.
  const QImage* GetSplashPicture() override;
  bool ShowFilterRow() override { return true; }
  int GetCellTextMargin() override { return 2; }

private:
  QString FAppDataFolder;
  std::unique_ptr<QImage> FSplashPicture;
};

class TUIThemeKestrel : public TUIThemeAbs {
public:
  bool ShowSplash() override { return false; }
  // The built-in picture: nullptr until the program's icon set exists.
  const QImage* GetSplashPicture() override { return nullptr; }
  bool ShowFilterRow() override { return false; }
  int GetCellTextMargin() override { return 2; }
};

enum class TUIThemeKind : quint8 { tkDefault = 0, tkKestrel = 1 };

class TUIThemeFactory : public TPObject {
public:
  // The theme of the run's kind; the same object on every call, kept for the run.
  static TUIThemeAbs* GetTheme();
  // The run's kind: Kestrel when the program runs as the Kestrel edition; decided on the
  // first call (the application object must exist by then) and never changed.
  static TUIThemeKind GetThemeKind();
  // A new theme of the kind (the caller owns it); nullptr for an unknown kind.
  static TUIThemeAbs* CreateTheme(TUIThemeKind aKind);
};
