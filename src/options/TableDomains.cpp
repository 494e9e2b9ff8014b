/*
 * Supplies the domains of table-valued and option-valued fields: their data objects, edit
 * components and grid columns. RegisterTableDomainClasses enters them in the registries. The
 * larger part turns one table field into grid columns: PutGridColumn makes the columns for a whole
 * field, AddPathColumns those named by a dotted path. Both look up the complex domain for its
 * sub-fields, go first by the show mode and then by the definition's RowCountKind, and share the
 * helpers that name the columns and set their kind.
 */
#include "options/TableDomains.h"

#include "datamodel/DataBaseDst.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutTables.h"
#include "datamodel/SysTables.h"
#include "editing/Domains.h"
#include "editing/OptionValues.h"
#include "forms/DateComponents.h"
#include "forms/DurationComponents.h"
#include "forms/EditComponentFactory.h"
#include "forms/FormEdit.h"
#include "foundation/libMessages.h"
#include "options/TableComponentEdit.h"
#include "serverlink/LinkServices.h"
#include "views/ManyRowData.h"

namespace {

// The component joins the form's component list, as every field domain's does.
IDataEditComponent* PutIntoList(IDataEditComponent* component, TPObject* owner) {
  // With an owner that is not a component list, the component is still returned but joins no list.
  auto* list = dynamic_cast<TEditComponentList*>(owner);
  auto* made = dynamic_cast<TEditComponentAbs*>(component);
  if (list && made) list->Add(made);
  return component;
}

}  // namespace

TDataDstAbs* TTableDomain::CreateData(TDataDefinition* definition) {
  const qint64 domainId = definition->TableDomainId;
  // A zero domain id is reported and the work goes on: the caller still receives a table, made for
  // id 0.
  if (domainId == 0)
    ShowInfo(QStringLiteral("Nie określono typu domeny złożonej dla pola: ") + definition->Name);
  TTableData* table = CreateLayoutTable(domainId).release();
  table->SetKind(TJsonKind::jkArray);
  TSysComplexDomainDstData* complexDomain = nullptr;
  // Without a descriptor the domain stays null and is passed on as null.
  if (TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance()) {
    complexDomain = descriptor->GetComplexDomain(domainId);
    // While the descriptor reads the complex domains themselves it binds them provisionally.
    if (!complexDomain)
      if (auto* loaded = dynamic_cast<TDataBaseDst*>(descriptor))
        complexDomain = loaded->GetDefaultComplexDomain(domainId);
  }
  table->SetSysOption(complexDomain);
  table->SetDefinition(definition);
  return table;
}

IDataEditComponent* TRowsDomain::PutComponentEdit(TPObject* owner, TDataDefinition* definition,
                                                  int mode) {
  // An optional field gets no component here, so callers have to expect null.
  if (definition->OptionalField) return nullptr;
  return PutIntoList(GetComponentEdit(definition, nullptr, mode), owner);
}

IDataEditComponent* TTableDomain::GetComponentEdit(TDataDefinition* definition, TPComponent*, int) {
  return PNew<TTableComponentEdit>(definition);
}

std::unique_ptr<IGridColumn> TTableDomain::GetGridColumn() {
  auto column = PMake<TGridColumnTable>();
  column->SetWidthFactor(100);
  return column;
}

void TRowsDomain::PutGridColumn(TGridColumnList*, TFieldDstAbs*, const QString&,
                                TGridColumnCompData*, int, const QString&) {}

IDataEditComponent* TNumerationDomain::GetComponentEdit(TDataDefinition* definition, TPComponent*,
                                                        int) {
  return PNew<TNumerationComponent>(definition);
}

IDataEditComponent* TDateTimeRangeDomain::GetComponentEdit(TDataDefinition* definition,
                                                           TPComponent*, int) {
  return PNew<TDateEditRangeComponent>(definition);
}

TDataDstAbs* TOptionDomain::CreateData(TDataDefinition* definition) {
  auto* value = PNew<TOptionData>();
  value->SetDefinition(definition);
  return value;
}

