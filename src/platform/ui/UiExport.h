// Visibility of libnorvaui's interface. The library is built with hidden symbols; what its
// headers mark with NORVA_UI_EXPORT is what the module and the test programs link against.
#pragma once

#include <QtCore/qglobal.h>

#if defined(NORVA_UI_BUILDING)
#define NORVA_UI_EXPORT Q_DECL_EXPORT
#else
#define NORVA_UI_EXPORT Q_DECL_IMPORT
#endif
