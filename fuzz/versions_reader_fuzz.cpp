// Feeds arbitrary bytes to the reader of the update server's versions file and
// checks what it gives: nothing after a failed read, only entries with a
// version and an address, the same result twice, and an order of versions
// that sorting can rely on.

#include "stallwick/core/update/versionsreader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void checkOrder(const QList<ProgramVersion> &versions)
{
    for (const ProgramVersion &a : versions) {
        for (const ProgramVersion &b : versions) {
            const int forth = ProgramVersion::compareVersions(a.version, b.version);
            if (forth != -ProgramVersion::compareVersions(b.version, a.version))
                abort();
            if ((forth == 0) != (!(a < b) && !(b < a)))
                abort();
        }
    }
    QList<ProgramVersion> sorted = versions;
    std::stable_sort(sorted.begin(), sorted.end());
    if (!std::is_sorted(sorted.begin(), sorted.end()))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<int>(size));
    VersionsReader reader;
    const bool read = reader.read(bytes);
    const QList<ProgramVersion> versions = reader.versions();
    if (!read && !versions.isEmpty())
        abort();
    for (const ProgramVersion &entry : versions) {
        if (!entry.isValid())
            abort();
    }
    VersionsReader again;
    const bool readAgain = again.read(bytes);
    const QList<ProgramVersion> versionsAgain = again.versions();
    if (readAgain != read || versionsAgain.size() != versions.size())
        abort();
    for (int i = 0; i < versions.size(); ++i) {
        const ProgramVersion &other = versionsAgain.at(i);
        if (other.version != versions.at(i).version || other.url != versions.at(i).url
            || other.required != versions.at(i).required)
            abort();
    }
    // Pairs of entries are compared: a bounded number of them.
    checkOrder(versions.mid(0, 64));
    return 0;
}
