#pragma once
// The theme: where the program's own controls take their colours, fonts, pictures and a few
// sizes and switches from. Two themes exist, the default one (purple and orange accents,
// pictures on the dialog buttons, banner and splash window) and a plainer one for the Kestrel
// edition (grey-blue accents, no button pictures, no banner, no splash, no column filter row);
// which one a run uses is decided once, from the program's name. Controls ask
// TUIThemeFactory::GetTheme each time they need a value.
//
// Colours are TColor ($00BBGGRR, or a system colour). A font getter answers a new font the
// caller owns. A picture getter answers a picture owned by the theme side (the icon set, or a
// picture file read once and kept for the run), or nullptr for none.

#include <QtCore/QString>
#include <QtGui/QImage>
#include <memory>

#include "drawing/Colors.h"
#include "drawing/Fonts.h"
#include "platform/PObject.h"

// The plain colours: getter, default theme, Kestrel theme.
#define VIEWER_THEME_COLOURS(X)                         \
  X(GetActRowColor, 0xB2E6FF, 0xB2E6FF)                 \
  X(GetActRowFrameColor, 0x38BEFF, 0xEAD1B9)            \
  X(GetActRowGradientTop, 0xDEF4FF, 0xEAD1B9)           \
  X(GetActRowGradientBottom, 0xB4E7FF, 0xEAD1B9)        \
  X(GetMarkedRowColor, 0xF5E1F5, 0xD1B499)              \
  X(GetMarkedActRowFrameColor, 0xC09DC0, 0xDBCDBF)      \
  X(GetMarkedActRowGradientTop, 0xFEF1FE, 0xC0DCC0)     \
  X(GetMarkedActRowGradientBottom, 0xDFC3DF, 0xC0DCC0)  \
  X(GetRowAccentFrameColor, 0xAC92AC, 0xAC92AC)         \
  X(GetRowAccentGradientTop, 0xF5E1F5, 0xC0DCC0)        \
  X(GetRowAccentGradientBottom, 0xC09DC0, 0xC0DCC0)     \
  X(GetMarkedEvenRowColor, 0xE3D1E3, 0xDBCDBF)          \
  X(GetRowColor, 0xFFFFFF, 0xFFFFFF)                    \
  X(GetEvenRowColor, 0xF4F4F4, 0xF4F4F4)                \
  X(GetTextColor, 0x494949, 0x494949)                   \
  X(GetSummaryBarColor, 0x6F3076, 0x6F3076)             \
  X(GetSummaryTextColor, 0x6F3076, 0x6F3076)            \
  X(GetGridLineColor, 0xDDDDDD, 0xDDDDDD)               \
  X(GetHeaderGradientLight, 0xFFFFFF, 0xFFFFFF)         \
  X(GetHeaderGradientDark, 0xD6D6D6, 0xD6D6D6)          \
  X(GetHotHeaderGradientTop, 0xFFFFFF, 0xFFFFFF)        \
  X(GetHotHeaderGradientBottom, 0xF0F0F0, 0xF0F0F0)     \
  X(GetFilterCellEditingColor, 0xFFFFFF, 0xFFFFFF)      \
  X(GetFilterCellActiveColor, 0xF5E1F5, 0xF5E1F5)       \
  X(GetFilterCellColor, 0xF4F4F4, 0xF4F4F4)             \
  X(GetPanelGradientTop, 0xEAEAEA, 0xEAEAEA)            \
  X(GetPanelGradientBottom, 0xE0E0E0, 0xE0E0E0)         \
  X(GetPanelBandGradientTop, 0xC4C4C4, 0xC4C4C4)        \
  X(GetPanelBandGradientBottom, 0xFFFFFF, 0xFFFFFF)     \
  X(GetDropDownLineColor, 0xC8C8C8, 0xC8C8C8)           \
  X(GetArrowColor, 0x6F3075, 0xF0F0F0)                  \
  X(GetActionButtonFontColor, 0x6F3075, 0x544E43)       \
  X(GetActionButtonAccentColor, 0xB2E6FF, 0x544E43)     \
  X(GetSeparatorColor, 0x6E2074, 0x6E2074)              \
  X(GetToolbarGradientTop, 0x500950, 0xFFFFFF)          \
  X(GetToolbarGradientBottom, 0x6A1C6C, 0xFFFFFF)       \
  X(GetToolbarBandColor, 0x969696, 0xFFFFFF)            \
  X(GetPreviewBackgroundColor, 0xFAFAFA, 0xFAFAFA)      \
  X(GetCaptionColor, 0x6F3075, 0x544E43)                \
  X(GetReadOnlyTextColor, 0x808080, 0x808080)           \
  X(GetInvalidCaptionColor, 0x0000FF, 0x0000FF)         \
  X(GetEditGradientTop, 0xE0E0E0, 0xE0E0E0)             \
  X(GetEditGradientBottom, 0xFFFFFF, 0xFFFFFF)          \
  X(GetReadOnlyEditGradientTop, 0xC8C8C8, 0xC8C8C8)     \
  X(GetReadOnlyEditGradientBottom, 0xFFFFFF, 0xFFFFFF)  \
  X(GetEditFrameColor, 0x828282, 0x828282)              \
  X(GetEditFrameShadowColor, 0xC8C8C8, 0xC8C8C8)        \
  X(GetFocusFrameColor, 0x7F367E, 0xF0F0F0)             \
  X(GetEditBackgroundColor, 0xFFFFFF, 0xFFFFFF)         \
  X(GetTileFontColor, 0x333333, 0x333333)               \
  X(GetTileHotTopColor, 0xF7EEF6, 0xF7EEF6)             \
  X(GetTileHotBottomColor, 0xECDAEA, 0xECDAEA)          \
  X(GetTileHotFrameColor, 0xCCA4C9, 0xCCA4C9)           \
  X(GetTileDownTopColor, 0xE6CFE4, 0xE6CFE4)            \
  X(GetTileDownBottomColor, 0xD6B3D3, 0xD6B3D3)         \
  X(GetTileDownFrameColor, 0x9B4397, 0x9B4397)          \
  X(GetCalendarTextColor, 0x515151, 0x515151)           \
  X(GetCalendarSelectedTextColor, 0xFFFFFF, 0xFFFFFF)   \
  X(GetCalendarHolidayTextColor, 0x0900EB, 0x0900EB)    \
  X(GetCalendarTitleColor, 0x383838, 0x383838)          \
  X(GetMonthPickerColor, 0xE4E4E4, 0xE4E4E4)            \
  X(GetCalendarSelectedColor, 0x00A8F6, 0x00A8F6)       \
  X(GetCalendarHeaderColor, 0x882F7F, 0x882F7F)         \
  X(GetCalendarAltCellColor, 0xF4F4F4, 0xF4F4F4)        \
  X(GetCalendarCellColor, 0xFFFFFF, 0xFFFFFF)           \
  X(GetTitleGradientTop, 0x742478, 0xEAD1B9)            \
  X(GetTitleGradientBottom, 0x97439B, 0xEAD1B9)         \
  X(GetTitleBandColor, 0x742478, 0xEAD1B9)              \
  X(GetTitleLabelColor, 0x97439B, clInactiveCaption)    \
  X(GetEditWindowColor, clBtnFace, 0xF0F0F0)            \
  X(GetButtonBarColor, clBtnFace, 0xF0F0F0)             \
  X(GetTitleFontColor, 0xFFFFFF, 0xFFFFFF)              \
  X(GetDialogColor, 0xFFFFFF, 0xFFFFFF)                 \
  X(GetConfirmButtonShadowColor, 0x481C61, 0x544E43)    \
  X(GetConfirmButtonFocusTextColor, 0xE7C1EC, 0x544E43) \
  X(GetCancelButtonShadowColor, 0x0069AC, 0x544E43)     \
  X(GetCancelButtonFocusTextColor, 0xB9F2FF, 0x544E43)  \
  X(GetShadedAreaColor, 0xC4FDFD, 0xC4FDFD)

