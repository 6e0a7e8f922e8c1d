#include "window/TopStrip.h"

#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// The strip drawn over a see-through window background: how opaque its empty middle is.
int alphaInTheMiddle(TopStrip &strip)
{
    QImage image(strip.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    strip.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return qAlpha(image.pixel(strip.width() / 2, strip.height() / 2));
}

TEST(TopStripGlass, GlassLetsWhatIsBehindShowThroughAndPlainDoesNot)
{
    QMenu menu;
    TopStrip strip(&menu);
    strip.resize(600, 30);
    strip.show();

    EXPECT_EQ(alphaInTheMiddle(strip), 255);
    strip.setGlass(true);
    const int glassAlpha = alphaInTheMiddle(strip);
    EXPECT_GT(glassAlpha, 60);
    EXPECT_LT(glassAlpha, 230);
    strip.setGlass(false);
    EXPECT_EQ(alphaInTheMiddle(strip), 255);
}

TEST(TopStripGlass, GlassChosenBeforeTheStripIsFirstShownHolds)
{
    // The window lays the strip out (and the style reads its sheet) before it shows it.
    QMenu menu;
    TopStrip strip(&menu);
    strip.resize(600, 30);
    (void)strip.sizeHint();
    strip.setGlass(true);
    strip.show();
    const int glassAlpha = alphaInTheMiddle(strip);
    EXPECT_LT(glassAlpha, 230);
}

} // namespace
