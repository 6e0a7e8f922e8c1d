/*
 * Drives the main window like a user and judges the result from screenshots, since the drawn views
 * cannot be queried from outside. mixedHistory() pairs each way of making an item with a test for
 * its preview, and the fixture starts the program, takes the pictures and sends mouse and keys to
 * positions from WindowLayout. The pixel helpers turn a region into simple facts: colours present,
 * dark text on light, indents, rows. Where a state can be read through tucklo-cli, the clipboard
 * or the number of windows, the tests ask there instead. Window size and origin are read once at
 * set-up, so the window has to stay where it opened.
 */
#include "RunningProgram.h"

#include "WindowLayout.h"

#include "store/ItemRecord.h"
#include "support/TestPictures.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {
// A regular expression for xdotool; the anchors keep the program's other windows from matching.
const QString mainWindowTitle = QStringLiteral("^Tucklo 2\\.4\\.0$");
const QString xdotool = QStringLiteral("xdotool");

// Weighted brightness from 0 to 255, as the weights add up to 1000. Pure blue gives 29 and pure
// yellow 225, so colours of equal strength can differ widely here.
int lightness(QRgb pixel)
{
    return (qRed(pixel) * 299 + qGreen(pixel) * 587 + qBlue(pixel) * 114) / 1000;
}

// ---- What a region of a screenshot shows -------------------------------------------

// Pixels whose own colour stands out: one channel pair well above the third.
enum class Hue { Blue, Yellow, Red, Green };

// The margin of 100 leaves out greys and pale tints. Pure blue scores 255, while a grey of
// 128,128,128 scores 0 for all four hues.
bool hasHue(QRgb pixel, Hue hue)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    switch (hue) {
    case Hue::Blue:
        return b - std::max(r, g) > 100;
    case Hue::Yellow:
        return std::min(r, g) - b > 100;
    case Hue::Red:
        return r - std::max(g, b) > 100;
    case Hue::Green:
        return g - std::max(r, b) > 100;
    }
    return false;
}

// Reads the scan lines as 32-bit pixels, so the image must be in such a format; screenshot()
// converts to RGB32 for this.
int countPixels(const QImage &image, const std::function<bool(QRgb)> &test)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += test(line[x]) ? 1 : 0;
    }
    return count;
}

// Pixels that stand out from the region's most common colour: text, lines, icons.
int inkPixels(const QImage &image)
{
    // The background is found by counting, not assumed, so the same test works for dark text on
    // white and for light text on a selected row.
    std::map<QRgb, int> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++colours[image.pixel(x, y)];
    }
    // An empty region has no most common colour to look up.
    if (colours.empty())
        return 0;
    const QRgb background =
        std::max_element(colours.begin(), colours.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
    return countPixels(image, [&](QRgb pixel) { return std::abs(lightness(pixel) - lightness(background)) > 80; });
}

// Dark text on a light page, as every text viewer of the preview shows it.
bool showsTextPage(const QImage &preview)
{
    // Asks for more than 40 dark pixels and for light over more than half of the area: a 300 by
    // 200 pane has 60000 pixels and needs over 30000 light ones. A blank page fails the first
    // part, a dark picture the second.
    const int area = preview.width() * preview.height();
    const int dark = countPixels(preview, [](QRgb pixel) { return lightness(pixel) < 100; });
    const int light = countPixels(preview, [](QRgb pixel) { return lightness(pixel) > 200; });
    return dark > 40 && light > area / 2;
}

// Where each line of dark text begins, from the top.
std::vector<int> lineIndents(const QImage &preview)
{
    // Pixel rows with something dark in them that follow each other form one line of text, and a
    // row without any ends it. The leftmost dark pixel of the whole run is kept, because letters
    // begin at different columns: rows starting at 12, 10 and 11 give the single indent 10.
    std::vector<int> indents;
    int lineStart = -1;
    for (int y = 0; y <= preview.height(); ++y) {
        int left = -1;
        // Stops at the first dark pixel. The height is tested here too, since the outer loop makes
        // one pass below the last pixel row.
        for (int x = 0; y < preview.height() && x < preview.width() && left < 0; ++x) {
            if (lightness(preview.pixel(x, y)) < 100)
                left = x;
        }
        if (left >= 0) {
            if (lineStart < 0)
                indents.push_back(left);
            else
                indents.back() = std::min(indents.back(), left);
            lineStart = lineStart < 0 ? y : lineStart;
        } else {
            lineStart = -1;
        }
    }
    return indents;
}

