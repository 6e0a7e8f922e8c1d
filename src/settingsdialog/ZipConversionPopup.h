#pragma once

#include "capture/ZipConversionRunner.h"

class QWidget;

// Runs a conversion of the stored copies on a thread of its own behind a modal progress
// pop-up that counts the copies and offers Cancel (Esc too); Cancel stops the conversion
// between two copies. The pop-up closes when the conversion has ended.
class ZipConversionPopup final : public ZipConversionRunner
{
public:
    explicit ZipConversionPopup(QWidget *owner) : m_owner(owner) {}

    ZipConversionOutcome run(const Conversion &conversion) override;

private:
    QWidget *m_owner;
};
