#pragma once

#include <QString>

// One entry of the update server's versions file.
struct ProgramVersion
{
    QString version;
    bool required = false;
    // Download address of the 32-bit Windows build.
    QString url;

    // An entry without a version or without an address is left out.
    bool isValid() const;
    // Older than other by compareVersions.
    bool operator<(const ProgramVersion &other) const;

    // -1, 0 or 1 as a is older than, the same as or newer than b; parts that
    // are not numbers count as 0, and of two equal prefixes the longer wins.
    static int compareVersions(const QString &a, const QString &b);
};
