#include "stallwick/core/update/programversion.h"

#include <QStringList>

#include <algorithm>

namespace {

// A part that is not a base-10 number counts as 0.
int numberOf(const QString &part)
{
    bool ok = false;
    const int number = part.toInt(&ok, 10);
    return ok ? number : 0;
}

} // namespace

bool ProgramVersion::isValid() const
{
    return !version.isEmpty() && !url.isEmpty();
}

bool ProgramVersion::operator<(const ProgramVersion &other) const
{
    return compareVersions(version, other.version) < 0;
}

int ProgramVersion::compareVersions(const QString &a, const QString &b)
{
    if (a == b)
        return 0;
    if (a.isEmpty())
        return -1;
    if (b.isEmpty())
        return 1;
    const QStringList partsA = a.split(QLatin1Char('.'));
    const QStringList partsB = b.split(QLatin1Char('.'));
    const int common = std::min(partsA.size(), partsB.size());
    for (int i = 0; i < common; ++i) {
        const int left = numberOf(partsA.at(i));
        const int right = numberOf(partsB.at(i));
        if (left != right)
            return left > right ? 1 : -1;
    }
    if (partsA.size() == partsB.size())
        return 0;
    return partsA.size() < partsB.size() ? -1 : 1;
}
