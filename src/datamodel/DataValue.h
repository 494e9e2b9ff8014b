#pragma once
// One typed value of one field: a JSON node whose key is the field name and whose text is the
// value, with its definition, owner row, listeners, states, error reasons, an optional field
// extension (written after it as "_f_" + field name), and lazily made before and correction
// copies. Every value class, row and table derives from TDataDstAbs.
//
// Values are the hot path of every browse: a plain value carries its owner row (or the rarely
// used state, made on first need, which then holds the owner row), its definition and a few flag
// bytes.

#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>

#include "datamodel/DataModelServices.h"
#include "foundation/Json.h"
#include "foundation/libGlobalType.h"
#include "platform/PLists.h"

class TDataDefinition;
class TFieldDstAbs;
class TTableRowDstAbs;
class TDataEditValuesAbs;
class TDataValueChangeListenerAbs;
class TListenerList;
class IErrorReason;
class TErrorReason;
class TCacheLayoutTableAbs;
class TColStatistic;
class TPComponent;

// Arguments of display formatting (a language pair for translated texts); empty for none.
using TFormatArgs = QList<qint64>;

// Widths that a grid gathers while measuring many-row cells.
struct TManyRowMeasure {
  int MaxWidth = 0;
  int TotalWidth = 0;
};

// A JSON object attached to a value (comment, forced value) and written after it as the member
// "_f_" + field name.
class TFieldExtensionAbs : public TJsonValue {
public:
  // Caption of the editor's menu item that opens the extension dialog.
  virtual QString GetMenuCaption() = 0;
  // Adds the extension's member values to an edit map, so that a dialog can edit them.
  virtual void FillEditMap(TDataEditValuesAbs* map) = 0;
  // Creates the standard members that are missing.
  virtual void EnsureMembers() = 0;
  // Adjusts a dialog's map before it is shown; returns the extension.
  virtual TFieldExtensionAbs* PrepareEditMap(TDataEditValuesAbs* map) = 0;
  // The hint an editor shows.
  virtual QString GetHintText() = 0;
};

class TJSONDstValueAbs : public TJsonValue {
public:
  virtual void PaintCell(const QRect& rect, IValueCanvas* canvas) = 0;
  virtual void SetOwner(TTableRowDstAbs* row, TFieldDstAbs* field) = 0;
};

class TDataDstAbs : public TJSONDstValueAbs {
public:
  TDataDstAbs();
  ~TDataDstAbs() override;

  // --- replaced operations of the JSON node --------------------------------------------------
  // The hub of editing: stores the text, keeps before and correction copies in step,
  // re-validates an invalid value, lets the edit map run its change handling and tells the
  // listeners. Nothing happens when the text does not change.
  void SetText(const QString& text) override;
  // The extension's pair when it has something to write.
  QString GetExtraJson() const override;
  // A value with a comment is written even when its own text is empty.
  bool IsNullOrEmpty() const override;
  // A new value of the class the definition's domain chooses, keyed by the definition's name.
  TJsonValue* CreateLike() const override;
  bool IsFieldValue() const override { return true; }
  TJsonValue* GetFieldExtension() const override;

