#include "ui/UITheme.h"

#include <QtCore/QFileInfo>
#include <map>
#include <mutex>

#include "foundation/Folders.h"
#include "foundation/GlobalState.h"
#include "platform/PException.h"

TUIThemeDefault::TUIThemeDefault() : TUIThemeDefault(GetAppDataFolder(QString())) {}

TUIThemeDefault::TUIThemeDefault(const QString& appDataFolder) : FAppDataFolder(appDataFolder) {}

const QImage* TUIThemeDefault::GetSplashPicture() {
  if (FSplashPicture) return FSplashPicture.get();
  const QString path = PathCombine(FAppDataFolder, QStringLiteral("loader.png"));
  if (!QFileInfo(path).isFile()) return nullptr;
  auto picture = std::make_unique<QImage>();
  if (!picture->load(path)) throw PException(QStringLiteral("Nie można wczytać obrazu: ") + path);
  FSplashPicture = std::move(picture);
  return FSplashPicture.get();
}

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
  static const TUIThemeKind kind =
      IsKestrelEdition() ? TUIThemeKind::tkKestrel : TUIThemeKind::tkDefault;
  return kind;
}

TUIThemeAbs* TUIThemeFactory::GetTheme() {
  const TUIThemeKind kind = GetThemeKind();
  TThemeMap& map = themeMap();
  std::lock_guard guard(map.lock);
  auto found = map.themes.find(kind);
  if (found == map.themes.end())
    found = map.themes.emplace(kind, std::unique_ptr<TUIThemeAbs>(CreateTheme(kind))).first;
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
