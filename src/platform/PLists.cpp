/*
 * Keeps lists of object pointers and of text lines with an attached object, both freeing their
 * objects only while the ownership flag is set. Index access goes through a range check that
 * throws EListError. In the string list CompareStrings sets the order, Sort arranges the lines by
 * it and Find searches by halves in it, so AddObject and IndexOf depend on that order whenever the
 * list is sorted.
 */
#include "platform/PLists.h"

#include "platform/PException.h"

namespace {
[[noreturn]] void IndexError(int aIndex) {
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(aIndex));
}
[[noreturn]] void SortedError() {
  throw EListError(QStringLiteral("Operation not allowed on sorted list"));
}
}  // namespace

// --- TPObjectList ---

TPObjectList::~TPObjectList() { Clear(); }

// aCount is one past the highest index allowed: Insert passes Count() + 1, so in a list of 3 index
// 3 is valid there and appends, while GetIndex refuses it.
void TPObjectList::CheckIndex(int aIndex, int aCount) const {
  if (aIndex < 0 || aIndex >= aCount) IndexError(aIndex);
}

TPObject* TPObjectList::GetIndex(int aIndex) const {
  CheckIndex(aIndex, Count());
  return FItems.at(aIndex);
}

void TPObjectList::SetIndex(int aIndex, TPObject* aItem) {
  CheckIndex(aIndex, Count());
  TPObject* old = FItems.at(aIndex);
  // Storing the same item again must stop here, or an owning list would free the object it still
  // holds.
  if (old == aItem) return;
  FItems[aIndex] = aItem;
  if (FOwnsObjects) delete old;
}

int TPObjectList::Add(TPObject* aItem) {
  FItems.append(aItem);
  return Count() - 1;
}

void TPObjectList::Insert(int aIndex, TPObject* aItem) {
  CheckIndex(aIndex, Count() + 1);
  FItems.insert(aIndex, aItem);
}

void TPObjectList::Delete(int aIndex) {
  CheckIndex(aIndex, Count());
  TPObject* item = FItems.takeAt(aIndex);
  if (FOwnsObjects) delete item;
}

int TPObjectList::Remove(TPObject* aItem) {
  int index = IndexOf(aItem);
  if (index >= 0) Delete(index);
  return index;
}

TPObject* TPObjectList::Extract(TPObject* aItem) {
  int index = IndexOf(aItem);
  if (index < 0) return nullptr;
  return FItems.takeAt(index);
}

int TPObjectList::IndexOf(const TPObject* aItem) const {
  return static_cast<int>(FItems.indexOf(const_cast<TPObject*>(aItem)));
}

void TPObjectList::Clear() {
  // The list is read afresh on each pass, since a freed item may remove others from it.
  while (!FItems.isEmpty()) {
    TPObject* item = FItems.takeLast();
    if (FOwnsObjects) delete item;
  }
}

void TPObjectList::Exchange(int aIndex1, int aIndex2) {
  CheckIndex(aIndex1, Count());
  CheckIndex(aIndex2, Count());
  FItems.swapItemsAt(aIndex1, aIndex2);
}

// aNewIndex is the place counted after the item was taken out: moving 0 to 2 in a, b, c gives b,
// c, a.
void TPObjectList::Move(int aCurIndex, int aNewIndex) {
  if (aCurIndex == aNewIndex) return;
  CheckIndex(aCurIndex, Count());
  CheckIndex(aNewIndex, Count());
  FItems.move(aCurIndex, aNewIndex);
}

// --- TPStringList ---

TPStringList::~TPStringList() { Clear(); }

void TPStringList::CheckIndex(int aIndex, int aCount) const {
  if (aIndex < 0 || aIndex >= aCount) IndexError(aIndex);
}

const QString& TPStringList::Strings(int aIndex) const {
  CheckIndex(aIndex, Count());
  return FItems.at(aIndex).text;
}

void TPStringList::SetString(int aIndex, const QString& aText) {
  if (FSorted) SortedError();
  CheckIndex(aIndex, Count());
  FItems[aIndex].text = aText;
}

TPObject* TPStringList::Objects(int aIndex) const {
  CheckIndex(aIndex, Count());
  return FItems.at(aIndex).object;
}

