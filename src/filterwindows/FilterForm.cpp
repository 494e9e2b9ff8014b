/*
 * Shows a filter's conditions as an editable form, optionally with report settings (grouping,
 * sums, pivot), and hands the outcome to the resolver. AfterConstruction makes the panels and
 * selects, then Prepare, which needs the edit buffer, builds the layout, restores the grain and
 * grouping order and sizes the window. Fields, check boxes and selects edit shared data values, so
 * code that changes values from outside must refresh the controls afterwards. Confirming
 * validates, may count the rows first, and then stores the grouping order in the resolver. Saving
 * settings and counting rows work on a scratch resolver, so the real one keeps its filters
 * meanwhile. A saved set chosen in the select travels back through the resolver into the same
 * values.
 */
#include "filterwindows/FilterForm.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QListWidget>
#include <algorithm>
#include <cmath>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableRow.h"
#include "datamodel/UserConfig.h"
#include "datamodel/WorkContext.h"
#include "drawing/Colors.h"
#include "editing/EditBuffer.h"
#include "filters/CompoundConditions.h"
#include "filters/FilterResolver.h"
#include "filters/ValueConditions.h"
#include "forms/ActionButtons.h"
#include "forms/ChoiceComponents.h"
#include "forms/DateComponents.h"
#include "forms/LayoutEdit.h"
#include "foundation/GlobalState.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/TextVariables.h"
#include "foundation/libMessages.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PKeys.h"
#include "platformwidgets/PStdControls.h"
#include "serverlink/Answers.h"
#include "serverlink/Links.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"
#include "ui/UITheme.h"

namespace {

// These prefixes tie a check box to its condition: the box's field is named prefix + condition
// field name. BuildConditionLayoutRows looks boxes up this way, FirstBoxOf finds a column by its
// prefix, and RebuildGroupingOrder cuts the prefix off to get back to the condition, so the names
// of the boxes' values must follow the same rule.
const QString kGroupBy = QStringLiteral("_grb_");
const QString kSumPosition = QStringLiteral("_sum_pos_");
const QString kPivot = QStringLiteral("_pivot_");
// The check box draws its 11 px box from x 3.
constexpr int kBoxMiddle = 3 + 11 / 2;
const QString kUserCondition = QStringLiteral("_user_cond_");
constexpr TColor kWhite = 0xFFFFFF;
// Resizing and RebuildGroupingOrder both add this strip to the height of the grouping panel; their
// two height formulas have to stay equal, or the window would grow by a different amount than the
// panel takes.
constexpr int kCaptionStripHeight = 20;

// The dictionary's text of the token; the default while there is none.
QString Expanded(const QString& token, const QString& fallback) {
  ITextVariables* variables = InstalledService<ITextVariables>();
  const QString text = variables ? variables->Expand(token) : QString();
  // A text that still holds "<?" was not resolved, so it counts as missing just like an empty one
  // and the fallback is used.
  return text.isEmpty() || text.contains(QLatin1String("<?")) ? fallback : text;
}

// Any link of the chain component, value, definition may be null; the result is then empty, which
// starts with none of the prefixes, so callers pass over such a component.
QString NameOf(TEditComponentAbs* component) {
  TDataDstAbs* value = component ? component->GetValue() : nullptr;
  TDataDefinition* definition = value ? value->GetDefinition() : nullptr;
  return definition ? definition->Name : QString();
}

// A null or empty value counts as unchecked, so a box nobody has touched does not put its field on
// the grouping list.
bool IsChecked(TDataDstAbs* value) { return value && !value->IsEmpty() && value->GetBoolean(); }

// The window whose rows are counted, as the work context of the count reads it: its option and
// the conditions the form holds.
class TCountWindow : public IContextWindow {
public:
  // The conditions are borrowed, not owned: they have to outlive the window and any context that
  // reads it. The name stays empty when there is no descriptor or the option is unknown.
  TCountWindow(qint64 optionId, ICondition* conditions, const QString& pivot)
      : FOptionId(optionId), FConditions(conditions), FPivot(pivot) {
    TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
    if (TSysOptionDst* option = descriptor ? descriptor->GetSysOption(optionId) : nullptr)
      FName = option->GetOptionName();
  }
  QString OptionName() override { return FName; }
  qint64 OptionId() override { return FOptionId; }
  bool HasDataModel() override { return false; }
  QString ActRowJson() override { return QString(); }
  quint8 ActionUseType() override { return 0; }
  bool HasActionColumn() override { return false; }
  QString ActionColumnName() override { return QString(); }
  QString ActionColumnTitle() override { return QString(); }
  bool HasSelection() override { return false; }
  QString SelectedRowsJson(bool) override { return QString(); }
  bool ShowsDetailData() override { return false; }
  IContextWindow* ConditionWindow() override { return nullptr; }
  // No conditions give an empty string rather than an empty JSON object.
  QString FilterConditionJson() override {
    if (!FConditions || FConditions->IsEmpty()) return QString();
    std::unique_ptr<TJsonValue> json = FConditions->CreateJson();
    return json ? json->GetJson() : QString();
  }
  QString FilterConditionText() override {
    return FConditions ? FConditions->GetKeyedJsonText() : QString();
  }
  QString MasterListenerConditionJson() override { return QString(); }
  QString MasterListenerConditionText() override { return QString(); }
  QString MasterRelationConditionJson() override { return QString(); }
  QString MasterConditionText() override { return QString(); }
  QString ColumnIdText() override { return QString(); }
  QString PivotJson() override { return FPivot; }
  QString FirstComponentJson() override { return QString(); }
  QString SecondComponentJson() override { return QString(); }
  IContextWindow* ParentWindow() override { return nullptr; }
  bool HasOpenEditBuffer() override { return false; }
  QString EditedDataJson() override { return QString(); }
  qint64 EditedRowId() override { return 0; }
  QString EditedOptionName() override { return QString(); }
  QList<IContextWindow*> LayoutWindows() override { return {}; }
  QString ShowActionDataJson() override { return QString(); }

private:
  qint64 FOptionId;
  ICondition* FConditions;
  QString FPivot;
  QString FName;
};

// The "pivot" member's object of the resolver; empty without pivot settings.
QString PivotObjectText(TFilterResolver* resolver) {
  // The grain and the date column go in as a pair, and only when the resolver has a pivot date
  // column; otherwise the object holds just the value column. Callers take the grain from the
  // select with TakeGrain beforehand if the form's current choice is to count.
  if (!resolver || !resolver->HasPivotSettings()) return QString();
  auto pivot = PMake<TJsonValue>();
  pivot->SetKind(TJsonKind::jkObject);
  pivot->SetChildString(QStringLiteral("value_column_name"), QStringLiteral("net_value"));
  if (resolver->HasPivotDateColumn()) {
    pivot->SetChildString(QStringLiteral("grain_type"), resolver->GrainTypeText);
    pivot->SetChildString(QStringLiteral("pivot_date_column_name"),
                          resolver->GetFilterConditionRow()->GetPivotDateColumnName());
  }
  return pivot->GetJson();
}

}  // namespace

