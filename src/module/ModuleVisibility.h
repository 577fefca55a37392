// Visibility of the module library. The plug-in is built with hidden symbols: the host sees
// only the entry points and the exception classes of the module's own, whose type information
// must be visible so that a host can catch them by type.
#pragma once

#include <QtCore/qglobal.h>

#define NORVA_MODULE_EXPORT Q_DECL_EXPORT