// Sorted indents count as one while neighbours lie at most 8 pixels apart, which evens out the
// shapes of first letters. Indents 10, 12, 30, 31 and 50 give 3.
int distinctIndents(const QImage &preview)
{
    std::vector<int> indents = lineIndents(preview);
    std::sort(indents.begin(), indents.end());
    int distinct = 0;
    for (size_t i = 0; i < indents.size(); ++i)
        distinct += (i == 0 || indents[i] - indents[i - 1] > 8) ? 1 : 0;
    return distinct;
}

struct Look
{
    // Ends up in the failure message, so it is worded to follow "the preview does not show".
    const char *description;
    std::function<bool(const QImage &)> seenIn;
};

Look picture(Hue first, Hue second)
{
    // Both hues must cover more than a fortieth of the pane, which is over 3000 pixels of a 400 by
    // 300 one. The hues are captured by value because the function outlives this call.
    return {"the picture's own two colours", [first, second](const QImage &preview) {
                const int area = preview.width() * preview.height();
                return countPixels(preview, [first](QRgb p) { return hasHue(p, first); }) > area / 40
                    && countPixels(preview, [second](QRgb p) { return hasHue(p, second); }) > area / 40;
            }};
}

const Look textPage{"dark text on a light page", showsTextPage};
// The seeded folder holds docs, and docs holds images, which gives a tree enough levels for three
// indents.
const Look folderTree{"a tree: text lines at several indents",
                      [](const QImage &preview) { return showsTextPage(preview) && distinctIndents(preview) >= 3; }};
// The seeded archive has an entry inside a subfolder, yet all lines must start at one indent; this
// is what sets a listing apart from a tree.
const Look listing{"a listing: text lines at one indent",
                   [](const QImage &preview) { return showsTextPage(preview) && distinctIndents(preview) == 1; }};
// A link shows its address as a link, or the site (an error page when offline).
const Look linkOrPage{"a link or a page", [](const QImage &preview) {
                          // A few blue pixels are enough, as an address is a single short line of
                          // text.
                          return countPixels(preview, [](QRgb p) { return hasHue(p, Hue::Blue); }) > 20
                              || showsTextPage(preview);
                      }};

// ---- The history a user makes -------------------------------------------------------

QByteArray png(const QImage &image)
{
    return TestPictures::encoded(image);
}

