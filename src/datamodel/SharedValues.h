#pragma once
// The process-wide values of the data model: the empty value that Get-style look-ups answer
// instead of nil, the zero amount that printed grids put into empty summable cells, and the
// default field whose values hold JSON keys that no field describes.

#include "datamodel/DataValue.h"

class TFieldDst;
class TDomainDstAbs;

// The shared empty value: takes no text, runs no change handling, is computed (so it takes no
// default and cannot be edited).
class TDataDstEmpty : public TDataDstAbs {
public:
  TDataDstEmpty();
  ~TDataDstEmpty() override;
  void SetText(const QString& text) override;
  bool IsComputed() override { return true; }
};

// The default field ("default_field", row id -2, hidden, not editable, not searched), made on
// first use; rows bind every unknown JSON key to a value of it.
TFieldDst* GetDefaultField();
// The domain of the default field (owned by it); the field domains install theirs. Without
// one, its values are plain values.
void SetDefaultFieldDomain(std::unique_ptr<TDomainDstAbs> domain);

// The shared zero amount, made by the value classes that know amounts; recognised by identity.
TDataDstAbs* GetSharedZeroAmount();
// Takes ownership; the previous one is freed.
void SetSharedZeroAmount(std::unique_ptr<TDataDstAbs> value);

// Frees the shared objects at the end of the process (also run by a static guard). Failures are
// swallowed; the empty value may be freed only here.
void FinalizeSharedValues();