IDataEditComponent* TOptionDomain::GetComponentEdit(TDataDefinition* definition, TPComponent*,
                                                    int) {
  return PNew<TOptionComponentEdit>(definition);
}

std::unique_ptr<IGridColumn> TOptionDomain::GetGridColumn() {
  auto column = PMake<TGridColumnString>();
  column->SetWidthFactor(40);
  return column;
}

// Id 100 goes in as a field domain, 15 and 19 as table domains; the two kinds are registered by
// separate calls. TTableDomain becomes the default table domain.
void RegisterTableDomainClasses(TDomainRegistries& registries) {
  registries.RegisterFieldDomain(QStringLiteral("100"), PMake<TOptionDomain>());
  registries.SetDefaultTableDomain(PMake<TTableDomain>());
  registries.RegisterTableDomain(QStringLiteral("15"), PMake<TNumerationDomain>());
  registries.RegisterTableDomain(QStringLiteral("19"), PMake<TDateTimeRangeDomain>());
}

// --- grid columns of table fields ---------------------------------------------------------------

namespace {

// "order" and "price" give "order.price"; an empty prefix gives "price" without a leading dot.
QString Qualify(const QString& prefix, const QString& name) {
  return prefix.isEmpty() ? name : prefix + QLatin1Char('.') + name;
}

// Null when there is no descriptor, no definition or no such domain. Unlike CreateData, it does
// not fall back to a default complex domain.
TSysComplexDomainDstData* ComplexDomainOf(TDataDefinition* definition) {
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  return descriptor && definition ? descriptor->GetComplexDomain(definition->TableDomainId)
                                  : nullptr;
}

TRelatedRowList* SubFields(TSysComplexDomainDstData* domain) {
  return domain ? domain->GetFieldList() : nullptr;
}

void TellMissingComplexDomain(TDataDefinition* definition) {
  ShowInfo(QStringLiteral("Brak domeny złożonej o id ") +
           QString::number(definition->TableDomainId) +
           QStringLiteral(". Prawdopodobnie nie przydzielono do pakietu."));
}

// A column of the sub-field, named and owned as a sub-table column is.
std::unique_ptr<IGridColumn> SubColumn(TFieldDstAbs* sub, const QString& owner, const QString& path,
                                       quint8 kind, bool titled) {
  // A sub-field may yield no column, so callers have to test the result before adding it.
  std::unique_ptr<IGridColumn> column = sub->CreateGridColumn();
  if (!column) return nullptr;
  // Name holds the path, while the other two hold the parts. For sub-field "price" of field
  // "items" they are usually "items.price", "items" and "price"; for a sum column Name carries a
  // prefix as well.
  column->Name = path;
  column->ParentFieldName = owner;
  column->FieldName = sub->GetName();
  column->ColumnType = kind;
  // Untitled columns keep the caption that CreateGridColumn gave them.
  if (titled) column->Caption = sub->GetFieldDefinition()->GetTitle();
  return column;
}

// For "price" of "items" the name is "_sum_items.price" and the kind 3. The prefix keeps it apart
// from an ordinary column of the same sub-field, so both can stand in one list.
void AddSumColumn(TGridColumnList* list, TFieldDstAbs* sub, const QString& owner) {
  const QString path = QStringLiteral("_sum_") + owner + QLatin1Char('.') + sub->GetName();
  if (std::unique_ptr<IGridColumn> column = SubColumn(sub, owner, path, 3, false))
    list->Add(std::move(column));
}

// The group column of that path, made (kind 4) and added when the list has none.
IGridColumn* TakeGroupColumn(TGridColumnList* list, const QString& path,
                             TDataDefinition* definition) {
  if (IGridColumn* found = list->FindByName(path)) return found;
  return list->Add(TGridGroupColumn::CreateNamed(path, definition));
}

// A new group column with one kind-6 sub-column per name of the list the domain has; nothing
// when the list refuses the group column.
void AddGroupColumn(TGridColumnList* list, TFieldDstAbs* field, const QString& path,
                    const QString& groupList, TRelatedRowList* subFields, bool visibleFields) {
  IGridColumn* group = list->Add(TGridGroupColumn::CreateNamed(path, field->GetFieldDefinition()));
  // Without sub-fields the group column stays in the list, empty.
  if (!group || !subFields) return;
  TGridColumnList* own = group->GetSubColumns();
  const QString owner = field->GetName();
  // A list of names wins over visibleFields, even when none of its names is found. "price; qty;"
  // gives two columns, as names are trimmed and the empty part is dropped. Visibility is not
  // tested here, so a hidden sub-field that is named gets its column.
  if (!groupList.isEmpty()) {
    for (const QString& name : groupList.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      TFieldDstAbs* sub = subFields->FindFieldByName(name.trimmed());
      if (!sub) continue;
      if (auto column = SubColumn(sub, owner, path + QLatin1Char('.') + sub->GetName(), 6, true))
        own->Add(std::move(column));
    }
    return;
  }
  if (!visibleFields) return;
  // Without names the visible sub-fields are taken, in the domain's order, and marked kind 9
  // instead of 6.
  for (TFieldDstAbs* sub : *subFields) {
    if (!sub->IsVisible()) continue;
    if (auto column = SubColumn(sub, owner, path + QLatin1Char('.') + sub->GetName(), 9, true))
      own->Add(std::move(column));
  }
}

// GroupToColumn alone is enough for a group, although AddGroupColumn takes its sub-columns from
// GroupToTable or ShowTable.
bool HasGroup(TDataDefinition* definition) {
  return !definition->GroupToTable.isEmpty() || !definition->GroupToColumn.isEmpty() ||
         definition->ShowTable;
}

// A column's own mode overrides the definition's unless it is 0: column 1 over definition 2 gives
// 1, column 0 over definition 2 gives 2.
quint8 ShowMode(TDataDefinition* definition, TGridColumnCompData* column) {
  if (column && column->ShowTableMode != 0) return column->ShowTableMode;
  return definition->ShowTableMode;
}

// Puts the visible sub-fields straight into the list, side by side and without a group column
// around them.
void AddFieldColumns(TGridColumnList* list, TFieldDstAbs* field, const QString& qualified,
                     TRelatedRowList* subFields) {
  if (!subFields) return;
  for (TFieldDstAbs* sub : *subFields) {
    if (!sub->IsVisible()) continue;
    if (auto column = SubColumn(sub, field->GetName(),
                                qualified + QLatin1Char('.') + sub->GetName(), 9, true))
      list->Add(std::move(column));
  }
}

// Sum columns come first, then at most one group column.
void AddSumAndGroupColumns(TGridColumnList* list, TFieldDstAbs* field, const QString& qualified,
                           TGridColumnCompData* column, TRelatedRowList* subFields) {
  if (!subFields) return;
  for (TFieldDstAbs* sub : *subFields)
    if (sub->IsSummable()) AddSumColumn(list, sub, field->GetName());
  TDataDefinition* definition = field->GetFieldDefinition();
  // The column's own group list replaces the definition's; the two are not merged. If both are
  // empty, no group column is made.
  const QString groupList =
      column && !column->GroupToTable.isEmpty() ? column->GroupToTable : definition->GroupToTable;
  if (!groupList.isEmpty()) AddGroupColumn(list, field, qualified, groupList, subFields, false);
}

// For administrators only: the field as one plain text column.
void AddPlainColumn(TGridColumnList* list, TFieldDstAbs* field) {
  // For other users the field gets no column at all from here.
  if (!IsAdminUser()) return;
  auto column = PMake<TGridColumnString>();
  column->BindComponent(field, field->GetName());
  column->SetWidthFactor(150);
  list->Add(std::move(column));
}

}  // namespace

