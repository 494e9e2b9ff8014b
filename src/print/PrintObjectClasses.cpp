/*
 * Turns text into print data along two separate paths. For objects, a class name picks a class
 * handle, the registration rows pair those handles with keys in one shared registry, and a key
 * then creates an object from the registry the caller passes. For layout rows, a table is made for
 * the domain first and the JSON parser then fills it.
 */
#include "print/PrintObjectClasses.h"

#include "datamodel/LayoutTables.h"
#include "foundation/JsonParser.h"
#include "foundation/Registries.h"
#include "print/GridObjects.h"
#include "print/LineObjects.h"
#include "print/SimpleObjects.h"
#include "print/TableObjects.h"
#include "print/TaxForm.h"

// Names match exactly, including case. An unmatched name gives an unassigned class, which
// PrintLibraryObjects tests for, so a new class needs a branch here as well as a registration row.
TPClass TPrintObjectClasses::FindPrintObjectClass(const QString& className) {
  if (className == QLatin1String("TPrintTextObject"))
    return TPClass::Of<TPrintTextObject>(className);
  if (className == QLatin1String("TPrintSpaceObject"))
    return TPClass::Of<TPrintSpaceObject>(className);
  if (className == QLatin1String("TPrintNewPageObject"))
    return TPClass::Of<TPrintNewPageObject>(className);
  if (className == QLatin1String("TPrintImageObject"))
    return TPClass::Of<TPrintImageObject>(className);
  if (className == QLatin1String("TPrintGridObject"))
    return TPClass::Of<TPrintGridObject>(className);
  if (className == QLatin1String("TPrintFrameObject"))
    return TPClass::Of<TPrintFrameObject>(className);
  if (className == QLatin1String("TPrintTableObject"))
    return TPClass::Of<TPrintTableObject>(className);
  if (className == QLatin1String("TPrintGroupGridObject"))
    return TPClass::Of<TPrintGroupGridObject>(className);
  if (className == QLatin1String("TPrintLineObject"))
    return TPClass::Of<TPrintLineObject>(className);
  if (className == QLatin1String("TPrintPitAreaObject"))
    return TPClass::Of<TPrintPitAreaObject>(className);
  if (className == QLatin1String("TPrintPitEditObject"))
    return TPClass::Of<TPrintPitEditObject>(className);
  if (className == QLatin1String("TPrintPitTextObject"))
    return TPClass::Of<TPrintPitTextObject>(className);
  if (className == QLatin1String("TPrintPitCheckObject"))
    return TPClass::Of<TPrintPitCheckObject>(className);
  return TPClass();
}

TRTTIObjectList* PrintLibraryObjects() {
  // Built on the first call and then shared by later callers. The static keeps ownership, so the
  // returned pointer must not be deleted.
  static const std::unique_ptr<TRTTIObjectList> registry = [] {
    auto made = PMake<TRTTIObjectList>();
    TPrintObjectClasses classes;
    for (const TRegistration& row : PrintObjectRegistrations()) {
      TPClass printClass = classes.FindPrintObjectClass(row.className);
      // A row whose class is not built here is passed over, and its key gets no class from this
      // loop.
      if (printClass.IsAssigned()) made->RegisterClass(row.key, printClass);
    }
    return made;
  }();
  return registry.get();
}

std::unique_ptr<TPrintObjectAbs> CreatePrintObject(TRTTIObjectList* registry, const QString& key) {
  if (!registry) return nullptr;
  std::unique_ptr<TPObject> made = registry->CreateByName(key);
  auto* typed = dynamic_cast<TPrintObjectAbs*>(made.get());
  if (!typed) return nullptr;
  // Ownership is given up only after the cast has succeeded; on the early return above, the first
  // pointer still owns the object and frees it.
  static_cast<void>(made.release());
  return std::unique_ptr<TPrintObjectAbs>(typed);
}

namespace {

// Parses the member "rows" into the table.
class TRowsHolder : public TJsonValue {
public:
  explicit TRowsHolder(TTableData* table) : FTable(table) {}
  TJsonValue* CreateChild(const QString& key) override {
    if (key != QLatin1String("rows")) return TJsonValue::CreateChild(key);
    // The table stays owned by ReadLayoutRows and is only lent to the parser, so the flag is set
    // before it is handed over.
    FTable->SetDontAddToParent(true);
    return FTable;
  }

private:
  TTableData* FTable;
};

}  // namespace

std::unique_ptr<TTableData> ReadLayoutRows(qint64 complexDomain, const QString& arrayJson) {
  std::unique_ptr<TTableData> table = CreateLayoutTable(complexDomain);
  TRowsHolder holder(table.get());
  // The holder matches a member name, so the bare array is wrapped in an object: [{"a":1}] becomes
  // {"rows":[{"a":1}]}.
  TJsonParser::Parse(QStringLiteral("{\"rows\":") + arrayJson + u'}', &holder);
  return table;
}