// The end point lies on the far edge along one axis, 240,0 or 0,160, so the blend runs straight
// across. The middle mixes to grey or a dull tone, which is why picture() asks for a small share
// of each colour.
QImage gradient(Qt::Orientation orientation, const QColor &from, const QColor &to)
{
    QImage image(240, 160, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, orientation == Qt::Horizontal ? image.width() : 0,
                         orientation == Qt::Vertical ? image.height() : 0);
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    painter.fillRect(image.rect(), fill);
    return image;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // The parent folders are made first, so a caller can name a nested file directly.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Closed when the function returns, so the content is complete before the program is told to
    // add the file.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A ZIP archive as an archiver writes it: entries are (name, text).
void writeZip(const RunningProgram &program, const QString &path, const QList<std::pair<QString, QString>> &entries)
{
    // The path and texts travel as arguments, which spares any quoting inside the script. The
    // script finds the path in argv[1], names from argv[2] and texts from argv[3] in steps of two:
    // for the bundle, "first.txt" is argv[2] and "one" is argv[3].
    QStringList arguments{QStringLiteral("-c"),
                          QStringLiteral("import sys, zipfile\n"
                                         "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                         "    for name, text in zip(sys.argv[2::2], sys.argv[3::2]):\n"
                                         "        z.writestr(name, text)\n"),
                          path};
    for (const auto &[name, text] : entries)
        arguments << name << text;
    int exitCode = -1;
    program.run(QStringLiteral("/usr/bin/python3"), arguments, &exitCode);
    ASSERT_EQ(exitCode, 0) << "python3 could not write " << path.toStdString();
}

// One kind of item: how the user makes it and how its preview looks.
struct SeededItem
{
    // Used in the screenshot's file name and in failure messages, as in "cards-zip.png".
    const char *name;
    // Must lead to exactly one new item, because seedMixedHistory waits for the list to grow by
    // one.
    std::function<void(RunningProgram &, const QString &files)> make;
    Look look;
};

void addFile(RunningProgram &program, const QString &path)
{
    program.cli({QStringLiteral("add"), QStringLiteral("--file"), path});
}

// In card order, newest first: the history is made from the last entry up.
const std::vector<SeededItem> &mixedHistory()
{
    // Built once, on the first call. The card test walks this list and the cards side by side, so
    // a new entry belongs at the position its card will have.
    static const std::vector<SeededItem> items{
        {"picture-file",
         [](RunningProgram &p, const QString &files) {
             // The two pictures use different colour pairs, so one cannot pass for the other.
             writeFile(files + QStringLiteral("/sunset.png"), png(gradient(Qt::Horizontal, Qt::blue, Qt::yellow)));
             addFile(p, files + QStringLiteral("/sunset.png"));
         },
         picture(Hue::Blue, Hue::Yellow)},
        {"folder",
         [](RunningProgram &p, const QString &files) {
             const QString folder = files + QStringLiteral("/Project");
             writeFile(folder + QStringLiteral("/docs/manual.txt"), "How to use it");
             writeFile(folder + QStringLiteral("/docs/images/logo.txt"), "logo");
             writeFile(folder + QStringLiteral("/readme.txt"), "Read me first");
             addFile(p, folder);
         },
         folderTree},
        {"html",
         [](RunningProgram &p, const QString &) {
             // The search test relies on "report" standing in this item alone; another entry with
             // that word would break its count.
             p.copyWithXclip(QStringLiteral("text/html"),
                             "<meta charset=\"utf-8\"><h2>Quarterly report</h2><p>Sales rose by <b>twelve</b> percent "
                             "in the north and fell in the south.</p><ul><li>North</li><li>South</li></ul>");
         },
         textPage},
        {"zip",
         [](RunningProgram &p, const QString &files) {
             // One name has a folder in it, so the preview has to cope with paths inside the
             // archive.
             writeZip(p, files + QStringLiteral("/bundle.zip"),
                      {{QStringLiteral("first.txt"), QStringLiteral("one")},
                       {QStringLiteral("inner/second.txt"), QStringLiteral("two")},
                       {QStringLiteral("third.csv"), QStringLiteral("a,b")}});
             addFile(p, files + QStringLiteral("/bundle.zip"));
         },
         listing},
        {"screen-picture",
         [](RunningProgram &p, const QString &) {
             p.copyWithXclip(QStringLiteral("image/png"), png(gradient(Qt::Vertical, Qt::red, Qt::green)));
         },
         picture(Hue::Red, Hue::Green)},
        {"rtf",
         [](RunningProgram &p, const QString &) {
             // A word processor offers rich text with plain text beside it.
             p.offer({{QStringLiteral("text/rtf"),
                       "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs28 Meeting \\b minutes\\b0\\par "
                       "Agreed to ship on Friday.\\par Next meeting in two weeks.\\par}"},
                      {QStringLiteral("text/plain"),
                       "Meeting minutes\nAgreed to ship on Friday.\nNext meeting in two weeks."}});
         },
         textPage},
        {"docx",
         [](RunningProgram &p, const QString &files) {
             const QString body = QStringLiteral(
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                 "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                 "<w:p><w:r><w:t>Dear reader,</w:t></w:r></w:p>"
                 "<w:p><w:r><w:t>this letter was written as a word processor document.</w:t></w:r></w:p>"
                 "</w:body></w:document>");
             // A word processor document is itself a ZIP archive; here it has just the list of
             // content types and the body with two paragraphs.
             writeZip(
                 p, files + QStringLiteral("/letter.docx"),
                 {{QStringLiteral("[Content_Types].xml"),
                   QStringLiteral("<?xml version=\"1.0\"?><Types "
                                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                  "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                                  "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>")},
                  {QStringLiteral("word/document.xml"), body}});
             addFile(p, files + QStringLiteral("/letter.docx"));
         },
         textPage},
        {"text-file",
         [](RunningProgram &p, const QString &files) {
             writeFile(files + QStringLiteral("/notes.txt"), "Notes from the call\nCall the printer on Monday.\n");
             addFile(p, files + QStringLiteral("/notes.txt"));
         },
         textPage},
        {"e-mail",
         [](RunningProgram &p, const QString &) {
             p.cli({QStringLiteral("add"), QStringLiteral("someone@example.org")});
         },
         linkOrPage},
        {"script-text",
         [](RunningProgram &p, const QString &) {
             p.cli({QStringLiteral("add"), QStringLiteral("Shopping list\nbread\nmilk\napples")});
         },
         textPage},
        {"plain-text",
         [](RunningProgram &p, const QString &) {
             p.copyWithXclip(QStringLiteral("text/plain"), "Hello from the terminal\nsecond line of the copy");
         },
         textPage},
        {"link",
         [](RunningProgram &p, const QString &) {
             p.cli({QStringLiteral("add"), QStringLiteral("https://www.example.org/")});
         },
         linkOrPage},
    };
    return items;
}

// An unknown caption or a missing flag also reads as false, so a test that expects false should
// know the item exists.
bool flagOf(const QJsonArray &items, const QString &caption, const char *flag)
{
    for (const QJsonValue &item : items) {
        const QJsonObject object = item.toObject();
        if (object.value(QStringLiteral("Caption")).toString() == caption)
            return object.value(QLatin1String(flag)).toBool();
    }
    return false;
}

// ---- The program with that history, driven as a user would -------------------------

class ViewJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With the variable set, the pictures outlive the test in that folder; otherwise they go
        // into the temporary home and vanish with it.
        const QString shots = qEnvironmentVariable("TUCKLO_JOURNEY_SHOTS");
        m_shots = shots.isEmpty() ? program.home() + QStringLiteral("/shots") : shots;
        QDir().mkpath(m_shots);

        QDir().mkpath(program.settingsFolder()); // no help item: the history is what the test makes
        program.setSetting(QStringLiteral("General"), QStringLiteral("FAQAdded"), QStringLiteral("1"));
        program.setSetting(QStringLiteral("General Settings"), QStringLiteral("StartWizard"), QStringLiteral("0"));
        program.start();
        m_window = program.waitForWindow(mainWindowTitle);
        ASSERT_FALSE(m_window.isEmpty());
        // Click positions and picture regions are computed from this size and from the origin
        // below it.
        m_size = WindowLayout::windowSize(program, m_window);
        m_windowOrigin = windowOrigin();
    }

    void TearDown() override
    {
        // Ends the program by signal after each test of this fixture, and a clean exit is part of
        // what is tested.
        program.terminate();
        EXPECT_EQ(program.waitForExit(), 0);
    }

    void seedMixedHistory()
    {
        const QString files = program.home() + QStringLiteral("/files");
        const std::vector<SeededItem> &history = mixedHistory();
        // Goes backwards so that the first entry of the list is made last and becomes the newest
        // card.
        for (auto item = history.rbegin(); item != history.rend(); ++item) {
            // The wait for one item more than before keeps the order fixed, and stops the next
            // copy from replacing the clipboard before the program has kept this one.
            const int before = program.items().size();
            item->make(program, files);
            ASSERT_EQ(
                program.waitForItems([before](const QJsonArray &list) { return list.size() == before + 1; }).size(),
                before + 1)
                << "no item was kept for " << item->name;
        }
    }

    // Takes "X=100" and "Y=50" from the tool's output and passes over the lines for size, screen
    // and window id. A coordinate that is not found stays 0.
    QPoint windowOrigin() const
    {
        const QString geometry = QString::fromUtf8(
            program.run(xdotool, {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), mainWindow()}));
        QPoint origin;
        for (const QString &line : geometry.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("X=")))
                origin.setX(line.mid(2).toInt());
            else if (line.startsWith(QLatin1String("Y=")))
                origin.setY(line.mid(2).toInt());
        }
        return origin;
    }

    // The whole screen as the user sees it, kept as "<journey>-<step>.png".
    QImage screenshot(const QString &name) const
    {
        const QString path = m_shots + QLatin1Char('/') + name + QStringLiteral(".png");
        // Captures the root window, so menus and message boxes are in the picture as well. A
        // repeated name overwrites the earlier file.
        program.run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    // Part of a screenshot given in the main window's coordinates.
    QImage part(const QImage &shot, const QRect &inWindow) const
    {
        // Screenshots cover the screen, so the region is shifted by the window's place: with the
        // window at 100,50 the point 10,20 is read at 110,70.
        return shot.copy(inWindow.translated(m_windowOrigin));
    }

    // Takes screenshots until the condition holds on one; the last one stays saved. A
    // screenshot holds the X server for a moment, so the program gets time between them.
    bool waitForShot(const QString &name, const std::function<bool(const QImage &)> &condition,
                     int timeoutMs = 20000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            // The pause before the first picture gives the program time to draw what the last
            // input caused.
            QThread::msleep(400);
            if (condition(screenshot(name)))
                return true;
            // Looked at only after a failed picture, so at least one is taken and judged whatever
            // the timeout.
            if (deadline.hasExpired())
                return false;
            QThread::msleep(600);
        }
    }

    // The main window's X window now: the first web preview makes the program create the
    // window anew, under a new id.
    QString mainWindow() const { return program.waitForWindow(mainWindowTitle, 5000); }

    void click(const QPoint &inWindow, int button = 1) const
    {
        // The id is looked up again for each click, since the one from the start may no longer
        // exist.
        program.run(xdotool,
                    {QStringLiteral("mousemove"), QStringLiteral("--window"), mainWindow(),
                     QString::number(inWindow.x()), QString::number(inWindow.y()), QStringLiteral("click"),
                     QString::number(button)});
    }

    // The keys go to the main window as it is now (see mainWindow).
    void key(const QString &keys) const
    {
        program.run(xdotool, {QStringLiteral("windowfocus"), mainWindow()});
        program.run(xdotool, {QStringLiteral("key"), keys});
    }

    void type(const QString &text) const
    {
        // Names no window, so the text goes to whatever has the focus; a click into the field has
        // to come first.
        program.run(xdotool, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
    }

    void clickEntry(const char *entryName) const
    {
        // A null point means the layout has no place for this entry, and clicking there would hit
        // the window's corner.
        const QPoint entry = WindowLayout::entryCentre(QLatin1String(entryName), m_size);
        ASSERT_FALSE(entry.isNull()) << entryName;
        click(entry);
    }

    // The windows of the program shown now, its menus included.
    int shownWindows() const
    {
        // Tests compare this number before and after an action, so they don't depend on how many
        // windows the program has in the first place. The cast is needed because process() is not
        // const.
        const QString output = QString::fromUtf8(
            program.run(xdotool,
                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                         QString::number(const_cast<RunningProgram &>(program).process().processId())}));
        return int(output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    }

    RunningProgram program;
    QString m_shots;
    // The id from the start, used to measure the window; later input goes through mainWindow().
    QString m_window;
    QSize m_size;
    QPoint m_windowOrigin;
};