  // --- value operations -----------------------------------------------------------------------
  // Draws the display text at the theme's text margin, 2 pixels down, clipped to the cell.
  void PaintCell(const QRect& rect, IValueCanvas* canvas) override;
  // Owner row and field (BindField); does not add the value to the row.
  void SetOwner(TTableRowDstAbs* row, TFieldDstAbs* field) override;
  virtual double GetAsFloat();
  // Ignored while the value is forced.
  virtual void SetAsFloat(double value);
  // A new simple (comment) extension bound to the value.
  virtual TFieldExtensionAbs* CreateExtension();
  // The extension prepares the map; the caller guarantees that the extension exists.
  virtual TFieldExtensionAbs* ApplyToExtension(TDataEditValuesAbs* map);
  // AssignValue; the script name (who asked) is not used here.
  virtual void AssignFrom(TJsonValue* source, TDataDefinition* definition,
                          const QString& scriptName);
  QString GetDisplayTextPlain();
  virtual QString GetDisplayText(const TFormatArgs& args = TFormatArgs());
  virtual QString GetPrintText(const TFormatArgs& args = TFormatArgs());
  // The stored text as where texts use it.
  virtual QString GetRawText();
  // Quick search by the definition's search mode.
  virtual bool MatchesSearchText(const QString& search);
  // Whether any text the value is searched by may hold a letter. A search text with a letter
  // then passes by a value that cannot, without making its display text.
  virtual bool MayShowLetters() { return true; }
  static bool HoldsLetter(const QString& text);
  // False where the text surely holds no letter (ASCII alone, and no ASCII letter); a cheap
  // look before HoldsLetter.
  static bool MayHoldLetter(QStringView text);
  // MatchesSearchText's test of a display text by the search mode.
  static bool SearchMatches(const QString& display, const QString& search, TSearchMode mode);
  // How the quick search of a row kept as text may look at a member that a value bound as this
  // one (a fresh one, given only the member) would hold, without making that value: ktRead makes
  // it; ktAsShown searches the member's text itself by the definition's search mode (the value
  // shows its stored text unchanged, a text with a line break excepted); ktLettersFromText passes
  // a search text with a letter by a member whose text holds none (the value then shows no
  // letter). The answer follows from the class, definition and field alone.
  enum class TKeptTextSearch : quint8 { ktRead, ktAsShown, ktLettersFromText };
  virtual TKeptTextSearch GetKeptTextSearch() { return TKeptTextSearch::ktRead; }
  virtual void MeasureWidth(IValueCanvas* canvas, int& width, TDataTextType textType);
  virtual void MeasureLineWidth(IValueCanvas* canvas, int& width, TDataTextType textType);
  // Numeric values add (or take away) the other's amount; nothing here.
  virtual void AddValue(TDataDstAbs* other, bool subtract, bool asText);
  // AddValue with each of the values in turn. A class may reach the same end faster (amounts
  // keep the running sum as a number and write its text once) where nobody hears of the steps.
  virtual void AddValues(const QList<TDataDstAbs*>& others, bool subtract, bool asText);
  // All that a sum reads of the value when adding it, to tell later that it still adds the same:
  // false where the value cannot tell (then it is taken as changed).
  struct TSummandState {
    QString text;
    quint64 amount = 0;
    quint64 paired = 0;
    quint32 flags = 0;
    bool operator==(const TSummandState&) const = default;
  };
  virtual bool GetSummandState(TSummandState& /*state*/) { return false; }
  // Values that refer to a row of another option.
  virtual bool IsReference();
  virtual void RefreshReference();
  virtual void AssignValue(TJsonValue* source, TDataDefinition* definition);
  // SetText(''), then the extension's Clear.
  virtual void Clear();
  // The editor the definition's domain makes for this value, showing its adjust state; may be
  // nullptr (parameter values). Raises without definition and field.
  virtual IDataEditComponent* CreateEditComponent(TPComponent* owner, int mode);
  // False with the reason (stored, or "brak wymaganej wartości" when required and empty).
  virtual bool Validate(IErrorReason*& reason);
  // An equality condition on the value's field or definition holding this value.
  virtual TRowConditionAbs* CreateEqualCondition(int comparison);
  // Negative, 0 or positive as this value sorts before, equal to or after the other.
  // Mode 0 the stored texts, mode 1 the display texts (locale-aware, ignoring case), else 0.
  virtual int CompareWith(TDataDstAbs* other, int mode);
  // A member of a set condition holds for a row's value: the value is there and compares equal.
  bool IsValidAgainst(TDataDstAbs* rowValue) { return rowValue && CompareWith(rowValue, 0) == 0; }
  // For a value that CompareWith orders by one number against any value of its class: that
  // number, which a sort then reads once per line instead of at every comparison. False for
  // every other value.
  virtual bool GetSortNumber(double& /*number*/) { return false; }
  // For a value that CompareWith orders by its display text alone (as the base does in mode 1)
  // against any value of its class: that text. A class that orders otherwise answers false.
  virtual bool GetSortText(QString& /*text*/) { return false; }
  // The number GetSortNumber would answer for a fresh value of this class, bound as this one,
  // given a kept member's value token (a string with its quotes, or a literal), read from the
  // token alone without making the value; false where the value must be read to tell.
  virtual bool GetKeptSortNumber(QByteArrayView /*token*/, double& /*number*/) { return false; }
  // Whether what the value shows, measures and adds up follows from its own text, definition,
  // field, key and owner row alone (no related row, cache or place among the row's members), so
  // that a stand-in of its class given a member's text shows what the member's own value would.
  virtual bool ShowsOwnTextAlone() const { return false; }
  // Whether what the value shows and measures is the same for every value of its field read from
  // the same member text and bound to a row of the same table, while the rows it may show stay
  // as they are (a reference's row, a table's rows read from that text): so that what one of
  // them measured serves the others. Nothing it adds up counts here.
  virtual bool ShowsSameForSameText() const { return ShowsOwnTextAlone(); }
  // The definition's default, expanded, unless computed.
  virtual void ApplyDefault();
  virtual TDataDstAbs* GetContentValue();
  virtual void AfterAssign() {}
  virtual bool IsRequiredSatisfied();
  // The extension, made on first request under the given key.
  TFieldExtensionAbs* GetOrCreateExtension(const QString& key);
  // A definition, not computed, not calculated, and an owner row.
  virtual bool CanEdit();
  void FreeExtension();
  virtual void AssignExtension(TDataEditValuesAbs* map);
  virtual bool IsForced();
  virtual TTableRowDstAbs* GetRelatedRow();
  virtual bool IsComputed();
  // The print text as rich text into a rectangle in 1/10000 mm.
  virtual void PaintOnCanvas(const TUnitRect& rect, IValueCanvas* canvas,
                             THorizontalAlign horizontalAlign, TVerticalAlign verticalAlign,
                             IValueCanvas* measuring);

