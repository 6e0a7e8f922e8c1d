#pragma once

#include <QStringView>

// What an RTF control word does to the reader.
enum class RtfAction {
    Ignore,
    // destinations
    SkipGroup, // a destination whose content is never shown
    FontTable,
    ColourTable,
    NoText,   // a destination whose own text is not shown but whose result group is
    ShowText, // the shown result of an object, shape or field
    // document
    AnsiCodePage,
    CharacterSetAnsi,
    CharacterSetMac,
    CharacterSetPc,
    CharacterSetPca,
    DefaultFont,
    // font and colour tables
    FontCharset,
    FontCodePage,
    Red,
    Green,
    Blue,
    // characters
    Character, // the keyword's character
    Paragraph,
    LineBreak,
    Unicode,
    UnicodeSkip,
    Binary,
    // character formatting
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Hidden,
    FontSize,
    Colour,
    Font,
    // paragraph formatting
    ParagraphDefaults,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
};

struct RtfKeyword
{
    RtfAction action = RtfAction::Ignore;
    char16_t character = 0;
};

// The meaning of a control word; Ignore for words the reader does not know.
RtfKeyword findRtfKeyword(QStringView word);
