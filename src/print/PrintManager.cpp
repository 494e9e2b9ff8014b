/*
 * Lays a report's print objects out into pages and draws a chosen one. LayoutPages drops the
 * previous pass, sends the visible body objects through LayOutBodyObject, which breaks pages until
 * each is done, closes the last page with the footer, and then walks the finished pages once more
 * for the positioned objects. RemainingHeight of the current page steers all of this. Objects made
 * during a pass are kept with their rows until the next pass or ClearObjectLists.
 */
#include "print/PrintManager.h"

#include <tuple>

#include "foundation/Services.h"
#include "print/PrintTableSource.h"

#include "datamodel/DefinitionTables.h"
#include "datamodel/LayoutTablesPrint.h"
#include "datamodel/SystemConstMappers.h"
#include "datamodel/TableRow.h"
#include "datamodel/UserConfig.h"
#include "drawing/PCanvas.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/libString.h"
#include "platform/PException.h"
#include "print/PrintObjectClasses.h"
#include "print/SimpleObjects.h"

namespace {

// A footer reserve keeps 4 mm between the body and the default footer.
constexpr qint64 kFooterGap = 40000;

// The repeated lists hold plain pointers to objects owned by the object lists, so both must be
// cleared together.
void AddRepeated(std::vector<TPrintObjectAbs*>& repeated, TPrintObjectAbs* object) {
  if (object && object->OnEveryPage()) repeated.push_back(object);
}

// The member of an object whose key equals the name, ignoring case (the parser lower-cases
// keys; names are compared as the user wrote them only up to case).
TJsonValue* FindMember(TJsonValue* object, const QString& name) {
  if (!object) return nullptr;
  for (int i = 0; i < object->Count(); ++i) {
    TJsonValue* member = object->GetItem(i);
    if (member && member->GetKey().compare(name, Qt::CaseInsensitive) == 0) return member;
  }
  return nullptr;
}

// The entry of one path segment: among the object's own members, or inside its "components".
TJsonValue* FindEntry(TJsonValue* object, const QString& segment) {
  // A "components" member is searched as soon as it is met, so a match inside it wins over a
  // member listed later. Only these containers are entered; other members are compared by key but
  // not searched.
  if (!object) return nullptr;
  for (int i = 0; i < object->Count(); ++i) {
    TJsonValue* member = object->GetItem(i);
    if (!member) continue;
    if (member->GetKey().compare(QLatin1String("components"), Qt::CaseInsensitive) == 0) {
      if (TJsonValue* found = FindEntry(member, segment)) return found;
    } else if (member->GetKey().compare(segment, Qt::CaseInsensitive) == 0) {
      return member;
    }
  }
  return nullptr;
}

}  // namespace

TPrintManager::TPrintManager() : FFiller(PMake<TPrintSpaceObject>()) {}

TPrintManager::~TPrintManager() {
  // Pages refer to the print objects, the objects to the rows of managers made for the print.
  ClearObjectLists();
  Service<IPrintTableSource>().ReleaseManagers(this);
}

void TPrintManager::AddBodyObject(std::unique_ptr<TPrintObjectAbs> object) {
  // Must come before the move, which leaves object null.
  AddRepeated(FRepeatedBody, object.get());
  FBodyObjects.Add(std::move(object));
}

void TPrintManager::AddFooterObject(std::unique_ptr<TPrintObjectAbs> object) {
  AddRepeated(FRepeatedFooter, object.get());
  FFooterObjects.Add(std::move(object));
}

void TPrintManager::AddPositionedObject(std::unique_ptr<TPrintObjectAbs> object) {
  AddRepeated(FRepeatedPositioned, object.get());
  FPositionedObjects.Add(std::move(object));
}

void TPrintManager::AddDefaultFooterObject(std::unique_ptr<TPrintObjectAbs> object) {
  FDefaultFooterObjects.Add(std::move(object));
}

// Goes from users to what they use: pages, objects made in the pass, their rows, the plain
// pointers, the owned objects, and last the rows those were built from. Overrides, page
// backgrounds and the found print setting stay.
void TPrintManager::ClearObjectLists() {
  FPages.Clear();
  FPassObjects.clear();
  FPassRows.clear();
  FRepeatedBody.clear();
  FRepeatedFooter.clear();
  FRepeatedPositioned.clear();
  FBodyObjects.Clear();
  FFooterObjects.Clear();
  FPositionedObjects.Clear();
  FDefaultFooterObjects.Clear();
  FBuiltRows.clear();
  HasConfigurableComponents = false;
}

void TPrintManager::KeepRows(std::unique_ptr<TTableData> rows) {
  if (rows) FBuiltRows.push_back(std::move(rows));
}