// --- the saved-settings select -------------------------------------------------------------------

TSelectEditDstOutside::TSelectEditDstOutside(TDataDefinition* definition, TFilterFormEdit* form,
                                             TFilterResolver* resolver)
    : TSelectEditDst(definition), FForm(form), FResolver(resolver) {}

// The base class takes the row first, then its saved settings are poured into the form. A null
// row, that is a cleared selection, leaves the form's values as they are.
void TSelectEditDstOutside::SetSelectedRow(TTableRowDstAbs* row) {
  TSelectEditDst::SetSelectedRow(row);
  if (row) SetChosenRow(row);
}

void TSelectEditDstOutside::SetChosenRow(TJsonValue* row) {
  if (!row) return;
  // The name is shown before anything is checked, so it appears even when the row has no usable
  // value or the form has no buffer yet.
  ShowText(row->GetChildString(QStringLiteral("name")));
  // The value may come as an object or as its text.
  auto parsed = PMake<TJsonValue>();
  TJsonValue* saved = row->FindChild(QStringLiteral("value"));
  // When the value is text, saved is redirected to the locally parsed object. That object dies at
  // the end of this method, so anything meant to last has to be copied out of it.
  if (saved && saved->GetKind() != TJsonKind::jkObject) {
    TJsonParser::Parse(saved->GetString(), parsed.get());
    saved = parsed.get();
  }
  if (!saved || !FForm->EditBuffer) return;
  TDataEditMap* values = FForm->EditBuffer->GetValues();
  if (FResolver) {
    FResolver->SetKeptFilters(saved->FindChild(QStringLiteral("filters")));
    // Clearing has to come before applying: the other way round it would work on the values just
    // restored, and without it a field absent from the chosen set could keep what the previous set
    // put there.
    FResolver->ClearSavedValues(FForm->Definitions, values);
    FResolver->ApplySavedFilters(FForm->Definitions, values);
  }
  if (FResolver && FResolver->HasPivotSettings()) {
    if (TJsonValue* pivot = saved->FindChild(QStringLiteral("pivot"))) {
      if (TJsonValue* grain = pivot->FindChild(QStringLiteral("grain_type"))) {
        FResolver->GrainTypeText = grain->GetString();
        if (TSelectConstList* select = FForm->GrainSelect())
          if (TDataDstAbs* value = select->GetValue()) value->SetText(FResolver->GrainTypeText);
      }
    }
    if (TJsonValue* order = saved->FindChild(QStringLiteral("order_of_grouping"));
        order && FForm->GroupingList()) {
      // The clone gives the resolver its own copy, because the original belongs to the row or to
      // the local parsed object.
      FResolver->SetOrderOfGrouping(order->Clone());
      // The list is emptied so that it is rebuilt purely from the boxes and the saved positions.
      // The rebuild reads the boxes' values, not their controls, so it must run after the saved
      // filters were applied but need not wait for the refresh below.
      FForm->GroupingList()->clear();
      FForm->RebuildGroupingOrder(true);
    }
  }
  // Everything above changed only values; this brings the visible controls in line with them in
  // one go.
  FForm->EditBuffer->UpdateComponentsFromValues();
}

// --- the form ------------------------------------------------------------------------------------

TFilterFormEdit::TFilterFormEdit(TPComponent* owner, TFilterResolver* resolver)
    : TBasicFormEdit(owner), FResolver(resolver) {
  if (!resolver) return;
  TSysFilterCondData* row = resolver->GetFilterConditionRow();
  FReportSettings = resolver->HasReportSettings();
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  // Saving needs a condition row that allows it and a descriptor that knows the saved-settings
  // option. The flag governs both the select of saved sets and the save button, so the two appear
  // or stay away together.
  FCanSave = row && row->CanSaveSet() && descriptor &&
             descriptor->GetSysOption(TReportConditionConfig::GetSavedSettingsOptionId());
  FPivot = resolver->HasPivotSettings();
  FPivotDate = resolver->HasPivotDateColumn();
}

TFilterFormEdit::~TFilterFormEdit() {
  // The components let go of their values before the layout, the selects and the buffer go.
  if (EditBuffer) EditBuffer->ReleaseComponents();
  // The selects point at values owned through FSelectValues, so they must drop them before that
  // list is cleared below.
  for (TSelectEditDst* select : FSelects) select->SetValue(nullptr);
  FLayout.reset();
  Layout = nullptr;
  // Only the list this form made in BuildLayout is taken back; a definition list the buffer
  // already had is left in place.
  if (EditBuffer && EditBuffer->Definitions == FDefinitionList.get())
    EditBuffer->Definitions = nullptr;
  // The handler captures this form, so it must not stay on a buffer that could still report
  // changes after the form is gone.
  if (EditBuffer) EditBuffer->OnValueChanged = nullptr;
  // Values are released before the definitions that created them and that they refer to.
  FSelectPlaceables.clear();
  FSelectValues.clear();
  FSelectDefinitions.clear();
}

