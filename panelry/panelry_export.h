#ifndef PANELRY_EXPORT_H
#define PANELRY_EXPORT_H

#include <QtGlobal>

#if defined(PANELRY_LIBRARY)
#define PANELRY_EXPORT Q_DECL_EXPORT
#else
#define PANELRY_EXPORT Q_DECL_IMPORT
#endif

#endif // PANELRY_EXPORT_H
