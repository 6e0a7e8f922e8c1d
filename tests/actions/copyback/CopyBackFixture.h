#pragma once

#include "capture/CaptureFixture.h"

#include "capture/CaptureDispatcher.h"
#include "capture/CaptureSound.h"
#include "capture/FileCapture.h"
#include "capture/PictureCapture.h"
#include "actions/ItemCopyBack.h"
#include "platform/Clipboard.h"
#include "settings/SettingsKeys.h"
#include "store/ItemTable.h"
#include "support/TestPictures.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

class SilentSound final : public CaptureSound
{
public:
    void PlayCaptureSound(const QString &) override {}
};

// The capture over a clipboard the test chooses, joined to it as the main window joins
// them, with the copy back beside it. Items are put straight into the table.
template <typename ClipboardType>
class CopyBackFixture : public CaptureFixture
{
protected:
    CopyBackFixture()
    {
        QDir().mkpath(folders.unzipFolder);
        QDir().mkpath(folders.versionsFolder);
        settings.write(SettingKeys::FAQAdded, true);
        // Every kind of copy would be kept, so a copy back that is kept again shows.
        settings.write(SettingKeys::HTMLStore, 2);
        dispatcher.setRetryDelayMs(0);
        files.setCopyFromWithin([this] { return dispatcher.CopyFromWithin; });
        QObject::connect(&clipboard, &Clipboard::changed, &dispatcher, &CaptureDispatcher::HandleClipboardChange);
    }

    qint64 addItem(qint32 contentType, const QString &caption, const QString &content = QString())
    {
        ItemRecord record;
        record.caption = caption;
        record.theContent = content.isNull() ? caption : content;
        record.contentType = contentType;
        return table.append(record);
    }

    // A stored file in the data folder, and its item.
    qint64 addStoredFile(const QString &name, const QByteArray &bytes, qint32 contentType = ctFile)
    {
        TestEnvironment::writeFile(folders.dataFolder + name, bytes);
        return addItem(contentType, name, folders.dataFolder + name);
    }

    static QByteArray pngBytes(QRgb colour = qRgb(200, 30, 40)) { return TestPictures::makePng(QSize(5, 4), colour); }

    ClipboardType clipboard;
    SilentSound sound;
    PictureCapture pictures{context, recorder};
    FileCapture files{context, recorder};
    CaptureDispatcher dispatcher{context, CaptureDispatcher::Parts{clipboard, recorder, pictures, files, sound}};
    ItemCopyBack copyBack{ItemCopyBack::Context{table, settings, folders, clipboard, dispatcher, prompter, sources}};
};