void TFilterFormEdit::AfterConstruction() {
  TBasicFormEdit::AfterConstruction();
  QWidget* client = GetClientPanel();
  FLayoutHost = PNew<TPPanel>(nullptr);
  FLayoutHost->setParent(client);
  if (FReportSettings) {
    FGroupingPanel = PNew<TPPanel>(nullptr);
    FGroupingPanel->setParent(client);
    FillWithColor(FGroupingPanel, kWhite);
    FGroupingPanel->hide();
    FGroupingCaption = PNew<TPPanel>(nullptr);
    FGroupingCaption->setParent(FGroupingPanel);
    auto* caption = PNew<TPLabel>(nullptr);
    caption->setParent(FGroupingCaption);
    caption->setText(QStringLiteral("Kolejność grupowania/sortowania"));
    caption->move(4, 2);
    caption->adjustSize();
    FGroupingList = PNew<TPListBox>(nullptr);
    FGroupingList->setParent(FGroupingPanel);
    FGroupingList->setAccessibleName(QStringLiteral("Kolejność grupowania/sortowania"));
    FGroupingList->viewport()->installEventFilter(this);
    // Qt's own drag and drop is off because eventFilter does the moving itself from the presses
    // and releases on the viewport.
    FGroupingList->setDragDropMode(QAbstractItemView::NoDragDrop);
  }
  // Each feature that puts something in the top panel is listed here, since the code below uses
  // FTopPanel without testing it. A plain filter form has no top panel, and its layout starts at
  // 0.
  if (FReportSettings || FCanSave || FPivot || FPivotDate) {
    FTopPanel = PNew<TPPanel>(nullptr);
    FTopPanel->setParent(client);
    FillWithColor(FTopPanel, kWhite);
    // The starting height matters: AddSelect puts a select 4 px above the panel's current foot, so
    // the first one lands at 12 - 4 = 8.
    FTopPanel->resize(FTopPanel->width(), 12);
  }
  if (FCanSave) {
    auto definition = PMake<TDataDefinition>();
    definition->Name = QStringLiteral("saved_settings");
    definition->SetTitle(QStringLiteral("Zapisane ustawienia"));
    definition->Description = QStringLiteral(
        "Zapisane ustawienia za pomocą przycisku \"Zapisz ustawienia\", pozwalają "
        "na szybkie wybranie wcześniej zapisanych parametrów.");
    definition->Domain = FindFieldDomain(QStringLiteral("3"));
    definition->LookupActionId = TSelectEditDst::SavedSettingsActionId;
    definition->RelatedOptionId = TReportConditionConfig::GetSavedSettingsOptionId();
    // The raw pointer is taken before the definition is moved into AddSelect; moving the owner
    // does not move the object, so the select's pointer stays valid as long as the form keeps the
    // definition.
    TDataDefinition* kept = definition.get();
    FSavedSettings = PNew<TSelectEditDstOutside>(kept, this, FResolver);
    AddSelect(FSavedSettings, std::move(definition));
    // The panel takes two such selects' room.
    FTopPanel->resize(FTopPanel->width(), 2 * FSavedSettings->Height() + 4);
  }
  if (FPivotDate) {
    auto definition = PMake<TDataDefinition>();
    definition->Name = QStringLiteral("id_date_time_grain_type");
    definition->SetTitle(QStringLiteral("Przedział czasowy"));
    definition->Description = QStringLiteral(
        "Określenie przedziału czasowego pozwala na uzyskanie tabeli przestawnej "
        "z kolumnami zgodnymi z wybranym przedziałem czasowym.");
    definition->Domain = FindFieldDomain(QStringLiteral("9"));
    definition->ConstListId = 27;
    TDataDefinition* kept = definition.get();
    FGrainSelect = PNew<TSelectConstList>(kept);
    AddSelect(FGrainSelect, std::move(definition));
    // The panel grows after the select is placed, so that a following one would land below it.
    // With selects 24 px high, the saved-settings select sits at 8 and the panel becomes 2 * 24 +
    // 4 = 52; this select then sits at 48 and the panel becomes 52 + 24 + 4 = 80.
    FTopPanel->resize(FTopPanel->width(), FTopPanel->height() + FGrainSelect->Height() + 4);
  }
  if (FReportSettings) {
    TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
    // The labels are made without a final place or width: BuildConditionLayoutRows fits them to
    // their columns and PlaceTopPanelControls moves them, possibly out of the top panel into the
    // layout.
    const auto label = [this](const QString& text) {
      auto* made = PNew<TPLabel>(nullptr);
      made->setParent(FTopPanel);
      made->setText(text);
      made->setWordWrap(true);
      made->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
      return made;
    };
    FGroupLabel = label(QStringLiteral("Grupuj"));
    FGroupLabel->setStyleSheet(
        QStringLiteral("color: %1").arg(ColorToQColor(theme->GetCaptionColor()).name()));
    FGroupLabel->adjustSize();
    FSumsLabel = label(QStringLiteral("Wstaw wiersze z sumami"));
    if (FPivot) FPivotLabel = label(QStringLiteral("Użyj kolumny do tabeli przestawnej"));
  }
  const QString caption = FReportSettings ? Expanded(QStringLiteral("<?$text.report_settings?>"),
                                                     QStringLiteral("Ustawienia raportu"))
                                          : Expanded(QStringLiteral("<?$text.filter_settings?>"),
                                                     QStringLiteral("Ustawienia filtru"));
  setWindowTitle(caption);
  SetTitle(caption);
}

// Takes over the definition and keeps the value made from it, as the select works with plain
// pointers to both. The caller has to enlarge the top panel afterwards, because the position is
// derived from the panel's height at the time of the call.
void TFilterFormEdit::AddSelect(TSelectEditDst* select,
                                std::unique_ptr<TDataDefinition> definition) {
  FSelectPlaceables.emplace_back(select->GetPlaceable());
  TDataDstAbs* value = definition->CreateValue();
  FSelectValues.emplace_back(value);
  FSelectDefinitions.push_back(std::move(definition));
  select->SetParent(FTopPanel);
  select->SetCaptionAbove(false);
  select->SetTop(FTopPanel->height() - 4);
  select->SetLeft(10);
  select->SetValue(value);
  FSelects.append(select);
}

void TFilterFormEdit::FillButtonBar(TControlsLayout& layout) {
  FConfirm = PNew<TPConfirmButton>(nullptr);
  FConfirm->setParent(ButtonBar());
  FConfirm->SetCaption(Expanded(QStringLiteral("<?$text.filter?>"), QStringLiteral("Filtruj")));
  // The button itself sets no result: ConfirmClick decides whether the form may close.
  FConfirm->OnClick = [this](TPObject*) { ConfirmClick(); };
  AddKeyListener(FConfirm->GetShortcutListener());
  layout.AddControlEx(FConfirm, 3, 1, 0, 2, 0, 0);
  FCancel = PNew<TPCancelButton>(nullptr);
  FCancel->setParent(ButtonBar());
  FCancel->SetCaption(QStringLiteral("Anuluj"));
  // The cancel button ends with Discard while Escape in DispatchKey ends with Cancel, so a caller
  // can tell them apart; code that means "not confirmed" should test for Ok.
  FCancel->OnClick = [this](TPObject*) { SetModalResult(ModalCode(TModalResult::Discard)); };
  layout.AddControlEx(FCancel, 1, 1, 3, 2, 0, 0);
  if (!FCanSave) return;
  FSave = PNew<TPConfirmButton>(nullptr);
  FSave->setParent(ButtonBar());
  FSave->SetCaption(QStringLiteral("Zapisz filtr"));
  FSave->OnClick = [this](TPObject*) { SaveSettingsClick(); };
  layout.AddControlEx(FSave, 1, 1, 3, 2, 0, 0);
}