TEST_F(ViewJourney, TheCardViewPreviewsEveryKindOfItem)
{
    seedMixedHistory();
    // An invalid rectangle would make each preview an empty picture, so the test stops here.
    const QRect preview = WindowLayout::previewRect(m_size);
    ASSERT_TRUE(preview.isValid());

    // The newest card is focused after the last capture; a click puts the keyboard there.
    const QPoint firstCard = WindowLayout::firstCardPoint(m_size);
    click(firstCard);
    QImage shown;
    const std::vector<SeededItem> &history = mixedHistory();
    for (size_t step = 0; step < history.size(); ++step) {
        // Each Down moves one card on, which ties the step to the entry in mixedHistory().
        const SeededItem &item = history[step];
        if (step > 0)
            key(QStringLiteral("Down"));
        // The rich text, the document and the text file come one after another and all have to
        // look like a text page. Asking for a changed picture keeps the preview of the last card
        // from passing as that of the next. At the first step this is a null image, which differs
        // from any real one.
        const QImage before = shown;
        const bool seen =
            waitForShot(QStringLiteral("cards-%1").arg(QLatin1String(item.name)), [&](const QImage &shot) {
                shown = part(shot, preview);
                return shown != before && item.look.seenIn(shown);
            });
        // Does not end the test, so the remaining kinds are still tried after a failure.
        EXPECT_TRUE(seen) << item.name << ": the preview does not show " << item.look.description << " in the "
                          << preview.width() << "x" << preview.height() << " pane at " << preview.x() << ","
                          << preview.y() << " of the window at " << m_windowOrigin.x() << "," << m_windowOrigin.y();
    }
}

