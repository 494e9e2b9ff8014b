/*
 * Turns stored layout rows into the widgets of a window and places them on a grid. A page control
 * makes a tab for a visible sheet, the tab's area loads the sheet's rows, and a row builds a
 * field, a label, a nested area, nested pages or a component supplied by the ILayoutComponents
 * service. Sizes then travel the other way: SetBounds on a page control or area resizes its grid,
 * which gives the items their bounds. The layout object is shared by all of them: it gathers
 * components, listeners, the stack of open tab pages and the least window size. Rows must be
 * loaded and arranged before a resize, and relations wired after the build, because they are
 * looked up among the components already gathered. A rebuild started while rows load ends the
 * loading early.
 */
#include "forms/LayoutForm.h"

#include <algorithm>

#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/FieldDst.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/SystemConstMappers.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/ParserTextVariable.h"
#include "forms/EditComponentAbs.h"
#include "forms/FormDst.h"
#include "forms/TitlePanels.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "ui/Panels.h"
#include "ui/TabStrip.h"
#include "ui/UITheme.h"

// These defaults build nothing and find no manager. With them, a relation naming a non-zero option
// ends in RelationMaster's "unknown option" message.
TBuiltComponent ILayoutComponents::BuildComponent(TLayoutForm*, TComponentLayoutData*, QWidget*) {
  return {};
}
void ILayoutComponents::WireRelations(TLayoutForm*) {}
void ILayoutComponents::ReleaseLayout(TLayoutForm*) {}
TPObject* ILayoutComponents::FindManager(TLayoutForm*, const QString&, qint64) { return nullptr; }
qint64 ILayoutComponents::ManagerOption(TPObject*) { return 0; }
TDataBaseModelDst* ILayoutComponents::ManagerModel(TPObject*) { return nullptr; }

namespace {

// The rows of a JSON array of layout rows, in order.
template <class T>
QList<T*> RowsOf(TJsonValue* rows) {
  // A null array gives an empty list, and items of another type are skipped. The list only borrows
  // the rows, which stay with the JSON array.
  QList<T*> list;
  if (!rows) return list;
  for (int i = 0; i < rows->Count(); ++i)
    if (auto* row = dynamic_cast<T*>(rows->GetItem(i))) list.append(row);
  return list;
}

}  // namespace

// --- the base layout ---------------------------------------------------------------------------

void TLayoutAbs::RegisterListeners(IComponentEventSource* source) {
  // The listeners are collected while fields and page controls are built, so registering before
  // the build would miss them.
  if (!source) return;
  for (ILayoutListener* listener : LayoutListeners) RegisterLayoutListener(*source, *listener);
}

void TLayoutAbs::UnregisterListeners() {
  for (ILayoutListener* listener : LayoutListeners) UnregisterLayoutListener(listener);
}

// --- placed components -------------------------------------------------------------------------

TComponentLayout::~TComponentLayout() = default;

// An owned placeable is freed with this component or when another owned one replaces it. One that
// is not owned is borrowed and must outlive its use in PlaceComponent.
void TComponentLayout::SetPlaceable(IPlaceable* placeable, bool owns) {
  Placeable = placeable;
  if (owns) FOwnedPlaceable.reset(placeable);
}

void TComponentLayout::Build(TComponentLayoutData* row, QWidget* parent) {
  // Recorded before any early exit, so that even a row that builds nothing can be found by its
  // name and recognised by its kind.
  Row = row;
  // An option row naming an option the dictionary does not know builds nothing.
  if (row->WindowComponent == TWindowComponentKind::wcOption ||
      row->WindowComponent == TWindowComponentKind::wcOptionAlike) {
    TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
    if (!descriptor || !descriptor->GetSysOption(row->IdSysOption)) return;
  }
  switch (row->WindowComponent) {
    case TWindowComponentKind::wcField:
      BuildField(row, parent);
      return;
    case TWindowComponentKind::wcPages:
      BuildPages(row, parent);
      return;
    case TWindowComponentKind::wcArea:
      BuildArea(row, parent);
      return;
    case TWindowComponentKind::wcLabel:
      BuildLabel(row, parent);
      return;
    case TWindowComponentKind::wcOption:
    case TWindowComponentKind::wcOptionAlike:
    case TWindowComponentKind::wcGroupOption:
    case TWindowComponentKind::wcScheduler:
    case TWindowComponentKind::wcChart:
    case TWindowComponentKind::wcFileView: {
      // When the service returns no placeable the item still joins the area and keeps its grid
      // cell; PlaceComponent just skips it.
      TBuiltComponent built = Service<ILayoutComponents>().BuildComponent(FLayout, row, parent);
      SetPlaceable(built.Placeable, built.OwnsPlaceable);
      PreferredWidth = built.PreferredWidth;
      PreferredHeight = built.PreferredHeight;
      return;
    }
    default:
      return;
  }
}

