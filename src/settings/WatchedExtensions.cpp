/*
 * Supplies the default file extensions and brings typed ones into the same form. The built-in
 * entries are already lower case with a leading dot, so they compare directly with what
 * normalised() returns.
 */
#include "WatchedExtensions.h"

namespace WatchedExtensions {

const QStringList &builtInList()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const QStringList list{
        QStringLiteral(".3ds"),  QStringLiteral(".asm"), QStringLiteral(".asp"),  QStringLiteral(".aspx"),
        QStringLiteral(".bas"),  QStringLiteral(".bmp"), QStringLiteral(".c"),    QStringLiteral(".cls"),
        QStringLiteral(".cpp"),  QStringLiteral(".css"), QStringLiteral(".dfm"),  QStringLiteral(".doc"),
        QStringLiteral(".docx"), QStringLiteral(".dwf"), QStringLiteral(".dwg"),  QStringLiteral(".dwt"),
        QStringLiteral(".dxf"),  QStringLiteral(".frm"), QStringLiteral(".gif"),  QStringLiteral(".htm"),
        QStringLiteral(".html"), QStringLiteral(".ini"), QStringLiteral(".jpeg"), QStringLiteral(".jpg"),
        QStringLiteral(".js"),   QStringLiteral(".jsp"), QStringLiteral(".pas"),  QStringLiteral(".php"),
        QStringLiteral(".pl"),   QStringLiteral(".png"), QStringLiteral(".ppt"),  QStringLiteral(".pptx"),
        QStringLiteral(".py"),   QStringLiteral(".rb"),  QStringLiteral(".shtm"), QStringLiteral(".shtml"),
        QStringLiteral(".txt"),  QStringLiteral(".wmf"), QStringLiteral(".xls"),  QStringLiteral(".xlsx"),
        QStringLiteral(".xml")};
    return list;
}

std::optional<QString> normalised(const QString &typed)
{
    QString extension = typed.trimmed().toLower();
    // " TXT " and ".txt" both end up as ".txt".
    if (!extension.startsWith(QLatin1Char('.')))
        extension.prepend(QLatin1Char('.'));
    // Empty input has become "." by now, so this one test covers both it and a lone dot.
    if (extension.size() < 2)
        return std::nullopt;
    // Other characters pass, further dots included: "tar.gz" gives ".tar.gz".
    for (const QChar character : extension) {
        if (character == QLatin1Char('/') || character == QLatin1Char('\\')
            || character.category() == QChar::Other_Control)
            return std::nullopt;
    }
    return extension;
}

} // namespace WatchedExtensions
