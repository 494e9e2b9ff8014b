/*
 * Builds sample windows of the program's controls, each under a name and filled with fixed sample
 * data. Makers maps the names to the functions written here, AllMakers joins them once with those
 * of the other gallery sources, and both GalleryNames and MakeGalleryItem read the joined map, so
 * a name that is listed can also be made. A maker runs when its item is asked for, not when the
 * map is built, and returns a new window. The controls are tied to that window through Qt parents,
 * so deleting it frees them too.
 */
#include "Gallery.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <algorithm>
#include <map>
#include <vector>

#include "GalleryBrowse.h"
#include "GalleryDataGrid.h"
#include "GalleryFields.h"
#include "GalleryFilters.h"
#include "GalleryForms.h"
#include "GalleryGrid.h"
#include "GalleryPanels.h"
#include "GalleryPrint.h"
#include "GalleryShell.h"
#include "drawing/PCanvas.h"
#include "platformwidgets/PStdControls.h"
#include "ui/Buttons.h"
#include "ui/EditComponent.h"
#include "ui/IconSet.h"
#include "ui/ImageLists.h"
#include "ui/NumberEdits.h"
#include "ui/Panels.h"
#include "ui/Separator.h"
#include "ui/TabStrip.h"
#include "ui/UITheme.h"