void TComponentLayout::BuildField(TComponentLayoutData* row, QWidget* parent) {
  if (!row->IsVisibleForRow(FLayout)) return;
  TDataEditManager* buffer = FLayout->EditBuffer();
  if (!buffer) return;
  QString name;
  // The sign of the id picks the source of the name: -5 is looked up in the buffer's own
  // definitions, 12 in the descriptor, and 0 uses the row's name. A negative id also falls back to
  // the row's name when the buffer has no definitions. An id that is not found leaves the name
  // empty and no field is built.
  if (row->IdSysField < 0 && buffer->Definitions) {
    if (TDataDefinition* definition = buffer->Definitions->FindById(row->IdSysField))
      name = definition->Name;
  } else if (row->IdSysField > 0) {
    TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
    TFieldDst* field = descriptor ? descriptor->GetSysField(row->IdSysField) : nullptr;
    if (field) name = field->GetName();
  } else {
    name = row->Name;
  }
  if (name.isEmpty()) return;
  // Only published values: a control row that removed the field keeps it off the form.
  TDataDstAbs* value = buffer->ApplyComponentSettingsByName(name, row);
  TDataDefinition* definition = value ? value->GetDefinition() : nullptr;
  if (!definition || !definition->Domain) return;
  auto* component = dynamic_cast<TEditComponentAbs*>(
      definition->Domain->PutComponentEdit(&FLayout->EditComponents, definition, 0));
  if (!component) return;
  // From here this component owns the placeable, while the layout and the buffer are handed the
  // edit component itself.
  SetPlaceable(component->GetPlaceable(), true);
  FieldComponent = component;
  component->Name = row->Name;
  component->SetLayoutSource(row, FLayout->ParentManager);
  component->SetParent(parent);
  component->SetCaptionAbove(FLayout->CaptionsAbove);
  // The page on top of the stack is the tab being filled now, which is why AddTab and EndTab must
  // enclose the loading of rows.
  component->TabPage = FLayout->GetTopTabPage();
  component->SetCaptionVisible(!row->HideTitle);
  component->SetValue(value);
  buffer->AddComponent(component);
  // Read-only can only be added here: a component that is already read-only stays so even if
  // neither the layout nor the row asks for it.
  component->SetReadOnly(component->ReadOnly() || FLayout->ReadOnly || row->ReadOnly);
  if (row->HideTitle) component->SetInfoText(QString());
  // The size is read after the caption, value and info text are set, so it reflects the component
  // as it will be shown.
  PreferredHeight = component->Height();
  PreferredWidth = component->Width();
  FLayout->EnsureSizeFor(component);
  FLayout->FieldPlaced(component);
  FLayout->EditComponents.Add(component);
  FLayout->LayoutListeners.append(component->GetShortcutListener());
}

void TComponentLayout::BuildLabel(TComponentLayoutData* row, QWidget* parent) {
  if (!row->IsVisibleForRow(FLayout)) return;
  auto* label = PNew<TLabelComponentText>();
  SetPlaceable(label->GetPlaceable(), true);
  FieldComponent = label;
  label->Name = row->Name;
  label->SetParent(parent);
  label->SetCaptionText(row->Title);
  label->SetCaptionAbove(FLayout->CaptionsAbove);
  label->SetCaptionVisible(!row->Title.isEmpty() && !row->HideTitle);
  // The width is measured from the bold caption, so the caption text has to be set first.
  label->SetCaptionWidth(label->GetBoldCaptionWidth());
  label->SetInfoText(row->Help);
  // With an edit buffer the label uses mode 0 and falls back to the buffer's current row; without
  // one it uses mode 1 and gets no fallback row.
  label->SetDisplayMode(FLayout->EditBuffer() ? 0 : 1);
  label->Layout = FLayout;
  if (TDataEditManager* buffer = FLayout->EditBuffer()) label->FallbackRow = buffer->ActRow;
  label->SetTemplate(row->Value);
  PreferredHeight = label->Height();
  PreferredWidth = label->Width();
  FLayout->EditComponents.Add(label);
}

