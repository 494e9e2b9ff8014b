/*
 * Gives a JSON value the life of a table cell: it is bound to a row, field and definition,
 * validated, compared, searched, measured and shown. A new text enters through SetText, which
 * recalculates a correction, validates again a value marked invalid, hands the change to the edit
 * map and then tells the listeners. Listeners, errors, copies and the extension lie in a state
 * allocated on first need and reached through tag bits of the owner word. The search code folds
 * the wanted text once and compares it with UTF-16 units or raw UTF-8 bytes. Script changes raise
 * a flag on the value, by which a loop of scripts is noticed.
 */
#include "datamodel/DataValue.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelText.h"
#include "datamodel/EditValues.h"
#include "datamodel/FieldDst.h"
#include "datamodel/SharedValues.h"
#include "datamodel/ValueListeners.h"
#include "foundation/Listeners.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "platform/PException.h"

// Made by Rare() and freed by the destructor. The unique_ptr members are owned; editMap,
// ownerValue, layoutCache and field are plain pointers that are not deleted here. With this state
// present, row and edit map have a place each and can be held together, which the single owner
// word cannot do.
struct TDataDstAbs::TRareState : TRareHead {
  std::unique_ptr<TListenerList> listeners;
  TDataEditValuesAbs* editMap = nullptr;
  std::unique_ptr<TFieldExtensionAbs> extension;
  std::unique_ptr<TErrorReason> storedReason;
  std::unique_ptr<TErrorReason> missingReason;
  // Set by MakeCopy in a before or correction copy: the value that owns the copy, which SetText of
  // the copy asks to recalculate.
  TDataDstAbs* ownerValue = nullptr;
  std::unique_ptr<TDataDstAbs> beforeCopy;
  std::unique_ptr<TDataDstAbs> correctionCopy;
  TCacheLayoutTableAbs* layoutCache = nullptr;
  TFieldDstAbs* field = nullptr;
  // Name of the script whose change began last. It stays after that change has ended;
  // FChangedByScript tells whether one is running.
  QString changingScript;
};

TDataDstAbs::TDataDstAbs() = default;

// The extension goes first, then the listeners are told, while the definition and the copies still
// exist. The definition is freed after them, and the rare state last.
TDataDstAbs::~TDataDstAbs() {
  if (TRareState* const rare = FindRare()) {
    rare->extension.reset();
    if (rare->listeners) {
      const QList<TListenerObjectAbstract*> listeners = rare->listeners->Items();
      // Walks a copy of the list from its end, so a listener that unregisters here does not shift
      // the index.
      for (qsizetype i = listeners.size() - 1; i >= 0; --i) {
        // A listener may have left (and been freed) while an earlier one was told.
        if (rare->listeners->Contains(listeners[i]))
          static_cast<TDataValueChangeListenerAbs*>(listeners[i])->ValueDestroyed();
      }
      rare->listeners.reset();
    }
  }
  if (FOwnsDefinition) {
    // The flag falls before the definition is freed, since GetField would otherwise read FieldRow
    // through a deleted definition.
    FFieldFromDefinition = false;
    FreeAndNil(FDefinition);
  }
  if (TRareState* const rare = FindRare()) {
    rare->storedReason.reset();
    rare->missingReason.reset();
    rare->beforeCopy.reset();
    rare->correctionCopy.reset();
    // The word becomes the plain row pointer again before the state is deleted, so FindRare
    // answers null to whatever is still asked during the rest of the destruction.
    FOwner = quintptr(rare->ownerRow);
    delete rare;
  }
}

// FOwner is one word with three forms: an untagged row pointer, an edit map with kMapTag, or the
// rare state with kRareTag. The tag has to be masked off before the pointer is used.
TDataDstAbs::TRareState* TDataDstAbs::FindRare() const {
  if (!(FOwner & kRareTag)) return nullptr;
  return static_cast<TRareState*>(reinterpret_cast<TRareHead*>(FOwner & ~kRareTag));
}

TDataDstAbs::TRareState* TDataDstAbs::Rare() {
  if (TRareState* rare = FindRare()) return rare;
  auto* rare = new TRareState;
  // Moves what the word held into the new state. It held a map or a row, not both, so one of the
  // two stays null; an empty word gives a null row.
  if (FOwner & kMapTag)
    rare->editMap = reinterpret_cast<TDataEditValuesAbs*>(FOwner & ~kMapTag);
  else
    rare->ownerRow = reinterpret_cast<TTableRowDstAbs*>(FOwner);
  // The address is stored as that of the TRareHead base, because FindRare casts back through the
  // same type.
  FOwner = quintptr(static_cast<TRareHead*>(rare)) | kRareTag;
  return rare;
}

// Puts the row where the present form of the word allows: into the rare state, beside a map by
// making that state, or into the word itself.
void TDataDstAbs::SetOwnerRow(TTableRowDstAbs* row) {
  if (TRareState* rare = FindRare()) {
    rare->ownerRow = row;
  } else if (FOwner & kMapTag) {
    // The map and a row take the rare state; no row leaves the map alone.
    if (row) Rare()->ownerRow = row;
  } else {
    FOwner = quintptr(row);
  }
}

// --- JSON node operations ----------------------------------------------------------------------

void TDataDstAbs::SetText(const QString& text) {
  // Setting the same text ends here, so neither scripts nor listeners run for it.
  if (text == GetText()) return;
  const QString previous = GetText();
  TJsonValue::SetText(text);
  // A text that reads as the value already held ("100.00" for 100) changes nothing.
  if (GetText() == previous) return;
  // While RecalcCorrection writes its partial sums the text is stored and nothing else follows: no
  // recalculation, no map, no notice.
  if (FChangeGuard) return;
  // A changed copy drives its owner: a new corrected result gives the owner a new value, a new
  // before value gives a new result. Validation and the edit map are passed over for copies.
  if (FIsBeforeCopy || FIsCorrectionCopy) {
    TDataDstAbs* owner = GetOwnerValue();
    if (owner && owner->FAdjustState == 2) owner->RecalcCorrection(FIsCorrectionCopy);
    // A copy shown in an editor (the corrected result) tells its own listeners of the change.
    NotifyValueChanged();
    return;
  }
  // The corrected result is made anew before the scripts and listeners run, so that they find it
  // matching the new value.
  if (FAdjustState == 2) RecalcCorrection(false);
  // A stored reason makes Validate fail whatever the text is. It is therefore dropped when
  // RunFieldChangeScripts answers true, and only then does CheckValid judge the new text.
  if (FInvalid) {
    TDataEditValuesAbs* map = GetEditMap();
    if (map && FDefinition && map->RunFieldChangeScripts(this)) ClearErrors();
    CheckValid();
  }
  // Asked again, not as an else, because CheckValid may just have made the value valid. A value
  // still invalid is kept from the map's handling, though its listeners are told below.
  if (!FInvalid) {
    TDataEditValuesAbs* map = GetEditMap();
    if (map && map->IsChangeHandlingOn()) map->HandleValueChange(this);
  }
  NotifyValueChanged();
}

