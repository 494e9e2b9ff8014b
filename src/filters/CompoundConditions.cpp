/*
 * Combines child conditions into AND and OR nodes that can nest to any depth. The base class owns
 * the children and builds descriptions, JSON and where text by asking each child in turn, leaving
 * out those that return nothing; its yes-or-no questions are folded over the children in the same
 * way. The derived classes supply the joining word, the test of a row and an empty node of their
 * own kind for copying. Slots may hold null or an item that is no ICondition, so the loops check
 * before they use a child.
 */
#include "filters/CompoundConditions.h"

#include <QtCore/QStringList>

#include "datamodel/GridRow.h"
#include "foundation/Json.h"
#include "foundation/libString.h"

TCompoundCondition::~TCompoundCondition() = default;

void TCompoundCondition::Add(std::unique_ptr<TModelConditionAbs> child) {
  FItems.push_back(std::move(child));
}

// The child previously at index is destroyed here, so pointers got earlier from GetItem for that
// place dangle. An index out of range throws.
void TCompoundCondition::SetItem(int index, std::unique_ptr<TModelConditionAbs> child) {
  FItems.at(index) = std::move(child);
}

// at() is called for its range check alone: it throws on a bad index, where erase would be
// undefined behaviour.
void TCompoundCondition::Delete(int index) {
  (void)FItems.at(index);
  FItems.erase(FItems.begin() + index);
}

QString TCompoundCondition::GetDescription() {
  if (Invisible) return QString();
  QStringList texts;
  for (const auto& item : FItems)
    if (ICondition* child = AsCondition(item.get()))
      if (const QString text = child->GetDescription(); !text.isEmpty()) texts.append(text);
  return texts.join(QStringLiteral("; "));
}

QString TCompoundCondition::GetPrintDescription() {
  if (NotPrintable) return QString();
  QStringList texts;
  for (const auto& item : FItems)
    if (ICondition* child = AsCondition(item.get()))
      if (const QString text = child->GetPrintDescription(); !text.isEmpty()) texts.append(text);
  return texts.join(QStringLiteral(", "));
}

// The kind comes last, as an element of its own: children X and Y under an AND give
// [X,Y,{"kind":"and"}]. With no child text the result is empty, not an array holding just the
// kind.
QString TCompoundCondition::GetKeyedJsonText() {
  QStringList texts;
  for (const auto& item : FItems)
    if (ICondition* child = AsCondition(item.get()))
      if (const QString text = child->GetKeyedJsonText(); !text.isEmpty()) texts.append(text);
  if (texts.isEmpty()) return QString();
  texts.append(u'{' + QuoteJsonString(QStringLiteral("kind")) + u':' + QuoteJsonString(KindWord()) +
               u'}');
  return u'[' + texts.join(QLatin1Char(',')) + u']';
}

std::unique_ptr<TJsonValue> TCompoundCondition::CreateJson() {
  // A nested compound that is void returns null too, so the loop below leaves it out of its
  // parent's items.
  if (IsVoid()) return nullptr;
  auto json = PMake<TJsonValue>();
  json->SetKind(TJsonKind::jkObject);
  json->SetChildString(QStringLiteral("kind"), KindWord());
  TJsonValue* items = PNew<TJsonValue>();
  items->SetKind(TJsonKind::jkArray);
  items->SetKey(QStringLiteral("items"));
  json->AddChild(items);
  // release() hands the child's JSON over to the items array.
  for (const auto& item : FItems)
    if (ICondition* child = AsCondition(item.get()))
      if (std::unique_ptr<TJsonValue> childJson = child->CreateJson())
        items->AddItem(childJson.release());
  return json;
}

QString TCompoundCondition::GetSqlText() {
  if (IsEmpty()) return QString();
  QStringList texts;
  for (const auto& item : FItems)
    if (ICondition* child = AsCondition(item.get()))
      if (const QString text = child->GetSqlText(); !text.isEmpty()) texts.append(text);
  // Avoids a bare "()", which would not be valid in a where text.
  if (texts.isEmpty()) return QString();
  // The parentheses keep the grouping when compounds nest: an AND of x with an OR of y and z reads
  // (x and (y or z)). A single text is wrapped as well.
  return u'(' + texts.join(u' ' + KindWord() + u' ') + u')';
}