// Sizes in pixels: getter, default theme, Kestrel theme.
#define VIEWER_THEME_INTEGERS(X) \
  X(GetGridMargin, 5, 5)         \
  X(GetCellTextMargin, 2, 2)     \
  X(GetSummaryBarHeight, 5, 5)   \
  X(GetBrowseTabInset, 10, 10)   \
  X(GetEditTabInset, 5, 5)

// Switches: getter, default theme, Kestrel theme.
#define VIEWER_THEME_SWITCHES(X) \
  X(ShowBanner, true, false)     \
  X(ShowSplash, true, false)     \
  X(ShowFilterRow, true, false)

// Pictures of the icon set: getter, default theme, Kestrel theme (nullptr: none).
#define VIEWER_THEME_PICTURES(X)                                          \
  X(GetMarkedCheckBoxPicture, u"IChkBoxPurple", u"IChkBoxGrey")           \
  X(GetActRowCheckBoxPicture, u"IChkBoxYellow", u"IChkBoxGrey")           \
  X(GetCheckBoxPicture, u"IChkBoxGrey", u"IChkBoxGrey")                   \
  X(GetCheckMarkPicture, u"ICheck", u"ICheck")                            \
  X(GetSmallLogoPicture, u"IOrvane16", u"IKestrel16")                     \
  X(GetDesktopPicture, u"IDesktop", u"IDesktop")                          \
  X(GetConfirmButtonPicture, u"IButtonPurple", nullptr)                   \
  X(GetConfirmButtonHotPicture, u"IButtonPurpleOver", nullptr)            \
  X(GetConfirmButtonDownPicture, u"IButtonPurpleDown", nullptr)           \
  X(GetConfirmButtonFocusPicture, u"IButtonPurpleFocus", nullptr)         \
  X(GetConfirmButtonHotFocusPicture, u"IButtonPurpleOverFocus", nullptr)  \
  X(GetConfirmButtonDownFocusPicture, u"IButtonPurpleDownFocus", nullptr) \
  X(GetConfirmButtonDisabledPicture, u"IButtonPurpleDisabled", nullptr)   \
  X(GetCancelButtonPicture, u"IButtonYellow", nullptr)                    \
  X(GetCancelButtonHotPicture, u"IButtonYellowOver", nullptr)             \
  X(GetCancelButtonDownPicture, u"IButtonYellowDown", nullptr)            \
  X(GetCancelButtonFocusPicture, u"IButtonYellowFocus", nullptr)          \
  X(GetCancelButtonHotFocusPicture, u"IButtonYellowOverFocus", nullptr)   \
  X(GetCancelButtonDownFocusPicture, u"IButtonYellowDownFocus", nullptr)  \
  X(GetCancelButtonDisabledPicture, u"IButtonYellowDisabled", nullptr)

