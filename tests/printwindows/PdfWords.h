#pragma once
// A PDF file as poppler-utils read it: the words of each page with their boxes in millimetres
// from the page's top left (pdftotext -bbox), and the fonts that are not embedded (pdffonts).

#include <QtCore/QList>
#include <QtCore/QProcess>
#include <QtCore/QRectF>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>

struct TPdfWord {
  QString text;
  QRectF box;
};

struct TPdfPage {
  QList<TPdfWord> words;

  // The words joined by single blanks (a no-break space splits words as a blank does).
  QString Text() const {
    QStringList texts;
    for (const TPdfWord& word : words) texts << word.text;
    return texts.join(u' ');
  }
  // The box around the first run of words that spells the phrase; empty when there is none.
  QRectF Find(const QString& phrase) const {
    const QStringList parts = Words(phrase);
    for (qsizetype i = 0; i + parts.size() <= words.size() && !parts.isEmpty(); ++i) {
      QRectF box;
      qsizetype k = 0;
      while (k < parts.size() && words[i + k].text == parts[k]) box |= words[i + k++].box;
      if (k == parts.size()) return box;
    }
    return {};
  }
  // How many runs of words spell the phrase.
  int Count(const QString& phrase) const {
    const QStringList parts = Words(phrase);
    int count = 0;
    for (qsizetype i = 0; i + parts.size() <= words.size() && !parts.isEmpty(); ++i) {
      qsizetype k = 0;
      while (k < parts.size() && words[i + k].text == parts[k]) ++k;
      if (k == parts.size()) ++count;
    }
    return count;
  }
  static QStringList Words(const QString& text) {
    QString plain = text;
    plain.replace(QChar(0xA0), u' ');
    return plain.split(u' ', Qt::SkipEmptyParts);
  }
};

// The program's standard output; error tells why when it did not run or failed.
inline QString RunPdfTool(const QString& program, const QStringList& arguments, QString& error) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    error = program + QStringLiteral(": ") + process.errorString() + u' ' +
            QString::fromUtf8(process.readAllStandardError());
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

inline QList<TPdfPage> ReadPdfWords(const QString& file, QString& error) {
  const QString text = RunPdfTool(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-bbox"), file, QStringLiteral("-")}, error);
  QList<TPdfPage> pages;
  if (!error.isEmpty()) return pages;
  static const QRegularExpression tag(
      QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                     "yMax=\"([\\d.]+)\">([^<]*)</word>"));
  const double mm = 25.4 / 72.0;
  for (auto it = tag.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    if (match.captured(0) == QLatin1String("<page ")) {
      pages.append(TPdfPage());
      continue;
    }
    if (pages.isEmpty()) continue;
    QString word = match.captured(5);
    word.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    const QRectF box(QPointF(match.captured(1).toDouble() * mm, match.captured(2).toDouble() * mm),
                     QPointF(match.captured(3).toDouble() * mm, match.captured(4).toDouble() * mm));
    for (const QString& part : TPdfPage::Words(word)) pages.last().words.append({part, box});
  }
  return pages;
}

// The names of the file's fonts that are not embedded; error tells why when pdffonts failed or
// listed no font at all.
inline QStringList FontsNotEmbedded(const QString& file, QString& error) {
  const QStringList lines = RunPdfTool(QStringLiteral("pdffonts"), {file}, error).split(u'\n');
  QStringList missing;
  if (!error.isEmpty()) return missing;
  // The ruler under the heading gives the columns: name, type, encoding, emb, ...
  qsizetype ruler = -1;
  for (qsizetype i = 0; i < lines.size() && ruler < 0; ++i)
    if (lines[i].startsWith(QLatin1String("---"))) ruler = i;
  if (ruler < 0) {
    error = QStringLiteral("pdffonts listed no fonts");
    return missing;
  }
  static const QRegularExpression dashes(QStringLiteral("-+"));
  QList<QRegularExpressionMatch> columns;
  for (auto it = dashes.globalMatch(lines[ruler]); it.hasNext();) columns << it.next();
  if (columns.size() < 4 || ruler + 1 >= lines.size() || lines[ruler + 1].trimmed().isEmpty()) {
    error = QStringLiteral("pdffonts listed no fonts");
    return missing;
  }
  for (qsizetype i = ruler + 1; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (line.trimmed().isEmpty()) continue;
    const QString embedded = line.mid(columns[3].capturedStart(), columns[3].capturedLength());
    if (embedded.trimmed() != QLatin1String("yes"))
      missing << line.left(columns[0].capturedLength()).trimmed();
  }
  return missing;
}
