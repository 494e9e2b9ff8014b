#pragma once
// The local cache of attached files: "Orvane/" in the user's cache folder (XDG), and the rules
// that turn a file row's relative path into a file inside it. A relative path comes from the
// server, so nothing it says may lead out of the cache.

#include <QtCore/QString>

// The cache folder, ending with "/"; read from the system once. Empty when the system gives no
// cache folder.
QString GetFileCacheFolder();
// Points the cache at another folder (tests); an empty text goes back to the system's.
void SetFileCacheFolder(const QString& folder);

// The file of a relative path inside the cache folder, or an empty text when the path cannot
// name one: empty, absolute ("/x", "\\srv\x"), with a drive letter ("C:\x"), with a ".." part,
// without a folder or a file name, with a control character or a name or path longer than the
// file system takes, or leading (through a link on disk) out of the cache. "\" separates like
// "/", empty and "." parts are dropped.
QString CacheFileOf(const QString& cacheFolder, const QString& relativePath);

// The MD5 of the file's bytes as 32 upper-case hexadecimal digits; empty when it cannot be read.
QString FileMd5Hex(const QString& path);
// Whether a local digest answers the server's: equal (both trimmed), no expected digest at all,
// or the local digest without its leading zeros equal to the server's (written as a number).
bool ChecksumMatches(const QString& expected, const QString& actual);
