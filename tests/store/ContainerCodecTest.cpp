/*
 * Checks that item records survive the way into a container file or a journal and back, and that
 * broken bytes are reported instead of being taken for data. The container tests encode rows,
 * sometimes change the bytes in between, and decode them again; those about contents left on disk
 * use a real file in a temporary folder. A journal is a header followed by batches of puts and
 * deletes, and its tests separate an unfinished last batch, which is dropped, from earlier damage,
 * which is an error. The final test applies such operations to rows in memory. Helpers at several
 * points build the records, from extreme values to everyday texts.
 */
#include "common/Crypt.h"
#include "common/DateTimeNumber.h"
#include "common/TuckloError.h"
#include "store/ContainerCodec.h"
#include "store/ContainerJournal.h"
#include "store/RecordCodec.h"
#include "VersionOneFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Only the ID varies; the other columns hold fixed values chosen at the edges of their types, so
// rows from this helper differ by ID alone.
ItemRecord richRecord(qint64 id)
{
    ItemRecord r;
    r.id = id;
    r.caption = QStringLiteral("Caption with \u00e9 and ") + QString::fromUcs4(U"\U0001F600");
    // A lone surrogate at the end must come back as it was.
    r.theContent = QStringLiteral("nul") + QChar(0) + QStringLiteral("inside\r\n")
        + QString::fromUcs4(U"\U00010348\U0010FFFF") + QChar(0xD800);
    r.lastUsed = 45123.123456789;
    r.copiedFrom = QStringLiteral("Window \"title\"");
    r.group = QStringLiteral("G");
    r.contentType = 2147483647;
    r.isProtected = true;
    r.favorite = true;
    // Written as a subtraction because the literal 9223372036854775808 does not fit a signed
    // 64-bit type.
    r.timesUsed = -9223372036854775807LL - 1;
    r.applicationName = QStringLiteral("editor");
    r.reminderDate = -1.5;
    // Sizes are in units of 1024 bytes: this is 5 / 1024, which a double holds exactly.
    r.itemSize = 0.0048828125;
    r.withReminder = 4;
    r.eventType = -3;
    r.notes = QString(1000, QLatin1Char('n'));
    return r;
}

TEST(ContainerCodec, EveryColumnTypeComesBackExactly)
{
    // The middle row keeps its default values, so empty columns are covered as well. Its ID must
    // lie between 3 and 9, as the decoder wants rising IDs.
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
    const QByteArray plain = ContainerCodec::plainOf(stored);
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
    // The sink returns true to go on. Pieces are joined in the order of the calls, so the decoding
    // below fails if one is missing or misplaced.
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
    // The last four bytes are a little-endian CRC-32 of everything before them. The argument is a
    // copy, so the caller's bytes stay as they were; it must hold at least four.
    const qsizetype body = plain.size() - 4;
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(plain.constData()), uInt(body)));
    qToLittleEndian(crc, plain.data() + body);
    return ContainerCodec::storedOf(plain);
}

