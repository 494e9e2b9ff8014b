#pragma once
// "Podgląd wydruku": the laid-out pages of a report, one white panel a page in a scroll area at
// 96 pixels per inch, with printing, saving as PDF, sending and page navigation.

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <functional>
#include <memory>
#include <vector>

#include "drawing/PCanvas.h"

class TPreview;
class TPrintManager;
class TReportMaker;

// The page number typed by the user, with "/ N" beside it.
class TPageNumberEdit : public QLineEdit {
public:
  explicit TPageNumberEdit(QWidget* parent);
  void SetPageNumber(int n);
  void SetPageCount(int n);
  int PageCount() const { return FPageCount; }
  QLabel* CountLabel() const { return FLabel; }
  // The typed number when it is a page other than the current one; the current one restored
  // otherwise.
  std::function<void(int)> OnPageChanged;
  void Commit();

protected:
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  int FPageCount = 0;
  int FCurrent = 1;
  QPointer<QLabel> FLabel;
};

// One page: the paper in white, the unprintable strips banded, the printable area painted by
// the print manager.
class TPreviewPage : public QWidget {
public:
  TPreviewPage(QWidget* parent, TPrintManager* manager, int number);
  int Number() const { return FNumber; }
  // The unprintable strips in pixels.
  QMargins Bands() const { return FBands; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TPrintManager* FManager;
  int FNumber;
  QMargins FBands;
};

class TPreview : public QDialog {
public:
  static constexpr int kGap = 8;
  // The buttons' pictures, in the buttons' order.
  enum TPicture { pSavePdf, pPrint, pMail, pPrevious, pNext };
  static constexpr int kPictureSide = 26;
  // A picture drawn whole and centred in a square of that side.
  static QImage Picture(TPicture picture, int side);
  explicit TPreview(QWidget* owner);
  ~TPreview() override;

  // Lays the maker's report out on the preview's canvases and makes a panel a page.
  void SetMaker(TReportMaker* maker);
  void GoToPage(int n);
  void UpdateCurrentPage();
  void LayoutPages();
  int CurrentPage() const { return FCurrentPage; }
  int PageCount() const { return static_cast<int>(FPages.size()); }
  TPreviewPage* Page(int n) const;
  QScrollArea* ScrollArea() const { return FScroll; }
  TPageNumberEdit* PageEdit() const { return FPageEdit; }
  QPushButton* PreviousButton() const { return FPrevious; }
  QPushButton* NextButton() const { return FNext; }
  QPushButton* Button(int index) const;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void UpdateButtons();
  void SaveToPdfAction();
  void PrintAction();
  void MailAction();
  void Relayout();

  TReportMaker* FMaker = nullptr;
  TPrintManager* FManager = nullptr;
  TPCanvas FCanvas;
  TVirtualCanvas FMeasuring;
  QPointer<QScrollArea> FScroll;
  QPointer<QWidget> FPageHost;
  QPointer<TPageNumberEdit> FPageEdit;
  QPointer<QPushButton> FPrevious, FNext, FSave, FPrint, FMail;
  std::vector<QPointer<TPreviewPage>> FPages;
  int FCurrentPage = 1;
  bool FCanvasesSet = false;
  bool FJumping = false;
};
