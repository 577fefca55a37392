// The base of the module's windows: a QDialog shown modally (exec) or not (show), with key
// preview, Enter navigation, enter and exit handlers per control built from focus changes,
// key-down handlers per control, and the failure contract of Application.h for its modal loop.
//
// Unlike a plain QDialog, Enter does not click a default button and Escape does not close the
// form: the module's windows give those keys their own meaning. Closing a form hides it; a
// form that must be destroyed on close says so itself. Closing a form never ends the host
// application, even when it was the last visible window.
#pragma once

#include "platform/ui/UiExport.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <vector>

class QKeyEvent;

namespace norva::ui {

class NORVA_UI_EXPORT Form : public QDialog
{
    Q_OBJECT

public:
    explicit Form(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~Form() override;

    // Runs the form's modal loop and returns its result. When a failure becomes pending while
    // the loop runs (Application.h), the loop ends and exec() throws that failure instead of
    // returning; it does the same at once when a failure is already pending.
    int exec() override;

    // Key preview: with it on, keyPressPreview() sees every key press meant for a control of
    // this form before the control does. Off by default.
    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on) { m_keyPreview = on; }

    // Handlers run, through the dispatch, when the focus enters or leaves control (or a widget
    // inside it) from or to another control of this form. Switching to another window and back
    // runs none. Exit handlers run innermost control first, enter handlers outermost first.
    // A handler that fails is reported by the dispatch and the move goes on; a handler that
    // moves the focus itself (a validation putting it back on its field) ends the move there.
    // An empty function removes the handler. The control must be inside this form.
    void setEnterHandler(QWidget *control, std::function<void()> handler);
    void setExitHandler(QWidget *control, std::function<void()> handler);
    // Runs, through the dispatch, for every key press meant for control (or a widget inside
    // it), after the key preview and before the control; returning true swallows the key.
    // A handler that fails or aborts swallows it too.
    void setKeyDownHandler(QWidget *control, std::function<bool(QKeyEvent *)> handler);

    // The control that has the focus as this form sees it; null when none does.
    QWidget *activeControl() const;
    // Moves the focus to control and runs the exit and enter handlers concerned before
    // returning, whether or not the window is active. Null takes the focus away from the
    // focused control onto the form itself, so that its exit handlers run now. A control that
    // is disabled or hidden cannot take the focus: std::runtime_error.
    void setActiveControl(QWidget *control);

    // Moves the focus to the next control in tab order, exactly as the Tab key does. Returns
    // whether the focus moved.
    bool focusNextControl();
    // Return or the keypad's Enter.
    static bool isEnterKey(const QKeyEvent *event);

protected:
    // Called, through the dispatch, for each key press meant for a control of this form while
    // key preview is on, before the control sees it. Return true to swallow the key; a
    // failure or an abort swallows it as well. Derived forms call their base first.
    virtual bool keyPressPreview(QKeyEvent *event);

    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ControlHandlers
    {
        QPointer<QWidget> control;
        std::function<void()> enter;
        std::function<void()> exit;
        std::function<bool(QKeyEvent *)> keyDown;
    };

    ControlHandlers &handlersOf(QWidget *control);
    void focusMovedTo(QWidget *now);
    // Copies of the handlers of the registered controls that contain widget, innermost first.
    // Copies, because a handler may register or remove handlers while the chain is walked.
    std::vector<ControlHandlers> chainOf(QWidget *widget) const;
    bool handleKeyPress(QWidget *receiver, QKeyEvent *event);
    bool ownsPopup(const QWidget *popup) const;

    bool m_keyPreview = false;
    std::vector<ControlHandlers> m_handlers;
    QPointer<QWidget> m_current; // the control whose enter handlers have run
    QPointer<QWidget> m_target; // where the focus last went inside this form
    int m_transitions = 0; // focus transitions of this form under way on the stack
    QMetaObject::Connection m_focusConnection;
};

} // namespace norva::ui
