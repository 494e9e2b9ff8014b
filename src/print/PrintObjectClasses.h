#pragma once
// The print library's classes for the print-object registry, and what the print manager needs
// to make print objects of report-component rows on its own.

#include <QtCore/QString>
#include <memory>

#include "datamodel/LayoutTablesPrint.h"
#include "datamodel/Registrations.h"

class TPrintObjectAbs;
class TRTTIObjectList;

// Offers the print objects the library builds, by class name.
class TPrintObjectClasses : public IPrintObjectClasses {
public:
  TPClass FindPrintObjectClass(const QString& className) override;
};

// A registry of the library's own classes under the registration keys, for print managers
// that were given none.
TRTTIObjectList* PrintLibraryObjects();

// The print object of a component kind's key ("54", "271"...); nullptr for a key without a
// class.
std::unique_ptr<TPrintObjectAbs> CreatePrintObject(TRTTIObjectList* registry, const QString& key);

// Layout rows of a complex domain (8 report components, 9 printed grid columns) read from a
// JSON array text.
std::unique_ptr<TTableData> ReadLayoutRows(qint64 complexDomain, const QString& arrayJson);
inline std::unique_ptr<TTableData> ReadReportComponents(const QString& arrayJson) {
  return ReadLayoutRows(8, arrayJson);
}
