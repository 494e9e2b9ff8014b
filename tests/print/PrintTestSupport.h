#pragma once
// A print manager on the 1200 ppi measuring canvas with report-component rows read from JSON,
// a block object of a fixed height that moves whole to the next page, and the pages written
// as text: each page's body pieces as "name top+height" in millimetres ("~" a filler).

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <ostream>
#include <vector>

#include "datamodel/LayoutTablesPrint.h"
#include "drawing/PCanvas.h"
#include "print/PrintManager.h"
#include "print/PrintObjectClasses.h"
#include "print/SimpleObjects.h"
#include "support/QtPrinters.h"

// Millimetres as print units.
constexpr qint64 Mm(double millimetres) { return qint64(millimetres * 10000.0 + 0.5); }

// A piece of a fixed height that is placed only where it fits whole.
class TBlockObject : public TPrintObjectAbs {
public:
  explicit TBlockObject(qint64 height = 0) : FHeight(height) {}
  void PlaceOnPage(TPage* page, bool& done, bool positioned) override {
    done = positioned || FHeight <= page->RemainingHeight;
    if (done) AddPiece(page, CreatePageObject(page), positioned);
  }
  std::unique_ptr<TPageObjectAbs> CreatePageObject(TPage* page) override {
    auto piece = std::make_unique<TPageSpaceObject>(this, page);
    piece->Height = FHeight;
    return piece;
  }
  qint64 GetHeight() override { return FHeight; }

private:
  qint64 FHeight;
};

// Every draw of text and picture with its place, in device pixels of 1200 ppi.
class TRecordingCanvas : public TPCanvas {
public:
  TRecordingCanvas() { SetResolution(1200); }
  void TextOut(int x, int y, const QString& text) override {
    Texts.append(text);
    Places.append(QStringLiteral("%1 %2,%3").arg(text).arg(x).arg(y));
  }
  void TextRect(const TRect&, int x, int y, const QString& text) override { TextOut(x, y, text); }
  void DrawText(const TRect& rect, const QString& text, THorizontalAlign, TVerticalAlign) override {
    Texts.append(text);
    Places.append(QStringLiteral("%1 %2,%3").arg(text).arg(rect.Left).arg(rect.Top));
  }
  void StretchDrawUnits(const TUnitsRect& rect, const QImage&) override {
    Pictures.append(QStringLiteral("%1,%2 %3,%4")
                        .arg(rect.Left)
                        .arg(rect.Top)
                        .arg(rect.Right)
                        .arg(rect.Bottom));
  }
  void DrawHorzLine(int, int, int) override { ++HorizontalLines; }
  void DrawVertLine(int, int, int) override { ++VerticalLines; }
  QStringList Texts;
  QStringList Places;
  int HorizontalLines = 0;
  int VerticalLines = 0;
  QStringList Pictures;
};

class PrintTest : public ::testing::Test {
public:  // the cases' fill functions use them
  PrintTest() {
    manager.MeasuringCanvas = &measuring;
    manager.TargetCanvas = &measuring;
    manager.PrintDate = QDate(2026, 3, 9);
  }

  // A report-component row of the members (JSON without braces).
  TReportComponentData* Row(const QString& members) {
    rows.push_back(ReadReportComponents(QStringLiteral("[{") + members + QStringLiteral("}]")));
    return dynamic_cast<TReportComponentData*>(rows.back()->GetRow(0));
  }

  template <class T>
  std::unique_ptr<T> Make(const QString& members, std::unique_ptr<T> object = nullptr) {
    if (!object) object = PMake<T>();
    object->SetReport(nullptr);
    object->SetDefinition(Row(members));
    return object;
  }

  std::unique_ptr<TBlockObject> Block(const QString& name, double millimetres,
                                      bool everyPage = false) {
    return Make<TBlockObject>(
        QStringLiteral("\"name\":\"%1\",\"print_on_every_page\":%2")
            .arg(name, everyPage ? QStringLiteral("true") : QStringLiteral("false")),
        std::make_unique<TBlockObject>(Mm(millimetres)));
  }

  static QString Millimetres(qint64 units) { return QString::number(double(units) / 10000.0); }

  // "A 0+100, ~ 100+173 / B 0+50, ..." page by page.
  QString Pages() const {
    QStringList pages;
    for (int n = 1; n <= manager.PageCount(); ++n) {
      TPage* page = manager.Pages().GetPage(n);
      QStringList pieces;
      qint64 top = 0;
      for (const auto& piece : page->BodyObjects()) {
        TReportComponentData* definition =
            piece->PrintObject ? piece->PrintObject->Definition() : nullptr;
        QString name = definition ? definition->Name : QString();
        if (name.isEmpty()) name = QStringLiteral("~");
        if (piece->Clipped) name += u'!';
        pieces.append(name + u' ' + Millimetres(top) + u'+' + Millimetres(piece->Height));
        top += piece->Height - piece->Overlap;
      }
      pages.append(pieces.join(QStringLiteral(", ")));
    }
    return pages.join(QStringLiteral(" / "));
  }

  std::vector<std::unique_ptr<TTableData>> rows;
  TVirtualCanvas measuring;
  TPrintManager manager;
};
