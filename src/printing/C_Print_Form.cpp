// TF_Print_Form: the tool bar and pop-up menu of the report parameter forms, the guarded
// dispatch of their run buttons, the access check when shown and the Enter navigation.
#include "printing/C_Print_Form.h"

#include "controls/C_Form5.h"
#include "controls/FormFont.h"
#include "controls/FormKeyPress.h"
#include "controls/ToolBarPanel.h"
#include "module/U_NORVA.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/Pictures.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPrinter>
#include <QScreen>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace norva::printing {

using norva::ui::Picture;
using norva::ui::Pictures;

namespace {

const QColor Navy(0x00, 0x00, 0x80);

// Builds one flat tool bar button of 80 × 26, with its caption beside a 16-pixel picture in bold
// navy, and appends it to the bar, which parents it.
QToolButton *speedButton(QToolBar *bar, const char *name, const QString &caption,
                         const QString &hint, Picture picture)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setIconSize(QSize(16, 16));
    // Taken from iconSize() after it is set, so the picture is drawn at the size the button shows
    // it, as Pictures::icon expects.
    button->setIcon(Pictures::icon(picture, button->iconSize()));
    button->setAutoRaise(true); // flat
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFixedSize(80, 26);
    button->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus
    QFont font = bar->font();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Navy);
    button->setPalette(palette);
    bar->addWidget(button);
    return button;
}

} // namespace

