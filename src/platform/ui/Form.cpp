// The form base: modal loop bookkeeping, key preview and key-down handlers through an event
// filter on the application, and enter/exit handlers derived from the application's focus
// changes.
#include "platform/ui/Form.h"

#include "platform/ui/Application.h"
#include "platform/ui/Application_p.h"
#include "platform/ui/Dispatch.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <stdexcept>

namespace norva::ui {

namespace {

bool contains(const QWidget *outer, const QWidget *inner)
{
    return outer && inner && (outer == inner || outer->isAncestorOf(inner));
}

int depthOf(const QWidget *widget)
{
    int depth = 0;
    for (; widget && !widget->isWindow(); widget = widget->parentWidget())
        ++depth;
    return depth;
}

// The widget that really takes the focus when widget is given it.
QWidget *focusTarget(QWidget *widget)
{
    while (QWidget *proxy = widget->focusProxy())
        widget = proxy;
    return widget;
}

// Keeps the modal loop of a form on the Application's stack while it runs.
class ModalLoopScope
{
public:
    ModalLoopScope(Application &app, Form *form) : m_app(app)
    {
        ApplicationAccess::pushModal(m_app, form);
    }
    ~ModalLoopScope() { ApplicationAccess::popModal(m_app); }
    ModalLoopScope(const ModalLoopScope &) = delete;
    ModalLoopScope &operator=(const ModalLoopScope &) = delete;

private:
    Application &m_app;
};

} // namespace

Form::Form(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    // Focus changes are seen application-wide, so that a change of active window (focus to
    // another window, or to none) can be told from a move between two controls of this form.
    m_focusConnection =
            connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
                if (now && now->window() == this)
                    focusMovedTo(now);
            });
    qApp->installEventFilter(this);
}

Form::~Form()
{
    // Destroying the children below moves the focus and delivers events; this part of the
    // object must no longer be reached by them.
    disconnect(m_focusConnection);
    qApp->removeEventFilter(this);
}

int Form::exec()
{
    Application *app = Application::instance();
    if (!app)
        return QDialog::exec();
    int result = QDialog::Rejected;
    if (!app->hasPendingFailure()) {
        {
            ModalLoopScope scope(*app, this);
            result = QDialog::exec();
        }
        if (Application::instance() != app || !app->hasPendingFailure())
            return result;
    }
    if (ApplicationAccess::dispatchDepth(*app) > 0)
        std::rethrow_exception(ApplicationAccess::pending(*app));
    app->rethrowPendingFailure();
    return result;
}

Form::ControlHandlers &Form::handlersOf(QWidget *control)
{
    if (!control || !isAncestorOf(control))
        throw std::invalid_argument("the control does not belong to this form");
    std::erase_if(m_handlers, [](const ControlHandlers &h) { return h.control.isNull(); });
    for (ControlHandlers &h : m_handlers)
        if (h.control == control)
            return h;
    m_handlers.push_back(ControlHandlers{ control, {}, {}, {} });
    return m_handlers.back();
}

void Form::setEnterHandler(QWidget *control, std::function<void()> handler)
{
    handlersOf(control).enter = std::move(handler);
}

void Form::setExitHandler(QWidget *control, std::function<void()> handler)
{
    handlersOf(control).exit = std::move(handler);
}

void Form::setKeyDownHandler(QWidget *control, std::function<bool(QKeyEvent *)> handler)
{
    handlersOf(control).keyDown = std::move(handler);
}

std::vector<Form::ControlHandlers> Form::chainOf(QWidget *widget) const
{
    std::vector<ControlHandlers> chain;
    for (const ControlHandlers &h : m_handlers)
        if (contains(h.control, widget))
            chain.push_back(h);
    std::sort(chain.begin(), chain.end(), [](const ControlHandlers &a, const ControlHandlers &b) {
        return depthOf(a.control) > depthOf(b.control);
    });
    return chain;
}

QWidget *Form::activeControl() const
{
    return m_current == this ? nullptr : m_current.data();
}

