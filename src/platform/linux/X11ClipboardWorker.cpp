/*
 * Turns one clipboard change into a snapshot: it asks the owner for its list of targets, wraps
 * that list in an offer and lets readClipboardSnapshot() work on the offer, which is built on the
 * same reader.
 */
#include "X11ClipboardWorker.h"

#include "X11SelectionOffer.h"
#include "X11SelectionReader.h"
#include "platform/MimeClipboardSnapshot.h"

#include <cstring>

namespace {

constexpr qint64 MaxTargetsBytes = 64 * 1024;

QList<xcb_atom_t> atomsIn(const QByteArray &bytes)
{
    // The division drops a trailing partial atom: 10 bytes give 2 atoms, and 8 bytes are copied.
    QList<xcb_atom_t> atoms(bytes.size() / qsizetype(sizeof(xcb_atom_t)));
    std::memcpy(atoms.data(), bytes.constData(), atoms.size() * sizeof(xcb_atom_t));
    return atoms;
}

} // namespace

X11ClipboardWorker::X11ClipboardWorker(const std::atomic<bool> &closing) : m_closing(closing) {}

X11ClipboardWorker::~X11ClipboardWorker() = default;

std::optional<ClipboardSnapshot> X11ClipboardWorker::read(quint64 change)
{
    if (!m_reader)
        m_reader = std::make_unique<X11SelectionReader>(Patience, m_closing);
    if (!m_reader->isUsable())
        return ClipboardSnapshot{}; // without an X server there is nothing to read
    // A further read for the same change keeps the reader's state from the earlier one.
    if (change != m_change) {
        m_change = change;
        m_reader->beginChange();
    }
    using Status = X11SelectionReader::Status;
    const X11SelectionReader::Transfer targets = m_reader->read(m_reader->atom("TARGETS"), MaxTargetsBytes);
    if (targets.status == Status::Refused)
        return ClipboardSnapshot{}; // no owner, or one that offers nothing
    if (targets.status != Status::Read)
        return std::nullopt;
    const X11SelectionOffer offer(*m_reader, atomsIn(targets.bytes), MaxBytesPerType);
    ClipboardSnapshot snapshot = readClipboardSnapshot(offer);
    // An owner can answer TARGETS and fall silent later; what was gathered is then dropped.
    if (m_reader->ownerFellSilent())
        return std::nullopt;
    return snapshot;
}
