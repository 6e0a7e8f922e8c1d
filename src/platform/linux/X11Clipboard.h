#pragma once

#include "platform/Clipboard.h"

#include <memory>

class X11Connection;

// The desktop's CLIPBOARD selection through Qt's clipboard, presented in the capture's
// terms (see readClipboardSnapshot).
class X11Clipboard final : public Clipboard
{
    Q_OBJECT

public:
    explicit X11Clipboard(QObject *parent = nullptr);
    ~X11Clipboard() override;

    // Throws TuckloError when another program owns the selection but offers nothing
    // within Qt's clipboard time-out (five seconds).
    ClipboardSnapshot snapshot() override;
    void write(std::unique_ptr<QMimeData> data) override;

private:
    bool anotherProgramOwnsClipboard() const;

    std::unique_ptr<X11Connection> m_x; // only when Qt runs on X11
};
