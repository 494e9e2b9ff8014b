#pragma once
// Small helpers shared by the value classes of this library.

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"

// A value without a definition copies itself as its own class; with one, its domain decides.
template <class T>
TJsonValue* MakeLikeValue(const TDataDstAbs& self) {
  if (self.GetDefinition()) return self.TDataDstAbs::CreateLike();
  T* value = PNew<T>();
  value->SetKey(self.GetKey());
  return value;
}

// A text literal of a where text: between single quotes, inner single quotes doubled.
QString QuoteSqlLiteral(const QString& text);
