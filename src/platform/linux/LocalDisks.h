#pragma once

#include <QByteArray>
#include <QList>

// Which mounted file systems count as the machine's own disks.
namespace LocalDisks {

// The mount points, from the text of /proc/self/mounts, of file systems that are no local
// disk: network file systems, and removable media (mounted below /media/ or /run/media/,
// or from a block device the kernel marks removable, as isRemovableDevice tells).
QList<QByteArray> nonLocalMountPoints(const QByteArray &mountsText,
                                      bool (*isRemovableDevice)(const QByteArray &device));

// True when /sys marks the disk of the block device ("/dev/sdb1") as removable.
bool isRemovableBlockDevice(const QByteArray &device);

// nonLocalMountPoints of this machine.
QList<QByteArray> nonLocalMountPoints();

} // namespace LocalDisks
