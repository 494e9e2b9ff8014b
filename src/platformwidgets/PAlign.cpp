/*
 * Docks and anchors child widgets by computing their geometry from rules kept in small QObjects
 * parented to the widgets themselves, so the toolkit deletes them along with the widget. The
 * setters record a rule through PlacementOf, which also sets up the control's watcher and its
 * parent's arranger. TArranger::Realign does the placing, on a resize of the parent, on a
 * watcher's call or through RealignControls. Its busy flag is shared with the watchers, which use
 * it to tell layout moves from outside ones.
 */
#include "platformwidgets/PAlign.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>

namespace {

// What a control keeps of its placement, as a hidden child object.
class TPlacement : public QObject {
public:
  explicit TPlacement(QWidget* control) : QObject(control) {
    // The class has no Q_OBJECT, so findChild cannot tell it from other QObjects by type;
    // FindPlacement goes by this name, and the two strings must match.
    setObjectName(QStringLiteral("TPlacement"));
  }
  TAlign align = TAlign::alNone;
  TMargins margins;
  bool withMargins = false;
  TAnchors anchors = kDefaultAnchors;
  // The control's rectangle and its parent's size when the anchors were last taken.
  QRect anchorRect;
  QSize anchorParent;
  // Stays false until the control has had a parent to measure against; Realign does no anchoring
  // before that.
  bool anchorsTaken = false;
};

// Installed on a parent: realigns on resize; on its children: follows their moves, visibility
// and parent changes.
class TArranger : public QObject {
public:
  explicit TArranger(QWidget* parent) : QObject(parent), FParent(parent) {
    setObjectName(QStringLiteral("TArranger"));
    parent->installEventFilter(this);
  }
  void Realign();
  // Set while Realign runs: a nested call returns at once, and a Move or Resize arriving meanwhile
  // does not become a new anchor reference.
  bool busy = false;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* FParent;
};

TPlacement* FindPlacement(const QWidget* control) {
  // Direct children only, or the placement of a control nested deeper could be returned for this
  // one.
  return control ? control->findChild<TPlacement*>(QStringLiteral("TPlacement"),
                                                   Qt::FindDirectChildrenOnly)
                 : nullptr;
}

TArranger* ArrangerOf(QWidget* parent, bool make) {
  if (!parent) return nullptr;
  auto* arranger =
      parent->findChild<TArranger*>(QStringLiteral("TArranger"), Qt::FindDirectChildrenOnly);
  if (!arranger && make) arranger = new TArranger(parent);
  return arranger;
}

void TakeAnchors(QWidget* control, TPlacement& placement) {
  // Without a parent there are no edges to measure from, so an earlier reference is kept.
  if (!control->parentWidget()) return;
  placement.anchorRect = control->geometry();
  placement.anchorParent = control->parentWidget()->size();
  placement.anchorsTaken = true;
}

// Watches the control itself: a move made by its user becomes the new anchor reference, and a
// new parent, a show or a hide realigns.
class TControlWatcher : public QObject {
public:
  explicit TControlWatcher(QWidget* control) : QObject(control), FControl(control) {
    setObjectName(QStringLiteral("TControlWatcher"));
    control->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != FControl) return false;
    switch (event->type()) {
      case QEvent::ParentChange:
        if (QWidget* parent = FControl->parentWidget()) {
          // Must come before Realign, which would otherwise measure the anchors against the old
          // parent's size.
          if (TPlacement* placement = FindPlacement(FControl)) TakeAnchors(FControl, *placement);
          ArrangerOf(parent, true)->Realign();
        }
        break;
      case QEvent::Show:
      case QEvent::Hide:
        if (TArranger* arranger = ArrangerOf(FControl->parentWidget(), false)) arranger->Realign();
        break;
      case QEvent::Move:
      case QEvent::Resize: {
        TArranger* arranger = ArrangerOf(FControl->parentWidget(), false);
        TPlacement* placement = FindPlacement(FControl);
        // Realign's own setGeometry raises these events too; taking them as a reference would make
        // the anchors follow the layout instead of the user.
        if (placement && (!arranger || !arranger->busy)) {
          TakeAnchors(FControl, *placement);
          // A docked control that was moved or resized from outside goes back to its edge, and its
          // neighbours adapt to its new size. The two excluded values get no docking slot in
          // Realign.
          if (arranger && placement->align != TAlign::alNone &&
              placement->align != TAlign::alCustom)
            arranger->Realign();
        }
        break;
      }
      default:
        break;
    }
    return false;
  }

private:
  QWidget* FControl;
};

