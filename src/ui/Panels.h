#pragma once
// The panels of the program's own look: the plain base panel, the gradient panel with its
// bottom band, the area panel with a soft shadow, the main window's banner, and the gradient
// decorator that frames one field editor (a gradient behind it, a sunken or focus-coloured
// frame round it). Editors inside a decorator paint their background transparent, so the
// decorator's gradient shows through them.

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "drawing/Colors.h"
#include "platformwidgets/PControls.h"
#include "ui/IVelmora.h"

class TPanelDst;

// The placement of a base panel. The panel owns it; it does not free the panel.
class TPlacablePanel : public IPlaceable {
public:
  explicit TPlacablePanel(TPanelDst* panel) : FPanel(panel) {}
  void SetParent(QWidget* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetFocus() override;
  bool CanFocus() override;

private:
  QPointer<TPanelDst> FPanel;
};

// White, no border, drawn double-buffered; takes the focus only when told it may.
class TPanelDst : public TPPanel {
public:
  explicit TPanelDst(TPComponent* owner = nullptr);
  ~TPanelDst() override;
  // Made on first request, the same afterwards.
  IPlaceable* GetPlaceable();
  void SetCanFocus(bool value) { FCanFocus = value; }
  bool CanFocus() const { return FCanFocus; }

private:
  std::unique_ptr<TPlacablePanel> FPlaceable;
  bool FCanFocus = false;
};

// A panel that shows as a face with a soft shadow at its lower and right edges when ShadowLook
// is on; the shadow is blurred once per size.
class TAreaPanel : public TPanelDst {
public:
  using TPanelDst::TPanelDst;
  bool ShadowLook = false;
  // The shadow picture of the panel's size (24-bit).
  QImage MakeShadowBitmap() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QImage FShadow;
};

// A vertical gradient body and a bottom band of its own gradient.
class TGradientPanel : public TPPanel {
public:
  explicit TGradientPanel(TPComponent* owner = nullptr);
  TColor GradientTop, GradientBottom, BandTop, BandBottom;
  bool BandVisible = true;
  bool BodyVisible = true;
  int BandHeight = 4;

protected:
  void paintEvent(QPaintEvent* event) override;
};

// Told when the decorator it holds goes away, with which of its decorators it was.
class IDecoratorOwner {
public:
  virtual ~IDecoratorOwner() = default;
  virtual void DecoratorDestroyed(quint8 kind) = 0;
};

// The process's cache of gradient pattern bitmaps for editor backgrounds, keyed by gradient
// height, control height, read-only and control top; at most ten, the oldest evicted first. A
// pattern is shared: one evicted from the cache lives on for whoever still holds it.
class TBrushProvider {
public:
  static TBrushProvider& Instance();
  static constexpr int kCapacity = 10;
  std::shared_ptr<const QImage> GetBrush(int gradientHeight, int controlHeight, bool readOnly,
                                         int controlTop);
  int Count() const { return static_cast<int>(FEntries.size()); }
  void Clear() { FEntries.clear(); }

private:
  struct TEntry {
    std::tuple<int, int, bool, int> key;
    std::shared_ptr<const QImage> pattern;
  };
  std::vector<TEntry> FEntries;
};

// Frames one field editor (not owned): a gradient behind it, a frame round it, the editor
// placed inside by alignment and margins.
class TGradientDecorator : public TGradientPanel {
public:
  enum class THorzAlign : quint8 { haLeft = 1, haNone = 2, haRight = 3, haStretch = 4 };
  enum class TVertAlign : quint8 { vaTop = 0, vaCenter = 1, vaBottom = 2 };

  TGradientDecorator(TPComponent* owner, QWidget* control);
  ~TGradientDecorator() override;

  QWidget* Control() const { return FControl; }
  THorzAlign HorzAlign = THorzAlign::haStretch;
  TVertAlign VertAlign = TVertAlign::vaCenter;
  TColor FocusFrameColor;
  bool SharedBrush = true;
  std::function<void(TGradientDecorator*)> OnAfterPaint;

  // Keeps the margins and places the editor (field components use 5, 3, 5, 3).
  void SetMargins(int left, int top, int right, int bottom);
  void SetFocused(bool value);
  bool IsFocused() const { return FFocused; }
  // Switches to the read-only gradient (or back) and repaints.
  void SetReadOnly(bool value);
  bool IsReadOnly() const { return FReadOnly; }
  void SetControlTabStop(bool value);
  // The component that holds this decorator (nullptr forgets it); told when it goes away.
  void SetOwnerEdit(IDecoratorOwner* owner, quint8 kind);
  // The pattern behind the editor: the decorator's gradient slice where the editor stands.
  std::shared_ptr<const QImage> GetEditBrush();
  // False on no form or an invisible form, else whether the editor can take the focus.
  bool CanFocus() const;
  void SetFocus();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QPointer<QWidget> FControl;
  bool FFocused = false;
  bool FReadOnly = false;
  int FMarginLeft = 0, FMarginTop = 0, FMarginRight = 0, FMarginBottom = 0;
  bool FBrushDirty = true;
  int FBrushControlHeight = -1;
  std::shared_ptr<const QImage> FBrush;
  IDecoratorOwner* FOwnerEdit = nullptr;
  quint8 FOwnerKind = 0;
};

// The main window's 70-pixel banner: a gradient with the left and middle pictures.
class TBannerPanel : public TGradientPanel {
public:
  static constexpr int kHeight = 70;
  explicit TBannerPanel(TPComponent* owner = nullptr);
  QImage LeftPicture, MiddlePicture;
  // Where the pictures go; worked out on the first paint from the pictures and whether the
  // left one is the built-in logo.
  struct TPositions {
    int leftTop = 0, middleLeft = 0, middleTop = 0;
  };
  static TPositions ComputePositions(const QImage& left, const QImage& middle, bool leftBuiltIn);
  const TPositions& Positions() const { return FPositions; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TPositions FPositions;
  bool FPositioned = false;
};