bool TFilterFormEdit::DispatchKey(Word& key, TShiftState shift) {
  // The base class sees the key first and gets it by reference, so the Escape test below works on
  // whatever the base left in it. The base's own result is not passed on.
  TBasicFormEdit::DispatchKey(key, shift);
  if (key != VK_ESCAPE) return false;
  SetModalResult(ModalCode(TModalResult::Cancel));
  return true;
}

void TFilterFormEdit::ApplyThemeOverride(TFormEditThemeOverride* theme) {
  TBasicFormEdit::ApplyThemeOverride(theme);
  if (!theme) return;
  // An empty caption in the theme means no override, so the caption set in FillButtonBar remains.
  // The button may be missing if the bar has not been filled.
  if (FConfirm && !theme->ConfirmCaption.isEmpty()) FConfirm->SetCaption(theme->ConfirmCaption);
  if (FCancel && !theme->CancelCaption.isEmpty()) FCancel->SetCaption(theme->CancelCaption);
}

void TFilterFormEdit::Prepare() {
  // The form hears of every change the user makes (the grouping boxes among them).
  if (EditBuffer) EditBuffer->MarkEditing(true);
  // The handler reacts only to the grouping boxes; other fields do not affect the grouping list.
  // It works on the layout, but RebuildGroupingOrder returns at once while there is none, so it
  // can be set before BuildLayout.
  if (EditBuffer)
    EditBuffer->OnValueChanged = [this](TDataDstAbs* value) {
      TDataDefinition* definition = value ? value->GetDefinition() : nullptr;
      if (definition && definition->Name.startsWith(kGroupBy)) GroupingFlagChanged();
    };
  BuildLayout();
  if (FTopPanel && FSavedSettings && FResolver) {
    FSavedSettings->ConditionId =
        FResolver->GetFilterConditionRow() ? FResolver->GetFilterConditionRow()->GetRowId() : 0;
    FSavedSettings->ViewId = FResolver->GetViewId();
  }
  // The select starts from the grain the resolver already holds; with none there, it keeps its own
  // value.
  if (FPivot && FGrainSelect && FResolver && !FResolver->GrainTypeText.isEmpty())
    if (TDataDstAbs* value = FGrainSelect->GetValue()) value->SetText(FResolver->GrainTypeText);
  // The size covers the top panel and the layout, without the grouping list. RebuildGroupingOrder
  // comes next because it enlarges the form by the list's height, counting a hidden panel as 0;
  // setting the size after it would lose that room.
  SetContentSize(FLayout->RequiredWidth,
                 (FTopPanel ? FTopPanel->height() : 0) + FLayout->RequiredHeight);
  if (FGroupingPanel) RebuildGroupingOrder(true);
  Resizing();
}

// Describes the report form as layout data: one sheet, one row per condition, the field in column
// 1 and its grouping, sum and pivot boxes in columns 2 to 4. FForm has to stay alive with the
// layout, which gets a plain pointer to it.
void TFilterFormEdit::BuildConditionLayoutRows() {
  FForm = PMake<TSysFormEditDst>();
  TJsonParser::Parse(QStringLiteral(R"({"min_width":430})"), FForm.get());
  auto* sheet = PNew<TTabsheetLayoutData>();
  sheet->SetKey(QStringLiteral("1"));
  sheet->Name = QStringLiteral("filter");
  sheet->Title = QStringLiteral("Dane filtra");
  FForm->AddArrayChild(QStringLiteral("tabsheets"))->AddChild(sheet);
  TJsonValue* columns = sheet->AddArrayChild(QStringLiteral("layout_columns"));
  const auto column = [columns](int stretch, int stableWidth) {
    auto* made = PNew<TColumnsLayoutData>();
    made->SetKey(QString::number(columns->Count() + 1));
    made->Stretch = stretch;
    made->StableWidth = stableWidth;
    columns->AddChild(made);
  };
  column(25, 0);
  column(0, 55);
  column(0, 70);
  // The sum is 150, or 220 with the pivot column, and BuildLayout adds it to the form's width. The
  // 55 and 70 px widths are repeated in PlaceTopPanelControls, so a changed column has to be
  // changed there too.
  FExtraWidth = 25 + 55 + 70;
  if (FPivot) {
    column(0, 70);
    FExtraWidth += 70;
  }
  TJsonValue* components = sheet->AddArrayChild(QStringLiteral("components"));
  const auto place = [components](const QString& name, int x, int y, bool companion) {
    auto* row = PNew<TComponentLayoutData>();
    row->SetKey(QString::number(components->Count() + 1));
    row->WindowComponent = TWindowComponentKind::wcField;
    row->Name = name;
    row->X = x;
    row->Y = y;
    // The companions' captions are the column labels.
    if (companion) row->HideTitle = true;
    components->AddChild(row);
  };
  int y = 0;
  for (TConditionData* definition : Definitions) {
    const QString name = TDataResolver::GetConditionFieldName(definition);
    // A condition without a value in the buffer takes no row, because y is raised only after this
    // test. Of three conditions with the second one missing, the others get rows 1 and 2 with no
    // gap.
    if (name.isEmpty() || !EditBuffer->GetValueByName(name)) continue;
    ++y;
    place(name, 1, y, false);
    if (EditBuffer->GetValueByName(kGroupBy + name)) place(kGroupBy + name, 2, y, true);
    if (EditBuffer->GetValueByName(kSumPosition + name)) place(kSumPosition + name, 3, y, true);
    if (FPivot && EditBuffer->GetValueByName(kPivot + name)) place(kPivot + name, 4, y, true);
  }
  // The labels over the check-box columns.
  const auto fit = [](TPLabel* label, int width) {
    // The width is fixed first, as the height of a wrapped text depends on it; the height is then
    // cut at 130 so that a long caption cannot swell the top panel.
    if (!label) return;
    label->setFixedWidth(width);
    label->setMaximumHeight(130);
    label->adjustSize();
    label->setFixedHeight(std::min(130, label->heightForWidth(width)));
  };
  fit(FSumsLabel, 70 - 11);
  fit(FPivotLabel, 70 + 5);
  // The top panel must hold the tallest label: one of 60 px raises it to at least 65, and the
  // label's top is then 65 - 60 - 3 = 2. The panel only grows here, so room already taken by the
  // selects is kept.
  int tallest = FGroupLabel ? FGroupLabel->height() : 0;
  if (FSumsLabel) tallest = std::max(tallest, FSumsLabel->height());
  if (FPivotLabel) tallest = std::max(tallest, FPivotLabel->height());
  if (FTopPanel && FTopPanel->height() < tallest + 5)
    FTopPanel->resize(FTopPanel->width(), tallest + 5);
  for (TPLabel* label : {FGroupLabel.data(), FSumsLabel.data(), FPivotLabel.data()})
    if (label) label->move(label->x(), FTopPanel->height() - label->height() - 3);
}