// The rows of the table view as a screenshot shows them, read in the caption column.
class TableRows
{
public:
    // The count is the highest number of rows looked at; cells below the last real row are blank
    // and are not counted.
    TableRows(const QSize &windowSize, int count)
    {
        for (int row = 0; row < count; ++row)
            m_cells.push_back(WindowLayout::tableCellRect(row, colCaption, windowSize));
    }

    // Rows with text that are not drawn in the group band: the item rows, and the focused
    // group row, drawn selected.
    int textRows(const QImage &shot, const QPoint &origin) const
    {
        int rows = 0;
        for (int row = 0; row < int(m_cells.size()); ++row) {
            const QImage cell = shot.copy(m_cells[row].translated(origin));
            // Six pixels of ink are enough for a very short caption. A selected row counts as text
            // because its own colour is taken as the background.
            rows += inkPixels(cell) >= 6 && !isBand(cell) ? 1 : 0;
        }
        return rows;
    }

    // Rows drawn in the band colour of a group row, in the order shown.
    std::vector<int> groupRows(const QImage &shot, const QPoint &origin) const
    {
        std::vector<int> rows;
        for (int row = 0; row < int(m_cells.size()); ++row) {
            if (isBand(shot.copy(m_cells[row].translated(origin))))
                rows.push_back(row);
        }
        return rows;
    }

private:
    static bool isBand(const QImage &cell)
    {
        static const QRgb band = qRgb(0xe3, 0xe9, 0xf2);
        // The whole 32-bit value is compared: qRgb() sets full alpha, as RGB32 screenshots do.
        // More than half of the cell must match, which leaves room for the caption: a cell of 200
        // by 20 needs over 2000 such pixels.
        return countPixels(cell, [](QRgb p) { return p == band; }) > cell.width() * cell.height() / 2;
    }

