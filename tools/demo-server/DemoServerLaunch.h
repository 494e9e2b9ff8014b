#pragma once
// How a program starts the demo server for itself (tests, the gallery, benchmarks): on a free
// loopback port, with a fresh database in a folder of its own, and reads the port it listens on.

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Starts the server program and waits for its "listening on <host>:<port>" line; the port, or 0
// with the reason when it does not come up within the wait.
inline quint16 StartDemoServer(QProcess& server, const QString& program, const QString& database,
                               const QStringList& switches, QString& reason, int waitMs = 30000) {
  server.setProgram(program);
  server.setArguments(
      QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), database} +
      switches);
  server.start();
  if (!server.waitForStarted(10000)) {
    reason = server.errorString();
    return 0;
  }
  static const QRegularExpression listening(QStringLiteral(R"(listening on [^:]+:(\d+))"));
  QByteArray output;
  while (server.waitForReadyRead(waitMs)) {
    output += server.readAllStandardOutput();
    const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
    if (match.hasMatch()) return static_cast<quint16>(match.captured(1).toUInt());
  }
  reason = QString::fromUtf8(output + server.readAllStandardError());
  return 0;
}

// The viewer's settings file in the folder, naming the port the viewer connects to; false with the
// reason when it cannot be written.
inline bool WriteDemoSettings(const QString& folder, quint16 port, QString& reason) {
  QFile settings(QDir(folder).filePath(QStringLiteral("config.dst")));
  if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    reason = settings.errorString();
    return false;
  }
  settings.write(R"({"port":")" + QByteArray::number(port) + R"("})");
  return true;
}
