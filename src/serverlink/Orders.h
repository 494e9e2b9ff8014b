#pragma once
// Requests to the server. Every request is an order that writes itself as one JSON envelope:
//   {"id":<sequence>,"order":{"id":<kind>,"action":<verb>,"data":{...}},"checksum":"",
//    "systemmessagetype":"LOGIN","data":{...},"auth_info":{...}}
// (members without content are left out). Orders are handed to a link, which frees them.
//
// Every text member is escaped here; members that are JSON by design (user data, row and data
// JSON, work context) travel as the caller wrote them.

#include <QtCore/QString>
#include "foundation/Json.h"

class TWorkContextAbs;

// What an order needs to know of an option definition; the database descriptor's option rows
// answer it.
class IOrderOption {
public:
  virtual ~IOrderOption() = default;
  virtual qint64 GetOrderOptionId() const = 0;
  // Name of the option's table as the definition gives it.
  virtual QString GetOrderTableName() const = 0;
  // Cache type "never" (rows are never held on the client).
  virtual bool IsNeverCached() const = 0;
  // Option type id (table option 31, live option 45, ...).
  virtual qint64 GetOrderOptionType() const = 0;
  virtual QString GetOrderOptionTitle() const = 0;
};

// The abstract message: sequence id, checksum and the system message name.
class TTCPIPMessageAbstract : public TJsonValue {
public:
  TTCPIPMessageAbstract();
  // The whole message text (the envelope).
  virtual QString GetMessageText() const = 0;

  int GetSequenceId() const { return FSequenceId; }
  const QString& GetChecksum() const { return FChecksum; }

protected:
  int FSequenceId = 0;
  QString FChecksum;
  // The system message name already written as a JSON string; empty for object orders.
  QString FSystemMessageType;
};

class TOrder : public TTCPIPMessageAbstract {
public:
  QString GetMessageText() const override;
  virtual QString GetDataJson() const;
  virtual QString GetAuthInfoJson() const;
  virtual QString GetOrderJson() const;

  bool IsResendable() const { return FResendable; }
  void SetResendable(bool value) { FResendable = value; }
  const QString& GetVerb() const { return FVerb; }
  const QString& GetObjectKind() const { return FObjectKind; }
  const QString& GetOrderData() const { return FOrderData; }
  const QString& GetUploadPath() const { return FUploadPath; }
  const QString& GetAnswerFilePath() const { return FAnswerFilePath; }

  // Member helpers: each appends "," when the list is not empty, then "key":value.
  static void AddInt64(QString& list, const QString& key, qint64 value);
  // The text escaped and between double quotes.
  static void AddString(QString& list, const QString& key, const QString& text);
  static void AddStringIfSet(QString& list, const QString& key, const QString& text);
  static void AddIntIfSet(QString& list, const QString& key, qint64 value);
  static void AddRaw(QString& list, const QString& key, const QString& json);
  static void AddRawIfSet(QString& list, const QString& key, const QString& json);

  // The option definition of an id through the installed look-up; raises for an unknown id.
  static const IOrderOption& LookUpOption(qint64 optionId);

protected:
  // A new order naming the option by "name" and "id", with its top-level data. The option is
  // looked up first, so an unknown id raises before anything is made.
  template <class T>
  static std::unique_ptr<T> NewForOption(qint64 optionId, const QString& topLevelData);

  QString FTopLevelData;
  QString FAuthInfo;
  bool FResendable = false;
  QString FVerb;
  QString FObjectKind;
  QString FOrderData;
  QString FUploadPath;
  QString FAnswerFilePath;
};

// Selects of an option's rows.
class TSelectFromOrder : public TOrder {
public:
  TSelectFromOrder();
  QString GetDataJson() const override;

  static std::unique_ptr<TSelectFromOrder> CreateForOption(const IOrderOption& option,
                                                           bool showDeleted,
                                                           TWorkContextAbs* workContext,
                                                           const QString& where,
                                                           const QString& userData, qint64 viewId);
  static std::unique_ptr<TSelectFromOrder> CreateForOptionId(qint64 optionId, bool showDeleted,
                                                             TWorkContextAbs* workContext,
                                                             const QString& where,
                                                             const QString& userData,
                                                             qint64 viewId);
  static std::unique_ptr<TSelectFromOrder> CreateForFieldTable();
  static std::unique_ptr<TSelectFromOrder> CreateForOptionTable();
  static std::unique_ptr<TSelectFromOrder> CreateForTableDomainTable();

private:
  static std::unique_ptr<TSelectFromOrder> CreateForTableName(const QString& name);
};