void TFilterFormEdit::BuildLayout() {
  FLayout = std::make_unique<TLayoutEdit>();
  Layout = FLayout.get();
  FLayout->SetDataEditManager(EditBuffer);
  FLayout->HostPanel = FLayoutHost;
  FLayout->SetWindow(this);
  const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size()
                                                        : QSize(1600, 1000);
  FLayout->SetAvailableSize(screen.width() - 200, screen.height() - 250);
  if (EditBuffer) {
    // Only what the form shows is published (the user conditions are read, never edited here),
    // in the buffer's order, which the default layout follows.
    const bool listed = EditBuffer->Definitions != nullptr;
    // Made only when the buffer brings no list of its own. The form owns it and the buffer merely
    // points to it, which is why the destructor resets that pointer.
    if (!listed) FDefinitionList = std::make_unique<TDataDefinitionList>();
    for (int i = 0; i < EditBuffer->GetValues()->Count(); ++i) {
      TDataDstAbs* value = EditBuffer->GetValues()->GetValue(i);
      TDataDefinition* definition = value->GetDefinition();
      if (!definition || definition->Name.startsWith(kUserCondition)) continue;
      // The test keeps a value from being published twice. Publishing also decides what
      // BuildCondition sees, so the skipped user conditions do not enter its result, while
      // CountRows passes all the buffer's values.
      if (!EditBuffer->GetPublished()->Contains(value)) EditBuffer->GetPublished()->Add(value);
      if (!listed) FDefinitionList->AddDefinition(definition->CopyTo());
    }
    if (!listed) EditBuffer->Definitions = FDefinitionList.get();
  }
  if (FReportSettings) {
    BuildConditionLayoutRows();
    FLayout->SetEditForm(FForm.get());
    FLayout->EnsureWidth(430);
  }
  FLayout->Build();
  // A date range has no control until the date-period panel is installed: its caption alone
  // would lie over the next row's.
  for (int i = 0; i < FLayout->EditComponents.Count(); ++i)
    if (auto* range = dynamic_cast<TDateEditRangeComponent*>(FLayout->EditComponents.GetItem(i)))
      if (!range->MainControl()) range->SetCaptionVisible(false);
  // The order of these steps lines up the captions of the top panel with those of the fields: the
  // layout first learns the widths the selects need, then applies the widest to its fields, and
  // the selects take that common width back.
  for (TSelectEditDst* select : FSelects) FLayout->EnsureLabelWidth(select->GetBoldCaptionWidth());
  FLayout->ApplyLabelWidth();
  const int captionWidth = FLayout->CommonCaptionWidth();
  for (TSelectEditDst* select : FSelects) select->SetCaptionWidth(captionWidth);
  FLaidOutComponents = FLayout->EditComponents.Count();
  // With a 120 px caption and no pivot column this asks for 120 + 320 + 150 = 590, and the
  // layout's own need wins if it is larger. A save button widens the form further, to 3.2 times
  // its width, so a 200 px button needs 640.
  int width = std::max(FLayout->RequiredWidth, captionWidth + 320 + FExtraWidth);
  if (FSave) width = std::max(width, int(std::lround(3.2 * FSave->width())));
  FLayout->RequiredWidth = width;
  PlaceTopPanelControls();
}

void TFilterFormEdit::PlaceTopPanelControls() {
  if (!FLayout) return;
  TEditComponentAbs* first =
      FLayout->EditComponents.Count() > 0 ? FLayout->EditComponents.GetItem(0) : nullptr;
  for (TSelectEditDst* select : FSelects) {
    if (!first) {
      select->SetVisible(false);
      continue;
    }
    // The selects copy the first field's size so that they look like part of the same column;
    // without any field there is nothing to copy and they are hidden.
    select->GetPlaceable()->SetBounds(10, select->Top(), first->Width(), first->Height());
  }
  if (!FGroupLabel || !first) return;
  // Each caption stands over the boxes of its column: centred on the first box laid out there,
  // wherever the layout put it, and right above it, also when rows without boxes come first
  // (a date range): then it stands in the layout over those rows' empty columns. Without a box,
  // over the column as the layout defines it, at the top panel's foot.
  const int start = first->Left() + first->Width() + 25 - 10;
  // Used to recognise the sheet: the widget that contains this control as well as the box is the
  // one in which captions and fields can be compared.
  QWidget* firstControl = first->MainControl();
  // Places one caption in up to three steps: over its first box inside the sheet, moved clear of
  // other widgets there, and in the top panel if the sheet has no room. All coordinates go through
  // global positions because the box, the sheet and the top panel each have their own origin.
  const auto centre = [this, firstControl](TPLabel* label, const QString& prefix, int left,
                                           int width) {
    if (!label) return;
    const int foot = FTopPanel->height() - label->height() - 3;
    TCheckBoxDst* box = FirstBoxOf(prefix);
    if (!box) {
      if (label->parentWidget() != FTopPanel) label->setParent(FTopPanel);
      label->move(left + (width - label->width()) / 2, foot);
      label->setVisible(true);
      return;
    }
    // The sheet that holds the fields and the boxes.
    QWidget* sheet = box->parentWidget();
    // The box's direct parent may hold only the box, so the search climbs until the first field's
    // control is inside too. If no such ancestor exists, sheet ends null and the caption goes to
    // the top panel.
    while (sheet && firstControl && !sheet->isAncestorOf(firstControl))
      sheet = sheet->parentWidget();
    // A box at y 30 with a 20 px label gives 30 - 20 - 3 = 7 and the caption fits in the sheet; a
    // box at y 5 gives -18, and the top panel is used.
    const int above =
        sheet ? sheet->mapFromGlobal(box->mapToGlobal(QPoint(0, 0))).y() - label->height() - 3 : -1;
    QWidget* parent = sheet && above >= 0 ? sheet : static_cast<QWidget*>(FTopPanel);
    const QPoint middle = parent->mapFromGlobal(box->mapToGlobal(QPoint(kBoxMiddle, 0)));
    QRect place(middle.x() - label->width() / 2, parent == sheet ? above : foot, label->width(),
                label->height());
    // Rows without boxes may reach a little into the box column (a field's hint picture): the
    // caption keeps clear of them, still over its box.
    const int boxMiddle = middle.x();
    // One move can bring the caption over a widget already checked, so the pass repeats until
    // nothing moves. The caption goes only right or up, and right only past widgets that end
    // before the box's middle, so the loop ends, at the latest when the caption leaves the sheet's
    // top.
    for (bool moved = parent == sheet; moved && place.top() >= 0;) {
      moved = false;
      for (QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == label || !other->isVisibleTo(parent) || !other->geometry().intersects(place))
          continue;
        // A widget that ends left of the box's middle is passed on its right: with the middle at
        // 300 and the widget's right edge at 290, the caption starts at 291 and still covers the
        // box. One reaching further cannot be passed that way, so the caption rises above it.
        if (other->geometry().right() < boxMiddle - 1)
          place.moveLeft(other->geometry().right() + 1);
        else
          place.moveBottom(other->geometry().top() - 1);
        moved = true;
      }
    }
    // Pushed out of the sheet, the caption returns to the foot of the top panel, and its x is
    // worked out anew in that panel's coordinates.
    if (place.top() < 0) {
      parent = FTopPanel;
      place.moveTopLeft(
          QPoint(FTopPanel->mapFromGlobal(box->mapToGlobal(QPoint(kBoxMiddle, 0))).x() -
                     label->width() / 2,
                 foot));
    }
    // Reparenting comes before the move, since positions are relative to the parent, and Qt hides
    // a widget whose parent changes, so it has to be made visible again below. Raising it keeps
    // sibling widgets from covering it.
    if (label->parentWidget() != parent) label->setParent(parent);
    label->move(place.topLeft());
    label->setVisible(true);
    label->raise();
  };
  // The left edges follow the column widths and serve only columns without a box. A first field at
  // 10 with width 400 gives start 425, so the columns begin at 425, 480 and 550.
  centre(FGroupLabel, kGroupBy, start, 55);
  centre(FSumsLabel, kSumPosition, start + 55, 70);
  centre(FPivotLabel, kPivot, start + 55 + 70, 70);
}