// Mode 1 spreads the sub-fields out as columns and mode 2 shows sums and a group. With other modes
// RowCountKind decides, after the fraction domain has been dealt with.
bool TTableDomain::ShowsFieldColumns(TDataDefinition* definition, TGridColumnCompData* column) {
  return ShowMode(definition, column) == 1;
}

bool TTableDomain::ShowsSumColumns(TDataDefinition* definition, TGridColumnCompData* column) {
  return ShowMode(definition, column) == 2;
}

void TTableDomain::PutGridColumn(TGridColumnList* list, TFieldDstAbs* field, const QString& path,
                                 TGridColumnCompData* columnComponent, int, const QString&) {
  if (!list || !field) return;
  TDataDefinition* definition = field->GetFieldDefinition();
  // A given path replaces the field's own name instead of being put before it, so it must already
  // end in the field.
  const QString qualified = path.isEmpty() ? field->GetName() : path;
  TSysComplexDomainDstData* domain = ComplexDomainOf(definition);
  TRelatedRowList* subFields = SubFields(domain);
  if (ShowsFieldColumns(definition, columnComponent)) {
    AddFieldColumns(list, field, qualified, subFields);
    return;
  }
  if (ShowsSumColumns(definition, columnComponent)) {
    AddSumAndGroupColumns(list, field, qualified, columnComponent, subFields);
    return;
  }
  // Tested before the switch, so RowCountKind plays no part for this domain. Its first sub-field
  // stands for the whole field.
  if (definition->TableDomainId == kFractionDomainId) {
    if (!subFields || subFields->IsEmpty()) return;
    const int before = list->GetCount();
    subFields->GetField(0)->AddGridColumn(
        list, QString(), Qualify(qualified, subFields->GetField(0)->GetName()), nullptr, 1);
    // If the sub-field added nothing, the last column belongs to another field and must not have
    // its caption overwritten.
    if (list->GetCount() == before) return;
    IGridColumn* last = list->GetColumn(list->GetCount() - 1);
    // The single column stands for the field, so it carries the caption set for the field's column
    // or else the field's title, not that of the sub-field.
    last->Caption = columnComponent && !columnComponent->Caption.isEmpty()
                        ? columnComponent->Caption
                        : definition->GetTitle();
    return;
  }
  switch (definition->RowCountKind) {
    case 4:
    case 5:
      // Each sub-field adds its own columns, hidden ones included, under a name such as
      // "items.price". A missing domain adds nothing and is not reported, unlike in the cases
      // below.
      if (subFields)
        for (TFieldDstAbs* sub : *subFields)
          sub->AddGridColumn(list, QString(), Qualify(qualified, sub->GetName()), nullptr, 1);
      return;
    case 0:
    case 1:
    case 3: {
      // This return also protects the loop below, because without a domain subFields is null.
      if (!domain) {
        TellMissingComplexDomain(definition);
        return;
      }
      // The flag holds back the sums but not the group column that follows.
      if (!domain->IsNotSummary())
        for (TFieldDstAbs* sub : *subFields)
          if (sub->IsSummable()) AddSumColumn(list, sub, field->GetName());
      // A definition with GroupToColumn set, an empty GroupToTable and no ShowTable passes this
      // test and gets a group column without sub-columns.
      if (HasGroup(definition))
        AddGroupColumn(list, field, qualified, definition->GroupToTable, subFields,
                       definition->ShowTable);
      return;
    }
    default:
      // Reached for kind 2 and for values above 5.
      AddPlainColumn(list, field);
  }
}