// Creates the placement and the watcher together on first use, so a control gets one of each. The
// control must not be null. The arranger is ensured on every call, because the control may have
// had no parent the first time.
TPlacement& PlacementOf(QWidget* control) {
  TPlacement* placement = FindPlacement(control);
  if (!placement) {
    placement = new TPlacement(control);
    new TControlWatcher(control);
    TakeAnchors(control, *placement);
  }
  if (control->parentWidget()) ArrangerOf(control->parentWidget(), true);
  return *placement;
}

bool TArranger::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FParent && event->type() == QEvent::Resize) Realign();
  return false;
}

// Solves one axis. With oldStart 10, length 50 and oldTotal 200 the far distance is 140. If
// newTotal becomes 300, both edges give start 10 and length 150, far alone gives start 110, near
// alone stays at 10, and neither moves the centre from 35 to 52.5, so the start is 27 after
// truncation. When both edges hold and the parent gets too small, the length stops at 0.
int Anchored(int start, int length, int oldTotal, int newTotal, int oldStart, bool near, bool far,
             int& newLength) {
  newLength = length;
  const int farDistance = oldTotal - (oldStart + length);
  if (near && far) {
    newLength = std::max(0, newTotal - start - farDistance);
    return start;
  }
  if (far) return newTotal - farDistance - length;
  if (near) return start;
  // Neither edge: the centre keeps its proportion.
  if (oldTotal <= 0) return start;
  const double centre = (oldStart + length / 2.0) * newTotal / oldTotal;
  return static_cast<int>(centre - length / 2.0);
}

