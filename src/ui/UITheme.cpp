/*
 * Supplies the two themes' pictures, fonts and banner colours, and the factory that makes and
 * keeps one theme object per kind. Macros expand the picture list of the header into one getter
 * per entry, each asking the icon set by name. The default theme first looks for picture files and
 * theme data of the installation and falls back to built-in values. A control's request goes
 * through the factory, which settles the run's kind once and then finds the theme in a map guarded
 * by a mutex.
 */
#include "ui/UITheme.h"

#include <QtCore/QFileInfo>
#include <map>
#include <mutex>

#include "foundation/Folders.h"
#include "foundation/GlobalState.h"
#include "foundation/Json.h"
#include "platform/PException.h"
#include "ui/AppDataJSON.h"
#include "ui/IconSet.h"

int TUIThemeAbs::GetDialogButtonWidth() {
  const QImage* picture = GetConfirmButtonPicture();
  // The confirm picture is null in the Kestrel theme, so a theme without button pictures still
  // gets a size from this one. 0 is left only when neither picture exists.
  if (!picture) picture = IconPicture(QStringLiteral("IButtonYellow"));
  return picture ? picture->width() : 0;
}

int TUIThemeAbs::GetDialogButtonHeight() {
  const QImage* picture = GetConfirmButtonPicture();
  if (!picture) picture = IconPicture(QStringLiteral("IButtonYellow"));
  return picture ? picture->height() : 0;
}

namespace {

std::unique_ptr<TPFont> SegoeFont(const QString& name) {
  auto font = std::make_unique<TPFont>();
  font->Name = name;
  font->Size = 8;
  return font;
}

}  // namespace

TUIThemeDefault::TUIThemeDefault() : FAppDataFolder(GetAppDataFolder(QString())) {}

// The theme data is kept as a bare pointer, so it must outlive the theme. The flag is what tells
// "given no data" from "use the process's data", since the pointer is null in both cases.
TUIThemeDefault::TUIThemeDefault(const QString& appDataFolder, const TJsonValue* themeData)
    : FAppDataFolder(appDataFolder), FThemeData(themeData), FUseProcessThemeData(false) {}

// The three parameters must match the entries of VIEWER_THEME_PICTURES; a picture added to that
// list gets its getter here and in the Kestrel theme without further code.
#define VIEWER_DEFAULT_PICTURE(name, byDefault, kestrel) \
  const QImage* TUIThemeDefault::name() { return IconPicture(QString::fromUtf16(byDefault)); }
VIEWER_THEME_PICTURES(VIEWER_DEFAULT_PICTURE)
#undef VIEWER_DEFAULT_PICTURE

std::unique_ptr<TPFont> TUIThemeDefault::NewFont() { return SegoeFont(QStringLiteral("Segoe UI")); }

std::unique_ptr<TPFont> TUIThemeDefault::NewBoldFont() {
  return SegoeFont(QStringLiteral("Segoe UI Semibold"));
}

TColor TUIThemeDefault::BannerColor(const QString& key, TColor builtIn) {
  // The process's data is asked for on each call, so a colour is not fixed when the theme is made.
  const TJsonValue* data = FUseProcessThemeData ? GetAppDataJSON() : FThemeData;
  const TJsonValue* member = data ? data->FindChild(key) : nullptr;
  return member ? static_cast<TColor>(member->GetInteger()) : builtIn;
}

TColor TUIThemeDefault::GetBannerGradientTop() {
  return BannerColor(QStringLiteral("bannertopgradientcolor"), 0x571B5A);
}

TColor TUIThemeDefault::GetBannerGradientBottom() {
  return BannerColor(QStringLiteral("bannerbottomgradientcolor"), 0x97439B);
}

