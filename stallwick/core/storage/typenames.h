#pragma once

#include <QString>

// The names of point kinds and authorization kinds in a user's settings file;
// empty for a value without a name.
QString pointTypeName(int type);
QString signatureTypeName(int type);
