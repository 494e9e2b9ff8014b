/*
 * Runs a Python helper as a child process and exchanges data with it through a temporary folder.
 * The constructor blocks until the helper prints its port; after that a test may set a reply file
 * and read back what the helper recorded. ParsePost turns a recorded post into a path and ordered
 * fields.
 */
#pragma once
// The local mail server and HTTPS service of mail_servers.py, each with a certificate from an
// authority made for the test (ca.pem in its folder).

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <map>

class TLocalServer {
public:
  explicit TLocalServer(const QString& mode) {
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(MAIL_SERVERS_SCRIPT), mode, FFolder.path()});
    FProcess.waitForStarted(30000);
    // Output may arrive in pieces, so it is gathered until a full line is there; each wait lasts
    // up to 60 seconds.
    QByteArray line;
    while (!line.contains('\n') && FProcess.waitForReadyRead(60000)) line += FProcess.readAll();
    // "PORT 40123" gives 40123. Any other line, or none, leaves the port at 0, which tests check
    // before going on.
    if (line.startsWith("PORT ")) FPort = line.mid(5).trimmed().toInt();
  }
  ~TLocalServer() {
    // Closing the helper's standard input is its signal to end; it is killed only if it still runs
    // after five seconds.
    FProcess.closeWriteChannel();
    if (!FProcess.waitForFinished(5000)) {
      FProcess.kill();
      FProcess.waitForFinished(5000);
    }
  }
  int Port() const { return FPort; }
  QString CaFile() const { return FFolder.filePath(QStringLiteral("ca.pem")); }
  QString Folder() const { return FFolder.path(); }
  QString BaseUrl() const { return QStringLiteral("https://127.0.0.1:%1/").arg(FPort); }
  void SetReply(const QByteArray& reply) const {
    QFile file(FFolder.filePath(QStringLiteral("reply.txt")));
    if (file.open(QIODevice::WriteOnly)) file.write(reply);
  }
  // A missing file and an empty one both give an empty array; Has tells them apart.
  QByteArray Read(const QString& name) const {
    QFile file(FFolder.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  bool Has(const QString& name) const { return QFile::exists(FFolder.filePath(name)); }
  QJsonObject Json(const QString& name) const {
    return QJsonDocument::fromJson(Read(name)).object();
  }

private:
  QTemporaryDir FFolder;
  QProcess FProcess;
  int FPort = 0;
};

// A post's path and its fields in the order sent, each value URL-decoded once (the raw
// Base64 text).
struct TReceivedPost {
  QString path;
  std::vector<std::pair<QString, QByteArray>> fields;
  // The first field of that name wins, and an absent field looks the same as an empty one.
  QByteArray Raw(const QString& name) const {
    for (const auto& field : fields)
      if (field.first == name) return field.second;
    return QByteArray();
  }
  QByteArray Decoded(const QString& name) const { return QByteArray::fromBase64(Raw(name)); }
  QStringList Names() const {
    QStringList names;
    for (const auto& field : fields) names << field.first;
    return names;
  }
};

// The first line is the path and the rest the form. From "/a", a newline and "x=1%2B2&y", the path
// is /a and x is "1+2", while y is dropped for having no equals sign. Only the first equals sign
// splits a pair, so Base64 padding stays in the value, and a bare plus is not turned into a space.
inline TReceivedPost ParsePost(const QByteArray& text) {
  TReceivedPost post;
  const qsizetype newline = text.indexOf('\n');
  post.path = QString::fromUtf8(text.left(newline));
  for (const QByteArray& pair : text.mid(newline + 1).split('&')) {
    const qsizetype equals = pair.indexOf('=');
    if (equals < 0) continue;
    post.fields.emplace_back(QString::fromLatin1(pair.left(equals)),
                             QByteArray::fromPercentEncoding(pair.mid(equals + 1)));
  }
  return post;
}
