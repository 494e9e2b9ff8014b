#pragma once
// Field definitions: the plain record every value of a field points to, the list of client-made
// definitions with temporary ids, the non-owning field lists of options, and the field-type
// contract of the domains.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <memory>

#include "foundation/libGlobalType.h"
#include "platform/PComponent.h"
#include "platform/PLists.h"

class TDataDstAbs;
class TDataDefinition;
class TFieldDstAbs;
class TParamDataRow;
class IDataEditComponent;
class IGridColumn;
class TGridColumnList;
class TGridColumnCompData;

// Classifications of domains that the data model asks (a domain may answer several).
enum TDomainKind : quint32 {
  dkId = 1u << 0,          // the row id field
  dkForeignKey = 1u << 1,  // a reference to a row of another option (and its descendants)
  dkConstList = 1u << 2,   // a reference to a constant item
  dkFreeRow = 1u << 3,     // a reference into an option named by another field
  dkNip = 1u << 4,         // a tax number
  dkOption = 1u << 5,      // an embedded option
  dkTable = 1u << 6,       // a table (complex) domain
};

// A field type: one shared instance per domain id turns a definition into a value, an editor,
// a grid column and a column filter editor.
class TDomainDstAbs : public TPComponent {
public:
  using TPComponent::TPComponent;

  virtual TDataDstAbs* CreateData(TDataDefinition* definition) = 0;
  // The editor of a form for the definition (added to the owner).
  virtual IDataEditComponent* PutComponentEdit(TPObject* owner, TDataDefinition* definition,
                                               int mode) = 0;
  // The editor of one value.
  virtual IDataEditComponent* GetComponentEdit(TDataDefinition* definition, TPComponent* owner,
                                               int mode) = 0;
  // A new unbound column of the domain's column class.
  virtual std::unique_ptr<IGridColumn> GetGridColumn() = 0;
  // Makes the field's column, binds it, sets width factor and column type and adds it to the
  // list unless a column of that name exists; a column component supplies the caption.
  virtual void PutGridColumn(TGridColumnList* list, TFieldDstAbs* field, const QString& path,
                             TGridColumnCompData* columnComponent, int columnType,
                             const QString& text) = 0;
  virtual bool IsSummable() { return false; }
  // The columns of a column path entering a sub-table field (kind 3 for sums, else 0), named
  // under the prefix; only sub-table domains add any.
  virtual void AddPathColumns(TGridColumnList* /*list*/, TFieldDstAbs* /*field*/,
                              const QString& /*name*/, const QString& /*path*/, int /*kind*/,
                              const QString& /*prefix*/, TGridColumnCompData* /*columnComponent*/) {
  }
  // Horizontal alignment of printed columns.
  virtual THorizontalAlign GetDefaultAlignment() { return THorizontalAlign::haLeft; }
  virtual bool IsVisibleByDefault() { return true; }
  // Adjust kind 0..2 of the domain's fields in correction documents.
  virtual quint8 GetDefaultAdjustKind() { return 1; }
  // The column filter editor, or nullptr.
  virtual TPComponent* CreateColumnFilterEdit() { return nullptr; }
  // TDomainKind flags.
  virtual quint32 GetDomainKinds() const { return 0; }
  bool HasKind(TDomainKind kind) const { return (GetDomainKinds() & kind) != 0; }
};

// What a field's values share. Created empty; its creator fills it.
class TDataDefinition : public TPObject {
public:
  // The domain's form editor for this definition.
  virtual IDataEditComponent* CreateEditComponent(TPObject* owner);

  // Copies every attribute that copies carry into the target (a new definition for nullptr)
  // and returns it; the domain is shared. Not copied: option id, related option, "dont_search",
  // "field_to_sort", temporary id, title override and resolved title.
  TDataDefinition* CopyTo(TDataDefinition* target = nullptr) const;
  // A value of the class the domain chooses, keyed by the name; a definition without domain
  // gives a plain value.
  TDataDstAbs* CreateValue();
  // CreateValue, bound to this definition.
  TDataDstAbs* CreateBoundValue();
  // The domain's column bound to this definition.
  std::unique_ptr<IGridColumn> CreateGridColumn();
  // The title override, else the field row's translated title, else the plain title; the first
  // non-empty answer is kept.
  QString GetTitle();
  void SetTitle(const QString& title) { Title = title; }
  // 0..2 by the adjust behaviour, else the domain's.
  quint8 GetAdjustKind();
  // The currency field, else the option's, else "id_currency".
  QString GetCurrencyFieldName(qint64 optionId);
  // The exchange-rate field, else the option's, else "exch_rate".
  QString GetExchRateFieldName(qint64 optionId);
  // The option of the look-up action; 0 without one.
  qint64 GetLookupActionOptionId();
  // Fields that group editing may change.
  bool IsPlainField();
  bool IsClientNotEdit() const { return ClientNotEdit; }
  bool IsCountable();
  bool IsDetailKind() const { return RowCountKind == 4 || RowCountKind == 5; }