void TComponentLayout::BuildPages(TComponentLayoutData* row, QWidget* parent) {
  auto* pages = new TPageControlLayout(parent, FLayout);
  PageControl = pages;
  // Deleting the placeable deletes the page control, so ownership must pass to this component. The
  // placeable is created on demand, hence the call before it is released.
  pages->GetPlaceable();
  SetPlaceable(pages->ReleasePlaceable(), true);
  pages->LoadTabSheets(row->GetTabSheets(), row->NoMargins ? 0 : FLayout->GetTabInset());
  FLayout->LayoutListeners.append(pages->Container()->GetLayoutListener());
  PreferredHeight = pages->GetPreferredHeight();
  PreferredWidth = 300;
}

void TComponentLayout::BuildArea(TComponentLayoutData* row, QWidget* parent) {
  if (!row->IsVisible(FLayout, FLayout->EditBuffer())) return;
  NestedArea = std::make_unique<TComponentLayoutList>(parent, FLayout);
  // The nested area keeps its own placeable, so it is only borrowed here; owning it twice would
  // free it twice.
  SetPlaceable(NestedArea->GetPlaceable(), false);
  // The decoration sets the title height and background style that GetPreferredHeight adds up
  // below.
  NestedArea->ApplyDecoration(row);
  NestedArea->LoadRows(row->GetComponents(), row->GetLayoutColumns());
  PreferredHeight = NestedArea->GetPreferredHeight();
}

// --- areas -------------------------------------------------------------------------------------

void TComponentListPlaceable::SetParent(QWidget* parent) {
  if (FArea->FAreaPanel) FArea->FAreaPanel->setParent(parent);
  // Qt hides a widget when its parent changes, so the panel has to be shown again.
  if (FArea->FAreaPanel && parent) FArea->FAreaPanel->show();
}

void TComponentListPlaceable::SetBounds(int left, int top, int width, int height) {
  // A zero height is ignored and the panel keeps its former bounds.
  if (height == 0 || !FArea->FAreaPanel) return;
  const int p = FArea->Inset;
  const QRect bounds(left + p, top + p, width - 2 * p, height - 2 * p);
  // With an unchanged size the contents are already laid out, so moving the panel is enough and
  // the grid is not recalculated.
  if (bounds.size() == FArea->FAreaPanel->size()) {
    FArea->FAreaPanel->move(bounds.topLeft());
    return;
  }
  FArea->FAreaPanel->setGeometry(bounds);
  // Background style 1 leaves a border of 6 around the inner panel. For example, bounds of 292 x
  // 192 with a title height of 34 give an inner panel at (6, 40) of 280 x 146, and the grid is
  // laid out to that size.
  const int inner = FArea->BackgroundStyle == 1 ? 6 : 0;
  FArea->FInner->setGeometry(inner, FArea->TitleHeight + inner, bounds.width() - 2 * inner,
                             bounds.height() - FArea->TitleHeight - 2 * inner);
  FArea->Resize(FArea->FInner->width(), FArea->FInner->height());
}

bool TComponentListPlaceable::CanFocus() {
  return FArea->FAreaPanel && FArea->FAreaPanel->isEnabled();
}

TComponentLayoutList::TComponentLayoutList(QWidget* parent, TLayoutForm* layout) : FLayout(layout) {
  // Margin and gap are copied, so changing them on the layout later does not affect areas that
  // already exist.
  Grid.Margin = layout->Margin;
  Grid.Gap = layout->Gap;
  FAreaPanel = PNew<TAreaPanel>(nullptr);
  FAreaPanel->setParent(parent);
  FAreaPanel->show();
  FInner = PNew<TPanelDst>(nullptr);
  FInner->setParent(FAreaPanel);
  FInner->show();
}

TComponentLayoutList::~TComponentLayoutList() {
  // The components go first: they live on the panels.
  FItems.clear();
  // This also deletes the inner panel, which is its Qt child.
  delete FAreaPanel.data();
}

