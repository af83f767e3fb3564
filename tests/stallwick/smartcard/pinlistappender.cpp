// Appends the entry of a sample card to the PIN list named by the first argument and prints
// "written", or "failed" and, on the next line, the list's error text; exit code 0 only when
// written. A second argument limits the size of the files the process writes, in bytes. The
// tests run it with the file faults of a preloaded library.

#include "filesizelimit.h"
#include "stallwick/smartcard/pinlistfile.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char *argv[])
{
    if (argc != 2 && argc != 3)
        return 2;
    std::unique_ptr<FileSizeLimit> limit;
    if (argc == 3) {
        limit = std::make_unique<FileSizeLimit>(rlim_t(std::strtoull(argv[2], nullptr, 10)));
        if (!limit->isActive())
            return 2;
    }
    CardUserData data;
    data.pointId = QStringLiteral("1042");
    data.login = QStringLiteral("m\u00fcller");
    data.pin = QStringLiteral("24681357");
    PinListFile pins;
    if (pins.open(QFile::decodeName(argv[1])) && pins.append(data)) {
        std::fputs("written", stdout);
        return 0;
    }
    std::printf("failed\n%s", pins.errorString().toUtf8().constData());
    return 1;
}