// Goes through the components in layout order, so the first match is the topmost box of its column
// as the rows were added. A component without a check box control is passed over.
TCheckBoxDst* TFilterFormEdit::FirstBoxOf(const QString& prefix) const {
  if (!FLayout || !FTopPanel) return nullptr;
  for (int i = 0; i < FLayout->EditComponents.Count(); ++i) {
    auto* component = dynamic_cast<TBooleanComponent*>(FLayout->EditComponents.GetItem(i));
    TDataDstAbs* value = component ? component->GetValue() : nullptr;
    TDataDefinition* definition = value ? value->GetDefinition() : nullptr;
    if (definition && definition->Name.startsWith(prefix) && component->CheckBox())
      return component->CheckBox();
  }
  return nullptr;
}

void TFilterFormEdit::Resizing() {
  QWidget* client = GetClientPanel();
  // Resize events can arrive before Prepare has built the layout; there is nothing to arrange
  // until then.
  if (!client || !FLayout) return;
  const int top = FTopPanel ? FTopPanel->height() : 0;
  const bool grouping = FGroupingPanel && FGroupingList && FGroupingList->count() > 0;
  int groupingHeight = 0;
  if (grouping) {
    // sizeHintForRow can give a small or negative number, hence the floor of 16. Three rows of 18
    // px make 20 + 54 + 6 = 80.
    const int row = std::max(FGroupingList->sizeHintForRow(0), 16);
    groupingHeight = kCaptionStripHeight + FGroupingList->count() * row + 6;
  }
  if (FTopPanel) FTopPanel->setGeometry(0, 0, client->width(), top);
  if (FGroupingPanel) {
    FGroupingPanel->setVisible(grouping);
    FGroupingPanel->setGeometry(0, client->height() - groupingHeight, client->width(),
                                groupingHeight);
    FGroupingCaption->setGeometry(0, 0, client->width(), kCaptionStripHeight);
    FGroupingList->setGeometry(0, kCaptionStripHeight, client->width(),
                               groupingHeight - kCaptionStripHeight);
  }
  // The layout lies between the top panel and the grouping panel.
  FLayoutHost->setGeometry(0, top, client->width(),
                           std::max(0, client->height() - top - groupingHeight));
  // The captions are placed last because they follow the boxes, whose positions are settled by
  // this resize.
  FLayout->Resize(FLayoutHost->width(), FLayoutHost->height());
  PlaceTopPanelControls();
}

void TFilterFormEdit::resizeEvent(QResizeEvent* event) {
  TBasicFormEdit::resizeEvent(event);
  GuardEventHandler([this] { Resizing(); });
}

bool TFilterFormEdit::eventFilter(QObject* watched, QEvent* event) {
  if (FGroupingList && watched == FGroupingList->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      // The press is only remembered and still reaches the list, so a click selects an item as
      // usual.
      FDragStart = static_cast<QMouseEvent*>(event)->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
      const QPoint drop = static_cast<QMouseEvent*>(event)->position().toPoint();
      QListWidgetItem* from = FGroupingList->itemAt(FDragStart);
      // A release counts as a drag from 4 px on, horizontal and vertical distance added together,
      // so 3 across and 1 down is enough. Shorter movements stay plain clicks, as does a press
      // that hit no item. Only a real drag swallows the release.
      if (from && (drop - FDragStart).manhattanLength() >= 4) {
        QListWidgetItem* to = FGroupingList->itemAt(drop);
        // Below the items: the last place.
        MoveGroupingItem(FGroupingList->row(from),
                         to ? FGroupingList->row(to) : FGroupingList->count() - 1);
        return true;
      }
    }
  }
  return TBasicFormEdit::eventFilter(watched, event);
}

// Both positions must be valid and different, otherwise nothing happens. The target is the item's
// final index: in A, B, C, D, moving 0 to 2 takes A out and inserts it at 2, giving B, C, A, D.
// The item belongs to nobody between takeItem and insertItem, so nothing may return in between.
void TFilterFormEdit::MoveGroupingItem(int from, int to) {
  if (!FGroupingList || from < 0 || from >= FGroupingList->count() || to < 0 ||
      to >= FGroupingList->count() || from == to)
    return;
  QListWidgetItem* item = FGroupingList->takeItem(from);
  FGroupingList->insertItem(to, item);
  FGroupingList->setCurrentRow(to);
}

TEditComponentAbs* TFilterFormEdit::ComponentOf(const QString& name) const {
  return FLayout ? FLayout->EditComponents.FindByFieldName(name) : nullptr;
}

int TFilterFormEdit::GroupingPosition(TEditComponentAbs* component) const {
  // A component without a saved position counts as 0, so it sorts level with the first saved one.
  return FGroupingPositions.value(component, 0);
}