IPlaceable* TComponentLayoutList::GetPlaceable() {
  if (!FPlaceable) FPlaceable = std::make_unique<TComponentListPlaceable>(this);
  return FPlaceable.get();
}

void TComponentLayoutList::LoadRows(TJsonValue* componentRows, TJsonValue* columnRows) {
  const QList<TComponentLayoutData*> rows = RowsOf<TComponentLayoutData>(componentRows);
  for (TComponentLayoutData* row : rows) {
    if (row->WindowComponent == TWindowComponentKind::wcScript)
      AddScriptComponents(row);
    else
      AddComponentFromRow(row);
    // The layout has been rebuilt while a row was being built, so the remaining rows and the
    // arranging belong to an outdated layout and are dropped.
    if (FLayout->IsRebuilt()) return;
  }
  if (rows.isEmpty()) FLayout->AddDefaultComponent(this);
  // A column without a condition is kept. If no column is left, because none was given or all were
  // hidden, a default one is added below; Arrange needs the final column count to wrap items.
  for (TColumnsLayoutData* column : RowsOf<TColumnsLayoutData>(columnRows))
    if (!column->GetVisible() ||
        Service<IConditionScripts>().EvaluateCondition(column->GetVisible()))
      Grid.AddWeightColumn(column->Stretch, column->StableWidth);
  if (Grid.GetColumnCount() == 0) AddDefaultColumn();
  Arrange();
}

void TComponentLayoutList::AddComponentFromRow(TComponentLayoutData* row) {
  // A hidden row gets no item and no cell, so the automatically placed rows after it close the
  // gap.
  if (!row->IsVisibleForRow(FLayout)) return;
  auto component = std::make_unique<TComponentLayout>(FLayout);
  component->StableHeight = row->StableHeight;
  component->Stretch = row->Stretch;
  component->Build(row, FInner);
  // A rebuild started meanwhile has cleared the lists this one would join.
  if (FLayout->IsRebuilt()) return;
  // Zero in X or Y means no fixed place; Arrange fills it in.
  component->X = row->X;
  component->Y = row->Y;
  component->SpanX = row->WidthX;
  component->SpanY = row->HeightY;
  // The layout's list borrows the pointer. It stays valid when the owning pointer moves into
  // FItems, since the component itself does not move.
  FLayout->AllComponents.append(component.get());
  FItems.push_back(std::move(component));
}

void TComponentLayoutList::AddScriptComponents(TComponentLayoutData* row) {
  if (row->IdSysScript == 0) {
    ShowInfo(QStringLiteral("Komponent typu skrypt nie ma przyporządkowange skryptu do wykonania"));
    return;
  }
  // The definition scripts run on the server; the library that sends them expands the rows.
}

TComponentLayout* TComponentLayoutList::AddPlaceable(IPlaceable* placeable, int preferredWidth,
                                                     int preferredHeight) {
  auto component = std::make_unique<TComponentLayout>(FLayout);
  component->SetPlaceable(placeable, false);
  component->PreferredWidth = preferredWidth;
  component->PreferredHeight = preferredHeight;
  placeable->SetParent(FInner);
  // Items added this way have no row and do not join the layout's AllComponents, so
  // FindComponentByName and WireRelations do not see them. They get their cell when the list is
  // arranged.
  FItems.push_back(std::move(component));
  return FItems.back().get();
}

TComponentLayout* TComponentLayoutList::AddComponent(TEditComponentAbs* field) {
  TComponentLayout* component =
      AddPlaceable(field->GetPlaceable(), field->Width(), field->Height());
  component->FieldComponent = field;
  field->SetParent(FInner);
  field->SetVisible(true);
  field->SetCaptionAbove(false);
  if (field->GetDefinition()) component->DefinitionCopy.reset(field->GetDefinition()->CopyTo());
  return component;
}

