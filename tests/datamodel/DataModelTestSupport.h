#pragma once
// What the data model tests share: stand-in domains and value classes (the real ones belong to
// the editing layer), a descriptor over tables read from fixtures, a scripted server that serves
// a small dictionary to the real descriptor over the real main link, and a fixture that installs
// stand-ins of the higher layers and puts back what was there after every test.

#include <gtest/gtest.h>

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <map>
#include <memory>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DataValue.h"
#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "foundation/ConfigJson.h"
#include "foundation/Json.h"
#include "foundation/JsonBuilders.h"
#include "foundation/JsonParser.h"
#include "foundation/TextVariables.h"
#include "foundation/libMessages.h"
#include "serverlink/PortSender.h"
#include "support/FramePeer.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"

// A number as the amount and integer classes keep one: adds, compares by value.
class TTestNumber : public TDataDstAbs {
public:
  TTestNumber() { FKind = TJsonKind::jkString; }
  void AddValue(TDataDstAbs* other, bool subtract, bool asText) override;
  int CompareWith(TDataDstAbs* other, int mode) override;
};

// A reference to a row of another option, resolved by the test descriptor.
class TTestReference : public TDataDstAbs {
public:
  bool IsReference() override { return true; }
  TTableRowDstAbs* GetRelatedRow() override;
  void RefreshReference() override { ++Refreshes; }
  int Refreshes = 0;
};

// A column that shows the value at its name as a path.
class TTestColumn : public IGridColumn {
public:
  explicit TTestColumn(const QString& name, TDataDefinition* definition = nullptr) {
    Name = name;
    Definition = definition;
  }
  void BindDefinition(TDataDefinition* definition) override { Definition = definition; }
  QString GetCaption() override { return Caption; }
  std::unique_ptr<IGridColumn> CloneColumn() override { return nullptr; }
  bool IsDistinctive() override { return false; }
  void BindComponent(TFieldDstAbs*, const QString& name) override { Name = name; }
  void SetWidthFactor(int) override {}
};

// Grid data as lines see it.
class TTestColumnHolder : public TGridColumnHolderAbs {
public:
  TGridColumnList* GetColumnList() override { return &Columns; }
  QString GetRowLookFieldName() override { return LookField; }
  TGridColumnList Columns;
  QString LookField;
};

// A grid line: column values first, then the row's value at the column's name.
class TTestGridRow : public IGridRow {
public:
  TDataDstAbs* GetValueForColumn(IGridColumn* column) override;
};

// A stand-in domain: the value class and the answers are chosen per instance; a table domain
// makes the table held in a value, bound to the option of the definition's table-domain id.
class TTestDomain : public TDomainDstAbs {
public:
  enum TValueKind { vkPlain, vkNumber, vkReference, vkTable };
  explicit TTestDomain(TValueKind kind = vkPlain, quint32 kinds = 0) : FKind(kind), FKinds(kinds) {}

  TDataDstAbs* CreateData(TDataDefinition* definition) override;
  IDataEditComponent* PutComponentEdit(TPObject*, TDataDefinition*, int) override {
    return nullptr;
  }
  IDataEditComponent* GetComponentEdit(TDataDefinition*, TPComponent*, int) override {
    return nullptr;
  }
  std::unique_ptr<IGridColumn> GetGridColumn() override { return nullptr; }
  void PutGridColumn(TGridColumnList*, TFieldDstAbs*, const QString&, TGridColumnCompData*, int,
                     const QString&) override {}
  bool IsSummable() override { return Summable; }
  quint8 GetDefaultAdjustKind() override { return AdjustKind; }
  bool IsVisibleByDefault() override { return VisibleByDefault; }
  quint32 GetDomainKinds() const override { return FKinds; }

  bool Summable = false;
  quint8 AdjustKind = 1;
  bool VisibleByDefault = true;

private:
  TValueKind FKind;
  quint32 FKinds;
};

// A simple comment extension, as the editing layer's comment extension writes itself.
class TTestExtension : public TFieldExtensionAbs {
public:
  QString GetMenuCaption() override { return QStringLiteral("Komentarz"); }
  void FillEditMap(TDataEditValuesAbs*) override {}
  void EnsureMembers() override {}
  TFieldExtensionAbs* PrepareEditMap(TDataEditValuesAbs*) override { return this; }
  QString GetHintText() override { return GetChildString(QStringLiteral("comment")); }
};

// The descriptor over the tables a test reads.
class TTestDataBase : public TDataBaseDstAbs {
public:
  ~TTestDataBase() override;