  // Attributes, in the order of the server's field row. Public fields: readers and copies fill
  // them directly.
  quint8 RowCountKind = 0;
  TFieldDstAbs* FieldRow = nullptr;
  QString Title;
  QString TitleOverride;
  QString ResolvedTitle;
  qint64 TemporaryId = 0;
  TParamDataRow* ParamRow = nullptr;
  qint64 OptionId = 0;
  qint32 Size = 0;
  QString Name;
  TDomainDstAbs* Domain = nullptr;
  bool Required = false;
  QString DefaultText;
  QString Description;
  qint64 LookupActionId = 0;
  qint64 RelatedOptionId = 0;
  qint64 ConstListId = 0;
  bool OptionalField = false;
  bool DefinitionField = false;
  QString FieldRelationToShow;
  qint64 LookupOptionId = 0;
  qint64 TableDomainId = 0;
  bool NotSummable = false;
  QString ChangeScript;
  bool Hidden = false;
  bool Unique = false;
  bool Ident = false;
  bool DontSearch = false;
  qint64 LookupFieldId = 0;
  QString ParamDomain;
  QString SortFields;
  bool ClientNotEdit = false;
  bool DontCopy = false;
  qint64 VisibilityScriptId = 0;
  // 1 when the visibility script's answer is negated.
  quint8 VisibilityCondition = 0;
  QString GroupToColumn;
  QString GroupToTable;
  bool ShowTable = false;
  bool DontFocus = false;
  bool Calculated = false;
  qint64 CalculationScriptId = 0;
  bool Distinctive = false;
  bool DontAskAutomatically = false;
  QString TriStateValues;
  quint8 EnforcementMode = 0;
  QString FreeRowOption;
  quint8 AdjustBehaviour = 0;
  TSearchMode SearchMode = TSearchMode::smContains;
  quint8 DateTimeFormat = 0;
  bool External = false;
  QString ExternalName;
  QString ExternalValue;
  QString ExternalType;
  QString CurrencyField;
  QString ExchRateField;
  bool IsCurrency = false;
  quint8 Precision = 0;
  bool LookControl = false;
  bool HasMinimum = false;
  bool HasMaximum = false;
  qint64 Minimum = 0;
  qint64 Maximum = 0;
  quint8 ShowTableMode = 0;
  bool AskBeforeShow = false;
  // 1 for the definitions of field rows.
  quint8 Kind = 0;
};

// An owning list of definitions made on the client, numbered -1, -2, ... as they are added.
class TDataDefinitionList : public TPObjectListOf<TDataDefinition> {
public:
  TDataDefinitionList() : TPObjectListOf<TDataDefinition>(true) {}
  // Appends; the definition's temporary id and the answer are the next negative number.
  qint64 AddDefinition(TDataDefinition* definition);
  TDataDefinition* GetDefinition(int index) const { return Items(index); }
  TDataDefinition* FindById(qint64 id) const;
  // Exact comparison.
  TDataDefinition* FindByName(const QString& name) const;
  // An owning list of copies, renumbered from -1.
  TDataDefinitionList* CloneList() const;

private:
  qint64 FCounter = 0;
};

// A list of field rows (not owning unless told), with a name index for the look-ups that
// reading rows does. It changes only through its own operations, which keep the index right.
class TRelatedRowList : public TPObject {
public:
  TRelatedRowList();

  int Count() const { return FItems.Count(); }
  bool IsEmpty() const { return FItems.IsEmpty(); }
  TFieldDstAbs* GetField(int index) const;
  int IndexOf(const TFieldDstAbs* field) const;
  // The first field whose name equals the name, letter case ignored; nullptr when absent.
  TFieldDstAbs* FindFieldByName(const QString& name) const;
  bool Contains(const QString& name) const { return FindFieldByName(name) != nullptr; }

  void Add(TFieldDstAbs* field);
  // A list that owns its fields takes the field over; one that only refers to them refuses it
  // (EListError) and the field is freed.
  void Add(std::unique_ptr<TFieldDstAbs> field);
  // Removes the first occurrence (freed when the list owns its fields).
  void Remove(TFieldDstAbs* field);
  // Removes the first occurrence without freeing it.
  void Extract(TFieldDstAbs* field);
  void Clear();
  bool OwnsObjects() const { return FItems.OwnsObjects(); }
  void SetOwnsObjects(bool owns) { FItems.SetOwnsObjects(owns); }
  // A field was renamed after it was added: the index is rebuilt on the next look-up.
  void InvalidateIndex() const;
  // Changes with every change of the list, and no two lists ever share one: what was looked up
  // in the list under one version stays true while it lasts (renames aside).
  quint64 Version() const { return FVersion; }

  TPObjectListOf<TFieldDstAbs>::const_iterator begin() const { return FItems.begin(); }
  TPObjectListOf<TFieldDstAbs>::const_iterator end() const { return FItems.end(); }

private:
  TFieldDstAbs* FindIndexed(const QString& name) const;
  TPObjectListOf<TFieldDstAbs> FItems;
  mutable std::unique_ptr<QHash<QString, TFieldDstAbs*>> FIndex;
  mutable quint64 FVersion;
};

// The field list of an option definition.
class TTableFieldList : public TRelatedRowList {};
