#pragma once
// The start desktop: the first tab of the main window, a grid of large tiles that run actions,
// as the menu pack chosen in the main menu defines it ("desktop" of the pack row). It is built
// again whenever the pack changes; one pack also shows the about tile.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <memory>
#include <vector>

#include "forms/TitlePanels.h"
#include "shell/BrowseManager.h"
#include "ui/Buttons.h"
#include "ui/IVelmora.h"
#include "ui/Panels.h"
#include "ui/TabStrip.h"

class TJsonValue;
class TSysActionDst;

// The picture index of a tile's icon key.
class TDesktopIconFactory {
public:
  // Trimmed, case ignored: -1 for "ue" (the special picture), 1 to 8 for the known words, 0 for
  // any other key.
  static int GetIconIndex(const QString& key);
};

// One tile of the grid: 0-based cell, spans; the placeable is owned (freeing it frees its
// control).
class TGridElement : public TPObject {
public:
  int Row = -1;
  int Column = -1;
  std::unique_ptr<IPlaceable> Placeable;
  int RowSpan = 1;
  int ColumnSpan = 1;
};

// Lays tiles out in equal cells over its host: the outer margins around the grid, the insets
// inside every cell. The name keeps it apart from the forms' layout grid.
class TDesktopGridLayout : public IControlLayout {
public:
  QWidget* GetContainer() override { return GetHost(); }
  void SetContainer(QWidget* control) override { SetHost(control); }
  void ArrangeControls() override { Arrange(); }
  void ClearElements() override { Clear(); }

  QWidget* GetHost() const { return FHost; }
  void SetHost(QWidget* host) { FHost = host; }
  // Only with a host that has a parent and a non-zero number of columns and rows; every element
  // is parented to the host, also one beyond the last row.
  void Arrange();
  // Frees every element, and with it its control.
  void Clear();
  void AddElement(std::unique_ptr<IPlaceable> placeable, int row, int column);
  void AddSpanElement(std::unique_ptr<IPlaceable> placeable, int row, int column, int rowSpan,
                      int columnSpan);
  void SetMargins(int value);
  int ElementCount() const { return int(FElements.size()); }
  TGridElement* Element(int index) const { return FElements.at(std::size_t(index)).get(); }

  int Columns = 0;
  int Rows = 0;
  int InsetTop = 0, InsetBottom = 0, InsetLeft = 0, InsetRight = 0;
  int MarginTop = 0, MarginBottom = 0, MarginLeft = 0, MarginRight = 0;

private:
  QPointer<QWidget> FHost;
  std::vector<std::unique_ptr<TGridElement>> FElements;
};

// The own-drawn tile: an icon chosen from three sizes by the room it has, and a caption below.
class TActionButton : public TCustomButtonAbs {
public:
  explicit TActionButton(TPComponent* owner = nullptr);
  void AfterConstruction() override;
  bool CanTakeFocus() const override { return true; }

  void SetIconKey(const QString& key);
  QString IconKey() const { return FIconKey; }
  int IconIndex() const { return FIconIndex; }
  // The client rectangle without its bottom 35 pixels.
  QRect GetIconRect() const;
  // The band from 47 to 5 pixels above the bottom edge, full width.
  QRect GetCaptionRect() const;
  // 64, 96 or 128: the largest picture size that fits the icon area.
  int IconSize() const { return FIconSize; }
  void ChooseImageList();
  static int GetFontSizeForIcons(int iconHeight);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The arrows move to the neighbouring tile that way.
  void keyPressEvent(QKeyEvent* event) override;

private:
  QString FIconKey;
  int FIconIndex = 0;
  int FIconSize = 64;
};

// The tile's pictures: icons of the three sizes by index, and the special picture.
const QImage* DesktopIcon(int index, int size);
const QImage* SpecialDesktopPicture(bool big);

class TActionButtonWidget : public IDesktopWidget {
public:
  TActionButtonWidget();
  ~TActionButtonWidget() override;
  // The placeable owns the tile: the layout that takes it frees the tile with it.
  IPlaceable* GetPlaceable() override;
  void SetAction(TSysActionDst* action);
  // Runs the action without a window, its rights checked first.
  void OnClick(TPObject* sender);
  TActionButton* Button() const { return FButton; }
  TSysActionDst* Action() const { return FAction; }

private:
  TSysActionDst* FAction = nullptr;
  QPointer<TActionButton> FButton;
};

// Paints the special picture over its whole client area.
class TAboutPanel : public TPanelDst {
public:
  using TPanelDst::TPanelDst;
  bool Big = false;

protected:
  void paintEvent(QPaintEvent* event) override;
};

class TAboutWidget : public IDesktopWidget {
public:
  TAboutWidget();
  IPlaceable* GetPlaceable() override;
  TAboutPanel* Panel() const { return FPanel; }

private:
  QPointer<TAboutPanel> FPanel;
};

// The desktop's title bar.
class TDesktopTitlePanel : public TTableTitlePanel {
public:
  using TTableTitlePanel::TTableTitlePanel;
};

// The desktop's panel: the title bar on top, the tile area (the layout's host) below.
class TDesktopPanelDst : public TPanelDst {
public:
  explicit TDesktopPanelDst(TPComponent* owner = nullptr);
  void SetLayout(TDesktopGridLayout* layout);
  TDesktopTitlePanel* TitlePanel() const { return FTitle; }
  TPanelDst* TileArea() const { return FArea; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QPointer<TDesktopTitlePanel> FTitle;
  QPointer<TPanelDst> FArea;
  TDesktopGridLayout* FLayout = nullptr;
};

// The desktop's own small tab on the tab belt: the theme's desktop picture over the tab's face,
// named "Pulpit" for its hint and for screen readers, never closed.
class TDesktopButton : public TTabButton {
public:
  using TTabButton::TTabButton;
  void InitLook() override;
  static constexpr int Side = 24;

protected:
  void paintEvent(QPaintEvent* event) override;
};

// Builds the desktop of the current menu pack; the browse manager shows it as the first tab.
class TDesktopMananger : public TPObject, public IStartDesktop {
public:
  TDesktopMananger();
  ~TDesktopMananger() override;
  // True when at least one tile (or the about tile) was made.
  bool LoadDesktopRows();
  int LoadDesktop() override { return LoadDesktopRows() ? int(FWidgets.size()) : 0; }
  QWidget* GetDesktopPanel() override;
  void ArrangeTiles() override { FLayout->Arrange(); }

  TDesktopGridLayout* Layout() const { return FLayout.get(); }
  int WidgetCount() const { return int(FWidgets.size()); }
  IDesktopWidget* Widget(int index) const { return FWidgets.at(std::size_t(index)).get(); }
  // The pack that shows the about tile (package 2, number 2).
  static constexpr qint64 AboutPackId = (qint64(2) << 32) + 2;

private:
  std::unique_ptr<TActionButtonWidget> CreateTile(TJsonValue* item);

  std::unique_ptr<TDesktopGridLayout> FLayout;
  std::vector<std::unique_ptr<IDesktopWidget>> FWidgets;
  // Made on first request and owned here; the main window it is placed in may free it first.
  QPointer<TDesktopPanelDst> FPanel;
};