QString TDataDstAbs::GetExtraJson() const {
  const TFieldExtensionAbs* extension = GetExtension();
  if (extension && !extension->IsEmpty()) return extension->GetPairJson();
  return QString();
}

// A value without text but with a filled extension does not count as empty.
bool TDataDstAbs::IsNullOrEmpty() const {
  if (!TJsonValue::IsNullOrEmpty()) return false;
  const TFieldExtensionAbs* extension = GetExtension();
  return !extension || extension->IsNullOrEmpty();
}

// With a definition the new value is of the class its CreateValue makes; without one it is a plain
// TDataDstAbs under the same key. The text is not carried over here.
TJsonValue* TDataDstAbs::CreateLike() const {
  if (FDefinition) return FDefinition->CreateValue();
  TDataDstAbs* value = PNew<TDataDstAbs>();
  value->SetKey(GetKey());
  return value;
}

TJsonValue* TDataDstAbs::GetFieldExtension() const { return GetExtension(); }

// --- value operations --------------------------------------------------------------------------

void TDataDstAbs::PaintCell(const QRect& rect, IValueCanvas* canvas) {
  if (!canvas) return;
  canvas->TextRect(rect, rect.left() + GetCellTextMargin(), rect.top() + 2, GetDisplayTextPlain());
}

void TDataDstAbs::SetOwner(TTableRowDstAbs* row, TFieldDstAbs* field) {
  SetOwnerRow(row);
  BindField(field);
}

double TDataDstAbs::GetAsFloat() { return GetNumber(); }

void TDataDstAbs::SetAsFloat(double value) {
  if (!IsForced()) SetNumber(value);
}

TFieldExtensionAbs* TDataDstAbs::CreateExtension() {
  return Service<IValueParts>().CreateSimpleExtension(this);
}

TFieldExtensionAbs* TDataDstAbs::ApplyToExtension(TDataEditValuesAbs* map) {
  return GetExtension()->PrepareEditMap(map);
}

void TDataDstAbs::AssignFrom(TJsonValue* source, TDataDefinition* definition, const QString&) {
  AssignValue(source, definition);
}

QString TDataDstAbs::GetDisplayTextPlain() { return GetDisplayText(TFormatArgs()); }

QString TDataDstAbs::GetDisplayText(const TFormatArgs&) { return GetString(); }

QString TDataDstAbs::GetPrintText(const TFormatArgs& args) { return GetDisplayText(args); }

QString TDataDstAbs::GetRawText() { return GetText(); }

// MayHoldLetter sorts out most numbers cheaply and isLetter decides the rest: "×" (U+00D7) passes
// the first test but is no letter.
bool TDataDstAbs::HoldsLetter(const QString& text) {
  if (!MayHoldLetter(text)) return false;
  for (const QChar c : text)
    if (c.isLetter()) return true;
  return false;
}

// A false is certain, a true is not: below 0x80 the test is exact, while a unit from 0x80 on
// counts as a possible letter.
bool TDataDstAbs::MayHoldLetter(QStringView text) {
  // Digits, signs and separators lie below every letter: most texts asked about are decided by
  // one pass without a branch.
  char16_t all = 0;
  // The OR of the units is never less than the largest of them, so a result below "A" (0x41)
  // proves there is no letter. For "12.50" it is 0x3F, and the answer is false at once.
  for (const QChar c : text) all |= c.unicode();
  if (all < u'A') return false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // Setting bit 0x20 turns capitals into small letters, and a negative difference becomes a huge
    // unsigned number, so one comparison tests both ends. "Q" gives 0x71 - 0x61 = 16, a letter;
    // "[" gives 0x7B - 0x61 = 26, none.
    if (u >= 0x80 || unsigned((u | 0x20) - 'a') < 26u) return true;
  }
  return false;
}

namespace {

// One UTF-16 unit (not a surrogate) by its simple case folding, as Qt compares ignoring case.
char16_t FoldedUnit(char16_t c) {
  if (c < 128) return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
  // Latin letters with their marks (Polish among them) from a table made once.
  static const auto latin = [] {
    // Covers U+0000 to U+024F; "Ł" (U+0141) is stored as "ł" (U+0142).
    std::array<char16_t, 0x250> table{};
    for (char16_t u = 0; u < table.size(); ++u)
      table[u] = char16_t(QChar::toCaseFolded(char32_t(u)));
    return table;
  }();
  if (c < latin.size()) return latin[c];
  return char16_t(QChar::toCaseFolded(char32_t(c)));
}

// FoldedUnit of every unit of the basic plane (surrogates stay as they are), made once: the
// search looks up each unit it compares.
const std::array<char16_t, 0x10000>& FoldedUnits() {
  static const auto table = [] {
    // The table takes 128 KB, so it is built on the heap and not on the stack of the calling
    // thread.
    auto folded = std::make_unique<std::array<char16_t, 0x10000>>();
    for (unsigned u = 0; u < folded->size(); ++u)
      (*folded)[u] = QChar::isSurrogate(char32_t(u)) ? char16_t(u) : FoldedUnit(char16_t(u));
    return folded;
  }();
  return *table;
}

// text.contains(wanted, Qt::CaseInsensitive), without the matcher Qt builds at every call: a
// search asks it of every value of every row. Texts with surrogates are left to Qt.
bool ContainsIgnoringCase(const QString& text, const QString& wanted) {
  const qsizetype m = wanted.size();
  const qsizetype n = text.size();
  // An empty search, or one longer than the folded buffer below, goes to Qt.
  if (m == 0 || m > 32) return text.contains(wanted, Qt::CaseInsensitive);
  char16_t folded[32];
  for (qsizetype j = 0; j < m; ++j) {
    const char16_t c = wanted.at(j).unicode();
    if (QChar::isSurrogate(c)) return text.contains(wanted, Qt::CaseInsensitive);
    folded[j] = FoldedUnit(c);
  }
  const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
  // Without a branch, a vector of units at a time.
  unsigned surrogates = 0;
  // Surrogates run from D800 to DFFF, the units whose upper five bits are 11011; the mask F800
  // keeps just those bits.
  for (qsizetype i = 0; i < n; ++i) surrogates |= unsigned((units[i] & 0xF800) == 0xD800);
  if (surrogates != 0) return text.contains(wanted, Qt::CaseInsensitive);
  const std::array<char16_t, 0x10000>& table = FoldedUnits();
  // With a text shorter than the search the condition fails at once and the answer is false.
  for (qsizetype i = 0; i + m <= n; ++i) {
    if (table[units[i]] != folded[0]) continue;
    qsizetype j = 1;
    while (j < m && table[units[i + j]] == folded[j]) ++j;
    if (j == m) return true;
  }
  return false;
}

}  // namespace