bool TPrintManager::LoadReportConfig(const QString& settingName, qint64 savedSettingId) {
  if (KeepOverrides) return FOverrides != nullptr;
  const bool later = FOverrides != nullptr;
  QString name = settingName;
  if (name.isEmpty() && FReport) name = FReport->GetName();
  // Emptied rather than freed, because a non-null FOverrides is what marks the next load as a
  // later one, even if this load finds nothing.
  if (later) FOverrides->Clear();
  TPrintReportConditionConfig settings;
  FPrintConfig =
      settings.FindPrintCondition(name, !later, savedSettingId, FReport ? FReport->GetRowId() : 0);
  if (!FPrintConfig) return false;
  TJsonValue* value = FPrintConfig->FindChild(QStringLiteral("value"));
  std::unique_ptr<TJsonValue> parsed;
  if (value && !value->FindObject() && !value->GetText().isEmpty()) {
    // Stored as JSON text.
    parsed = std::make_unique<TJsonValue>();
    if (!TJsonParser::Parse(value->GetText(), parsed.get())) parsed.reset();
    value = parsed.get();
  }
  TJsonValue* report = value ? value->FindChild(QStringLiteral("report")) : nullptr;
  if (!report) return false;
  // report may lie inside parsed, which is freed on return, so a copy is kept.
  FOverrides = report->Clone();
  return true;
}

void TPrintManager::SetOverrides(std::unique_ptr<TJsonValue> overrides) {
  FOverrides = std::move(overrides);
}

// The outputs are set to "visible, own text" first, so a caller can use them even when the result
// is false. For parent "/Header" and name "Title" the path becomes "Header/Title": Header is
// looked up in the top "components", then Title among Header's members or in its own "components".
// One segment not found ends the search.
bool TPrintManager::ApplyUserOverride(TReportComponentData* row, const QString& parentPath,
                                      bool& visible, QString& text) const {
  visible = true;
  text.clear();
  if (!FOverrides || !row || row->Name.trimmed().isEmpty()) return false;
  QString path =
      parentPath.isEmpty() ? row->Name.trimmed() : parentPath + u'/' + row->Name.trimmed();
  if (path.startsWith(u'/')) path.remove(0, 1);
  TJsonValue* entry = FindMember(FOverrides.get(), QStringLiteral("components"));
  for (const QString& segment : path.split(u'/')) {
    entry = FindEntry(entry, segment);
    if (!entry) return false;
  }
  if (TJsonValue* hidden = FindMember(entry, QStringLiteral("not_visible")))
    visible = !hidden->GetBoolean();
  if (TJsonValue* newText = FindMember(entry, QStringLiteral("new_text")))
    text = newText->GetString();
  return true;
}

QString TPrintManager::NextDocumentNumber(const QString& code) {
  // The qualified name reaches the base class's counter; without it this method would call itself.
  return QString::number(TDocumentNumbering::NextDocumentNumber(code));
}

// The pair in use is pushed before it is replaced, so nested outputs must end in the reverse order
// of their start. A restore without a matching set does nothing.
void TPrintManager::SetCanvases(TPCanvas* target, TPCanvas* measuring) {
  FSavedCanvases.emplace_back(TargetCanvas, MeasuringCanvas);
  TargetCanvas = target;
  MeasuringCanvas = measuring;
}

TPrintCanvasScope::TPrintCanvasScope(TPrintManager* manager, TPCanvas* target, TPCanvas* measuring)
    : FManager(manager) {
  FManager->SetCanvases(target, measuring);
}

TPrintCanvasScope::~TPrintCanvasScope() { FManager->RestoreCanvases(); }

void TPrintManager::RestoreCanvases() {
  if (FSavedCanvases.empty()) return;
  std::tie(TargetCanvas, MeasuringCanvas) = FSavedCanvases.back();
  FSavedCanvases.pop_back();
}

void TPrintManager::DrawPage(int n) {
  TPage* page = FPages.GetPage(n);
  if (!page) return;
  page->Draw(FPaper->EffectiveLeftMargin(), FPaper->EffectiveTopMargin());
}

// Page numbers start at 1. The footer reserve is held back from RemainingHeight and returned in
// FinishPage: with a body of 2770000 and a default footer of 60000 the reserve is 100000, which
// leaves 2670000 for the flow.
TPage* TPrintManager::NewPage() {
  if (FPages.Count() >= kMaxPages)
    throw PException(QStringLiteral("Wydruk przekroczył ") + QString::number(kMaxPages) +
                     QStringLiteral(" stron i został przerwany."));
  auto made = std::make_unique<TPage>(FPages.Count() + 1, this);
  made->BodyHeight = FPaper->BodyHeight();
  made->RemainingHeight = made->BodyHeight - FFooterReserve;
  TPage* page = FPages.Add(std::move(made));
  PlaceBackground(page);
  // Takes in the background here and the repeated objects in AddPage, so it stands for what a page
  // holds before anything flows onto it.
  page->FreshCount = page->BodyObjects().Count();
  return page;
}