    std::vector<QRect> m_cells;
};

TEST_F(ViewJourney, TheResearchViewSearchesAndGroupsByApplication)
{
    seedMixedHistory();
    const int itemCount = int(mixedHistory().size());
    // Four spare rows leave room for group rows: with 12 items, 16 rows are read, enough for four
    // applications once the groups are expanded.
    const TableRows rows(m_size, itemCount + 4);

    clickEntry("dxNavBar1Research");
    EXPECT_TRUE(waitForShot(QStringLiteral("research-table"), [&](const QImage &shot) {
        return rows.textRows(shot, m_windowOrigin) == itemCount;
    })) << "the table does not show one row per item";

    // A search narrows the rows once the typing pauses; clearing it brings them back.
    click(WindowLayout::searchBoxCentre(m_size));
    // The click before this put the focus into the search box, which type() depends on.
    type(QStringLiteral("report"));
    EXPECT_TRUE(waitForShot(QStringLiteral("research-search"), [&](const QImage &shot) {
        return rows.textRows(shot, m_windowOrigin) == 1;
    })) << "searching for \"report\" should leave the HTML item alone";
    key(QStringLiteral("ctrl+a"));
    key(QStringLiteral("BackSpace"));
    EXPECT_TRUE(waitForShot(QStringLiteral("research-search-cleared"),
                            [&](const QImage &shot) { return rows.textRows(shot, m_windowOrigin) == itemCount; }));

    // "Group by:" Application Name: one collapsed group row per application.
    const std::set<QString> applications = [&] {
        std::set<QString> names;
        for (const QJsonValue &item : program.items())
            names.insert(item.toObject().value(QStringLiteral("ApplicationName")).toString());
        return names;
    }();
    // Two names are needed for a second group row. The checks below read groups.front(), and the
    // size comparison before it protects that read only if at least one band is expected.
    ASSERT_GE(applications.size(), 2u) << "the copies come from xclip and from a word processor";
    click(WindowLayout::groupChoiceCentre(m_size));
    QThread::msleep(400); // the choice list opens
    // "(none)", "Protected", "Caption", "Copied From", then "Application Name".
    for (int step = 0; step < 4; ++step)
        program.run(xdotool, {QStringLiteral("key"), QStringLiteral("Down")});
    // These keys are sent without key(), which would first give the main window the focus while
    // the list is open.
    program.run(xdotool, {QStringLiteral("key"), QStringLiteral("Return")});
    // The first group row is focused and drawn selected; the others show the band.
    EXPECT_TRUE(waitForShot(QStringLiteral("research-grouped"),
                            [&](const QImage &shot) {
                                // With three applications, row 0 is the selected group and counts
                                // as the one text row, while rows 1 and 2 show the band. The first
                                // band must therefore be at row 1.
                                const std::vector<int> groups = rows.groupRows(shot, m_windowOrigin);
                                return rows.textRows(shot, m_windowOrigin) == 1
                                    && int(groups.size()) == int(applications.size()) - 1 && groups.front() == 1;
                            }))
        << "expected " << applications.size() << " collapsed group rows";

    click(WindowLayout::expandAllCentre(m_size));
    EXPECT_TRUE(waitForShot(QStringLiteral("research-expanded"), [&](const QImage &shot) {
        // The selected group row still counts as text, so 12 items give 13 text rows, and the
        // number of bands stays the same. The first band has moved below row 1 because the first
        // group's items now stand above it.
        const std::vector<int> groups = rows.groupRows(shot, m_windowOrigin);
        return rows.textRows(shot, m_windowOrigin) == itemCount + 1
            && int(groups.size()) == int(applications.size()) - 1 && groups.front() > 1;
    })) << "after Expand All every item stands under its group";
}

