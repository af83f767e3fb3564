#ifndef PANELRY_VALIDATIONRESULT_H
#define PANELRY_VALIDATIONRESULT_H

// Result codes of a validator's judgement; every code but Valid is a failure.
namespace ValidationResult {
enum Code : int {
    Valid = 0,
    InvalidLength = 1,
    NotFilled = 3,
    RussianLetters = 4,
    NotUnique = 5,
    ContainsSpaces = 6,
    InvalidValue = 7,
};
}

#endif // PANELRY_VALIDATIONRESULT_H