TEST(ContainerCodec, DamageIsDetected)
{
    const QByteArray good = ContainerCodec::encodeContainer({richRecord(1), richRecord(2)}, 3, 1);
    QList<QPair<std::string, QByteArray>> cases = {{"empty", QByteArray()}, {"one byte", good.left(1)}};
    for (qsizetype position : {qsizetype(0), qsizetype(9), good.size() / 2, good.size() - 1}) {
        QByteArray flipped = good;
        // Changes a single bit, the smallest damage there is, at the start, near it, in the middle
        // and in the last byte.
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
    const QByteArray plain = ContainerCodec::plainOf(ContainerCodec::encodeContainer({}, 1, 1));
    // Offsets in the plain form of an empty table: magic 8, version 4, generation 8,
    // next ID 8, then the field count; the row count is the last 8 bytes before the checksum.
    const qsizetype fieldCount = 28;
    // Twelve back from the end: four bytes of checksum and the eight of the count itself.
    const qsizetype rowCount = plain.size() - 12;
    // A row count of 2^40 could not be reserved in memory, so it has to be refused from the number
    // alone. Versions 0 and 3 must fail, while version 1 is still read by a test further down.
    const QList<QPair<qsizetype, quint64>> edits = {
        {rowCount, ~quint64(0)},
        {rowCount, quint64(1) << 40},
        {fieldCount, 0},
        {fieldCount, 0xFFFFFFFFu},
        {8, 0}, // format versions
        {8, 3},
    };
    for (const auto &[offset, value] : edits) {
        QByteArray hostile = plain;
        // The row count is 64 bits wide and the other edited fields 32. Writing eight bytes at
        // those would spill into the field behind them.
        if (offset == rowCount)
            qToLittleEndian<quint64>(value, hostile.data() + offset);
        else
            qToLittleEndian<quint32>(quint32(value), hostile.data() + offset);
        // Without a matching checksum the decoder could refuse the bytes for that reason alone,
        // and the edited field would go untested.
        EXPECT_THROW(ContainerCodec::decodeContainer(withValidChecksum(hostile)), TuckloError) << offset;
    }
}

TEST(ContainerCodec, IdsMustRiseAndStayBelowTheCounter)
{
    QVector<ItemRecord> rows{richRecord(4), richRecord(4)};
    // The counter 5 is above both IDs, so the repeated 4 is the only thing wrong. Next, 4 and 6
    // rise but 6 is not below a counter of 6; with 7 both rules hold.
    EXPECT_THROW(ContainerCodec::decodeContainer(ContainerCodec::encodeContainer(rows, 5, 1)), TuckloError);
    rows[1].id = 6;
    EXPECT_THROW(ContainerCodec::decodeContainer(ContainerCodec::encodeContainer(rows, 6, 1)), TuckloError);
    EXPECT_NO_THROW(ContainerCodec::decodeContainer(ContainerCodec::encodeContainer(rows, 7, 1)));
}

TEST(ContainerCodec, AnotherLayoutIsMappedByName)
{
    QList<FieldDef> layout = itemTableFields();
    // colNotes is an index into the unchanged table, so the removal comes before the insert, which
    // shifts the fields from position 2 on.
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
    // The stored layout had no such column, so the field comes back empty. The extra column has no
    // place in the record and is dropped.
    expected.notes.clear();
    EXPECT_EQ(back.rows[0], expected);

    // A field of another size is another layout, too.
    layout = itemTableFields();
    layout[colCaption].size = 100;
    EXPECT_FALSE(ContainerCodec::decodeContainer(ContainerCodec::encodeContainer({record}, 9, 1, layout)).sameLayout);
}

// Texts of about 210 characters each, as a user copies them, with the caption the program
// gives them and the times and sizes it records.
QVector<ItemRecord> typicalRows(int count)
{
    QVector<ItemRecord> rows;
    for (int i = 1; i <= count; ++i) {
        ItemRecord r;
        r.id = i;
        QString text = QStringLiteral("Snippet %1: the build ran out of disk at the link step; ").arg(i);
        while (text.size() < 210)
            text += QStringLiteral("clean folder %1 first. ").arg(i * 7 + text.size());
        r.theContent = text.left(210);
        r.caption = text.left(60);
        r.lastUsed = DateTimeNumber::fromDateTime(QDateTime(QDate(2026, 1, 5), QTime(9, 0)).addSecs(i * 37));
        r.applicationName = i % 3 ? QStringLiteral("editor") : QStringLiteral("terminal");
        r.copiedFrom = QStringLiteral("notes.txt - Editor");
        // The text is plain ASCII, so its 210 characters are also 210 bytes.
        r.itemSize = 210 / 1024.0;
        r.timesUsed = 1;
        rows.append(r);
    }
    return rows;
}

TEST(ContainerCodec, AVersionOneContainerIsStillRead)
{
    const QVector<ItemRecord> rows{richRecord(2), richRecord(5)};
    const ContainerCodec::Contents back = ContainerCodec::decodeContainer(VersionOneFiles::container(rows, 9, 4));
    // The decoder reports the version it found, which shows that the old format was really read.
    EXPECT_EQ(back.version, 1u);
    EXPECT_EQ(back.generation, 4u);
    EXPECT_EQ(back.nextId, 9);
    EXPECT_EQ(back.rows, rows);
}

TEST(ContainerCodec, TypicalTextsTakeLittleMoreThanTheirUtf8Bytes)
{
    const QVector<ItemRecord> rows = typicalRows(5000);
    qsizetype textBytes = 0;
    for (const ItemRecord &row : rows)
        textBytes += row.theContent.toString().toUtf8().size();
    const QByteArray stored = ContainerCodec::encodeContainer(rows, 5001, 1);
    // The 5000 texts make 1,050,000 bytes, so the limit is 1,155,000. That leaves 21 bytes a row
    // for all other columns, less than the 60 characters of the caption alone. Multiplying first
    // matters, as 11 / 10 in integers is 1.
    EXPECT_LE(stored.size(), textBytes * 11 / 10) << "captions, names, times and sizes must cost little";
    EXPECT_EQ(ContainerCodec::decodeContainer(stored).rows, rows);
}

TEST(ContainerCodec, OddValuesComeBackExactly)
{
    QVector<ItemRecord> rows;
    const auto add = [&rows](const std::function<void(ItemRecord &)> &change) {
        ItemRecord r;
        // Continues from the last row's ID. The change runs afterwards, so it may set an ID of its
        // own.
        r.id = rows.isEmpty() ? 1 : rows.constLast().id + 1;
        change(r);
        rows.append(r);
    };
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    add([&](ItemRecord &r) { // a caption ending in a character of two UTF-16 units
        r.theContent = QStringLiteral("smile ") + emoji + QStringLiteral(" and more");
        // This caption is 8 UTF-16 units but 10 bytes in UTF-8, so a length counted in one form
        // does not fit the other.
        r.caption = QStringLiteral("smile ") + emoji;
    });
    add([](ItemRecord &r) { // a caption that is not where the content begins
        r.theContent = QStringLiteral("/home/user/report.pdf");
        r.caption = QStringLiteral("report.pdf");
    });
    add([](ItemRecord &r) { // content that is not valid UTF-16, with a caption from it
        r.theContent = QStringLiteral("half") + QChar(0xDC00) + QStringLiteral(" pair");
        r.caption = QStringLiteral("half");
    });
    add([](ItemRecord &r) { // times and sizes that are no whole milliseconds or bytes
        r.lastUsed = 46000.000000000123;
        r.reminderDate = -0.0;
        r.itemSize = std::numeric_limits<double>::infinity();
        r.timesUsed = std::numeric_limits<qint64>::max();
        r.contentType = std::numeric_limits<qint32>::min();
    });
    add([](ItemRecord &r) { // before the epoch, and an ID far from the last
        // The highest ID possible here, as it must stay below the counter and the counter passed
        // later is the largest 64-bit value.
        r.id = std::numeric_limits<qint64>::max() - 1;
        r.lastUsed = -700000.25;
        r.itemSize = -3.5;
        r.caption = QStringLiteral("far");
    });
    // More program names than a dictionary takes, then the first ones again.
    for (int i = 0; i < RecordCodec::MaxDictionaryEntries + 10; ++i)
        rows.insert(rows.size() - 1, [&] {
            ItemRecord r;
            r.applicationName = QStringLiteral("app %1").arg(i % (RecordCodec::MaxDictionaryEntries + 5));
            r.notes = i % 2 ? QString() : QStringLiteral("note");
            return r;
        }());
    // The inserted rows have no ID yet. The first four rows already hold 1 to 4, so index 4 gets 5
    // and so on; the last row keeps its far ID.
    for (qsizetype i = 4; i < rows.size() - 1; ++i)
        rows[i].id = i + 1;

    const ContainerCodec::Contents back =
        ContainerCodec::decodeContainer(ContainerCodec::encodeContainer(rows, std::numeric_limits<qint64>::max(), 1));
    ASSERT_EQ(back.rows.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(back.rows[i], rows[i]) << i;
        // Comparing doubles treats -0.0 and 0.0 as equal, so a lost sign has to be looked for
        // separately.
        EXPECT_EQ(std::signbit(back.rows[i].reminderDate), std::signbit(rows[i].reminderDate)) << i;
    }
}

class ContainerFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Built from dir, which therefore has to be declared first.
    QString path = dir.filePath(QStringLiteral("ClipboardContainer.stm"));

    void write(const QVector<ItemRecord> &rows)
    {
        // The new contents go to a second file that is renamed over the path. The old file is
        // replaced as a whole and not overwritten, so a reader that still has it open keeps its
        // bytes. Closing comes before the rename so that buffered data is written out.
        QFile file(path + QStringLiteral(".new"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ContainerCodec::encodeContainer(rows, rows.size() + 1, 1));
        file.close();
        ASSERT_EQ(std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()), 0);
    }
};

