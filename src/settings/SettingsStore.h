#pragma once

#include "settings/SettingsKeys.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// The program's one in-memory INI object. Sections keep the order in which they were
// first created and entries the order in which they were first written or loaded.
// Section names and keys are compared without regard to letter case, and every look-up
// is a hash probe. Writes change memory only; SaveSettings puts the store on disk.
//
// A write that would change the shape of the file is refused with a TuckloError: a section
// or key holding a line break or another control character, "=", "[" or "]" (or a key
// starting with ";", which would read back as a comment), and a value holding a line break.
class SettingsStore
{
public:
    // Why the entry cannot be written, or nothing when it can.
    static std::optional<QString> entryRefusal(const QString &section, const QString &key, const QString &value);

    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    qint32 readInteger(const QString &section, const QString &key, qint32 defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, qint32 value);
    void writeBool(const QString &section, const QString &key, bool value);

    // Typed access through the key table (SettingsKeys.h).
    bool read(const BoolSetting &setting) const;
    qint32 read(const IntegerSetting &setting) const;
    QString read(const StringSetting &setting) const;
    QStringList read(const ListSetting &setting) const;
    QStringList read(const TickedSetting &setting) const;
    qint32 read(const CallerIntegerSetting &setting, qint32 defaultValue) const;
    QString read(const CallerStringSetting &setting, const QString &defaultValue) const;
    QStringList read(const CallerListSetting &setting, const QStringList &defaultValue) const;

    void write(const BoolSetting &setting, bool value);
    void write(const IntegerSetting &setting, qint32 value);
    void write(const StringSetting &setting, const QString &value);
    void write(const ListSetting &setting, const QStringList &items);
    void write(const TickedSetting &setting, const QStringList &tickedItems);
    void write(const CallerIntegerSetting &setting, qint32 value);
    void write(const CallerStringSetting &setting, const QString &value);
    void write(const CallerListSetting &setting, const QStringList &items);

    // Empties the store and parses INI text lines into it.
    void replaceContents(const QStringList &lines);
    // The plain form: per section a "[name]" line, its entry lines, then one empty line.
    QStringList dumpContents() const;

    QStringList sectionNames() const;
    // The (key, value) pairs of the section's lines that hold "=", in order.
    QList<QPair<QString, QString>> entries(const QString &section) const;
    // The key of an entry as its line spells it, or nothing when the key is missing.
    std::optional<QString> storedKey(const QString &section, const QString &key) const;
    bool isEmpty() const { return m_sections.isEmpty(); }

    // A secret whose protected form could not be opened is held here in that form, so that
    // saving writes it back unchanged rather than as empty. Writing the secret drops it.
    void holdSealedSecret(const QString &section, const QString &key, const QString &sealed);
    std::optional<QString> sealedSecret(const QString &section, const QString &key) const;

private:
    struct Line
    {
        QString key;   // for an entry line
        QString value; // for an entry line; the whole text of a line without "="
        bool isEntry = true;
    };
    struct Section
    {
        QString name;
        QList<Line> lines;
        QHash<QString, qsizetype> keyIndex; // folded key -> first line with that key
    };

    static QString folded(const QString &name);
    const Line *findEntry(const QString &section, const QString &key) const;
    Section &sectionForWriting(const QString &name);
    static void appendEntry(Section &section, const QString &key, const QString &value);

    QList<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex; // folded name -> index into m_sections
    QHash<QString, QString> m_sealedSecrets;  // folded section + "\n" + folded key -> protected form
};
