#pragma once
// The program's folders and small file helpers.
//
// The program folder is the executable's folder: the settings file, "appdata" (theme file and
// pictures) and "resources" (a company's attached files) lie there. The application data of
// the user and of all users is the user's data folder (XDG), the temporary folder is the
// system's. Folder texts end with "/".

#include <QtCore/QString>
#include <QtCore/QStringList>

// The folder of the running executable.
QString GetExeFolder();
// The name alone for an empty folder; else the folder, "/" unless it ends with one, the name.
QString PathCombine(const QString& aFolder, const QString& aName);
// Appends "/" unless the path ends with one; an empty path becomes "/".
void IncludeBackslash(QString& aPath);
// Creates the folder with every missing parent; whether it exists afterwards.
bool ForceFolder(const QString& aFolder);
// As ForceFolder, the last folder readable by its owner alone (0700).
bool ForcePrivateFolder(const QString& aFolder);
// Makes a file readable and writable by its owner alone (0600): logs and remembered logins.
bool MakeFilePrivate(const QString& aPath);
QString GetTempFolder();
// The program folder, "resources/", the login's company number, "/" and the name.
QString GetResourcesFolder(const QString& aName);
// The program folder, "appdata/" and the name.
QString GetAppDataFolder(const QString& aName);
// The program's data folder of all users, "Orvane/" in the user's data folder; '' when the
// system gives no data folder.
QString GetCommonAppDataFolder();
// "logs/" in the program's data folder, created when missing; '' when that fails.
QString GetLogsFolder();

// The file name without folder and extension.
QString FileNameWithoutExt(const QString& aPath);
// The extension without its dot.
QString FileExtWithoutDot(const QString& aFileName);
// 1 "csv", 2 "txt", anything else "xml".
QString ExportExtension(int aExportType);
// The file-dialog filter of all files.
QString AllFilesFilter();
// 0 for a file that cannot be read.
quint64 GetFileSizeBytes(const QString& aPath);
// Whole kilobytes plus one, also for exact multiples of 1024.
quint64 GetFileSizeKB(const QString& aPath);

// The program's command line, the executable first. The application's own arguments unless
// set here (tests set theirs; an empty list returns to the application's).
QStringList ProgramArguments();
void SetProgramArguments(const QStringList& aArguments);
// Whether any parameter after the executable contains the text.
bool HasParamContaining(const QString& aText);
// Every part of the command line, the executable first, each followed by CR LF.
QString GetCommandLineText();

// Moves the source to the target name, replacing the target when it can be deleted (a link
// in its place goes, not what it points to); whether the move succeeded.
bool ReplaceFile(const QString& aSource, const QString& aTarget);
// Starts the program with the parameters (split as a shell would, without the shell) in the
// working folder when one is given, and lets it run on its own. False when the program does
// not exist or cannot be started. The show-window value has no meaning here. There is no
// "idle for input" to wait for on this system: callers that need the program ready wait for
// what it offers (the connector, for its port).
bool StartProcessAndWait(const QString& aExecutable, int aShowWindow, const QString& aParameters,
                         const QString& aWorkingFolder);
