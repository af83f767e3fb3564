#pragma once

#include <QString>

namespace ESDK2 {

// What an ACOS3 status word means, for error texts.
namespace StatusWords {

QString describe(quint16 word);
// Tries left after a refused code: 0 when the code is blocked, -1 when the
// status word is not about a refused code.
int triesLeft(quint16 word);

} // namespace StatusWords
} // namespace ESDK2
