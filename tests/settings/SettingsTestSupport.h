#pragma once

#include "support/QtPrinting.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
