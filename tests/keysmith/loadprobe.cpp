// Prints "private", "public" or "none" for the key that RsaKey::load finds in the file named
// by the first argument.

#include "keysmith/rsakey.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    // Leave the caller's terminal: whatever asks for a pass phrase now reads standard input.
    setsid();
    const std::unique_ptr<Keysmith::RsaKey> key(
        Keysmith::RsaKey::load(QString::fromLocal8Bit(argv[1])));
    const char *found = !key                                  ? "none"
        : key->sign("probe", Keysmith::RsaKey::Md5).isEmpty() ? "public"
                                                              : "private";
    std::fputs(found, stdout);
    return 0;
}
