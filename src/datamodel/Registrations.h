#pragma once
// Which class the server's numeric kinds make: action types and print-object types. The classes
// themselves belong to the option and print libraries, which offer them by class name; a row
// whose class is not offered registers nothing, so its kind makes no object.

#include <QtCore/QString>
#include <vector>

#include "foundation/Registries.h"

class TSysActionDst;

// One row of a registration table: the key (a server id as decimal text) and the class name.
struct TRegistration {
  QString key;
  QString className;
};

// The action types in registration order (22 browse … 516 edit sheet).
const std::vector<TRegistration>& ActionTypeRegistrations();
// The print-object types in registration order (55 and 274 share one class).
const std::vector<TRegistration>& PrintObjectRegistrations();

// The action classes of the option library, by class name (foundation/Services.h). Nothing
// known: no class.
class IActionClasses {
public:
  virtual ~IActionClasses() = default;
  virtual TComponentClass FindActionClass(const QString& className);
};

// The print-object classes of the print library, by class name. Nothing known: no class.
class IPrintObjectClasses {
public:
  virtual ~IPrintObjectClasses() = default;
  virtual TPClass FindPrintObjectClass(const QString& className);
};

// Fills the registry from the table with the classes offered; answers the keys registered.
QStringList RegisterActionClasses(TRTTIComponentList* registry);
QStringList RegisterPrintObjectClasses(TRTTIObjectList* registry);

// A new action object of the definition's type with the owner; nullptr, after a log line, for a
// type without a class.
TPObject* CreateActionObject(TRTTIComponentList* registry, TSysActionDst* action,
                             TComponentOwner* owner);
