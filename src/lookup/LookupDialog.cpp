// The shared frame, menus and keys of the lookup dialogs, and the word-search panel controls.
#include "lookup/LookupDialog.h"

#include "lookup/LookupControls.h"
#include "lookup/LookupSearch.h"
#include "module/U_Datamodule_Library.h"
#include "platform/ui/Dispatch.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace norva::lookup {

// Builds the modal frame that every lookup dialog shares, and the word-search panel's controls.
// The constructor puts the tool bar with OK and Cancela into a margin-free vertical column; a
// derived dialog then adds its search panel, its menus and, for word search, the lists, search box
// and case radios. The buttons and the menu items OK1 and Cancela1 both end in B_OKClick or
// B_CancelaClick, which close the dialog as Accepted or Rejected. menuKeys handles F3, Escape and
// Enter itself, so the menu shortcuts only label the items. applyPanelSearch turns the panel's
// current choices into Query's condition.
LookupDialog::LookupDialog(QWidget *parent, const QString &name, int width, int height)
    : Form(parent), Query(QString::fromLatin1(norva::module::kDatabaseName))
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("Pesquisa "));
    setModal(true);
    setKeyPreview(true);
    resize(width, height);

    // With no margins or spacing, the tool bar and the panel appended later by addSearchPanel sit
    // edge to edge, in the order they are added.
    m_frame = new QVBoxLayout(this);
    m_frame->setContentsMargins(0, 0, 0, 0);
    m_frame->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    B_OK = addToolButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = addToolButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    m_frame->addWidget(ToolBar1);

    using norva::ui::connectGuarded;
    connectGuarded(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    connectGuarded(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
}

LookupDialog::~LookupDialog() = default;

QToolButton *LookupDialog::addLocalizaButton()
{
    // The button lands after B_Cancela because the tool bar keeps the order of adding. It starts
    // disabled; passed to addSearchControls as enabledByText, it becomes enabled once the search
    // box gets text.
    QToolButton *button =
            addToolButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                          QStringLiteral("Localiza um registro"));
    button->setEnabled(false);
    return button;
}

QGridLayout *LookupDialog::addSearchPanel()
{
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    // Panel1 is the parent of every control addSearchControls creates, so this must run before it.
    Panel1 = panel;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *grid = new QGridLayout(Panel1);
    grid->setContentsMargins(6, 4, 6, 4);
    m_frame->addWidget(Panel1);
    return grid;
}

QAction *LookupDialog::addMenus(const QString &searchCaption, const QString &findName,
                                const QString &findCaption)
{
    // OK1 and the find item both show Return. menuKeys' inSearch flag, not these shortcuts,
    // decides which one a Return press triggers.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addAction(searchCaption);
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparator();
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcut(QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // The find item is not connected here; it is handed back to the caller.
    QAction *find = PopupMenu2->addAction(findCaption);
    find->setObjectName(findName);
    find->setShortcut(QKeySequence(Qt::Key_Return));

    using norva::ui::connectGuarded;
    connectGuarded(OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    connectGuarded(Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });
    return find;
}

void LookupDialog::popUpOn(QWidget *widget, QMenu *menu)
{
    // CustomContextMenu makes the widget report the request point in its own coordinates;
    // mapToGlobal turns it into the screen position popup needs. The menu is the connection's
    // context, so the connection goes away with the menu.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, menu,
            [widget, menu](const QPoint &at) { menu->popup(widget->mapToGlobal(at)); });
}

bool LookupDialog::menuKeys(const QKeyEvent *event, QAction *find, bool inSearch)
{
    // Any modifier except the keypad one refuses the key. Shift+F3 or Ctrl+Return returns false
    // and passes on, while keypad Enter still counts.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (event->key() == Qt::Key_F3) {
        // F3 is taken even while Pesquisar1 is disabled, so the key never reaches the focused
        // control.
        if (Pesquisar1->isEnabled())
            Pesquisar1->trigger();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        Cancela1->trigger();
        return true;
    }
    if (isEnterKey(event)) {
        (inSearch ? find : OK1)->trigger();
        return true;
    }
    return false;
}

void LookupDialog::B_OKClick()
{
    done(QDialog::Accepted);
}

void LookupDialog::B_CancelaClick()
{
    done(QDialog::Rejected);
}

WordSearchDialog::~WordSearchDialog() = default;

void WordSearchDialog::addSearchControls(const QStringList &operators, QToolButton *enabledByText)
{
    // ComboBox1 is left empty here. ComboBox2 is bold and holds the operators in the order given.
    ComboBox1 = makeList(Panel1, QStringLiteral("ComboBox1"));
    ComboBox2 = makeList(Panel1, QStringLiteral("ComboBox2"), true);
    ComboBox2->addItems(operators);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    const CaseRadios radios = makeCaseRadios(Panel1);
    RadioMaiuscula = radios.upper;
    RadioMinuscula = radios.lower;
    RadioIdentico = radios.identical;
    // The button follows the text only from its first change. Until then it keeps its own state,
    // which for addLocalizaButton's disabled button matches the empty box.
    if (enabledByText)
        connect(Word_Search, &QLineEdit::textChanged, enabledByText,
                [enabledByText](const QString &text) {
                    enabledByText->setEnabled(!text.isEmpty());
                });
}

void WordSearchDialog::placeStacked(QGridLayout *grid)
{
    // Row 0 holds the two lists and row 1 the search box across both columns; column 2 holds the
    // three radios. Stretch 2 to 1 gives the column list twice the operator list's extra width.
    grid->addWidget(ComboBox1, 0, 0);
    grid->addWidget(ComboBox2, 0, 1);
    grid->addWidget(Word_Search, 1, 0, 1, 2);
    grid->addWidget(RadioMaiuscula, 0, 2);
    grid->addWidget(RadioMinuscula, 1, 2);
    grid->addWidget(RadioIdentico, 2, 2);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
}

void WordSearchDialog::applyPanelSearch()
{
    // The CaseRadios made in addSearchControls is not kept, so it is rebuilt from the stored
    // buttons; choice() reads which one is checked.
    const CaseRadios radios{ RadioMaiuscula, RadioMinuscula, RadioIdentico };
    // applySearch throws std::logic_error when Query lacks its marker lines. It only rewrites the
    // lines and binds the value; Query is not reopened here.
    applySearch(Query, ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(),
                radios.choice());
}

} // namespace norva::lookup
