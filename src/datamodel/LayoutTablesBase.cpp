/*
 * Reads bounded numbers for layout rows and gives a table-typed value its behaviour. The bounded
 * readers parse a member through SysRead, test the result and either store it or log a warning and
 * leave the caller's variable as it was. TTableData is filled by AssignValue, which clears the
 * rows and adds the source's; AssignFrom builds on that with display texts and the push into the
 * first row form. Its JSON and its emptiness are worked out from the current rows at each call, so
 * there is no stored copy to keep in step.
 */
#include "datamodel/LayoutTablesBase.h"

#include <cmath>

#include "datamodel/DataDefinition.h"
#include "datamodel/LayoutReadBounded.h"
#include "datamodel/LayoutRowCache.h"
#include "datamodel/SysTables.h"
#include "foundation/Log.h"

qint64 SysRead::Mm(TJsonValue* member) {
  // 1.23456 gives 12345.6 and so 12346; the cast alone would cut it to 12345.
  return static_cast<qint64>(std::nearbyint(Float(member) * 10000.0));
}

namespace {

void LogRefusedFor(TJsonValue* member, const QString& value, const QString& reason) {
  TGlobalLogger::LogLine(TLogLevel::llWarning, QStringLiteral("Odrzucona wartość definicji ") +
                                                   member->GetKey() + QStringLiteral(": ") + value +
                                                   QStringLiteral(" (") + reason +
                                                   QStringLiteral(")"));
}

void LogRefused(TJsonValue* member, const QString& value, const QString& limit) {
  LogRefusedFor(member, value, QStringLiteral("najwyżej ") + limit);
}

}  // namespace

bool LayoutRead::ReadWithin(TJsonValue* member, qint64 limit, qint64& value) {
  const qint64 read = SysRead::Int64(member);
  // The limit itself passes on both sides: with 100, both -100 and 100 are taken and 101 is
  // refused. The limit must not be negative, or every number would be refused.
  if (read > limit || read < -limit) {
    LogRefused(member, QString::number(read), QString::number(limit));
    return false;
  }
  value = read;
  return true;
}

bool LayoutRead::ReadPixels(TJsonValue* member, qint64& value) {
  const qint64 read = SysRead::Int64(member);
  // Tested apart from the upper limit so that the log can name the sign as the reason; zero
  // passes.
  if (read < 0) {
    LogRefusedFor(member, QString::number(read), QStringLiteral("rozmiar nie może być ujemny"));
    return false;
  }
  if (read > PixelLimit) {
    LogRefused(member, QString::number(read), QString::number(PixelLimit));
    return false;
  }
  value = read;
  return true;
}

bool LayoutRead::ReadWithin(TJsonValue* member, double limit, double& value) {
  const double read = SysRead::Float(member);
  // NaN compares false with everything, so the limit test alone would let it through.
  if (!std::isfinite(read) || std::fabs(read) > limit) {
    LogRefused(member, QString::number(read), QString::number(limit));
    return false;
  }
  value = read;
  return true;
}

// --- TTableData
// -----------------------------------------------------------------------------------

namespace {

// Row id of the domain whose value is written as numerator/denominator; IsShownAsText and
// GetDisplayText must test the same id.
constexpr qint64 kFractionDomain = 26;

// Runs the end of an assignment also when the copy fails.
class TAssignGuard {
public:
  // The view is not owned and may be null, for a value without a manager; both calls are then left
  // out.
  explicit TAssignGuard(ITableValueView* view) : FView(view) {
    if (FView) FView->BeginAssign();
  }
  ~TAssignGuard() {
    if (FView) FView->EndAssign();
  }
  TAssignGuard(const TAssignGuard&) = delete;
  TAssignGuard& operator=(const TAssignGuard&) = delete;

private:
  ITableValueView* FView;
};

}  // namespace

TTableData::~TTableData() {
  // The manager shows these rows: it goes first.
  FManager.reset();
}

bool TTableData::IsShownAsText() {
  TSysOptionDst* domain = GetSysOption();
  // Tested before the row count, so a fraction answers true whatever number of rows it has.
  if (domain && domain->GetRowId() == kFractionDomain) return true;
  if (GetRowCount() != 1 || !domain) return false;
  TJsonValue* shown = domain->FindChild(QStringLiteral("field_relation_to_show"));
  return shown && shown->GetKind() == TJsonKind::jkArray && shown->Count() > 0;
}

QString TTableData::GetDisplayText(const TFormatArgs&) {
  TTableRowDstAbs* first = GetRowCount() > 0 ? GetRow(0) : nullptr;
  if (!first) return QString();
  if (!IsShownAsText()) return QStringLiteral("(...)");
  TSysOptionDst* domain = GetSysOption();
  if (domain && domain->GetRowId() == kFractionDomain) {
    // A missing part becomes empty text: a numerator 3 without a denominator shows as "3/".
    auto text = [first](const char* name) {
      TDataDstAbs* value = first->FindValue(QString::fromLatin1(name));
      return value ? value->GetDisplayText() : QString();
    };
    const QString fraction = text("numerator") + QLatin1Char('/') + text("denominator");
    // Only the exact text "1/1" is shortened; nothing is reduced, so "2/2" stays.
    return fraction == QLatin1String("1/1") ? QStringLiteral("1") : fraction;
  }
  return first->GetCaption();
}

