// The module's application object: one per process, created when the module is loaded and
// destroyed when it is unloaded. It provides the QApplication (the host's, or one of its own),
// the hidden main window, the ownership of the module-wide objects, deferred release of
// windows, and the routing of failures that escape event handlers (see Dispatch.h).
//
// Failure routing, the whole contract:
//  - Every event handler of the module's windows runs through norva::ui::dispatch. A silent
//    Abort ends it without a word; any other failure goes to the installed exception handler
//    or, while none is installed, to a default error message box (Dialogs::error, caption the
//    application's display name, text the failure's what()). No exception crosses Qt's loop.
//  - When the installed handler itself fails (other than with Abort), that failure must reach
//    the host. It becomes the pending failure (the first one wins while one is pending) and the
//    modal loops of the module's forms that are running are ended, innermost first.
//  - While a failure is pending, the dispatch runs no handler and drops whatever reaches it.
//  - Form::exec() returns into its caller by throwing the pending failure: inside a handler it
//    rethrows it and leaves it pending, so that the handler unwinds to its dispatch; outside
//    any handler (an entry point of the module) it takes it and rethrows it to the caller,
//    exactly as rethrowPendingFailure() does. An entry point that ran any other kind of modal
//    loop calls rethrowPendingFailure() after it.
//  - When the outermost dispatch ends with a failure pending and no modal loop of the module
//    is running, the failure is taken and handed to the host's failure sink when one is set,
//    else shown with the default error message box.
#pragma once

#include "platform/ui/UiExport.h"

#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QApplication;
class QObject;
class QWidget;

namespace norva::ui {

struct ApplicationAccess;

// Receives every failure that escapes an event handler, except the silent Abort.
using ExceptionHandler = std::function<void(const std::exception &)>;
// Receives a failure of the installed handler when no modal loop of the module carries it.
using FailureSink = std::function<void(std::exception_ptr)>;

class NORVA_UI_EXPORT Application
{
public:
    // Uses the process's QApplication when there is one, else creates one and destroys it
    // with this object. Throws std::logic_error when another Application is alive, and
    // std::runtime_error when the process has a Qt application object that is not a
    // QApplication (the module needs widgets).
    Application();
    // Destroys, in this order: the owned objects still alive (in reverse order of owning),
    // the released windows not yet destroyed, the main window, the QApplication it made.
    // The exception handler and the failure sink are dropped first, so none runs meanwhile.
    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // The live Application, or null.
    static Application *instance();

    bool ownsQApplication() const { return m_ownApp != nullptr; }

    // The hidden main window, created by the first call; later calls return the same one.
    // It is never shown. mainWindow() is null until then.
    QWidget *ensureMainWindow();
    QWidget *mainWindow() const { return m_mainWindow.get(); }

    // Owned objects. A module-wide object is owned either by adopting it (widgets, which
    // cannot have a plain QObject as parent) or by giving it owner() as parent; either way it
    // is destroyed with the Application unless it is destroyed earlier (the Application then
    // forgets it), and all of them are destroyed in reverse order of being owned.
    QObject *owner() const { return m_owner.get(); }
    // Adopts object and returns it; adopting an object already owned changes nothing.
    template<class T>
    T *adopt(T *object)
    {
        adoptObject(object);
        return object;
    }
    void adoptObject(QObject *object);
    // The owned objects still alive, in the order they became owned.
    std::vector<QObject *> ownedObjects() const;

    // None at first. An empty function removes the handler.
    void setExceptionHandler(ExceptionHandler handler);
    const ExceptionHandler &exceptionHandler() const { return m_handler; }

    // Destroys window once the event being handled now has been handled (it is safe from
    // inside the window's own handlers); anything not yet destroyed when the Application is
    // destroyed goes with it.
    void release(QWidget *window);

    void setHostFailureSink(FailureSink sink);
    bool hasPendingFailure() const { return static_cast<bool>(m_pending); }
    // Takes the pending failure and rethrows it; does nothing when none is pending.
    void rethrowPendingFailure();

    // How many modal loops of the module's forms are running now.
    int modalLoopDepth() const { return static_cast<int>(m_modalForms.size()); }

private:
    friend struct ApplicationAccess;

    void failureEscaped(std::exception_ptr failure);
    void deliverPendingIfIdle();
    void endModalLoops();

    // Kept alive for the QApplication this object may create, which refers to them. Without
    // a display it is told to run offscreen ("-platform offscreen").
    int m_argc = 1;
    char m_arg0[6] = "norva";
    char m_arg1[10] = "-platform";
    char m_arg2[10] = "offscreen";
    char *m_argv[4] = { m_arg0, nullptr, nullptr, nullptr };
    std::unique_ptr<QApplication> m_ownApp;

    std::unique_ptr<QWidget> m_mainWindow;
    std::unique_ptr<QObject> m_owner;
    std::vector<QPointer<QObject>> m_owned;
    std::vector<QPointer<QWidget>> m_released;

    ExceptionHandler m_handler;
    FailureSink m_sink;
    std::exception_ptr m_pending;
    std::vector<QPointer<QWidget>> m_modalForms; // forms whose exec() is running, innermost last
    int m_dispatchDepth = 0;
};

} // namespace norva::ui
