#pragma once

#include <QString>
#include <QStringList>

// The desktop's choice of application per MIME type, read as the XDG MIME applications
// rules say: the [Default Applications] of the mimeapps.list files (desktop-specific
// lists first, the user's before the system's), then any installed application that
// declares the type ([Added Associations], mimeinfo.cache). The folders come from the
// XDG environment variables at the moment of the question.
class MimeApplications
{
public:
    // The .desktop file of the application that opens the type or one of its aliases;
    // empty when none is installed.
    QString defaultApplication(const QString &mimeType) const;

    // The .desktop file of an installed application by its desktop file id
    // ("org.example.Editor.desktop"); empty when none.
    QString findApplication(const QString &desktopId) const;

private:
    QStringList mimeappsLists() const;
    QStringList applicationFolders() const;
};
