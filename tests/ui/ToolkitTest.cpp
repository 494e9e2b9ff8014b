/*
 * Checks the toolkit beneath the forms: themes, built-in icons, cached image lists and brushes,
 * and the panels and decorators that paint with them. Values that can be computed are compared
 * through tables, while looks are checked by grabbing a widget into an image and reading single
 * pixels. Several of these objects live as long as the process, so the tests compare pointers to
 * show what is shared and what is made anew. Decorator, image list and brush tests rely on the
 * same gradient pattern function.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>
#include <memory>
#include <vector>

#include "foundation/JsonParser.h"
#include "foundation/libGlobalType.h"
#include "support/ScriptedDialogs.h"
#include "ui/IconSet.h"
#include "ui/ImageLists.h"
#include "ui/Panels.h"
#include "ui/Separator.h"
#include "ui/UIGraphics.h"
#include "ui/UITheme.h"

namespace {

// Both helpers drop the alpha byte, so a theme colour can be compared with a pixel whatever the
// image stores as its opacity. Theme colours go through ColorToQColor first, because their
// channels are not laid out as in a QRgb.
QRgb Rgb(TColor colour) { return ColorToQColor(colour).rgb() & 0xFFFFFF; }
QRgb PixelOf(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// Each row holds a pointer to a getter, which is called on both themes, so a new colour needs just
// one more row. Equal values in both columns are intended: the themes share some colours.
TEST(Themes, ColoursSizesAndSwitchesOfBothThemes) {
  QTemporaryDir folder;
  std::unique_ptr<TUIThemeAbs> byDefault(PNew<TUIThemeDefault>(folder.path()));
  std::unique_ptr<TUIThemeAbs> kestrel(TUIThemeFactory::CreateTheme(TUIThemeKind::tkKestrel));
  const struct {
    const char* name;
    TColor (TUIThemeAbs::*getter)();
    TColor byDefault, kestrel;
  } colours[] = {
      {"act row frame", &TUIThemeAbs::GetActRowFrameColor, 0x38BEFF, 0xEAD1B9},
      {"marked row", &TUIThemeAbs::GetMarkedRowColor, 0xF5E1F5, 0xD1B499},
      {"caption", &TUIThemeAbs::GetCaptionColor, 0x6F3075, 0x544E43},
      {"focus frame", &TUIThemeAbs::GetFocusFrameColor, 0x7F367E, 0xF0F0F0},
      {"title label", &TUIThemeAbs::GetTitleLabelColor, 0x97439B, clInactiveCaption},
      {"edit window", &TUIThemeAbs::GetEditWindowColor, clBtnFace, 0xF0F0F0},
      {"locked row text", &TUIThemeAbs::GetLockedRowTextColor, 0x808080, 0x808080},
      {"banner top", &TUIThemeAbs::GetBannerGradientTop, 0x571B5A, 0x571B5A},
      {"banner bottom", &TUIThemeAbs::GetBannerGradientBottom, 0x97439B, 0xFFFFFF},
      {"shaded area", &TUIThemeAbs::GetShadedAreaColor, 0xC4FDFD, 0xC4FDFD},
      {"cancel shadow", &TUIThemeAbs::GetCancelButtonShadowColor, 0x0069AC, 0x544E43},
  };
  for (const auto& c : colours) {
    EXPECT_EQ((byDefault.get()->*c.getter)(), c.byDefault) << c.name;
    EXPECT_EQ((kestrel.get()->*c.getter)(), c.kestrel) << c.name;
  }
  EXPECT_TRUE(byDefault->ShowBanner() && byDefault->ShowSplash() && byDefault->ShowFilterRow());
  EXPECT_FALSE(kestrel->ShowBanner() || kestrel->ShowSplash() || kestrel->ShowFilterRow());
  EXPECT_EQ(byDefault->GetGridMargin(), 5);
  EXPECT_EQ(byDefault->GetBrowseTabInset(), 10);
  EXPECT_EQ(kestrel->GetEditTabInset(), 5);
  // Dialog buttons take the confirm picture's size, else the cancel button's built-in one.
  EXPECT_EQ(QSize(byDefault->GetDialogButtonWidth(), byDefault->GetDialogButtonHeight()),
            QSize(130, 35));
  // This theme has no confirm picture, as checked below, so its 128 pixels come from the built-in
  // fallback.
  EXPECT_EQ(QSize(kestrel->GetDialogButtonWidth(), kestrel->GetDialogButtonHeight()),
            QSize(128, 35));
  // Pictures: the default theme has them all; the second one no button pictures nor logos.
  EXPECT_EQ(byDefault->GetMarkedCheckBoxPicture(), IconPicture(QStringLiteral("IChkBoxPurple")));
  EXPECT_EQ(kestrel->GetMarkedCheckBoxPicture(), IconPicture(QStringLiteral("IChkBoxGrey")));
  EXPECT_EQ(kestrel->GetSmallLogoPicture(), IconPicture(QStringLiteral("IKestrel16")));
  EXPECT_NE(byDefault->GetCancelButtonDownFocusPicture(), nullptr);
  EXPECT_EQ(kestrel->GetConfirmButtonPicture(), nullptr);
  EXPECT_EQ(kestrel->GetLeftLogo(), nullptr);
  // The logo counts as built in even though there is none: what matters is that it was not read
  // from a folder.
  EXPECT_TRUE(kestrel->IsLeftLogoBuiltIn());
}

// The caller owns each font and may change it without touching anyone else's. The normal and the
// text font are therefore equal by value but separate objects.
TEST(Themes, EveryFontCallMakesANewFont) {
  std::unique_ptr<TUIThemeAbs> theme(TUIThemeFactory::CreateTheme(TUIThemeKind::tkDefault));
  std::unique_ptr<TPFont> first = theme->NewFont(), second = theme->NewFont();
  std::unique_ptr<TPFont> text = theme->NewTextFont(), bold = theme->NewBoldFont();
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(*first, *text);
  EXPECT_EQ(first->Name, QStringLiteral("Segoe UI"));
  EXPECT_EQ(first->Size, 8);
  EXPECT_EQ(bold->Name, QStringLiteral("Segoe UI Semibold"));
  // The mapped families measure as semibold against regular.
  EXPECT_GT(QFontOf(*bold, 96).weight(), QFontOf(*first, 96).weight());
}

// A missing key keeps the theme's own colour, but a key that is present counts even when its text
// is no number: "abc" gives 0, not the default. Fractions are cut off, so "123.9" becomes 123.
TEST(Themes, BannerColoursFromTheThemeData) {
  const struct {
    const char* file;
    TColor top, bottom;
  } cases[] = {{"{}", 0x571B5A, 0x97439B},
               {"{\"bannertopgradientcolor\":5708634}", 5708634, 0x97439B},
               {"{\"bannertopgradientcolor\":\"abc\"}", 0, 0x97439B},
               {"{\"bannerbottomgradientcolor\":\"123.9\"}", 0x571B5A, 123}};
  for (const auto& c : cases) {
    std::unique_ptr<TJsonValue> data(PNew<TJsonValue>());
    TJsonParser::Parse(QString::fromUtf8(c.file), data.get());
    QTemporaryDir folder;
    // The theme gets a plain pointer to the data, which stays with this test. The data is declared
    // first and so outlives the theme.
    std::unique_ptr<TUIThemeAbs> theme(PNew<TUIThemeDefault>(folder.path(), data.get()));
    EXPECT_EQ(theme->GetBannerGradientTop(), c.top) << c.file;
    EXPECT_EQ(theme->GetBannerGradientBottom(), c.bottom) << c.file;
  }
}

TEST(Themes, LogosFromTheAppDataFolderOrBuiltIn) {
  QTemporaryDir folder;
  std::unique_ptr<TUIThemeAbs> theme(PNew<TUIThemeDefault>(folder.path()));
  EXPECT_EQ(theme->GetLeftLogo(), IconPicture(QStringLiteral("ILogo")));
  EXPECT_TRUE(theme->IsLeftLogoBuiltIn());
  EXPECT_EQ(theme->GetMiddleLogo(), IconPicture(QStringLiteral("IBelt")));
  EXPECT_TRUE(theme->IsMiddleLogoBuiltIn());

  QImage logo(80, 50, QImage::Format_RGB32);
  logo.fill(Qt::green);
  ASSERT_TRUE(logo.save(folder.filePath(QStringLiteral("leftlogo.png")), "PNG"));
  // A second theme object is made once the file exists, so the result does not depend on whether
  // the first one remembers its built-in logo.
  std::unique_ptr<TUIThemeAbs> installed(PNew<TUIThemeDefault>(folder.path()));
  ASSERT_NE(installed->GetLeftLogo(), nullptr);
  EXPECT_EQ(installed->GetLeftLogo()->size(), QSize(80, 50));
  EXPECT_FALSE(installed->IsLeftLogoBuiltIn());
}

// The factory keeps these objects, so they are not freed here, unlike the results of CreateTheme,
// which the other tests own. A kind it does not know gives null.
TEST(Themes, OneThemeObjectPerKind) {
  TUIThemeAbs* theme = TUIThemeFactory::GetThemeOfKind(TUIThemeKind::tkKestrel);
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(TUIThemeFactory::GetThemeOfKind(TUIThemeKind::tkKestrel), theme);
  EXPECT_EQ(TUIThemeFactory::GetThemeOfKind(static_cast<TUIThemeKind>(7)), nullptr);
  EXPECT_EQ(TUIThemeFactory::GetTheme(), TUIThemeFactory::GetTheme());
}

TEST(Icons, NamesSizesAndCounts) {
  const struct {
    const char* name;
    QSize size;
  } pictures[] = {{"IButtonPurple", {130, 35}},
                  {"IButtonPurpleOverFocus", {130, 35}},
                  {"IButtonPurpleDownFocus", {135, 35}},
                  {"IButtonYellowDisabled", {128, 35}},
                  {"IButtonYellowDownFocus", {135, 35}},
                  {"IChkBoxGrey", {17, 16}},
                  {"ICheck", {17, 16}},
                  {"CloseImageOrange", {7, 6}},
                  {"ILogo", {154, 94}},
                  {"IBelt", {258, 94}},
                  {"ILoader", {600, 300}},
                  {"IOrvane24", {24, 24}},
                  {"IKestrel16", {16, 16}},
                  {"IWarning48", {48, 48}},
                  {"ImInfo", {15, 15}},
                  {"IInfoPanel", {24, 24}},
                  {"ESC_Img_Button", {25, 25}},
                  {"Arrow_Down", {25, 25}},
                  {"IEU", {345, 118}},
                  {"IEUBig", {1577, 370}},
                  {"IGreenPost", {203, 53}}};
  // The pictures are looked up by name and shared, which is why other tests can compare theme
  // pictures by pointer.
  for (const auto& p : pictures) {
    const QImage* picture = IconPicture(QString::fromLatin1(p.name));
    ASSERT_NE(picture, nullptr) << p.name;
    EXPECT_EQ(picture->size(), p.size) << p.name;
  }
  const struct {
    const char* name;
    int width, height, count;
  } lists[] = {{"ImageList16", 15, 15, 1},     {"ImageListSearch16", 15, 15, 2},
               {"ImageList24", 28, 19, 11},    {"ImageList19", 26, 19, 11},
               {"ImageListTree11", 11, 11, 3}, {"ImageListPrint", 24, 24, 7},
               {"ilDesktop96", 96, 96, 9},     {"ImageListPreviewTwo", 64, 32, 2}};
  for (const auto& l : lists) {
    const TImageList* list = IconImageList(QString::fromLatin1(l.name));
    ASSERT_NE(list, nullptr) << l.name;
    EXPECT_EQ(list->Count(), l.count) << l.name;
    // Every image of a list must have the list's size, not just the first.
    for (const QImage& image : list->Images) EXPECT_EQ(image.size(), QSize(l.width, l.height));
  }
  EXPECT_EQ(IconPicture(QStringLiteral("NoSuchPicture")), nullptr);
}

// The lists are cached by the editor's height, and asking for another height must not replace an
// earlier list, since editors go on holding its pointer.
TEST(ImageLists, ButtonImagesPerHeightKeptForTheRun) {
  TImageLists& lists = TImageLists::Instance();
  const TImageList* first = lists.GetSmallButtonImages(24);
  const TImageList* second = lists.GetSmallButtonImages(30);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  // The first editor's list is still there and the same one is answered again.
  EXPECT_EQ(lists.GetSmallButtonImages(24), first);
  EXPECT_EQ(first->Count(), 2);
  EXPECT_EQ(first->Images.at(0).size(), QSize(15, 15));
  // Entry 0 continues the normal gradient, entry 1 the read-only one (darker at the top).
  const QImage normal = MakeGradientPatternBitmap(24, 15, 15, false, 6);
  // Same arguments as for the normal pattern except for the read-only flag, so any difference
  // between the two comes from the look alone.
  const QImage readOnly = MakeGradientPatternBitmap(24, 15, 15, true, 6);
  EXPECT_EQ(PixelOf(first->Images.at(0), 0, 0), PixelOf(normal, 0, 0));
  EXPECT_EQ(PixelOf(first->Images.at(1), 0, 0), PixelOf(readOnly, 0, 0));
  EXPECT_NE(PixelOf(normal, 0, 0), PixelOf(readOnly, 0, 0));
  // Search buttons have a cache of their own: the same height gives another list.
  EXPECT_NE(lists.GetSearchButtonImages(24), first);
  EXPECT_EQ(TImageLists::GetEnabledImageIndex(), 0);
  EXPECT_EQ(TImageLists::GetDisabledImageIndex(), 1);
}

// An unknown category answers false and leaves the bitmap alone, still 3 by 3 and red. A known one
// replaces the bitmap with one of the icon's size: 28 by 19 with the flag set and 26 by 19 without
// it, the sizes of ImageList24 and ImageList19.
TEST(ImageLists, ActionIcons) {
  QImage bitmap(3, 3, QImage::Format_RGB32);
  bitmap.fill(Qt::red);
  EXPECT_FALSE(TImageLists::DrawActionIcon(bitmap, 0xE5E5E5, true, QStringLiteral("Brak")));
  EXPECT_EQ(bitmap.size(), QSize(3, 3));
  EXPECT_EQ(PixelOf(bitmap, 1, 1), 0xFF0000u);
  ASSERT_TRUE(TImageLists::DrawActionIcon(bitmap, 0xE5E5E5, true, TActionCategory::CATEGORY_ADD()));
  EXPECT_EQ(bitmap.size(), QSize(28, 19));
  // The icon leaves its corner uncovered, so the background colour passed in shows there.
  EXPECT_EQ(PixelOf(bitmap, 0, 0), Rgb(0xE5E5E5));
  ASSERT_TRUE(
      TImageLists::DrawActionIcon(bitmap, clWhite, false, TActionCategory::CATEGORY_PRINT()));
  EXPECT_EQ(bitmap.size(), QSize(26, 19));
}

// The key is made of all four arguments. Top 5 is the first key and the loop adds tops 6 to 15,
// ten more, so the eleventh pushes out the first.
TEST(Brushes, TheEleventhKeyEvictsTheFirstWhileItsHolderKeepsIt) {
  TBrushProvider& provider = TBrushProvider::Instance();
  // The provider is shared by the process, and brushes left by other tests would shift the moment
  // of eviction.
  provider.Clear();
  std::shared_ptr<const QImage> first = provider.GetBrush(30, 20, false, 5);
  EXPECT_EQ(provider.GetBrush(30, 20, false, 5), first);
  for (int top = 6; top < 16; ++top) provider.GetBrush(30, 20, false, top);
  EXPECT_EQ(provider.Count(), TBrushProvider::kCapacity);
  // Evicted: a new request makes a new pattern, the holder's one is intact.
  std::shared_ptr<const QImage> again = provider.GetBrush(30, 20, false, 5);
  // Holding the first brush also keeps its memory in use, so the new one can't land at the same
  // address and the pointers are bound to differ.
  EXPECT_NE(again, first);
  EXPECT_EQ(first->size(), QSize(1, 20));
  EXPECT_EQ(PixelOf(*first, 0, 0), PixelOf(*again, 0, 0));
  EXPECT_NE(provider.GetBrush(30, 20, true, 5), again);
}

// With margins of 5 at the sides and 3 above and below, in 200 by 30: stretching gives 200 - 5 - 5
// = 190, right alignment 200 - 5 - 80 = 115, centring (30 - 16) / 2 = 7 and the bottom 30 - 3 - 16
// = 11. haNone keeps the editor's own x of 10.
TEST(Decorator, PlacesTheEditorByAlignmentAndMargins) {
  const struct {
    TGradientDecorator::THorzAlign horizontal;
    TGradientDecorator::TVertAlign vertical;
    QRect editor;
  } cases[] = {{TGradientDecorator::THorzAlign::haStretch,
                TGradientDecorator::TVertAlign::vaCenter,
                {5, 7, 190, 16}},
               {TGradientDecorator::THorzAlign::haLeft,
                TGradientDecorator::TVertAlign::vaTop,
                {5, 3, 80, 16}},
               {TGradientDecorator::THorzAlign::haRight,
                TGradientDecorator::TVertAlign::vaBottom,
                {115, 11, 80, 16}},
               {TGradientDecorator::THorzAlign::haNone,
                TGradientDecorator::TVertAlign::vaCenter,
                {10, 7, 80, 16}}};
  for (const auto& c : cases) {
    auto* editor = new QLineEdit;
    editor->setGeometry(10, 0, 80, 16);
    TGradientDecorator decorator(nullptr, editor);
    decorator.resize(200, 30);
    // The geometry is set again because stretching is the decorator's default and the resize may
    // have changed the editor. The cases that do not stretch rely on the width of 80, and haNone
    // on the x of 10.
    editor->setGeometry(10, 0, 80, 16);
    decorator.HorzAlign = c.horizontal;
    decorator.VertAlign = c.vertical;
    // Set last, after both alignments, so that the layout checked below is made with all of them
    // in place.
    decorator.SetMargins(5, 3, 5, 3);
    EXPECT_EQ(editor->geometry(), c.editor) << int(c.horizontal) << " " << int(c.vertical);
  }
}

// The editor's width has to follow from the decorator's current width and the margins, not from
// adding up differences between sizes. Otherwise a skipped resize or a squeeze to nothing would
// leave a lasting error.
TEST(Decorator, AStretchedEditorKeepsItsMarginsWhateverTheResizes) {
  QWidget form;
  form.resize(400, 100);
  auto* editor = new QLineEdit;
  auto* decorator = new TGradientDecorator(nullptr, editor);
  decorator->setParent(&form);
  decorator->resize(200, 30);
  decorator->SetMargins(5, 3, 5, 3);
  ASSERT_EQ(editor->width(), 190);
  // Laid out while the window is hidden: only the last size arrives, without the old one.
  decorator->resize(300, 30);
  decorator->resize(120, 30);
  form.show();
  EXPECT_EQ(editor->geometry().left(), 5);
  EXPECT_EQ(editor->width(), 110);
  // Squeezed to nothing and widened again.
  decorator->resize(4, 30);
  // 4 - 5 - 5 would be -6; the width stops at 0, and widening to 250 still gives 240.
  EXPECT_EQ(editor->width(), 0);
  decorator->resize(250, 30);
  EXPECT_EQ(editor->width(), 240);
}

TEST(Decorator, ReadOnlyLookReachesTheEditorAtOnce) {
  auto* editor = new QLineEdit;
  TGradientDecorator decorator(nullptr, editor);
  decorator.resize(120, 30);
  decorator.SetMargins(5, 3, 5, 3);
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  // Reads row 1 because the outermost pixels belong to the frame, at the middle of the editor's
  // width, away from its sides.
  auto topOfEditor = [&] {
    const QImage picture = decorator.grab().toImage();
    return PixelOf(picture, editor->x() + editor->width() / 2, 1);
  };
  const QRgb normal = topOfEditor();
  // No event loop runs between this call and the next grab, so the look has to have changed by the
  // time SetReadOnly returns.
  decorator.SetReadOnly(true);
  const QRgb readOnly = topOfEditor();
  EXPECT_NE(normal, readOnly);
  EXPECT_LT(qRed(readOnly), qRed(normal));  // $C8C8C8 at the top, against $E0E0E0
  // Close but not equal, since the pixel lies one row into the gradient and not at its very top.
  EXPECT_NEAR(qRed(readOnly), qRed(Rgb(theme->GetReadOnlyEditGradientTop())), 6);
  // The editor's own background is transparent, over the decorator's gradient.
  const QImage editorPicture = decorator.grab(editor->geometry()).toImage();
  // A grab of part of a widget starts at that part's corner, so its pixel (1, 1) is the editor's
  // position plus one in the whole picture.
  const QImage whole = decorator.grab().toImage();
  EXPECT_EQ(PixelOf(editorPicture, 1, 1), PixelOf(whole, editor->x() + 1, editor->y() + 1));
  // The brush pattern follows the look too.
  EXPECT_NE(PixelOf(*decorator.GetEditBrush(), 0, 0),
            PixelOf(MakeGradientPatternBitmap(30, editor->height(), 1, false, editor->y()), 0, 0));
}

TEST(Decorator, FrameLooksFocusAndOwner) {
  auto* editor = new QLineEdit;
  // Records the kinds it is told, so the test sees both that the notice came and that it came
  // once.
  struct Owner : IDecoratorOwner {
    std::vector<int> told;
    void DecoratorDestroyed(quint8 kind) override { told.push_back(kind); }
  } owner;
  {
    TGradientDecorator decorator(nullptr, editor);
    decorator.resize(100, 24);
    // The number given here comes back in the notice, so an owner with several decorators can tell
    // which one is gone.
    decorator.SetOwnerEdit(&owner, 2);
    TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
    QImage picture = decorator.grab().toImage();
    // Row 12 is halfway down the 24 pixels, clear of the corners. Without focus the left and right
    // edges differ; with it both take the focus colour.
    EXPECT_EQ(PixelOf(picture, 0, 12), Rgb(theme->GetEditFrameColor()));
    EXPECT_EQ(PixelOf(picture, 99, 12), Rgb(theme->GetEditFrameShadowColor()));
    decorator.SetFocused(true);
    picture = decorator.grab().toImage();
    EXPECT_EQ(PixelOf(picture, 0, 12), Rgb(theme->GetFocusFrameColor()));
    EXPECT_EQ(PixelOf(picture, 99, 12), Rgb(theme->GetFocusFrameColor()));
    // On no visible form it cannot take the focus.
    EXPECT_FALSE(decorator.CanFocus());
  }
  // Checked after the inner block, whose end destroys the decorator. The owner is declared outside
  // it and is still alive to be told.
  EXPECT_EQ(owner.told, std::vector<int>{2});
}

// The band takes the lowest 4 of the 40 rows, 36 to 39, with a gradient of its own, so the body's
// ends at row 35. Hiding the band lets the body run down to the last row. The tolerances allow for
// rounding in the gradients.
TEST(Panels, GradientBodyBandAndAreaShadow) {
  TGradientPanel panel;
  panel.resize(50, 40);
  QImage picture = panel.grab().toImage();
  EXPECT_NEAR(qRed(PixelOf(picture, 10, 0)), 0xEA, 2);
  EXPECT_NEAR(qRed(PixelOf(picture, 10, 35)), 0xE0, 2);
  EXPECT_NEAR(qRed(PixelOf(picture, 10, 36)), 0xC4, 3);  // the band's top
  EXPECT_NEAR(qRed(PixelOf(picture, 10, 39)), 0xFF, 16);
  panel.BandVisible = false;
  picture = panel.grab().toImage();
  EXPECT_NEAR(qRed(PixelOf(picture, 10, 39)), 0xE0, 2);

  TAreaPanel area;
  area.resize(60, 40);
  const QImage shadow = area.MakeShadowBitmap();
  EXPECT_EQ(shadow.format(), QImage::Format_RGB888);
  EXPECT_EQ(PixelOf(shadow, 30, 20), 0xFFFFFFu);  // the face, in the panel's white
  EXPECT_EQ(PixelOf(shadow, 56, 20), 0xFFFFFFu);  // the face reaches 3 pixels from the right
  // The face ends 3 pixels before the right edge: in a width of 60 column 56 is its last, and
  // columns 57 to 59 are left to the shadow.
  EXPECT_LT(qRed(PixelOf(shadow, 58, 20)), 230);  // the shadow at the right edge
  EXPECT_LT(qRed(PixelOf(shadow, 30, 36)), 230);  // and at the bottom
  EXPECT_GT(qRed(PixelOf(shadow, 0, 0)), 240);    // nothing at the top-left corner

  TPanelDst plain;
  EXPECT_FALSE(plain.GetPlaceable()->CanFocus());
  plain.SetCanFocus(true);
  EXPECT_TRUE(plain.GetPlaceable()->CanFocus());
  // The placeable is kept by the panel and not made per call, so others may hold on to the
  // pointer.
  EXPECT_EQ(plain.GetPlaceable(), plain.GetPlaceable());
}

// The tops fit centring in 70 rows: a height of 50 gives 10 and one of 30 gives 20. A taller
// picture is held at 0, so 80 does not become -5, except for the built-in left logo, whose 94 rows
// may start at -12. The middle picture stands at 450 unless the left one needs the room: a width
// of 500 moves it to 550.
TEST(Banner, PicturePositions) {
  const struct {
    QSize left;
    QSize middle;
    bool builtIn;
    int leftTop, middleLeft, middleTop;
  } cases[] = {{{154, 94}, {258, 94}, true, -12, 450, 0},
               {{120, 50}, {258, 94}, false, 10, 450, 0},
               {{500, 40}, {100, 30}, false, 15, 550, 20},
               {{100, 80}, {100, 70}, false, 0, 450, 0}};
  for (const auto& c : cases) {
    const auto positions = TBannerPanel::ComputePositions(
        QImage(c.left, QImage::Format_RGB32), QImage(c.middle, QImage::Format_RGB32), c.builtIn);
    EXPECT_EQ(positions.leftTop, c.leftTop);
    EXPECT_EQ(positions.middleLeft, c.middleLeft);
    EXPECT_EQ(positions.middleTop, c.middleTop);
  }
  TBannerPanel banner;
  EXPECT_EQ(banner.height(), TBannerPanel::kHeight);
  EXPECT_FALSE(banner.BandVisible);
}

// The caption of 50 pixels gets 5 free on either side, a gap of 60 in the line. On the left it
// starts at the indent: 20, 25, 80. On the right it ends at 300 - 20 = 280 and so starts at 220.
// Centred, it starts at (300 - 60) / 2 = 120, and the indent plays no part.
TEST(Separator, CaptionPositions) {
  const struct {
    TSeparatorDst::TCaptionAlignment alignment;
    TSeparatorDst::TParts parts;
  } cases[] = {{TSeparatorDst::TCaptionAlignment::caLeft, {20, 25, 80}},
               {TSeparatorDst::TCaptionAlignment::caRight, {220, 225, 280}},
               {TSeparatorDst::TCaptionAlignment::caCenter, {120, 125, 180}}};
  for (const auto& c : cases) {
    const auto parts = TSeparatorDst::Layout(300, 50, c.alignment, 20);
    EXPECT_EQ(parts.firstTo, c.parts.firstTo) << int(c.alignment);
    EXPECT_EQ(parts.captionX, c.parts.captionX) << int(c.alignment);
    EXPECT_EQ(parts.secondFrom, c.parts.secondFrom) << int(c.alignment);
  }
}

// In a height of 10 the two lines lie next to each other in rows 4 and 5. A caption of blanks
// counts as none, so the columns where a left caption would stand, such as 25 and 50, must show
// the line as well.
TEST(Separator, TwoLinesAndABlankCaptionDrawsThemUnbroken) {
  TSeparatorDst separator;
  separator.Horizontal = true;
  separator.FirstColor = 0x0000FF;
  separator.SecondColor = 0xFF0000;
  separator.Caption = QStringLiteral("   ");
  separator.resize(300, 10);
  QImage picture = separator.grab().toImage();
  for (int x : {0, 25, 50, 150, 299}) {
    EXPECT_EQ(PixelOf(picture, x, 4), Rgb(0x0000FF)) << x;
    EXPECT_EQ(PixelOf(picture, x, 5), Rgb(0xFF0000)) << x;
  }
  separator.Caption = QStringLiteral("Dane");
  picture = separator.grab().toImage();
  // Column 10 lies before the indent of 20, where the first line still runs, and column 299 far
  // behind the caption, where it has resumed.
  EXPECT_EQ(PixelOf(picture, 10, 4), Rgb(0x0000FF));
  EXPECT_NE(PixelOf(picture, 22, 4), Rgb(0x0000FF));  // the gap before the caption
  EXPECT_EQ(PixelOf(picture, 299, 5), Rgb(0xFF0000));
}

// The stored ids map to types by their distance from 382, so 383 gives 1 and 384 gives 2, whether
// written as text or as a number. Without the key, or without any settings at all, the type is 0.
TEST(GridSettings, CurrencyDisplayType) {
  const struct {
    const char* json;
    int type;
  } cases[] = {{"{}", 0},
               {"{\"id_sys_const_list-curr_displ_type\":\"382\"}", 0},
               {"{\"id_sys_const_list-curr_displ_type\":\"383\"}", 1},
               {"{\"id_sys_const_list-curr_displ_type\":384}", 2}};
  for (const auto& c : cases) {
    std::unique_ptr<TGridSettings> settings(PNew<TGridSettings>());
    // The settings object is itself the JSON value that the parser fills, so no copying step lies
    // between the text and the reader.
    TJsonParser::Parse(QString::fromUtf8(c.json), settings.get());
    EXPECT_EQ(ReadGridDisplayType(settings.get()), c.type) << c.json;
  }
  EXPECT_EQ(ReadGridDisplayType(nullptr), 0);
}

}  // namespace