  TSysOptionDst* GetSysOption(qint64 optionId) override;
  TSysComplexDomainDstData* GetComplexDomain(qint64 domainId) override;
  TFieldDst* GetSysField(qint64 fieldId) override;
  TSysActionDst* GetSysAction(qint64 actionId) override;
  TFieldDst* GetHelperField(const QString&) override { return nullptr; }
  TTableRef GetTable(qint64 optionId) override { return TTableRef::Kept(Table(optionId)); }
  TTableRowDstAbs* GetRow(qint64 rowId, qint64 optionId) override;
  bool IsCachedWholeOption(qint64 optionId) override { return CachedWhole.contains(optionId); }
  bool CanHavePackageInfo(qint64 optionId) override { return optionId < 36 || optionId > 39; }
  void SelectInto(qint64 optionId, const QString& whereText, TJsonValue* target) override;

  // Reads the option table (and the field table, whose fields go to their options).
  void LoadDictionary(const QString& optionsJson, const QString& fieldsJson);
  // A table of the option read from a select answer, replacing the option's table.
  TTableDst* AddTable(qint64 optionId, const QString& answerJson);
  TTableDst* Table(qint64 optionId) const;

  std::unique_ptr<TSysOptionDstTable> Options;
  std::unique_ptr<TSysComplexDomainDstTable> Domains;
  std::unique_ptr<TSysFieldDstTable> Fields;
  std::unique_ptr<TSysActionDstTable> Actions;
  std::map<qint64, std::unique_ptr<TTableDst>> Tables;
  QList<qint64> CachedWhole;
  // What SelectInto was asked, and the answer it reads into the target per where text.
  QStringList Selects;
  QHash<QString, QString> Answers;
  int GetRowCalls = 0;
};

// Stand-ins of the higher layers: a test sets the answers it needs; what it leaves empty answers
// "nothing known", as the interface itself does.
class TTestDomains : public IDomainRegistries {
public:
  std::function<TDomainDstAbs*(const QString& key)> field;
  std::function<TDomainDstAbs*(const QString& key)> table;
  TDomainDstAbs* FieldDomain(const QString& key) override {
    return field ? field(key) : IDomainRegistries::FieldDomain(key);
  }
  TDomainDstAbs* TableDomain(const QString& key) override {
    return table ? table(key) : IDomainRegistries::TableDomain(key);
  }
};

class TTestRole : public IAdminRole {
public:
  bool admin = false;
  bool IsAdmin() override { return admin; }
};

class TTestRights : public IAccessRights {
public:
  std::function<bool(TTableRowDstAbs* menuRow)> menuItem;
  bool CanShowMenuItem(TTableRowDstAbs* menuRow) override {
    return menuItem ? menuItem(menuRow) : IAccessRights::CanShowMenuItem(menuRow);
  }
};

class TTestConditions : public IConditionScripts {
public:
  std::function<bool(TJsonValue* condition)> condition;
  std::function<bool(TJsonValue* condition, TPObject* source)> forSource;
  bool EvaluateCondition(TJsonValue* value) override {
    return condition ? condition(value) : IConditionScripts::EvaluateCondition(value);
  }
  bool EvaluateConditionForSource(TJsonValue* value, TPObject* source) override {
    return forSource ? forSource(value, source)
                     : IConditionScripts::EvaluateConditionForSource(value, source);
  }
};

// Text variables; installed only by the tests that expand.
class TTestTextVariables : public ITextVariables {
public:
  std::function<QString(const QString& text)> plain;
  std::function<QString(const QString& text, TPObject* source, TPObject* optionManager)> forSource;
  QString Expand(const QString& text) override { return plain ? plain(text) : text; }
  QString ExpandForSource(const QString& text, TPObject* source, TPObject* optionManager) override {
    return forSource ? forSource(text, source, optionManager) : text;
  }
  QString ExpandForRow(const QString& text, TPObject* source, TPObject* row,
                       TPObject* editContext) override {
    return forRow ? forRow(text, source, row, editContext) : text;
  }
  std::function<QString(const QString& text, TPObject* source, TPObject* row,
                        TPObject* editContext)>
      forRow;
};

class TTestValueParts : public IValueParts {
public:
  // Makes a TTestExtension unless switched off.
  bool extensions = true;
  TFieldExtensionAbs* CreateSimpleExtension(TDataDstAbs* value) override;
};

class TTestFieldTitles : public IFieldTitles {
public:
  std::function<QString(TFieldDstAbs* field)> title;
  QString TranslatedFieldTitle(TFieldDstAbs* field) override {
    return title ? title(field) : IFieldTitles::TranslatedFieldTitle(field);
  }
};

class TTestCellMetrics : public ICellMetrics {
public:
  int margin = 2;
  int CellTextMargin() override { return margin; }
};

class TTestActions : public IActionRunner {
public:
  std::function<void(TSysActionDst* action, TPObject* optionManager, bool refresh)> execute;
  int rebuilds = 0;
  void ExecuteAction(TSysActionDst* action, TPObject* optionManager, bool refresh) override {
    if (!execute) return IActionRunner::ExecuteAction(action, optionManager, refresh);
    execute(action, optionManager, refresh);
  }
  void RebuildMainMenu() override { ++rebuilds; }
};