  // --- binding --------------------------------------------------------------------------------
  void AttachToRow(TTableRowDstAbs* row, TFieldDstAbs* field);
  void AttachToRowAs(TTableRowDstAbs* row, TFieldDstAbs* field, const QString& key);
  // Field, and from it key and definition.
  void BindField(TFieldDstAbs* field);
  // Owner row, key and definition; no AddChild.
  void BindToRow(TTableRowDstAbs* row, TDataDefinition* definition);

  TTableRowDstAbs* GetOwnerRow() const {
    if (!(FOwner & (kRareTag | kMapTag))) return reinterpret_cast<TTableRowDstAbs*>(FOwner);
    return FOwner & kRareTag ? reinterpret_cast<const TRareHead*>(FOwner & ~kRareTag)->ownerRow
                             : nullptr;
  }
  void SetOwnerRow(TTableRowDstAbs* row);
  TDataDefinition* GetDefinition() const { return FDefinition; }
  // Does not own it unless SetOwnsDefinition follows.
  void SetDefinition(TDataDefinition* definition);
  bool OwnsDefinition() const { return FOwnsDefinition; }
  void SetOwnsDefinition(bool owns) { FOwnsDefinition = owns; }
  TFieldDstAbs* GetField() const;
  TDataEditValuesAbs* GetEditMap() const;
  void SetEditMap(TDataEditValuesAbs* map);
  TFieldExtensionAbs* GetExtension() const;
  TCacheLayoutTableAbs* GetLayoutCache() const;
  // On the value and both copies.
  void SetLayoutCache(TCacheLayoutTableAbs* cache);

  // --- copies ---------------------------------------------------------------------------------
  bool HasBeforeValue() const;
  // The value as read ("_before"), made on first request.
  TDataDstAbs* GetBeforeValue();
  // The corrected result of a correction document, made on first request.
  TDataDstAbs* GetAlternateValue();
  bool IsBeforeCopy() const { return FIsBeforeCopy; }
  bool IsCorrectionCopy() const { return FIsCorrectionCopy; }
  // The value a copy belongs to.
  TDataDstAbs* GetOwnerValue() const;
  // A new value of the definition assigned from this one.
  TDataDstAbs* CreateCopy();
  // CreateLike with a private copy of the definition.
  TDataDstAbs* CloneWithDefinition();

  QString GetTextByType(TDataTextType type);

