/*
 * Picks export when building the client library, import when using it.
 */
#ifndef CLIENT_CLIENT_EXPORT_H
#define CLIENT_CLIENT_EXPORT_H

#include <QtGlobal>

#if defined(CLIENT_LIBRARY)
#define CLIENT_EXPORT Q_DECL_EXPORT
#else
#define CLIENT_EXPORT Q_DECL_IMPORT
#endif

#endif
