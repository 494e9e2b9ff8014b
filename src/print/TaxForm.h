#pragma once
// Official forms printed field by field: a framed box with a small running number in its
// corner, a title beside it and its value below: free text, a row of character boxes or a comb,
// or labelled check boxes. Areas hold further fields inside one frame. Numbers run per print
// ("Pit" numbering); a field is placed only where it fits.

#include <QtCore/QList>

#include "print/PrintObjects.h"

class TTableData;

class TPrintPitObject : public TPrintObjectAbs {
public:
  TPrintPitObject();
  ~TPrintPitObject() override;

  void SetWidth(qint64 availableWidth) override;
  void SetDefinition(TReportComponentData* row) override;
  void SetManager(TPrintManagerAbs* manager) override;
  void PlaceOnPage(TPage* page, bool& done, bool positioned) override;
  std::unique_ptr<TPageObjectAbs> CreatePageObject(TPage* page) override;
  qint64 GetContentWidth() override;
  qint64 GetHeight() override { return FHeight; }

  const QString& Title() const { return FTitle; }
  const QString& NumberText() const { return FNumberText; }
  const TPFont& TitleFont() const { return *FTitleFont; }
  quint8 FrameKind() const { return FFrameKind; }
  THorizontalAlign ValueHorizontalAlign() const { return FValueHorizontalAlign; }
  TVerticalAlign ValueVerticalAlign() const { return FValueVerticalAlign; }
  THorizontalAlign TitleHorizontalAlign() const { return FTitleHorizontalAlign; }
  TVerticalAlign TitleVerticalAlign() const { return FTitleVerticalAlign; }
  // The title font on a canvas (nothing without one).
  void SelectTitleFont(TPCanvas* canvas) const;

protected:
  virtual std::unique_ptr<TPageObjectAbs> MakePageObject(TPage* page) = 0;
  // The member's own part of the page object, after the shared one.
  virtual void FillPageObject(TPageObjectAbs* piece) {}
  // The next number of the print's "Pit" numbering with its ending, unless the component
  // turns numbering off.
  void TakeNumber(const QString& ending);
  QString Expand(const QString& text, TDataTextType kind) const;

  QString FTitleTemplate;
  QString FTitle;
  std::unique_ptr<TPFont> FTitleFont;
  QString FNumberText;
  qint64 FHeight = 0;
  qint64 FFixedWidth = 0;
  quint8 FFrameKind = 2;
  THorizontalAlign FTitleHorizontalAlign = THorizontalAlign(1);
  TVerticalAlign FTitleVerticalAlign = TVerticalAlign(0);
  THorizontalAlign FValueHorizontalAlign = THorizontalAlign(0);
  TVerticalAlign FValueVerticalAlign = TVerticalAlign(0);
  bool FAutoNumberOff = false;
};

class TPagePitObject : public TPageObjectAbs {
public:
  using TPageObjectAbs::TPageObjectAbs;
  void Draw(qint64 left, qint64 top) override;
  // The title wrapped beside the number, with 0.3 mm above it; 0 without title and number.
  qint64 GetTitleHeight() const;

  QString Title;
  QString NumberText;
  qint64 NumberWidth = 0;

protected:
  TPrintPitObject* Field() const { return dynamic_cast<TPrintPitObject*>(PrintObject); }
  // "$page_no" as the page's number in its section, "/" and the section's page count.
  QString WithPageNumber(const QString& text) const;
};

// --- area ---

class TPrintPitAreaObject : public TPrintPitObject {
public:
  TPrintPitAreaObject();
  ~TPrintPitAreaObject() override;
  void SetWidth(qint64 availableWidth) override;
  void SetDefinition(TReportComponentData* row) override;
  void SetManager(TPrintManagerAbs* manager) override;
  // Its own height, or, without one, the top inset and its fields one below the other.
  qint64 GetHeight() override;
  qint64 LeftInset() const { return FLeftInset; }
  qint64 TopInset() const { return FTopInset; }
  const QString& Text() const { return FText; }

protected:
  std::unique_ptr<TPageObjectAbs> MakePageObject(TPage* page) override;
  void FillPageObject(TPageObjectAbs* piece) override;

private:
  QString FTextTemplate;
  QString FText;
  std::unique_ptr<TTableData> FComponents;
  qint64 FLeftInset = 0;
  qint64 FTopInset = 0;
};

