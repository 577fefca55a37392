/*
 * Answers from the environment whether a QApplication must start offscreen, and from the platform
 * name whether the running application's windows are seen.
 */
#include "platform/ui/Display.h"

#include <QGuiApplication>
#include <QtGlobal>

namespace norva::ui {

bool needsOffscreenPlatform()
{
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool windowsAreSeen()
{
    // A QCoreApplication alone, or no application object at all, has no windows to see.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace norva::ui