TEST_F(ContainerFileTest, ContentsStayInTheFileTheyWereReadFromEvenWhenItIsReplaced)
{
    const QVector<ItemRecord> rows = typicalRows(300); // many blocks
    write(rows);
    qint64 bytes = 0;
    const ContainerCodec::Contents loaded = ContainerCodec::readContainerFile(path, &bytes);
    EXPECT_EQ(bytes, QFileInfo(path).size());
    // The path now leads to a file with three rows. The 300 loaded contents can match only if they
    // still come from the file that was replaced.
    write(typicalRows(3));
    ASSERT_EQ(loaded.rows.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(loaded.rows[i].theContent.isKept()) << i;
        EXPECT_EQ(loaded.rows[i].theContent.toString(), rows[i].theContent.toString()) << i;
        EXPECT_EQ(loaded.rows[i].theContent.hash(), rows[i].theContent.hash()) << i;
    }
}

TEST_F(ContainerFileTest, AContentThatCannotBeReadIsEmptyForTheViewButStopsAWriter)
{
    write(typicalRows(300));
    const ContainerCodec::Contents loaded = ContainerCodec::readContainerFile(path);
    // Cuts the very file the rows refer to, unlike write(), which puts a new one in its place. The
    // last row's text lies beyond the first 100 bytes.
    QFile(path).resize(100); // cut in place behind the program's back
    EXPECT_TRUE(loaded.rows.constLast().theContent.toString().isEmpty());
    // An empty text is fine to show, but writing it would replace the user's content for good, so
    // the encoder has to throw.
    EXPECT_THROW(ContainerCodec::encodeContainer(loaded.rows, 301, 2), TuckloError);
}

