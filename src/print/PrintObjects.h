#pragma once
// The two stages of a print. A print object (one per report component) reads its definition,
// expands its texts and measures itself; the print manager then asks it to place itself on the
// current page, and it answers with page objects: finished, positioned pieces that draw
// themselves. An object that does not fit continues on the next page with further pieces.
// Pages keep their pieces; the page list keeps the points where page numbering restarts.
//
// PlaceOnPage (page, done, positioned) is the contract the print manager relies on:
// - in the flow, pieces go to the page's body list and their heights come off its remaining
//   height; positioned, they stand at the object's paper position and take no height;
// - done false asks for a new page and another call; every object reports done at the latest
//   when nothing of it is left;
// - an object whose visibility condition fails places nothing and reports done.

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>
#include <vector>

#include "drawing/Fonts.h"
#include "foundation/libGlobalType.h"
#include "platform/PObject.h"
#include "print/PaperDim.h"

class IGridRow;
class TPage;
class TPageObjectAbs;
class TPCanvas;
class TPrintManagerAbs;
class TReportComponentData;
class TRTTIObjectList;
class TSysReportDst;
class TTableRowDstAbs;
struct TTextVariableContext;

class TPrintObjectAbs;

// An owning list of print objects.
class TPrintObjectList : public TPObject {
public:
  TPrintObjectList();
  ~TPrintObjectList() override;

  void Add(std::unique_ptr<TPrintObjectAbs> object);
  // Nullptr past the end.
  TPrintObjectAbs* Item(int index) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  void Clear();
  void SetManager(TPrintManagerAbs* manager);
  void SetWidth(qint64 width);
  // The items' heights added up.
  qint64 GetHeight() const;

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

private:
  TPrintManagerAbs* FManager = nullptr;
  std::vector<std::unique_ptr<TPrintObjectAbs>> FItems;
};

class TPrintObjectAbs : public TPObject {
public:
  TPrintObjectAbs();
  ~TPrintObjectAbs() override;

  // Restarts the pass, takes the width and clamps it by the definition's minimum and maximum.
  virtual void SetWidth(qint64 availableWidth);
  // The report-component row; not owned.
  virtual void SetDefinition(TReportComponentData* row);
  // The same row, owned from now on (rows made during a layout pass).
  void SetOwnedDefinition(std::unique_ptr<TReportComponentData> row);
  // Takes the report's default font for objects that print text.
  virtual void SetReport(TSysReportDst* report);
  TPrintObjectList& GetChildren();
  // Forgets what an earlier layout pass computed.
  virtual void Reset() {}
  virtual QString GetDefaultFontName() const { return QStringLiteral("Arial"); }
  virtual int GetDefaultFontSize() const { return 10; }
  virtual void SetManager(TPrintManagerAbs* manager);
  virtual void PlaceOnPage(TPage* page, bool& done, bool positioned);
  // The piece that draws the whole object; nullptr when its condition fails.
  virtual std::unique_ptr<TPageObjectAbs> CreatePageObject(TPage* page) = 0;
  virtual qint64 GetContentWidth();
  virtual qint64 GetHeight() = 0;
  // True when the object printed nothing and its "components_if_empty" print in its place.
  virtual bool IsEmpty() { return false; }

  // The definition's "visible" condition for the manager's data row; true without one.
  bool IsVisible() const;
  // The font (when the object prints text) on the canvas; nothing for a missing canvas.
  void SelectFont(TPCanvas* canvas) const;

  TPrintManagerAbs* Manager() const { return FManager; }
  TReportComponentData* Definition() const { return FDefinition; }
  TSysReportDst* Report() const { return FReport; }
  qint64 AvailableWidth() const { return FAvailableWidth; }
  qint64 Width() const { return FWidth; }
  THorizontalAlign HorizontalAlign() const { return FHorizontalAlign; }
  TVerticalAlign VerticalAlign() const { return FVerticalAlign; }
  qint32 RowSpan() const { return FRowSpan; }
  qint32 ColumnSpan() const { return FColumnSpan; }
  qint64 PositionX() const { return FPositionX; }
  qint64 PositionY() const { return FPositionY; }
  bool OnEveryPage() const { return FOnEveryPage; }
  quint8 BackgroundStyle() const { return FBackgroundStyle; }
  const TPFont* Font() const { return FFont.get(); }
  // The path of the enclosing components ("a/b"), empty at the top level; overrides use it.
  QString ParentPath;

protected:
  void ClampWidth();
  // Adds a piece in the flow (its height comes off the page) or at the object's position.
  void AddPiece(TPage* page, std::unique_ptr<TPageObjectAbs> piece, bool positioned) const;