  // --- listeners and states -------------------------------------------------------------------
  void RegisterListener(TDataValueChangeListenerAbs* listener);
  void UnregisterListener(TDataValueChangeListenerAbs* listener);
  void NotifyValueChanged();
  bool IsReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly);
  bool IsInvalid() const { return FInvalid; }
  void SetInvalid(bool invalid);
  // Stores the outcome of Validate as the invalid flag; true when valid.
  bool CheckValid();
  void ClearErrors();
  // A reason set from outside; Validate reports it while it is present.
  void SetError(const QString& message, quint8 level);
  IErrorReason* GetStoredError() const;
  IErrorReason* GetMissingValueReason() const;
  bool DiffersFrom(TDataDstAbs* other);
  QString GetExtensionDisplayText();

  // --- corrections ----------------------------------------------------------------------------
  quint8 GetAdjustState() const { return FAdjustState; }
  // Sets the state without telling anybody (the "_before" reader).
  void SetAdjustStateSilently(quint8 state) { FAdjustState = state; }
  // Passes a row's adjust mode to the value: 0 state 0; 1 by the adjust kind (kinds 0 and 2
  // also make the value read-only); 2 state = adjust kind; other modes keep the state.
  void SetAdjustMode(int mode);
  // Keeps result = before + correction in step (adjust state 2).
  void RecalcCorrection(bool fromResult);
  // Set while a script's change of this value is being applied.
  bool IsChangedByScript() const { return FChangedByScript; }

  // --- changes asked for by scripts -----------------------------------------------------------
  // A script sets the value. A value that a script is already changing is not changed again:
  // for a scalar the loop message is shown and the operation ends with the silent abort.
  static void ApplyScriptChange(TDataDstAbs* value, TJsonValue* newValue,
                                const QString& scriptName);
  // A script clears the value (an object, an array or a non-empty text), with the same guard.
  static void ApplyScriptClear(TDataDstAbs* value, const QString& scriptName);
  // "0", "0.00" and "0,00" count as empty; amounts compare by number.
  virtual bool SameValueText(const QString& a, const QString& b);

  // --- row counts -----------------------------------------------------------------------------
  // The value's own kind when set, else 0; option and table values answer more.
  virtual quint8 GetRowCountKind();
  void SetRowCountKind(quint8 kind) { FRowCountKind = kind; }

  // --- measuring ------------------------------------------------------------------------------
  void MeasureText(TColStatistic* statistic, IValueCanvas* canvas, TDataTextType textType);
  // The same with the value's text of that type made already.
  void MeasureText(TColStatistic* statistic, IValueCanvas* canvas, TDataTextType textType,
                   const QString& text);
  void MeasureManyRowValue(TManyRowMeasure& measure, IValueCanvas* canvas, TDataTextType textType);

  // --- painting flags of two-currency grids ---------------------------------------------------
  bool IsTwoCurrency() const { return FTwoCurrency; }
  void SetTwoCurrency(bool flag) { FTwoCurrency = flag; }
  quint8 GetCurrencyDisplayMode() const { return FCurrencyDisplayMode; }
  void SetCurrencyDisplayMode(quint8 mode) { FCurrencyDisplayMode = mode; }

  // Decimal conversion; 0 for an empty or unreadable text.
  static qint64 TextToInt64(const QString& text);
  // The process-wide empty value that Get-style look-ups answer.
  static TDataDstAbs* GetEmptyValue();

protected:
  // No listener, edit map, parent, correction, copy owner, script guard or failed check hears
  // of a change of the text: only its end state can matter.
  bool IsUnobserved() const;
  // Multi-row values measure their single value or the widest of their values here; answers
  // whether the value is one.
  virtual bool MeasureManyRowWidth(IValueCanvas* canvas, TDataTextType textType, int& width);
  // Every listener, in registration order (a copy: listeners may leave meanwhile).
  QList<TDataValueChangeListenerAbs*> ListenerSnapshot() const;
  // A class's own check failed: the reason replaces the missing-value reason, which the value
  // keeps (and frees), and is answered.
  IErrorReason* KeepCheckReason(const QString& message, quint8 level);

