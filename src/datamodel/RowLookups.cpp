// Look-ups of values inside rows, captions and the quick search.
#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableRow.h"
#include "foundation/libString.h"

namespace {

const QLatin1String KId("id");

bool HasTableDomain(TDataDstAbs* value) {
  TDataDefinition* definition = value->GetDefinition();
  return definition && definition->TableDomainId > 0;
}

bool DomainHas(TDataDstAbs* value, TDomainKind kind) {
  TDataDefinition* definition = value->GetDefinition();
  return definition && definition->Domain && definition->Domain->HasKind(kind);
}

// A value without a definition counts as searchable.
bool DontSearch(TDataDstAbs* value) {
  TDataDefinition* definition = value->GetDefinition();
  return definition && definition->DontSearch;
}

TTableRowDstAbs* FirstRowOf(TDataDstAbs* value) {
  auto* table = dynamic_cast<TTableDstAbs*>(value);
  return table && table->GetRowCount() > 0 ? table->GetRow(0) : nullptr;
}

// The option's "field_relation_to_show" rows, or nil.
TJsonValue* RelationRows(TTableDstAbs* table) {
  auto* tableDst = dynamic_cast<TTableDst*>(table);
  TSysOptionDst* option = tableDst ? tableDst->GetSysOption() : nullptr;
  return option ? option->GetFieldRelationToShow() : nullptr;
}

// The member as a value of the model: only those are field values. The test costs less than a
// cast by type, which the quick search would pay for every value of every row.
TDataDstAbs* AsFieldValue(TJsonValue* member) {
  // The static cast is valid only because IsFieldValue was asked first; a null member gives
  // nullptr.
  return member && member->IsFieldValue() ? static_cast<TDataDstAbs*>(member) : nullptr;
}

// A caption field: one of the option's relation fields, else "title", "caption", "code" or
// "name".
bool IsCaptionName(const QString& name, TJsonValue* relations) {
  const int count = relations ? relations->Count() : 0;
  for (int i = 0; i < count; ++i) {
    TJsonValue* relation = relations->GetItem(i);
    if (relation && relation->GetChildString(QStringLiteral("field")) == name) return true;
  }
  return name == QLatin1String("title") || name == QLatin1String("caption") ||
         name == QLatin1String("code") || name == QLatin1String("name");
}

// A value the quick search always looks at: the administrator's id, a search key, an
// identifying field or a caption field.
bool IsKeyValue(TTableRowDstAbs* row, TDataDstAbs* value, TJsonValue* relations) {
  // The definition's DontSearch outranks all the tests below, so even an identifying field is no
  // key value when it is set.
  if (DontSearch(value)) return false;
  if (value->GetKey() == KId && IsAdminUser()) return true;
  if (row->IsSearchKeyValue(value)) return true;
  if (value->GetDefinition() && value->GetDefinition()->Ident) return true;
  return IsCaptionName(value->GetKey(), relations);
}

// The blank goes only between parts: "Nowak" added to an empty text gives "Nowak", and "Jan" after
// it gives "Nowak Jan".
void AppendWithBlank(QString& text, const QString& part) {
  if (!text.isEmpty()) text.append(QLatin1Char(' '));
  text.append(part);
}

}  // namespace

// --- look-ups ----------------------------------------------------------------------------------

TDataDstAbs* TTableRowDstAbs::FindValue(const QString& name) {
  return AsFieldValue(FindChild(name));
}

TDataDstAbs* TTableRowDstAbs::GetValueByName(const QString& name) {
  TDataDstAbs* value = FindValue(name);
  // The Get variants answer the empty value where the Find variants answer nullptr, so their
  // callers can read the result without a test.
  return value ? value : GetEmptyValue();
}

TDataDstAbs* TTableRowDstAbs::FindValueByField(TFieldDstAbs* field) {
  return field ? FindValue(field->GetName()) : nullptr;
}

TDataDstAbs* TTableRowDstAbs::GetValueOfField(TFieldDstAbs* field) {
  TDataDstAbs* value = FindValueByField(field);
  return value ? value : GetEmptyValue();
}

