/*
 * Builds, hands out and frees the data model's process-wide objects, held as raw pointers in
 * file-level globals. The empty value and the default field are made on first request, while the
 * zero amount and the default field's domain are installed from outside and replace their
 * predecessor. FinalizeSharedValues frees them all and raises a flag that lets the empty value be
 * destroyed without an error message.
 */
#include "datamodel/SharedValues.h"

#include <QtCore/QCoreApplication>

#include "datamodel/DataDefinition.h"
#include "datamodel/FieldDst.h"
#include "foundation/libMessages.h"

namespace {

TDataDstAbs* GEmptyValue = nullptr;
TDataDstAbs* GZeroAmount = nullptr;
TFieldDst* GDefaultField = nullptr;
TDomainDstAbs* GDefaultFieldDomain = nullptr;
bool GFinalizing = false;

}  // namespace

TDataDstEmpty::TDataDstEmpty() {
  SetDefinition(PNew<TDataDefinition>());
  SetOwnsDefinition(true);
}

TDataDstEmpty::~TDataDstEmpty() {
  // Only the shared instance is guarded; other objects of this class may come and go. Clearing the
  // pointer makes the next GetEmptyValue build a new one.
  if (this == GEmptyValue) {
    if (!GFinalizing)
      ShowServerError(QStringLiteral("Próba zwoleniania globalnego obiektu DataEmpty."), QString(),
                      QString());
    GEmptyValue = nullptr;
  }
}

void TDataDstEmpty::SetText(const QString&) {}

TDataDstAbs* TDataDstAbs::GetEmptyValue() {
  if (!GEmptyValue) GEmptyValue = PNew<TDataDstEmpty>();
  return GEmptyValue;
}

TFieldDst* GetDefaultField() {
  if (!GDefaultField) {
    GDefaultField = PNew<TFieldDst>();
    GDefaultField->SetRowId(-2);
    TDataDefinition* definition = GDefaultField->GetFieldDefinition();
    definition->Name = QStringLiteral("default_field");
    definition->SetTitle(QStringLiteral("Default field"));
    definition->Hidden = true;
    definition->ClientNotEdit = true;
    definition->DontSearch = true;
    definition->Domain = GDefaultFieldDomain;
  }
  return GDefaultField;
}

void SetDefaultFieldDomain(std::unique_ptr<TDomainDstAbs> domain) {
  delete GDefaultFieldDomain;
  GDefaultFieldDomain = domain.release();
  // A default field made later picks the domain up in GetDefaultField.
  if (GDefaultField) GDefaultField->GetFieldDefinition()->Domain = GDefaultFieldDomain;
}

TDataDstAbs* GetSharedZeroAmount() { return GZeroAmount; }

void SetSharedZeroAmount(std::unique_ptr<TDataDstAbs> value) {
  delete GZeroAmount;
  GZeroAmount = value.release();
}

void FinalizeSharedValues() {
  GFinalizing = true;
  try {
    delete GEmptyValue;
    GEmptyValue = nullptr;
    FreeAndNil(GZeroAmount);
    // The field goes before the domain its definition points to.
    FreeAndNil(GDefaultField);
    FreeAndNil(GDefaultFieldDomain);
  } catch (...) {
    if (QCoreApplication::instance())
      ShowInfo(QStringLiteral("Bląd DataBaseAbstract - FInalization."));
  }
  GFinalizing = false;
}
