#pragma once

#include <QString>

// Who the program is: the names it runs under, the name of its settings store
// and the version it reports to the update check and in its window title.
namespace ProgramIdentity {

inline QString organizationName()
{
    return QStringLiteral("Fenwary");
}

inline QString applicationName()
{
    return QStringLiteral("Stallwick");
}

// The application name of the settings store.
inline QString settingsName()
{
    return QStringLiteral("Fenwary Stallwick");
}

inline QString version()
{
    return QString::number(3.15, 'f', 2);
}

} // namespace ProgramIdentity