QString TTableData::GetJson() const {
  QString rows;
  auto* self = const_cast<TTableData*>(this);
  const int count = self->GetRowCount();
  for (int i = 0; i < count; ++i) {
    TTableRowDstAbs* row = self->GetRow(i);
    const QString json = row ? row->GetJsonWithBefore(false, false) : QString();
    // Skipped before the comma is added, so rows giving {a}, nothing and {b} make [{a},{b}].
    if (json.isEmpty()) continue;
    if (!rows.isEmpty()) rows += QLatin1Char(',');
    rows += json;
  }
  return rows.isEmpty() ? QString() : QLatin1Char('[') + rows + QLatin1Char(']');
}

// A table whose rows all write nothing counts as empty although GetRowCount is above zero. Each
// call builds the whole JSON.
bool TTableData::IsEmpty() const { return GetJson().isEmpty(); }

void TTableData::MeasureWidth(IValueCanvas* canvas, int& width, TDataTextType textType) {
  TTableDomainDst::MeasureWidth(canvas, width, textType);
  // Replaces whatever the base measured, so the rows have no say in the width.
  width = 50;
}

void TTableData::Clear() {
  TTableDomainDst::Clear();
  // With three rows, the second and third go inside the update bracket and the first goes after
  // EndUpdate.
  if (GetRowCount() > 1) {
    BeginUpdate();
    try {
      while (GetRowCount() > 1) RemoveRow(GetRow(1), true);
    } catch (...) {
      // Closes the bracket before the error travels on, or the table would stay in its updating
      // state.
      EndUpdate();
      throw;
    }
    EndUpdate();
  }
  if (GetRowCount() > 0) RemoveRow(GetRow(0), true);
}

void TTableData::AssignValue(TJsonValue* source, TDataDefinition*) {
  TAssignGuard guard(GetView());
  // Runs before the source is read, so a null source just empties the value, and the source must
  // not be this value itself.
  Clear();
  if (!source) return;
  if (auto* value = dynamic_cast<TDataDstAbs*>(source))
    if (TCacheLayoutTableAbs* cache = value->GetLayoutCache()) SetLayoutCache(cache);
  if (auto* table = dynamic_cast<TTableData*>(source)) {
    // Both caches are handed over before the first row is added; a source without one leaves this
    // value's cache in place.
    if (TCacheLayoutTableAbs* cache = table->GetTableLayoutCache()) SetTableLayoutCache(cache);
    const int count = table->GetRowCount();
    for (int i = 0; i < count; ++i) AddRowFromJson(table->GetRow(i));
    return;
  }
  const int count = source->Count();
  for (int i = 0; i < count; ++i) AddRowFromJson(source->GetItem(i));
}

void TTableData::AssignFrom(TJsonValue* source, TDataDefinition* definition,
                            const QString& scriptName) {
  AssignValue(source, definition);
  if (GetRowCount() == 0) return;
  // The value's own cache wins over the table's.
  TCacheLayoutTableAbs* cache = GetLayoutCache() ? GetLayoutCache() : GetTableLayoutCache();
  if (auto* layoutCache = dynamic_cast<TCacheLayoutTable*>(cache))
    TCacheLayoutTable::FillValueDisplayString(this, layoutCache);
  ITableValueView* view = GetView();
  TDataDefinition* own = GetDefinition();
  // The shift is done in 64 bits because a 32-bit int cannot be shifted by 32. Row 0 exists here,
  // since an empty table has already returned.
  if (view && !view->ShowsGrid() && own && own->TableDomainId == (qint64(2) << 32) + 66)
    view->ApplyRowToFirstEdit(GetRow(0), scriptName);
}

void TTableData::AfterAssign() {
  TTableDomainDst::AfterAssign();
  const quint8 kind = GetRowCountKind();
  // Kinds 2, 3, 4 and 5 go on to get a row; 1 and anything above 5 do not.
  if (kind < 2 || kind > 5) return;
  if (std::unique_ptr<TTableRowDstAbs> row = CreateNewRow()) AddRow(std::move(row), 2);
}

// Zero means "not set" at each level: own 0, layout 3 and definition 2 give 3.
quint8 TTableData::GetRowCountKind() {
  if (const quint8 own = TTableDomainDst::GetRowCountKind()) return own;
  if (ITableValueView* view = GetView())
    if (const quint8 layout = view->GetLayoutRowCountKind()) return layout;
  TDataDefinition* definition = GetDefinition();
  return definition && definition->RowCountKind != 0 ? definition->RowCountKind : 1;
}

bool TTableData::IsShownInGrid() {
  ITableValueView* view = GetView();
  return view && view->ShowsGrid();
}