// Leaves the kind alone, as a put is what a new operation is by default. A delete sets its kind
// and needs only the ID.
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
    // A journal is plain concatenation, so a batch can be added at the end without touching what
    // is already there.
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
    // Starts at 1 and stops before the full size, because at both ends the journal would be
    // complete. A batch counts as a whole: even where the cut leaves the put of row 2 intact, only
    // the earlier batch is returned, and validLength points to its end.
    for (qsizetype cut = 1; cut < last.size(); ++cut) {
        const JournalCodec::Contents back = JournalCodec::decode(head + last.left(cut));
        EXPECT_TRUE(back.tornTail) << cut;
        EXPECT_EQ(back.validLength, head.size()) << cut;
        EXPECT_EQ(back.ops, QVector<JournalOp>{put(1, QStringLiteral("kept"))}) << cut;
    }
    QByteArray garbledLast = head + last;
    // Nothing is missing here, but a changed bit in the last batch is treated like an unfinished
    // write, since no batch follows it.
    garbledLast[garbledLast.size() - 3] = char(garbledLast[garbledLast.size() - 3] ^ 1);
    EXPECT_TRUE(JournalCodec::decode(garbledLast).tornTail);
}

TEST(JournalCodec, DamageBeforeTheLastBatchOrInTheHeaderIsAnError)
{
    const QByteArray header = JournalCodec::encodeHeader(1);
    const QByteArray batch = JournalCodec::encodeBatch({put(1, QStringLiteral("x"))});
    QByteArray middle = header + batch + batch;
    // This byte is near the end of the first batch. A second batch stands behind it, so it cannot
    // be an interrupted append and dropping it would lose data silently.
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
    // Step by step from 2, 4, 6: 7 is added and raises the counter to 8, 4 is replaced, 2 goes, 99
    // is not there and is ignored, 5 is placed between 4 and 6, 7 goes again, and 0 is refused as
    // an ID. What remains is 4, 5, 6.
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
