#pragma once

#include "StoredCopiesZipping.h"

#include <functional>

// Where a conversion of the stored copies runs: off the user-interface thread, with the
// windows answering meanwhile. The settings dialog's runner shows a progress pop-up with
// Cancel.
class ZipConversionRunner
{
public:
    using Conversion =
        std::function<ZipConversionOutcome(const std::atomic_bool &cancel, const ZipConversionProgress &progress)>;

    virtual ~ZipConversionRunner() = default;
    // Returns when the conversion has ended, with its outcome.
    virtual ZipConversionOutcome run(const Conversion &conversion) = 0;
};

// On a thread of its own, waited for with the event loop running but user input held
// back; nothing is shown and nothing cancels it (a request of the command line). Called
// off the application's main thread (or without an application) it runs right there.
class QuietZipConversionRunner final : public ZipConversionRunner
{
public:
    ZipConversionOutcome run(const Conversion &conversion) override;
};
