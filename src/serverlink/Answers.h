#pragma once
// Answers of the server. Every answer arrives as one envelope
//   {"id":..,"checksum":..,"systemmessagetype":..,"isresponse":..,"data":{...}}
// whose "data" is read straight into the answer object the caller supplied. Answer classes pick
// out the members they know while the parser reads them, and carry the standard result
// dialogs, so that a request usually ends with one call showing the server's message on failure.

#include <QtCore/QString>
#include <memory>

#include "foundation/Json.h"

class TChangeInfo;

// The envelope. It never owns the caller's answer object.
class TRawAnswer : public TJsonValue {
public:
  // The answer object that receives "data"; nullptr makes a plain TAnswer owned by the envelope.
  explicit TRawAnswer(TJsonValue* answer = nullptr);

  TJsonValue* CreateChild(const QString& key) override;
  void ChildChanged(TJsonValue* child) override;

  virtual TJsonValue* GetAnswer();

  int id = 0;
  QString checksum;
  QString systemMessageType;
  bool isResponse = false;

private:
  TJsonValue* FAnswer;
  std::unique_ptr<TJsonValue> FOwnAnswer;
};

// The server's instructions to the viewer carried by an answer; the viewer-action unit supplies
// the class (IViewerActionsFactory).
class TViewerActionsAbs : public TJsonValue {
public:
  virtual void Execute() = 0;
};

// The answer body.
class TAnswer : public TJsonValue {
public:
  TJsonValue* CreateChild(const QString& key) override;
  void ChildChanged(TJsonValue* child) override;

  virtual void ShowResult();
  virtual void ShowError();
  virtual void ShowMessage();

  // "msg", or "Operacja zakończona niepowodzeniem." when it is empty.
  QString GetErrorText() const;
  // "msg_title", or "Informacja" when it is empty.
  QString GetTitle() const;
  // "msg" unless empty or "0", else "Operacja zakończona sukcesem.".
  QString GetSuccessText() const;
  // Nothing on success; a user error as information; any other failure in the error dialog.
  void ReportFailure();
  // Runs the answer's viewer actions when there are any.
  void ApplyViewerActions();

  TJsonValue* GetViewerActions() const { return FViewerActions; }
  TChangeInfo* GetChangeInfo() const { return FChangeInfo; }

  bool success = false;
  QString msg;
  QString msg_code;
  QString msg_err_details;
  QString msg_title;
  bool user_error = false;

protected:
  TJsonValue* FViewerActions = nullptr;
  TChangeInfo* FChangeInfo = nullptr;
};

// Failure: the error; success with a message: the message; success without one: nothing.
void ShowAnswerResult(TAnswer* answer);

// The answer of an insert or update: the id of the row written.
class TDBAnswer : public TAnswer {
public:
  void ChildChanged(TJsonValue* child) override;
  qint64 rowId = 0;
};

// An answer with data: tables, rows, lock information and a row count.
class TExtDataAnswer : public TAnswer {
public:
  TJsonValue* CreateChild(const QString& key) override;
  void ChildChanged(TJsonValue* child) override;

  // "rows", or the rows of the first table's "rows" when only "tables" came.
  TJsonValue* GetRows();
  TJsonValue* GetTables() const { return FTables; }
  TJsonValue* GetLockInfo() const { return FLockInfo; }
  int rowsCount = 0;

private:
  TJsonValue* FTables = nullptr;
  TJsonValue* FRows = nullptr;
  TJsonValue* FLockInfo = nullptr;
};

// The row values an edit script returns.
class TEditedRow : public TJsonValue {};

class TEditScriptAnswer : public TAnswer {
public:
  TJsonValue* CreateChild(const QString& key) override;
  void ChildChanged(TJsonValue* child) override;

  TEditedRow* GetEditedRow() const { return FEditedRow.get(); }
  // The edited row's member "_result", or nullptr.
  TJsonValue* GetResultValue() const;
  QString result;

private:
  std::unique_ptr<TEditedRow> FEditedRow;
};

// The answer of a definition script, whose "result" is read into table data of the caller.
class TDefinitionScriptAnswer : public TAnswer {
public:
  TJsonValue* CreateChild(const QString& key) override;
  void SetTarget(TJsonValue* target) { FTarget = target; }
  TJsonValue* GetTarget() const { return FTarget; }

private:
  TJsonValue* FTarget = nullptr;
};

// Reads a select answer of protocol level 2: "rows" go into the target, every other member
// (the column list included) into throw-away values.
class TSelectAnswer : public TJsonValue {
public:
  static std::unique_ptr<TSelectAnswer> CreateFor(TJsonValue* target);
  TJsonValue* CreateChild(const QString& key) override;
  TJsonValue* GetTarget() const { return FTarget; }

private:
  TJsonValue* FTarget = nullptr;
};

// One row change reported by the server: 275 and 276 ask for a re-read, 277 reports a deletion.
class TRowChange : public TJsonValue {
public:
  void ChildChanged(TJsonValue* child) override;
  qint64 id_row = 0;
  int change_type = 0;
};

class TRowChangeArray : public TJsonValue {
public:
  TJsonValue* CreateChild(const QString& key) override;
  // The i-th change, or nullptr.
  TRowChange* GetChange(int index) const;
};

// Row changes per option id (the member key is the id as text).
class TChangeInfo : public TJsonValue {
public:
  TJsonValue* CreateChild(const QString& key) override;
  // The changes of an option, or nullptr.
  TRowChangeArray* GetChanges(const QString& optionId) const;
};