class TPagePitAreaObject : public TPagePitObject {
public:
  using TPagePitObject::TPagePitObject;
  void Draw(qint64 left, qint64 top) override;
  QString Text;
};

// --- boxed value ---

class TPrintPitEditObject : public TPrintPitObject {
public:
  TPrintPitEditObject();
  ~TPrintPitEditObject() override;
  void SetDefinition(TReportComponentData* row) override;
  void SetManager(TPrintManagerAbs* manager) override;
  // Without a height of its own, the title block and the value wrapped below it.
  qint64 GetHeight() override;

  const QString& Value() const { return FValue; }
  const TPFont& ValueFont() const { return *FValueFont; }
  qint64 BoxWidth() const { return FBoxWidth; }
  qint64 Gap() const { return FGap; }
  int BoxCount() const { return FBoxCount; }
  qint64 LeftInset() const { return FLeftInset; }
  qint64 TopInset() const { return FTopInset; }
  // 0 none, 1 character boxes, 2 a comb.
  quint8 BoxStyle() const { return FBoxStyle; }

protected:
  std::unique_ptr<TPageObjectAbs> MakePageObject(TPage* page) override;
  void FillPageObject(TPageObjectAbs* piece) override;

private:
  QString FValueTemplate;
  QString FValue;
  std::unique_ptr<TPFont> FValueFont;
  qint64 FBoxWidth = 0;
  qint64 FGap = 0;
  int FBoxCount = 0;
  qint64 FLeftInset = 0;
  qint64 FTopInset = 0;
  quint8 FBoxStyle = 0;
};

class TPagePitEditObject : public TPagePitObject {
public:
  using TPagePitObject::TPagePitObject;
  void Draw(qint64 left, qint64 top) override;
  QString Value;
};

// --- text ---

class TPrintPitTextObject : public TPrintPitObject {
public:
  TPrintPitTextObject();
  ~TPrintPitTextObject() override;
  void SetDefinition(TReportComponentData* row) override;
  void SetManager(TPrintManagerAbs* manager) override;
  const QString& Value() const { return FValue; }
  const TPFont& ValueFont() const { return *FValueFont; }

protected:
  std::unique_ptr<TPageObjectAbs> MakePageObject(TPage* page) override;
  void FillPageObject(TPageObjectAbs* piece) override;

private:
  QString FValueTemplate;
  QString FValue;
  std::unique_ptr<TPFont> FValueFont;
};

class TPagePitTextObject : public TPagePitObject {
public:
  using TPagePitObject::TPagePitObject;
  void Draw(qint64 left, qint64 top) override;
  QString Value;
};

// --- check boxes ---

class TCheckObject : public TPObject {
public:
  qint64 PositionX = 0;
  qint64 PositionY = 0;
  bool Checked = false;
};

struct TCheckItem {
  QString label;
  std::unique_ptr<TCheckObject> check;
};

class TPrintPitCheckObject : public TPrintPitObject {
public:
  TPrintPitCheckObject();
  ~TPrintPitCheckObject() override;
  void SetDefinition(TReportComponentData* row) override;
  // Reads the boxes afresh; a value or a box's value that is no whole number raises
  // EConvertError.
  void SetManager(TPrintManagerAbs* manager) override;
  const std::vector<TCheckItem>& Items() const { return FItems; }
  const QString& Value() const { return FValue; }

protected:
  std::unique_ptr<TPageObjectAbs> MakePageObject(TPage* page) override;
  void FillPageObject(TPageObjectAbs* piece) override;

private:
  QString FValueTemplate;
  QString FValue;
  std::vector<TCheckItem> FItems;
};

class TPagePitCheckObject : public TPagePitObject {
public:
  using TPagePitObject::TPagePitObject;
  void Draw(qint64 left, qint64 top) override;
  // The print object's, not owned.
  const std::vector<TCheckItem>* Items = nullptr;
  QString Value;
};
