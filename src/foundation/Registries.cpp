/*
 * Looks up classes by key text and makes instances of them, falling back to a default class. Ids
 * are turned into decimal text and take the same path as names. The singleton registry puts a
 * cache in front of the component look-up, while the object registry hands each new instance to
 * its caller.
 */
#include "foundation/Registries.h"

namespace {

template <class TEntry>
TEntry* FindFirst(const std::vector<std::pair<QString, std::unique_ptr<TEntry>>>& aEntries,
                  const QString& aKey) {
  for (const auto& entry : aEntries)
    if (entry.first.compare(aKey, Qt::CaseInsensitive) == 0) return entry.second.get();
  return nullptr;
}

}  // namespace

void TRTTIComponentList::RegisterClass(const QString& aKey, const TComponentClass& aClass) {
  // Each entry has its own heap object, so a pointer from FindEntry stays valid when the vector
  // grows.
  FEntries.emplace_back(aKey, PMake<TRTTIComponent>(aClass));
}

TRTTIComponent* TRTTIComponentList::FindEntry(const QString& aKey) const {
  return FindFirst(FEntries, aKey);
}

TPObject* TRTTIComponentList::CreateByName(const QString& aKey, TComponentOwner* aOwner) {
  if (TRTTIComponent* entry = FindEntry(aKey)) return entry->CreateInstance(aOwner);
  return CreateDefault(aOwner);
}

TPObject* TRTTIComponentList::CreateById(TComponentOwner* aOwner, qint64 aId) {
  // The call is virtual, so a singleton registry also keeps one instance per id.
  return CreateByName(QString::number(aId), aOwner);
}

TRTTISingletonComponentList::~TRTTISingletonComponentList() {
  for (TPObject* instance : std::as_const(FInstances)) delete instance;
}

TPObject* TRTTISingletonComponentList::CreateByName(const QString& aKey, TComponentOwner* aOwner) {
  // The cache minds case but the entry look-up does not: "abc" and "ABC" can give two instances of
  // one registered class.
  auto found = FInstances.constFind(aKey);
  if (found != FInstances.constEnd()) return found.value();
  TPObject* instance = TRTTIComponentList::CreateByName(aKey, aOwner);
  if (instance) FInstances.insert(aKey, instance);
  return instance;
}

void TRTTIObjectList::RegisterClass(const QString& aKey, const TPClass& aClass) {
  FEntries.emplace_back(aKey, PMake<TRTTIObject>(aClass));
}

void TRTTIObjectList::RegisterClassById(const TPClass& aClass, qint64 aId) {
  RegisterClass(QString::number(aId), aClass);
}

TPClass TRTTIObjectList::FindClass(const QString& aKey) const {
  if (TRTTIObject* entry = FindFirst(FEntries, aKey)) return entry->ObjectClass();
  return DefaultClass;
}

TPClass TRTTIObjectList::FindClassById(qint64 aId) const { return FindClass(QString::number(aId)); }

std::unique_ptr<TPObject> TRTTIObjectList::CreateByName(const QString& aKey) {
  TPClass found = FindClass(aKey);
  // The class may be an unassigned default, which must not reach CreateInstance.
  return found.IsAssigned() ? CreateInstance(found) : nullptr;
}

std::unique_ptr<TPObject> TRTTIObjectList::CreateById(qint64 aId) {
  return CreateByName(QString::number(aId));
}
