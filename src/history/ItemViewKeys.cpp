/*
 * Turns a key press into one of the commands the item views answer. The tests run from the most
 * modified chord to the plain key, and the first match wins.
 */
#include "ItemViewKeys.h"

#include <QKeyEvent>
#include <QKeySequence>

ItemViewKey ItemViewKeyOf(const QKeyEvent &event)
{
    // The keypad's modifier says nothing about the key itself.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_C)
        return ItemViewKey::CopyCaption;
    // Matches the platform's own copy shortcuts, so this stands before the modifier tests, which
    // would answer None for Ctrl+C.
    if (event.matches(QKeySequence::Copy))
        return ItemViewKey::CopyItem;
    if (modifiers == Qt::ShiftModifier) {
        if (key == Qt::Key_F10)
            return ItemViewKey::OpenMenu;
        if (key == Qt::Key_F2)
            return ItemViewKey::EditGroup;
        // Shift+Delete ends here, not as Delete.
        return ItemViewKey::None;
    }
    if (modifiers != Qt::NoModifier)
        return ItemViewKey::None;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ItemViewKey::CopyItem;
    case Qt::Key_Delete:
        return ItemViewKey::Delete;
    case Qt::Key_F2:
        return ItemViewKey::EditNotes;
    case Qt::Key_Space:
        return ItemViewKey::ToggleFlag;
    default:
        return ItemViewKey::None;
    }
}