QStringList TFilterFormEdit::GroupingNames() const {
  QStringList names;
  // The item's text is the caption the user sees; the field name lies in the item's data, and that
  // is what saving and lookups go by.
  for (int i = 0; FGroupingList && i < FGroupingList->count(); ++i)
    names << FGroupingList->item(i)->data(Qt::UserRole + 1).toString();
  return names;
}

// Brings the list in line with the grouping boxes: checked fields missing from it are appended,
// unchecked ones removed, and those already there keep their place. With applySaved the saved
// positions are read and the list is sorted by them; without it an order the user made by dragging
// survives a click on a box.
void TFilterFormEdit::RebuildGroupingOrder(bool applySaved) {
  if (!FLayout || !FGroupingList) return;
  TJsonValue* order = applySaved && FResolver ? FResolver->GetOrderOfGrouping() : nullptr;
  for (TEditComponentAbs* box : FLayout->EditComponents.Items()) {
    if (!dynamic_cast<TBooleanComponent*>(box)) continue;
    const QString boxName = NameOf(box);
    if (!boxName.startsWith(kGroupBy)) continue;
    const QString name = boxName.mid(kGroupBy.size());
    TEditComponentAbs* component = ComponentOf(name);
    if (!component) continue;
    const QString caption = component->CaptionText();
    QListWidgetItem* present = nullptr;
    for (int i = 0; i < FGroupingList->count() && !present; ++i)
      if (FGroupingList->item(i)->data(Qt::UserRole + 1).toString() == name)
        present = FGroupingList->item(i);
    if (IsChecked(box->GetValue())) {
      if (applySaved) {
        // A field missing from the saved order gives -1, which leaves any position known earlier
        // untouched.
        TJsonValue* member = order ? order->FindChild(name) : nullptr;
        const int position = member ? member->GetString().toInt() : -1;
        if (position > -1) FGroupingPositions.insert(component, position);
      }
      if (!present) {
        auto* item = new QListWidgetItem(caption);
        item->setData(Qt::UserRole + 1, name);
        FGroupingList->addItem(item);
      }
    } else if (present) {
      // Deleting a QListWidgetItem also removes it from its list, so no separate removal is
      // needed.
      delete present;
    }
  }
  if (applySaved) {
    QList<QListWidgetItem*> items;
    while (FGroupingList->count() > 0) items << FGroupingList->takeItem(0);
    // Saved positions a = 1 and b = 0 give b, a. The sort is stable, so fields with equal
    // positions, such as several without a saved one, stay in layout order when the list was empty
    // before.
    std::stable_sort(items.begin(), items.end(), [this](QListWidgetItem* a, QListWidgetItem* b) {
      return GroupingPosition(ComponentOf(a->data(Qt::UserRole + 1).toString())) <
             GroupingPosition(ComponentOf(b->data(Qt::UserRole + 1).toString()));
    });
    for (QListWidgetItem* item : items) FGroupingList->addItem(item);
  }
  // isHidden tells whether the panel itself was hidden. isVisible would also be false while the
  // form has not been shown, and the panel's height would then be added a second time.
  const int before = FGroupingPanel->isHidden() ? 0 : FGroupingPanel->height();
  const bool shown = FGroupingList->count() > 0;
  const int row = std::max(FGroupingList->sizeHintForRow(0), 16);
  const int after = shown ? kCaptionStripHeight + FGroupingList->count() * row + 6 : 0;
  FGroupingPanel->setVisible(shown);
  FGroupingPanel->resize(FGroupingPanel->width(), after);
  if (before != after) {
    // The form grows and shrinks with the grouping list.
    const int height = this->height() - before + after;
    // The old minimum has to go first, or it would stop the form from shrinking when a box is
    // unchecked. Two first rows of 18 px need 20 + 36 + 6 = 62, so a 400 px form becomes 462, and
    // that becomes the new minimum.
    setMinimumSize(0, 0);
    resize(width(), height);
    setMinimumSize(size());
  }
  Resizing();
}

void TFilterFormEdit::GroupingFlagChanged() { RebuildGroupingOrder(false); }

// Writes each name with its index in the list, so b, a becomes b = 0 and a = 1, the members
// RebuildGroupingOrder reads back. An empty result means there is no order to store.
QString TFilterFormEdit::OrderOfGroupingText() const {
  const QStringList names = GroupingNames();
  if (!FReportSettings || names.isEmpty()) return QString();
  QString members;
  for (int i = 0; i < names.size(); ++i)
    TOrder::AddString(members, names.at(i), QString::number(i));
  return u'{' + members + u'}';
}

// Joins one equality condition per published value; values for which none is made are left out, so
// the result may be an empty condition.
std::unique_ptr<TModelConditionAbs> TFilterFormEdit::BuildCondition() {
  auto condition = PMake<TAndCondition>();
  TDataEditMap* shown = EditBuffer ? EditBuffer->GetPublished() : nullptr;
  for (int i = 0; shown && i < shown->Count(); ++i) {
    TDataDstAbs* value = shown->GetValue(i);
    if (std::unique_ptr<ICondition> made =
            CreateEqualCondition(nullptr, value->GetDefinition(), value, 0))
      condition->Add(std::move(made));
  }
  return condition;
}

int TFilterFormEdit::CountRows() {
  // The resolver's conditions and kept filters stay as they are until the form is confirmed.
  TFilterResolver scratch;
  auto client = PMake<TAndCondition>();
  auto request = PMake<TAndCondition>();
  scratch.BuildConditions(Definitions, EditBuffer->GetValues(), client.get(), request.get());
  EditBuffer->UpdateComponentsFromValues();
  const qint64 optionId = FResolver->CountOptionId;
  // The window borrows the request conditions, and the context is made from the window. All of
  // them are locals that live until the waiting call below has returned, so the order must not be
  // sent without waiting here.
  TCountWindow window(optionId, request.get(), PivotObjectText(FResolver));
  std::unique_ptr<TWorkContext> context = TWorkContext::CreateFor(&window);
  auto answer = PMake<TExtDataAnswer>();
  TPortSender* link = GetMainPortSender();
  if (!link) return -1;
  link->SendOrderAndWait(TSelectFromOrderCount::CreateForOptionId(
                             optionId, false, true, false, context.get(), QString(), QString(), 0),
                         answer.get(), true);
  // -1 means that no count was obtained, for want of a link or of a successful answer;
  // ConfirmClick compares it with the limit like any other number.
  return answer->success ? answer->rowsCount : -1;
}

