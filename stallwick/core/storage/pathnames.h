#pragma once

#include <QString>

// Point titles and user names as parts of folder and file names: the
// characters that file systems refuse become "_", Cyrillic letters are
// transliterated, and a control character or one that the code page of
// "settings.ini" lacks becomes "_" too, so that the file names it holds are
// those on disk.
QString cleanName(const QString &name);

// Text with each control character (C0, DEL, C1) replaced by "_", as names
// have them replaced: for the values of a file that another program reads,
// which a code page may lack or an escape may hide them from.
QString withoutControlCharacters(const QString &text);

// A login as part of a folder or file name: path separators, NUL and control
// characters become "_", so that the name cannot lead into another folder;
// every other character, Cyrillic included, stays.
QString pathSafeLogin(const QString &login);