// Answers false, with FSize left at 0, for a search that is empty, too long or holds a surrogate;
// the Find methods then answer -1. A true with FLeadCount 0 means that texts can be searched but
// the byte filter MayOccurInUtf8 cannot rule anything out.
bool TFoldedSearch::Set(const QString& search) {
  FSize = 0;
  FLeadCount = 0;
  if (search.isEmpty() || search.size() > qsizetype(std::size(FUnits))) return false;
  bool scannable = true;
  for (qsizetype j = 0; j < search.size(); ++j) {
    const char16_t c = search.at(j).unicode();
    if (QChar::isSurrogate(c)) return false;
    FUnits[j] = FoldedUnit(c);
    // Written otherwise in a JSON text, or standing for bytes that are not UTF-8.
    scannable = scannable && c >= 0x20 && c != u'"' && c != u'\\' && c != 0xFFFD;
  }
  FSize = search.size();
  // The first bytes of every character that folds to the first unit.
  const std::array<char16_t, 0x10000>& folded = FoldedUnits();
  // Runs over the whole basic plane, since characters far apart can fold alike: a search for "k"
  // is met by "k", "K" and the Kelvin sign U+212A, which gives the leads 0x6B, 0x4B and 0xE2.
  for (unsigned u = 0; scannable && u < folded.size(); ++u) {
    if (folded[u] != FUnits[0] || QChar::isSurrogate(char32_t(u))) continue;
    // The first byte of the character's UTF-8 form. U+0141 and U+0142 both give 0xC0 | 5 = 0xC5,
    // so "ł" needs one lead, and the search below keeps it from being listed twice.
    const auto lead = static_cast<unsigned char>(u < 0x80    ? u
                                                 : u < 0x800 ? 0xC0 | (u >> 6)
                                                             : 0xE0 | (u >> 12));
    if (std::find(FLeads, FLeads + FLeadCount, lead) != FLeads + FLeadCount) continue;
    if (FLeadCount == std::size(FLeads))
      scannable = false;
    else
      FLeads[FLeadCount++] = lead;
  }
  // A list cut short would let the filter miss some spellings, so it is emptied and MayOccurInUtf8
  // answers true for any bytes.
  if (!scannable) FLeadCount = 0;
  return true;
}

