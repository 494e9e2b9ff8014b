#pragma once
// Makes the table object of an option: the class registered for the option id (a plain option
// table otherwise), bound to the option's definition or to a private copy of it, filled by a
// select. Options and views whose definition comes with the data are read through the dynamic
// builders: the answer's "tables" array gives, per element, the fields ("sys_field", which must
// come first) and the rows ("rows").

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>
#include <vector>

#include "foundation/Json.h"
#include "foundation/Registries.h"

class TTableDst;
class TSysOptionDst;
class TWorkContextAbs;
class TFieldDst;

using TTableRegistry = TRTTITypedObjectList<TTableDst>;

// The system-table registry by option id; nullptr until the start-up installs one (every option
// then gets a plain option table).
TTableRegistry* GetSystemTableRegistry();
// Does not take ownership.
void SetSystemTableRegistry(TTableRegistry* registry);
// Fills a registry with the system-table classes by option id, a plain option table for any
// other id.
void RegisterSystemTableClasses(TTableRegistry* registry);

class TTableFactory {
public:
  // A new empty table of the class registered for the option (not bound).
  static std::unique_ptr<TTableDst> CreateTableOf(qint64 optionId);
  // Every function below answers nil when the descriptor does not know the option.
  // An empty table bound to the option's definition.
  static std::unique_ptr<TTableDst> CreateBoundTable(qint64 optionId);
  // A bound table read once with the where text, with deleted rows when asked (and marked so).
  static std::unique_ptr<TTableDst> CreateTableWhere(const QString& where, bool showDeleted,
                                                     qint64 optionId);
  // A bound table with the view and the aliases of the request columns, read once with the
  // work context (which stays the caller's).
  static std::unique_ptr<TTableDst> CreateLoadedTable(TWorkContextAbs* workContext,
                                                      TJsonValue* params, qint64 viewId,
                                                      qint64 optionId);
  // A fetched table with a private copy of the definition; it keeps the work context.
  static std::unique_ptr<TTableDst> FetchTable(const QString& userData, const QString& where,
                                               std::unique_ptr<TWorkContextAbs> workContext,
                                               qint64 viewId, qint64 optionId);
  // Reads a dynamic table again in place, on the main link; the work context stays the caller's.
  static void RefetchDynamicTable(TTableDst* table, const QString& userData,
                                  TWorkContextAbs* workContext, const QString& where);
  // The source's JSON re-read by the target, which also takes the source's id.
  static void CopyOptionDefinition(TSysOptionDst* source, TSysOptionDst* target);
  // A field of the target for every source field but the id: same id, option and table, a copy
  // of the definition.
  static void CopyFieldDefinitions(TSysOptionDst* source, TSysOptionDst* target);
};

// --- dynamic answers -----------------------------------------------------------------------

// The fields of one element of "tables", made as dynamic field rows. They are not owned by the
// array: the builder hands them to the definition, and frees the ones it did not take.
class TDynamicFieldJsonArray : public TJsonValue {
public:
  TDynamicFieldJsonArray();
  TJsonValue* CreateChild(const QString& key) override;
};

class TDynamicTableBuilder : public TJsonValue {
public:
  // With a target table the builder fills it and extends its definition; without one it makes
  // a definition and a table of its own (freed with it).
  // Made where the owned table and definition are complete types.
  explicit TDynamicTableBuilder(TTableDst* target);
  void AfterConstruction() override;
  ~TDynamicTableBuilder() override;
  TJsonValue* CreateChild(const QString& key) override;
  // The fields read so far whose name the definition lacks join it (the id field excepted);
  // the others are freed.
  virtual void ApplyFields();

  TTableDst* GetTable() const { return FTable; }
  TSysOptionDst* GetDefinition() const { return FDefinition; }

private:
  // The fields read so far, let go by the array.
  std::vector<std::unique_ptr<TFieldDst>> TakeFields();

  TTableDst* FTable;
  TSysOptionDst* FDefinition = nullptr;
  TDynamicFieldJsonArray* FFields = nullptr;
  std::unique_ptr<TSysOptionDst> FOwnDefinition;
  std::unique_ptr<TTableDst> FOwnTable;
};

class TDynamicTableBuilderArray : public TJsonValue {
public:
  explicit TDynamicTableBuilderArray(TTableDst* target) : FTarget(target) {
    FKind = TJsonKind::jkArray;
  }
  TJsonValue* CreateChild(const QString& key) override;

private:
  TTableDst* FTarget;
};

// The answer target of a dynamic select: "tables" fill the target table, everything else is
// read and dropped.
class TDynamicDataBuilder : public TJsonValue {
public:
  explicit TDynamicDataBuilder(TTableDst* target) : FTarget(target) {}
  TJsonValue* CreateChild(const QString& key) override;

private:
  TTableDst* FTarget;
  TDynamicTableBuilderArray* FTables = nullptr;
};
