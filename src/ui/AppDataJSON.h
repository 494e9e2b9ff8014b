#pragma once
// The theme data of this installation: the JSON object of "theme.dcf" in the program's
// "appdata" folder (colours an installation may supply), empty when there is no such file.

#include <QtCore/QString>

#include "foundation/Json.h"

class TAppDataJSON : public TJsonValue {
public:
  // Reads "theme.dcf" from the program's "appdata" folder.
  TAppDataJSON();
  // Reads "theme.dcf" from the given folder.
  explicit TAppDataJSON(const QString& appDataFolder);

  void AfterConstruction() override;

  // Whether the theme data has the member, and the member itself (nullptr when absent); keys
  // are looked up lower-cased.
  bool HasValue(const QString& key) const { return FindChild(key) != nullptr; }
  TJsonValue* FindValue(const QString& key) const { return FindChild(key); }

private:
  QString FFolder;
};

// The process's theme data: made once by the start-up, which hands it over here; it is kept
// for the rest of the run. nullptr before.
TAppDataJSON* GetAppDataJSON();
void SetAppDataJSON(TAppDataJSON* data);
