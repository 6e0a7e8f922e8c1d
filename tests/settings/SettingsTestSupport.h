#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

// Readable failure output for Qt text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &lines, std::ostream *out)
{
    *out << '{';
    for (const QString &line : lines)
        *out << " \"" << line.toStdString() << '"';
    *out << " }";
}

// A private temporary folder per test; folder() ends with "/".
class TemporaryFolderTest : public ::testing::Test
{
protected:
    QString folder() const { return m_dir.path() + u'/'; }
    QString makeFolder(const QString &relative) const
    {
        QDir().mkpath(folder() + relative);
        return folder() + relative;
    }

private:
    QTemporaryDir m_dir;
};
