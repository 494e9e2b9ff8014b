#pragma once

// A one-page delivery note as a scanner's software saves it. Padded to a size, it is as large
// as a scan at a high resolution: a comment after the page, then the end of the file repeated,
// which a reader reads first.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

inline QByteArray DeliveryNotePdf(const QString& number, qint64 size = 0) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("wz.pdf"));
  {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    writer.setTitle(QStringLiteral("Dowód dostawy ") + number);
    QPainter painter(&writer);
    painter.fillRect(QRect(40, 40, 515, 70), QColor(0x30, 0x30, 0x30));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(20);
    painter.setFont(font);
    painter.drawText(QRect(50, 50, 500, 50), Qt::AlignVCenter, QStringLiteral("WZ ") + number);
    painter.setPen(Qt::black);
    font.setPointSize(11);
    painter.setFont(font);
    const char* const lines[] = {"Dostawca: Hurtownia Spożywcza Kłos Sp. z o.o., Poznań",
                                 "Odbiorca: Delikatesy Pod Lipami, Gniezno",
                                 "1. Herbata czarna liściasta 100 g    24 szt.",
                                 "2. Kawa ziarnista Arabica 1 kg        6 szt."};
    int top = 140;
    for (const char* line : lines) {
      painter.drawText(QPoint(50, top), QString::fromUtf8(line));
      top += 24;
    }
  }
  QFile file(path);
  QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  if (size > bytes.size()) {
    const QByteArray tail = bytes.mid(bytes.lastIndexOf("startxref"));
    const qint64 padding = size - bytes.size() - tail.size() - 2;
    bytes += '%' + QByteArray(padding, '0') + '\n' + tail;
  }
  return bytes;
}