void Form::setActiveControl(QWidget *control)
{
    if (control && !isAncestorOf(control))
        throw std::invalid_argument("the control does not belong to this form");
    if (control && (!control->isEnabled() || !control->isVisibleTo(this)))
        throw std::runtime_error(
                "Não é possível dar o foco a um controle desabilitado ou invisível.");
    QWidget *target = control ? focusTarget(control) : this;
    target->setFocus(Qt::OtherFocusReason);
    // When the window is active the focus change above has already run the handlers, and
    // this finds nothing left to do; when it is not, this is where they run.
    focusMovedTo(target);
}

bool Form::focusNextControl()
{
    QWidget *before = focusWidget();
    focusNextPrevChild(true);
    QWidget *after = focusWidget();
    if (after && after != before)
        focusMovedTo(after);
    return after != before;
}

bool Form::isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool Form::keyPressPreview(QKeyEvent *)
{
    return false;
}

void Form::keyPressEvent(QKeyEvent *event)
{
    // QWidget's handling, not QDialog's: no default button on Enter, no reject on Escape.
    QWidget::keyPressEvent(event);
}

bool Form::ownsPopup(const QWidget *popup) const
{
    // isAncestorOf stops at window boundaries, and a popup is a window of its own.
    for (const QWidget *w = popup->parentWidget(); w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

bool Form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()) {
        // While a drop-down list of this window is open (a combo box's list), Esc closes the
        // list: the window's own Esc shortcut (closing it) must not see the key.
        const auto *key = static_cast<QKeyEvent *>(event);
        QWidget *popup = QApplication::activePopupWidget();
        if (key->key() == Qt::Key_Escape && popup && ownsPopup(popup)
            && static_cast<QWidget *>(watched)->window() == popup) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *receiver = static_cast<QWidget *>(watched);
        // A key press is delivered first to the window's focus widget (the window itself when
        // there is none), then, while unaccepted, to its parents; only the first delivery is
        // the key press the preview and the control's handler are meant to see.
        if (receiver->window() == this && receiver == (focusWidget() ? focusWidget() : this))
            return handleKeyPress(receiver, static_cast<QKeyEvent *>(event));
    }
    return QDialog::eventFilter(watched, event);
}

bool Form::handleKeyPress(QWidget *receiver, QKeyEvent *event)
{
    QPointer<Form> self(this);
    QPointer<QWidget> target(receiver);
    const auto swallowed = [&](bool swallow, bool completed) {
        if (self && target && completed && !swallow)
            return false;
        event->accept();
        return true;
    };
    if (m_keyPreview) {
        bool swallow = false;
        const bool completed = dispatch([&] { swallow = keyPressPreview(event); });
        if (swallowed(swallow, completed))
            return true;
    }
    for (const ControlHandlers &h : chainOf(receiver)) {
        if (!h.keyDown)
            continue;
        bool swallow = false;
        const bool completed = dispatch([&] { swallow = h.keyDown(event); });
        return swallowed(swallow, completed);
    }
    return false;
}

void Form::focusMovedTo(QWidget *now)
{
    // A focus change that comes back to where a transition under way is going (for example
    // after a message box shown by an exit handler) is part of that transition.
    if (m_transitions > 0 && now == m_target)
        return;
    m_target = now;
    if (now == m_current)
        return;

    QPointer<Form> self(this);
    QPointer<QWidget> destination(now);
    QPointer<QWidget> origin(m_current);
    ++m_transitions;
    struct Done
    {
        QPointer<Form> &form;
        ~Done()
        {
            if (form)
                --form->m_transitions;
        }
    } done{ self };
    // A handler that moved the focus elsewhere (a validation putting it back on its field)
    // started a transition of its own; this one then stops.
    const auto overtaken = [&] {
        return !self || !destination || m_target != destination;
    };

    for (const ControlHandlers &h : chainOf(origin)) {
        if (!h.exit || contains(h.control, destination))
            continue;
        dispatch(h.exit);
        if (overtaken())
            return;
    }
    m_current = destination;
    std::vector<ControlHandlers> entering = chainOf(destination);
    for (auto it = entering.rbegin(); it != entering.rend(); ++it) {
        if (!it->enter || contains(it->control, origin))
            continue;
        dispatch(it->enter);
        if (overtaken())
            return;
    }
}

} // namespace norva::ui
