// Whether the process has a screen a user sees. A batch run (a PDF export on a server, a host
// started by a scheduler) has none: Qt must then not try its desktop platform, which aborts
// the process when it finds no display, and nothing may wait for a user's answer.
#pragma once

#include "platform/ui/UiExport.h"

namespace norva::ui {

// True when no platform is chosen (QT_QPA_PLATFORM is empty) and there is no display to
// connect to (neither DISPLAY nor WAYLAND_DISPLAY is set): a QApplication created now must
// run on Qt's "offscreen" platform.
NORVA_UI_EXPORT bool needsOffscreenPlatform();

// True when the running application's windows are seen by a user: false on Qt's "offscreen"
// and "minimal" platforms, and without a GUI application object.
NORVA_UI_EXPORT bool windowsAreSeen();

} // namespace norva::ui
