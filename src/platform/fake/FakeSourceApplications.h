/*
 * Answers each question about programs and windows from a field the test sets; until then the
 * strings and the process list are empty.
 */
#pragma once

#include "platform/SourceApplications.h"

class FakeSourceApplications final : public SourceApplications
{
public:
    QString clipboardOwnerExecutable() override { return ownerExecutable; }
    QString foregroundWindowCaption() override { return caption; }
    QString foregroundApplicationExecutable() override { return foregroundExecutable; }
    QStringList runningProcesses() override { return processes; }

    QString ownerExecutable;
    QString caption;
    QString foregroundExecutable;
    QStringList processes;
};