// Prefers the row with this page's number, then one with a blank number, then the first row. With
// rows "1" and "3", page 2 therefore gets the picture of "1". The number is compared as text, so
// "01" does not match page 1. A chosen row without a name leaves the page without a background.
void TPrintManager::PlaceBackground(TPage* page) {
  if (PageBackgrounds.isEmpty()) return;
  const QString number = QString::number(page->Number);
  const TPageBackground* chosen = nullptr;
  for (const TPageBackground& row : PageBackgrounds)
    if (row.PageNo.trimmed() == number) {
      chosen = &row;
      break;
    }
  if (!chosen)
    for (const TPageBackground& row : PageBackgrounds)
      if (row.PageNo.trimmed().isEmpty()) {
        chosen = &row;
        break;
      }
  if (!chosen) chosen = &PageBackgrounds.first();
  if (chosen->Name.isEmpty()) return;
  QString key;
  GetPrintComponentTypeId(TPrintComponentKind::pcImage, key);
  std::unique_ptr<TTableData> rows = ReadReportComponents(
      QStringLiteral("[{\"id_sys_const_list-print_component_type\":") + QuoteJsonString(key) +
      QStringLiteral(",\"text_value\":") + QuoteJsonString(chosen->Name) +
      QStringLiteral(",\"print_on_every_page\":false}]"));
  auto* row = dynamic_cast<TReportComponentData*>(rows->GetRow(0));
  std::unique_ptr<TPrintObjectAbs> object = CreatePrintObject(PrintObjects(), key);
  if (!row || !object) return;
  if (auto* image = dynamic_cast<TPrintImageObject*>(object.get()))
    image->SetPageBackground(FPaper->PaperWidth, FPaper->PaperHeight);
  object->SetWidth(FPaper->BodyWidth());
  object->SetDefinition(row);
  object->SetManager(this);
  bool done = false;
  object->PlaceOnPage(page, done, false);
  // The object keeps using its row after this method returns, so both are stored; moving the
  // pointer does not move the table.
  FPassRows.push_back(std::move(rows));
  FPassObjects.push_back(std::move(object));
}

// Uses its own done flag, so placing repeated objects does not disturb the state of the body
// object whose layout caused the break.
TPage* TPrintManager::AddPage() {
  TPage* page = NewPage();
  bool done = false;
  for (TPrintObjectAbs* object : FRepeatedBody) object->PlaceOnPage(page, done, false);
  page->FreshCount = page->BodyObjects().Count();
  return page;
}

// The order sets the positions: repeated footers first, then a filler over the rest of the body,
// and only then is the reserve released for the default footer, which so comes at the bottom.
void TPrintManager::FinishPage(TPage* page) {
  bool done = false;
  for (TPrintObjectAbs* object : FRepeatedFooter) object->PlaceOnPage(page, done, false);
  if (page->RemainingHeight > 0) {
    FFiller->SetHeight(page->RemainingHeight);
    FFiller->PlaceOnPage(page, done, false);
  }
  page->RemainingHeight += FFooterReserve;
  for (const auto& object : FDefaultFooterObjects) object->PlaceOnPage(page, done, false);
  for (TPrintObjectAbs* object : FRepeatedPositioned) object->PlaceOnPage(page, done, true);
}

TPage* TPrintManager::BreakPage(TPage* page) {
  FinishPage(page);
  if (page->SectionEnd) FPages.AddResetPoint(page->Number);
  return AddPage();
}

// The caller's page moves along with each break. Take an object 3000000 high that cannot be split,
// with 2670000 left on a page already in use: the first try places nothing, the page is broken,
// the second try finds a fresh page and still places nothing, so a clipped piece of 2670000 is
// added and done is set. Without that, each new page would fail the same way until kMaxPages.
void TPrintManager::LayOutBodyObject(TPrintObjectAbs* object, TPage*& page, bool& done) {
  auto place = [&] {
    const int before = page->BodyObjects().Count();
    object->PlaceOnPage(page, done, false);
    if (done || page->BodyObjects().Count() != before || !page->IsFresh()) return;
    // It does not fit even an empty page: cut at the body's bottom, so that the report ends.
    if (std::unique_ptr<TPageObjectAbs> piece = object->CreatePageObject(page)) {
      piece->Height = std::max<qint64>(page->RemainingHeight, 0);
      piece->Clipped = true;
      page->AddBodyObject(std::move(piece));
      page->RemainingHeight = 0;
    }
    done = true;
  };
  // A page used up by the previous object is broken here, not earlier, so the last object leaves
  // no blank page behind it.
  if (page->RemainingHeight <= 0) page = BreakPage(page);
  place();
  if (object->IsEmpty()) LayOutComponentsIfEmpty(object, page, done);
  while (!done) {
    page = BreakPage(page);
    place();
  }
}

