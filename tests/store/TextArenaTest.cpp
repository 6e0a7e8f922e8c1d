#include "store/TextArena.h"

#include <QList>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Texts from the arena read as QString::fromUtf8 would make them, whatever their bytes.
TEST(TextArenaTest, TextsReadAsFromUtf8WouldMakeThem)
{
    const QByteArray cases[] = {
        "",
        "plain caption",
        "Grüße, 東京 and 🙂",
        QByteArray("invalid \xff\xfe bytes and a cut \xe6\x9d", 31),
        QByteArray("zero\0inside", 11),
        QByteArray(100000, 'x'), // longer than a shared text may be
    };
    TextArena arena;
    for (const QByteArray &utf8 : cases) {
        const QString text = arena.fromUtf8(utf8.constData(), utf8.size());
        EXPECT_EQ(text, QString::fromUtf8(utf8)) << utf8.left(40).toStdString();
        EXPECT_EQ(text.constData()[text.size()], QChar(0)) << "the data ends with a zero";
    }
}

// Texts outlive the arena and the other texts of their block; a changed text changes
// alone, however many blocks the texts fill.
TEST(TextArenaTest, TextsLiveAndChangeOnTheirOwn)
{
    QList<QString> texts;
    {
        TextArena arena;
        for (int n = 0; n < 200000; ++n) { // several blocks
            const QByteArray utf8 = QByteArray("caption number ") + QByteArray::number(n) + " é";
            texts.append(arena.fromUtf8(utf8.constData(), utf8.size()));
        }
    }
    texts[1] += QStringLiteral(" and more");
    texts[2].replace(0, 7, QStringLiteral("CAPTION"));
    texts.remove(3, 100000);
    EXPECT_EQ(texts[0], QStringLiteral("caption number 0 é"));
    EXPECT_EQ(texts[1], QStringLiteral("caption number 1 é and more"));
    EXPECT_EQ(texts[2], QStringLiteral("CAPTION number 2 é"));
    EXPECT_EQ(texts[3], QStringLiteral("caption number 100003 é"));
    EXPECT_EQ(texts.last(), QStringLiteral("caption number 199999 é"));

    // The last text of a block, alone at last, may grow in place without touching others.
    QString last = texts.takeLast();
    texts.clear();
    last.append(QString(5000, QLatin1Char('y')));
    EXPECT_EQ(last.size(), 23 + 5000);
}

} // namespace
