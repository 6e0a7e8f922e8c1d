#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <sys/mount.h>
#include <sys/resource.h>

// A folder whose disk the test can fill and free again: a small tmpfs mounted on a
// temporary folder when the process may mount (root), otherwise an ordinary folder with
// the process's file-size limit standing in for the full disk (writes past a few bytes
// then fail with EFBIG, as they fail with ENOSPC on a full disk).
class SmallFileSystem
{
public:
    explicit SmallFileSystem(const QString &parentFolder) : m_dir(parentFolder + QStringLiteral("/small-fs-XXXXXX"))
    {
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            "size=256k,mode=0700")
            == 0;
    }
    ~SmallFileSystem()
    {
        free();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    // Text of this many letters that no compression shrinks: what it makes on the disk needs
    // new pages, where a full disk may still let a file grow within its last one.
    static QString incompressibleText(int letters)
    {
        QRandomGenerator random(letters);
        QString text(letters, Qt::Uninitialized);
        for (QChar &letter : text)
            letter = QChar(u'a' + random.bounded(26));
        return text;
    }

    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    // How the disk is filled, for the test's log.
    const char *kind() const { return m_mounted ? "a full tmpfs" : "a file-size limit"; }

    // Leaves no byte free.
    bool fill()
    {
        if (!m_mounted) {
            std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &m_limit);
            rlimit tiny = m_limit;
            tiny.rlim_cur = 16;
            m_limited = ::setrlimit(RLIMIT_FSIZE, &tiny) == 0;
            return m_limited;
        }
        const int fd = ::open(QFile::encodeName(fillerPath()).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {}
        ::close(fd);
        return true;
    }

    // Remounts it read-only; false when it is no tmpfs of the test's own.
    bool makeReadOnly()
    {
        return m_mounted
            && ::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr)
            == 0;
    }

    void free()
    {
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_limit);
            m_limited = false;
        }
        QFile::remove(fillerPath());
    }

private:
    QString fillerPath() const { return path() + QStringLiteral("filler"); }

    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_limit{};
};
