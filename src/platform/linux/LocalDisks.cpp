/*
 * Picks the mount points that are not on a local disk out of the kernel's mount table. The parser
 * takes the text and the device test as arguments, and the overload without arguments feeds it
 * /proc/self/mounts and the /sys lookup.
 */
#include "LocalDisks.h"

#include <QFile>
#include <QFileInfo>

namespace LocalDisks {

namespace {

// Compares the whole type name, so a FUSE file system outside the list counts as local.
bool isNetworkFileSystem(const QByteArray &type)
{
    static const QList<QByteArray> network{
        "nfs",      "nfs4",       "cifs",        "smb3",      "smbfs",           "ncpfs",       "afs",
        "ceph",     "glusterfs",  "9p",          "davfs",     "lustre",          "gfs2",        "ocfs2",
        "sshfs",    "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.gvfsd-fuse", "fuse.davfs2", "fuse.glusterfs",
        "fuse.ceph"};
    return network.contains(type);
}

// The fields of /proc/self/mounts write a blank, tab, newline and backslash as octal escapes.
QByteArray unescaped(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Needs three characters after the backslash: "My\040Disk" has octal 040, which is 32, and
        // becomes "My Disk". Anything that is not an octal number is copied unchanged.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return out;
}

} // namespace

QList<QByteArray> nonLocalMountPoints(const QByteArray &mountsText, bool (*isRemovableDevice)(const QByteArray &))
{
    QList<QByteArray> points;
    for (const QByteArray &line : mountsText.split('\n')) {
        // Split first and unescape afterwards, since a decoded blank inside a path would otherwise
        // cut the field in two.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Also skips the empty piece after the final newline.
        if (fields.size() < 3)
            continue;
        const QByteArray device = unescaped(fields[0]);
        const QByteArray point = unescaped(fields[1]);
        const QByteArray &type = fields[2];
        // The path is tested first, so the device lookup runs only for /dev/ sources mounted
        // elsewhere. A null isRemovableDevice leaves just the path test.
        const bool removable = point.startsWith("/media/") || point.startsWith("/run/media/")
            || (device.startsWith("/dev/") && isRemovableDevice && isRemovableDevice(device));
        if (isNetworkFileSystem(type) || removable)
            points.append(point);
    }
    return points;
}

bool isRemovableBlockDevice(const QByteArray &device)
{
    const QByteArray name = device.mid(device.lastIndexOf('/') + 1);
    // A partition's folder lies in its disk's, which holds the mark.
    const QString block =
        QFileInfo(QStringLiteral("/sys/class/block/") + QString::fromLocal8Bit(name)).canonicalFilePath();
    if (block.isEmpty())
        return false;
    // For sdb1 the partition's own folder has no mark and the parent, sdb, supplies it; for a
    // whole disk the first folder does. The first mark that opens decides.
    for (const QString &folder : {block, QFileInfo(block).path()}) {
        QFile mark(folder + QStringLiteral("/removable"));
        if (mark.open(QIODevice::ReadOnly))
            return mark.readAll().trimmed() == "1";
    }
    return false;
}

QList<QByteArray> nonLocalMountPoints()
{
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    // An unreadable table gives an empty list, the same answer as a machine with local disks only.
    if (!mounts.open(QIODevice::ReadOnly))
        return {};
    return nonLocalMountPoints(mounts.readAll(), &isRemovableBlockDevice);
}

} // namespace LocalDisks