void TPStringList::SetObject(int aIndex, TPObject* aObject) {
  CheckIndex(aIndex, Count());
  FItems[aIndex].object = aObject;
}

int TPStringList::AddObject(const QString& aText, TPObject* aObject) {
  int index = Count();
  // An unsorted list skips Find and keeps index at the end; a sorted one gets the insertion place,
  // so b goes to index 1 between a and c.
  if (FSorted && Find(aText, index)) {
    if (FDuplicates == TDuplicates::dupIgnore) return index;
    if (FDuplicates == TDuplicates::dupError)
      throw EListError(QStringLiteral("String list does not allow duplicates"));
  }
  FItems.insert(index, TItem{aText, aObject});
  return index;
}

void TPStringList::InsertObject(int aIndex, const QString& aText, TPObject* aObject) {
  if (FSorted) SortedError();
  CheckIndex(aIndex, Count() + 1);
  FItems.insert(aIndex, TItem{aText, aObject});
}

void TPStringList::Delete(int aIndex) {
  CheckIndex(aIndex, Count());
  TItem item = FItems.takeAt(aIndex);
  if (FOwnsObjects) delete item.object;
}

void TPStringList::Clear() {
  QList<TItem> items;
  // The lines leave the list together before any object is freed, so a destructor that looks the
  // list up finds it empty.
  items.swap(FItems);
  if (FOwnsObjects)
    for (const TItem& item : items) delete item.object;
}

void TPStringList::Exchange(int aIndex1, int aIndex2) {
  CheckIndex(aIndex1, Count());
  CheckIndex(aIndex2, Count());
  FItems.swapItemsAt(aIndex1, aIndex2);
}

int TPStringList::IndexOf(const QString& aText) const {
  if (FSorted) {
    int index = 0;
    return Find(aText, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(FItems.at(i).text, aText) == 0) return i;
  return -1;
}

int TPStringList::IndexOfObject(const TPObject* aObject) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems.at(i).object == aObject) return i;
  return -1;
}

// The lines must already be in CompareStrings order. Searching b in b, b, b, c with duplicates
// accepted: middle 1 matches and high becomes 0, middle 0 matches and high becomes -1, so aIndex
// is 0. Otherwise the first match leaves low above high, which ends the search at middle.
bool TPStringList::Find(const QString& aText, int& aIndex) const {
  bool found = false;
  int low = 0;
  int high = Count() - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int compared = CompareStrings(FItems.at(middle).text, aText);
    if (compared < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (compared == 0) {
        found = true;
        // With duplicates accepted keep halving to the first of the equal lines.
        if (FDuplicates != TDuplicates::dupAccept) low = middle;
      }
    }
  }
  aIndex = low;
  return found;
}

void TPStringList::SetSorted(bool aSorted) {
  if (aSorted && !FSorted) Sort();
  FSorted = aSorted;
}

void TPStringList::SetCaseSensitive(bool aCaseSensitive) {
  if (aCaseSensitive == FCaseSensitive) return;
  FCaseSensitive = aCaseSensitive;
  // The order depends on letter case, so the lines are sorted again before Find can search them.
  if (FSorted) Sort();
}

void TPStringList::Sort() {
  std::stable_sort(FItems.begin(), FItems.end(), [this](const TItem& a, const TItem& b) {
    return CompareStrings(a.text, b.text) < 0;
  });
}

int TPStringList::CompareStrings(const QString& a, const QString& b) const {
  return QString::compare(a, b, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

QString TPStringList::Text() const {
  QString text;
  for (const TItem& item : FItems) {
    text += item.text;
    text += QStringLiteral("\r\n");
  }
  return text;
}

void TPStringList::SetText(const QString& aText) {
  Clear();
  int start = 0;
  const int length = static_cast<int>(aText.size());
  while (start < length) {
    int end = start;
    while (end < length && aText.at(end) != u'\r' && aText.at(end) != u'\n') ++end;
    Add(aText.mid(start, end - start));
    // Taking a CR and then an LF makes CR LF one break: a, CR LF, LF, b gives a, an empty line and
    // b. A final break adds no empty line.
    if (end < length && aText.at(end) == u'\r') ++end;
    if (end < length && aText.at(end) == u'\n') ++end;
    start = end;
  }
}
