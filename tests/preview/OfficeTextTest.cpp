/*
 * Runs OfficeDocumentText on small archives built on the spot and compares the complete text it
 * returns. The three format tests fix the layout of that text: a line for each paragraph or row,
 * tabs between cells, and an empty line between sheets or slides. The last test passes in damaged,
 * incomplete and oversized files, where the function has to throw a TuckloError with a message
 * instead of returning text.
 */
#include "PreviewFixture.h"

#include "common/TuckloError.h"
#include "preview/PreviewOfficeText.h"

namespace {

class OfficeTextTest : public PreviewFolderTest
{};

// Elements with a w:, a: or p: prefix need it declared on the root, since a namespace-aware XML
// reader rejects unknown prefixes. Sheet declares a default namespace, so its elements have none.
const QByteArray Word = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
const QByteArray Sheet = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const QByteArray Drawing = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                           "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

TEST_F(OfficeTextTest, DocumentParagraphsRunsTabsAndBreaks)
{
    writeZip(folder() + "letter.docx",
             {{"[Content_Types].xml", "<Types/>"},
              {"word/document.xml",
               "<?xml version=\"1.0\"?><w:document " + Word
                   + "><w:body>"
                     "<w:p><w:r><w:t>Dear </w:t></w:r><w:r><w:t xml:space=\"preserve\">R&amp;D team,</w:t></w:r></w:p>"
                     "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t></w:r></w:p>"
                     "<w:p><w:r><w:t>Grüße</w:t></w:r></w:p>"
                     "</w:body></w:document>"}});
    // The two runs of the first paragraph join without a separator and &amp; is decoded. In the
    // second, the tab element gives \t and the break \n, so one paragraph fills two lines: "a\tb"
    // and "c".
    EXPECT_EQ(OfficeDocumentText(folder() + "letter.docx"), QStringLiteral("Dear R&D team,\na\tb\nc\nGrüße\n"));
}

TEST_F(OfficeTextTest, WorkbookRowsFromSharedAndInlineStringsAcrossSheetsInNumberOrder)
{
    auto sheet = [](const QByteArray &rows) {
        return "<worksheet " + Sheet + "><sheetData>" + rows + "</sheetData></worksheet>";
    };
    writeZip(folder() + "book.xlsx",
             {{"xl/sharedStrings.xml",
               "<sst " + Sheet + "><si><t>Name</t></si><si><r><t>Ma</t></r><r><t>ry</t></r></si></sst>"},
              // sheet10 comes after sheet2 although it sorts before it as text.
              {"xl/worksheets/sheet10.xml", sheet("<row><c><v>10</v></c></row>")},
              {"xl/worksheets/sheet1.xml",
               sheet("<row r=\"1\"><c t=\"s\"><v>0</v></c><c><v>42.5</v></c></row>"
                     "<row r=\"2\"><c t=\"s\"><v>1</v></c><c t=\"inlineStr\"><is><t>inline</t></is></c>"
                     "<c t=\"s\"><v>99</v></c></row>")},
              {"xl/worksheets/sheet2.xml", sheet("<row><c><v>2</v></c></row>")},
              {"xl/worksheets/_rels/sheet1.xml.rels", "<Relationships/>"}});
    // A cell with t="s" holds an index into the shared strings: 0 gives Name, and 1 joins its two
    // runs to Mary. Index 99 lies past the two strings and gives an empty cell, hence the tab at
    // the end of the second row. Other values are taken as written, and the file under _rels adds
    // nothing.
    EXPECT_EQ(OfficeDocumentText(folder() + "book.xlsx"), QStringLiteral("Name\t42.5\nMary\tinline\t\n\n2\n\n10\n"));
}

TEST_F(OfficeTextTest, PresentationSlidesInNumberOrder)
{
    auto slide = [](const QByteArray &text) {
        return "<p:sld " + Drawing + "><p:cSld><p:spTree><p:sp><p:txBody><a:p><a:r><a:t>" + text
            + "</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>";
    };
    // slide2 is stored first, so following the order of the archive would give the wrong result.
    // The layout's text must not appear.
    writeZip(folder() + "talk.pptx",
             {{"ppt/slides/slide2.xml", slide("Second")},
              {"ppt/slides/slide1.xml", slide("First")},
              {"ppt/slideLayouts/slideLayout1.xml", slide("Layout")}});
    EXPECT_EQ(OfficeDocumentText(folder() + "talk.pptx"), QStringLiteral("First\n\nSecond\n"));
}

TEST_F(OfficeTextTest, DamagedOrHostileDocumentsGiveAMessage)
{
    const QByteArray bomb(40 * 1024 * 1024, '<'); // compresses to little, unpacks past the bound
    writeZip(folder() + "bomb.docx", {{"word/document.xml", bomb}});
    // Every slide within the bound of one part, together far past the bound of a document.
    const QByteArray bigSlide = "<p:sld " + Drawing + "><a:t>" + QByteArray(25 * 1024 * 1024, 'x') + "</a:t></p:sld>";
    // Three times 25 MiB makes 75 MiB, so a check of each part alone would let this document
    // through.
    writeZip(folder() + "many.pptx",
             {{"ppt/slides/slide1.xml", bigSlide},
              {"ppt/slides/slide2.xml", bigSlide},
              {"ppt/slides/slide3.xml", bigSlide}});
    writeZip(folder() + "nobody.docx", {{"word/other.xml", "<a/>"}});
    // The XML stops with three elements still open; the text read up to there must not be returned
    // as a result.
    writeZip(folder() + "broken.docx", {{"word/document.xml", "<w:document " + Word + "><w:body><w:p>"}});
    // Each entity repeats the one before it ten times: a has 10 characters, b 100, and so on to f
    // with 1,000,000. The ten references in the text would expand to 10,000,000 characters from a
    // very small part.
    writeZip(
        folder() + "entities.docx",
        {{"word/document.xml",
          "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
          "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
          "<w:document "
              + Word + "><w:t>&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;</w:t></w:document>"}});
    write("plain.docx", "this is not an archive");
    QByteArray truncated;
    {
        // A ZIP archive keeps its directory at the end, so the first half of the file has lost it.
        // Only the cut copy is tried below.
        writeZip(folder() + "whole.docx", {{"word/document.xml", QByteArray(5000, 'x')}});
        QFile whole(folder() + "whole.docx");
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        truncated = whole.read(whole.size() / 2);
    }
    write("cut.docx", truncated);
    write("old.doc", "binary");

    for (const char *name : {"bomb.docx", "many.pptx", "nobody.docx", "broken.docx", "entities.docx", "plain.docx",
                             "cut.docx", "old.doc"}) {
        // ADD_FAILURE does not leave the loop, so one file that gives text does not keep the
        // others from being tried. An exception of another type is not caught here and fails the
        // test.
        try {
            const QString text = OfficeDocumentText(folder() + name);
            ADD_FAILURE() << name << " gave text of " << text.size() << " characters";
        } catch (const TuckloError &error) {
            EXPECT_FALSE(error.message().isEmpty()) << name;
        }
    }
}

} // namespace
