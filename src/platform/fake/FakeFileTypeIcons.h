#pragma once

#include "platform/FileTypeIcons.h"

#include <QColor>
#include <QHash>
#include <QStringList>

// File-type icons for tests: a solid square whose colour is derived from the extension
// (so different types give different icons), with a log of the questions asked.
class FakeFileTypeIcons final : public FileTypeIcons
{
public:
    QImage iconForFile(const QString &path, int size) override
    {
        fileQuestions.append(path);
        if (!filesHaveIcons)
            return {};
        return square(QColor(0x20, 0x80, 0x20), size);
    }

    QImage iconForExtension(const QString &extension, int size) override
    {
        extensionQuestions.append(extension);
        if (!typesHaveIcons)
            return {};
        return square(colourOf(extension), size);
    }

    static QColor colourOf(const QString &extension)
    {
        const size_t hash = qHash(extension);
        return QColor(int(hash & 0xff), int((hash >> 8) & 0xff), int((hash >> 16) & 0xff));
    }

    static QImage square(const QColor &colour, int size)
    {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }

    bool filesHaveIcons = true;
    bool typesHaveIcons = true;
    QStringList fileQuestions;
    QStringList extensionQuestions;
};
