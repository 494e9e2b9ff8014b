#pragma once
// The simple print objects: text (also the caption of tables and the cell of grids), forced
// page break, vertical space (also the print manager's filler) and image (also the page
// background), with the pieces they place on pages.

#include "print/PrintObjects.h"

class TPrintTextObject : public TPrintObjectAbs {
public:
  TPrintTextObject();

  void SetDefinition(TReportComponentData* row) override;
  // Expands the texts again: every layout pass starts afresh.
  void SetManager(TPrintManagerAbs* manager) override;
  void PlaceOnPage(TPage* page, bool& done, bool positioned) override;
  std::unique_ptr<TPageObjectAbs> CreatePageObject(TPage* page) override;
  qint64 GetContentWidth() override;
  // Measured again only when the text, the width or the canvas changed: grids and tables ask
  // for it again and again, and every pass lays the same report out.
  qint64 GetHeight() override;
  bool IsEmpty() override;

  const QString& Text() const { return FText; }
  qint64 Leading() const { return FLeading; }
  // Font and line spacing on the canvas.
  void SelectFontAndLeading(TPCanvas* canvas) const;

private:
  QString FTemplate;
  QString FPrefixTemplate;
  QString FText;
  QString FRemainingText;
  QString FPrefix;
  qint64 FLeading = 0;
  qint64 FMinimumHeight = 0;
  quint8 FFrameKind = 0;
  bool FContinuing = false;
  qint64 FMeasuredHeight = -1;
  qint64 FMeasuredWidth = -1;
  QString FMeasuredText;
  TPCanvas* FMeasuredOn = nullptr;
};

class TPageTextObject : public TPageObjectAbs {
public:
  using TPageObjectAbs::TPageObjectAbs;
  // Page numbers and the copy mark are known only now, after the whole layout.
  void Draw(qint64 left, qint64 top) override;
  // The text as drawn on the page ("$page_no" and "$oryginal_copy" replaced).
  QString ShownText() const;

  QString Text;
  QString Prefix;
};

class TPrintNewPageObject : public TPrintObjectAbs {
public:
  void SetDefinition(TReportComponentData* row) override;
  void PlaceOnPage(TPage* page, bool& done, bool positioned) override;
  std::unique_ptr<TPageObjectAbs> CreatePageObject(TPage* page) override;
  qint64 GetHeight() override { return 0; }
  bool ResetPageCounter() const { return FResetPageCounter; }

private:
  bool FResetPageCounter = false;
};

class TPageNewPageObject : public TPageObjectAbs {
public:
  using TPageObjectAbs::TPageObjectAbs;
};

class TPrintSpaceObject : public TPrintObjectAbs {
public:
  void SetDefinition(TReportComponentData* row) override;
  void PlaceOnPage(TPage* page, bool& done, bool positioned) override;
  std::unique_ptr<TPageObjectAbs> CreatePageObject(TPage* page) override;
  qint64 GetHeight() override { return FHeight; }
  void SetHeight(qint64 height) { FHeight = height; }

private:
  qint64 FHeight = 50000;
};

class TPageSpaceObject : public TPageObjectAbs {
public:
  using TPageObjectAbs::TPageObjectAbs;
};

class TPrintImageObject : public TPrintObjectAbs {
public:
  void SetDefinition(TReportComponentData* row) override;
  void SetManager(TPrintManagerAbs* manager) override;
  // Placed only where it fits whole, so that it prints once.
  void PlaceOnPage(TPage* page, bool& done, bool positioned) override;
  std::unique_ptr<TPageObjectAbs> CreatePageObject(TPage* page) override;
  qint64 GetHeight() override;
  // Drawn over the whole paper and taking no room.
  void SetPageBackground(qint64 paperWidth, qint64 paperHeight);

  bool IsPageBackground() const { return FPageBackground; }
  const QString& FileName() const { return FFileName; }
  qint64 BackgroundWidth() const { return FBackgroundWidth; }
  qint64 BackgroundHeight() const { return FBackgroundHeight; }
  // The file a name stands for: itself when it exists, else in the company's resources.
  static QString ResolveFile(const QString& name);

private:
  bool FPageBackground = false;
  QString FFileNameTemplate;
  QString FFileName;
  qint64 FHeight = 0;
  qint64 FImageWidth = 0;
  qint64 FBackgroundHeight = 0;
  qint64 FBackgroundWidth = 0;
};

class TPageImageObject : public TPageObjectAbs {
public:
  using TPageObjectAbs::TPageObjectAbs;
  void Draw(qint64 left, qint64 top) override;

  QString FileName;
};

// The text a wrapped piece printed: the part of the text its lines (kLineMark-separated) took,
// and the rest from the first character not printed.
void SplitWrappedText(const QString& text, const QString& lines, QString& printed, QString& rest);
