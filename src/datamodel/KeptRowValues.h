#pragma once
// A few members of table rows still kept as text, found by their keys and read into stand-in
// values of their fields, bound to the row as the row's own values would be, without making the
// row's values. A member's value is read only when asked for; an array or an object is read by
// the parse into a value of its own, as the row reads it.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <memory>
#include <vector>

class TDataDstAbs;
class TTableDstAbs;
class TTableRowDstAbs;

// Whether a row's kept text may be read for its members: a member listed before the rest was kept
// (other than the row's id value) would take a kept member's text itself.
bool ListsOnlyItsIdBesideKeptText(const TTableRowDstAbs* row);

class TKeptRowValues {
public:
  // The members' keys as the parse lower-cases them.
  explicit TKeptRowValues(std::vector<QString> keys);
  ~TKeptRowValues();
  TKeptRowValues(const TKeptRowValues&) = delete;
  TKeptRowValues& operator=(const TKeptRowValues&) = delete;

  // Finds the members of the keys in the row's kept text. False when the row keeps none, or
  // lists a member beside it other than its id value: its own values answer then.
  bool Take(TTableRowDstAbs* row);
  // The value of the key at that index in the row taken last, as the row's FindValue would
  // give it once made; nullptr where its text holds none. It stays until the next Take.
  TDataDstAbs* Value(size_t index);
  // The text of that key's value in the row taken last (empty where Value reads none from the
  // text): values read from equal texts are equal. Inline, as a build asks it of every member
  // of every row; Take leaves the id's slot unfound where the row's id value answers it.
  QByteArrayView Token(size_t index) const {
    const TSlot& slot = FSlots[index];
    return FRow && slot.found ? slot.token : QByteArrayView();
  }

private:
  struct TSlot {
    QString key;
    // The key names the row's id, which its id value answers.
    bool isId = false;
    QByteArrayView token;
    bool found = false;
    bool read = false;
    std::unique_ptr<TDataDstAbs> standIn;
  };

  // A raw key met in the kept texts: the slot of its lower-cased key (-1 for none), whether it
  // names the id, and the key met after it last (its index among those known, -1 for none).
  struct TKnownKey {
    QByteArray raw;
    int slot = -1;
    bool isId = false;
    int next = -1;
  };
  // The index of the raw key among those known, added when new.
  int KnownKey(QByteArrayView key);

  std::vector<TSlot> FSlots;
  TTableRowDstAbs* FRow = nullptr;
  TTableDstAbs* FTable = nullptr;
  std::vector<TKnownKey> FKnown;
  // The key a row's text started with last.
  int FFirstKey = -1;

  // Of a key layout whose rows hold each key once: the known key at each place, up to the last
  // place holding a key asked for, where a row of that layout is done.
  struct TLayoutPlan {
    quint64 layout = 0;
    // Of each place: the bytes from its key's opening quote to its value, its key's slot and
    // whether the key names the id, read from the known key once.
    struct TPlace {
      qsizetype skip = 0;
      int slot = -1;
      bool isId = false;
    };
    std::vector<TPlace> places;
    // The last place is the row's last member: its value ends where the text does.
    bool lastEndsText = false;
  };
  // Takes a row of the plan's layout: no key is compared, and the steps end at its last place.
  void TakePlanned(const TLayoutPlan& plan, bool hasId);
  std::vector<TLayoutPlan> FPlans;
};