// Gives items without a place the next free cell, left to right and then down, counting from 1.
// With two columns, three plain items land at (1,1), (2,1) and (1,2) as column and row; if the
// first spans two columns, the second goes to (1,2). Assigned places are stored in the items, so
// arranging again keeps them.
void TComponentLayoutList::Arrange() {
  int column = 1, row = 1;
  const int columns = std::max(Grid.GetColumnCount(), 1);
  int captionWidth = FLayout->CommonCaptionWidth();
  auto advance = [&](int step) {
    column += step;
    if (column > columns) {
      column = 1;
      ++row;
    }
  };
  // Only fields in the first column with captions beside them share a caption width. With a common
  // width of 80 and captions of 60 and 110, all of them get 110.
  auto besideCaption = [&](TComponentLayout* item) {
    return !FLayout->CaptionsAbove && item->FieldComponent && item->X == 1;
  };
  for (const auto& item : FItems) {
    if (item->Y == 0) item->Y = row;
    if (item->X == 0) {
      item->X = column;
      advance(1);
    }
    if (item->SpanX > 0)
      advance(item->SpanX - 1);
    else
      item->SpanX = 1;
    if (item->SpanY <= 0) item->SpanY = 1;
    if (besideCaption(item.get()))
      captionWidth = std::max(captionWidth, item->FieldComponent->CaptionLabel()->width());
  }
  // This needs a second pass, because the widest caption is known only after all items have been
  // placed.
  for (const auto& item : FItems) {
    Grid.Rows.SetRow(item->Y, item->Stretch, item->GetMinHeight());
    if (besideCaption(item.get())) item->FieldComponent->SetCaptionWidth(captionWidth);
  }
  Grid.UpdatePreferredHeight();
}

// Finishes a list filled through AddPlaceable or AddComponent, which do not arrange anything
// themselves.
void TComponentLayoutList::ArrangeWithDefaultColumn() {
  if (Grid.GetColumnCount() == 0) AddDefaultColumn();
  Arrange();
}

void TComponentLayoutList::ApplyDecoration(TComponentLayoutData* row) {
  Decorator = row->AreaDecorator;
  BackgroundStyle = row->AreaBackgroundStyle;
  if (Decorator == 1) {
    FTitle = PNew<TDomainTabelTitlePanel>(nullptr);
    FTitle->setParent(FAreaPanel);
    FTitle->SetTitle(row->Title);
    FTitle->setGeometry(0, 10, FAreaPanel->width(), FTitle->height());
    FTitle->show();
    // The 10 is the space above the title, so a title 24 high takes 34 from the area.
    TitleHeight = FTitle->height() + 10;
  }
  if (BackgroundStyle == 1) {
    const TColor shaded = TUIThemeFactory::GetTheme()->GetShadedAreaColor();
    FillWithColor(FAreaPanel, shaded);
    FillWithColor(FInner, shaded);
    FAreaPanel->ShadowLook = true;
  }
}

int TComponentLayoutList::GetPreferredHeight() const {
  // For example, a grid of 200, a title height of 34, an inset of 4 and background style 1 give
  // 200 + 34 + 8 + 12 = 254. The 12 is the border of 6 above and below that SetBounds takes off
  // again.
  return Grid.PreferredHeight + TitleHeight + 2 * Inset + (BackgroundStyle == 1 ? 12 : 0);
}

void TComponentLayoutList::Resize(int width, int height) {
  if (width == 0) return;
  if (FTitle) FTitle->resize(FAreaPanel->width(), FTitle->height());
  // The grid must know both its height and its column widths before the items ask it for their
  // cells.
  Grid.SetHeight(height);
  Grid.DistributeWidth(width);
  for (const auto& item : FItems) PlaceComponent(item.get());
}

void TComponentLayoutList::PlaceComponent(TComponentLayout* component) {
  if (!component->Placeable) return;
  component->Placeable->SetBounds(Grid.GetColumnLeft(component->X), Grid.GetRowTop(component->Y),
                                  Grid.GetSpanWidth(component->X, component->SpanX),
                                  Grid.GetSpanHeight(component->Y, component->SpanY));
}

TComponentLayout* TComponentLayoutList::FindComponent(
    const std::function<bool(TComponentLayout*)>& test) {
  for (const auto& item : FItems) {
    TComponentLayout* component = item.get();
    // Items without a row count as fields. Nested pages and areas are searched in place, so the
    // result is the first match in layout order; labels, options and other kinds are not tested.
    const TWindowComponentKind kind =
        component->Row ? component->Row->WindowComponent : TWindowComponentKind::wcField;
    TComponentLayout* found = nullptr;
    if (kind == TWindowComponentKind::wcField) {
      if (test(component)) found = component;
    } else if (kind == TWindowComponentKind::wcPages && component->PageControl) {
      found = component->PageControl->FindComponent(test);
    } else if (kind == TWindowComponentKind::wcArea && component->NestedArea) {
      found = component->NestedArea->FindComponent(test);
    }
    if (found) return found;
  }
  return nullptr;
}

