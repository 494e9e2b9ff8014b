/*
 * Builds the editors of text fields, each framed in a gradient decorator, and moves text between
 * them and the field's value. The one-line component keeps up to three edits, for the current, the
 * before and the after text. The memo keeps two, and read-only it swaps its editor for a scroll
 * bar and a painted rich text. CreateControl has to run before the other methods have anything to
 * act on; they test their QPointers because a widget may be absent or already destroyed by its
 * parent. Enter and exit reach the components through the focus watch set in HookControlEvents.
 */
#include "forms/TextComponents.h"

#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <typeinfo>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "drawing/PCanvas.h"
#include "editing/Domains.h"
#include "ui/UITheme.h"

namespace {

constexpr TColor Black = 0x000000;

TColor ReadOnlyTextColor() { return TUIThemeFactory::GetTheme()->GetReadOnlyTextColor(); }
// A read-only main editor takes the theme's ordinary text colour, while the read-only text colour
// goes to the before and after editors, so the two kinds stay distinguishable.
TColor EditTextColor(bool readOnly) {
  return readOnly ? TUIThemeFactory::GetTheme()->GetTextColor() : Black;
}

void Repaint(QWidget* control) {
  if (control) control->update();
}

}  // namespace

// --- text ------------------------------------------------------------------------------------

TEditComponentText::TEditComponentText(TDataDefinition* definition, bool password)
    : TEditComponentAbs(definition), FPassword(password) {}

TEditComponentText* TEditComponentText::CreatePassword(TDataDefinition* definition) {
  return PNew<TEditComponentText>(definition, true);
}

// The decorators may already have gone with their parent widget; the QPointers are then null and
// deleting them does nothing.
TEditComponentText::~TEditComponentText() {
  delete FAfterDecorator.data();
  delete FPreviousDecorator.data();
  delete FMainDecorator.data();
}

// Strips the type down to its number and takes the part before a point: "VARCHAR(40)" becomes "40"
// and gives 40, while a type without a number fails the conversion and gives 0. The typeid test
// matches TStringDomain exactly, so a domain derived from it has no limit.
int TEditComponentText::MaxLengthOf(TDataDefinition* definition) {
  if (!definition || !definition->External || !definition->Domain ||
      typeid(*definition->Domain) != typeid(TStringDomain))
    return 0;
  QString type = definition->ExternalType;
  type.remove(QStringLiteral("VARCHAR(")).remove(u')');
  bool ok = false;
  const int length = type.section(u'.', 0, 0).toInt(&ok);
  return ok && length > 0 ? length : 0;
}

// Kind 0 is the editable field, 1 the before text and anything else the after text. The decorator
// is returned, not the edit inside it, so the decorator is what the caller places and sizes.
QWidget* TEditComponentText::CreateControl(int kind) {
  auto* edit = PNew<TFieldEdit>(nullptr);
  if (FPassword) edit->setEchoMode(QLineEdit::Password);
  edit->setFrame(false);
  edit->SetIdentifierMode(IdentifierInput);
  // A length of 0 means no limit and must not reach setMaxLength, where it would forbid all input.
  if (const int length = MaxLengthOf(GetDefinition())) edit->setMaxLength(length);
  TGradientDecorator* decorator = DecorateFieldEditor(edit);
  if (kind == 0) {
    FEdit = edit;
    FMainDecorator = decorator;
  } else if (kind == 1) {
    edit->setReadOnly(true);
    // Without a focus policy of its own the before edit is passed over by Tab and by clicks.
    edit->setFocusPolicy(Qt::NoFocus);
    SetFontColor(edit, ReadOnlyTextColor());
    FPreviousEdit = edit;
    FPreviousDecorator = decorator;
  } else {
    FAfterEdit = edit;
    FAfterDecorator = decorator;
  }
  return decorator;
}

QString TEditComponentText::GetControlText() { return FEdit ? FEdit->text() : QString(); }

// The main edit takes the given text even when there is no value. The other two ignore the
// argument and read the value: the before text in every mode but spNone, the after text only in
// spCorrection.
void TEditComponentText::SetControlText(const QString& text) {
  if (FEdit) FEdit->setText(text);
  TDataDstAbs* value = GetValue();
  if (!value) return;
  if (PreviousValueMode() != TShowPreviousValue::spNone && FPreviousEdit)
    FPreviousEdit->setText(value->GetBeforeValue()->GetText());
  if (PreviousValueMode() == TShowPreviousValue::spCorrection && FAfterEdit)
    FAfterEdit->setText(value->GetAlternateValue()->GetText());
}

