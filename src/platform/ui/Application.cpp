// The module's application object: QApplication, hidden main window, owned objects, deferred
// release, and the pending failure that carries a failed exception handler to the host.
#include "platform/ui/Application.h"

#include "platform/ui/Application_p.h"
#include "platform/ui/Display.h"

#include <QApplication>
#include <QChildEvent>
#include <QWidget>

#include <algorithm>
#include <stdexcept>

namespace norva::ui {

namespace {
Application *s_instance = nullptr;

template<class T>
void dropDestroyed(std::vector<QPointer<T>> &list)
{
    std::erase_if(list, [](const QPointer<T> &p) { return p.isNull(); });
}
// The parent of owned QObjects: every child it gets is recorded in the Application's single
// order of ownership, shared with adopted widgets.
class OwnerObject final : public QObject
{
public:
    explicit OwnerObject(Application &app) : m_app(app)
    {
        setObjectName(QStringLiteral("norvaOwner"));
    }

protected:
    void childEvent(QChildEvent *event) override
    {
        // Sent while the child is still being constructed; only its QObject part is used.
        if (event->added())
            m_app.adoptObject(event->child());
    }

private:
    Application &m_app;
};

} // namespace

Application::Application()
{
    if (s_instance)
        throw std::logic_error("norva::ui::Application already exists in this process");
    if (QCoreApplication *existing = QCoreApplication::instance()) {
        if (!qobject_cast<QApplication *>(existing))
            throw std::runtime_error("O programa hospedeiro criou uma aplicação Qt sem janelas "
                                     "(QCoreApplication); o relatório precisa de QApplication.");
    } else {
        // A host without a display (a batch export) would otherwise abort in Qt's desktop
        // platform, inside the host's dlopen of the module.
        if (needsOffscreenPlatform()) {
            m_argv[1] = m_arg1;
            m_argv[2] = m_arg2;
            m_argc = 3;
        }
        m_ownApp = std::make_unique<QApplication>(m_argc, m_argv);
    }
    m_owner = std::make_unique<OwnerObject>(*this);
    s_instance = this;
}

Application::~Application()
{
    m_handler = nullptr;
    m_sink = nullptr;
    m_pending = nullptr;

    for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it)
        delete it->data();
    m_owned.clear();
    m_owner.reset();
    for (const QPointer<QWidget> &window : m_released)
        delete window.data();
    m_released.clear();
    m_mainWindow.reset();

    if (m_ownApp) {
        // Objects whose deletion was deferred would outlive the event loop that was to delete
        // them; this Application made the QApplication, so nothing else will run that loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_ownApp.reset();
    }
    s_instance = nullptr;
}

Application *Application::instance()
{
    return s_instance;
}

QWidget *Application::ensureMainWindow()
{
    if (!m_mainWindow) {
        m_mainWindow = std::make_unique<QWidget>(nullptr, Qt::Window);
        m_mainWindow->setObjectName(QStringLiteral("norvaApplicationWindow"));
        m_mainWindow->setWindowTitle(QGuiApplication::applicationDisplayName());
        m_mainWindow->setAttribute(Qt::WA_QuitOnClose, false);
    }
    return m_mainWindow.get();
}

void Application::adoptObject(QObject *object)
{
    if (!object)
        return;
    dropDestroyed(m_owned);
    for (const QPointer<QObject> &owned : m_owned)
        if (owned == object)
            return;
    m_owned.emplace_back(object);
}

std::vector<QObject *> Application::ownedObjects() const
{
    std::vector<QObject *> alive;
    for (const QPointer<QObject> &p : m_owned)
        if (p)
            alive.push_back(p.data());
    return alive;
}

void Application::setExceptionHandler(ExceptionHandler handler)
{
    m_handler = std::move(handler);
}

void Application::release(QWidget *window)
{
    if (!window)
        return;
    dropDestroyed(m_released);
    m_released.emplace_back(window);
    window->deleteLater();
}

void Application::setHostFailureSink(FailureSink sink)
{
    m_sink = std::move(sink);
}

void Application::rethrowPendingFailure()
{
    if (std::exception_ptr failure = std::exchange(m_pending, nullptr))
        std::rethrow_exception(failure);
}

void Application::failureEscaped(std::exception_ptr failure)
{
    if (!m_pending)
        m_pending = std::move(failure);
    if (!m_modalForms.empty())
        endModalLoops();
}

void Application::endModalLoops()
{
    // Hiding a dialog ends its exec() loop; a loop further out returns once the inner ones have.
    for (auto it = m_modalForms.rbegin(); it != m_modalForms.rend(); ++it)
        if (*it)
            (*it)->hide();
}

void Application::deliverPendingIfIdle()
{
    if (!m_pending || m_dispatchDepth > 0 || !m_modalForms.empty())
        return;
    std::exception_ptr failure = std::exchange(m_pending, nullptr);
    if (m_sink) {
        try {
            m_sink(failure);
            return;
        } catch (...) {
            // The host refused it; the user still gets to see the original failure.
        }
    }
    showDefaultFailureMessage(failureText(failure));
}

} // namespace norva::ui
