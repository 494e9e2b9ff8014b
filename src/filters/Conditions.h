#pragma once
// Filter conditions: which rows of an option a window shows. One condition answers four
// readers: the client's row filters (Matches), the server's condition JSON (CreateJson) and
// SQL-like where text (GetSqlText), the human description (GetDescription) and the keyed JSON
// text of saved settings (GetKeyedJsonText). The creator owns a condition; a compound owns its
// children.

#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "datamodel/ColumnValueReader.h"
#include "editing/ModelParts.h"

class IGridColumn;
class IGridRow;
class TDataDefinition;
class TDataDstAbs;
class TFieldDstAbs;
class TGridColumnList;
class TGridDataAbs;
class TJsonValue;
class TPObjectList;
class TTableDstAbs;

// A filter's pass over the lines of one grid data, whose columns and rows' members do not change
// meanwhile: what a line's value was found by may be kept for the next line while it lives.
// Passes may nest; outside any nothing is kept.
class TFilterRun {
public:
  TFilterRun();
  // A pass over the lines of the grid data in their order, told each line's place (SetLine)
  // before it is tested.
  explicit TFilterRun(TGridDataAbs* lines);
  ~TFilterRun();
  TFilterRun(const TFilterRun&) = delete;
  TFilterRun& operator=(const TFilterRun&) = delete;
  // The innermost pass; 0 outside any.
  static quint64 Current();
  void SetLine(int index) { FLineNow = index; }
  // The grid data the innermost pass goes over (nullptr for none) and the place of the line it
  // tests.
  static TGridDataAbs* Lines() { return FLinesNow; }
  static int Line() { return FLineNow; }

private:
  quint64 FOuter;
  TGridDataAbs* FOuterLines;
  int FOuterLine;
  static inline TGridDataAbs* FLinesNow = nullptr;
  static inline int FLineNow = -1;
};

// The member a plain column shows, in line after line whose rows still keep their members as
// text: its value token found in the kept text by its key (the last one of the key, as the row
// reads it), nothing read or made. Columns and rows do not change while it is used.
class TKeptMemberToken {
public:
  TKeptMemberToken();
  ~TKeptMemberToken();
  TKeptMemberToken(TKeptMemberToken&&) noexcept;
  TKeptMemberToken& operator=(TKeptMemberToken&&) noexcept;
  // For the column of the name in the lines' columns.
  void Reset(const QString& name);
  // The token of the line's member, and a value of the class the row reads it into (holding
  // nothing of it); nullptr where the line is to be asked: another kind of line or column, a
  // row not kept as text or with members listed beside its text, a member it lacks or holds
  // as an array or an object.
  TDataDstAbs* Find(IGridRow* line, QByteArrayView& token);

private:
  QString FName;
  TGridColumnList* FColumns = nullptr;
  // The member key of the plain column of the name (empty for none) and its places in rows.
  TKeptKeyFinder FKey;
  TTableDstAbs* FTable = nullptr;
  std::unique_ptr<TDataDstAbs> FSample;
  // The key is "id", which the row may read into its id value.
  bool FKeyIsId = false;
};

// The value of a name in line after line, as IGridRow::FindValueByName finds it. Within a
// filter's pass the name's column is looked up once, and a row member's place is tried before
// its name is hashed: the rows of a select hold their members in the same order.
//
// A row still kept as text is not made for it: its member is read into a stand-in of the
// field's value (where the value's class shows what it holds from its own text alone), valid
// until the next Find. While refused values are being marked, rows give their own values.
class TLineValue {
public:
  TLineValue();
  ~TLineValue();
  TLineValue(TLineValue&&) noexcept;
  TLineValue& operator=(TLineValue&&) noexcept;
  TDataDstAbs* Find(IGridRow* line, const QString& name);
  // Within a pass, of a line whose row still keeps the member as its text: the member's value
  // token, unread, and a value of a class that shows what it holds from its own text alone, as
  // the token would be read into (it holds nothing of it); nullptr otherwise.
  TDataDstAbs* FindKeptToken(IGridRow* line, const QString& name, QByteArrayView& token);
  // The place in a made row where the value was last found (-1 for none); only a hint, as
  // another row may hold its members in another order.
  int LastPlace() const { return FPlace; }

private:
  // Finds the column of the name for the line's columns in this pass.
  void Bind(IGridRow* line, const QString& name);
  // The member of the plain column in the line's row, found at its place in the last row, else
  // by name; nullptr when the line does not show the column so.
  TDataDstAbs* FindMember(IGridRow* line);
  // The column's member of a row kept as text, read into a stand-in; nullptr where the row's
  // own values are to be looked at.
  TDataDstAbs* KeptMember(IGridRow* line);