  TPrintManagerAbs* FManager = nullptr;
  qint64 FAvailableWidth = 0;
  TReportComponentData* FDefinition = nullptr;
  std::unique_ptr<TReportComponentData> FOwnedDefinition;
  THorizontalAlign FHorizontalAlign = THorizontalAlign::haLeft;
  qint32 FRowSpan = 0;
  qint32 FColumnSpan = 0;
  TSysReportDst* FReport = nullptr;
  qint64 FPositionX = 0;
  qint64 FPositionY = 0;
  std::unique_ptr<TPrintObjectList> FChildren;
  qint64 FWidth = 0;
  std::unique_ptr<TPFont> FFont;
  quint8 FBackgroundStyle = 0;
  TVerticalAlign FVerticalAlign = TVerticalAlign::vaTop;
  bool FOnEveryPage = false;
};

// An owning list of page objects.
class TPageObjectList : public TPObject {
public:
  TPageObjectList();
  ~TPageObjectList() override;

  TPageObjectAbs* Add(std::unique_ptr<TPageObjectAbs> object);
  TPageObjectAbs* Item(int index) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  void SetManager(TPrintManagerAbs* manager);

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

private:
  std::vector<std::unique_ptr<TPageObjectAbs>> FItems;
};

// One placed piece of a print object. Pieces keep plain references to their print objects,
// which outlive the pages.
class TPageObjectAbs : public TPObject {
public:
  TPageObjectAbs(TPrintObjectAbs* printObject, TPage* page);
  ~TPageObjectAbs() override;

  virtual void SetManager(TPrintManagerAbs* manager);
  TPageObjectList& GetChildren();
  // The box shaded in the print object's background style.
  virtual void DrawBackground(qint64 left, qint64 top, qint64 width, qint64 height);
  // Fonts selected, background and frame drawn; descendants draw their content after it.
  virtual void Draw(qint64 left, qint64 top);

  TPrintObjectAbs* PrintObject = nullptr;
  TPrintManagerAbs* Manager = nullptr;
  qint64 Height = 0;
  // How far the next body piece of the page moves up into this one.
  qint64 Overlap = 0;
  qint64 Width = 0;
  // Device position of the last drawing.
  qint64 Left = 0;
  qint64 Top = 0;
  qint32 GridRow = 0;
  qint32 GridColumn = 0;
  // 1: no frame; greater: a frame of the canvas.
  qint32 FrameKind = 1;
  qint64 InnerPenWidth = 2000;
  qint64 OuterPenWidth = 5000;
  qint32 RowSpan = 0;
  qint32 ColumnSpan = 0;
  // Paper position of a positioned piece.
  qint64 PositionX = 0;
  qint64 PositionY = 0;
  TPage* Page = nullptr;
  THorizontalAlign HorizontalAlign = THorizontalAlign::haLeft;
  TVerticalAlign VerticalAlign = TVerticalAlign::vaTop;
  // Placed cut at the body's bottom because it could not fit even an empty page: drawn
  // clipped to its height, with a dashed line at the cut.
  bool Clipped = false;

protected:
  // The children are made on first request: a layout pass places a long table's rows by their
  // heights alone, and a preview draws few of its pages.
  void DeferChildren() { FChildrenDeferred = true; }
  virtual void BuildDeferredChildren() {}

private:
  std::unique_ptr<TPageObjectList> FChildren;
  bool FChildrenDeferred = false;
};

class TPage : public TPObject {
public:
  TPage(int number, TPrintManagerAbs* manager);
  ~TPage() override;

