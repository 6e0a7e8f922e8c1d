#include "common/Crypt.h"
#include "common/TuckloError.h"
#include "store/ContainerCodec.h"
#include "store/ContainerJournal.h"
#include "store/RecordCodec.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

ItemRecord richRecord(qint64 id)
{
    ItemRecord r;
    r.id = id;
    r.caption = QStringLiteral("Caption with \u00e9 and ") + QString::fromUcs4(U"\U0001F600");
    r.theContent =
        QStringLiteral("nul") + QChar(0) + QStringLiteral("inside\r\n") + QString::fromUcs4(U"\U00010348\U0010FFFF");
    r.theContent.append(QChar(0xD800)); // a lone surrogate must come back as it was
    r.lastUsed = 45123.123456789;
    r.copiedFrom = QStringLiteral("Window \"title\"");
    r.group = QStringLiteral("G");
    r.contentType = 2147483647;
    r.isProtected = true;
    r.favorite = true;
    r.timesUsed = -9223372036854775807LL - 1;
    r.applicationName = QStringLiteral("editor");
    r.reminderDate = -1.5;
    r.itemSize = 0.0048828125;
    r.withReminder = 4;
    r.eventType = -3;
    r.notes = QString(1000, QLatin1Char('n'));
    return r;
}

TEST(ContainerCodec, EveryColumnTypeComesBackExactly)
{
    QVector<ItemRecord> rows{richRecord(3), ItemRecord{}, richRecord(9)};
    rows[1].id = 5;
    const QByteArray stored = ContainerCodec::encodeContainer(rows, 12, 77);
    const ContainerCodec::Contents back = ContainerCodec::decodeContainer(stored);
    EXPECT_TRUE(back.sameLayout);
    EXPECT_EQ(back.generation, 77u);
    EXPECT_EQ(back.nextId, 12);
    EXPECT_EQ(back.layout, itemTableFields());
    ASSERT_EQ(back.rows.size(), 3);
    EXPECT_EQ(back.rows, rows);
}

TEST(ContainerCodec, StoredFormIsScrambledPlainOfTheSameLength)
{
    const QByteArray stored = ContainerCodec::encodeContainer({richRecord(1)}, 2, 1);
    const QByteArray plain = unscrambled(stored);
    EXPECT_EQ(plain.size(), stored.size());
    EXPECT_TRUE(plain.startsWith("TKLOCONT"));
    EXPECT_FALSE(stored.contains("TKLOCONT"));
}

TEST(ContainerCodec, LargeTablesAreWrittenInPiecesThatJoinToTheWhole)
{
    QVector<ItemRecord> rows;
    for (int i = 1; i <= 5000; ++i) {
        ItemRecord r = richRecord(i);
        r.theContent = QString(400, QChar(u'a' + i % 26));
        rows.append(r);
    }
    QByteArray joined;
    int pieces = 0;
    ContainerCodec::writeContainer(
        [&](const char *data, qsizetype size) {
            joined.append(data, size);
            ++pieces;
            return true;
        },
        rows, 5001, 1);
    EXPECT_GT(pieces, 2);
    EXPECT_EQ(ContainerCodec::decodeContainer(joined).rows, rows);
    // A sink that refuses stops the writing.
    EXPECT_FALSE(ContainerCodec::writeContainer([](const char *, qsizetype) { return false; }, rows, 5001, 1));
}

// Rewrites the plain bytes and fixes up the checksum, as a hostile file would.
QByteArray withValidChecksum(QByteArray plain)
{
    const qsizetype body = plain.size() - 4;
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(plain.constData()), uInt(body)));
    qToLittleEndian(crc, plain.data() + body);
    return scrambled(plain);
}

