#pragma once
// The field domains: for every field of its type a domain makes the value class, asks for the
// editor, makes the grid column of its kind and width, and answers whether the field is summed,
// how it is aligned in print, whether it is listed, how it behaves in correction documents and
// which editor filters its column. Domains hold no state: one shared instance per registry key
// serves every field, so whatever a field needs is read from the definition it is given.

#include <QtCore/QString>
#include <map>
#include <memory>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "editing/EditComponents.h"

class TGridColumnAbs;

// The column classes the domains make (the grid-data column kinds).
enum class TColumnKind : quint8 {
  ckString,
  ckInteger,
  ckCurrency,
  ckDate,
  ckBoolean,
  ckTimeDuration
};

// The common frame of the domains: each fills in what differs.
class TFieldDomain : public TDomainDstAbs {
public:
  using TDomainDstAbs::TDomainDstAbs;

  // The value class, bound to the definition.
  TDataDstAbs* CreateData(TDataDefinition* definition) override;
  IDataEditComponent* PutComponentEdit(TPObject* owner, TDataDefinition* definition,
                                       int mode) override;
  IDataEditComponent* GetComponentEdit(TDataDefinition* definition, TPComponent* owner,
                                       int mode) override;
  // An unnamed column of the domain's kind and width.
  std::unique_ptr<IGridColumn> GetGridColumn() override;
  // A column of the domain's kind bound to the field by the path (or by the field's own name),
  // named by the column name where the domain takes it, with the put width and the column type;
  // nothing is added when a column of that name exists.
  void PutGridColumn(TGridColumnList* list, TFieldDstAbs* field, const QString& path,
                     TGridColumnCompData* columnComponent, int columnType,
                     const QString& text) override;
  TPComponent* CreateColumnFilterEdit() override;

  // What the domain is made of.
  virtual TEditorKind GetEditorKind() const { return TEditorKind::ekText; }
  // The editor a form's field row adds, when it differs.
  virtual TEditorKind GetPutEditorKind() const { return GetEditorKind(); }
  // False: the domain makes no editor of one value.
  virtual bool MakesValueEditor() const { return true; }
  virtual TColumnKind GetColumnKind() const { return TColumnKind::ckString; }
  // Relative width units; 0 leaves the column's own width.
  virtual int GetColumnWidth() const { return 150; }
  virtual int GetPutColumnWidth() const { return GetColumnWidth(); }
  virtual bool TakesColumnName() const { return true; }
  virtual bool BindsByOwnName() const { return false; }
  virtual TColumnFilterKind GetColumnFilterKind() const { return TColumnFilterKind::cfNone; }

protected:
  virtual TDataDstAbs* NewValue(TDataDefinition* definition) = 0;
  virtual TEditorRequest MakeRequest(TEditorKind kind, TDataDefinition* definition, int mode);
  static std::unique_ptr<TGridColumnAbs> NewColumn(TColumnKind kind);
};

