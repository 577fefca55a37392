// U_Preview: construction of F_Preview's controls, their wiring through the dispatch, and the
// handlers: generation on first focus, paging, zoom, keys of the page number field, printing
// and closing.
#include "printing/U_Preview.h"

#include "printing/PreviewSearch.h"
#include "printing/PreviewSidePanel.h"

#include "controls/FormFont.h"

#include "controls/NumEdit.h"
#include "platform/reporting/Output.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/viewer/ReportViewer.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/Progress.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace norva::printing {

using norva::controls::TNumEdit;
using norva::reporting::ReportViewer;
using norva::ui::Picture;
using norva::ui::Pictures;

namespace {

// Colour of the toolbar buttons' captions and of the boxes' titles.
const QColor Navy(0x00, 0x00, 0x80);

// The zoom entries of AdrockComboBox1 in list order, and their effect on the viewer.
struct ZoomEntry
{
    const char *text;
    ReportViewer::ZoomSetting setting;
    int percentage; // for ZoomSetting::Percentage
};

// The list's order is AdrockComboBox1's order, and entries are matched by text. "Tamanho Normal"
// and "100%" give the same zoom, and index 0 (page width) is what FormShow selects.
const ZoomEntry ZoomEntries[] = {
    { "Largura da Página", ReportViewer::ZoomSetting::PageWidth, 0 },
    { "Página Inteira", ReportViewer::ZoomSetting::WholePage, 0 },
    { "Tamanho Normal", ReportViewer::ZoomSetting::Percentage, 100 },
    { "10%", ReportViewer::ZoomSetting::Percentage, 10 },
    { "25%", ReportViewer::ZoomSetting::Percentage, 25 },
    { "50%", ReportViewer::ZoomSetting::Percentage, 50 },
    { "75%", ReportViewer::ZoomSetting::Percentage, 75 },
    { "100%", ReportViewer::ZoomSetting::Percentage, 100 },
    { "150%", ReportViewer::ZoomSetting::Percentage, 150 },
};

// How many lines a paging key scrolls.
constexpr int LinesPerPageKey = 10;

// A toolbar with a sunken line along its bottom edge.
class LinedToolBar : public QToolBar
{
public:
    using QToolBar::QToolBar;

protected:
    // Draws over the bottom two pixel rows, a dark line above a light one, so the edge looks
    // sunken.
    void paintEvent(QPaintEvent *event) override
    {
        QToolBar::paintEvent(event);
        QPainter p(this);
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(0, height() - 2, width(), height() - 2);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
};

// A 65 × 50 button with a 24-pixel icon above a bold navy caption. It takes no focus, so clicking
// it leaves the keyboard focus in the page field, whose key handler scrolls the viewer.
QToolButton *toolbarButton(QWidget *parent, const QString &caption, const QString &hint,
                           Picture picture)
{
    auto *button = new QToolButton(parent);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIconSize(QSize(24, 24));
    button->setIcon(Pictures::icon(picture, button->iconSize()));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFixedSize(65, 50);
    button->setFocusPolicy(Qt::NoFocus);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Navy);
    button->setPalette(palette);
    return button;
}

// Placed by hand inside its box, 20 pixels down, under the box's title. The left offsets used (4,
// 29, 92, 117) leave 56 to 90 for NumEdit1.
QToolButton *speedButton(QWidget *parent, const QString &hint, Picture picture, int left)
{
    auto *button = new QToolButton(parent);
    button->setToolTip(hint);
    button->setIconSize(QSize(16, 16));
    button->setIcon(Pictures::icon(picture, button->iconSize()));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(left, 20, 25, 25);
    return button;
}

// A sunken box of the toolbar with its navy title at the top.
QFrame *toolbarBox(QWidget *parent, QLabel *&title, const QString &caption, QSize size)
{
    // title is returned through the reference so the caller can keep and name the label.
    auto *box = new QFrame(parent);
    box->setFrameShape(QFrame::Panel);
    box->setFrameShadow(QFrame::Sunken);
    box->setFixedSize(size);
    title = new QLabel(caption, box);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Navy);
    title->setPalette(palette);
    // Inside a toolbar a widget's text takes the button text colour unless told otherwise.
    title->setForegroundRole(QPalette::WindowText);
    title->move(6, 3);
    return box;
}