void TTableDomain::AddPathColumns(TGridColumnList* list, TFieldDstAbs* field, const QString& name,
                                  const QString& rest, int kind, const QString& prefix,
                                  TGridColumnCompData* columnComponent) {
  if (!list || !field) return;
  TDataDefinition* definition = field->GetFieldDefinition();
  const QString owner = field->GetName();
  const QString qualified = Qualify(prefix, owner);
  // The rest is split at its first dot: "price.unit.code" gives subName "price" and further
  // "unit.code", while "price" leaves further empty. An empty rest leaves both empty and stands
  // for the whole field.
  const int dot = rest.indexOf(QLatin1Char('.'));
  const QString subName = dot < 0 ? rest : rest.left(dot);
  const QString further = dot < 0 ? QString() : rest.mid(dot + 1);
  TSysComplexDomainDstData* domain = ComplexDomainOf(definition);
  TRelatedRowList* subFields = SubFields(domain);
  const bool fieldColumns = ShowsFieldColumns(definition, columnComponent);
  // In these two modes the length of the path decides. A deeper path is handed on with the
  // sub-field list, a single name lets that sub-field add itself, and an empty one gives the same
  // columns as PutGridColumn. A name the domain does not have adds nothing.
  if (fieldColumns || ShowsSumColumns(definition, columnComponent)) {
    TFieldDstAbs* sub =
        subFields && !subName.isEmpty() ? subFields->FindFieldByName(subName) : nullptr;
    if (!further.isEmpty()) {
      if (sub) AddGridColumnByPath(list, columnComponent, name, rest, qualified, subFields);
    } else if (!subName.isEmpty()) {
      // The column keeps the name the caller asked for, not one rebuilt from the prefix.
      if (sub) sub->AddGridColumn(list, QString(), name, columnComponent, kind);
    } else if (fieldColumns) {
      AddFieldColumns(list, field, qualified, subFields);
    } else {
      AddSumAndGroupColumns(list, field, qualified, columnComponent, subFields);
    }
    return;
  }
  switch (definition->RowCountKind) {
    case 0:
    case 1:
    case 3: {
      if (!domain) {
        TellMissingComplexDomain(definition);
        return;
      }
      for (TFieldDstAbs* sub : *subFields) {
        const bool named = sub->GetName().compare(subName, Qt::CaseInsensitive) == 0;
        // An empty subName lets every sub-field through; otherwise just the one with that name,
        // compared without regard to case.
        if (!subName.isEmpty() && !named) continue;
        if (named && !further.isEmpty()) {
          // The group is looked up by the field's name, so paths such as "items.price" and
          // "items.qty" that come in one after the other share one group column.
          IGridColumn* group = TakeGroupColumn(list, owner, definition);
          auto column = SubColumn(
              sub, owner, owner + QLatin1Char('.') + sub->GetName() + QLatin1Char('.') + further, 6,
              false);
          if (!group || !column) continue;
          // For "items" and the rest "price.unit", the column is named "items.price.unit", its
          // FieldName is "price" and the remaining "unit" is kept here.
          column->OwnerName = further;
          group->GetSubColumns()->Add(std::move(column));
          continue;
        }
        // Kind 3 asks for a sum, the same number AddSumColumn gives its columns. A sub-field that
        // cannot be summed falls through and becomes a group member.
        if (sub->IsSummable() && kind == 3) {
          AddSumColumn(list, sub, owner);
          continue;
        }
        IGridColumn* group = TakeGroupColumn(list, owner, definition);
        // Kind 2 marks a sub-field taken directly into the group; the deeper paths above use 6.
        auto column = SubColumn(sub, owner, owner + QLatin1Char('.') + sub->GetName(), 2, false);
        if (group && column) group->GetSubColumns()->Add(std::move(column));
      }
      // Applies to the whole field alone. It passes false where PutGridColumn passes ShowTable, so
      // without GroupToTable names this group gets no sub-columns.
      if (subName.isEmpty() && HasGroup(definition))
        AddGroupColumn(list, field, qualified, definition->GroupToTable, subFields, false);
      return;
    }
    case 4:
    case 5:
      if (!subFields) return;
      for (TFieldDstAbs* sub : *subFields) {
        // For the whole field each sub-field is named by its own qualified path; a single named
        // one keeps the caller's name.
        if (subName.isEmpty()) {
          sub->AddGridColumn(list, QString(), Qualify(qualified, sub->GetName()), columnComponent,
                             1);
          continue;
        }
        if (sub->GetName().compare(subName, Qt::CaseInsensitive) != 0) continue;
        // A path that ends here is finished by the sub-field itself. A longer one goes back to the
        // path walker with the matching sub-field, which resolves the remainder.
        if (further.isEmpty())
          sub->AddGridColumn(list, QString(), name, columnComponent, 1);
        else
          AddGridColumnByPath(list, columnComponent, name, rest, qualified, subFields, sub);
      }
      return;
    default:
      AddPlainColumn(list, field);
  }
}