  QString FName;
  quint64 FRun = 0;
  TGridColumnList* FColumns = nullptr;
  IGridColumn* FColumn = nullptr;
  // The column shows its row's member of this (lower-cased) key.
  QString FMemberKey;
  int FPlace = -1;
  std::unique_ptr<TColumnValueReader> FKept;
  // The column's member token in kept rows.
  TKeptMemberToken FToken;
};

class ICondition : public virtual TModelConditionAbs {
public:
  ~ICondition() override;

  virtual bool Matches(IGridRow* gridRow) = 0;
  bool Evaluate(IGridRow* gridRow) override { return Matches(gridRow); }
  QString GetShortDescription() override { return GetDescription(); }

  virtual QString GetDescription() { return QString(); }
  virtual QString GetPrintDescription() { return QString(); }
  virtual QString GetKeyedJsonText() { return QString(); }
  // Nil when the condition has nothing for the server.
  virtual std::unique_ptr<TJsonValue> CreateJson() { return nullptr; }
  virtual QString GetSqlName() { return QString(); }
  virtual QString GetFieldName() { return QString(); }
  virtual QString GetTitle() { return QString(); }
  virtual bool IsEmpty() = 0;
  // Empty and nothing else asked of the server either: such a condition may be dropped.
  virtual bool IsVoid();
  virtual bool HasValue() { return !IsEmpty(); }
  // No user condition, or one of the two standard ones.
  virtual bool HasStandardUserCondition();
  virtual bool IsGroupBy() { return GroupBy; }
  virtual bool IsSumPosition() { return SumPosition; }
  virtual bool IsPivot() { return Pivot; }
  // The condition belongs to the SQL-like where text sent to the server.
  virtual bool IsSqlCondition() { return false; }
  // The SQL-like text; empty for an empty condition.
  virtual QString GetSqlText() { return QString(); }
  QString BuildConditionText() { return GetSqlText(); }
  // A copy of the node; a compound comes without its children.
  virtual std::unique_ptr<ICondition> Clone() = 0;
  virtual std::unique_ptr<ICondition> CreateDeepCopy() { return Clone(); }
  // The compounds' children; a simple condition has none.
  virtual int GetChildCount() { return 0; }
  virtual TModelConditionAbs* GetChild(int) { return nullptr; }
  virtual bool IsCompound() { return false; }
  virtual void AddChild(std::unique_ptr<TModelConditionAbs>) {}

  // The part of a tree that belongs to the where text: nil when the root does not.
  static std::unique_ptr<ICondition> CopyActive(TModelConditionAbs* condition);
  // The where text of the tree's external part; '' for nil.
  static QString GetConditionText(TModelConditionAbs* condition);
  // Depth first, the first simple condition on the field (ignoring case); nil when none.
  static ICondition* FindByFieldName(TModelConditionAbs* condition, const QString& name);

  bool Invisible = false;
  bool NotPrintable = false;
  // A row without a value of the field passes too (JSON "is_null").
  bool IncludeEmpty = false;
  // Stands for the field title in an equality's description.
  QString ShortCaption;
  // Skipped when an AND tests rows on the client; still sent to the server.
  bool NoViewerFilter = false;
  bool GroupBy = false;
  bool SumPosition = false;
  // Carried to the server unchanged.
  QString SqlName;
  QString SqlNameSecond;
  bool Pivot = false;
  // A server constant id as decimal text.
  QString UserCondition;

protected:
  // The server-facing flags every copy carries; the caption and the viewer flag only where
  // asked.
  void CopyFlagsTo(ICondition& target, bool withCaptionAndViewer) const;
  // "is_null" ... "sqlname-second" after the class's own members.
  void WriteCommonJson(TJsonValue* object) const;
};

// The condition of a tree as the filtering library's class; nil for a foreign one.
ICondition* AsCondition(TModelConditionAbs* condition);

// The values whose field a condition refused while this scope lives (the innermost scope when
// scopes nest). Outside any scope nothing is kept, so that filtering large grids costs nothing.
class TFailedValueMarks {
public:
  TFailedValueMarks();
  ~TFailedValueMarks();
  TFailedValueMarks(const TFailedValueMarks&) = delete;
  TFailedValueMarks& operator=(const TFailedValueMarks&) = delete;

  bool IsMarked(const TDataDstAbs* value) const { return FValues.contains(value); }
  void Clear(const TDataDstAbs* value) { FValues.removeAll(value); }
  bool IsEmpty() const { return FValues.isEmpty(); }
  // Into the innermost scope; nothing without one.
  static void Mark(const TDataDstAbs* value);

private:
  QList<const TDataDstAbs*> FValues;
  TFailedValueMarks* FOuter = nullptr;
};

