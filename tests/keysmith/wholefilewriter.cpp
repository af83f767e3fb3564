// Writes its standard input whole to the file named by the first argument, owner-only, and
// prints "written", or "failed" and the system's error number; exit code 0 only when written.
// The tests run it with the file faults of a preloaded library.

#include "keysmith/wholefile.h"

#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QByteArray bytes = input.readAll();
    int error = 0;
    if (Keysmith::writeWholeFile(
            QFile::decodeName(argv[1]), bytes, Keysmith::FileAccess::OwnerOnly, error)) {
        std::fputs("written", stdout);
        return 0;
    }
    std::printf("failed %d", error);
    return 1;
}