void TEditComponentText::HookControlEvents() {
  if (FEdit)
    WatchFocus(
        FEdit, [this] { HandleEnter(); }, [this] { HandleExit(); });
}

IKeyEventSource* TEditComponentText::GetKeyEventSource() {
  return FEdit ? FEdit->GetEventSource() : nullptr;
}

IPopupEventSource* TEditComponentText::GetPopupEventSource() {
  return FEdit ? FEdit->GetPopupEventSource() : nullptr;
}

void TEditComponentText::SetCharCase(int charCase) {
  if (FEdit) FEdit->CharCase = charCase;
  if (FPreviousEdit) FPreviousEdit->CharCase = charCase;
  if (FAfterEdit) FAfterEdit->CharCase = charCase;
}

bool TEditComponentText::CanFocus() {
  return FMainDecorator && FMainDecorator->CanFocus() && !ReadOnly();
}

void TEditComponentText::SetReadOnly(bool value) {
  TEditComponentAbs::SetReadOnly(value);
  if (FEdit) FEdit->setReadOnly(value);
  if (FMainDecorator) FMainDecorator->SetReadOnly(value);
  SetFontColor(FEdit, EditTextColor(value));
}

// The focus look is given only to an edit that can be typed in; a read-only one may still receive
// the focus but stays plain.
void TEditComponentText::DoEnter() {
  TEditComponentAbs::DoEnter();
  if (FMainDecorator && FEdit && !FEdit->isReadOnly()) FMainDecorator->SetFocused(true);
}

void TEditComponentText::DoExit() {
  TEditComponentAbs::DoExit();
  // The focus also leaves when the decorator is being destroyed with the focused edit in it:
  // then it is a decorator no more.
  if (auto* decorator = dynamic_cast<TGradientDecorator*>(MainControl()))
    decorator->SetFocused(false);
}

// --- memo ------------------------------------------------------------------------------------

TMemoComponentText::TMemoComponentText(TDataDefinition* definition)
    : TEditComponentAbs(definition) {}

TMemoComponentText::~TMemoComponentText() {
  // Whichever of the memo and the scroll bar is off its parent now has nobody else to free it.
  if (FMemo && !FMemo->parentWidget()) delete FMemo.data();
  delete FScrollBar.data();
  delete FPreviousDecorator.data();
  delete FMainDecorator.data();
}

// There is no after memo, so a kind above 1 yields nullptr. The scroll bar belongs to the main
// memo alone and starts hidden and without a parent, since only the read-only state uses it.
QWidget* TMemoComponentText::CreateControl(int kind) {
  if (kind > 1) return nullptr;
  auto* memo = PNew<TSimpleMemoDst>(nullptr);
  memo->resize(200, 50);
  memo->setFrameStyle(QFrame::NoFrame);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* decorator = PNew<TGradientDecorator>(nullptr, memo);
  decorator->resize(memo->width() + 10, memo->height());
  decorator->SetMargins(5, 5, 5, 5);
  // The memo fills the decorator, 5 px in from every side, whatever height the row gives.
  KeepEditorFilling(decorator, memo, 5);
  if (kind == 0) {
    FMemo = memo;
    FMainDecorator = decorator;
    FScrollBar = PNew<TPScrollBar>(nullptr);
    FScrollBar->setOrientation(Qt::Vertical);
    FScrollBar->hide();
    // Scrolling changes nothing but the bar's value; the repaint asked for here is what moves the
    // painted text. With the decorator as context the connection ends when the decorator is
    // destroyed.
    QObject::connect(FScrollBar.data(), &QScrollBar::valueChanged, decorator,
                     [decorator] { decorator->update(); });
  } else {
    memo->setReadOnly(true);
    memo->setFocusPolicy(Qt::NoFocus);
    SetFontColor(memo, ReadOnlyTextColor());
    FPreviousMemo = memo;
    FPreviousDecorator = decorator;
  }
  return decorator;
}

QString TMemoComponentText::GetControlText() { return FMemo ? FMemo->toPlainText() : QString(); }