void TPrintManager::LayOutComponentsIfEmpty(TPrintObjectAbs* object, TPage*& page, bool& done) {
  TReportComponentData* definition = object->Definition();
  TJsonValue* replacements = definition ? definition->GetComponentsIfEmpty() : nullptr;
  if (!replacements || replacements->Count() == 0) return;
  std::unique_ptr<TTableData> rows = ReadReportComponents(replacements->GetJson());
  // Replacements that are empty in turn can add to FPassRows during the loop; the table itself
  // stays where it is, so this pointer remains valid.
  TTableData* kept = rows.get();
  FPassRows.push_back(std::move(rows));
  for (int i = 0; i < kept->GetRowCount(); ++i) {
    auto* row = dynamic_cast<TReportComponentData*>(kept->GetRow(i));
    if (!row) continue;
    QString key;
    GetPrintComponentTypeId(row->PrintComponentType, key);
    std::unique_ptr<TPrintObjectAbs> made = CreatePrintObject(PrintObjects(), key);
    if (!made) continue;
    TPrintObjectAbs* replacement = made.get();
    FPassObjects.push_back(std::move(made));
    // LayoutPages prepared only the objects in its lists, so one made during the pass needs its
    // report, manager and width set here.
    replacement->SetReport(FReport);
    replacement->SetDefinition(row);
    replacement->SetManager(this);
    replacement->SetWidth(FPaper->BodyWidth());
    if (!replacement->IsVisible()) continue;
    // Calls back into the method that led here, so an empty replacement can bring in its own
    // replacements.
    LayOutBodyObject(replacement, page, done);
  }
}

void TPrintManager::LayoutPages() {
  bool done = false;
  FBodyObjects.SetManager(this);
  FFooterObjects.SetManager(this);
  FDefaultFooterObjects.SetManager(this);
  FFiller->SetManager(this);
  FPositionedObjects.SetManager(this);
  const qint64 bodyWidth = FPaper->BodyWidth();
  FBodyObjects.SetWidth(bodyWidth);
  FFooterObjects.SetWidth(bodyWidth);
  FDefaultFooterObjects.SetWidth(bodyWidth);
  FFiller->SetWidth(bodyWidth);
  // Heights are asked for only after the managers and widths are set. The reserve must be known
  // before the first NewPage, which subtracts it.
  FFooterReserve = FDefaultFooterObjects.GetHeight() + kFooterGap;
  FFooterHeight = FFooterObjects.GetHeight();
  FPositionedObjects.SetWidth(bodyWidth);
  // The pages go before the pass objects and these before their rows, as each refers to the next.
  FPages.Clear();
  FPassObjects.clear();
  FPassRows.clear();
  Restart();

  // The repeated objects stand at their own place on page 1.
  TPage* page = NewPage();
  for (const auto& object : FBodyObjects) {
    if (!object->IsVisible()) continue;
    LayOutBodyObject(object.get(), page, done);
  }

  // A footer that does not fit the last page goes to a new last page.
  if (page->RemainingHeight < FFooterHeight && FFooterObjects.Count() > 0 && !page->IsFresh())
    page = BreakPage(page);
  // Pushes the footer down: with 1000000 left and a footer of 300000 the filler takes 700000. An
  // exact fit needs none.
  if (page->RemainingHeight > FFooterHeight) {
    FFiller->SetHeight(page->RemainingHeight - FFooterHeight);
    FFiller->PlaceOnPage(page, done, false);
  }
  done = false;
  for (const auto& object : FFooterObjects) object->PlaceOnPage(page, done, false);
  FinishPage(page);

  page = FPages.GetPage(1);
  // The flow has used RemainingHeight up, so it is reset and serves the positioned objects as a
  // marker: 0 sends the next visible one to the following page.
  page->RemainingHeight = page->BodyHeight;
  for (const auto& object : FPositionedObjects) {
    if (!object->IsVisible()) continue;
    if (page->RemainingHeight == 0) {
      // No page follows the last one: what comes after a page break there is dropped.
      TPage* next = FPages.GetPage(page->Number + 1);
      if (!next) break;
      page = next;
      page->RemainingHeight = page->BodyHeight;
    }
    object->PlaceOnPage(page, done, true);
  }
  FPages.SetManager(this);
}
