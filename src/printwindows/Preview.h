#pragma once
// "Podgląd wydruku": the laid-out pages of a report, one white panel a page in a scroll box at
// 96 pixels per inch, with printing, saving as PDF, sending and page navigation.

#include <QtGui/QImage>
#include <functional>
#include <memory>

#include "drawing/Colors.h"
#include "platform/PLists.h"
#include "platformwidgets/PStdControls.h"

class TGradientPanel;
class TPreviewCanvasGraph;
class TPrintManager;
class TReportMaker;

// The page number typed by the user; its label, right of it, reads "/ " and the page count.
class TPageNumberEdit : public TPLabelEdit {
public:
  explicit TPageNumberEdit(TPComponent* owner = nullptr);
  void SetPageNumber(int n);
  void SetPageCount(int n);
  int PageCount() const { return FPageCount; }
  // Runs with the page typed when it is a page other than the current one.
  std::function<void(int)> OnPageChanged;
  // Takes the typed number; one that is no page of the report brings the current one back.
  void Commit();

protected:
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  int FPageCount = 0;
  int FPageNumber = 1;
};

// A page's paper: its background, and the unprintable bands around the printable area.
class TPreviewPanel : public TPPanel {
public:
  explicit TPreviewPanel(TPComponent* owner = nullptr);
  TColor BandColor;
  int TopBand = 0;
  int BottomBand = 0;
  int LeftBand = 0;
  int RightBand = 0;

protected:
  void paintEvent(QPaintEvent* event) override;
};

// One page: its panel in the scroll box and, over the printable area, the paint box the print
// manager draws the page on.
class TPreviewPage : public TPObject {
public:
  explicit TPreviewPage(int number);
  ~TPreviewPage() override;
  void SetScrollBox(TPScrollBox* scrollBox);
  void SetPreviewCanvas(TPreviewCanvasGraph* canvas) { FPreviewCanvas = canvas; }
  // Sizes the panel as the paper, its bands and padding as the printer's offsets.
  void SetPrintManager(TPrintManager* manager);
  void SetPosition(int left, int top);
  int PageNumber() const { return FPageNumber; }
  int Top() const { return FTop; }
  int Left() const { return FLeft; }
  TPreviewPanel* Panel() const { return FPanel.get(); }
  TPPaintBox* PaintBox() const { return FPaintBox; }

private:
  void Paint();

  TPPaintBox* FPaintBox = nullptr;  // the panel's
  std::unique_ptr<TPreviewPanel> FPanel;
  TPrintManager* FPrintManager = nullptr;
  TPreviewCanvasGraph* FPreviewCanvas = nullptr;
  TPScrollBox* FScrollBox = nullptr;
  int FTop = 0;
  int FLeft = 0;
  int FPageNumber;
};

class TPreviewPageList : public TPObjectListOf<TPreviewPage> {
public:
  TPreviewPageList() : TPObjectListOf<TPreviewPage>(true) {}
};

class TPreview : public TPForm {
public:
  static constexpr int kGap = 8;
  static constexpr int kToolbarHeight = 42;
  // The buttons' pictures, in the buttons' order.
  enum TPicture { pSavePdf, pPrint, pMail, pPrevious, pNext };
  static constexpr int kPictureSide = 26;
  // A picture drawn whole and centred in a square of that side; greyed for a disabled button.
  static QImage Picture(TPicture picture, int side, bool enabled = true);

  explicit TPreview(TPComponent* owner = nullptr);
  ~TPreview() override;

  // The canvas the report was laid out on (the maker's); the pages paint with it.
  void SetPreviewCanvas(TPreviewCanvasGraph* canvas) { FPreviewCanvas = canvas; }
  // Takes the maker and its print manager and makes a panel for each page laid out.
  void SetMaker(TReportMaker* maker);
  void GoToPage(int n);
  // The page most seen in the scroll box becomes the current one.
  void UpdateCurrentPage();
  void LayoutPages();
  int CurrentPage() const { return FCurrentPage; }
  int PageCount() const { return FPageList.Count(); }
  // Page n (1-based); nullptr when the report has no such page.
  TPreviewPage* Page(int n) const;
  TPScrollBox* ScrollBox() const { return FScrollBox; }
  TPageNumberEdit* PageNumberEdit() const { return FPageNumberEdit; }
  TPSpeedButton* PreviousButton() const { return FPrevious; }
  TPSpeedButton* NextButton() const { return FNext; }
  // The toolbar's buttons in the order of the pictures.
  TPSpeedButton* Button(int index) const;

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TPSpeedButton* AddButton(const QString& hint, TPicture picture, int left);
  void UpdateButtons();
  void SaveToPdfAction();
  void PrintAction();
  void MailAction();
  // The report laid out again on the preview's canvases after another output's layout.
  void Relayout();
  // Scrolls the box under the mouse as the wheel asks; false when no scroll box is there.
  bool WheelScroll(QWidget* under, const QWheelEvent* event);

  TPreviewPageList FPageList;
  TPrintManager* FPrintManager = nullptr;
  TReportMaker* FReportMaker = nullptr;
  TPreviewCanvasGraph* FPreviewCanvas = nullptr;
  TGradientPanel* FToolbar = nullptr;
  TPScrollBox* FScrollBox = nullptr;
  TPageNumberEdit* FPageNumberEdit = nullptr;
  TPSpeedButton* FPrevious = nullptr;
  TPSpeedButton* FNext = nullptr;
  TPSpeedButton* FSave = nullptr;
  TPSpeedButton* FPrint = nullptr;
  TPSpeedButton* FMail = nullptr;
  QWidget* FPageHost = nullptr;
  int FCurrentPage = 1;
};