void TMemoComponentText::SetControlText(const QString& text) {
  // Setting an unchanged text would still reset the cursor and the undo history, so the same text
  // is left alone.
  if (FMemo && FMemo->toPlainText() != text) FMemo->setPlainText(text);
  if (PreviousValueMode() == TShowPreviousValue::spPrevious && FPreviousMemo && GetValue()) {
    FPreviousMemo->setPlainText(GetValue()->GetBeforeValue()->GetText());
    Repaint(FPreviousDecorator);
  }
  // Read-only, the text on screen is painted from the value and not from the memo, so a new value
  // shows only after a repaint.
  if (ReadOnly()) Repaint(FMainDecorator);
}

void TMemoComponentText::HookControlEvents() {
  if (FMemo)
    WatchFocus(
        FMemo, [this] { HandleEnter(); }, [this] { HandleExit(); });
}

IKeyEventSource* TMemoComponentText::GetKeyEventSource() {
  return FMemo ? FMemo->GetEventSource() : nullptr;
}

IPopupEventSource* TMemoComponentText::GetPopupEventSource() {
  return FMemo ? FMemo->GetPopupEventSource() : nullptr;
}

bool TMemoComponentText::CanFocus() {
  return FMainDecorator && FMainDecorator->CanFocus() && !ReadOnly();
}

// Read-only, the memo leaves the decorator and the scroll bar joins the decorator's parent;
// editable, both moves are undone. Whether the memo has a parent thus tells which state it is in,
// and the destructor relies on that too.
void TMemoComponentText::SetReadOnly(bool value) {
  TEditComponentAbs::SetReadOnly(value);
  if (!FMemo || !FMainDecorator) return;
  FMemo->setReadOnly(value);
  FMainDecorator->SetReadOnly(value);
  SetFontColor(FMemo, EditTextColor(value));
  if (value) {
    if (!FCanvas) FCanvas = std::make_unique<TPCanvas>();
    FMainDecorator->OnAfterPaint = [this](TGradientDecorator* decorator) {
      PaintReadOnly(decorator);
    };
    // The bar needs its parent before PlaceScrollBar, which returns at once for a bar without one.
    FScrollBar->setParent(FMainDecorator->parentWidget());
    FScrollBar->show();
    PlaceScrollBar();
    FMemo->hide();
    FMemo->setParent(nullptr);
  } else {
    FMainDecorator->OnAfterPaint = nullptr;
    // The test keeps a memo that never left the decorator from being attached again. Changing a
    // widget's parent hides it, hence the show() afterwards.
    if (!FMemo->parentWidget()) {
      FMemo->setParent(FMainDecorator);
      FMainDecorator->SetMargins(5, 5, 5, 5);
      FMemo->show();
    }
    FScrollBar->hide();
    FScrollBar->setParent(nullptr);
  }
  Repaint(FMainDecorator);
}

// Draws the value's display text inside the margins and, on the way, fits the scroll bar to the
// height that text takes at the current width. The range is therefore renewed by each paint and
// needs no update when the text or the size changes.
void TMemoComponentText::PaintReadOnly(TGradientDecorator* decorator) {
  TDataDstAbs* value = GetValue();
  if (!value || !FCanvas || !FScrollBar) return;
  const TRect rect{FMarginX, FMarginY, Width() - 2 * FMarginX - FScrollBar->width() - 2,
                   Height() - 2 * FMarginY};
  QPainter painter(decorator);
  FCanvas->SetPainter(&painter);
  const QFont font = FMemo ? FMemo->font() : decorator->font();
  TPFont canvasFont;
  canvasFont.Name = font.family();
  // A font sized in pixels reports -1 points; the canvas then keeps its default size.
  canvasFont.Size = font.pointSize() > 0 ? font.pointSize() : canvasFont.Size;
  canvasFont.Color = FMemo ? QColorToColor(FMemo->palette().color(QPalette::Text)) : Black;
  canvasFont.Style = font.bold() ? fsBold : 0;
  FCanvas->SetFont(canvasFont);
  const QString text = value->GetDisplayText();
  const int textHeight = FCanvas->GetTextHeightForWidth(rect.Width(), text);
  const int line = FCanvas->TextHeight(QStringLiteral("a"));
  FScrollBar->setSingleStep(line);
  FScrollBar->setPageStep(line);
  // At the maximum the text ends 2 * FMarginY above the rectangle's bottom. With height 50 and
  // margin 6 the rectangle runs from 6 to 38; a text 60 high gives 60 + 6 + 12 - 38 = 40, and
  // scrolled by 40 it ends at 26. A text that fits gives 0 and disables the bar.
  const int maximum = std::max(0, textHeight + rect.Top + 2 * FMarginY - rect.Bottom);
  // The range is set before the value is read below, so a position beyond a shortened text is
  // already pulled back.
  FScrollBar->setRange(0, maximum);
  FScrollBar->setEnabled(maximum > 0);
  TRect shifted = rect;
  shifted.Top -= FScrollBar->value();
  FCanvas->DrawRichText(shifted, text, THorizontalAlign::haLeft, TVerticalAlign::vaTop, nullptr);
  // The canvas outlives this call but the painter does not, so the pointer must not stay behind.
  FCanvas->SetPainter(nullptr);
}