// The link's questions go bare through the modal seam as the message boxes do; the program must
// not be ended.
class TNoEndingLinkUi : public ILinkUserInterface {
public:
  bool AskToRetry(const QString& question) override { return AskQuestion(question); }
  void TerminateApplication() override { ADD_FAILURE() << "the link ended the program"; }
};

// Installs the stand-in domains under the registry keys the data model uses: "1", "4", "7" plain
// values; "2" the id; "3" and "36" references kept as plain values; "9" constant items; "10" a
// reference resolved by the test descriptor; "8" integer and "11" amount (summable, adjusted);
// "16" a table kind of plain values and "20" a detail table. Any other key gives the plain domain.
// Installs the other stand-ins above too (text variables excepted). Puts back every service,
// the descriptor and the shared values afterwards.
class DataModelTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  TTestDomain* Domain(const QString& key) const;
  void SetAdmin(bool admin) { role.admin = admin; }
  TTestDataBase* MakeDataBase();

  TTestDomains domains;
  TTestRole role;
  TTestRights rights;
  TTestConditions conditions;
  TTestValueParts valueParts;
  TTestFieldTitles fieldTitles;
  TTestCellMetrics cellMetrics;
  TTestActions actions;
  // Declared after the stand-ins, so that it puts back the services before they go.
  StandIns standIns;

private:
  std::map<QString, std::unique_ptr<TTestDomain>> FDomains;
  std::unique_ptr<TTestDataBase> FDataBase;
};

// A dictionary of the system options the descriptor reads, their fields, and the options and
// fields a test adds, served by a scripted peer in the order the descriptor asks.
class DescriptorTest : public DataModelTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // Before Load: an option row (the extra members are JSON members without braces) and a
  // field row of an option (or, with a negative option id, of that complex domain).
  void AddOption(qint64 id, const QString& name, qint64 type = 31, qint64 cacheType = 0,
                 const QString& extra = QString());
  void AddField(qint64 id, qint64 optionId, const QString& name, qint64 domain = 1,
                const QString& extra = QString());
  // Rows of the action and command tables (JSON members without braces).
  QString actionRows;
  QString commandRows;

  // Scripts the six answers of the dictionary load and loads it.
  void Load();
  // Scripts one more answer with this data.
  void Answer(const QString& data);
  int Requests() const { return peer.Frames().size(); }
  // The "order" member of the request at that index (the last one by default).
  QString Order(int index = -1) const;

  TFramePeer peer;
  ScriptedDialogs dialogs;
  // The descriptor's own answers to the link and the global state.
  TDataBaseLinkAnswers descriptorAnswers;
  TNoEndingLinkUi linkUi;
  std::unique_ptr<TTableRegistry> registry;
  std::unique_ptr<TDataBaseDst> descriptor;

private:
  QMap<qint64, QString> FOptions;
  QMap<qint64, QString> FFields;
  std::unique_ptr<TConfigJSON> FConfig;
  std::unique_ptr<TPortSender> FLink;
  QTemporaryDir FFolder;
};

// A work context whose JSON is given and which narrows the rows when asked to.
class TTestContext : public TWorkContextAbs {
public:
  explicit TTestContext(bool conditions = true,
                        const QString& json = QStringLiteral("{\"option\":{\"id\":1}}"));
  ~TTestContext() override;
  TJsonValue* GetContextJson() override { return FJson.get(); }
  bool HasConditions() override { return FConditions; }

private:
  bool FConditions;
  std::unique_ptr<TJsonValue> FJson;
};

// Reads the member "rows" of a text into the given table, as a row reads a table-typed member.
class TTableHolder : public TJsonValue {
public:
  explicit TTableHolder(TTableDst* table) : FTable(table) {}
  TJsonValue* CreateChild(const QString& key) override;

private:
  TTableDst* FTable;
};

// Writes down what a table tells its row listeners.
class TRecordingRowListener : public IRowChanged {
public:
  void RowAdded(TTableRowDstAbs* row) override {
    Log.append("added " + QString::number(row->GetRowId()));
  }
  void RowUpdated(TTableRowDstAbs* row) override {
    Log.append("updated " + QString::number(row->GetRowId()));
  }
  void RowRemoving(TTableRowDstAbs* row) override {
    Log.append("removing " + QString::number(row->GetRowId()));
  }
  void RowRemoved() override { Log.append("removed"); }
  void TableReset() override { Log.append("reset"); }
  void BeginRowChange() override { Log.append("begin"); }
  void EndRowChange() override { Log.append("end"); }
  QStringList Log;
};

// An object of the given members (texts of the form "key":value).
QString JsonObjectOf(const QStringList& members);

// The compact JSON member of one field row: its id, its option (a negative id: the complex
// domain it belongs to), its name (also its title) and domain key; the extra members are JSON
// members without braces.
QString FieldRowJson(qint64 id, qint64 optionId, const QString& name, const QString& domain,
                     const QString& extra = QString());
