// The measuring option of the benchmarks over the generated select answer: its 12 fields with
// the domains of their kinds, as a server's dictionary would define them.
#pragma once

#include <memory>

#include "datamodel/DataDefinition.h"
#include "datamodel/FieldDst.h"
#include "datamodel/SysTables.h"
#include "editing/Domains.h"

namespace bench {

// Field ids are derived from this id as kOption * 100 plus the field's place, so the twelve fields
// get 360000012301 to 360000012312, which need 64 bits.
constexpr qint64 kOption = 3600000123LL;

enum TKind { kText, kAmount, kDate, kFlag, kNumber };
struct TFieldSpec {
  const char* name;
  TKind kind;
};
// The order matters: a field inserted in the middle shifts the ids of those after it.
inline const TFieldSpec kFields[] = {
    {"nazwa", kText},         {"symbol", kText}, {"netto", kAmount}, {"brutto", kAmount},
    {"data", kDate},          {"zmiana", kText}, {"aktywny", kFlag}, {"id_sys_option", kNumber},
    {"id_sys_user", kNumber}, {"nip", kText},    {"ilosc", kAmount}, {"uwagi", kText}};

// Owns one domain per kind, shared by the fields of that kind: netto, brutto and ilosc get the
// same pointer. It must outlive a definition made from it.
struct TDomains {
  std::unique_ptr<TDomainDstAbs> text = PMake<TDefaultDomain>();
  std::unique_ptr<TDomainDstAbs> amount = PMake<TCurrencyDomain>();
  std::unique_ptr<TDomainDstAbs> date = PMake<TDateDomain>();
  std::unique_ptr<TDomainDstAbs> flag = PMake<TBooleanDomain>();
  std::unique_ptr<TDomainDstAbs> number = PMake<TIntegerDomain>();
  // A kind without its own case, as kText, gets the text domain.
  TDomainDstAbs* Of(TKind kind) const {
    switch (kind) {
      case kAmount:
        return amount.get();
      case kDate:
        return date.get();
      case kFlag:
        return flag.get();
      case kNumber:
        return number.get();
      default:
        return text.get();
    }
  }
};

// The caller owns the returned option.
inline TSysOptionDst* MakeDefinition(const TDomains& domains) {
  auto* option = PNew<TSysOptionDst>();
  option->SetRowId(kOption);
  // The list takes over the fields allocated below.
  option->GetFieldList()->SetOwnsObjects(true);
  qint64 fieldId = kOption * 100;
  for (const TFieldSpec& spec : kFields) {
    auto* field = PNew<TFieldDst>();
    // Incremented first, so nazwa gets 360000012301.
    field->SetRowId(++fieldId);
    field->SetOptionId(kOption);
    field->GetFieldDefinition()->Name = QString::fromLatin1(spec.name);
    field->GetFieldDefinition()->SetTitle(QString::fromLatin1(spec.name));
    field->GetFieldDefinition()->Domain = domains.Of(spec.kind);
    option->GetFieldList()->Add(field);
  }
  return option;
}

}  // namespace bench
