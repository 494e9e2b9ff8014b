/*
 * Keeps the one current drag object in a function's static and stamps each new one with a rising
 * serial, which MakeMimeData writes out and FromMimeData compares with the current object's.
 */
#include "views/GridDrag.h"

#include <QtCore/QMimeData>

namespace {

std::unique_ptr<TOptionDragObject>& Instance() {
  static std::unique_ptr<TOptionDragObject> instance;
  return instance;
}

quint64 NextSerial() {
  static quint64 serial = 0;
  return ++serial;
}

}  // namespace

TOptionDragObject* TOptionDragObject::NewDragObject() {
  // Pointers to the earlier object dangle from here on.
  Instance().reset(new TOptionDragObject);
  Instance()->FSerial = NextSerial();
  return Instance().get();
}

TOptionDragObject* TOptionDragObject::Current() { return Instance().get(); }

const QString& TOptionDragObject::MimeType() {
  static const QString type = QStringLiteral("application/x-velmora-option-rows");
  return type;
}

std::unique_ptr<QMimeData> TOptionDragObject::MakeMimeData() const {
  auto data = std::make_unique<QMimeData>();
  data->setData(MimeType(), QByteArray::number(FSerial));
  return data;
}

TOptionDragObject* TOptionDragObject::FromMimeData(const QMimeData* data) {
  TOptionDragObject* current = Current();
  if (!data || !current || !data->hasFormat(MimeType())) return nullptr;
  bool ok = false;
  const quint64 serial = data->data(MimeType()).toULongLong(&ok);
  // With drag 5 current, data carrying 4 is refused, as is text that is no number.
  return ok && serial == current->FSerial ? current : nullptr;
}