// Only a picture that loaded is kept. A missing file or a failed load leaves kept empty, so the
// next call looks at the disk again.
const QImage* TUIThemeDefault::PictureFile(const QString& fileName, std::unique_ptr<QImage>& kept) {
  if (kept) return kept.get();
  const QString path = PathCombine(FAppDataFolder, fileName);
  if (!QFileInfo(path).isFile()) return nullptr;
  auto picture = std::make_unique<QImage>();
  if (!picture->load(path)) throw PException(QStringLiteral("Nie można wczytać obrazu: ") + path);
  kept = std::move(picture);
  return kept.get();
}

const QImage* TUIThemeDefault::GetSplashPicture() {
  const QImage* picture = PictureFile(QStringLiteral("loader.png"), FSplashPicture);
  return picture ? picture : IconPicture(QStringLiteral("ILoader"));
}

const QImage* TUIThemeDefault::GetLeftLogo() {
  const QImage* picture = PictureFile(QStringLiteral("leftlogo.png"), FLeftLogo);
  // Set anew by each call, so IsLeftLogoBuiltIn is meaningful only after GetLeftLogo has answered.
  FLeftLogoBuiltIn = picture == nullptr;
  return picture ? picture : IconPicture(QStringLiteral("ILogo"));
}

const QImage* TUIThemeDefault::GetMiddleLogo() {
  const QImage* picture = PictureFile(QStringLiteral("middlelogo.png"), FMiddleLogo);
  FMiddleLogoBuiltIn = picture == nullptr;
  return picture ? picture : IconPicture(QStringLiteral("IBelt"));
}

#define VIEWER_KESTREL_PICTURE(name, byDefault, kestrel)                 \
  const QImage* TUIThemeKestrel::name() {                                \
    const char16_t* picture = kestrel;                                   \
    return picture ? IconPicture(QString::fromUtf16(picture)) : nullptr; \
  }
VIEWER_THEME_PICTURES(VIEWER_KESTREL_PICTURE)
#undef VIEWER_KESTREL_PICTURE

std::unique_ptr<TPFont> TUIThemeKestrel::NewFont() { return SegoeFont(QStringLiteral("Segoe UI")); }

std::unique_ptr<TPFont> TUIThemeKestrel::NewBoldFont() {
  return SegoeFont(QStringLiteral("Segoe UI Semibold"));
}

const QImage* TUIThemeKestrel::GetSplashPicture() { return IconPicture(QStringLiteral("ILoader")); }

namespace {

struct TThemeMap {
  std::mutex lock;
  std::map<TUIThemeKind, std::unique_ptr<TUIThemeAbs>> themes;
};

TThemeMap& themeMap() {
  static TThemeMap map;
  return map;
}

}  // namespace

TUIThemeKind TUIThemeFactory::GetThemeKind() {
  // A function's static is initialised once, even with several threads calling, so later calls
  // cannot switch the run to another theme.
  static const TUIThemeKind kind =
      IsKestrelEdition() ? TUIThemeKind::tkKestrel : TUIThemeKind::tkDefault;
  return kind;
}

TUIThemeAbs* TUIThemeFactory::GetTheme() { return GetThemeOfKind(GetThemeKind()); }

TUIThemeAbs* TUIThemeFactory::GetThemeOfKind(TUIThemeKind aKind) {
  TThemeMap& map = themeMap();
  // The lock is held while the theme is being made, so two threads cannot make two of a kind. A
  // theme's constructor must therefore not ask this factory for a theme: the mutex is not
  // recursive.
  std::lock_guard guard(map.lock);
  auto found = map.themes.find(aKind);
  if (found == map.themes.end())
    found = map.themes.emplace(aKind, std::unique_ptr<TUIThemeAbs>(CreateTheme(aKind))).first;
  return found->second.get();
}

TUIThemeAbs* TUIThemeFactory::CreateTheme(TUIThemeKind aKind) {
  switch (aKind) {
    case TUIThemeKind::tkDefault:
      return PNew<TUIThemeDefault>();
    case TUIThemeKind::tkKestrel:
      return PNew<TUIThemeKestrel>();
    default:
      return nullptr;
  }
}