namespace {

// Returns the window hidden; showing it is left to the caller. White goes into the palette's
// Window role, the one autoFillBackground paints with. Child widgets inherit it unless they set
// their own, as the TAreaPanel sample does.
std::unique_ptr<QWidget> Window(int width, int height) {
  auto window = std::make_unique<QWidget>();
  window->resize(width, height);
  QPalette colours = window->palette();
  colours.setColor(QPalette::Window, Qt::white);
  window->setPalette(colours);
  window->setAutoFillBackground(true);
  return window;
}

// A memo gets a fixed height of 60, while a line edit takes the height of its own size hint. The
// frame is then 70 or 26 high, in a window of 90 or 50, which leaves a margin around it.
std::unique_ptr<QWidget> Decorator(bool readOnly, bool focused, bool memo) {
  auto window = Window(260, memo ? 90 : 50);
  QWidget* editor = memo ? static_cast<QWidget*>(new QPlainTextEdit(
                               QStringLiteral("Uwagi do zamówienia\nDruga linia")))
                         : new QLineEdit(QStringLiteral("Kowalski Jan"));
  editor->resize(230, memo ? 60 : editor->sizeHint().height());
  auto* decorator = new TGradientDecorator(nullptr, editor);
  decorator->setParent(window.get());
  decorator->setGeometry(10, 10, 240, memo ? 70 : 26);
  decorator->SetMargins(5, 3, 5, 3);
  decorator->SetReadOnly(readOnly);
  decorator->SetFocused(focused);
  return window;
}

// Draws on a paint box through the drawing surface.
std::unique_ptr<QWidget> Surface(std::function<void(TPCanvas&)> draw, int width, int height) {
  auto window = Window(width, height);
  auto* box = new TPPaintBox;
  box->setParent(window.get());
  box->setGeometry(0, 0, width, height);
  // The handler runs at later paints, after this function has returned, so it keeps its own copy
  // of draw. The plain pointer to the box is enough, because the box itself holds the handler. The
  // painter is made anew on each call, as Qt lets one paint on a widget only during its paint
  // event.
  box->OnPaint = [box, draw](TPObject*) {
    QPainter painter(box);
    TPCanvas canvas(&painter);
    canvas.SetResolution(96);
    draw(canvas);
  };
  return window;
}

// Confirm and cancel buttons dressed by a theme, in their states; the plain theme has no pictures.
std::unique_ptr<QWidget> DialogButtons(TUIThemeKind kind) {
  TUIThemeAbs* theme = TUIThemeFactory::GetThemeOfKind(kind);
  // Four columns 110 apart and a margin make a width of 450: the buttons stand at 10, 120, 230 and
  // 340, in rows at 10 and 45.
  auto window = Window(4 * 110 + 10, 80);
  for (int row = 0; row < 2; ++row) {
    for (int state = 0; state < 4; ++state) {
      auto* button = PNew<TPBitmapButton>(nullptr);
      button->setParent(window.get());
      button->setGeometry(10 + state * 110, 10 + row * 35, 100, 30);
      TPBitmapButton::TPictures& pictures = button->Pictures;
      if (row == 0) {
        // The pictures are matched to the fields by position alone: plain, hot, down, focus, hot
        // with focus, down with focus, disabled. A pair swapped here would show in the wrong
        // states, and the cancel row below must keep the same order.
        pictures = {
            theme->GetConfirmButtonPicture(),         theme->GetConfirmButtonHotPicture(),
            theme->GetConfirmButtonDownPicture(),     theme->GetConfirmButtonFocusPicture(),
            theme->GetConfirmButtonHotFocusPicture(), theme->GetConfirmButtonDownFocusPicture(),
            theme->GetConfirmButtonDisabledPicture()};
        button->ShadowColor = theme->GetConfirmButtonShadowColor();
        button->SetCaption(QStringLiteral("Zapisz"));
      } else {
        pictures = {
            theme->GetCancelButtonPicture(),         theme->GetCancelButtonHotPicture(),
            theme->GetCancelButtonDownPicture(),     theme->GetCancelButtonFocusPicture(),
            theme->GetCancelButtonHotFocusPicture(), theme->GetCancelButtonDownFocusPicture(),
            theme->GetCancelButtonDisabledPicture()};
        button->ShadowColor = theme->GetCancelButtonShadowColor();
        button->SetCaption(QStringLiteral("Anuluj"));
      }
      // The column picks the state: 0 is left as made, 1 is selected, 2 disabled, and 3 shows the
      // picture alone, so its caption is emptied after the branches above have set one.
      if (state == 1) button->SetSelected(true);
      if (state == 2) button->setEnabled(false);
      if (state == 3) button->SetCaption(QString());
    }
  }
  return window;
}

std::unique_ptr<QWidget> ActionButtons() {
  auto window = Window(420, 44);
  int x = 10;
  const struct {
    const char* caption;
    bool dropDown, main;
  } buttons[] = {{"Dodaj", true, true}, {"Drukuj", false, true}, {"Wykonaj", true, false}};
  for (const auto& b : buttons) {
    auto* button = PNew<TPMultiActionButton>(nullptr);
    button->setParent(window.get());
    button->setText(QString::fromUtf8(b.caption));
    // Copied out of the table, because the handler can be called after the table is gone. It gives
    // its answer through the has argument.
    const bool dropDown = b.dropDown;
    button->OnHasDropDown = [dropDown](TPObject*, bool& has) { has = dropDown; };
    // The handler does nothing. What the samples vary is whether one is assigned at all: Dodaj and
    // Drukuj have it, Wykonaj goes without.
    if (b.main) button->OnMainClick = [](TPObject*) {};
    // The width of 10 is a placeholder. AdjustWidth replaces it once the text and the handlers are
    // in place, and only then can x move past this button to the next.
    button->setGeometry(x, 10, 10, 24);
    button->AdjustWidth();
    x += button->width() + 10;
  }
  return window;
}

// Number edits over the editor frame: amounts grouped and right-aligned, an empty zero, a zero
// shown, an integer.
std::unique_ptr<QWidget> NumberEdits() {
  // Rows 34 apart put the frames at 10, 44, 78 and 112; each is 26 high, so the last ends at 138
  // in a window of 146.
  auto window = Window(260, 4 * 34 + 10);
  const struct {
    double value;
    int kind;
    bool showZero;
  } rows[] = {{1234567.5, 3, false}, {-12.25, 0, false}, {0, 3, false}, {0, 3, true}};
  int y = 10;
  for (const auto& row : rows) {
    auto* edit = PNew<TPNumberEdit>(nullptr);
    // Both settings go in before the value, so the edit already has them when SetValue runs. The
    // last two rows hold the same 0 and differ in ShowZero alone.
    edit->PrecisionKind = row.kind;
    edit->ShowZero = row.showZero;
    edit->SetValue(row.value);
    auto* decorator = new TGradientDecorator(nullptr, edit);
    decorator->setParent(window.get());
    decorator->setGeometry(10, y, 240, 26);
    decorator->SetMargins(5, 3, 5, 3);
    y += 34;
  }
  return window;
}

// A tabbed container whose strip wraps into two rows, and a strip of window tabs with close
// crosses, an accent tab and a disabled one.
std::unique_ptr<QWidget> TabStrips() {
  auto window = Window(420, 200);
  auto* tabs = PNew<TTabbedComponentDst>(nullptr);
  tabs->setParent(window.get());
  tabs->setGeometry(10, 10, 300, 110);
  for (const char* caption : {"1. Dane ogólne", "2. Adresy", "3. Kontakty", "4. Uwagi"}) {
    auto* page = PNew<TTabPanelDst>(nullptr);
    page->SetCaption(QString::fromUtf8(caption));
    tabs->AddTab(page);
  }
  tabs->ShowPageAt(1);
  auto* strip = new TTabBeltPanel;
  strip->setParent(window.get());
  strip->setGeometry(10, 140, 400, 24);
  // The keys identify the tabs later on: FindTabButton takes a key, so 1 is Kontrahenci, 2 Faktury
  // and 3 Magazyn.
  int key = 1;
  for (const char* caption : {"Kontrahenci", "Faktury", "Magazyn"}) {
    TTabButton* button =
        strip->AddTabButton(key++, QString::fromUtf8(caption), 1, nullptr, nullptr, QString());
    button->ShowClose = true;
    strip->SetTabCaption(button, button->Caption() + QStringLiteral("    "));
  }
  strip->FindTabButton(1)->Accent = true;
  strip->FindTabButton(2)->SetSelected(true);
  strip->FindTabButton(3)->setEnabled(false);
  // Called after the last change, because ShowClose and Accent are set straight on the buttons,
  // without a call to the strip that places them.
  strip->LayoutTabs();
  return window;
}

// An edit component over a single-line edit, for the gallery.
class GalleryEditComponent : public TPEditComponent {
public:
  // Set directly by the sample; the base class learns of it through IsRequired.
  bool Required = false;
  QString GetControlText() override { return Edit()->text(); }
  void SetControlText(const QString& text) override { Edit()->setText(text); }
  // With this and HookControlEvents empty, the edit keeps the colour it was made with and no event
  // of it is passed on from here.
  void SetControlColor(TColor) override {}
  void HookControlEvents() override {}
  // Kinds 1 and 2 come with texts of their own, 100,00 and 150,00, which set them apart from the
  // 125,00 that EditComponents gives each component as its value. Any other kind starts empty.
  QWidget* CreateControl(int kind) override {
    auto* edit = PNew<TSimpleEditDst>(nullptr);
    edit->resize(120, 22);
    if (kind == 1) edit->setText(QStringLiteral("100,00"));
    if (kind == 2) edit->setText(QStringLiteral("150,00"));
    return edit;
  }
  bool IsRequired() override { return Required; }
  // The static cast holds only while CreateControl makes nothing but TSimpleEditDst; a control of
  // another class would have to change this as well. The control must exist before the text is
  // read or set.
  TSimpleEditDst* Edit() const { return static_cast<TSimpleEditDst*>(MainControl()); }
};

// Captions beside and above, an info image, the required, invalid and read-only looks, and the
// two previous-value modes.
std::unique_ptr<QWidget> EditComponents() {
  auto window = Window(420, 300);
  struct Row {
    const char* caption;
    bool above, required, invalid, readOnly;
    const char* info;
    TShowPreviousValue mode;
  };
  using S = TShowPreviousValue;
  const Row rows[] = {{"Nazwa", false, false, false, false, "", S::spNone},
                      {"NIP", false, true, false, false, "Numer <b>NIP</b> kontrahenta", S::spNone},
                      {"E-mail", false, false, true, false, "", S::spNone},
                      {"Symbol", false, false, false, true, "", S::spNone},
                      {"Kwota", false, false, false, false, "", S::spPrevious},
                      {"Cena", false, false, false, false, "", S::spCorrection},
                      {"Uwagi", true, false, false, false, "", S::spNone}};
  // Frees the components (through their placement adapters) before the window frees the rest.
  struct Holder : QObject {
    using QObject::QObject;
    std::vector<std::unique_ptr<IPlaceable>> Placeables;
  };
  // Made before the components so that it is the window's first child: QObject deletes children in
  // the order they were added, and the components have to go before the widgets that follow.
  auto* holder = new Holder(window.get());
  std::vector<GalleryEditComponent*> components;
  // The captions beside share one column, as wide as the widest caption in bold (an edit
  // layout's rule).
  int captionWidth = 40;
  for (const Row& row : rows) {
    auto* component = PNew<GalleryEditComponent>();
    holder->Placeables.emplace_back(component->GetPlaceable());
    components.push_back(component);
    component->Required = row.required;
    component->SetParent(window.get());
    component->SetCaptionText(QString::fromUtf8(row.caption));
    component->SetCaptionAbove(row.above);
    component->SetInfoText(QString::fromUtf8(row.info));
    component->SetShowPreviousValue(row.mode);
    component->SetValueText(QStringLiteral("125,00"));
    // Captions above their edit take no part in the shared column. The starting value of 40 is the
    // least width, so short captions do not make it narrower.
    if (!row.above) captionWidth = std::max(captionWidth, component->GetBoldCaptionWidth());
  }
  int y = 10;
  // A second pass, because the width of the shared column is known only after the first has
  // measured the captions.
  for (size_t i = 0; i < components.size(); ++i) {
    const Row& row = rows[i];
    GalleryEditComponent* component = components[i];
    component->SetLeft(10);
    if (!row.above) component->SetCaptionWidth(captionWidth);
    component->SetTop(y);
    component->SetWidth(400);
    // A caption above doubles the height, 44 against 22. The steps of 52 and 32 then leave gaps of
    // 8 and 10. Six rows with the caption beside put the seventh at 202, and it ends at 246 in a
    // window of 300.
    component->SetHeight(row.above ? 44 : 22);
    component->SetInvalid(row.invalid);
    component->SetReadOnly(row.readOnly);
    y += row.above ? 52 : 32;
  }
  return window;
}

// Sets the pictures out from left to right with their names beneath. y is the top of the current
// row, and row the height of its tallest picture so far, which decides how far down the next row
// starts.
std::unique_ptr<QWidget> Pictures() {
  const QStringList names = TFIconsForm::Instance().PictureNames();
  auto window = Window(900, 700);
  int x = 4, y = 4, row = 0;
  for (const QString& name : names) {
    const QImage* picture = IconPicture(name);
    // A name without a picture and a picture wider than 700 are left out, so what is left fits a
    // row of its own.
    if (!picture || picture->width() > 700) continue;
    // A picture that would pass 890 starts a new row. The step down is the tallest picture plus 18
    // for the captions: after a row whose tallest is 32, y grows by 50.
    if (x + picture->width() > 890) {
      x = 4;
      y += row + 18;
      row = 0;
    }
    auto* label = new QLabel(window.get());
    label->setPixmap(QPixmap::fromImage(*picture));
    label->setGeometry(x, y, picture->width(), picture->height());
    label->setToolTip(name);
    auto* caption = new QLabel(name, window.get());
    caption->setGeometry(x, y + picture->height(), std::max(picture->width(), 90), 16);
    // A column is at least 90 wide for the sake of the caption: a picture 16 wide moves x on by
    // 98, one 200 wide by 208.
    x += std::max(picture->width(), 90) + 8;
    row = std::max(row, picture->height());
  }
  return window;
}

// Each image list of the icon form gets a line, its name on the left and its images from 170 on.
// The four derived button lists share one more line below them.
std::unique_ptr<QWidget> Lists() {
  auto window = Window(700, 600);
  int y = 4;
  for (const QString& name : TFIconsForm::Instance().ImageListNames()) {
    const TImageList* list = IconImageList(name);
    auto* caption = new QLabel(name, window.get());
    caption->setGeometry(4, y, 160, 16);
    int x = 170;
    for (const QImage& image : list->Images) {
      auto* label = new QLabel(window.get());
      // Images higher than 64 are scaled in proportion, but the label takes its width from the
      // unscaled image, up to 64. An image of 100 by 128 becomes 50 by 64 in a label 64 wide.
      label->setPixmap(QPixmap::fromImage(image.height() > 64 ? image.scaledToHeight(64) : image));
      label->setGeometry(x, y, std::min(image.width(), 64), std::min(image.height(), 64));
      x += std::min(image.width(), 64) + 4;
    }
    // The step comes from the height the list declares, not from its images: a list of height 16
    // moves y by 24, and one above 64 by 72.
    y += std::min(list->Height, 64) + 8;
  }
  // Set once, outside the loop, so the derived lists follow one another on the same line while y
  // stays where it is.
  int x = 4;
  for (const TImageList* derived : {TImageLists::Instance().GetSmallButtonImages(26),
                                    TImageLists::Instance().GetListButtonImages(26),
                                    TImageLists::Instance().GetSearchButtonImages(26),
                                    TImageLists::Instance().GetSelectButtonImages(26)}) {
    for (const QImage& image : derived->Images) {
      auto* label = new QLabel(window.get());
      label->setPixmap(QPixmap::fromImage(image));
      label->setGeometry(x, y, image.width(), image.height());
      x += image.width() + 4;
    }
  }
  return window;
}

// Built on the first call and kept until the program ends. The map sorts by name, so the place of
// an entry in the list has no effect on the order shown. Names must differ, as only one of two
// equal ones would remain.
const std::map<QString, std::function<std::unique_ptr<QWidget>()>>& Makers() {
  static const std::map<QString, std::function<std::unique_ptr<QWidget>()>> makers = {
      {QStringLiteral("TPanelDst"),
       [] {
         auto window = Window(200, 100);
         (new TPanelDst)->setParent(window.get());
         // No pointer to the panel was kept, so it is fetched back by its type; that is enough
         // because the window holds no other TPanelDst.
         window->findChild<TPanelDst*>()->setGeometry(10, 10, 180, 80);
         return window;
       }},
      {QStringLiteral("TGradientPanel"),
       [] {
         auto window = Window(300, 60);
         auto* panel = new TGradientPanel;
         panel->setParent(window.get());
         panel->setGeometry(0, 0, 300, 60);
         return window;
       }},
      {QStringLiteral("TAreaPanel"),
       [] {
         auto window = Window(300, 160);
         auto* panel = new TAreaPanel;
         panel->ShadowLook = true;
         QPalette colours = panel->palette();
         colours.setColor(QPalette::Window,
                          ColorToQColor(TUIThemeFactory::GetTheme()->GetShadedAreaColor()));
         panel->setPalette(colours);
         panel->setParent(window.get());
         panel->setGeometry(10, 10, 280, 140);
         return window;
       }},
      {QStringLiteral("TBannerPanel"),
       [] {
         auto window = Window(900, 70);
         auto* banner = new TBannerPanel;
         TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
         // A theme can return null for a logo; the banner then keeps the picture it was made with.
         // Otherwise the image is copied into the banner.
         if (const QImage* left = theme->GetLeftLogo()) banner->LeftPicture = *left;
         if (const QImage* middle = theme->GetMiddleLogo()) banner->MiddlePicture = *middle;
         banner->setParent(window.get());
         banner->setGeometry(0, 0, 900, TBannerPanel::kHeight);
         return window;
       }},
      {QStringLiteral("TGradientDecorator"), [] { return Decorator(false, false, false); }},
      {QStringLiteral("TGradientDecorator focused"), [] { return Decorator(false, true, false); }},
      {QStringLiteral("TGradientDecorator read-only"),
       [] { return Decorator(true, false, false); }},
      {QStringLiteral("TGradientDecorator memo"), [] { return Decorator(false, false, true); }},
      {QStringLiteral("TSeparatorDst"),
       [] {
         auto window = Window(320, 100);
         int y = 5;
         using A = TSeparatorDst::TCaptionAlignment;
         for (A alignment : {A::caLeft, A::caCenter, A::caRight}) {
           auto* separator = new TSeparatorDst;
           separator->Horizontal = true;
           separator->FirstColor = 0xC5C5C5;
           separator->SecondColor = 0xFFFFFF;
           separator->Caption = QStringLiteral("Dane kontrahenta");
           separator->CaptionAlignment = alignment;
           separator->setParent(window.get());
           separator->setGeometry(10, y, 300, 20);
           y += 30;
         }
         return window;
       }},
      {QStringLiteral("TPCanvas text"),
       [] {
         return Surface(
             [](TPCanvas& canvas) {
               canvas.GetFont().Name = QStringLiteral("Arial");
               canvas.GetFont().Size = 10;
               // Mixes tagged runs with a long word that has no spaces, so each alignment below
               // has to deal with style changes as well as a word that offers no blank to break
               // at.
               const QString text = QStringLiteral(
                   "Faktura <b>VAT</b> nr 12/2024 z dnia 3 marca, <i>zapłacono</i> przelewem "
                   "<u>w terminie</u>; <s>anulowano</s> korektę. Bardzo_długie_słowo_bez_spacji.");
               int y = 5;
               // Each alignment gets the same text in a box 390 by 60, with tops at 5, 75, 145 and
               // 215. The caption with its text follows at 285 and ends at 305, within the 320 of
               // the surface.
               for (THorizontalAlign align :
                    {THorizontalAlign::haNone, THorizontalAlign::haCenter,
                     THorizontalAlign::haRight, THorizontalAlign::haJustify}) {
                 canvas.FillShadedRect(5, y, 390, 60, 2);
                 canvas.DrawRichText(TRect{5, y, 395, y + 60}, text, align, TVerticalAlign::vaTop,
                                     nullptr);
                 y += 70;
               }
               canvas.DrawCaptionAndText(TRect{5, y, 395, y + 20}, QStringLiteral("Nabywca:"),
                                         QStringLiteral("Firma Przykładowa sp. z o.o."),
                                         THorizontalAlign::haNone, TVerticalAlign::vaTop);
             },
             400, 320);
       }},
      {QStringLiteral("TPCanvas frames and shading"),
       [] {
         return Surface(
             [](TPCanvas& canvas) {
               for (int style = 1; style <= 5; ++style)
                 canvas.FillShadedRect(5 + (style - 1) * 70, 5, 60, 40, static_cast<quint8>(style));
               // Twenty values, ten to a row: 2 stands at 5, 60 and 11 at 365, 60; 12 begins the
               // second row at 5, 100 and 21 ends it at 365, 100.
               for (int sides = 2; sides <= 21; ++sides) {
                 const int x = 5 + ((sides - 2) % 10) * 40, y = 60 + ((sides - 2) / 10) * 40;
                 canvas.DrawFrame(x, y, 30, 30, static_cast<quint8>(sides), 2646, 7938);
               }
               canvas.DrawCross(5, 150, 30, 30);
               canvas.GetFont().Name = QStringLiteral("Courier New");
               canvas.GetFont().Size = 10;
               // The sizes are multiplied before they are divided, because integer division drops
               // the fraction: 254000 * 50 / 96 gives 132291, while dividing first would give 2645
               // * 50, or 132250.
               canvas.DrawCharBoxes(6, QStringLiteral("123456"), 254000 * 50 / 96,
                                    254000 * 150 / 96, 254000 * 18 / 96, 254000 * 22 / 96,
                                    254000 * 2 / 96, false);
               canvas.DrawCharComb(6, QStringLiteral("ABCDEF"), 254000 * 200 / 96,
                                   254000 * 180 / 96, 254000 * 18 / 96, 0, 254000 * 2 / 96, false);
             },
             410, 200);
       }},
      {QStringLiteral("TPCustomDrawGrid"), [] { return GalleryGrid(); }},
      {QStringLiteral("TGridDst"), [] { return GalleryDataGrid(); }},
      {QStringLiteral("TPBitmapButton"), [] { return DialogButtons(TUIThemeKind::tkDefault); }},
      {QStringLiteral("TPBitmapButton plain theme"),
       [] { return DialogButtons(TUIThemeKind::tkKestrel); }},
      {QStringLiteral("TPMultiActionButton"), [] { return ActionButtons(); }},
      {QStringLiteral("TPNumberEdit"), [] { return NumberEdits(); }},
      {QStringLiteral("TPEditComponent"), [] { return EditComponents(); }},
      {QStringLiteral("TTabbedComponentDst"), [] { return TabStrips(); }},
      {QStringLiteral("Icons"), [] { return Pictures(); }},
      {QStringLiteral("Image lists"), [] { return Lists(); }},
  };
  return makers;
}

// The controls above, the windows of the forms and the shell, and the field components.
const TGalleryMakers& AllMakers() {
  // The lambda runs once, on first use. insert leaves a name that is already there alone, so an
  // entry of Makers wins over one inserted after it. Each insert takes begin and end from two
  // separate calls, so those functions must return the same map both times.
  static const TGalleryMakers all = [] {
    TGalleryMakers makers = Makers();
    makers.insert(FormsMakers().begin(), FormsMakers().end());
    makers.insert(FilterMakers().begin(), FilterMakers().end());
    makers.insert(PrintMakers().begin(), PrintMakers().end());
    makers.insert(ShellMakers().begin(), ShellMakers().end());
    AddFieldMakers(makers);
    AddBrowseMakers(makers);
    AddPanelMakers(makers);
    return makers;
  }();
  return all;
}

}  // namespace

QStringList GalleryNames() {
  QStringList names;
  for (const auto& [name, maker] : AllMakers()) names.append(name);
  return names;
}

// Each call makes a new window, which belongs to the caller. A maker has to return a window and
// not null, since the title is set without a check.
std::unique_ptr<QWidget> MakeGalleryItem(const QString& name) {
  const auto found = AllMakers().find(name);
  if (found == AllMakers().end()) return nullptr;
  auto window = found->second();
  // Replaces a title the maker has set itself: the edit sheet calls its window Faktury, and it
  // ends up as TFormEditSheet.
  window->setWindowTitle(name);
  return window;
}
