/*
 * Keeps the extra members that hang on a data value as JSON children, each a value with its own
 * definition, looked up by key. Editing starts in FillEditMap, which first makes the missing
 * members and then puts those the user may change into the map; PrepareEditMap then works on that
 * map. The numeric kind builds on the simple one, handing it the keys it does not handle and
 * adding to its map and hint.
 */
#include "datamodel/FieldExtensions.h"

#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/EditValues.h"

namespace {

const QString& CommentKey() {
  static const QString key = QStringLiteral("comment");
  return key;
}
const QString& ForcedKey() {
  static const QString key = QStringLiteral("is_forced");
  return key;
}
const QString& PriorKey() {
  static const QString key = QStringLiteral("prior_value");
  return key;
}

}  // namespace

// --- comment -----------------------------------------------------------------------------------

TDataDstAbs* TSimpleFieldExtension::MakeMemberValue(TDomainDstAbs* domain, const QString& name,
                                                    const QString& title) {
  auto definition = PMake<TDataDefinition>();
  definition->Name = name;
  definition->SetTitle(title);
  definition->Domain = domain;
  // The value is made once the definition has its domain, and only then takes the definition over,
  // to free it with itself.
  TDataDstAbs* value = definition->CreateValue();
  value->SetDefinition(definition.release());
  value->SetOwnsDefinition(true);
  value->SetKey(name);
  return value;
}

TJsonValue* TSimpleFieldExtension::CreateChild(const QString& key) {
  if (key == CommentKey())
    return MakeMemberValue(FindFieldDomain(QStringLiteral("7")), CommentKey(),
                           QStringLiteral("Komentarz"));
  return TFieldExtensionAbs::CreateChild(key);
}

// Covers every member present, so a numeric extension with a blank comment but a filled prior
// value is not empty; one without members is.
bool TSimpleFieldExtension::IsEmpty() const {
  for (int i = 0; i < Count(); ++i)
    if (!GetItem(i)->IsNullOrEmpty()) return false;
  return true;
}

// Null both for a missing member and for a child that is a plain JSON node.
TDataDstAbs* TSimpleFieldExtension::FindMemberValue(const QString& key) const {
  return dynamic_cast<TDataDstAbs*>(FindChild(key));
}

// A member already there keeps its content, so repeated calls are harmless to what the user
// entered.
void TSimpleFieldExtension::AddMissing(const QString& key) {
  if (!FindChild(key)) AddChild(NewChild(key));
}

QString TSimpleFieldExtension::GetMenuCaption() { return QStringLiteral("Komentarz"); }

void TSimpleFieldExtension::FillEditMap(TDataEditValuesAbs* map) {
  // Virtual: on a numeric extension this also makes the forced member, which the override looks up
  // right after.
  EnsureMembers();
  map->Add(FindMemberValue(CommentKey()));
}

void TSimpleFieldExtension::EnsureMembers() { AddMissing(CommentKey()); }

TFieldExtensionAbs* TSimpleFieldExtension::PrepareEditMap(TDataEditValuesAbs*) { return this; }

QString TSimpleFieldExtension::GetHintText() {
  TDataDstAbs* comment = FindMemberValue(CommentKey());
  if (!comment || comment->GetString().isEmpty()) return QString();
  return QStringLiteral("Notatka: ") + comment->GetDisplayTextPlain();
}

// --- forced value ------------------------------------------------------------------------------

TJsonValue* TNumericFieldExtension::CreateChild(const QString& key) {
  if (key == ForcedKey())
    return MakeMemberValue(FindFieldDomain(QStringLiteral("4")), ForcedKey(),
                           QStringLiteral("Wymusić"));
  if (key == PriorKey() && FValue) {
    // A value of the owning value's own class, under a definition of its own.
    auto* prior = static_cast<TDataDstAbs*>(FValue->CreateLike());
    // A separate definition lets the name and title differ from the owning value's, while domain
    // and precision follow it.
    auto definition = PMake<TDataDefinition>();
    definition->Name = PriorKey();
    definition->SetTitle(QStringLiteral("Poprzednia wartość"));
    TDataDefinition* own = FValue->GetDefinition();
    definition->Domain = own ? own->Domain : nullptr;
    definition->Precision = own ? own->Precision : 0;
    prior->SetDefinition(definition.release());
    prior->SetOwnsDefinition(true);
    prior->SetKey(PriorKey());
    return prior;
  }
  return TSimpleFieldExtension::CreateChild(key);
}

// Only mode 2 turns forcing off; without an owning value or definition it stays on.
bool TNumericFieldExtension::ForcingOff() const {
  TDataDefinition* own = FValue ? FValue->GetDefinition() : nullptr;
  return own && own->EnforcementMode == 2;
}

QString TNumericFieldExtension::GetMenuCaption() {
  return ForcingOff() ? QStringLiteral("Komentarz") : QStringLiteral("Komentarz / wymuszenie");
}

void TNumericFieldExtension::FillEditMap(TDataEditValuesAbs* map) {
  TSimpleFieldExtension::FillEditMap(map);
  if (!ForcingOff()) map->Add(FindMemberValue(ForcedKey()));
}

void TNumericFieldExtension::EnsureMembers() {
  AddMissing(CommentKey());
  AddMissing(ForcedKey());
  AddMissing(PriorKey());
}

TFieldExtensionAbs* TNumericFieldExtension::PrepareEditMap(TDataEditValuesAbs* map) {
  // In mode 2 FillEditMap leaves this entry out, so a map filled there is not changed here.
  if (TDataDstAbs* forced = map->FindByName(ForcedKey())) forced->SetText(QStringLiteral("1"));
  return this;
}

QString TNumericFieldExtension::GetHintText() {
  QString hint = TSimpleFieldExtension::GetHintText();
  TDataDstAbs* prior = FindMemberValue(PriorKey());
  if (IsForced() && prior) {
    // The separator needs a comment before it: with comment "abc" and a prior value shown as 12,
    // the hint is "Notatka: abc", a carriage return, "Wartość wyliczona: 12".
    if (!hint.isEmpty()) hint += QLatin1Char('\r');
    hint += QStringLiteral("Wartość wyliczona: ") + prior->GetDisplayTextPlain();
  }
  return hint;
}

bool TNumericFieldExtension::IsForced() const {
  const TJsonValue* forced = FindChild(ForcedKey());
  return forced && forced->GetBoolean();
}

TDataDstAbs* TNumericFieldExtension::EnsurePriorValue() {
  AddMissing(PriorKey());
  return FindMemberValue(PriorKey());
}