// Each item's key works in the whole window while the menu is closed, once the action is also
// added to the window (see the constructor).
QAction *menuItem(QMenu *menu, const QString &caption, const QKeySequence &keys)
{
    QAction *action = menu->addAction(caption);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

// The nearest whole number to value within int's range, truncated towards zero like a page
// number typed with decimals.
int wholePageNumber(double value)
{
    // Examples: 3.9 gives 3, -2.7 gives -2 and 1e12 gives INT_MAX.
    const double whole = std::trunc(value);
    if (whole >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (whole <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(whole);
}

} // namespace

// Builds a maximized dialog whose layout from top to bottom is the toolbar, the hidden search bar,
// the side panel beside the viewer, and the status line. Every control's event then reaches its
// handler through the dispatch.
TF_Preview::TF_Preview(QWidget *owner)
    : Form(owner,
           Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setFont(norva::controls::designFont());
    resize(979, 692);
    // Centred on the owner's screen (or the primary screen) before it is maximized, so the window
    // comes back centred when restored.
    if (const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowState(Qt::WindowMaximized);

    // ---- toolbar
    ToolBar1 = new LinedToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);

    B_Sair = toolbarButton(ToolBar1, QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                           Picture::Exit);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Imprime = toolbarButton(ToolBar1, QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"), Picture::Print);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    B_Salvar = toolbarButton(ToolBar1, QStringLiteral("Sal&var"),
                             QStringLiteral("Salvar o relatório em um arquivo (Ctrl+S)"),
                             Picture::Save);
    B_Salvar->setObjectName(QStringLiteral("B_Salvar"));
    // Toolbar order: Sair, Imprime, Salvar, an 8-pixel gap, the paging box, the zoom box, then
    // Índice.
    ToolBar1->addWidget(B_Sair);
    ToolBar1->addWidget(B_Imprime);
    ToolBar1->addWidget(B_Salvar);
    auto *divider = new QWidget(ToolBar1);
    divider->setFixedWidth(8);
    ToolButton7 = ToolBar1->addWidget(divider);

    // 49 pixels high, so it fits the 55-pixel toolbar.
    Panel2 = toolbarBox(ToolBar1, Label2, QStringLiteral("Paginação"), QSize(155, 49));
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Label2->setObjectName(QStringLiteral("Label2"));
    SpeedButton3 = speedButton(Panel2, QStringLiteral("Primeira página"), Picture::FirstPage, 4);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton4 =
            speedButton(Panel2, QStringLiteral("Página anterior"), Picture::PreviousPage, 29);
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setGeometry(56, 21, 34, 23);
    QFont numberFont = NumEdit1->font();
    numberFont.setBold(true);
    numberFont.setPixelSize(13);
    NumEdit1->setFont(numberFont);
    NumEdit1->setAlignment(Qt::AlignHCenter);
    // Whole page numbers only; the value is still read as a double and truncated on exit.
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    SpeedButton5 = speedButton(Panel2, QStringLiteral("Próxima página"), Picture::NextPage, 92);
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    SpeedButton6 = speedButton(Panel2, QStringLiteral("Última página"), Picture::LastPage, 117);
    SpeedButton6->setObjectName(QStringLiteral("SpeedButton6"));
    ToolBar1->addWidget(Panel2);

    Panel3 = toolbarBox(ToolBar1, Label3, QStringLiteral("Zoom"), QSize(138, 49));
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Label3->setObjectName(QStringLiteral("Label3"));
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->setGeometry(6, 20, 124, 23);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    // The list is filled from ZoomEntries, so a list index and a table index name the same entry.
    for (const ZoomEntry &entry : ZoomEntries)
        AdrockComboBox1->addItem(QString::fromUtf8(entry.text));
    ToolBar1->addWidget(Panel3);
    B_Indice = toolbarButton(ToolBar1, QStringLiteral("Índi&ce"),
                             QStringLiteral("Mostrar o índice e as miniaturas das páginas"),
                             Picture::Preview);
    B_Indice->setObjectName(QStringLiteral("B_Indice"));
    // Checkable: its toggled state shows or hides the side panel (wired below).
    B_Indice->setCheckable(true);
    ToolBar1->addWidget(B_Indice);

    // ---- viewer and status line
    ppViewer1 = new ReportViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    // The viewer never takes the focus: keys typed in the page field scroll it through
    // NumEdit1KeyDown.
    ppViewer1->setFocusPolicy(Qt::NoFocus);
    // "Página X de N" as soon as the pages are counted, behind the page on display.
    ppViewer1->setCountsPagesInBackground(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont statusFont = L_Status->font();
    statusFont.setBold(true);
    L_Status->setFont(statusFont);
    auto *statusLayout = new QHBoxLayout(Panel1);
    statusLayout->setContentsMargins(4, 0, 4, 0);
    statusLayout->addWidget(L_Status);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    SearchBar = new PreviewSearch(ppViewer1, this);
    layout->addWidget(SearchBar);
    SidePanel = new PreviewSidePanel(ppViewer1, this);
    auto *pageArea = new QHBoxLayout;
    pageArea->setContentsMargins(0, 0, 0, 0);
    pageArea->setSpacing(0);
    pageArea->addWidget(SidePanel);
    // The viewer takes all the width left by the side panel, and this row takes all the height
    // left by the bars.
    pageArea->addWidget(ppViewer1, 1);
    layout->addLayout(pageArea, 1);
    layout->addWidget(Panel1);

    // ---- context menu; its keys act in the whole window
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = menuItem(PopupMenu1, QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    N1 = PopupMenu1->addSeparator();
    Irparapgina1 = menuItem(PopupMenu1, QStringLiteral("Ir para página ..."),
                            QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = menuItem(PopupMenu1, QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    N3 = PopupMenu1->addSeparator();
    Sair1 = menuItem(PopupMenu1, QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    // Added to the window so their keys work without opening the menu; keyPressPreview also
    // matches them, so keys the field would consume still reach them.
    addActions({ Imprime1, Irparapgina1, Zoom1, Sair1 });
    setKeyPreview(true);

    // Only the page number field and the zoom list take the focus, in this order.
    setTabOrder(NumEdit1, AdrockComboBox1);

    // ---- events
    using norva::ui::connectGuarded;
    // Entering the field generates the report once per showing; leaving it goes to the typed page.
    NumEdit1->setOnEnter([this](TNumEdit *) { NumEdit1Enter(); });
    NumEdit1->setOnExit([this](TNumEdit *) { NumEdit1Exit(); });
    setKeyDownHandler(NumEdit1, [this](QKeyEvent *event) {
        NumEdit1KeyDown(event);
        return false;
    });
    connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connectGuarded(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connectGuarded(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    connectGuarded(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
    // activated fires only on a choice by the user, so setCurrentIndex in FormShow selects an
    // entry without changing the zoom.
    connectGuarded(AdrockComboBox1, &QComboBox::activated, this,
                   [this] { AdrockComboBox1Change(); });
    connectGuarded(ppViewer1, &ReportViewer::pageChanged, this, [this] { ppViewer1PageChange(); });
    connectGuarded(ppViewer1, &ReportViewer::zoomStepRequested, this,
                   [this](int steps) { zoomSteps(steps); });
    // A new search count rewrites the status line with the count appended.
    connectGuarded(SearchBar, &PreviewSearch::countChanged, this,
                   [this] { ppViewer1StatusChange(); });
    connectGuarded(B_Indice, &QToolButton::toggled, this,
                   [this](bool shown) { SidePanel->setVisible(shown); });
    connectGuarded(ppViewer1, &ReportViewer::statusChanged, this,
                   [this] { ppViewer1StatusChange(); });
    connectGuarded(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(); });
    connectGuarded(B_Salvar, &QToolButton::clicked, this, [this] { B_SalvarClick(); });
    // A PDF of the report, made again for the file: the pages the preview shows.
    addSaveFormat(
            { QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"), [this](const QString &path) {
                 savePdf(path);
             } });
    connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });
    connectGuarded(Imprime1, &QAction::triggered, this, [this] { Imprime1Click(); });
    connectGuarded(Irparapgina1, &QAction::triggered, this, [this] { Irparapgina1Click(); });
    connectGuarded(Zoom1, &QAction::triggered, this, [this] { Zoom1Click(); });
    connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(); });
}

TF_Preview::~TF_Preview()
{
    // The field's handlers reach into this window, which is being destroyed.
    NumEdit1->setOnEnter({});
    NumEdit1->setOnExit({});
}

// The viewer keeps a pointer to report, so the report must outlive the modal loop. Generation is
// not started here but when NumEdit1 first gets the focus.
void TF_Preview::Execute(norva::reporting::Report &report)
{
    ppViewer1->setReport(&report);
    exec();
}

void TF_Preview::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // Show events from the window system, such as a restore from minimized, are spontaneous. Only
    // the show the program asks for runs FormShow and moves the focus.
    if (event->spontaneous())
        return;
    norva::ui::dispatch([this] { FormShow(); });
    // The field is first in the tab order: it gets the focus as the window becomes active.
    NumEdit1->setFocus(Qt::TabFocusReason);
}

void TF_Preview::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu1->popup(event->globalPos());
    event->accept();
}

// Order: the base form's preview, then the search keys, then Ctrl+S, then the menu items' keys.
// Esc reaches Sair1, and so closes the window, only when searchKey has not taken it.
bool TF_Preview::keyPressPreview(QKeyEvent *event)
{
    if (Form::keyPressPreview(event))
        return true;
    if (searchKey(event))
        return true;
    if (event->key() == Qt::Key_S
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        B_Salvar->click();
        return true;
    }
    // The pressed combination as a sequence: Ctrl+G equals Irparapgina1's shortcut and triggers
    // it. Separators and disabled items are skipped.
    const QKeySequence pressed(event->keyCombination());
    for (QAction *item : PopupMenu1->actions()) {
        if (!item->isSeparator() && item->isEnabled() && item->shortcut() == pressed) {
            item->trigger();
            return true;
        }
    }
    return false;
}

// ---- handlers

void TF_Preview::FormShow()
{
    // Cleared on each showing, so the field's first focus generates the report again.
    Executed = false;
    // The viewer starts at page width already: the entry is only shown, not applied.
    AdrockComboBox1->setCurrentIndex(0);
}

void TF_Preview::NumEdit1Enter()
{
    // Focus returns to the field after every zoom choice and search; the flag keeps those returns
    // from generating again.
    if (Executed)
        return;
    ppViewer1->generate();
    Executed = true;
}

void TF_Preview::NumEdit1Exit()
{
    ppViewer1->gotoPage(wholePageNumber(NumEdit1->value()));
}

void TF_Preview::NumEdit1KeyDown(QKeyEvent *event)
{
    // The field handles keys on the viewer's behalf, because the viewer never takes the focus.
    QScrollBar *vertical = ppViewer1->verticalScrollBar();
    QScrollBar *horizontal = ppViewer1->horizontalScrollBar();
    // The line step also sizes the paging keys: with a step of 20, PageUp or PageDown moves 200.
    const int step = vertical->singleStep();
    const bool ctrlAlone = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit();
        break;
    case Qt::Key_PageUp:
        // At the top, PageUp turns to the previous page and shows its bottom, so repeated presses
        // run backwards through the report.
        if (vertical->value() != 0) {
            vertical->setValue(vertical->value() - LinesPerPageKey * step);
        } else {
            ppViewer1->priorPage();
            vertical->setValue(ppViewer1->pageEnd());
        }
        break;
    case Qt::Key_PageDown:
        // The page turns only when the position is exactly pageEnd(); otherwise the scroll moves
        // 10 steps, and a later press turns the page.
        if (vertical->value() == ppViewer1->pageEnd()) {
            ppViewer1->nextPage();
            vertical->setValue(0);
        } else {
            vertical->setValue(vertical->value() + LinesPerPageKey * step);
        }
        break;
    case Qt::Key_End:
        // Ctrl alone (keypad flag ignored) jumps to the last page; with Shift added it only
        // scrolls to the page's end.
        if (ctrlAlone)
            ppViewer1->lastPage();
        else
            vertical->setValue(ppViewer1->pageEnd());
        break;
    case Qt::Key_Home:
        if (ctrlAlone)
            ppViewer1->firstPage();
        else
            vertical->setValue(0);
        break;
    case Qt::Key_Left:
        horizontal->setValue(horizontal->value() - horizontal->singleStep());
        break;
    case Qt::Key_Right:
        horizontal->setValue(horizontal->value() + horizontal->singleStep());
        break;
    case Qt::Key_Up:
        vertical->setValue(vertical->value() - step);
        break;
    case Qt::Key_Down:
        vertical->setValue(vertical->value() + step);
        break;
    default:
        break;
    }
}

void TF_Preview::SpeedButton3Click()
{
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click()
{
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click()
{
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click()
{
    ppViewer1->lastPage();
}

void TF_Preview::AdrockComboBox1Change()
{
    // The entry is found by its text; text that matches no entry leaves the zoom unchanged.
    const QString chosen = AdrockComboBox1->currentText();
    for (const ZoomEntry &entry : ZoomEntries) {
        if (chosen != QString::fromUtf8(entry.text))
            continue;
        if (entry.setting == ReportViewer::ZoomSetting::Percentage)
            ppViewer1->setZoomPercentage(entry.percentage);
        else
            ppViewer1->setZoomSetting(entry.setting);
        break;
    }
    // The focus goes back to the page field so keys scroll the viewer again; Executed keeps this
    // from generating again.
    setActiveControl(NumEdit1);
}

void TF_Preview::zoomSteps(int steps)
{
    // The zoom in force as a percentage, whatever setting gave it.
    constexpr double MmPerInch = 25.4;
    // The zoom in force as a percentage: scale() works out as pixels per millimetre, and at 96 dpi
    // a scale of 96 / 25.4 gives 100.
    double current = ppViewer1->scale() * MmPerInch / ppViewer1->logicalDpiX() * 100.0;
    int chosen = -1;
    // Each step moves to the nearest listed percentage beyond the current one. For example, from a
    // page width of 83% two steps up reach 100, then 150; one step down from 10 finds none, so
    // chosen stays -1 and the zoom is left as is.
    for (int step = 0; step < std::abs(steps); ++step) {
        int best = -1;
        for (int i = 0; i < AdrockComboBox1->count(); ++i) {
            const ZoomEntry *entry = nullptr;
            // Looks up the table entry behind each list item by text; items that match nothing are
            // skipped.
            for (const ZoomEntry &e : ZoomEntries)
                if (AdrockComboBox1->itemText(i) == QString::fromUtf8(e.text))
                    entry = &e;
            // The percentages written as such ("Tamanho Normal" is "100%" again).
            if (!entry || entry->setting != ReportViewer::ZoomSetting::Percentage
                || !AdrockComboBox1->itemText(i).endsWith(QLatin1Char('%')))
                continue;
            const int p = entry->percentage;
            // The 0.5 margin keeps 100.3% from counting as below 100, which would make a step down
            // land on 100 again.
            const bool further = steps > 0 ? p > current + 0.5 : p < current - 0.5;
            if (!further)
                continue;
            if (best < 0 || (steps > 0 ? p < best : p > best)) {
                best = p;
                chosen = i;
            }
        }
        // Past the last percentage in that direction: the steps stop, and any entry already chosen
        // is applied.
        if (best < 0)
            break;
        current = best;
    }
    if (chosen < 0)
        return;
    AdrockComboBox1->setCurrentIndex(chosen);
    // Called directly because setCurrentIndex does not emit activated.
    AdrockComboBox1Change();
}

void TF_Preview::ppViewer1PageChange()
{
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

bool TF_Preview::searchKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // Ctrl+F opens the bar from anywhere in the window, with the focus in its field.
    if (key == Qt::Key_F && modifiers == Qt::ControlModifier) {
        SearchBar->open();
        return true;
    }
    // If the bar is hidden, F3 only opens it; the move needs a second press.
    if (key == Qt::Key_F3 && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
        if (!SearchBar->isVisible())
            SearchBar->open();
        else if (modifiers == Qt::ShiftModifier)
            SearchBar->previous();
        else
            SearchBar->next();
        return true;
    }
    // Enter and Esc belong to the search only while its field has the focus.
    if (focusWidget() != SearchBar->Edit)
        return false;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        SearchBar->next();
        return true;
    }
    // Only Key_Return counts with Shift: Shift with the keypad's Enter falls through.
    if (key == Qt::Key_Return && modifiers == Qt::ShiftModifier) {
        SearchBar->previous();
        return true;
    }
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        // Esc in the search field closes the search; elsewhere it still closes the window.
        SearchBar->close();
        // The focus leaves the field, so the next Esc closes the window.
        setActiveControl(NumEdit1);
        return true;
    }
    return false;
}

void TF_Preview::ppViewer1StatusChange()
{
    const QString count = SearchBar ? SearchBar->countText() : QString();
    // The viewer's status, then " — " and a count such as "3 de 12 ocorrências" while a search has
    // text.
    L_Status->setText(count.isEmpty() ? ppViewer1->status()
                                      : ppViewer1->status() + QStringLiteral(" — ") + count);
    // Generation runs without returning to the event loop, so the line is painted here to tell
    // which page is being made; a few times a second is enough for the eye, and painting it
    // for every page would slow down a long run to the last page.
    constexpr qint64 RepaintIntervalMs = 100;
    // m_statusPainted is invalid until the first paint, so the first change is painted at once.
    if (L_Status->isVisible()
        && (!m_statusPainted.isValid() || m_statusPainted.elapsed() >= RepaintIntervalMs)) {
        L_Status->repaint();
        m_statusPainted.start();
    }
}

void TF_Preview::B_ImprimeClick()
{
    ppViewer1->print();
}

void TF_Preview::savePdf(const QString &path)
{
    // Cancelling leaves no file: the writer discards what it wrote.
    norva::ui::Progress progress(QStringLiteral("Gravando o arquivo PDF..."), 0, this);
    norva::reporting::PdfOptions options;
    options.progress = [&](int pages) {
        progress.step(pages);
    };
    // Reached only through B_SalvarClick, which has already checked that report() is not null.
    norva::reporting::writePdf(*ppViewer1->report(), path, options);
}

void TF_Preview::addSaveFormat(SaveFormat format)
{
    m_saveFormats.push_back(std::move(format));
}

void TF_Preview::B_SalvarClick()
{
    // Without a report or a format there is nothing to save, and the click does nothing.
    if (!ppViewer1->report() || m_saveFormats.empty())
        return;
    QStringList filters;
    for (const SaveFormat &format : m_saveFormats)
        filters << format.filter;
    // The report's title as the name proposed, without what a file name cannot hold.
    QString name = ppViewer1->report()->title();
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("-"));
    if (name.isEmpty())
        name = QStringLiteral("relatorio");
    const norva::ui::Dialogs::SaveChoice choice = norva::ui::Dialogs::instance().saveFileDialog(
            QStringLiteral("Salvar como"), name + QLatin1Char('.') + m_saveFormats.front().suffix,
            filters);
    if (choice.path.isEmpty())
        return;
    // The kind chosen, else the one the name's suffix says, else the first.
    int kind = choice.filter;
    // When no filter is reported (negative), the suffix decides, ignoring case: "x.PDF" selects
    // the PDF entry.
    for (int i = 0; kind < 0 && i < int(m_saveFormats.size()); ++i)
        if (choice.path.endsWith(QLatin1Char('.') + m_saveFormats[std::size_t(i)].suffix,
                                 Qt::CaseInsensitive))
            kind = i;
    // Neither filter nor suffix matched: the first format.
    const SaveFormat &format = m_saveFormats[std::size_t(std::max(kind, 0))];
    QString path = choice.path;
    // The suffix is added when missing: "relatorio" becomes "relatorio.pdf" and "a.txt" becomes
    // "a.txt.pdf".
    if (!path.endsWith(QLatin1Char('.') + format.suffix, Qt::CaseInsensitive))
        path += QLatin1Char('.') + format.suffix;
    // The wait cursor lasts until write() returns or throws.
    norva::ui::WaitCursor wait;
    format.write(path);
}

void TF_Preview::B_SairClick()
{
    // Closing the window ends the modal loop that Execute started.
    close();
}

void TF_Preview::Imprime1Click()
{
    // Goes through the button's click, so the item and the button follow the same path, and a
    // disabled button ignores it.
    B_Imprime->click();
}

void TF_Preview::Irparapgina1Click()
{
    // Ctrl+G: the page field takes the focus, and leaving it or pressing Enter goes to the typed
    // page.
    setActiveControl(NumEdit1);
    // The number selected, so that typing replaces it.
    NumEdit1->selectAll();
}

void TF_Preview::Zoom1Click()
{
    // Ctrl+Z puts the focus in the zoom list, where the keyboard can choose an entry.
    setActiveControl(AdrockComboBox1);
}

void TF_Preview::Sair1Click()
{
    // Esc, when the search field did not take it, ends here and closes the window.
    B_Sair->click();
}

} // namespace norva::printing