TEST(ContainerCodec, DamageIsDetected)
{
    const QByteArray good = ContainerCodec::encodeContainer({richRecord(1), richRecord(2)}, 3, 1);
    QList<QPair<std::string, QByteArray>> cases = {{"empty", QByteArray()}, {"one byte", good.left(1)}};
    for (qsizetype position : {qsizetype(0), qsizetype(9), good.size() / 2, good.size() - 1}) {
        QByteArray flipped = good;
        flipped[position] = char(flipped[position] ^ 0x10);
        cases.append({"flipped at " + std::to_string(position), flipped});
    }
    for (qsizetype length : {qsizetype(8), good.size() / 2, good.size() - 1})
        cases.append({"cut to " + std::to_string(length), good.left(length)});
    cases.append({"appended byte", good + 'x'});
    QRandomGenerator random(7);
    for (int i = 0; i < 20; ++i) {
        QByteArray noise(int(random.bounded(1, 4000)), Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        cases.append({"random " + std::to_string(i), noise});
    }
    for (const auto &[name, bytes] : cases)
        EXPECT_THROW(ContainerCodec::decodeContainer(bytes), TuckloError) << name;
}

TEST(ContainerCodec, HostileCountsAreRefusedBeforeAnythingIsAllocated)
{
    const QByteArray plain = unscrambled(ContainerCodec::encodeContainer({}, 1, 1));
    // Offsets in the plain form of an empty table: magic 8, version 4, generation 8,
    // next ID 8, then the field count; the row count is the last 8 bytes before the checksum.
    const qsizetype fieldCount = 28;
    const qsizetype rowCount = plain.size() - 12;
    const QList<QPair<qsizetype, quint64>> edits = {
        {rowCount, ~quint64(0)},
        {rowCount, quint64(1) << 40},
        {fieldCount, 0},
        {fieldCount, 0xFFFFFFFFu},
        {8, 2}, // format version
    };
    for (const auto &[offset, value] : edits) {
        QByteArray hostile = plain;
        if (offset == rowCount)
            qToLittleEndian<quint64>(value, hostile.data() + offset);
        else
            qToLittleEndian<quint32>(quint32(value), hostile.data() + offset);
        EXPECT_THROW(ContainerCodec::decodeContainer(withValidChecksum(hostile)), TuckloError) << offset;
    }
}

TEST(ContainerCodec, IdsMustRiseAndStayBelowTheCounter)
{
    QVector<ItemRecord> rows{richRecord(4), richRecord(4)};
    EXPECT_THROW(ContainerCodec::decodeContainer(ContainerCodec::encodeContainer(rows, 5, 1)), TuckloError);
    rows[1].id = 6;
    EXPECT_THROW(ContainerCodec::decodeContainer(ContainerCodec::encodeContainer(rows, 6, 1)), TuckloError);
    EXPECT_NO_THROW(ContainerCodec::decodeContainer(ContainerCodec::encodeContainer(rows, 7, 1)));
}

TEST(ContainerCodec, AnotherLayoutIsMappedByName)
{
    QList<FieldDef> layout = itemTableFields();
    layout.removeAt(colNotes);
    layout.insert(2, FieldDef{QStringLiteral("Extra"), FieldType::Integer32, 0});
    layout[1].name = QStringLiteral("CAPTION"); // names match without regard to case
    std::swap(layout[4], layout[5]);
    const ItemRecord record = richRecord(8);
    const ContainerCodec::Contents back =
        ContainerCodec::decodeContainer(ContainerCodec::encodeContainer({record}, 9, 1, layout));
    EXPECT_FALSE(back.sameLayout);
    ASSERT_EQ(back.rows.size(), 1);
    ItemRecord expected = record;
    expected.notes.clear();
    EXPECT_EQ(back.rows[0], expected);

    // A field of another size is another layout, too.
    layout = itemTableFields();
    layout[colCaption].size = 100;
    EXPECT_FALSE(ContainerCodec::decodeContainer(ContainerCodec::encodeContainer({record}, 9, 1, layout)).sameLayout);
}

JournalOp put(qint64 id, const QString &content)
{
    JournalOp op;
    op.record.id = id;
    op.record.theContent = content;
    return op;
}

JournalOp del(qint64 id)
{
    JournalOp op;
    op.kind = JournalOp::Kind::Delete;
    op.record.id = id;
    return op;
}

TEST(JournalCodec, BatchesComeBackInOrder)
{
    const QVector<JournalOp> first{put(1, QStringLiteral("a")), put(2, QStringLiteral("b"))};
    const QVector<JournalOp> second{del(1), [] {
                                        JournalOp op = put(3, QString());
                                        op.record = richRecord(3);
                                        return op;
                                    }()};
    const QByteArray stored =
        JournalCodec::encodeHeader(41) + JournalCodec::encodeBatch(first) + JournalCodec::encodeBatch(second);
    const JournalCodec::Contents back = JournalCodec::decode(stored);
    EXPECT_EQ(back.generation, 41u);
    EXPECT_EQ(back.ops, first + second);
    EXPECT_EQ(back.validLength, stored.size());
    EXPECT_FALSE(back.tornTail);
}

TEST(JournalCodec, AnIncompleteLastBatchIsATornTailAtEveryCut)
{
    const QByteArray head = JournalCodec::encodeHeader(1) + JournalCodec::encodeBatch({put(1, QStringLiteral("kept"))});
    const QByteArray last = JournalCodec::encodeBatch({put(2, QStringLiteral("lost")), del(1)});
    for (qsizetype cut = 1; cut < last.size(); ++cut) {
        const JournalCodec::Contents back = JournalCodec::decode(head + last.left(cut));
        EXPECT_TRUE(back.tornTail) << cut;
        EXPECT_EQ(back.validLength, head.size()) << cut;
        EXPECT_EQ(back.ops, QVector<JournalOp>{put(1, QStringLiteral("kept"))}) << cut;
    }
    QByteArray garbledLast = head + last;
    garbledLast[garbledLast.size() - 3] = char(garbledLast[garbledLast.size() - 3] ^ 1);
    EXPECT_TRUE(JournalCodec::decode(garbledLast).tornTail);
}

TEST(JournalCodec, DamageBeforeTheLastBatchOrInTheHeaderIsAnError)
{
    const QByteArray header = JournalCodec::encodeHeader(1);
    const QByteArray batch = JournalCodec::encodeBatch({put(1, QStringLiteral("x"))});
    QByteArray middle = header + batch + batch;
    middle[header.size() + batch.size() - 2] = char(middle[header.size() + batch.size() - 2] ^ 4);
    QByteArray badHeader = header + batch;
    badHeader[12] = char(badHeader[12] ^ 1);
    for (const QByteArray &bytes :
         {middle, badHeader, header.left(header.size() - 1), QByteArray(), QByteArray("junk")})
        EXPECT_THROW(JournalCodec::decode(bytes), TuckloError);
}

TEST(JournalReplay, PutsAndDeletesLandInIdOrder)
{
    QVector<ItemRecord> rows;
    for (qint64 id : {2, 4, 6}) {
        ItemRecord r;
        r.id = id;
        rows.append(r);
    }
    qint64 nextId = 7;
    applyJournalOps(rows, nextId,
                    {put(7, QStringLiteral("new")), put(4, QStringLiteral("changed")), del(2), del(99),
                     put(5, QStringLiteral("between")), del(7), put(0, QStringLiteral("bad id"))});
    QList<qint64> ids;
    for (const ItemRecord &r : rows)
        ids.append(r.id);
    EXPECT_EQ(ids, (QList<qint64>{4, 5, 6}));
    EXPECT_EQ(rows[0].theContent, QStringLiteral("changed"));
    EXPECT_EQ(nextId, 8) << "a deleted last row keeps its ID used";
}

} // namespace
