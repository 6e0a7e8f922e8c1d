/*
 * Pins how typed text is turned into a stored file extension or refused, and that the built-in
 * list already has the stored form.
 */
#include "settings/WatchedExtensions.h"

#include <gtest/gtest.h>

namespace {

TEST(WatchedExtensions, TypedTextBecomesALowerCaseExtensionWithItsDot)
{
    // Only the outer blanks go; the inner dot of tar.gz and the blank in "my ext" stay.
    const std::pair<const char *, const char *> cases[] = {
        {"TXT", ".txt"}, {"log", ".log"}, {".Md", ".md"}, {"  tar.gz ", ".tar.gz"}, {"my ext", ".my ext"}};
    for (const auto &[typed, stored] : cases)
        EXPECT_EQ(WatchedExtensions::normalised(QLatin1String(typed)), QString::fromLatin1(stored)) << typed;
}

TEST(WatchedExtensions, TextThatNamesNoExtensionIsRefused)
{
    for (const QString &typed :
         {QString(), QStringLiteral("."), QStringLiteral("   "), QStringLiteral("../x"), QStringLiteral("a/b"),
          QStringLiteral("a\\b"), QStringLiteral("ab\ncd"), QStringLiteral("ab\tcd")})
        EXPECT_FALSE(WatchedExtensions::normalised(typed).has_value()) << typed.toStdString();
}

TEST(WatchedExtensions, TheBuiltInListHoldsFortyOneSortedExtensions)
{
    const QStringList &list = WatchedExtensions::builtInList();
    EXPECT_EQ(list.size(), 41);
    QStringList sorted = list;
    sorted.sort();
    EXPECT_EQ(list, sorted);
    // Normalising a built-in entry must change nothing, otherwise a typed extension would not
    // match its listed twin.
    for (const QString &extension : list)
        EXPECT_EQ(WatchedExtensions::normalised(extension), extension);
}

} // namespace
