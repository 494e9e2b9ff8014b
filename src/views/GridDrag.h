#pragma once
// Rows of an option dragged out of a data grid: one drag object at a time for the whole
// program, carried by a private MIME type that names it, so that only this process's current
// drag is ever taken from a drop.

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

class IGridOptionManager;
class QMimeData;
class TTableRowDstAbs;

class TOptionDragObject {
public:
  // Frees the current drag object and makes a new one.
  static TOptionDragObject* NewDragObject();
  static TOptionDragObject* Current();
  // The MIME type of a drag of rows.
  static const QString& MimeType();
  // The drag's data naming this object.
  std::unique_ptr<QMimeData> MakeMimeData() const;
  // The current drag object when the data names it; nullptr for anything else.
  static TOptionDragObject* FromMimeData(const QMimeData* data);

  IGridOptionManager* SourceManager = nullptr;
  // Not owned.
  QList<TTableRowDstAbs*> Rows;

private:
  TOptionDragObject() = default;
  quint64 FSerial = 0;
};