TDataDstAbs* TTableRowDstAbs::GetValueForDefinition(TDataDefinition* definition) {
  TDataDstAbs* value = definition ? FindValue(definition->Name) : nullptr;
  return value ? value : GetEmptyValue();
}

// Looks among the row's own values first, then goes depth first into the first row of each
// sub-table. A value of the row itself therefore wins over one of the same name further down, and
// the later rows of a sub-table are not looked at.
TDataDstAbs* TTableRowDstAbs::FindValueOfField(TFieldDstAbs* field) {
  if (!field) return nullptr;
  if (TDataDstAbs* value = FindValueByField(field)) return value;
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    auto* table = dynamic_cast<TTableDstAbs*>(GetItem(i));
    TTableRowDstAbs* first = table && table->GetRowCount() > 0 ? table->GetRow(0) : nullptr;
    if (!first) continue;
    if (TDataDstAbs* value = first->FindValueOfField(field)) return value;
  }
  return nullptr;
}

TDataDstAbs* TTableRowDstAbs::GetValueOfFieldPath(TFieldDstAbs* field) {
  TDataDstAbs* value = FindValueOfField(field);
  return value ? value : GetEmptyValue();
}

// Follows a dotted path, one row per part. With "customer.city.name", where customer is a foreign
// key holding 12, the search moves to row 12 of the key's look-up option, takes city there, moves
// on in the same way and returns that row's name. A part that is missing or leads to no row ends
// the walk with nullptr.
TDataDstAbs* TTableRowDstAbs::FindValueByPath(const QString& path) {
  const int parts = CountTokens(path, QLatin1Char('.'));
  TTableRowDstAbs* row = this;
  for (int part = 1; part <= parts; ++part) {
    TDataDstAbs* value = row->FindValue(GetToken(path, part, QLatin1Char('.')));
    // The last part is returned whatever its kind; only the parts before it have to lead to
    // another row.
    if (!value || part == parts) return value;
    if (HasTableDomain(value)) {
      // A sub-table in the middle of a path stands for its first row; an empty one ends the path.
      row = FirstRowOf(value);
      if (!row) return nullptr;
      continue;
    }
    TDataDefinition* definition = value->GetDefinition();
    // A key of 0 points to no row, so it passes this branch by. DomainHas has also made sure that
    // the definition read below is not null.
    if (DomainHas(value, dkForeignKey) && value->GetInteger() != 0) {
      const qint64 id = value->GetInteger();
      const qint64 option = definition->LookupOptionId;
      TTableRowDstAbs* related = nullptr;
      // The table's layout cache is asked before the shared descriptor, which serves only rows
      // that the cache did not give.
      if (TCacheLayoutTableAbs* cache = FTable ? FTable->GetTableLayoutCache() : nullptr)
        related = cache->GetRow(id, option);
      if (!related) {
        // While row ids are being collected the path stays unresolved here instead of turning to
        // the descriptor for a single row.
        if (IsCollectingRowIds()) return nullptr;
        TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
        related = descriptor ? descriptor->GetRow(id, option) : nullptr;
      }
      if (!related) return nullptr;
      row = related;
      continue;
    }
    if (DomainHas(value, dkFreeRow)) {
      row = value->GetRelatedRow();
      if (!row) return nullptr;
      continue;
    }
    // Any other kind of value has no row behind it, so a path that goes on past it has no result.
    return nullptr;
  }
  return nullptr;
}

TDataDstAbs* TTableRowDstAbs::GetValueByPath(const QString& path) {
  TDataDstAbs* value = FindValueByPath(path);
  return value ? value : GetEmptyValue();
}

// --- captions ----------------------------------------------------------------------------------

QString TTableRowDstAbs::JoinFieldTexts(const QString& fieldNames) {
  QString result;
  // The names are separated by semicolons and may have blanks around them; each may be a path, so
  // "code; customer.name" joins a value of this row with one of a related row.
  const QStringList names = fieldNames.split(QLatin1Char(';'));
  for (const QString& raw : names) {
    const QString name = raw.trimmed();
    if (name.isEmpty()) continue;
    if (TDataDstAbs* value = FindValueByPath(name))
      AppendWithBlank(result, value->GetDisplayTextPlain());
  }
  return result;
}

