#pragma once

#include "platform/SourceApplications.h"

class FakeSourceApplications final : public SourceApplications
{
public:
    QString clipboardOwnerExecutable() override { return ownerExecutable; }
    QString foregroundWindowCaption() override { return caption; }
    QStringList runningProcesses() override { return processes; }

    QString ownerExecutable;
    QString caption;
    QStringList processes;
};