TComponentLayout* TComponentLayoutList::FindFirstEmptyComponent() {
  return FindComponent([](TComponentLayout* component) {
    // A field qualifies only if it has a value object that is empty and both its placeable and the
    // component itself can take the focus.
    TEditComponentAbs* field = component->FieldComponent;
    return field && field->GetValue() && field->GetValue()->IsEmpty() && component->Placeable &&
           component->Placeable->CanFocus() && field->IsFocusable();
  });
}

// --- page controls -----------------------------------------------------------------------------

void TTabData::SetCaption(const QString& text) {
  Caption = text;
  if (Page) Page->SetCaption(text);
}

// Whoever owns the placeable thereby owns the page control, which must have given the placeable up
// before.
TPageControlPlaceable::~TPageControlPlaceable() { delete FPages; }

void TPageControlPlaceable::SetParent(QWidget* parent) {
  if (FPages->Container()) FPages->Container()->setParent(parent);
}

void TPageControlPlaceable::SetBounds(int left, int top, int width, int height) {
  if (!FPages->Container()) return;
  FPages->Container()->setGeometry(left, top, width, height);
  FPages->ResizeTabs();
}

void TPageControlPlaceable::SetFocus() {
  if (FPages->Parent()) FPages->Parent()->setFocus();
}

bool TPageControlPlaceable::CanFocus() { return FPages->Parent() && FPages->Parent()->isEnabled(); }

TPageControlLayout::TPageControlLayout(QWidget* parent, TLayoutForm* layout)
    : FParent(parent), FLayout(layout) {
  FContainer = PNew<TTabbedComponentDst>(nullptr);
  FContainer->setParent(parent);
  FContainer->show();
}

TPageControlLayout::~TPageControlLayout() {
  // The areas go first, because their panels live on pages inside the container.
  FTabs.clear();
  delete FContainer.data();
}

IPlaceable* TPageControlLayout::GetPlaceable() {
  if (!FPlaceable) FPlaceable = std::make_unique<TPageControlPlaceable>(this);
  return FPlaceable.get();
}

TTabData* TPageControlLayout::AddTab() {
  auto tab = std::make_unique<TTabData>();
  auto* page = PNew<TTabPanelDst>(nullptr);
  tab->Page = page;
  // The page stays on the stack until EndTab, so fields built in between learn which tab they are
  // on. Each call needs its EndTab.
  FLayout->TabPageStack.append(page);
  FLayout->CurrentPageControl = this;
  // Read before the page is added, so that in a wizard the first page stays enabled and later ones
  // start disabled.
  const bool later = FContainer->GetTabCount() > 0;
  FContainer->AddTab(page);
  if (FLayout->Wizard && later) page->SetPageEnabled(false);
  tab->Area = std::make_unique<TComponentLayoutList>(page, FLayout);
  tab->Area->Inset = FLayout->Inset;
  FTabs.push_back(std::move(tab));
  return FTabs.back().get();
}

void TPageControlLayout::EndTab() {
  if (!FLayout->TabPageStack.isEmpty()) FLayout->TabPageStack.removeLast();
}

QString TPageControlLayout::MakeTabCaption(const QString& title) const {
  // The tab being captioned is already counted, so the first one reads "1. " and its title.
  // Variables in the title are expanded.
  return QString::number(TabCount()) + QStringLiteral(". ") +
         TParserTextVariable::ExpandText(title, TDataTextType::dttDisplay, 0);
}

QChar TPageControlLayout::GetNextHotkey() const {
  // Adding 48 turns the count into its digit: the third tab gets '3'. From the tenth tab on there
  // is no hotkey.
  return TabCount() <= 9 ? QChar(TabCount() + 48) : QChar();
}