private:
  // State that most values never need, made on first write; it takes over the owner row.
  struct TRareHead {
    TTableRowDstAbs* ownerRow = nullptr;
  };
  struct TRareState;
  static constexpr quintptr kRareTag = 1;
  // The edit map of a value with no owner row and no rare state: every value of an edit buffer
  // has one, and most of them nothing else that state would hold.
  static constexpr quintptr kMapTag = 2;
  TRareState* Rare();
  TRareState* FindRare() const;
  TDataDstAbs* MakeCopy(bool correction);
  void ReSetWithoutGuard(const QString& previousText);
  // Runs the change with the changed-by-script flag and the script's name set.
  template <class F>
  void RunAsScriptChange(const QString& scriptName, F change);
  QString LoopMessage(const QString& scriptName, const QString& tail);

  // Keeps the bound field when the definition is about to change.
  void DetachFieldFromDefinition();

  // The bytes come first so that they fill the node's tail padding.
  quint8 FAdjustState = 0;
  quint8 FRowCountKind = 0;
  quint8 FCurrencyDisplayMode = 0;
  bool FOwnsDefinition : 1 = false;
  bool FInvalid : 1 = false;
  bool FReadOnly : 1 = false;
  bool FIsBeforeCopy : 1 = false;
  bool FIsCorrectionCopy : 1 = false;
  bool FChangedByScript : 1 = false;
  bool FChangeGuard : 1 = false;
  bool FTwoCurrency : 1 = false;
  // The bound field is the definition's own field row (the usual case), so it is not stored;
  // any other field stands in the rarely used state.
  bool FFieldFromDefinition : 1 = false;

protected:
  // The rest of that byte, for the row classes.
  quint8 FRowPackageState : 2 = 0;
  quint8 FRowCachedAccess : 2 = 0;
  bool FRowReleasing : 1 = false;

private:
  // The owner row, or the rare state's head with kRareTag set, or the edit map with kMapTag set.
  quintptr FOwner = 0;
  TDataDefinition* FDefinition = nullptr;
};

// A search text folded once, so that many stored texts can be searched by it as SearchMatches
// searches a display text in the plain contains mode, straight from their UTF-8 bytes and
// without making a QString of each.
class TFoldedSearch {
public:
  // False when the search cannot be looked for this way: empty, longer than 32 units, or
  // holding a surrogate.
  bool Set(const QString& search);
  bool IsSet() const { return FSize > 0; }
  // 1 when the text holds the search ignoring case, 0 when not; -1 when the bytes are not
  // well-formed UTF-8 of the basic plane, or too many, and the caller decodes them.
  int FindInUtf8(QByteArrayView text) const;
  // The same of a text's UTF-16 units, read where they stand; -1 when the text holds a
  // surrogate or a carriage return (a line break may show otherwise), and the caller searches
  // the display text.
  int FindInUtf16(QStringView text) const;
  // False when no well-formed stretch of the UTF-8 bytes reads, folded, as the search: then no
  // text whose bytes lie among them holds it as FindInUtf8 looks. True when one may, and when
  // the search cannot be looked for this way (CanScanUtf8 false). Only the places of the
  // search's first character are decoded.
  bool MayOccurInUtf8(QByteArrayView bytes) const;
  // The search holds nothing a JSON text writes otherwise (a quote, a backslash, a control
  // character) and its first character begins with few distinct bytes.
  bool CanScanUtf8() const { return FLeadCount > 0; }

private:
  // Whether the folded search reads at p (decoding no further than end); true also where the
  // bytes there are not well-formed.
  bool MayReadAt(const unsigned char* p, const unsigned char* end) const;

  char16_t FUnits[32] = {};
  qsizetype FSize = 0;
  // The bytes any character folding to the search's first unit begins with in UTF-8.
  unsigned char FLeads[6] = {};
  quint8 FLeadCount = 0;
};

// A list of values, owning them or not as its creator asks.
class TDataList : public TPObjectListOf<TDataDstAbs> {
public:
  explicit TDataList(bool ownsValues) : TPObjectListOf<TDataDstAbs>(ownsValues) {}
  TDataDstAbs* GetItem(int index) const { return Items(index); }
};