QString TTableRowDstAbs::GetOptionCaption() {
  QString result;
  TJsonValue* relations = RelationRows(FTable);
  if (!relations) return result;
  const int count = relations->Count();
  for (int i = 0; i < count; ++i) {
    TJsonValue* relation = relations->GetItem(i);
    if (!relation) continue;
    TDataDstAbs* value = FindValueByPath(relation->GetChildString(QStringLiteral("field")));
    const QString text = value ? value->GetDisplayTextPlain() : QString();
    // The prefix is read only after this test, so an empty field leaves no lone prefix in the
    // caption. With the prefix "tel." and the text "123", "Nowak" becomes "Nowak tel. 123".
    if (text.isEmpty()) continue;
    const QString prefix = relation->GetChildString(QStringLiteral("prefix"));
    if (!prefix.isEmpty()) AppendWithBlank(result, prefix);
    AppendWithBlank(result, text);
  }
  return result;
}

void TTableRowDstAbs::AppendVisibleTexts(QString& caption) {
  const int count = Count();
  // The length is tested before each value and nothing is cut: at 148 characters, a separator and
  // a text of 20 still make it 170, and then the loop ends.
  for (int i = 0; i < count && caption.size() <= 150; ++i) {
    auto* value = dynamic_cast<TDataDstAbs*>(GetItem(i));
    if (!value || value->GetKey() == KId || !value->GetField() || !value->GetField()->IsVisible())
      continue;
    // The display text of such a reference could need a row from the server, so it is left out.
    if (IsUncachedReference(value)) continue;
    const QString text = value->GetDisplayTextPlain();
    if (text.isEmpty()) continue;
    if (!caption.isEmpty()) caption.append(QStringLiteral(", "));
    caption.append(text);
  }
}

// Tries its sources in order and returns the first text that is not empty: the fields asked for,
// the option's relation fields, the identifying values joined by commas, then one of title,
// caption or name, and last the visible values.
QString TTableRowDstAbs::GetCaption(const QString& fieldNames) {
  QString caption;
  // An exception from a source ends the search for a caption without reaching the caller, who gets
  // what had been joined by then.
  try {
    if (!fieldNames.isEmpty()) {
      caption = JoinFieldTexts(fieldNames);
      if (!caption.isEmpty()) return caption;
    }
    caption = GetOptionCaption();
    if (!caption.isEmpty()) return caption;

    const int count = Count();
    for (int i = 0; i < count; ++i) {
      auto* value = dynamic_cast<TDataDstAbs*>(GetItem(i));
      if (!value || !value->GetDefinition() || !value->GetDefinition()->Ident) continue;
      const QString text = value->GetDisplayTextPlain();
      if (text.isEmpty()) continue;
      if (!caption.isEmpty()) caption.append(QStringLiteral(", "));
      caption.append(text);
    }
    if (!caption.isEmpty()) return caption;

    // The first of these fields that the row has settles this step, even with an empty text; the
    // visible values follow in that case.
    for (const char* name : {"title", "caption", "name"}) {
      if (TDataDstAbs* value = FindValue(QLatin1String(name))) {
        caption = value->GetDisplayTextPlain();
        break;
      }
    }
    if (!caption.isEmpty()) return caption;

    AppendVisibleTexts(caption);
  } catch (...) {}
  return caption;
}

bool TTableRowDstAbs::IsCaptionField(const QString& name) {
  return IsCaptionName(name, RelationRows(FTable));
}

bool TTableRowDstAbs::IsUncachedReference(TDataDstAbs* value) {
  // Values that are no foreign keys have their text in the row itself and never count as uncached.
  if (!value || !DomainHas(value, dkForeignKey)) return false;
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  // Without a descriptor nothing is kept, and a caption must never fetch rows.
  return !descriptor || !descriptor->IsCachedWholeOption(value->GetDefinition()->RelatedOptionId);
}

// --- quick search ------------------------------------------------------------------------------

