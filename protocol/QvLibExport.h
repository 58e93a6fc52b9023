/*
 * Exports QvLib symbols while QVLIB_BUILDING is defined and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(QVLIB_BUILDING)
#define QVLIB_EXPORT Q_DECL_EXPORT
#else
#define QVLIB_EXPORT Q_DECL_IMPORT
#endif
