#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Per-user protection of secrets (the e-mail password, an access token): what one user
// protects on one machine only that user on that machine can unprotect.
class DataProtector
{
public:
    virtual ~DataProtector() = default;

    virtual std::optional<QByteArray> protect(const QByteArray &plain) = 0;
    // Empty optional when the data was protected by another user or key, or is damaged.
    virtual std::optional<QByteArray> unprotect(const QByteArray &protectedData) = 0;
    // Why the last protect or unprotect failed, as far as the protection knows.
    virtual QString errorString() const { return QString(); }
};