// The layout is the tool bar strip over a client area that derived forms fill. Each run button
// starts bound to an empty handler, which setOnClick replaces before runFormCreate wraps them.
TF_Print_Form::TF_Print_Form(QWidget *parent)
    // Fixed single border with the system menu only: no minimise or maximise box.
    : Form(parent,
           Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("F_Print_Form"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setFont(norva::controls::designFont());
    setFixedSize(467, 199);
    // Lets keys reach keyPressPreview below before the focused control, which the Enter navigation
    // relies on.
    setKeyPreview(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    const norva::controls::ToolBarPanel strip = norva::controls::makeToolBarPanel(this);
    Panel_ToolBar = strip.panel;
    Panel_TopToolBar = strip.top;
    ToolBar1 = strip.toolBar;
    Bevel_Panel = strip.bevel;

    B_Visualiza = speedButton(ToolBar1, "B_Visualiza", QStringLiteral("&Visualiza"),
                              QStringLiteral("Exibe o relatório no vídeo"), Picture::Preview);
    B_Imprime = speedButton(ToolBar1, "B_Imprime", QStringLiteral("&Imprime"),
                            QStringLiteral("Imprime o relatório"), Picture::Print);
    // A plain 8-pixel gap that sets Sair apart from the two run buttons.
    ToolButton7 = new QWidget(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFixedSize(8, 26);
    ToolBar1->addWidget(ToolButton7);
    B_Sair = speedButton(ToolBar1, "B_Sair", QStringLiteral("&Sair"),
                         QStringLiteral("Fecha a tela"), Picture::Exit);

    outer->addWidget(Panel_ToolBar);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    outer->addWidget(m_client, 1);

    // A tool bar lays itself out and drops its height limits: fixed once it is built.
    ToolBar1->setFixedHeight(30);

    // Each click runs whatever handler the button has at that moment: the base one, the
    // derived form's, or (after FormCreate) the guarded dispatch.
    norva::ui::connectGuarded(B_Visualiza, &QToolButton::clicked, this, [this] {
        // The handler is copied before the call, so a handler that replaces its own binding still
        // finishes with the copy.
        if (NotifyEvent handler = m_visualizaClick)
            handler(B_Visualiza);
    });
    norva::ui::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this] {
        if (NotifyEvent handler = m_imprimeClick)
            handler(B_Imprime);
    });
    norva::ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });
    // The base layout's bindings: the empty handlers, not their overrides.
    m_visualizaClick = [this](QObject *sender) {
        TF_Print_Form::B_VisualizaClick(sender);
    };
    m_imprimeClick = [this](QObject *sender) {
        TF_Print_Form::B_ImprimeClick(sender);
    };

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const char *name, const QString &caption, const QKeySequence &key) {
        QAction *action = PopupMenu1->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        // The keys work anywhere in the window without the menu being open. Bound to no
        // handler, they are taken and do nothing.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    Visualiza1 =
            item("Visualiza1", QStringLiteral("&Visualiza"), QKeySequence(Qt::CTRL | Qt::Key_L));
    Imprime1 = item("Imprime1", QStringLiteral("&Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Sair1 = item("Sair1", QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    // A right click anywhere on the form opens the same menu at the pointer.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });

    // Centred on the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TF_Print_Form::~TF_Print_Form() = default;

// Only the two run buttons take a handler; any other button, Sair included, throws
// invalid_argument. After runFormCreate, this replaces the guarded dispatch itself.
void TF_Print_Form::setOnClick(QToolButton *button, NotifyEvent handler)
{
    if (button == B_Visualiza)
        m_visualizaClick = std::move(handler);
    else if (button == B_Imprime)
        m_imprimeClick = std::move(handler);
    else
        throw std::invalid_argument("TF_Print_Form::setOnClick: not a run button");
}

// The reference names the stored binding and sees later replacements: before FormCreate it is what
// a click runs, after it the dispatch wrapper.
const TF_Print_Form::NotifyEvent &TF_Print_Form::onClick(QToolButton *button) const
{
    if (button == B_Visualiza)
        return m_visualizaClick;
    if (button == B_Imprime)
        return m_imprimeClick;
    throw std::invalid_argument("TF_Print_Form::onClick: not a run button");
}

// Made on first use and kept for the form's life, so printer settings chosen in B_ConfiguraClick
// hold for later prints from the same form.
QPrinter &TF_Print_Form::PrintDialog1()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void TF_Print_Form::runFormCreate()
{
    norva::ui::dispatch([this] { FormCreate(); });
}

// Must run once, after the derived form has set its handlers. Those move to EventoVisualizaFilho
// and EventoImprimeFilho, and the buttons then reach them only through dispara, with its
// one-at-a-time guard.
void TF_Print_Form::FormCreate()
{
    QCoreApplication::processEvents();
    EventoVisualizaFilho = m_visualizaClick;
    EventoImprimeFilho = m_imprimeClick;
    m_visualizaClick = [this](QObject *sender) {
        DisparaVisualiza(sender);
    };
    m_imprimeClick = [this](QObject *sender) {
        DisparaImprime(sender);
    };
    BotaoClicado = false;
}

// Both run buttons follow the one print permission, looked up under the form's object name each
// time it is shown.
void TF_Print_Form::FormShow()
{
    B_Imprime->setEnabled(norva::module::PermissaoAcesso(QStringLiteral("print"), objectName()));
    B_Visualiza->setEnabled(norva::module::PermissaoAcesso(QStringLiteral("print"), objectName()));
}

// Enter only. In a grid it steps the current cell one column right on the same row and leaves the
// key for the grid; elsewhere it is swallowed and the focus moves to the next control.
void TF_Print_Form::FormKeyPress(QChar &key)
{
    if (key != QChar(13))
        return;
    // Walks up from the active control to the form, so an editor inside a grid counts as the grid.
    for (QWidget *w = activeControl(); w && w != this; w = w->parentWidget()) {
        if (auto *grid = qobject_cast<norva::controls::TDBGrid *>(w)) {
            const QAbstractItemModel *model = grid->model();
            if (model && model->columnCount() > 0) {
                const QModelIndex current = grid->currentIndex();
                const int row = current.isValid() ? current.row() : 0;
                const int column = current.isValid() ? current.column() : 0;
                // Wraps at the last column: with 4 columns, column 3 goes to column 0 of the same
                // row, and no current cell goes to column 1 of row 0. A model with no rows moves
                // nothing.
                const int next = column < model->columnCount() - 1 ? column + 1 : 0;
                if (row < model->rowCount())
                    grid->setCurrentIndex(model->index(row, next));
            }
            return; // the grid receives the Enter as well
        }
    }
    key = QChar(0);
    focusNextControl();
}

void TF_Print_Form::B_SairClick()
{
    close();
}

void TF_Print_Form::B_VisualizaClick(QObject *) { }

void TF_Print_Form::B_ImprimeClick(QObject *) { }

void TF_Print_Form::B_ConfiguraClick()
{
    norva::ui::Dialogs::instance().printDialog(PrintDialog1(), true);
}

void TF_Print_Form::DisparaVisualiza(QObject *sender)
{
    dispara(EventoVisualizaFilho, sender);
}

void TF_Print_Form::DisparaImprime(QObject *sender)
{
    dispara(EventoImprimeFilho, sender);
}

// A second click while a handler still runs, as when that handler lets events through, throws
// Abort instead of running twice. Idle clears the flag on every way out, exceptions included, so
// the next click runs.
void TF_Print_Form::dispara(const NotifyEvent &handler, QObject *sender)
{
    setActiveControl(nullptr);
    if (BotaoClicado)
        throw norva::ui::Abort();
    BotaoClicado = true;
    struct Idle
    {
        bool &flag;
        ~Idle() { flag = false; }
    } idle{ BotaoClicado };
    if (handler)
        handler(sender);
}

// Only shows the program asks for run FormShow. A spontaneous show from the window system, such as
// a restore, leaves the buttons' state as it was.
void TF_Print_Form::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    if (!event->spontaneous())
        norva::ui::dispatch([this] { FormShow(); });
}

void TF_Print_Form::resizeEvent(QResizeEvent *event)
{
    Form::resizeEvent(event);
    // Places the bevel again for the new width.
    norva::controls::placeBevel(Panel_ToolBar, Bevel_Panel, width());
}

// The base preview gets the key first; only keys it leaves are offered to FormKeyPress's Enter
// handling.
bool TF_Print_Form::keyPressPreview(QKeyEvent *event)
{
    if (Form::keyPressPreview(event))
        return true;
    return norva::controls::enterThroughFormKeyPress(event,
                                                     [this](QChar &key) { FormKeyPress(key); });
}

} // namespace norva::printing
