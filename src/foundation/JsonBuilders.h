#pragma once
// Request JSON written straight as text, without building nodes, and the small classes that
// stand beside the node tree. Builders append pairs of a quoted key, a colon and a value; they
// validate nothing. Every text they put between double quotes is escaped; values given as raw
// JSON (AddPair, AddRaw, AddValue, AddItem, AddMembers) are written as they are. Keys are
// identifiers of the program and are written as they are.

#include <QtCore/QString>
#include <memory>

#include "foundation/Json.h"
#include "platform/PObject.h"

class TJsonArrayBuilder;

// The members of one JSON object without its braces, separated by ",".
class TJsonDataBuilder : public TPObject {
public:
  TJsonDataBuilder() = default;

  void Clear() { FText.clear(); }
  // "key":value with the value raw; an empty value leaves the key without a value.
  void AddPair(const QString& key, const QString& value);
  void AddValue(const QString& key, const QString& value) { AddPair(key, value); }
  void AddRaw(const QString& key, const QString& value) { AddPair(key, value); }
  // The value escaped and between double quotes.
  void AddString(const QString& key, const QString& value);
  // Decimal text; 0 is written as 0.
  void AddInt64(const QString& key, qint64 value);
  // "key":1 for a set flag; a cleared flag adds nothing (a false Boolean is never written).
  void AddTrue(const QString& key, bool flag = true);
  // The date between single quotes; a zero date adds nothing.
  void AddDate(const QString& key, double date);
  // The array's JSON; callers test the array's IsEmpty first.
  void AddArray(const QString& key, const TJsonArrayBuilder& array);
  // Merges the members of another object's text (its outer braces removed).
  void AddMembers(const QString& text);
  bool IsEmpty() const;
  QString GetJson(bool braced) const;
  // '' when empty; else "key":{members}, itself between braces when wrap is asked for.
  QString GetJsonWithKey(const QString& key, bool wrap) const;

private:
  QString FText;
};

// The items of one JSON array without its brackets, separated by ",".
class TJsonArrayBuilder : public TPObject {
public:
  TJsonArrayBuilder() = default;

  // Raw JSON items (an object text, a number, a quoted string made by the caller); an empty
  // item adds nothing.
  void AddItemText(const QString& item);
  void AddItem(const QString& item) { AddItemText(item); }
  bool IsEmpty() const;
  // "[" items "]", or '' when empty.
  QString GetJson() const;

private:
  QString FText;
};

// Pairs appended to a text held by the caller; each appends "," first when the text is not
// empty and something is appended.
class TJsonClass {
public:
  static void AddPair(QString& text, const QString& key, const QString& value);
  static void AddRawPair(QString& text, const QString& key, const QString& value);
  // The value escaped and between double quotes.
  static void AddStringPair(QString& text, const QString& key, const QString& value);
  // "key":[items]
  static void AddArrayPair(QString& text, const QString& key, const QString& items);
  static void AddText(QString& text, const QString& fragment);
};

// The global variables of the login as members of one object node ("user_id", "company_id",
// "id_desktop_menu_pack", "is_local_connection", "program_version", "connected_id", ...).
class TVariableList : public TJsonValue {};

// Base of the work context that requests carry.
class TWorkContextAbs : public TPObject {
public:
  // The context's JSON node.
  virtual TJsonValue* GetContextJson() = 0;
  // Whether the owner window contributed conditions.
  virtual bool HasConditions() = 0;
  // The owner window's condition texts joined by "^", by which rows read for it are told apart.
  virtual QString GetConditionKey() { return QString(); }
};

enum TJsonValueV2Type : quint8 { jtConst = 5 };

// A value with a type byte and two owned objects; the type of a constant value never changes.
class TJsonValueV2 : public TPObject {
public:
  TJsonValueV2() = default;
  ~TJsonValueV2() override;

  quint8 JsonType() const { return FJsonType; }
  // Exception on a value whose type is jtConst.
  void SetJsonType(quint8 type);
  TPObject* GetFirst() const { return FFirst.get(); }
  TPObject* GetSecond() const { return FSecond.get(); }
  // Frees what was held.
  void SetFirst(std::unique_ptr<TPObject> object) { FFirst = std::move(object); }
  void SetSecond(std::unique_ptr<TPObject> object) { FSecond = std::move(object); }

private:
  quint8 FJsonType = 0;
  std::unique_ptr<TPObject> FFirst;
  std::unique_ptr<TPObject> FSecond;
};

// The process-wide constant value (type jtConst), made on first use, freed at exit.
TJsonValueV2* JsonConstValue();
