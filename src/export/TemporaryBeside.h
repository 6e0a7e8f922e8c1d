#pragma once

#include <QString>

// An empty temporary file in the folder of a target file, for writers that insist on
// writing to a path of their own. commit() puts it in the target's place (flushed,
// renamed, folder synced); until then the target is untouched, and the temporary file
// is removed when the object goes away uncommitted. The result gets the permissions of
// the file it replaces, or those of a new file.
class TemporaryBeside
{
public:
    // Throws TuckloError naming the target and the reason when the folder refuses it.
    explicit TemporaryBeside(const QString &target);
    ~TemporaryBeside();
    TemporaryBeside(const TemporaryBeside &) = delete;
    TemporaryBeside &operator=(const TemporaryBeside &) = delete;

    QString path() const { return m_path; }
    // Throws TuckloError; the temporary file is gone afterwards either way.
    void commit();

private:
    QString m_target;
    QString m_path;
    bool m_committed = false;
};
