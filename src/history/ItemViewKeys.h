#pragma once

class QKeyEvent;

// The keys the item views answer themselves, beyond moving the focus.
enum class ItemViewKey {
    None,
    CopyItem,    // Enter, Ctrl+C: the item back on the clipboard in its own formats
    CopyCaption, // Ctrl+Shift+C: only the caption, as text
    OpenMenu,    // Shift+F10 (the Menu key arrives as a context menu event)
    Delete,      // Delete: "Delete Selected"
    EditNotes,   // F2: the Notes of the focused item, or its Group when that cell is focused
    EditGroup,   // Shift+F2
    ToggleFlag,  // Space on a Protected or Favorite cell
};

ItemViewKey ItemViewKeyOf(const QKeyEvent &event);
