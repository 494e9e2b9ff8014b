#pragma once
// The connection settings of this installation, read from a small JSON file beside the
// executable: "<name>.dst", where the name is the first command-line parameter when such a
// file exists, else "config". A missing or unreadable file leaves the defaults: a server
// installation on this computer at 127.0.0.1:1617.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "foundation/Json.h"

class TConfigJSON : public TJsonValue {
public:
  // Reads the file of the running program (its folder and parameters).
  TConfigJSON();
  // Reads from the given folder as if the program had the given parameters (from the first on).
  TConfigJSON(const QString& folder, const QStringList& params);

  void AfterConstruction() override;

  // Reads "<name>.dst" from the folder; false when that file does not exist.
  bool LoadFile(const QString& name);
  // The port from the member "port"; 0 when missing or not a number.
  void ReadPort();
  // Sub-folder of this installation inside the program's data folders.
  QString GetProgramFolderName() const;

  QString host;
  // The server runs on this computer: set only when the file names no host.
  bool local = false;
  quint16 port = 0;
  // A fixed company; above 0 the login uses it and ignores the company field.
  qint64 comp = 0;
  QString softname;
  // Free version suffix appended to the version texts the program shows and sends.
  QString ver;

private:
  QString FFolder;
  QStringList FParams;
  bool FUseProgram = true;
};

// The process-wide settings, made and freed by the start-up; nullptr before.
TConfigJSON* GetConfigJSON();
void SetConfigJSON(TConfigJSON* config);
