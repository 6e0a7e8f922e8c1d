// Reads arbitrary bytes as RTF, both as bytes and as the clipboard's kept text, and checks
// that the reader's output stays within what the input can account for.
#include "capture/Recognition.h"
#include "capture/RtfReader.h"

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Every character of the plain text costs at least one character of input, and every
// character of input at most a bounded amount of HTML.
void checkDocument(const RtfDocument &document, qsizetype inputSize)
{
    require(document.plainText.size() <= inputSize);
    require(document.html.size() <= 256 * inputSize + 64);
    for (const QChar c : document.plainText)
        require(c.unicode() >= 0x20 || c == u'\t' || c == u'\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    checkDocument(RtfReader::read(input), input.size());

    const QString kept = ReadRichTextBlock(input);
    checkDocument(RtfReader::read(kept), kept.size());

    const QString caption = RichTextCaption(kept);
    require(caption == TrimBlanksAndControls(caption));
    require(!caption.contains(u'\n'));
    return 0;
}