void TPageControlLayout::LoadTabSheets(TJsonValue* sheets, int inset) {
  // Visibility is decided for all sheets before the first tab is built. Hidden sheets leave no
  // gaps in the tab numbers.
  QList<TTabsheetLayoutData*> visible;
  for (TTabsheetLayoutData* sheet : RowsOf<TTabsheetLayoutData>(sheets))
    if (sheet->IsVisible(FLayout, FLayout->EditBuffer())) visible.append(sheet);
  for (TTabsheetLayoutData* sheet : visible) {
    TTabData* tab = AddTab();
    tab->Name = sheet->Name;
    tab->SetCaption(MakeTabCaption(sheet->Title));
    tab->Page->ShortcutChar = GetNextHotkey();
    tab->Area->Inset = inset;
    tab->Area->LoadRows(sheet->GetComponents(), sheet->GetLayoutColumns());
    // The page leaves the stack before the rebuild check, so an early return does not leave it
    // there.
    EndTab();
    if (FLayout->IsRebuilt()) return;
  }
}

int TPageControlLayout::GetPreferredHeight() const {
  int height = 0;
  for (const auto& tab : FTabs) height = std::max(height, tab->Area->GetPreferredHeight());
  // The difference between container and shown page is the space the tabs themselves take. With a
  // container of 400, a page of 370 and tabs needing 200 and 260, the result is 260 + 30 = 290.
  // Without a shown page nothing is added.
  if (TTabPanelDst* shown = FContainer->ShownPage())
    height += FContainer->height() - shown->height();
  return height;
}

void TPageControlLayout::ResizeTabs() {
  // A container not shown yet hears of its new size only when it is shown, and places its pages
  // then: the pages get their bounds here first, so that the areas are not laid out to the size
  // a page had before (at first the toolkit's 640 x 480).
  if (!FContainer) return;
  TTabBeltPanel* strip = FContainer->Strip();
  // isVisibleTo tells whether the strip would show once the container does; isVisible would be
  // false while the container is still hidden, and the pages would cover the strip.
  const int top = strip && strip->isVisibleTo(FContainer) ? strip->height() : 0;
  const QRect page(0, top, FContainer->width(), std::max(0, FContainer->height() - top));
  for (const auto& tab : FTabs) {
    if (!tab->Page) continue;
    tab->Page->setGeometry(page);
    tab->Area->GetPlaceable()->SetBounds(0, 0, page.width(), page.height());
  }
}

TComponentLayout* TPageControlLayout::FindComponent(
    const std::function<bool(TComponentLayout*)>& test) {
  for (const auto& tab : FTabs)
    if (TComponentLayout* found = tab->Area->FindComponent(test)) return found;
  return nullptr;
}

TComponentLayout* TPageControlLayout::FindFirstEmptyComponent() {
  // Only the first tab is searched, unlike FindComponent, which goes through the tabs in order.
  return FTabs.empty() ? nullptr : FTabs.front()->Area->FindFirstEmptyComponent();
}

// --- window layouts ----------------------------------------------------------------------------

TLayoutForm::TLayoutForm() = default;

// The derived part is already gone here, so virtual calls made on the layout during the release
// reach this class's versions.
TLayoutForm::~TLayoutForm() { Service<ILayoutComponents>().ReleaseLayout(this); }

void TLayoutForm::Relayout() {
  Building = false;
  Resize(RequiredWidth, RequiredHeight);
}

void TLayoutForm::SetAvailableSize(int width, int height) {
  AvailableWidth = width;
  AvailableHeight = height;
}

// The required size only grows, so the order in which components report their needs does not
// matter.
void TLayoutForm::EnsureWidth(int width) { RequiredWidth = std::max(RequiredWidth, width); }

void TLayoutForm::EnsureHeight(int height) { RequiredHeight = std::max(RequiredHeight, height); }

void TLayoutForm::EnsureSizeFor(TEditComponentAbs* component) {
  EnsureWidth(component->GetMinWidth());
  EnsureHeight(component->GetMinHeight());
  TDataDefinition* definition = component->GetDefinition();
  TDomainDstAbs* domain = definition ? definition->Domain : nullptr;
  if (!domain) return;
  // The first matching kind sets the floor on top of the component's own minimum: a memo of 120 x
  // 60 raises the required size to at least 300 x 100.
  if (dynamic_cast<TMemoDomain*>(domain)) {
    EnsureWidth(300);
    EnsureHeight(100);
  } else if (domain->HasKind(dkOption)) {
    EnsureWidth(600);
    EnsureHeight(180);
  } else if (domain->HasKind(dkTable)) {
    EnsureWidth(400);
    EnsureHeight(180);
  }
}