// Decodes one character for each wanted unit and compares them folded. False means a unit differs
// or the bytes end between characters; true means a match or bytes that cannot be judged here, so
// the caller still has to search the decoded text.
bool TFoldedSearch::MayReadAt(const unsigned char* p, const unsigned char* end) const {
  const std::array<char16_t, 0x10000>& folded = FoldedUnits();
  for (qsizetype j = 0; j < FSize; ++j) {
    if (p >= end) return false;
    const unsigned char lead = *p;
    char32_t c;
    if (lead < 0x80) {
      c = lead;
      p += 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      // A sequence cut off or broken cannot be ruled out, so the answer is true.
      if (end - p < 2 || (p[1] & 0xC0) != 0x80) return true;
      // Five bits come from the lead and six from the next byte: C5 82 gives 5 << 6 | 2 = 0x142,
      // "ł".
      c = char32_t(lead & 0x1F) << 6 | (p[1] & 0x3F);
      p += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return true;
      // Four bits and twice six: E2 84 AA gives 0x2000 | 0x100 | 0x2A = 0x212A.
      c = char32_t(lead & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
      if (c < 0x800 || QChar::isSurrogate(c)) return true;
      p += 3;
    } else {
      // Beyond the basic plane, or not UTF-8: left to the text's own search.
      return true;
    }
    if (folded[c] != FUnits[j]) return false;
  }
  return true;
}

// A filter before decoding: false means that no place beginning with one of the leads can read as
// the search, true only that a look at the decoded text is needed.
bool TFoldedSearch::MayOccurInUtf8(QByteArrayView bytes) const {
  if (FLeadCount == 0) return true;
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* end = begin + bytes.size();
  // One pass for each lead, so the bytes may be run through several times; memchr makes a pass
  // cheap where the lead is rare.
  for (quint8 k = 0; k < FLeadCount; ++k) {
    for (const unsigned char* p = begin; p < end; ++p) {
      // Jumps to the next place holding this lead. After a failed reading the loop's own step
      // moves one byte on, so the same place is not tried twice.
      p = static_cast<const unsigned char*>(std::memchr(p, FLeads[k], size_t(end - p)));
      if (!p) break;
      if (MayReadAt(p, end)) return true;
    }
  }
  return false;
}

// Answers 1 for found, 0 for not found and -1 for not decided here: no search set, more than 256
// bytes, or bytes this method does not decode. A caller must not take -1 for a miss.
int TFoldedSearch::FindInUtf8(QByteArrayView text) const {
  // UTF-8 never takes fewer bytes than UTF-16 units.
  char16_t units[256];
  if (FSize == 0 || text.size() > qsizetype(std::size(units))) return -1;
  const auto* b = reinterpret_cast<const unsigned char*>(text.data());
  const qsizetype size = text.size();
  // Most texts are ASCII: their bytes are their units, folded as they are compared. Such a text
  // folds to ASCII alone, so that a search folded to a letter beyond it cannot be found there.
  unsigned char high = 0;
  for (qsizetype i = 0; i < size; ++i) high |= b[i];
  if (high < 0x80) {
    for (qsizetype j = 0; j < FSize; ++j)
      if (FUnits[j] >= 0x80) return 0;
    const auto fold = [](unsigned char c) { return char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    for (qsizetype i = 0; i + FSize <= size; ++i) {
      if (fold(b[i]) != FUnits[0]) continue;
      qsizetype j = 1;
      while (j < FSize && fold(b[i + j]) == FUnits[j]) ++j;
      if (j == FSize) return 1;
    }
    return 0;
  }
  // From here i counts bytes and n units; they part at the first character beyond ASCII, "ł" being
  // two bytes but one unit.
  qsizetype n = 0;
  for (qsizetype i = 0; i < size;) {
    const unsigned char lead = b[i];
    char32_t c;
    if (lead < 0x80) {
      c = lead;
      i += 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      if (i + 1 >= size || (b[i + 1] & 0xC0) != 0x80) return -1;
      c = char32_t(lead & 0x1F) << 6 | (b[i + 1] & 0x3F);
      i += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      if (i + 2 >= size || (b[i + 1] & 0xC0) != 0x80 || (b[i + 2] & 0xC0) != 0x80) return -1;
      c = char32_t(lead & 0x0F) << 12 | char32_t(b[i + 1] & 0x3F) << 6 | (b[i + 2] & 0x3F);
      // Overlong forms and surrogates are not well-formed.
      if (c < 0x800 || QChar::isSurrogate(c)) return -1;
      i += 3;
    } else {
      // Beyond the basic plane (a pair of surrogates in UTF-16) or not UTF-8.
      return -1;
    }
    units[n++] = FoldedUnit(char16_t(c));
  }
  // Both sides are folded by now, so plain equality is enough.
  for (qsizetype i = 0; i + FSize <= n; ++i) {
    if (units[i] != FUnits[0]) continue;
    qsizetype j = 1;
    while (j < FSize && units[i + j] == FUnits[j]) ++j;
    if (j == FSize) return 1;
  }
  return 0;
}

// The same three answers as FindInUtf8, with no limit on length; -1 comes from an unset search or
// an odd unit.
int TFoldedSearch::FindInUtf16(QStringView text) const {
  if (FSize == 0) return -1;
  const auto* units = reinterpret_cast<const char16_t*>(text.data());
  const qsizetype n = text.size();
  // A carriage return or a surrogate anywhere leaves the text to the caller, found or not: one
  // look at every unit first, without a branch, so that it runs a vector of units at a time.
  unsigned odd = 0;
  for (qsizetype i = 0; i < n; ++i)
    odd |= unsigned(units[i] == u'\r') | unsigned((units[i] & 0xF800) == 0xD800);
  if (odd != 0) return -1;
  const std::array<char16_t, 0x10000>& folded = FoldedUnits();
  for (qsizetype i = 0; i + FSize <= n; ++i) {
    if (folded[units[i]] != FUnits[0]) continue;
    qsizetype j = 1;
    while (j < FSize && folded[units[i + j]] == FUnits[j]) ++j;
    if (j == FSize) return 1;
  }
  return 0;
}

bool TDataDstAbs::MatchesSearchText(const QString& search) {
  // A value that shows no letters cannot match a search that has one, so its display text need not
  // be built.
  if (!MayShowLetters() && HoldsLetter(search)) return false;
  return SearchMatches(GetDisplayTextPlain(), search,
                       FDefinition ? FDefinition->SearchMode : TSearchMode::smContains);
}

bool TDataDstAbs::SearchMatches(const QString& shown, const QString& search, TSearchMode mode) {
  // The packed modes strip both sides: a shown "600 100-200" becomes "600100200" and is found by
  // "6001" as well as by "600-1".
  if (mode == TSearchMode::smContainsPacked || mode == TSearchMode::smBeginsWithPacked) {
    const QString display = StripBlanksAndDashes(shown);
    const QString wanted = StripBlanksAndDashes(search);
    if (mode == TSearchMode::smBeginsWithPacked)
      return display.startsWith(wanted, Qt::CaseInsensitive);
    return ContainsIgnoringCase(display, wanted);
  }
  if (mode == TSearchMode::smBeginsWith) return shown.startsWith(search, Qt::CaseInsensitive);
  return ContainsIgnoringCase(shown, search);
}

void TDataDstAbs::MeasureWidth(IValueCanvas* canvas, int& width, TDataTextType textType) {
  width = canvas->GetTextWidth(GetTextByType(textType));
}

void TDataDstAbs::MeasureLineWidth(IValueCanvas* canvas, int& width, TDataTextType textType) {
  width = canvas->GetMaxLineWidth(GetTextByType(textType));
}

// Adds nothing in this class. AddValues and RecalcCorrection pass the other value, then whether to
// subtract it, then whether to work as text.
void TDataDstAbs::AddValue(TDataDstAbs*, bool, bool) {}

void TDataDstAbs::AddValues(const QList<TDataDstAbs*>& others, bool subtract, bool asText) {
  for (TDataDstAbs* other : others) AddValue(other, subtract, asText);
}

bool TDataDstAbs::IsUnobserved() const {
  if (HasParent() || FAdjustState == 2 || FIsBeforeCopy || FIsCorrectionCopy || FInvalid ||
      FChangeGuard)
    return false;
  const TRareState* rare = FindRare();
  return !rare || (!rare->listeners && !rare->editMap && !rare->ownerValue);
}

bool TDataDstAbs::IsReference() { return false; }

void TDataDstAbs::RefreshReference() {}

// Takes over text, key, extension and before value, but not the correction copy. The given
// definition is used only when this value has none. The text goes through SetText first, so
// listeners and scripts can run while key and extension are still the old ones.
void TDataDstAbs::AssignValue(TJsonValue* source, TDataDefinition* definition) {
  if (!source) return;
  if (!FDefinition) {
    DetachFieldFromDefinition();
    FDefinition = definition;
  }
  SetText(source->GetString());
  // A member's key cannot change while it stands in an object.
  if (!HasParent()) SetKey(source->GetKey());
  // A source that is a plain JSON value gives its text and key only; an extension already here is
  // left as it is.
  auto* sourceValue = dynamic_cast<TDataDstAbs*>(source);
  if (!sourceValue) return;
  if (TFieldExtensionAbs* sourceExtension = sourceValue->GetExtension()) {
    TFieldExtensionAbs* extension = GetExtension();
    // The extension object is emptied and filled again, not replaced, so pointers to it stay
    // valid. The qualified call runs TJsonValue's own Clear even where the extension overrides it.
    if (extension)
      extension->TJsonValue::Clear();
    else
      extension = GetOrCreateExtension(sourceExtension->GetKey());
    sourceExtension->CopyTo(extension);
  } else {
    FreeExtension();
  }
  // HasBeforeValue is asked first because GetBeforeValue would make a copy in a source that has
  // none.
  if (sourceValue->HasBeforeValue())
    GetBeforeValue()->AssignValue(sourceValue->GetBeforeValue(), definition);
}

void TDataDstAbs::Clear() {
  SetText(QString());
  // The extension is emptied but stays, unlike after FreeExtension.
  if (TFieldExtensionAbs* extension = GetExtension()) extension->TJsonValue::Clear();
}

IDataEditComponent* TDataDstAbs::CreateEditComponent(TPComponent* owner, int mode) {
  TDataDefinition* definition = FDefinition;
  TFieldDstAbs* field = GetField();
  // A value without a definition of its own borrows its field's. With neither, or without a
  // domain, there is no component and the answer is null.
  if (!definition && field) definition = field->GetFieldDefinition();
  if (!definition || !definition->Domain) return nullptr;
  IDataEditComponent* component = definition->Domain->GetComponentEdit(definition, owner, mode);
  // FAdjustState is cast straight to TShowPreviousValue, so the numbers of the two must stay in
  // step.
  if (component) component->SetShowPreviousValue(static_cast<TShowPreviousValue>(FAdjustState));
  return component;
}

// A stored error outranks the check and fails the value until ClearErrors removes it. The reason
// handed out stays owned by this value and must not be deleted by the caller.
bool TDataDstAbs::Validate(IErrorReason*& reason) {
  if (FindRare() && FindRare()->storedReason) {
    reason = FindRare()->storedReason.get();
    return false;
  }
  if (IsRequiredSatisfied()) {
    reason = nullptr;
    return true;
  }
  reason = KeepCheckReason(QStringLiteral("brak wymaganej wartości"), 5);
  return false;
}

// Keeps one check reason at a time. The pointer returned dies with the next call, with ClearErrors
// or with the value.
IErrorReason* TDataDstAbs::KeepCheckReason(const QString& message, quint8 level) {
  TRareState* rare = Rare();
  rare->missingReason.reset();
  rare->missingReason.reset(TErrorReason::CreateFor(this, message, level));
  return rare->missingReason.get();
}

TRowConditionAbs* TDataDstAbs::CreateEqualCondition(int comparison) {
  TFieldDstAbs* field = GetField();
  // The definition is passed only when there is no field to give.
  return Service<IValueParts>().CreateEqualCondition(field, field ? nullptr : FDefinition, this,
                                                     comparison);
}

// Mode 0 compares the held texts, mode 1 the displayed ones, and another mode calls everything
// equal. A missing other value counts as an empty text.
int TDataDstAbs::CompareWith(TDataDstAbs* other, int mode) {
  switch (mode) {
    case 0:
      return CompareTextLocale(GetText(), other ? other->GetText() : QString());
    case 1:
      return CompareTextLocale(GetDisplayTextPlain(),
                               other ? other->GetDisplayTextPlain() : QString());
    default:
      return 0;
  }
}

// A computed value takes no default, and a default that expands to an empty text leaves the
// present value alone instead of clearing it.
void TDataDstAbs::ApplyDefault() {
  if (!FDefinition || IsComputed() || FDefinition->DefaultText.isEmpty()) return;
  const QString text = ExpandPlainTextVariables(FDefinition->DefaultText);
  if (!text.isEmpty()) SetText(text);
}

TDataDstAbs* TDataDstAbs::GetContentValue() { return this; }

bool TDataDstAbs::IsRequiredSatisfied() {
  // In adjust state 2 a required value may stay empty, as it then holds only the difference to the
  // before value.
  return !(FDefinition && FDefinition->Required && IsEmpty() && FAdjustState != 2);
}

// The key is used only when the extension is made here; one that exists keeps its own.
TFieldExtensionAbs* TDataDstAbs::GetOrCreateExtension(const QString& key) {
  TRareState* rare = Rare();
  if (!rare->extension) {
    rare->extension.reset(CreateExtension());
    rare->extension->SetKey(key);
    rare->extension->SetDontAddToParent(true);
  }
  return rare->extension.get();
}

// Needs a definition and an owner row. The read-only flag is not part of this answer.
bool TDataDstAbs::CanEdit() {
  return FDefinition && !IsComputed() && !FDefinition->Calculated && GetOwnerRow();
}

void TDataDstAbs::FreeExtension() {
  if (FindRare()) FindRare()->extension.reset();
}

void TDataDstAbs::AssignExtension(TDataEditValuesAbs* map) {
  if (TFieldExtensionAbs* extension = GetExtension()) extension->FillEditMap(map);
}

bool TDataDstAbs::IsForced() { return false; }

TTableRowDstAbs* TDataDstAbs::GetRelatedRow() { return nullptr; }

bool TDataDstAbs::IsComputed() { return false; }

void TDataDstAbs::PaintOnCanvas(const TUnitRect& rect, IValueCanvas* canvas,
                                THorizontalAlign horizontalAlign, TVerticalAlign verticalAlign,
                                IValueCanvas* measuring) {
  if (!canvas) return;
  canvas->DrawRichTextUnits(rect, GetPrintText(), measuring, horizontalAlign, verticalAlign);
}

// --- binding -----------------------------------------------------------------------------------

void TDataDstAbs::AttachToRow(TTableRowDstAbs* row, TFieldDstAbs* field) {
  // Row and field come before AddChild: BindField sets the key only while the value has no parent,
  // and the row must receive it already keyed.
  SetOwnerRow(row);
  if (field) BindField(field);
  row->AddChild(this);
}

// Here the field is bound after AddChild, the other way round than in AttachToRow. BindField then
// finds a parent and leaves the key alone, so the value can stand under a key other than its
// field's name.
void TDataDstAbs::AttachToRowAs(TTableRowDstAbs* row, TFieldDstAbs* field, const QString& key) {
  SetOwnerRow(row);
  // A value keyed by this very text already is not keyed again.
  const QString& name = key.isEmpty() && field ? field->GetName() : key;
  // isSharedWith compares the buffers and not the letters, so the test costs the same for a key of
  // any length.
  if (!GetKey().isSharedWith(name)) SetKey(name);
  row->AddChild(this);
  BindField(field);
}

// The field is held in one of two places: behind the definition, when the flag says so, or in the
// rare state.
TFieldDstAbs* TDataDstAbs::GetField() const {
  if (FFieldFromDefinition) return FDefinition->FieldRow;
  return FindRare() ? FindRare()->field : nullptr;
}

// Must run before FDefinition changes: the field is known only through the old definition's
// FieldRow, and is saved here into the rare state.
void TDataDstAbs::DetachFieldFromDefinition() {
  if (!FFieldFromDefinition) return;
  TFieldDstAbs* field = FDefinition->FieldRow;
  FFieldFromDefinition = false;
  if (field) Rare()->field = field;
}

void TDataDstAbs::BindField(TFieldDstAbs* field) {
  if (!field) {
    FFieldFromDefinition = false;
    if (FindRare()) FindRare()->field = nullptr;
    return;
  }
  // A member keeps the key it was added under.
  if (!HasParent()) SetKey(field->GetName());
  FDefinition = field->GetFieldDefinition();
  // When the definition points back to this very field, the flag alone records it and no rare
  // state has to be allocated; otherwise the pointer is kept there.
  FFieldFromDefinition = FDefinition && FDefinition->FieldRow == field;
  if (!FFieldFromDefinition)
    Rare()->field = field;
  else if (FindRare())
    FindRare()->field = nullptr;
}

void TDataDstAbs::BindToRow(TTableRowDstAbs* row, TDataDefinition* definition) {
  SetOwnerRow(row);
  if (!HasParent() && definition) SetKey(definition->Name);
  // Keeps the field across the change of definition, and so must come before the assignment.
  if (definition != FDefinition) DetachFieldFromDefinition();
  FDefinition = definition;
}

// The field is saved while the old definition is still alive, and only then is an owned one
// deleted. The new definition counts as not owned until SetOwnsDefinition says otherwise.
void TDataDstAbs::SetDefinition(TDataDefinition* definition) {
  if (definition == FDefinition) return;
  DetachFieldFromDefinition();
  if (FOwnsDefinition) {
    delete FDefinition;
    FOwnsDefinition = false;
  }
  FDefinition = definition;
}

TDataEditValuesAbs* TDataDstAbs::GetEditMap() const {
  if (TRareState* rare = FindRare()) return rare->editMap;
  return FOwner & kMapTag ? reinterpret_cast<TDataEditValuesAbs*>(FOwner & ~kMapTag) : nullptr;
}

void TDataDstAbs::SetEditMap(TDataEditValuesAbs* map) {
  static_assert(alignof(TDataEditValuesAbs) > kMapTag, "the tag needs the map's low bits");
  // With a rare state the map goes there; with an empty or map-holding word it takes the word, and
  // null empties it. Beside a plain row a map needs the rare state, while a null map changes
  // nothing.
  if (TRareState* rare = FindRare())
    rare->editMap = map;
  else if (FOwner == 0 || (FOwner & kMapTag))
    // Without an owner row the map stands in the tagged place itself.
    FOwner = map ? quintptr(map) | kMapTag : 0;
  else if (map)
    Rare()->editMap = map;
}

TFieldExtensionAbs* TDataDstAbs::GetExtension() const {
  return FindRare() ? FindRare()->extension.get() : nullptr;
}

TCacheLayoutTableAbs* TDataDstAbs::GetLayoutCache() const {
  return FindRare() ? FindRare()->layoutCache : nullptr;
}

void TDataDstAbs::SetLayoutCache(TCacheLayoutTableAbs* cache) {
  // Clearing a cache that was never set should not allocate the rare state.
  if (!cache && !FindRare()) return;
  TRareState* rare = Rare();
  rare->layoutCache = cache;
  // Copies that exist are told here; those made later take the cache in MakeCopy.
  if (rare->beforeCopy) rare->beforeCopy->SetLayoutCache(cache);
  if (rare->correctionCopy) rare->correctionCopy->SetLayoutCache(cache);
}

// --- copies ------------------------------------------------------------------------------------

bool TDataDstAbs::HasBeforeValue() const { return FindRare() && FindRare()->beforeCopy; }

// The copy begins without this value's text. Its flag and its ownerValue are what make SetText
// send a change in it back to this value. Both callers put it into a unique_ptr.
TDataDstAbs* TDataDstAbs::MakeCopy(bool correction) {
  auto* copy = static_cast<TDataDstAbs*>(CreateLike());
  copy->SetDefinition(FDefinition);
  if (FDefinition) copy->SetKey(FDefinition->Name);
  copy->SetDontAddToParent(true);
  copy->FIsBeforeCopy = !correction;
  copy->FIsCorrectionCopy = correction;
  copy->Rare()->ownerValue = this;
  copy->SetLayoutCache(GetLayoutCache());
  return copy;
}

// Makes the copy when first asked, so a mere question changes the value; HasBeforeValue looks
// without making one.
TDataDstAbs* TDataDstAbs::GetBeforeValue() {
  TRareState* rare = Rare();
  if (!rare->beforeCopy) rare->beforeCopy.reset(MakeCopy(false));
  return rare->beforeCopy.get();
}

// The corrected result, also made when first asked for.
TDataDstAbs* TDataDstAbs::GetAlternateValue() {
  TRareState* rare = Rare();
  if (!rare->correctionCopy) rare->correctionCopy.reset(MakeCopy(true));
  return rare->correctionCopy.get();
}

TDataDstAbs* TDataDstAbs::GetOwnerValue() const {
  return FindRare() ? FindRare()->ownerValue : nullptr;
}

// Shares this value's definition and takes its text, extension and before value;
// CloneWithDefinition does the opposite.
TDataDstAbs* TDataDstAbs::CreateCopy() {
  TDataDstAbs* copy =
      FDefinition ? FDefinition->CreateValue() : static_cast<TDataDstAbs*>(CreateLike());
  copy->AssignValue(this, FDefinition);
  return copy;
}

TDataDstAbs* TDataDstAbs::CloneWithDefinition() {
  auto* copy = static_cast<TDataDstAbs*>(CreateLike());
  if (FDefinition) {
    // SetDefinition has to come first: it deletes an owned definition and drops the flag, so with
    // the flag raised earlier it would delete the definition the copy was created with.
    copy->SetDefinition(FDefinition->CopyTo(nullptr));
    copy->SetOwnsDefinition(true);
  }
  return copy;
}

QString TDataDstAbs::GetTextByType(TDataTextType type) {
  switch (type) {
    case TDataTextType::dttString:
      return GetString();
    case TDataTextType::dttDisplay:
      return GetDisplayTextPlain();
    case TDataTextType::dttPrint:
      return GetPrintText();
  }
  return GetText();
}

// --- listeners and states ----------------------------------------------------------------------

void TDataDstAbs::RegisterListener(TDataValueChangeListenerAbs* listener) {
  if (!listener) return;
  TRareState* rare = Rare();
  if (!rare->listeners) rare->listeners = PMake<TListenerList>();
  rare->listeners->RegisterListener(listener);
}

void TDataDstAbs::UnregisterListener(TDataValueChangeListenerAbs* listener) {
  if (FindRare() && FindRare()->listeners && listener)
    FindRare()->listeners->UnRegisterListener(listener);
}

QList<TDataValueChangeListenerAbs*> TDataDstAbs::ListenerSnapshot() const {
  QList<TDataValueChangeListenerAbs*> result;
  if (!FindRare() || !FindRare()->listeners) return result;
  const QList<TListenerObjectAbstract*> items = FindRare()->listeners->Items();
  result.reserve(items.size());
  for (TListenerObjectAbstract* item : items)
    result.append(static_cast<TDataValueChangeListenerAbs*>(item));
  return result;
}

void TDataDstAbs::NotifyValueChanged() {
  if (!FindRare() || !FindRare()->listeners) return;
  // A snapshot, because a listener may register or unregister others while it is told. Contains
  // skips those that have left; those that came in between are not told this time.
  for (TDataValueChangeListenerAbs* listener : ListenerSnapshot()) {
    if (FindRare()->listeners->Contains(listener)) listener->ValueChanged();
  }
}

void TDataDstAbs::SetReadOnly(bool readOnly) {
  if (readOnly == FReadOnly) return;
  FReadOnly = readOnly;
  // A snapshot with entries means the rare state and its list exist, and both last until the
  // destructor, so FindRare() needs no check inside the loop.
  for (TDataValueChangeListenerAbs* listener : ListenerSnapshot()) {
    if (FindRare()->listeners->Contains(listener)) listener->ReadOnlyChanged(readOnly);
  }
}

void TDataDstAbs::SetInvalid(bool invalid) {
  if (invalid == FInvalid) return;
  FInvalid = invalid;
  for (TDataValueChangeListenerAbs* listener : ListenerSnapshot()) {
    if (FindRare()->listeners->Contains(listener)) listener->ValidityChanged(invalid);
  }
  // Errors are dropped after the listeners are told, so ValidityChanged can still read them. A
  // call that does not change the validity returns above and leaves them in place.
  if (!invalid) ClearErrors();
}

// The local reason is not lost: Validate keeps it in the rare state, where GetStoredError and
// GetMissingValueReason find it.
bool TDataDstAbs::CheckValid() {
  IErrorReason* reason = nullptr;
  SetInvalid(!Validate(reason));
  return !FInvalid;
}

void TDataDstAbs::ClearErrors() {
  if (!FindRare()) return;
  FindRare()->storedReason.reset();
  FindRare()->missingReason.reset();
}

// Stores the reason but does not touch FInvalid; the next CheckValid finds it and marks the value.
// An existing reason object is filled anew, so pointers to it stay valid.
void TDataDstAbs::SetError(const QString& message, quint8 level) {
  TRareState* rare = Rare();
  if (rare->storedReason)
    rare->storedReason->SetReason(this, message, level);
  else
    rare->storedReason.reset(TErrorReason::CreateExternal(this, message, level));
}

IErrorReason* TDataDstAbs::GetStoredError() const {
  return FindRare() ? FindRare()->storedReason.get() : nullptr;
}

IErrorReason* TDataDstAbs::GetMissingValueReason() const {
  return FindRare() ? FindRare()->missingReason.get() : nullptr;
}

// Compares the held texts, not the displayed ones; a missing other value counts as no difference.
bool TDataDstAbs::DiffersFrom(TDataDstAbs* other) { return other && CompareWith(other, 0) != 0; }

QString TDataDstAbs::GetExtensionDisplayText() {
  TFieldExtensionAbs* extension = GetExtension();
  return extension ? extension->GetHintText() : QString();
}

// --- corrections -------------------------------------------------------------------------------

void TDataDstAbs::SetAdjustMode(int mode) {
  // Mode 0 ends the correction. Mode 1 gives state 1 for kind 1, and otherwise state 0 with the
  // value made read-only. Mode 2 takes the kind itself as the state, so state 2 needs a definition
  // of kind 2.
  const quint8 kind = FDefinition ? FDefinition->GetAdjustKind() : 1;
  switch (mode) {
    case 0:
      FAdjustState = 0;
      break;
    case 1:
      if (kind == 1) {
        FAdjustState = 1;
      } else {
        FAdjustState = 0;
        // Mode 0 does not lift this again; that takes a call of SetReadOnly.
        SetReadOnly(true);
      }
      break;
    case 2:
      FAdjustState = kind;
      break;
    default:
      break;
  }
  for (TDataValueChangeListenerAbs* listener : ListenerSnapshot()) {
    if (FindRare()->listeners->Contains(listener)) listener->AdjustStateChanged(FAdjustState);
  }
  if (FAdjustState == 2) RecalcCorrection(false);
}

// Works in both directions. With before 100 and value 30 the result becomes 130; when the result
// is then edited to 120, the value becomes 120 - 100 = 20. Tables are left out.
void TDataDstAbs::RecalcCorrection(bool fromResult) {
  if (dynamic_cast<TTableDstAbs*>(this)) return;
  // From the result: value = result - before; otherwise: result = before + value.
  TDataDstAbs* target = fromResult ? this : GetAlternateValue();
  TDataDstAbs* before = GetBeforeValue();
  TDataDstAbs* second = fromResult ? GetAlternateValue() : this;
  const QString previousText = target->GetText();
  // The guard is on the target, so the cleared text and the partial sums pass unnoticed. Without
  // it each step would reach SetText's recalculation and start one in the other direction.
  target->FChangeGuard = true;
  try {
    target->SetText(QString());
    target->AddValue(before, fromResult, false);
    target->AddValue(second, false, false);
  } catch (...) {
    // The guard must fall on failure too, or later changes of the target would go unreported.
    target->FChangeGuard = false;
    throw;
  }
  if (target->GetText() != previousText) {
    // Lifts the guard itself. Its last SetText on a result asks for the way back, 130 - 100 = 30;
    // that equals the value already held, so the calculation ends there.
    target->ReSetWithoutGuard(previousText);
  } else {
    target->FChangeGuard = false;
  }
}

// Sets the computed text once more with change handling, so that listeners see one change.
void TDataDstAbs::ReSetWithoutGuard(const QString& previousText) {
  const QString finalText = GetText();
  try {
    // SetText ignores a text equal to the held one, so a different one is put in quietly first:
    // empty, or the previous text when the final one is empty. The caller has made sure that
    // previous and final differ.
    TJsonValue::SetText(finalText.isEmpty() ? previousText : QString());
  } catch (...) {
    FChangeGuard = false;
    throw;
  }
  FChangeGuard = false;
  SetText(finalText);
}

// --- changes asked for by scripts ---------------------------------------------------------------

bool TDataDstAbs::SameValueText(const QString& a, const QString& b) {
  // Three spellings of zero count as empty, so a script writing "0" into an empty value changes
  // nothing. Other spellings, such as "0.0", are compared as they stand.
  const auto normal = [](const QString& text) {
    return text == QLatin1String("0") || text == QLatin1String("0.00") ||
                   text == QLatin1String("0,00")
               ? QString()
               : text;
  };
  return normal(a) == normal(b);
}

template <class F>
void TDataDstAbs::RunAsScriptChange(const QString& scriptName, F change) {
  TRareState* rare = Rare();
  // Stays up while the change runs, including scripts it sets off, so a second script change of
  // the same value is recognised. It is lowered on an exception as well, or the value would report
  // a loop ever after.
  FChangedByScript = true;
  rare->changingScript = scriptName;
  try {
    change();
  } catch (...) {
    FChangedByScript = false;
    throw;
  }
  FChangedByScript = false;
}

QString TDataDstAbs::LoopMessage(const QString& scriptName, const QString& tail) {
  const TRareState* rare = FindRare();
  return QStringLiteral(
             "Zapętlenie.<br>W wyniku działania skryptu zmieniły się wartości, które "
             "uruchomiły kolejne skrypty zmieniające w efekcie ponownie pierwotną wartość. "
             "<br>Pierwotna zmiana - skrypt: ") +
         (rare ? rare->changingScript : QString()) +
         QStringLiteral("<br>Ponowna zmiana: - skrypt: ") + scriptName +
         QStringLiteral("<br>Zmieniane pole: ") + GetKey() + QStringLiteral(" - ") +
         (FDefinition ? FDefinition->GetTitle() : QString()) +
         QStringLiteral("<br>Wartość obecna: ") + GetDisplayText() + tail;
}

void TDataDstAbs::ApplyScriptChange(TDataDstAbs* value, TJsonValue* newValue,
                                    const QString& scriptName) {
  if (!value || !newValue) return;
  const bool structured =
      newValue->GetKind() == TJsonKind::jkObject || newValue->GetKind() == TJsonKind::jkArray;
  // Tested before the loop check: a chain of scripts that comes back with the same text ends
  // quietly. If a script sets 5 and its change leads to another writing 5, nothing happens;
  // writing 6 is reported as a loop.
  if (!structured && value->SameValueText(value->GetText(), newValue->GetText())) return;
  if (value->FChangedByScript) {
    // A repeated change with an object or array is passed over without a message.
    if (structured) return;
    ShowInfo(value->LoopMessage(scriptName,
                                QStringLiteral("<br>Wartość do wpisania: ") + newValue->GetText()));
    Abort();
  }
  value->RunAsScriptChange(scriptName, [&] {
    if (structured)
      value->AssignFrom(newValue, value->FDefinition, scriptName);
    else
      value->SetText(newValue->GetText());
  });
}

void TDataDstAbs::ApplyScriptClear(TDataDstAbs* value, const QString& scriptName) {
  if (!value) return;
  // The kind is that of the value itself, as there is no new one to ask. Unlike in
  // ApplyScriptChange, an object or array cleared again during its own change is reported as a
  // loop too.
  const bool structured =
      value->GetKind() == TJsonKind::jkObject || value->GetKind() == TJsonKind::jkArray;
  if (!structured && value->GetText().isEmpty()) return;
  if (value->FChangedByScript) {
    ShowInfo(
        value->LoopMessage(scriptName, QStringLiteral("<br>Wartość miała zostać wyczyszczona")));
    Abort();
  }
  value->RunAsScriptChange(scriptName, [&] {
    if (structured)
      value->Clear();
    else
      value->SetText(QString());
  });
}

quint8 TDataDstAbs::GetRowCountKind() { return FRowCountKind; }

// --- measuring ---------------------------------------------------------------------------------

bool TDataDstAbs::MeasureManyRowWidth(IValueCanvas*, TDataTextType, int&) { return false; }

namespace {

// Keeps MaxWidth from falling below the widest word. With a word width of 40 and MaxWidth 50, a
// width of 45 raises only the first to 45, while 60 raises both.
void WidenStatistic(TColStatistic* statistic, int width) {
  if (width > statistic->MaxWidthWord) {
    statistic->MaxWidthWord = width;
    if (statistic->MaxWidth < width) statistic->MaxWidth = width;
  }
}

}  // namespace

void TDataDstAbs::MeasureText(TColStatistic* statistic, IValueCanvas* canvas,
                              TDataTextType textType) {
  int width = 0;
  // A value that measures itself fills width and answers true; otherwise its text is measured by
  // its widest word.
  if (!MeasureManyRowWidth(canvas, textType, width))
    width = canvas->GetMaxWordWidth(GetTextByType(textType));
  WidenStatistic(statistic, width);
}

void TDataDstAbs::MeasureText(TColStatistic* statistic, IValueCanvas* canvas,
                              TDataTextType textType, const QString& text) {
  int width = 0;
  if (!MeasureManyRowWidth(canvas, textType, width)) width = canvas->GetMaxWordWidth(text);
  WidenStatistic(statistic, width);
}

void TDataDstAbs::MeasureManyRowValue(TManyRowMeasure& measure, IValueCanvas* canvas,
                                      TDataTextType textType) {
  int ignored = 0;
  // A value with a width of its own is left out of this measure.
  if (MeasureManyRowWidth(canvas, textType, ignored)) return;
  int width = 0;
  MeasureLineWidth(canvas, width, textType);
  if (width > measure.MaxWidth) {
    // The total grows only by what this line exceeds the widest so far: with MaxWidth 40 and
    // TotalWidth 100, a line of 55 gives 55 and 115.
    measure.TotalWidth += width - measure.MaxWidth;
    measure.MaxWidth = width;
  }
}

// --- helpers -----------------------------------------------------------------------------------

qint64 TDataDstAbs::TextToInt64(const QString& text) {
  // A text that is not a whole decimal number, such as "12.5", or does not fit 64 bits gives 0,
  // which a caller cannot tell from a real zero.
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  return ok ? value : 0;
}
