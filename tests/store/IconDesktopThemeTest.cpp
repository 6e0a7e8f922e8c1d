/*
 * Asks the desktop's icon theme for 24x24 icons by extension and by file, and checks that they can
 * be seen and told apart. The comparisons are between icons, not with fixed pictures, so they do
 * not depend on how a theme draws them.
 */
#include "platform/linux/DesktopFileTypeIcons.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Against the real icon theme the install script puts on the machine.
namespace {

bool isVisibleIcon(const QImage &icon)
{
    // Checked first because the loops below read exactly 24x24 pixels; a null image is turned away
    // here too.
    if (icon.size() != QSize(24, 24))
        return false;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if (qAlpha(icon.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

TEST(DesktopFileTypeIcons, EveryExtensionGetsAVisibleIconAndKindsDiffer)
{
    DesktopFileTypeIcons icons;
    const QImage pdf = icons.iconForExtension(QStringLiteral(".pdf"), 24);
    const QImage text = icons.iconForExtension(QStringLiteral(".txt"), 24);
    const QImage audio = icons.iconForExtension(QStringLiteral(".mp3"), 24);
    // The made-up extension and the empty one have to give a visible icon as well, so a caller
    // always has something to show.
    for (const QImage &icon : {pdf, text, audio, icons.iconForExtension(QStringLiteral(".zzqqx"), 24),
                               icons.iconForExtension(QString(), 24)})
        EXPECT_TRUE(isVisibleIcon(icon));
    EXPECT_NE(pdf, text);
    EXPECT_NE(text, audio);
}

TEST(DesktopFileTypeIcons, AFileIsJudgedByItsContentAndAMissingFileHasNoIcon)
{
    QTemporaryDir folder;
    DesktopFileTypeIcons icons;
    // The name has no extension, so only the first line of the content can reveal the type. Judged
    // by name, the file would get the same icon as the empty extension.
    const QString script = folder.path() + QStringLiteral("/run");
    TestEnvironment::writeFile(script, "#!/bin/sh\necho hello\n");

    const QImage own = icons.iconForFile(script, 24);
    EXPECT_TRUE(isVisibleIcon(own));
    EXPECT_NE(own, icons.iconForExtension(QString(), 24)) << "the content names a shell script";
    EXPECT_TRUE(icons.iconForFile(folder.path() + QStringLiteral("/missing.txt"), 24).isNull());
    EXPECT_TRUE(icons.iconForFile(folder.path(), 24).isNull());
}
