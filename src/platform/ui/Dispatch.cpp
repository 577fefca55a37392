// The guarded dispatch of event handlers and the default error message box.
#include "platform/ui/Dispatch.h"

#include "platform/ui/Application.h"
#include "platform/ui/Application_p.h"
#include "platform/ui/Dialogs.h"

#include <QGuiApplication>

#include <stdexcept>

namespace norva::ui {

const char *Abort::what() const noexcept
{
    return "Operação cancelada";
}

QString failureText(const std::exception &failure)
{
    return QString::fromUtf8(failure.what());
}

QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return failureText(e);
    } catch (...) { }
    return QStringLiteral("Erro desconhecido.");
}

void showDefaultFailureMessage(const QString &text) noexcept
{
    try {
        const QString caption = QCoreApplication::instance()
                ? QGuiApplication::applicationDisplayName()
                : QString();
        Dialogs::instance().error(caption, text);
    } catch (...) {
        // Nothing is left to tell the user with; the failure must still not cross the loop.
    }
}

namespace {

// A failure that escaped a handler: to the installed exception handler, or the default box.
void handleFailure(Application *app, const std::exception &failure) noexcept
{
    if (!app || !app->exceptionHandler()) {
        showDefaultFailureMessage(failureText(failure));
        return;
    }
    try {
        // A copy: the handler may replace itself while it runs.
        const ExceptionHandler handler = app->exceptionHandler();
        handler(failure);
    } catch (const Abort &) {
    } catch (...) {
        ApplicationAccess::failureEscaped(*app, std::current_exception());
    }
}

// Counts the dispatches on the stack, so that a pending failure is delivered by the outermost.
class DispatchScope
{
public:
    explicit DispatchScope(Application *app) : m_app(app)
    {
        if (m_app)
            ++ApplicationAccess::dispatchDepth(*m_app);
    }
    ~DispatchScope()
    {
        // Only a live Application is touched (see dispatch()).
        if (m_app && Application::instance() == m_app) {
            --ApplicationAccess::dispatchDepth(*m_app);
            ApplicationAccess::deliverPendingIfIdle(*m_app);
        }
    }
    DispatchScope(const DispatchScope &) = delete;
    DispatchScope &operator=(const DispatchScope &) = delete;

private:
    Application *m_app;
};

} // namespace

bool dispatch(const std::function<void()> &handler) noexcept
{
    Application *app = Application::instance();
    if (app && app->hasPendingFailure())
        return false;
    DispatchScope scope(app);
    try {
        handler();
        return true;
    } catch (const Abort &) {
    } catch (const std::exception &failure) {
        // The handler may have destroyed the Application (the module unloaded from inside one
        // of its windows); then only the default box is left.
        Application *live = Application::instance();
        if (!(live && live->hasPendingFailure()))
            handleFailure(live, failure);
    } catch (...) {
        Application *live = Application::instance();
        if (!(live && live->hasPendingFailure()))
            handleFailure(live,
                          std::runtime_error(failureText(std::current_exception()).toStdString()));
    }
    return false;
}

} // namespace norva::ui
