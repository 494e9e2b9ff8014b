#include "datamodel/LayoutTablesBase.h"

#include <cmath>

qint64 SysRead::Mm(TJsonValue* member) {
  return static_cast<qint64>(std::nearbyint(Float(member) * 10000.0));
}
