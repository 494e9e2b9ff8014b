#pragma once
// The program's object lists and string list.
//
// TPObjectList owns its items unless told otherwise (TPObjectListNotRelease only refers to
// them). An item leaves the list before it is freed, so an item's destructor may look the list
// up (or try to remove itself) safely. TPStringList keeps one object per line and, when
// sorted, refuses or accepts duplicate texts like the window library's string list.

#include <QtCore/QList>
#include <QtCore/QString>
#include <algorithm>

#include "platform/PObject.h"

class TPObjectList : public TPObject {
public:
  TPObjectList() = default;
  explicit TPObjectList(bool aOwnsObjects) : FOwnsObjects(aOwnsObjects) {}
  ~TPObjectList() override;

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool aOwnsObjects) { FOwnsObjects = aOwnsObjects; }

  int Count() const { return static_cast<int>(FItems.size()); }
  bool IsEmpty() const { return FItems.isEmpty(); }
  // The item at a zero-based index; EListError outside 0..Count-1.
  TPObject* GetIndex(int aIndex) const;
  // Replaces the item; an owning list frees the one it replaces.
  void SetIndex(int aIndex, TPObject* aItem);
  TPObject* First() const { return GetIndex(0); }
  TPObject* Last() const { return GetIndex(Count() - 1); }

  int Add(TPObject* aItem);
  void Insert(int aIndex, TPObject* aItem);
  // Removes the item at the index; an owning list frees it.
  void Delete(int aIndex);
  // Removes the first occurrence; an owning list frees it. The index it had, or -1.
  int Remove(TPObject* aItem);
  // Removes the first occurrence without freeing it; the item, or nullptr when absent.
  TPObject* Extract(TPObject* aItem);
  int IndexOf(const TPObject* aItem) const;
  bool Contains(const TPObject* aItem) const { return IndexOf(aItem) >= 0; }
  // Removes every item, the last first; an owning list frees them.
  void Clear();
  void Exchange(int aIndex1, int aIndex2);
  void Move(int aCurIndex, int aNewIndex);

  // Stable sort by a comparison answering <0, 0 or >0, as the list sorts elsewhere.
  template <class Compare>
  void Sort(Compare aCompare) {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [&](TPObject* a, TPObject* b) { return aCompare(a, b) < 0; });
  }

  QList<TPObject*>::const_iterator begin() const { return FItems.cbegin(); }
  QList<TPObject*>::const_iterator end() const { return FItems.cend(); }

protected:
  void CheckIndex(int aIndex, int aCount) const;

private:
  QList<TPObject*> FItems;
  bool FOwnsObjects = true;
};

// A list that only refers to its items.
class TPObjectListNotRelease : public TPObjectList {
public:
  TPObjectListNotRelease() : TPObjectList(false) {}
};

// Typed access to a list whose items are all of one class.
template <class T, class TBase = TPObjectList>
class TPObjectListOf : public TBase {
public:
  using TBase::TBase;
  T* Items(int aIndex) const { return static_cast<T*>(TBase::GetIndex(aIndex)); }
  T* First() const { return static_cast<T*>(TBase::First()); }
  T* Last() const { return static_cast<T*>(TBase::Last()); }

  class const_iterator {
  public:
    explicit const_iterator(QList<TPObject*>::const_iterator aAt) : FAt(aAt) {}
    T* operator*() const { return static_cast<T*>(*FAt); }
    const_iterator& operator++() {
      ++FAt;
      return *this;
    }
    bool operator!=(const const_iterator& aOther) const { return FAt != aOther.FAt; }

  private:
    QList<TPObject*>::const_iterator FAt;
  };
  const_iterator begin() const { return const_iterator(TBase::begin()); }
  const_iterator end() const { return const_iterator(TBase::end()); }
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TPStringList : public TPObject {
public:
  TPStringList() = default;
  explicit TPStringList(bool aOwnsObjects) : FOwnsObjects(aOwnsObjects) {}
  ~TPStringList() override;

  int Count() const { return static_cast<int>(FItems.size()); }
  bool IsEmpty() const { return FItems.isEmpty(); }
  const QString& Strings(int aIndex) const;
  // Not allowed on a sorted list.
  void SetString(int aIndex, const QString& aText);
  TPObject* Objects(int aIndex) const;
  // Only stores the object: even an owning list leaves the replaced object to the caller.
  void SetObject(int aIndex, TPObject* aObject);

  // Appends, or on a sorted list inserts at the sorted place. A duplicate text on a sorted
  // list is ignored (answering the index of the line already there, the object not taken),
  // accepted (inserted before its equals) or refused with EListError, by Duplicates().
  int Add(const QString& aText) { return AddObject(aText, nullptr); }
  int AddObject(const QString& aText, TPObject* aObject);
  // Not allowed on a sorted list.
  void Insert(int aIndex, const QString& aText) { InsertObject(aIndex, aText, nullptr); }
  void InsertObject(int aIndex, const QString& aText, TPObject* aObject);
  // Removes the line; an owning list frees its object.
  void Delete(int aIndex);
  // Removes every line; an owning list frees the objects.
  void Clear();
  void Exchange(int aIndex1, int aIndex2);

  // Sorted lists search by halves, others scan from the first line; -1 when absent.
  int IndexOf(const QString& aText) const;
  int IndexOfObject(const TPObject* aObject) const;
  // Search by halves of a sorted list: true when found; aIndex is where the text is (the
  // first of equals when duplicates are accepted) or where it would be inserted.
  bool Find(const QString& aText, int& aIndex) const;

  bool Sorted() const { return FSorted; }
  void SetSorted(bool aSorted);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates aDuplicates) { FDuplicates = aDuplicates; }
  // Texts compare without regard to letter case unless this is set.
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool aCaseSensitive);
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool aOwnsObjects) { FOwnsObjects = aOwnsObjects; }

  void Sort();
  virtual int CompareStrings(const QString& a, const QString& b) const;

  // Every line followed by CR LF; setting clears the list, splits the text at CR LF, LF or CR
  // and adds every line as Add does.
  QString Text() const;
  void SetText(const QString& aText);

private:
  struct TItem {
    QString text;
    TPObject* object;
  };
  void CheckIndex(int aIndex, int aCount) const;
  QList<TItem> FItems;
  bool FOwnsObjects = false;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
};