// A select that can ask for a page or only for the count of rows.
class TSelectFromOrderCount : public TOrder {
public:
  TSelectFromOrderCount();
  QString GetDataJson() const override;

  static std::unique_ptr<TSelectFromOrderCount> CreateForOption(
      const IOrderOption& option, bool paged, bool countOnly, bool showDeleted,
      TWorkContextAbs* workContext, const QString& where, const QString& userData, qint64 viewId);
  static std::unique_ptr<TSelectFromOrderCount> CreateForOptionId(
      qint64 optionId, bool paged, bool countOnly, bool showDeleted, TWorkContextAbs* workContext,
      const QString& where, const QString& userData, qint64 viewId);
};

class TSelectAndLockOrder : public TOrder {
public:
  TSelectAndLockOrder();
  QString GetDataJson() const override;

  static std::unique_ptr<TSelectAndLockOrder> CreateFor(const IOrderOption& option,
                                                        TWorkContextAbs* workContext,
                                                        const QString& where,
                                                        const QString& userData, qint64 viewId);
};

class TUnlockOrder : public TOrder {
public:
  TUnlockOrder();
  // The row-id list is the content of the "rows" array.
  static std::unique_ptr<TUnlockOrder> CreateFor(const QString& rowIdList, qint64 optionId);
};

class TInsertRowOrder : public TOrder {
public:
  TInsertRowOrder();
  static std::unique_ptr<TInsertRowOrder> CreateFor(const QString& rowJson, qint64 optionId);
  // The file's bytes travel with the request.
  static std::unique_ptr<TInsertRowOrder> CreateWithFile(const QString& rowJson,
                                                         const QString& filePath, qint64 optionId);
};

class TUpdateRowOrder : public TOrder {
public:
  TUpdateRowOrder();
  static std::unique_ptr<TUpdateRowOrder> CreateFor(const QString& dataJson, qint64 optionId);
};

class TDeleteRowOrder : public TOrder {
public:
  TDeleteRowOrder();
  static std::unique_ptr<TDeleteRowOrder> CreateFor(const QString& dataJson, qint64 optionId);
};

class TCommitRowOrder : public TOrder {
public:
  TCommitRowOrder();
  static std::unique_ptr<TCommitRowOrder> CreateFor(const QString& dataJson, qint64 optionId);
};

class TPrintRowkOrder : public TOrder {
public:
  TPrintRowkOrder();
  // The rows list is the content of the "rows" array; the print way is e.g. "printer" or "pdf".
  static std::unique_ptr<TPrintRowkOrder> CreateFor(const QString& rowsList,
                                                    const QString& printWay, qint64 optionId);
};

class TGetFileOrder : public TOrder {
public:
  TGetFileOrder();
  // The file part of the answer is saved at the save path.
  static std::unique_ptr<TGetFileOrder> CreateFor(qint64 optionId, const QString& dataJson,
                                                  const QString& savePath);
};

class TCommandOrder : public TOrder {
public:
  TCommandOrder();
  // A file path uploads that file with the request.
  static std::unique_ptr<TCommandOrder> CreateFor(const QString& commandName,
                                                  const QString& filePath,
                                                  const QString& workContextJson,
                                                  const QString& dataJson, qint64 commandId);
};

class TScriptOrder : public TOrder {
public:
  TScriptOrder();
  // The data members (without braces) become the top-level data object.
  static std::unique_ptr<TScriptOrder> CreateFor(const QString& dataMembers,
                                                 const QString& userData, qint64 scriptId);
};

class TLoginOrder : public TOrder {
public:
  TLoginOrder();
  static std::unique_ptr<TLoginOrder> CreateFor(const QString& companyId, const QString& password,
                                                const QString& login);
};

class TLogoutOrder : public TOrder {
public:
  TLogoutOrder();
};

class TEchoOrder : public TOrder {
public:
  TEchoOrder();
  static std::unique_ptr<TEchoOrder> CreateFor();
};

class TDbListOrder : public TOrder {
public:
  TDbListOrder();
};

// The process-wide sequence counter: the next order gets the returned value plus one.
int LastOrderSequenceId();
