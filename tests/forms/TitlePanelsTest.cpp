// Title panels: the description beside the title and its shortening before the right-hand
// texts; the label component's template.
#include <gtest/gtest.h>

#include <QtGui/QResizeEvent>

#include "FormsTestSupport.h"
#include "forms/TitlePanels.h"
#include "platformwidgets/PStdControls.h"
#include "support/LayoutCheck.h"
#include "ui/Buttons.h"

namespace {

TEST(TitlePanels, TheDescriptionStandsAfterTheTitleAndIsHiddenWhenEmpty) {
  auto panel = PMake<TTableTitlePanel>();
  panel->resize(600, 32);
  panel->SetTitle(QStringLiteral("Kontrahenci"));
  panel->SetDescription(QString());
  // The panel is never shown here, so the test asks isHidden(), which reads the label's own flag.
  // isVisible() would be false for both descriptions.
  EXPECT_TRUE(panel->DescriptionLabel()->isHidden());
  panel->SetDescription(QStringLiteral("aktywni"));
  EXPECT_FALSE(panel->DescriptionLabel()->isHidden());
  // No Relayout() call comes before the measurements, so the setters themselves have to place the
  // labels: the description 7 pixels after the title, the right text 8 pixels from the panel's
  // edge.
  EXPECT_EQ(panel->DescriptionLabel()->x(),
            panel->TitleLabel()->x() + panel->TitleLabel()->width() + 7);
  panel->SetRightText(QStringLiteral("12 pozycji"));
  EXPECT_EQ(panel->RightLabel()->x(), 600 - panel->RightLabel()->width() - 8);
  panel->SetSecondRightText(QString());
  EXPECT_TRUE(panel->SecondRightLabel()->isHidden());
}

TEST(TitlePanels, TheAreaTitlesTopLineFollowsItsWidth) {
  auto panel = PMake<TDomainTabelTitlePanel>();
  panel->show();
  // The widths shrink and then grow, so a line that only follows one direction is caught.
  for (const int width : {640, 300, 900}) {
    panel->resize(width, 26);
    QResizeEvent event(panel->size(), panel->size());
    // sendEvent() runs the resize handler before it returns, so the layout is already settled when
    // CheckLayout() looks at it.
    QCoreApplication::sendEvent(panel.get(), &event);
    EXPECT_TRUE(CheckLayout(panel.get()).isEmpty()) << width;
  }
}

TEST(TitlePanels, ALongDescriptionIsCutBeforeTheRightText) {
  const struct {
    const char* name;
    int desktop;
  } cases[] = {
      {"room for a part", 1000},
      // Without any room the cutting stops at an empty text.
      {"no room at all", 100},
  };
  for (const auto& c : cases) {
    auto panel = PMake<TTableTitlePanel>();
    panel->resize(1000, 32);
    panel->SetTitle(QStringLiteral("Kontrahenci"));
    panel->SetRightText(QStringLiteral("Razem: 1 234 pozycji"));
    panel->SetDescription(QString(200, QLatin1Char('x')));
    // The panel stays 1000 pixels wide in both cases. Only the width handed to Relayout() differs,
    // so the cut has to follow that argument and not the panel's own size.
    panel->Relayout(c.desktop);
    const QString shown = panel->DescriptionLabel()->text();
    ASSERT_TRUE(shown.endsWith(QStringLiteral("..."))) << c.name;
    const QString kept = shown.chopped(3);
    // The room is measured for the text without its three dots, with 30 pixels held back. It can
    // come out negative for the narrow case, hence the limit at 0 below, which only a text of no
    // width meets.
    const int room = c.desktop - panel->DescriptionLabel()->x() - panel->RightLabel()->width() - 30;
    EXPECT_LE(QFontMetrics(panel->DescriptionLabel()->font()).horizontalAdvance(kept),
              std::max(room, 0))
        << c.name;
    EXPECT_LT(kept.size(), 200) << c.name;
  }
}

TEST(TitlePanels, TheInfoPanelIsDismissedOnce) {
  auto panel = PMake<TInfoPanel>();
  panel->resize(900, 32);
  panel->show();
  panel->SetText(QStringLiteral("Nowa wersja programu"));
  EXPECT_EQ(panel->DismissButton()->x(), 900 - panel->DismissButton()->width() - 10);
  EXPECT_FALSE(panel->Dismissed());
  // click() runs the connected slots before returning, so both results can be checked at once
  // without an event loop.
  panel->DismissButton()->click();
  EXPECT_TRUE(panel->Dismissed());
  EXPECT_FALSE(panel->DismissButton()->isEnabled());
}

// The bar has no title: its picture, its link and its button stand apart and show whole; the
// button keeps its 120 pixels unless its caption needs more.
TEST(TitlePanels, TheInfoPanelShowsItsPictureLinkAndButtonWhole) {
  QWidget window;
  window.resize(900, 32);
  auto* panel = PNew<TInfoPanel>();
  // The window becomes the parent and deletes the panel with itself, so the raw pointer needs no
  // delete.
  panel->setParent(&window);
  panel->setGeometry(0, 0, 900, 32);
  panel->SetText(QStringLiteral("Dostępna jest nowa wersja programu"));
  window.show();
  EXPECT_EQ(CheckLayout(&window), QStringList());
  EXPECT_EQ(panel->DismissButton()->width(), WidthShowingCaption(panel->DismissButton(), 120));
  EXPECT_EQ(panel->DismissButton()->height(), 20);
}

using LabelTest = FormsTest;

TEST_F(LabelTest, ALabelShowsItsTemplateAndIgnoresNoticesWithoutOne) {
  auto* label = PNew<TLabelComponentText>();
  std::unique_ptr<IPlaceable> placeable(label->GetPlaceable());
  // A refresh before any template is set must leave the text empty.
  label->Refresh();
  EXPECT_TRUE(label->Label()->Text().isEmpty());
  // The template shows without another Refresh(), and its markup reaches the label unchanged.
  label->SetTemplate(QStringLiteral("<b>Stan</b> konta"));
  EXPECT_EQ(label->Label()->Text(), QStringLiteral("<b>Stan</b> konta"));
  EXPECT_TRUE(label->IsRequired() == false);
}

}  // namespace
