// TF_Print_Form: the base window of the module's report parameter forms. It gives every such
// form its tool bar (B_Visualiza shows the report on screen, B_Imprime prints it, B_Sair
// closes), Enter navigation between the parameter controls, the access check that enables the
// two run buttons when the window is shown, and the guard that keeps a run from starting a
// second time while one is still in progress (report generation and the preview process
// window messages, so a second click can arrive on the same thread before the first run ends).
//
// Contract with a derived form:
//  - its constructor binds its click handler to B_Visualiza and B_Imprime with setOnClick()
//    (one handler may serve both: it receives the pressed button as sender) and then calls
//    runFormCreate() as its last step. FormCreate captures whatever is bound at that moment
//    and puts the guarded dispatch in its place; a handler bound later bypasses the guard;
//  - a button left with the base binding runs the empty base handler: its click does nothing;
//  - a derived FormShow calls TF_Print_Form::FormShow first.
//
// PopupMenu1 repeats the tool bar's captions with the keys Ctrl+L, Ctrl+P and Esc, active
// anywhere in the window; the base form binds them to nothing, so the keys are taken and do
// nothing unless a derived form binds the items itself.
#pragma once

#include "platform/ui/Form.h"

#include <QString>

#include <functional>
#include <memory>

class QAction;
class QFrame;
class QKeyEvent;
class QMenu;
class QPrinter;
class QShowEvent;
class QToolBar;
class QToolButton;

namespace norva::printing {

class TF_Print_Form : public norva::ui::Form
{
    Q_OBJECT

public:
    // A click handler with the control that was clicked as sender.
    using NotifyEvent = std::function<void(QObject *sender)>;

    // Builds the window and its tool bar: caption "Relatorio", object name "F_Print_Form"
    // (derived forms replace both), client area 467 × 199 pixels, fixed size, centred on the
    // screen, font "MS Sans Serif" 8 points, key preview on. Both run buttons are bound to the
    // empty base handlers. FormCreate has not run yet (see runFormCreate).
    explicit TF_Print_Form(QWidget *parent = nullptr);
    ~TF_Print_Form() override;

    // Fields, in the order of the window's declaration.
    // True while a run started from B_Visualiza or B_Imprime is in progress.
    bool BotaoClicado = false;
    // The handlers bound to B_Visualiza and B_Imprime when FormCreate ran.
    NotifyEvent EventoVisualizaFilho;
    NotifyEvent EventoImprimeFilho;

    QWidget *Panel_ToolBar = nullptr; // 37 pixels high, white, at the top
    QWidget *Panel_TopToolBar = nullptr; // 5-pixel white strip at the top of Panel_ToolBar
    QToolBar *ToolBar1 = nullptr; // 30 pixels high, white, under the strip
    QToolButton *B_Visualiza = nullptr; // 80 × 26
    QToolButton *B_Imprime = nullptr; // 80 × 26
    QWidget *ToolButton7 = nullptr; // the 8-pixel divider before B_Sair
    QToolButton *B_Sair = nullptr; // 80 × 26
    QFrame *Bevel_Panel = nullptr; // the 3-pixel line along the bottom of Panel_ToolBar
    QMenu *PopupMenu1 = nullptr;
    QAction *Visualiza1 = nullptr; // Ctrl+L
    QAction *Imprime1 = nullptr; // Ctrl+P
    QAction *N1 = nullptr;
    QAction *Sair1 = nullptr; // Esc

    // The area under the tool bar where a derived form puts its controls.
    QWidget *clientArea() const { return m_client; }

    // The click handler bound to a run button (B_Visualiza or B_Imprime; any other button is
    // refused with std::invalid_argument). A click runs, through the dispatch, whatever is
    // bound at that moment; an empty handler makes the click do nothing.
    void setOnClick(QToolButton *button, NotifyEvent handler);
    const NotifyEvent &onClick(QToolButton *button) const;

    // The printer that PrintDialog1 configures (page-range selection enabled). Kept for the
    // life of the window, so a printer chosen once stays chosen.
    QPrinter &PrintDialog1();

    // Event handlers. The window runs each through the dispatch; called directly they run
    // outside it and their failures reach the caller.
    // Processes the waiting window messages, captures the run buttons' handlers into
    // EventoVisualizaFilho / EventoImprimeFilho, binds the buttons to DisparaVisualiza /
    // DisparaImprime and sets BotaoClicado to false.
    virtual void FormCreate();
    // The access check: PermissaoAcesso("print", objectName()) enables B_Imprime, then a
    // second request with the same arguments enables B_Visualiza.
    virtual void FormShow();
    // key is the typed character; the handler sets it to 0 to swallow it. Only Enter (13) is
    // handled: in a TDBGrid it selects the next column (the first after the last) and the grid
    // still gets the key; anywhere else it is swallowed and the focus moves on as with Tab.
    virtual void FormKeyPress(QChar &key);
    virtual void B_SairClick();
    // Empty: the inherited step that a derived handler of the same name calls first.
    virtual void B_VisualizaClick(QObject *sender);
    virtual void B_ImprimeClick(QObject *sender);
    // Shows the print dialog over PrintDialog1 (through the Dialogs service); the answer is
    // not used further. No control of the base form is bound to it.
    void B_ConfiguraClick();
    // The guarded dispatch: clears the active control (so the focused control's exit handler
    // runs now), drops the click with a silent abort while BotaoClicado is set, else sets it,
    // calls the captured handler with sender unchanged and clears it again on every path.
    void DisparaVisualiza(QObject *sender);
    void DisparaImprime(QObject *sender);

    // Runs FormCreate through the dispatch: a failure inside it goes to the application-wide
    // exception handler and the window stays created. Called once, by the most derived
    // constructor (a constructor cannot reach a derived override).
    void runFormCreate();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool keyPressPreview(QKeyEvent *event) override;

private:
    void dispara(const NotifyEvent &handler, QObject *sender);

    QWidget *m_client = nullptr;
    NotifyEvent m_visualizaClick;
    NotifyEvent m_imprimeClick;
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace norva::printing
