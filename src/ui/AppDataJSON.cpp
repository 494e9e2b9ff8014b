/*
 * Fills a JSON object from an optional file after construction and holds the process's one
 * instance, which GetAppDataJSON lends out without giving up ownership.
 */
#include "ui/AppDataJSON.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <memory>

#include "foundation/Folders.h"
#include "foundation/JsonParser.h"

namespace {
std::unique_ptr<TAppDataJSON> appDataInstance;
}

TAppDataJSON::TAppDataJSON() : TAppDataJSON(GetAppDataFolder(QString())) {}

TAppDataJSON::TAppDataJSON(const QString& appDataFolder) : FFolder(appDataFolder) {
  SetKind(TJsonKind::jkObject);
}

void TAppDataJSON::AfterConstruction() {
  TJsonValue::AfterConstruction();
  QFile file(PathCombine(FFolder, QStringLiteral("theme.dcf")));
  if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly)) return;
  // A text the parser cannot read leaves what it read; the built-in values fill the rest.
  TJsonParser::Parse(QString::fromUtf8(file.readAll()), this);
}

TAppDataJSON* GetAppDataJSON() { return appDataInstance.get(); }

void SetAppDataJSON(TAppDataJSON* data) {
  // Resetting a unique_ptr to the pointer it already holds would delete the object and keep a
  // dangling pointer.
  if (data != appDataInstance.get()) appDataInstance.reset(data);
}
