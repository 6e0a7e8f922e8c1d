#pragma once

#include "X11SelectionReader.h"

#include <QHash>
#include <QMimeData>

// What the clipboard's owner offers, as MIME data that asks the owner for a type only
// when it is read, on the reader's thread. Text targets (UTF8_STRING, STRING, TEXT,
// text/plain;charset=utf-8) are offered as text/plain in UTF-8.
class X11SelectionOffer final : public QMimeData
{
public:
    // maxBytes bounds each type read; a longer text is cut there, any other longer type
    // reads as empty.
    X11SelectionOffer(X11SelectionReader &reader, const QList<xcb_atom_t> &targets, qint64 maxBytes);

    QStringList formats() const override;
    // True when a text longer than the bound was cut.
    bool textWasCut() const { return m_textCut; }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    QByteArray readText() const;
    QByteArray readTarget(xcb_atom_t target) const;

    X11SelectionReader &m_reader;
    qint64 m_maxBytes;
    QStringList m_formats;
    QHash<QString, xcb_atom_t> m_targetOfType;
    QList<xcb_atom_t> m_textTargets; // best first
    mutable QHash<QString, QByteArray> m_read;
    mutable bool m_textCut = false;
};