// A simple condition with a comparison code: 0 "=", 1 "between", 2 "<", 3 ">", 4 "<>",
// 5 "period", 6 "<=", 7 ">=", 8 "in", 9 "like", 10 "isnull", 11 "isnotnull", 12 (a range).
class TConditionAbs : public ICondition {
public:
  void SetComparison(quint8 code) { FComparison = code; }
  quint8 GetComparison() const { return FComparison; }
  QString GetComparisonName() const;
  void WriteComparison(TJsonValue* object) const;
  // Whether a three-way result of row value against condition value passes the code.
  bool MatchesCompareResult(int result) const;
  // Marks the row's value of the field as the one that failed; nothing without such a value.
  static void MarkFailedValue(IGridRow* gridRow, const QString& fieldName);
  QString GetPrintDescription() override;

protected:
  quint8 FComparison = 0;
};

// One typed value of the condition's field.
class TSingleValueCondition : public TConditionAbs {
public:
  ~TSingleValueCondition() override;
  virtual TDataDstAbs* CreateValue() = 0;
  // The old value is freed.
  TSingleValueCondition* SetValueText(const QString& text);
  TSingleValueCondition* SetValueFrom(TDataDstAbs* value);
  TDataDstAbs* GetValue() const { return FValue.get(); }
  bool IsEmpty() override;

protected:
  std::unique_ptr<TDataDstAbs> FValue;
};

// The field's value compared with one value, on a private copy of the field's definition.
class TParamEqualValueCondition : public TSingleValueCondition {
public:
  ~TParamEqualValueCondition() override;
  static std::unique_ptr<TParamEqualValueCondition> CreateForDefinition(
      TDataDefinition* definition);
  static std::unique_ptr<TParamEqualValueCondition> CreateForField(TFieldDstAbs* field);

  TDataDstAbs* CreateValue() override;
  bool Matches(IGridRow* gridRow) override;
  QString GetDescription() override;
  QString GetPrintDescription() override;
  QString GetKeyedJsonText() override;
  std::unique_ptr<TJsonValue> CreateJson() override;
  QString GetSqlName() override;
  QString GetFieldName() override;
  QString GetTitle() override;
  bool IsSqlCondition() override;
  QString GetSqlText() override;
  std::unique_ptr<ICondition> Clone() override;
  TDataDefinition* GetDefinition() const { return FDefinition.get(); }

private:
  // What Matches reads of the condition's own value, told again for every pass (and for every
  // line outside one).
  void Prepare();
  // Equality of two printable ASCII texts, told without the collator; false when it cannot be.
  bool SameTextWithoutCollator(TDataDstAbs* compared, int& result) const;
  // The same for a kept member's token read into a value of the sample's class; false too
  // where the token is not that value's very text.
  static bool KeepsTokenAsText(const TDataDstAbs* sample);
  bool SameTokenWithoutCollator(QByteArrayView token, int& result) const;
  // The value points at it: the destructor frees the value first.
  std::unique_ptr<TDataDefinition> FDefinition;
  TLineValue FRowValue;
  // The pass Prepare ran for; 0 for none.
  quint64 FPreparedRun = 0;
  // The value's tri-state flag (TriStateFlag), whether it is a text compared by "=" or "<>",
  // its text and whether that is printable ASCII.
  int FOwnFlag = -2;
  bool FOwnEquality = false;
  QString FOwnText;
  bool FOwnAscii = false;
};

// The field's value lies in a set of typed members; display texts may be kept beside them.
class TMultiValueCondition : public TConditionAbs, public TValueSetConditionAbs {
public:
  ~TMultiValueCondition() override;
  virtual TDataDstAbs* CreateValue() = 0;
  TMultiValueCondition* AddValueText(const QString& text);
  TMultiValueCondition* AddDisplayText(const QString& text);
  // The value's stored text as member, its display text kept; nothing for nil.
  void AddValueFrom(TDataDstAbs* value) override;
  // Adds each member's stored text to the other condition.
  void CopyValuesTo(TMultiValueCondition* other) const;
  int GetValueCount() const { return static_cast<int>(FValues.size()); }
  TDataDstAbs* GetValue(int index) const { return FValues.at(index).get(); }
  bool IsEmpty() override { return FValues.empty(); }

protected:
  std::vector<std::unique_ptr<TDataDstAbs>> FValues;
  QStringList FDisplayTexts;
};

// The field's value is one of the members, on a private copy of the field's definition.
class TParamValueInSetCondition : public TMultiValueCondition {
public:
  ~TParamValueInSetCondition() override;
  static std::unique_ptr<TParamValueInSetCondition> CreateForDefinition(
      TDataDefinition* definition);
  static std::unique_ptr<TParamValueInSetCondition> CreateForField(TFieldDstAbs* field);

