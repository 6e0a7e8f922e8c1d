#include "CentrePane.h"

#include "common/Translate.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QFrame>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

CentrePane::CentrePane(SettingsStore &settings, std::function<bool()> saveSettings, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_saveSettings(std::move(saveSettings))
{
    setObjectName(QStringLiteral("Panel2"));

    m_splitter = new QSplitter(this);
    m_splitter->setObjectName(QStringLiteral("cxSplitter1"));
    m_splitter->setAccessibleName(TranslateText(QStringLiteral("Divider between items and preview")));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(6);

    m_listPanel = new QWidget(m_splitter);
    m_listPanel->setObjectName(QStringLiteral("Panel1"));
    m_listPanel->setAccessibleName(TranslateText(QStringLiteral("Items")));
    m_listPanel->setMinimumSize(MinimumListWidth, 120);
    auto *listLayout = new QVBoxLayout(m_listPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);

    m_preview = new QFrame(m_splitter);
    m_preview->setObjectName(QStringLiteral("cxGroupBox2"));
    m_preview->setAccessibleName(TranslateText(QStringLiteral("Preview")));
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_preview->setMinimumSize(160, 120);
    auto *previewLayout = new QVBoxLayout(m_preview);
    previewLayout->setContentsMargins(1, 1, 1, 1);

    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(SaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, [this] {
        if (m_saveSettings)
            m_saveSettings();
    });
    connect(m_splitter, &QSplitter::splitterMoved, this, &CentrePane::onSplitterMoved);
}

bool CentrePane::stacked() const
{
    return m_settings.read(SettingKeys::Layout) == 1;
}

void CentrePane::ArrangePanes()
{
    const bool onTop = stacked();
    m_splitter->setOrientation(onTop ? Qt::Vertical : Qt::Horizontal);
    const int listSize = onTop ? m_settings.read(SettingKeys::MainSplitterVertical)
                               : m_settings.read(SettingKeys::MainSplitterHorizontal);
    const int total = onTop ? m_splitter->height() : m_splitter->width();
    // Before the window is laid out the splitter has no size yet; the preview then takes
    // whatever the window gives it beyond the list panel.
    const int rest = std::max(total - listSize - m_splitter->handleWidth(), 1000);
    m_splitter->setSizes({listSize, rest});
    m_splitter->update();
}

void CentrePane::giveTheTableItsShare()
{
    // Once the user has placed the divider, the place stays theirs.
    if (stacked()
        || !m_settings
                .readString(SettingKeys::MainSplitterHorizontal.section, SettingKeys::MainSplitterHorizontal.key,
                            QString())
                .isEmpty())
        return;
    if (!m_splitter->isVisible()) {
        // Before the window is shown the splitter has no width to share yet.
        QTimer::singleShot(0, this, [this] {
            if (m_splitter->isVisible())
                giveTheTableItsShare();
        });
        return;
    }
    const int total = m_splitter->width() - m_splitter->handleWidth();
    const int list = std::max(m_splitter->sizes().value(0), total * TableSharePercent / 100);
    m_splitter->setSizes({list, total - list});
}

void CentrePane::onSplitterMoved()
{
    // The key that matches how the panes stand, so that ArrangePanes reads it back.
    const int listSize = m_splitter->sizes().value(0);
    m_settings.write(stacked() ? SettingKeys::MainSplitterVertical : SettingKeys::MainSplitterHorizontal, listSize);
    // A drag moves the splitter many times; the file is written once it rests.
    m_saveTimer->start();
}
