#pragma once
// The contract of the process-wide database descriptor as values, rows and system tables call
// it. The descriptor itself (system dictionary load, kept and fetched tables, row caches)
// implements it and installs itself once it is loaded; until then Instance() is nullptr and
// every caller treats the descriptor's answers as "unknown".

#include <QtCore/QString>
#include <memory>
#include <utility>

#include "foundation/JsonBuilders.h"
#include "platform/PObject.h"

class TJsonValue;
class TTableDst;
class TTableRowDstAbs;
class TSysOptionDst;
class TSysActionDst;
class TSysComplexDomainDstData;
class TFieldDst;

// What a table of an option is asked for, named where it is made:
//   descriptor->GetTable(TTableRequest(optionId).WithWhere(where).WithView(viewId))
struct TTableRequest {
  explicit TTableRequest(qint64 optionId) : OptionId(optionId) {}
  TTableRequest&& WithView(qint64 viewId) && {
    ViewId = viewId;
    return std::move(*this);
  }
  TTableRequest&& WithWhere(const QString& where) && {
    Where = where;
    return std::move(*this);
  }
  TTableRequest&& WithUserData(const QString& userData) && {
    UserData = userData;
    return std::move(*this);
  }
  TTableRequest&& WithParams(TJsonValue* params) && {
    Params = params;
    return std::move(*this);
  }
  TTableRequest&& WithWorkContext(std::unique_ptr<TWorkContextAbs> workContext) && {
    WorkContext = std::move(workContext);
    return std::move(*this);
  }

  qint64 OptionId;
  qint64 ViewId = 0;
  QString Where;
  QString UserData;
  // The request columns; stay the caller's.
  TJsonValue* Params = nullptr;
  // Narrows the rows; a fetched table keeps it, otherwise it is freed after the read.
  std::unique_ptr<TWorkContextAbs> WorkContext;
};

// A table of an option as the descriptor hands it out: one it keeps (the descriptor frees it) or
// one fetched for this caller, freed with the reference unless taken over.
class TTableRef {
public:
  TTableRef() = default;
  TTableRef(TTableRef&& other) noexcept;
  TTableRef& operator=(TTableRef&& other) noexcept;
  ~TTableRef();

  static TTableRef Kept(TTableDst* table);
  static TTableRef Fetched(std::unique_ptr<TTableDst> table);

  TTableDst* get() const { return FFetched ? FFetched.get() : FKept; }
  TTableDst* operator->() const { return get(); }
  TTableDst& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool IsFetched() const { return FFetched != nullptr; }
  // The fetched table, now the caller's; nullptr for a kept one (which stays referred to).
  std::unique_ptr<TTableDst> TakeFetched();

private:
  TTableDst* FKept = nullptr;
  std::unique_ptr<TTableDst> FFetched;
};

class TDataBaseDstAbs : public TPObject {
public:
  // The option definition, complex domain, field or action row with that id; nil when unknown.
  virtual TSysOptionDst* GetSysOption(qint64 optionId) = 0;
  virtual TSysComplexDomainDstData* GetComplexDomain(qint64 domainId) = 0;
  virtual TFieldDst* GetSysField(qint64 fieldId) = 0;
  virtual TSysActionDst* GetSysAction(qint64 actionId) = 0;
  // One of the auxiliary fields by name, or nil.
  virtual TFieldDst* GetHelperField(const QString& name) = 0;

  // The option's table as a whole (kept or fetched); empty for an unknown option.
  virtual TTableRef GetTable(qint64 optionId) = 0;
  // A row for display; nil when either id is 0, or when it is missing; sends no request while
  // related rows are being collected (IsCollectingRowIds).
  virtual TTableRowDstAbs* GetRow(qint64 rowId, qint64 optionId) = 0;

  virtual bool IsCachedWholeOption(qint64 optionId) = 0;
  // False for the package tables themselves.
  virtual bool CanHavePackageInfo(qint64 optionId) = 0;

  // Sends one select of the option with the where text and reads the answer's rows into the
  // target (a table, or a plain node that takes rows as members), on the local-service link
  // when the option runs locally, else on the main link. Raises what the link raises.
  virtual void SelectInto(qint64 optionId, const QString& whereText, TJsonValue* target) = 0;

  // The installed descriptor, or nullptr before the login loaded one.
  static TDataBaseDstAbs* Instance();
  static void SetInstance(TDataBaseDstAbs* descriptor);
};

// Set while the layout-row caches collect the ids of related rows for one batch fetch: row
// look-ups then register what they miss instead of asking the server.
bool IsCollectingRowIds();
void SetCollectingRowIds(bool collecting);

// A layout-row cache as row look-ups use it: the related row by id and option, or nil.
class TCacheLayoutTableAbs : public TPObject {
public:
  virtual TTableRowDstAbs* GetRow(qint64 rowId, qint64 optionId) = 0;
};
