// The wait-cursor guard, over the application's override-cursor stack.
#include "platform/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace norva::ui {

WaitCursor::WaitCursor()
{
    // Without a GUI application there is no cursor to change.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_set = true;
    }
}

WaitCursor::~WaitCursor()
{
    if (m_set && QCoreApplication::instance())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace norva::ui