  TPageObjectAbs* AddBodyObject(std::unique_ptr<TPageObjectAbs> object);
  TPageObjectAbs* AddPositionedObject(std::unique_ptr<TPageObjectAbs> object);
  // Nullptr when the body is empty.
  TPageObjectAbs* LastBodyObject() const;
  void SetManager(TPrintManagerAbs* manager);
  // Body pieces one below the other from (left, top), positioned ones at their paper position.
  void Draw(qint64 left, qint64 top);
  // True while nothing but what every page repeats stands in the body.
  bool IsFresh() const { return FBodyObjects.Count() <= FreshCount; }

  int Number = 0;
  TPrintManagerAbs* Manager = nullptr;
  qint64 RemainingHeight = 0;
  qint64 BodyHeight = 0;
  // Page numbering restarts after this page.
  bool SectionEnd = false;
  // Body pieces that opening the page placed (background, repeated headers).
  int FreshCount = 0;

  const TPageObjectList& BodyObjects() const { return FBodyObjects; }
  const TPageObjectList& PositionedObjects() const { return FPositionedObjects; }

private:
  void DrawPiece(TPageObjectAbs* piece, qint64 left, qint64 top);
  TPageObjectList FBodyObjects;
  TPageObjectList FPositionedObjects;
};

class TPageList : public TPObject {
public:
  TPageList();
  ~TPageList() override;

  TPage* Add(std::unique_ptr<TPage> page);
  // 1-based; nullptr out of range.
  TPage* GetPage(int number) const;
  int Count() const { return static_cast<int>(FPages.size()); }
  void Clear();
  // Numbering restarts after this page.
  void AddResetPoint(int pageNumber);
  const QList<int>& ResetPoints() const { return FResetPoints; }
  // The number page n shows within its section, and the page count of that section.
  int SectionPageNumber(int n) const;
  int SectionPageCount(int n) const;
  void SetManager(TPrintManagerAbs* manager);

private:
  std::vector<std::unique_ptr<TPage>> FPages;
  QList<int> FResetPoints;
  TPrintManagerAbs* FManager = nullptr;
};

// What print and page objects need of the print manager.
class TPrintManagerAbs : public TPObject {
public:
  TPrintManagerAbs();
  ~TPrintManagerAbs() override;

  virtual TPage* AddPage() = 0;
  virtual int PageCount() const = 0;
  // The numbering's next value for the code, as decimal text.
  virtual QString NextDocumentNumber(const QString& code) = 0;
  virtual int SectionPageNumber(int n) const = 0;
  virtual int SectionPageCount(int n) const = 0;

  qint64 GetLanguageId() const { return FLanguageId; }
  void SetLanguageId(qint64 languageId) { FLanguageId = languageId; }
  // The row conditions and text variables are evaluated for: the printed grid row's table row,
  // else the option manager's act row.
  TTableRowDstAbs* GetDataRow() const;
  // Takes the manager and its layout.
  void SetOptionManager(TPObject* optionManager);
  TPObject* OptionManager() const { return FOptionManager; }
  TPObject* Layout() const { return FLayout; }
  void SetLayout(TPObject* layout) { FLayout = layout; }
  // What text variables expand with in this print.
  TTextVariableContext TextContext(TDataTextType textKind) const;
  // The registry print objects made during layout come from; the print library's own classes
  // when none is set.
  TRTTIObjectList* PrintObjects() const;
  void SetPrintObjects(TRTTIObjectList* registry) { FPrintObjects = registry; }

  // 0 the print marked "Oryginał", 1 "Kopia", 2 the duplicate, 3 none.
  quint8 CopyKind = 0;
  bool CopyMarking = false;
  bool SelectedRowsOnly = false;
  QString FileName;
  IGridRow* GridRow = nullptr;
  // The parameters' edit buffer, sent with definition scripts.
  TPObject* EditBuffer = nullptr;
  TPCanvas* TargetCanvas = nullptr;
  TPCanvas* MeasuringCanvas = nullptr;
  // The day a duplicate is marked with.
  QDate PrintDate = QDate::currentDate();

  TPaperDim& Paper() const { return *FPaper; }

protected:
  std::unique_ptr<TPaperDim> FPaper;
  qint64 FLanguageId = 0;
  TPObject* FLayout = nullptr;
  TPObject* FOptionManager = nullptr;
  TRTTIObjectList* FPrintObjects = nullptr;
};