class TUIThemeAbs : public TPObject {
public:
#define VIEWER_ABSTRACT_COLOUR(name, byDefault, kestrel) virtual TColor name() = 0;
#define VIEWER_ABSTRACT_INTEGER(name, byDefault, kestrel) virtual int name() = 0;
#define VIEWER_ABSTRACT_SWITCH(name, byDefault, kestrel) virtual bool name() = 0;
#define VIEWER_ABSTRACT_PICTURE(name, byDefault, kestrel) virtual const QImage* name() = 0;
  VIEWER_THEME_COLOURS(VIEWER_ABSTRACT_COLOUR)
  VIEWER_THEME_INTEGERS(VIEWER_ABSTRACT_INTEGER)
  VIEWER_THEME_SWITCHES(VIEWER_ABSTRACT_SWITCH)
  VIEWER_THEME_PICTURES(VIEWER_ABSTRACT_PICTURE)
#undef VIEWER_ABSTRACT_COLOUR
#undef VIEWER_ABSTRACT_INTEGER
#undef VIEWER_ABSTRACT_SWITCH
#undef VIEWER_ABSTRACT_PICTURE

  // "Segoe UI" 8; a new font on every call.
  virtual std::unique_ptr<TPFont> NewFont() = 0;
  // "Segoe UI Semibold" 8.
  virtual std::unique_ptr<TPFont> NewBoldFont() = 0;
  // As NewFont.
  virtual std::unique_ptr<TPFont> NewTextFont() { return NewFont(); }
  // The text colour of rows another user has locked: the read-only text colour.
  virtual TColor GetLockedRowTextColor() { return GetReadOnlyTextColor(); }
  // The dialogs' title bar (its gradient, band, title and title background), button bar and
  // content panel: the colours of the edit windows' title bar and button bar.
  virtual TColor GetDialogTitleTopColor() { return GetTitleGradientTop(); }
  virtual TColor GetDialogTitleBottomColor() { return GetTitleGradientBottom(); }
  virtual TColor GetDialogTitleBandColor() { return GetTitleBandColor(); }
  virtual TColor GetDialogTitleBackColor() { return GetTitleGradientTop(); }
  virtual TColor GetDialogTitleFontColor() { return GetTitleFontColor(); }
  virtual TColor GetDialogButtonBarColor() { return GetButtonBarColor(); }
  virtual TColor GetDialogContentColor() { return GetDialogColor(); }
  // The banner's colours; the default theme reads them from the theme file when it has them.
  virtual TColor GetBannerGradientTop() = 0;
  virtual TColor GetBannerGradientBottom() = 0;
  // The splash window's picture and the banner's left and middle pictures.
  virtual const QImage* GetSplashPicture() = 0;
  virtual const QImage* GetLeftLogo() = 0;
  virtual const QImage* GetMiddleLogo() = 0;
  // Whether the last left / middle picture answered was the built-in one (the banner draws a
  // built-in left logo 12 pixels higher).
  virtual bool IsMiddleLogoBuiltIn() { return true; }
  virtual bool IsLeftLogoBuiltIn() { return true; }
  // The size of the confirm button's picture, else of the cancel button's built-in one.
  virtual int GetDialogButtonWidth();
  virtual int GetDialogButtonHeight();
};

