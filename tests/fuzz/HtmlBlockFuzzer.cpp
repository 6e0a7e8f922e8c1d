// Treats arbitrary bytes as an "HTML Format" block from the clipboard: reads the kept form
// and takes caption, source address, header offsets and plain text from it.
#include "capture/Recognition.h"

#include "common/TuckloError.h"

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkKeptBlock(const QString &block)
{
    require(block == TrimBlanksAndControls(block));
    const QLatin1StringView endTag("</html>");
    const qsizetype end = block.indexOf(endTag, 0, Qt::CaseInsensitive);
    require(end < 0 || end + endTag.size() == block.size());
    // Only CR LF pairs break lines in the kept form.
    for (qsizetype i = 0; i < block.size(); ++i) {
        if (block[i] == u'\r')
            require(i + 1 < block.size() && block[i + 1] == u'\n');
        if (block[i] == u'\n')
            require(i > 0 && block[i - 1] == u'\r');
    }
}

void readHeader(const QStringList &lines)
{
    for (const char *key : {"StartHTML", "EndHTML"}) {
        try {
            HtmlHeaderOffset(lines, QLatin1StringView(key));
        } catch (const TuckloError &) {
            // a value that is not a number is reported to the caller
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString block = ReadHtmlBlock(input);
    checkKeptBlock(block);

    const QStringList lines = SplitLines(block);
    require(SplitLines(JoinLinesCrLf(lines)) == lines);

    const QString caption = HtmlCaption(lines);
    require(caption.size() <= 255);
    require(!caption.contains(u'\r') && !caption.contains(u'\n'));
    HtmlSourceUrl(lines);
    readHeader(lines);

    const QString plain = HtmlToPlainText(block);
    require(plain == TrimBlanksAndControls(plain));
    require(plain.size() <= block.size());
    // The whole input as a fragment, with its zero bytes and lone line breaks.
    HtmlToPlainText(QString::fromUtf8(input));
    IsLink(block);
    IsEmailAddress(block);
    return 0;
}
