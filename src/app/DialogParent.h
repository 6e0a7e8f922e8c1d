#pragma once

class QWidget;

// The window that message boxes and file dialogs belong to. The main window names itself
// as soon as it exists, so that what the program asks stays above it and carries its icon.
class DialogParent
{
public:
    virtual ~DialogParent() = default;

    // Null: the dialogs have no parent window.
    virtual void setParentWindow(QWidget *window) = 0;
};