// Each docked control cuts a strip off rest and the next one sees what remains. In a 400 by 300
// area, a top control 50 high takes the full width, a left control 100 wide then gets height 250,
// and a client control gets 300 by 250 at (100, 50).
void TArranger::Realign() {
  if (busy) return;
  busy = true;
  QRect rest = FParent->contentsRect();
  auto place = [](QWidget* control, QRect rect, const TPlacement& placement) {
    if (placement.withMargins)
      rect = rect.adjusted(placement.margins.Left, placement.margins.Top, -placement.margins.Right,
                           -placement.margins.Bottom);
    // Docked controls and margins can use up more than there is: a strip of 50 in an area 40 high
    // leaves rest with height -10, which becomes 0 here.
    if (rect.width() < 0) rect.setWidth(0);
    if (rect.height() < 0) rect.setHeight(0);
    control->setGeometry(rect);
  };
  QList<QPair<QWidget*, TPlacement*>> controls;
  for (QObject* child : FParent->children()) {
    auto* control = qobject_cast<QWidget*>(child);
    // Child windows have their own place on the screen. isHidden asks about the child itself, so a
    // shown child still counts while its parent is not visible.
    if (!control || control->isWindow() || control->isHidden()) continue;
    if (TPlacement* placement = FindPlacement(control)) controls.append({control, placement});
  }
  // The order of the groups decides the corners: top and bottom controls take the full width
  // before left and right ones share the remaining height.
  for (TAlign align :
       {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
    for (const auto& [control, placement] : controls) {
      if (placement->align != align) continue;
      // The strip is the control's size plus its margins, and place takes the margins off again. A
      // height of 30 with margins of 3 takes a strip of 36 and stays 30; without the addition it
      // would shrink by 6 on every pass.
      const int extraWidth =
          placement->withMargins ? placement->margins.Left + placement->margins.Right : 0;
      const int extraHeight =
          placement->withMargins ? placement->margins.Top + placement->margins.Bottom : 0;
      const int height = control->height() + extraHeight;
      const int width = control->width() + extraWidth;
      switch (align) {
        case TAlign::alTop:
          place(control, QRect(rest.left(), rest.top(), rest.width(), height), *placement);
          rest.setTop(rest.top() + height);
          break;
        case TAlign::alBottom:
          // QRect::bottom() is the last row inside, hence the + 1. With rows 0 to 99 and height 20
          // the control starts at 80 and rest then ends at 79.
          place(control, QRect(rest.left(), rest.bottom() + 1 - height, rest.width(), height),
                *placement);
          rest.setBottom(rest.bottom() - height);
          break;
        case TAlign::alLeft:
          place(control, QRect(rest.left(), rest.top(), width, rest.height()), *placement);
          rest.setLeft(rest.left() + width);
          break;
        case TAlign::alRight:
          place(control, QRect(rest.right() + 1 - width, rest.top(), width, rest.height()),
                *placement);
          rest.setRight(rest.right() - width);
          break;
        default:
          // The client area is not used up, so several client controls get the same rectangle and
          // lie on top of each other.
          place(control, rest, *placement);
          break;
      }
    }
  }
  for (const auto& [control, placement] : controls) {
    // Left and top anchors alone keep the position as it is, so such controls need no work.
    if (placement->align != TAlign::alNone || !placement->anchorsTaken ||
        placement->anchors == kDefaultAnchors)
      continue;
    // Computed from the stored reference, not from the current geometry, so rounding does not add
    // up over resizes and a length squeezed to 0 can grow back.
    const QRect old = placement->anchorRect;
    int width = 0, height = 0;
    const int x =
        Anchored(old.x(), old.width(), placement->anchorParent.width(), FParent->width(), old.x(),
                 placement->anchors & akLeft, placement->anchors & akRight, width);
    const int y =
        Anchored(old.y(), old.height(), placement->anchorParent.height(), FParent->height(),
                 old.y(), placement->anchors & akTop, placement->anchors & akBottom, height);
    control->setGeometry(x, y, width, height);
  }
  busy = false;
}

}  // namespace

void SetAlign(QWidget* control, TAlign align) {
  TPlacement& placement = PlacementOf(control);
  if (placement.align == align) return;
  placement.align = align;
  // A control without a parent is fine here: ArrangerOf returns nullptr for it and nothing is
  // placed.
  RealignControls(control->parentWidget());
}

TAlign GetAlign(const QWidget* control) {
  const TPlacement* placement = FindPlacement(control);
  return placement ? placement->align : TAlign::alNone;
}

void SetMargins(QWidget* control, const TMargins& margins) {
  PlacementOf(control).margins = margins;
  RealignControls(control->parentWidget());
}

TMargins GetMargins(const QWidget* control) {
  const TPlacement* placement = FindPlacement(control);
  return placement ? placement->margins : TMargins{};
}

void SetAlignWithMargins(QWidget* control, bool withMargins) {
  PlacementOf(control).withMargins = withMargins;
  RealignControls(control->parentWidget());
}

bool GetAlignWithMargins(const QWidget* control) {
  const TPlacement* placement = FindPlacement(control);
  return placement && placement->withMargins;
}

void SetAnchors(QWidget* control, TAnchors anchors) {
  TPlacement& placement = PlacementOf(control);
  placement.anchors = anchors;
  // No realign follows, since the control already stands at its reference. Without a parent the
  // reference is taken on the later ParentChange.
  TakeAnchors(control, placement);
}

TAnchors GetAnchors(const QWidget* control) {
  const TPlacement* placement = FindPlacement(control);
  return placement ? placement->anchors : kDefaultAnchors;
}

void RealignControls(QWidget* parent) {
  if (TArranger* arranger = ArrangerOf(parent, false)) arranger->Realign();
}
