/*
 * Exports the data library's classes while the library itself is built with DATA_LIBRARY defined,
 * and imports them everywhere else.
 */
#ifndef PLATFORM_DATA_DATA_EXPORT_H
#define PLATFORM_DATA_DATA_EXPORT_H

#include <QtGlobal>

#if defined(DATA_LIBRARY)
#define DATA_EXPORT Q_DECL_EXPORT
#else
#define DATA_EXPORT Q_DECL_IMPORT
#endif

#endif
