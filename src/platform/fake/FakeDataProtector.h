#pragma once

#include "platform/DataProtector.h"

#include <algorithm>

// A stand-in for the per-user protection: "sealed:" + key name + ":" + the bytes reversed.
// Only a protector with the same key name unprotects; failProtect makes protect fail.
class FakeDataProtector final : public DataProtector
{
public:
    explicit FakeDataProtector(QByteArray keyName = "user") : keyName(std::move(keyName)) {}

    QByteArray keyName;
    bool failProtect = false;

    std::optional<QByteArray> protect(const QByteArray &plain) override
    {
        if (failProtect)
            return std::nullopt;
        QByteArray reversed = plain;
        std::reverse(reversed.begin(), reversed.end());
        return prefix() + reversed;
    }
    std::optional<QByteArray> unprotect(const QByteArray &protectedData) override
    {
        if (!protectedData.startsWith(prefix()))
            return std::nullopt;
        QByteArray plain = protectedData.mid(prefix().size());
        std::reverse(plain.begin(), plain.end());
        return plain;
    }

private:
    QByteArray prefix() const { return "sealed:" + keyName + ":"; }
};