void TFilterFormEdit::TakeGrain() {
  // A form cancelled puts the resolver's grain back (the filter forms keep it).
  if (FResolver && FGrainSelect && FGrainSelect->GetValue())
    FResolver->GrainTypeText = FGrainSelect->GetValue()->GetText();
}

void TFilterFormEdit::ConfirmClick() {
  // Text still being typed may not have reached its value yet, so the focused component commits it
  // before validation reads the values.
  if (TEditComponentAbs* component = TEditComponentAbs::OfControl(focusWidget()))
    component->CommitControlText();
  if (GetClientPanel()) GetClientPanel()->setFocus();
  // The result is reset first, so each return below that sets nothing leaves the form open for
  // further editing.
  SetModalResult(0);
  if (!EditBuffer) {
    SetModalResult(ModalCode(TModalResult::Ok));
    return;
  }
  QString message;
  TDataDstAbs* firstBad = nullptr;
  quint8 level = 0;
  if (EditBuffer->Validate(message, firstBad, level)) {
    if (!FResolver) {
      SetModalResult(ModalCode(TModalResult::Ok));
      return;
    }
    const QString order = OrderOfGroupingText();
    TakeGrain();
    if (FResolver->CountOptionId != 0 && IsNewProtocol()) {
      const int count = CountRows();
      // The question is whether to correct the settings, so "yes" returns with the result still 0
      // and the form stays open, while "no" goes on to confirm.
      if (count > CountLimit &&
          AskQuestion(QStringLiteral("Ustawienia filtru spowodują pobranie bardzo dużej ilości "
                                     "wierszy = ") +
                      QString::number(count) +
                      QStringLiteral("<br><br>Czy chcesz poprawić ustawienia filtru?")))
        return;
    }
    auto json = PMake<TJsonValue>();
    if (!order.isEmpty()) TJsonParser::Parse(order, json.get());
    // With no grouping a null is stored, which replaces the order left from an earlier
    // confirmation instead of keeping it.
    FResolver->SetOrderOfGrouping(order.isEmpty() ? nullptr : std::move(json));
    SetModalResult(ModalCode(TModalResult::Ok));
    return;
  }
  if (message.isEmpty()) return;
  const QString text = QStringLiteral("Poniższe pola są wypełnione nieprawidłowo:<br>") + message;
  // Level 1 is a warning the user may override; with any other level the message is only shown and
  // the layout is asked to go to the component with invalid data.
  if (level == 1) {
    if (AskQuestion(text + QStringLiteral("<br>Czy chcesz kontynuować mimo to?")))
      SetModalResult(ModalCode(TModalResult::Ok));
    return;
  }
  ShowInfo(text);
  if (FLayout) FLayout->SetOnInvalidDataComponent();
}

// name goes in as a proposal and comes out as the user's text. The outputs are written only after
// the dialog ended with Ok, so on false the caller's variables are unchanged.
bool TFilterFormEdit::AskSaveSettings(QString& name, QString& description, bool& oneUserOnly,
                                      QString& userText) {
  std::unique_ptr<TStandardFormEdit> window =
      TStandardFormEdit::CreateForFormEdit(0, SaveSettingsFormId);
  if (!window || !window->EditBuffer) {
    ShowInfo(
        QStringLiteral("Zapisanie ustawień nie jest możliwe!<br>Należy zaktualizować "
                       "program do najnowszej wersji"));
    return false;
  }
  window->setWindowTitle(QStringLiteral("Zapisanie ustawień filtra"));
  window->SetTitle(QStringLiteral("Zapisanie ustawień filtra"));
  TDataEditManager* buffer = window->EditBuffer;
  // Both helpers tolerate a form that lacks a field: setting does nothing and reading gives an
  // empty text.
  const auto set = [buffer](const char* key, const QString& text) {
    if (TDataDstAbs* value = buffer->GetValueByName(QLatin1String(key))) value->SetText(text);
  };
  set("name", name);
  set("description", QString());
  set("one_user_only", QStringLiteral("0"));
  buffer->UpdateComponentsFromValues();
  if (window->ShowEditModal() != TModalResult::Ok) return false;
  const auto get = [buffer](const char* key) {
    TDataDstAbs* value = buffer->GetValueByName(QLatin1String(key));
    return value ? value->GetText() : QString();
  };
  name = get("name");
  description = get("description");
  TDataDstAbs* oneUser = buffer->GetValueByName(QStringLiteral("one_user_only"));
  oneUserOnly = IsChecked(oneUser);
  TAccessRight* rights = TAccessRight::Installed();
  userText = QString::number(rights ? rights->GetUserId() : 0);
  return true;
}

void TFilterFormEdit::SaveSettingsClick() {
  // The text in the saved-settings select is proposed as the name, so a set chosen earlier can be
  // saved again without retyping it.
  QString name =
      FSavedSettings && FSavedSettings->Edit() ? FSavedSettings->Edit()->text() : QString();
  QString description;
  QString userText;
  bool oneUserOnly = false;
  if (!AskSaveSettings(name, description, oneUserOnly, userText) || !FResolver) return;
  // The settings are collected apart: the resolver keeps its filters until the form is confirmed.
  TFilterResolver scratch;
  scratch.SaveFilters(Definitions, EditBuffer->GetValues());
  if (FResolver->GetFilterConditionRow() == nullptr) return;
  const qint64 filterCondId = FResolver->GetFilterConditionRow()->GetRowId();
  if (filterCondId == 0) return;
  QString members;
  const QString order = OrderOfGroupingText();
  // The members written here are the ones SetChosenRow looks for: order_of_grouping, pivot and
  // filters. A renamed or restructured member has to change in both places, and sets stored before
  // would still carry the old form.
  if (!order.isEmpty()) TOrder::AddRaw(members, QStringLiteral("order_of_grouping"), order);
  TakeGrain();
  const QString pivot = PivotObjectText(FResolver);
  if (!pivot.isEmpty()) TOrder::AddRaw(members, QStringLiteral("pivot"), pivot);
  TJsonValue* filters = scratch.GetKeptFilters();
  // This member is written even without filters, as an empty array, while the other two are left
  // out when they have nothing to say.
  TOrder::AddRaw(members, QStringLiteral("filters"),
                 filters ? filters->GetJson() : QStringLiteral("[]"));
  TReportConditionConfig config;
  config.FillRow(name, members, oneUserOnly, description, userText, FResolver->GetViewId(),
                 filterCondId);
  // The select then shows the name just given, as if that set had been chosen.
  if (FSavedSettings && FSavedSettings->Edit()) FSavedSettings->Edit()->setText(name);
}