TEST_F(ViewJourney, FlagsAreSetFromTheItemMenuAndByClicksOnTheirCellsInTheTable)
{
    // One item comes from the clipboard and two from the command line, so the flags are tried on
    // both kinds.
    program.copyWithXclip(QStringLiteral("text/plain"), "first copy");
    program.cli({QStringLiteral("add"), QStringLiteral("second copy")});
    program.cli({QStringLiteral("add"), QStringLiteral("third copy")});
    ASSERT_EQ(program.waitForItems([](const QJsonArray &list) { return list.size() == 3; }).size(), 3);
    clickEntry("dxNavBar1Research");
    ASSERT_TRUE(waitForShot(QStringLiteral("flags-table"), [&](const QImage &shot) {
        // Three rows with text show that the table is drawn before any cell is clicked.
        return TableRows(m_size, 3).textRows(shot, m_windowOrigin) == 3;
    }));

    // Rows stand in the order the items were kept.
    struct Step
    {
        const char *name;
        // Counted from the top, with 0 as the oldest item: "first copy" is row 0 and "second copy"
        // row 1.
        int row;
        int column; // a cell clicked, or -1 for "Protect" from the item menu
        const char *caption;
        const char *flag;
        bool expected;
    };
    const Step steps[] = {
        {"protect-cell", 1, colProtected, "second copy", "Protected", true},
        {"protect-menu", 0, -1, "first copy", "Protected", true},
    };
    for (const Step &step : steps) {
        // Adds the step's name to failures, which would otherwise look alike for all steps.
        SCOPED_TRACE(step.name);
        if (step.column >= 0) {
            // The first click focuses the row; the flag follows the click on its cell.
            click(WindowLayout::tableCellCentre(step.row, step.column, m_size));
        } else {
            // Button 3 opens the item menu on the row under the pointer.
            click(WindowLayout::tableCellCentre(step.row, colCaption, m_size), 3);
            // From the bottom of the menu: "Unfavorite", "Favorite", "Unprotect", "Protect".
            for (int up = 0; up < 4; ++up) {
                // The menu starts without a chosen entry, so the first Up picks the bottom one and
                // the fourth reaches "Protect". The pause lets the menu take in one key before the
                // next.
                QThread::msleep(200);
                program.run(xdotool, {QStringLiteral("key"), QStringLiteral("Up")});
            }
            screenshot(QStringLiteral("flags-%1-menu").arg(QLatin1String(step.name)));
            program.run(xdotool, {QStringLiteral("key"), QStringLiteral("Return")});
        }
        // The flag is read through tucklo-cli, so the step passes once the item itself has
        // changed, not merely its picture.
        const QJsonArray items = program.waitForItems([&](const QJsonArray &list) {
            return flagOf(list, QLatin1String(step.caption), step.flag) == step.expected;
        });
        EXPECT_EQ(flagOf(items, QLatin1String(step.caption), step.flag), step.expected);
        screenshot(QStringLiteral("flags-%1").arg(QLatin1String(step.name)));
    }
    // Each toggle changed its own item only.
    const QJsonArray items = program.items();
    // Looks for side effects: a click or key that hit a neighbouring cell, row or menu entry would
    // have set one of these.
    EXPECT_FALSE(flagOf(items, QStringLiteral("first copy"), "Favorite"));
    EXPECT_FALSE(flagOf(items, QStringLiteral("second copy"), "Favorite"));
    EXPECT_FALSE(flagOf(items, QStringLiteral("third copy"), "Protected"));
    EXPECT_FALSE(flagOf(items, QStringLiteral("third copy"), "Favorite"));
}

