#pragma once

#include <QObject>

class FacebookSharing;
class HistorySession;
class ItemMenu;
class ItemViews;
class PreviewPane;
struct DesktopServices;

// Wires "Share on Facebook" of the item menu to the sharing: the login is shown in the
// main preview's web viewer, whose addresses complete it, and a post ends by showing the
// focused item again.
class SharingHost : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        HistorySession &session;
        const DesktopServices &services;
        ItemMenu &menu;
        PreviewPane &preview;
        ItemViews &views;
    };

    explicit SharingHost(Parts parts, QObject *parent = nullptr);

    FacebookSharing &sharing() { return *m_sharing; }

private:
    FacebookSharing *m_sharing;
};