class TDefaultDomain : public TFieldDomain {
public:
  using TFieldDomain::TFieldDomain;
  bool TakesColumnName() const override { return false; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class TBooleanDomain : public TFieldDomain {
public:
  using TFieldDomain::TFieldDomain;
  TEditorKind GetEditorKind() const override { return TEditorKind::ekBoolean; }
  TColumnKind GetColumnKind() const override { return TColumnKind::ckBoolean; }
  int GetColumnWidth() const override { return 70; }
  bool TakesColumnName() const override { return false; }
  TColumnFilterKind GetColumnFilterKind() const override { return TColumnFilterKind::cfBoolean; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class TInactiveDomain : public TBooleanDomain {
public:
  using TBooleanDomain::TBooleanDomain;
};

class TIntegerDomain : public TFieldDomain {
public:
  using TFieldDomain::TFieldDomain;
  TEditorKind GetEditorKind() const override { return TEditorKind::ekIntNumber; }
  TColumnKind GetColumnKind() const override { return TColumnKind::ckInteger; }
  int GetColumnWidth() const override { return 70; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class TIDDomain : public TIntegerDomain {
public:
  using TIntegerDomain::TIntegerDomain;
  bool IsVisibleByDefault() override { return false; }
  quint32 GetDomainKinds() const override { return dkId; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class TOrderNumberDomain : public TIntegerDomain {
public:
  using TIntegerDomain::TIntegerDomain;

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

// A reference to a row of another option, edited by a look-up editor.
class TIDFKDomain : public TIntegerDomain {
public:
  using TIntegerDomain::TIntegerDomain;
  TEditorKind GetEditorKind() const override { return TEditorKind::ekSelect; }
  TColumnKind GetColumnKind() const override { return TColumnKind::ckString; }
  int GetColumnWidth() const override { return 150; }
  TColumnFilterKind GetColumnFilterKind() const override { return TColumnFilterKind::cfDictionary; }
  quint32 GetDomainKinds() const override { return dkForeignKey; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class TIDParentFKDomain : public TIDFKDomain {
public:
  using TIDFKDomain::TIDFKDomain;
};

// A reference to a constant item; its editor lists the constants (and keeps no mode).
class TIDFKSysConst : public TIDFKDomain {
public:
  using TIDFKDomain::TIDFKDomain;
  TEditorKind GetEditorKind() const override { return TEditorKind::ekSelectConstList; }
  quint32 GetDomainKinds() const override { return dkForeignKey | dkConstList; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
  TEditorRequest MakeRequest(TEditorKind kind, TDataDefinition* definition, int mode) override;
};

// A reference into the option another field names; a form gets one free-row editor.
class TFreeRowDomain : public TIntegerDomain {
public:
  using TIntegerDomain::TIntegerDomain;
  TEditorKind GetEditorKind() const override { return TEditorKind::ekFreeRow; }
  TColumnKind GetColumnKind() const override { return TColumnKind::ckString; }
  int GetColumnWidth() const override { return 150; }
  int GetPutColumnWidth() const override { return 250; }
  quint32 GetDomainKinds() const override { return dkFreeRow; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class TCurrencyDomain : public TFieldDomain {
public:
  using TFieldDomain::TFieldDomain;
  TEditorKind GetEditorKind() const override { return TEditorKind::ekNumber; }
  TColumnKind GetColumnKind() const override { return TColumnKind::ckCurrency; }
  int GetColumnWidth() const override { return 80; }
  bool IsSummable() override { return true; }
  THorizontalAlign GetDefaultAlignment() override { return THorizontalAlign::haRight; }
  quint8 GetDefaultAdjustKind() override { return 2; }
  TColumnFilterKind GetColumnFilterKind() const override { return TColumnFilterKind::cfCurrency; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

// An amount class that is not summed.
class TPercentDomain : public TCurrencyDomain {
public:
  using TCurrencyDomain::TCurrencyDomain;
  bool IsSummable() override { return false; }
};

class TWidthDomain : public TCurrencyDomain {
public:
  using TCurrencyDomain::TCurrencyDomain;
};

class TDateDomain : public TFieldDomain {
public:
  using TFieldDomain::TFieldDomain;
  TEditorKind GetEditorKind() const override { return TEditorKind::ekDate; }
  TColumnKind GetColumnKind() const override { return TColumnKind::ckDate; }
  int GetColumnWidth() const override { return 80; }
  THorizontalAlign GetDefaultAlignment() override { return THorizontalAlign::haRight; }
  TColumnFilterKind GetColumnFilterKind() const override { return TColumnFilterKind::cfDate; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class THistDateDomain : public TDateDomain {
public:
  using TDateDomain::TDateDomain;
};

// Date and time shown by the definition's "datetime_format".
class TDateTimeDomain : public TFieldDomain {
public:
  using TFieldDomain::TFieldDomain;
  TEditorKind GetEditorKind() const override { return TEditorKind::ekDateTime; }
  TColumnKind GetColumnKind() const override { return TColumnKind::ckDate; }
  int GetColumnWidth() const override { return 80; }
  THorizontalAlign GetDefaultAlignment() override { return THorizontalAlign::haRight; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class TTimeDurationDomain : public TFieldDomain {
public:
  using TFieldDomain::TFieldDomain;
  TEditorKind GetEditorKind() const override { return TEditorKind::ekTimeDuration; }
  TColumnKind GetColumnKind() const override { return TColumnKind::ckTimeDuration; }
  int GetColumnWidth() const override { return 30; }
  bool IsSummable() override { return true; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class TMonthYearDomain : public TFieldDomain {
public:
  using TFieldDomain::TFieldDomain;
  TEditorKind GetEditorKind() const override { return TEditorKind::ekMonthYear; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

// A choice among items; grids show it as text.
class TChoiceDomain : public TFieldDomain {
public:
  using TFieldDomain::TFieldDomain;
  TEditorKind GetEditorKind() const override { return TEditorKind::ekComboBox; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class TMultiValueDomain : public TChoiceDomain {
public:
  using TChoiceDomain::TChoiceDomain;
};

// Three states of a filter: the field cannot be edited and its editor is read-only.
class TTriValueDomain : public TMultiValueDomain {
public:
  using TMultiValueDomain::TMultiValueDomain;
  int GetColumnWidth() const override { return 70; }
  bool TakesColumnName() const override { return false; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
  TEditorRequest MakeRequest(TEditorKind kind, TDataDefinition* definition, int mode) override;
};

class TStringDomain : public TFieldDomain {
public:
  using TFieldDomain::TFieldDomain;
  int GetColumnWidth() const override { return 200; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class TSysFieldDomain : public TStringDomain {
public:
  using TStringDomain::TStringDomain;
};

class TWWWDomain : public TStringDomain {
public:
  using TStringDomain::TStringDomain;
};

// Identifiers: typed in small letters, digits and "_".
class TNameDomain : public TStringDomain {
public:
  using TStringDomain::TStringDomain;
  TEditorKind GetEditorKind() const override { return TEditorKind::ekNameText; }
};

class TPasswordDomain : public TStringDomain {
public:
  using TStringDomain::TStringDomain;
  // Layouts put their fields through the put editor: it hides the password as well.
  TEditorKind GetEditorKind() const override { return TEditorKind::ekPasswordText; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class TNIPDomain : public TStringDomain {
public:
  using TStringDomain::TStringDomain;
  quint32 GetDomainKinds() const override { return dkNip; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class TREGONDomain : public TStringDomain {
public:
  using TStringDomain::TStringDomain;

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class TPESELDomain : public TStringDomain {
public:
  using TStringDomain::TStringDomain;

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class TEmailDomain : public TStringDomain {
public:
  using TStringDomain::TStringDomain;

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class TBankAccountDomain : public TStringDomain {
public:
  using TStringDomain::TStringDomain;

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

// A colour: a form gets a text editor and then a colour picker.
class TColorDomain : public TStringDomain {
public:
  using TStringDomain::TStringDomain;
  TEditorKind GetEditorKind() const override { return TEditorKind::ekColor; }
  IDataEditComponent* PutComponentEdit(TPObject* owner, TDataDefinition* definition,
                                       int mode) override;

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class TMemoDomain : public TStringDomain {
public:
  using TStringDomain::TStringDomain;
  TEditorKind GetEditorKind() const override { return TEditorKind::ekMemo; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class THelpDomain : public TMemoDomain {
public:
  using TMemoDomain::TMemoDomain;
};

class TSQLDomain : public TMemoDomain {
public:
  using TMemoDomain::TMemoDomain;
};

class TRubyDomain : public TMemoDomain {
public:
  using TMemoDomain::TMemoDomain;
};

class TKeywordsDomain : public TMemoDomain {
public:
  using TMemoDomain::TMemoDomain;
};

class TJsonDomain : public TFieldDomain {
public:
  using TFieldDomain::TFieldDomain;
  TEditorKind GetEditorKind() const override { return TEditorKind::ekMemo; }
  bool BindsByOwnName() const override { return true; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

// A parameter value: its inner value makes the editor of one value; a form gets a memo.
class TParamDomain : public TFieldDomain {
public:
  using TFieldDomain::TFieldDomain;
  TEditorKind GetEditorKind() const override { return TEditorKind::ekMemo; }
  bool MakesValueEditor() const override { return false; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

class TIdFkListDomain : public TFieldDomain {
public:
  using TFieldDomain::TFieldDomain;
  TEditorKind GetEditorKind() const override { return TEditorKind::ekRowList; }
  int GetColumnWidth() const override { return 0; }
  int GetPutColumnWidth() const override { return 150; }
  bool TakesColumnName() const override { return false; }
  bool BindsByOwnName() const override { return true; }

protected:
  TDataDstAbs* NewValue(TDataDefinition* definition) override;
};

// The domain's column for the field, titled; a column that was not added (its name was taken)
// leaves the list's columns as they were.
void PutGridColumnWithTitle(TDomainDstAbs* domain, TGridColumnList* list, TFieldDstAbs* field,
                            const QString& path, TGridColumnCompData* columnComponent,
                            const QString& title, int columnType, const QString& columnName);

// The field-domain and table-domain registries: one shared instance per key text; a field
// domain id nobody registered gives the default domain. The option managers add the option and
// table domains they own.
class TDomainRegistries : public IDomainRegistries {
public:
  TDomainRegistries();
  ~TDomainRegistries() override;
  TDomainDstAbs* FieldDomain(const QString& key) override;
  // Nullptr for a key nobody registered and no default table domain.
  TDomainDstAbs* TableDomain(const QString& key) override;

  // Replaces what the key gave before.
  void RegisterFieldDomain(const QString& key, std::unique_ptr<TDomainDstAbs> domain);
  void RegisterTableDomain(const QString& key, std::unique_ptr<TDomainDstAbs> domain);
  void SetDefaultTableDomain(std::unique_ptr<TDomainDstAbs> domain);

private:
  std::map<QString, std::unique_ptr<TDomainDstAbs>> FFieldDomains;
  std::map<QString, std::unique_ptr<TDomainDstAbs>> FTableDomains;
  std::unique_ptr<TDomainDstAbs> FDefaultDomain;
  std::unique_ptr<TDomainDstAbs> FDefaultTableDomain;
};

// What the values ask of this library: the comment extension of any value, and a row with its
// sub-option rows in the universal-rows form.
class TEditingValueParts : public IValueParts {
public:
  TFieldExtensionAbs* CreateSimpleExtension(TDataDstAbs* value) override;
  QString UniversalRowJson(TTableRowDstAbs* row) override;
  // A list value with a copy of the first value's definition, renamed.
  std::unique_ptr<TDataDstAbs> CreateListValue(const QString& name,
                                               const QList<TDataDstAbs*>& values) override;
  bool IsParameterValue(TDataDstAbs* value) override;
};