// True for a compound without children, and for one whose children are all empty; HasValue, by
// contrast, only asks whether there are children.
bool TCompoundCondition::IsEmpty() {
  for (const auto& item : FItems)
    if (ICondition* child = AsCondition(item.get()); child && !child->IsEmpty()) return false;
  return true;
}

bool TCompoundCondition::IsVoid() {
  for (const auto& item : FItems)
    if (ICondition* child = AsCondition(item.get()); child && !child->IsVoid()) return false;
  return true;
}

bool TCompoundCondition::IsGroupBy() {
  for (const auto& item : FItems)
    if (ICondition* child = AsCondition(item.get()); child && child->IsGroupBy()) return true;
  return false;
}

bool TCompoundCondition::IsSumPosition() {
  for (const auto& item : FItems)
    if (ICondition* child = AsCondition(item.get()); child && child->IsSumPosition()) return true;
  return false;
}

bool TCompoundCondition::IsPivot() {
  for (const auto& item : FItems)
    if (ICondition* child = AsCondition(item.get()); child && child->IsPivot()) return true;
  return false;
}

// One child that can go to the server is enough here: leaving out the other parts of an AND only
// lets more rows through, never fewer. TOrCondition overrides this because the same does not hold
// for an OR.
bool TCompoundCondition::IsSqlCondition() {
  for (const auto& item : FItems)
    if (ICondition* child = AsCondition(item.get()); child && child->IsSqlCondition()) return true;
  return false;
}

std::unique_ptr<ICondition> TCompoundCondition::CreateDeepCopy() {
  // Clone gives an empty node of the same class; the loop fills it with copies made recursively.
  std::unique_ptr<ICondition> copy = Clone();
  for (const auto& item : FItems) {
    ICondition* child = AsCondition(item.get());
    // A slot without an ICondition becomes a null slot in the copy, so the children keep their
    // positions.
    copy->AddChild(child ? child->CreateDeepCopy() : nullptr);
  }
  return copy;
}

// --- TAndCondition -------------------------------------------------------------------------------

bool TAndCondition::Matches(IGridRow* gridRow) {
  if (FItems.empty()) return false;
  if (!FItems.front()) return true;
  // Settled over all children before any is tested, since a grouping child late in the list also
  // rules out plain ones ahead of it.
  bool anyGroupBy = false;
  for (const auto& item : FItems)
    if (ICondition* child = AsCondition(item.get()); child && child->GroupBy) anyGroupBy = true;
  // With children A (GroupBy), B (plain) and C (NoViewerFilter) only A is tested, or B alone if A
  // did not group. Without a grid row nothing is skipped.
  auto skipped = [&](TModelConditionAbs* item) {
    ICondition* child = AsCondition(item);
    return gridRow && child && (child->NoViewerFilter || (anyGroupBy && !child->GroupBy));
  };
  // Explaining, every child is tested, so that each failing one marks its value.
  const bool explaining = gridRow && gridRow->IsExplaining();
  // Stays true if every child is skipped.
  bool result = true;
  for (const auto& item : FItems) {
    if (!item || skipped(item.get())) continue;
    if (item->Evaluate(gridRow)) continue;
    result = false;
    // Outside explaining, the first failure settles the AND and the remaining children are not
    // evaluated.
    if (!explaining) break;
  }
  return result;
}

std::unique_ptr<ICondition> TAndCondition::Clone() { return PMake<TAndCondition>(); }

// --- TOrCondition --------------------------------------------------------------------------------

bool TOrCondition::Matches(IGridRow* gridRow) {
  // Stops at the first child that holds, so an OR without children matches no row. The
  // NoViewerFilter and GroupBy flags, which TAndCondition heeds, play no part here.
  for (const auto& item : FItems)
    if (item && item->Evaluate(gridRow)) return true;
  return false;
}

bool TOrCondition::IsSqlCondition() {
  bool any = false;
  for (const auto& item : FItems) {
    if (!item) continue;
    ICondition* child = AsCondition(item.get());
    // An item that is no ICondition counts as one that cannot go to the server, and a single such
    // child decides for the whole OR.
    if (!child || !child->IsSqlCondition()) return false;
    // Without this an OR with no children, or with null slots only, would pass for a server
    // condition.
    any = true;
  }
  return any;
}

std::unique_ptr<ICondition> TOrCondition::Clone() { return PMake<TOrCondition>(); }
