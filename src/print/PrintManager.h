#pragma once
// The print manager: holds the print objects of one report, lays them out on pages and draws
// a chosen page. The body flows from the top margin down over as many pages as it needs;
// objects marked to print on every page repeat at the top of each later page; every page keeps
// a reserve at its bottom for the default footer; footer components end the last page;
// positioned components stand at their paper coordinates. The layout is made again for every
// output pass, so texts are expanded and counters restart each time.

#include <QtCore/QList>
#include <memory>
#include <utility>
#include <vector>

#include "editing/ParserTextVariable.h"
#include "print/PrintObjects.h"

class TJsonValue;
class TPrintSpaceObject;
class TTableData;

class TPrintManager;

// The canvases of one output set on a print manager for the scope's life, given back however
// the output ends.
class TPrintCanvasScope {
public:
  TPrintCanvasScope(TPrintManager* manager, TPCanvas* target, TPCanvas* measuring);
  ~TPrintCanvasScope();
  TPrintCanvasScope(const TPrintCanvasScope&) = delete;
  TPrintCanvasScope& operator=(const TPrintCanvasScope&) = delete;

private:
  TPrintManager* FManager;
};

// One row of a report's page backgrounds: the page it applies to ("" for every page without
// a row of its own) and the picture's name.
struct TPageBackground {
  QString PageNo;
  QString Name;
};

// The manager is the numbering of "$counter(" as well: text variables reach it through the
// print manager their context names.
class TPrintManager : public TPrintManagerAbs, public TDocumentNumbering {
public:
  // A pass stops with an error past this many pages: a report that never ends is a fault.
  static constexpr int kMaxPages = 100000;

  TPrintManager();
  ~TPrintManager() override;

  void AddBodyObject(std::unique_ptr<TPrintObjectAbs> object);
  void AddFooterObject(std::unique_ptr<TPrintObjectAbs> object);
  void AddPositionedObject(std::unique_ptr<TPrintObjectAbs> object);
  void AddDefaultFooterObject(std::unique_ptr<TPrintObjectAbs> object);
  void ClearObjectLists();
  // Keeps component rows read while building the report for as long as its objects live.
  void KeepRows(std::unique_ptr<TTableData> rows);

  // Loads the user's saved print setting of the report (by name, or the default one on the
  // first load); true when it holds overrides.
  bool LoadReportConfig(const QString& settingName, qint64 savedSettingId);
  // Takes the overrides (the "report" object of a saved setting) directly.
  void SetOverrides(std::unique_ptr<TJsonValue> overrides);
  TJsonValue* Overrides() const { return FOverrides.get(); }
  // The saved setting the last load found; nullptr when none.
  TTableRowDstAbs* PrintConfig() const { return FPrintConfig; }
  // The override of the component at parentPath: whether it shows and the text replacing its
  // own (empty: its own). True when an entry was found. The row is never changed: callers put
  // the text into a copy of it.
  bool ApplyUserOverride(TReportComponentData* row, const QString& parentPath, bool& visible,
                         QString& text) const;

  // Lays the report out; afterwards PageCount pages exist.
  void LayoutPages();
  // Draws page n on the target canvas; nothing for a page that does not exist.
  void DrawPage(int n);
  // Outputs nest (a PDF saved from the preview): each restore gives back the canvases its own
  // set found.
  void SetCanvases(TPCanvas* target, TPCanvas* measuring);
  void RestoreCanvases();

  TPage* AddPage() override;
  int PageCount() const override { return FPages.Count(); }
  QString NextDocumentNumber(const QString& code) override;
  int SectionPageNumber(int n) const override { return FPages.SectionPageNumber(n); }
  int SectionPageCount(int n) const override { return FPages.SectionPageCount(n); }

  void SetReport(TSysReportDst* report) { FReport = report; }
  TSysReportDst* Report() const { return FReport; }
  const TPageList& Pages() const { return FPages; }
  const TPrintObjectList& BodyObjects() const { return FBodyObjects; }
  const TPrintObjectList& PositionedObjects() const { return FPositionedObjects; }
  const TPrintObjectList& FooterObjects() const { return FFooterObjects; }
  const TPrintObjectList& DefaultFooterObjects() const { return FDefaultFooterObjects; }
  qint64 FooterReserve() const { return FFooterReserve; }
  qint64 FooterHeight() const { return FFooterHeight; }
  QList<TPageBackground> PageBackgrounds;
  // Some component may be hidden or retitled by the user.
  bool HasConfigurableComponents = false;
  // Set while a configuration not yet stored is tried: a build keeps the overrides given.
  bool KeepOverrides = false;

protected:
  TPage* NewPage();
  void FinishPage(TPage* page);

private:
  // Places one body object over as many pages as it needs, with its replacement when empty.
  void LayOutBodyObject(TPrintObjectAbs* object, TPage*& page, bool& done);
  void LayOutComponentsIfEmpty(TPrintObjectAbs* object, TPage*& page, bool& done);
  TPage* BreakPage(TPage* page);
  void PlaceBackground(TPage* page);

  std::vector<std::pair<TPCanvas*, TPCanvas*>> FSavedCanvases;
  TSysReportDst* FReport = nullptr;
  // Declared before the objects so that they go first.
  std::vector<std::unique_ptr<TTableData>> FBuiltRows;
  TPrintObjectList FBodyObjects;
  TPrintObjectList FFooterObjects;
  TPrintObjectList FPositionedObjects;
  std::vector<TPrintObjectAbs*> FRepeatedBody;
  std::vector<TPrintObjectAbs*> FRepeatedPositioned;
  std::vector<TPrintObjectAbs*> FRepeatedFooter;
  TPrintObjectList FDefaultFooterObjects;
  TPageList FPages;
  qint64 FFooterReserve = 0;
  qint64 FFooterHeight = 0;
  std::unique_ptr<TPrintSpaceObject> FFiller;
  TTableRowDstAbs* FPrintConfig = nullptr;
  std::unique_ptr<TJsonValue> FOverrides;
  std::vector<std::unique_ptr<TPrintObjectAbs>> FPassObjects;
  std::vector<std::unique_ptr<TTableData>> FPassRows;
};
