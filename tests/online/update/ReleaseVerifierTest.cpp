/*
 * Checks the two decisions an update rests on: which number a version file holds, and whether a
 * downloaded file carries the publisher's signature. The version tests are plain tables of text
 * and result. The verifier tests write a program into a temporary folder, sign its bytes with a
 * key pair made for that test, and pass key, path and signature to ReleaseVerifier. One test
 * covers the accepted forms; the other spoils one ingredient at a time.
 */
#include "TestSigner.h"

#include "online/update/ReleaseVerifier.h"
#include "online/update/ReleaseVersion.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// As 7 is odd, the values run through all 256 bytes before they repeat, so the content has zero
// bytes and bytes above 127 as a real binary would.
QByteArray programBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 4000; ++i)
        bytes.append(char(i * 7));
    return bytes;
}

// Surrounding white space and leading zeros are accepted, with "0300" read as decimal 300 and not
// as octal; a sign, a point, a second number or a hexadecimal prefix gives -1.
TEST(ReleaseVersionTest, ReadsTheVersionFileAsTrimmedDecimalOrMinusOne)
{
    const struct
    {
        QByteArray text;
        int number;
    } cases[] = {
        {"241", 241},
        {"241\n", 241},
        {" \r\n240\r\n ", 240},
        {"0300", 300},
        {"", -1},
        {"2.4.1", -1},
        {"+241", -1},
        {"-5", -1},
        {"241 242", -1},
        {"0x100", -1},
        {"<html><body>Not found</body></html>", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReleaseVersion::parse(c.text), c.number) << c.text.constData();
}

TEST(ReleaseVersionTest, ThisBuildIsTheProjectVersionWithoutPoints)
{
    // This number has to move with the project version.
    EXPECT_EQ(ReleaseVersion::current(), 240);
    // On 64-bit Intel Linux this is "linux-x86_64/".
    EXPECT_EQ(ReleaseVersion::platformFolder(), QSysInfo::kernelType() + "-" + QSysInfo::buildCpuArchitecture() + "/");
}

class ReleaseVerifierTest : public testing::Test
{
protected:
    // Every call overwrites the same file, so only the latest content counts. The file is flushed
    // and closed when it goes out of scope, before the caller verifies it.
    QString writeProgram(const QByteArray &bytes)
    {
        const QString path = m_folder.filePath("newversion");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_folder;
    TestSigner m_publisher;
    const QByteArray m_program = programBytes();
};

TEST_F(ReleaseVerifierTest, AcceptsTheFileThePublisherSignedWithEitherKeyForm)
{
    const QString path = writeProgram(m_program);
    // The key may come as Base64 of the raw bytes or as PEM, and the signature raw or as Base64
    // with a line break; all four pairings must pass.
    for (const QByteArray &key : {m_publisher.publicKeyBase64(), m_publisher.publicKeyPem()}) {
        const ReleaseVerifier verifier(key);
        ASSERT_TRUE(verifier.hasKey()) << key.constData();
        EXPECT_TRUE(verifier.verifyFile(path, m_publisher.sign(m_program)));
        EXPECT_TRUE(verifier.verifyFile(path, m_publisher.sign(m_program).toBase64() + "\n"));
    }
}

TEST_F(ReleaseVerifierTest, RefusesEveryFileThePublisherDidNotSign)
{
    const QByteArray signature = m_publisher.sign(m_program);
    QByteArray flipped = m_program;
    // Byte 1234 is 190, since 1234 * 7 leaves 190 modulo 256; the flip makes it 191 and keeps the
    // file's length.
    flipped[1234] = char(flipped[1234] ^ 0x01);
    QByteArray flippedSignature = signature;
    flippedSignature[10] = char(flippedSignature[10] ^ 0x80);
    const TestSigner stranger;

    // Each row differs from the accepted combination in just one of key, file and signature, so a
    // row that passes points straight at the check that failed.
    const struct
    {
        const char *name;
        QByteArray key;
        QByteArray file;
        QByteArray signature;
    } cases[] = {
        {"signed by another key", m_publisher.publicKeyBase64(), m_program, stranger.sign(m_program)},
        {"checked against another key", stranger.publicKeyBase64(), m_program, signature},
        {"a flipped byte in the file", m_publisher.publicKeyBase64(), flipped, signature},
        {"a flipped bit in the signature", m_publisher.publicKeyBase64(), m_program, flippedSignature},
        {"no signature", m_publisher.publicKeyBase64(), m_program, QByteArray()},
        {"an error page for a signature", m_publisher.publicKeyBase64(), m_program,
         "<html><body>404 Not Found</body></html>"},
        {"a truncated file", m_publisher.publicKeyBase64(), m_program.left(2000), signature},
        {"an empty file", m_publisher.publicKeyBase64(), QByteArray(), signature},
        {"a build without a key", QByteArray(), m_program, signature},
        {"a key that is not one", "bm90IGEga2V5", m_program, signature},
    };
    for (const auto &c : cases) {
        const QString path = writeProgram(c.file);
        EXPECT_FALSE(ReleaseVerifier(c.key).verifyFile(path, c.signature)) << c.name;
    }
    // Key and signature are good here, so only the missing file can be the cause of the refusal.
    EXPECT_FALSE(ReleaseVerifier(m_publisher.publicKeyBase64()).verifyFile(m_folder.filePath("missing"), signature));
}

} // namespace
