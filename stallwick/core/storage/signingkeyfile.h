#pragma once

#include <QString>

// Whether the file at path holds a private key that requests can be signed
// with. A file that is empty, cut short, a public half only, unreadable or
// not a regular file cannot be used.
bool canSignWithKeyFile(const QString &path);