class TUIThemeDefault : public TUIThemeAbs {
public:
  // Pictures an installation supplies are read from the program's "appdata" folder, and the
  // banner colours from the process's theme data.
  TUIThemeDefault();
  // ... or from the given folder, and from the given theme data (none: the built-in colours).
  explicit TUIThemeDefault(const QString& appDataFolder,
                           const class TJsonValue* themeData = nullptr);

#define VIEWER_DEFAULT_COLOUR(name, byDefault, kestrel) \
  TColor name() override { return byDefault; }
  VIEWER_THEME_COLOURS(VIEWER_DEFAULT_COLOUR)
#undef VIEWER_DEFAULT_COLOUR
#define VIEWER_DEFAULT_VALUE(name, byDefault, kestrel) \
  decltype(byDefault) name() override { return byDefault; }
  VIEWER_THEME_INTEGERS(VIEWER_DEFAULT_VALUE)
  VIEWER_THEME_SWITCHES(VIEWER_DEFAULT_VALUE)
#undef VIEWER_DEFAULT_VALUE
#define VIEWER_DEFAULT_PICTURE(name, byDefault, kestrel) const QImage* name() override;
  VIEWER_THEME_PICTURES(VIEWER_DEFAULT_PICTURE)
#undef VIEWER_DEFAULT_PICTURE

  std::unique_ptr<TPFont> NewFont() override;
  std::unique_ptr<TPFont> NewBoldFont() override;
  // "bannertopgradientcolor" of the theme data read as a whole number (0 when it is none),
  // else $571B5A.
  TColor GetBannerGradientTop() override;
  // "bannerbottomgradientcolor", else $97439B.
  TColor GetBannerGradientBottom() override;
  // "loader.png", "leftlogo.png" and "middlelogo.png" of the appdata folder when present (read
  // once and kept; a file that cannot be read raises PException to the window that asked),
  // else the built-in pictures.
  const QImage* GetSplashPicture() override;
  const QImage* GetLeftLogo() override;
  const QImage* GetMiddleLogo() override;
  bool IsMiddleLogoBuiltIn() override { return FMiddleLogoBuiltIn; }
  bool IsLeftLogoBuiltIn() override { return FLeftLogoBuiltIn; }

private:
  const QImage* PictureFile(const QString& fileName, std::unique_ptr<QImage>& kept);
  TColor BannerColor(const QString& key, TColor builtIn);
  QString FAppDataFolder;
  const TJsonValue* FThemeData = nullptr;
  bool FUseProcessThemeData = true;
  bool FMiddleLogoBuiltIn = false;
  bool FLeftLogoBuiltIn = false;
  std::unique_ptr<QImage> FSplashPicture, FLeftLogo, FMiddleLogo;
};

class TUIThemeKestrel : public TUIThemeAbs {
public:
#define VIEWER_KESTREL_COLOUR(name, byDefault, kestrel) \
  TColor name() override { return kestrel; }
  VIEWER_THEME_COLOURS(VIEWER_KESTREL_COLOUR)
#undef VIEWER_KESTREL_COLOUR
#define VIEWER_KESTREL_VALUE(name, byDefault, kestrel) \
  decltype(kestrel) name() override { return kestrel; }
  VIEWER_THEME_INTEGERS(VIEWER_KESTREL_VALUE)
  VIEWER_THEME_SWITCHES(VIEWER_KESTREL_VALUE)
#undef VIEWER_KESTREL_VALUE
#define VIEWER_KESTREL_PICTURE(name, byDefault, kestrel) const QImage* name() override;
  VIEWER_THEME_PICTURES(VIEWER_KESTREL_PICTURE)
#undef VIEWER_KESTREL_PICTURE

  std::unique_ptr<TPFont> NewFont() override;
  std::unique_ptr<TPFont> NewBoldFont() override;
  TColor GetBannerGradientTop() override { return 0x571B5A; }
  TColor GetBannerGradientBottom() override { return 0xFFFFFF; }
  const QImage* GetSplashPicture() override;
  const QImage* GetLeftLogo() override { return nullptr; }
  const QImage* GetMiddleLogo() override { return nullptr; }
};

enum class TUIThemeKind : quint8 { tkDefault = 0, tkKestrel = 1 };

class TUIThemeFactory : public TPObject {
public:
  // The theme of the run's kind; the same object on every call, kept for the run.
  static TUIThemeAbs* GetTheme();
  // The theme of a kind, made on first request and kept (nullptr, kept too, for an unknown kind).
  static TUIThemeAbs* GetThemeOfKind(TUIThemeKind aKind);
  // The run's kind: Kestrel when the program runs as the Kestrel edition; decided on the
  // first call (the application object must exist by then) and never changed.
  static TUIThemeKind GetThemeKind();
  // A new theme of the kind (the caller owns it); nullptr for an unknown kind.
  static TUIThemeAbs* CreateTheme(TUIThemeKind aKind);
};