bool TLayoutForm::IsLargeComponent(TEditComponentAbs* component) {
  // The question has a side effect: it also raises the layout's required size to fit the
  // component.
  EnsureSizeFor(component);
  TDataDefinition* definition = component->GetDefinition();
  TDomainDstAbs* domain = definition ? definition->Domain : nullptr;
  return domain && (dynamic_cast<TMemoDomain*>(domain) || domain->HasKind(dkOption) ||
                    domain->HasKind(dkTable));
}

TTabPanelDst* TLayoutForm::GetTopTabPage() const {
  return TabPageStack.isEmpty() ? nullptr : TabPageStack.last();
}

TComponentLayout* TLayoutForm::FindComponentByName(const QString& name) const {
  // The first match wins, so duplicate names hide later components, and an empty name finds the
  // first unnamed row.
  for (TComponentLayout* component : AllComponents)
    if (component->Row && component->Row->Name == name) return component;
  return nullptr;
}

void TLayoutForm::WireRelations() {
  Service<ILayoutComponents>().WireRelations(this);
  // Labels follow the rows of the options their relations name.
  for (TComponentLayout* component : AllComponents) {
    TComponentLayoutData* row = component->Row;
    if (!row || row->WindowComponent != TWindowComponentKind::wcLabel) continue;
    TJsonValue* relations = row->GetRelations();
    if (!relations || relations->Count() == 0) continue;
    if (row->Name.isEmpty()) {
      ShowInfo(QStringLiteral("Niemożliwe jest nadanie relacji do komponentu bez nazwy"));
      // The message appears once; labels after this one are not wired.
      break;
    }
    auto* label = dynamic_cast<TLabelComponentText*>(component->FieldComponent);
    if (!label) continue;
    for (int i = 0; i < relations->Count(); ++i) {
      TJsonValue* relation = relations->GetItem(i);
      const TWindowComponentKind kind = GetWindowComponentType(
          relation->GetChildString(QStringLiteral("id_sys_const_list-window_component")));
      if (kind != TWindowComponentKind::wcOption) continue;
      TDataBaseModelDst* master =
          RelationMaster(relation->GetChildInteger(QStringLiteral("id_sys_option")),
                         relation->GetChildString(QStringLiteral("name")));
      if (!master) continue;
      const qint64 type =
          relation->GetChildInteger(QStringLiteral("id_sys_const_list-component_relation_type"));
      // A relation without a type follows the master's current row.
      label->Listen(master, static_cast<int>(type == 0 ? TComponentRelationType::crCurrentRow
                                                       : GetComponentRelationType(type)));
    }
  }
  // Covers windows where PlaceOptionManager returned before choosing a leading manager; the first
  // one placed takes the role.
  if (!MainManager && !OptionManagers.isEmpty()) SetMainManager(OptionManagers.first());
}

TDataBaseModelDst* TLayoutForm::RelationMaster(qint64 optionId, const QString& name) {
  ILayoutComponents& components = Service<ILayoutComponents>();
  // A relation with no option, or with the parent's own, means the parent manager. If the parent's
  // option is 7, ids 0 and 7 give its model, while 9 is looked up by name and id among the
  // layout's managers.
  if (ParentManager && (optionId == 0 || optionId == components.ManagerOption(ParentManager)))
    return components.ManagerModel(ParentManager);
  if (optionId != 0) {
    if (TPObject* manager = components.FindManager(this, name, optionId))
      return components.ManagerModel(manager);
    ShowInfo(QStringLiteral("Nieznana opcja nadrzędna w relacji. Id opcji: ") +
             QString::number(optionId) + QStringLiteral(" nazwa relacji: ") + name);
    return nullptr;
  }
  ShowInfo(QStringLiteral("W relacji nie wskazano opcji nadrzędnej."));
  return nullptr;
}

int TLayoutForm::PlaceOptionManager(TPObject* manager, TComponentLayoutData* row) {
  // A manager placed again is not listed twice, so the count below is of different managers.
  if (!OptionManagers.contains(manager)) OptionManagers.append(manager);
  // On a window without a page control, or with fewer than two tabs, the first manager passes this
  // test and the second gets 2 without becoming the leading one.
  if (OptionManagers.size() >= 2 && (!CurrentPageControl || CurrentPageControl->TabCount() < 2))
    return 2;
  if (row && row->AreaDecorator == 1) return 2;
  // The first manager placed this way leads the window.
  if (!MainManager) SetMainManager(manager);
  return 0;
}