bool TTableRowDstAbs::IsSearchKeyValue(TDataDstAbs* value) {
  if (!value || DontSearch(value)) return false;
  const QString& name = value->GetKey();
  // The status member is ruled out by name before the other tests, so no domain or definition can
  // make it a search key.
  if (name == QLatin1String("_sys_row_status")) return false;
  if (DomainHas(value, dkNip)) return true;
  if (name == QLatin1String("name") || name == QLatin1String("title") ||
      name == QLatin1String("code"))
    return true;
  // This comes before the id test, so an id whose definition marks it as identifying is a search
  // key for every user, not just the administrator.
  if (value->GetDefinition() && value->GetDefinition()->Ident) return true;
  if (name == KId) return IsAdminUser();
  return false;
}

bool TTableRowDstAbs::IsKeySearchValue(TDataDstAbs* value) {
  return IsKeyValue(this, value, RelationRows(FTable));
}

bool TTableRowDstAbs::MatchesValue(TDataDstAbs* value, const QString& text, IGridRow* gridRow) {
  // A table value of row count kind 4 is searched through its first row, without columns, so that
  // all its searchable values count; with no rows it does not match. Other values test the text
  // themselves.
  if (HasTableDomain(value) && value->GetRowCountKind() == 4) {
    TTableRowDstAbs* first = FirstRowOf(value);
    return first && first->MatchesSearchText(text, nullptr, gridRow);
  }
  return value->MatchesSearchText(text);
}

// Works in three ways. Without a column holder it tries all searchable values; with a holder it
// tries the key values first, and then either the values the grid row gives for its columns or,
// without a grid row, the row's own values filtered by the columns.
bool TTableRowDstAbs::MatchesSearchText(const QString& text, TGridColumnHolderAbs* columnHolder,
                                        IGridRow* gridRow) {
  const int count = Count();
  if (!columnHolder) {
    // Without columns every searchable value is looked at: a key value is one of them, but for
    // an id the administrator alone may search, which counts only when it is a key value all
    // the same (asked after its text, the dearer test, matched). One walk answers as the key
    // values first and the rest after would.
    for (int i = 0; i < count; ++i) {
      TDataDstAbs* value = AsFieldValue(GetItem(i));
      if (!value) continue;
      if (value->GetKey() == KId && !IsAdminUser()) {
        if (MatchesValue(value, text, gridRow) && IsKeyValue(this, value, RelationRows(FTable)))
          return true;
      } else if (!DontSearch(value) && MatchesValue(value, text, gridRow)) {
        return true;
      }
    }
    return false;
  }
  // The option's relation fields are read once for the row: a search asks every value of
  // every row.
  TJsonValue* relations = RelationRows(FTable);
  // Key values match whether or not a column shows them, so a row can be found by a code or name
  // that the grid does not display.
  for (int i = 0; i < count; ++i) {
    TDataDstAbs* value = AsFieldValue(GetItem(i));
    const bool key = value && IsKeyValue(this, value, relations);
    if (key && MatchesValue(value, text, gridRow)) return true;
  }
  TGridColumnList* columns = columnHolder ? columnHolder->GetColumnList() : nullptr;
  // With a grid row the columns alone decide what else is searched, and their values come from the
  // grid row, not from this row's members.
  if (gridRow && columnHolder) {
    if (!columns) return false;
    for (int c = 0; c < columns->GetCount(); ++c) {
      TDataDstAbs* value = gridRow->GetValueForColumn(columns->GetColumn(c));
      if (value && value->MatchesSearchText(text)) return true;
    }
    return false;
  }
  for (int i = 0; i < count; ++i) {
    TDataDstAbs* value = AsFieldValue(GetItem(i));
    if (!value) continue;
    const QString& name = value->GetKey();
    if (name == KId && !IsAdminUser()) continue;
    bool searchable = !DontSearch(value);
    if (columns) {
      // A column of that very field overrides DontSearch in both directions: sortable makes the
      // value searchable, not sortable takes it out.
      if (IGridColumn* column = columns->FindByFieldName(name)) searchable = column->IsSortable();
      if (searchable && !IsSearchKeyValue(value)) {
        bool shown = false;
        // Only the part before the first dot is compared, so a column named "customer.name" counts
        // as showing the value "customer".
        for (int c = 0; c < columns->GetCount() && !shown; ++c)
          shown = columns->GetColumn(c)->Name.section(QLatin1Char('.'), 0, 0) == name;
        searchable = shown;
      }
    }
    if (searchable && MatchesValue(value, text, gridRow)) return true;
  }
  return false;
}