// Shares the full width between decorator and bar: 300 with a bar of 17 and a visible caption
// leaves 300 - 17 - 0 - 2 = 281 for the decorator, and the bar starts where it ends. Without the
// caption InfoImageSize is kept free as well. An editable memo has a bar without a parent and is
// left as it is.
void TMemoComponentText::PlaceScrollBar() {
  if (!FScrollBar || !FScrollBar->parentWidget() || !FMainDecorator) return;
  const int image = IsCaptionVisible() ? 0 : InfoImageSize;
  const int width = FFullWidth - FScrollBar->width() - image - 2;
  FMainDecorator->resize(std::max(0, width), FMainDecorator->height());
  FScrollBar->setGeometry(FMainDecorator->x() + FMainDecorator->width(), FMainDecorator->y() + 1,
                          FScrollBar->width(), std::max(0, FMainDecorator->height() - 2));
}

void TMemoComponentText::DoEnter() {
  TEditComponentAbs::DoEnter();
  if (FMainDecorator && !ReadOnly()) FMainDecorator->SetFocused(true);
}

void TMemoComponentText::DoExit() {
  TEditComponentAbs::DoExit();
  if (FMainDecorator) FMainDecorator->SetFocused(false);
}

void TMemoComponentText::SetLeft(int x) {
  TEditComponentAbs::SetLeft(DisplayMode() ? x + 5 : x);
  PlaceScrollBar();
}

void TMemoComponentText::SetTop(int y) {
  TEditComponentAbs::SetTop(DisplayMode() ? y + 5 : y);
  PlaceScrollBar();
}

// Display mode insets the memo: a height of 50 is passed on as 32, and the other three setters
// adjust their numbers in the same way.
void TMemoComponentText::SetHeight(int h) {
  TEditComponentAbs::SetHeight(DisplayMode() ? h - 18 : h);
  PlaceScrollBar();
}

void TMemoComponentText::SetWidth(int w) {
  // The width is kept as given, before any inset. PlaceScrollBar narrows the decorator and starts
  // from this number, so repeated calls do not shrink it further.
  FFullWidth = w;
  TEditComponentAbs::SetWidth(DisplayMode() ? w - 10 : w);
  PlaceScrollBar();
}

void TMemoComponentText::SetParent(QWidget* parent) {
  TEditComponentAbs::SetParent(parent);
  // The bar is the decorator's sibling, not its child, so it does not move along by itself and has
  // to be given the new parent and shown again.
  if (ReadOnly() && FScrollBar && FMainDecorator) {
    FScrollBar->setParent(FMainDecorator->parentWidget());
    FScrollBar->show();
    PlaceScrollBar();
  }
}

void TMemoComponentText::SetDisplayMode(quint8 mode) {
  TEditComponentAbs::SetDisplayMode(mode);
  FMarginX = mode ? 15 : 9;
  FMarginY = mode ? 15 : 6;
  // Leaving display mode resets only the margins; font, colour, alignment and geometry stay until
  // set anew.
  if (!mode || !FMemo) return;
  QFont font(QStringLiteral("Segoe UI"));
  font.setPointSize(11);
  FMemo->setFont(font);
  SetFontColor(FMemo, 0x282828);
  if (QTextDocument* document = FMemo->document()) {
    QTextOption option = document->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    document->setDefaultTextOption(option);
  }
  // The geometry goes through the component's own setters once more so that the insets of the new
  // mode take effect. FFullWidth is preferred because Width() may already be narrowed for the bar;
  // it is 0 until SetWidth was first called.
  const int full = FFullWidth;
  SetLeft(Left());
  SetTop(Top());
  SetWidth(full ? full : Width());
  SetHeight(Height());
}
