// What norva-host does once its command line is read, as the ERP's main program does with a
// report module: open its own connection, set its company context, load the module, write the
// hand-over rows and call DBSync with its connection's handle, show its main window, and at
// the end call LibExit and unload the module.
#pragma once

#include "HostOptions.h"

namespace norva::host {

// Runs the host inside the running QApplication and returns the program's exit code. A failure
// before the window is shown (logon, loading the module) is shown in a message box and gives
// 1; a failure of the hand-over (its rows or DBSync) is shown and the window opens all the
// same.
int runHost(const HostOptions &options);

// Names the running application "norva-host". No display name is set: the platform would
// append it to the title of every window, the module's included ("Visualização — ...").
void nameApplication();

} // namespace norva::host