TEST_F(ViewJourney, TheApplicationButtonOpensTheMainMenu)
{
    // The baseline for the checks below, where the open menu counts as one window more.
    const int windows = shownWindows();
    ASSERT_GE(windows, 1);
    click(WindowLayout::applicationButtonCentre(m_size));
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return shownWindows() == windows + 1; }, 10000))
        << "no menu window appeared";
    screenshot(QStringLiteral("menu-open"));
    // Sent straight to the open menu, without moving the focus to the main window first.
    program.run(xdotool, {QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return shownWindows() == windows; }, 10000)) << "the menu stayed open";
    screenshot(QStringLiteral("menu-closed"));
}

TEST_F(ViewJourney, TheLogbookShowsTodaysItemsAndItsKeysCopyTheChosenOneBack)
{
    for (const char *text : {"first note", "second note", "third note"}) {
        program.cli({QStringLiteral("add"), QLatin1String(text)});
        QThread::msleep(50); // one after the other in the day
    }
    ASSERT_EQ(program.waitForCount(3).size(), 3);
    clickEntry("dxNavBar1Logbook");
    // The pause gives the view time to open before keys are sent to it.
    QThread::msleep(600);
    screenshot(QStringLiteral("logbook-today"));

    // The day has the focus: Down chooses today's first event, then the second; Enter copies it.
    key(QStringLiteral("Down"));
    // Two steps down from the day reach the second event, so a list in the wrong order or a lost
    // key would copy another note.
    key(QStringLiteral("Down"));
    key(QStringLiteral("Return"));
    // Read with xclip, so the text is what another program would receive on pasting.
    const auto clipboardText = [this] {
        return QString::fromUtf8(
            program.run(QStringLiteral("xclip"),
                        {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}));
    };
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return clipboardText() == QLatin1String("second note"); }, 10000))
        << "the clipboard holds " << clipboardText().toStdString();
    // Adding an item counts as its first use, and copying it back as the second.
    const QJsonArray items = program.waitForItems([](const QJsonArray &list) {
        return RunningProgram::itemWhere(list, QStringLiteral("Caption"), QStringLiteral("second note"))
                   .value(QStringLiteral("TimesUsed"))
                   .toInt()
            == 2;
    });
    // The first note was passed on the way down; its count of 1 shows that choosing an event does
    // not use it.
    EXPECT_EQ(RunningProgram::itemWhere(items, QStringLiteral("Caption"), QStringLiteral("first note"))
                  .value(QStringLiteral("TimesUsed"))
                  .toInt(),
              1);

    // The Menu key opens the chosen event's menu; Escape closes it.
    const int windows = shownWindows();
    key(QStringLiteral("Menu"));
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return shownWindows() == windows + 1; }, 10000))
        << "no event menu appeared";
    screenshot(QStringLiteral("logbook-menu"));
    key(QStringLiteral("Escape"));
    // Back at the earlier number, which shows that Escape closed the menu and left the main window
    // open.
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return shownWindows() == windows; }, 10000)) << "the menu stayed open";
}
} // namespace
