/*
 * Parses a settings file into this JSON object itself and copies its members to typed fields.
 * AfterConstruction drives the loading and fills in the default host and port last, so they also
 * cover a file that lacks them.
 */
#include "foundation/ConfigJson.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <atomic>

#include "foundation/Folders.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonParser.h"
#include "foundation/libMessages.h"

namespace {
// Only the pointer is atomic; storing another one does not free the earlier object.
std::atomic<TConfigJSON*> configInstance{nullptr};
}

TConfigJSON::TConfigJSON() = default;

TConfigJSON::TConfigJSON(const QString& folder, const QStringList& params)
    : FFolder(folder), FParams(params), FUseProgram(false) {}

void TConfigJSON::AfterConstruction() {
  TJsonValue::AfterConstruction();
  if (FUseProgram) {
    FFolder = GetExeFolder();
    FParams = GetProgramParams();
  }
  bool loaded = false;
  // A file that exists counts as loaded even when parsing fails, so "config" is tried only when
  // the named file is missing.
  if (!FParams.isEmpty()) loaded = LoadFile(FParams.first());
  if (!loaded) LoadFile(QStringLiteral("config"));
  if (host.isEmpty()) {
    host = QStringLiteral("127.0.0.1");
    local = true;
  }
  if (port == 0) port = 1617;
}

bool TConfigJSON::LoadFile(const QString& name) {
  QString path = PathCombine(FFolder, name + QStringLiteral(".dst"));
  if (name.isEmpty() || !QFileInfo(path).isFile()) {
    ReadPort();
    return false;
  }
  try {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) TJsonParser::Parse(QString::fromUtf8(file.readAll()), this);
    host = GetChildString(QStringLiteral("host"));
    ReadPort();
    comp = GetChildInteger(QStringLiteral("comp"));
    softname = GetChildString(QStringLiteral("softname"));
    ver = GetChildString(QStringLiteral("ver"));
  } catch (...) {
    // A settings file that cannot be read leaves the defaults.
  }
  return true;
}

void TConfigJSON::ReadPort() {
  bool ok = false;
  uint value = GetChildString(QStringLiteral("port")).toUInt(&ok, 10);
  // 65535 is accepted; 65536 or a text that is no number gives 0, which AfterConstruction turns
  // into 1617.
  port = (ok && value <= 0xFFFF) ? quint16(value) : 0;
}

QString TConfigJSON::GetProgramFolderName() const {
  return softname.isEmpty() ? QStringLiteral("Orvane") : QStringLiteral("Velmora/") + softname;
}

TConfigJSON* GetConfigJSON() { return configInstance.load(); }
void SetConfigJSON(TConfigJSON* config) { configInstance.store(config); }
