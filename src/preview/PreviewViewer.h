#pragma once

#include <QString>

class QWidget;

// One way of showing a preview. The pane keeps one viewer per kind and shows the widget
// of the viewer it chose; several viewers may show into the same widget (the zip listing
// and the office text are text, rich text is a page).
class PreviewViewer
{
public:
    virtual ~PreviewViewer() = default;

    // The widget this viewer shows in; nullptr for a viewer that cannot be made (the web
    // page viewer of a program without a web engine).
    virtual QWidget *widget() const = 0;
    // Lets go of what is shown: the preview is being replaced.
    virtual void clear() = 0;
};

// A viewer of one kind of file. Reading the file may take a long step; the viewer comes
// to the front once what it read is shown, or hands a message to the text viewer when
// the file cannot be shown.
class FileViewer : public PreviewViewer
{
public:
    virtual void showFile(const QString &path) = 0;
};