  TDataDstAbs* CreateValue() override;
  bool Matches(IGridRow* gridRow) override;
  QString GetDescription() override;
  QString GetPrintDescription() override;
  QString GetKeyedJsonText() override;
  // Members must be whole numbers (row ids); another text raises the conversion error.
  std::unique_ptr<TJsonValue> CreateJson() override;
  QString GetSqlName() override;
  QString GetFieldName() override;
  QString GetTitle() override;
  bool IsSqlCondition() override;
  QString GetSqlText() override;
  std::unique_ptr<ICondition> Clone() override;

private:
  // The members point at it: the destructor frees them first.
  std::unique_ptr<TDataDefinition> FDefinition;
  TLineValue FRowValue;
};

// The row's id is one of a set; it reaches the server only through the where text.
class TRowIdInSetCondition : public TConditionAbs {
public:
  void AddId(qint64 id) { FIds.append(id); }
  const QList<qint64>& GetIds() const { return FIds; }
  bool Matches(IGridRow* gridRow) override;
  QString GetSqlName() override { return QStringLiteral("id"); }
  QString GetFieldName() override { return QStringLiteral("id"); }
  bool IsSqlCondition() override { return true; }
  bool IsEmpty() override { return FIds.isEmpty(); }
  QString GetSqlText() override;
  QString GetDescription() override { return QString(); }
  QString GetPrintDescription() override { return QString(); }
  std::unique_ptr<ICondition> Clone() override;

private:
  QList<qint64> FIds;
  TLineValue FRowValue;
};

// A field's date-time lies in a period [start, end); "period" (code 5) asks instead that a
// validity from the field to the second field overlaps it.
class TFieldDateTimeCondition : public TConditionAbs {
public:
  ~TFieldDateTimeCondition() override;
  static std::unique_ptr<TFieldDateTimeCondition> CreateForDefinition(TDataDefinition* definition,
                                                                      double start, double end);
  static std::unique_ptr<TFieldDateTimeCondition> CreateForField(TFieldDstAbs* field, double start,
                                                                 double end);
  static std::unique_ptr<TFieldDateTimeCondition> CreatePeriodForDefinition(
      TDataDefinition* definition, TDataDefinition* second, double start, double end);
  static std::unique_ptr<TFieldDateTimeCondition> CreatePeriodForField(TFieldDstAbs* field,
                                                                       TFieldDstAbs* second,
                                                                       double start, double end);

  void SetFixedDescription(const QString& text) { FFixedDescription = text; }
  double GetStartDate() const { return FStart; }
  double GetEndDate() const { return FEnd; }
  bool Matches(IGridRow* gridRow) override;
  QString GetDescription() override;
  QString GetPrintDescription() override;
  QString GetKeyedJsonText() override;
  std::unique_ptr<TJsonValue> CreateJson() override;
  QString GetSqlName() override;
  QString GetFieldName() override;
  QString GetTitle() override;
  bool IsSqlCondition() override;
  // Never empty, so it always reaches the server.
  bool IsEmpty() override { return false; }
  QString GetSqlText() override;
  std::unique_ptr<ICondition> Clone() override;
  // The lines of the grid data that pass, in their order, added to `passing` in one pass over
  // them: a line whose kept member an earlier pass of a period on the field found to hold a
  // whole day is told by that day, any other is tested (Matches), `ahead` told its place first.
  void AddPassingLines(TGridDataAbs& lines, TPObjectList& passing,
                       const std::function<void(int)>& ahead);

private:
  class TDayKeys;
  QString Describe(const QString& sameDay, const QString& range);
  // The whole day (yyyymmdd) of the line's kept member where the pass's grid data keeps it or
  // it is found now, kept for later passes; 0 where the line is to be tested otherwise.
  int KeptDayOf(IGridRow* line);
  // Whether a whole day lies in the period as the comparison asks.
  bool DayPasses(int day) const;
  // Whether both bounds are whole days of the years 1 to 9999, FDayStart and FDayEnd their
  // numbers yyyymmdd.
  bool HasDayBounds();

  std::unique_ptr<TDataDefinition> FDefinition;
  std::unique_ptr<TDataDefinition> FSecondDefinition;
  TLineValue FRowValue, FSecondRowValue;
  double FStart = 0;
  double FEnd = 0;
  QString FFixedDescription;
  // The bounds HasDayBounds was worked out for.
  double FDayBoundsOf[2] = {std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::quiet_NaN()};
  bool FDayBounds = false;
  int FDayStart = 0, FDayEnd = 0;
  // The pass the keys below were found for, and the keys of its grid data (nullptr where its
  // lines do not keep days).
  quint64 FDaysRun = 0;
  TDayKeys* FDays = nullptr;
};
