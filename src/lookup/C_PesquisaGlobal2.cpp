// The word-search lookup dialog: its layout, the opening, the search, the sort and the keys.
#include "lookup/C_PesquisaGlobal2.h"

#include "lookup/LookupControls.h"
#include "lookup/LookupGrid.h"
#include "lookup/LookupSearch.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>

namespace norva::lookup {

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : WordSearchDialog(parent, QStringLiteral("F_PesquisaGlobal2"), 705, 440)
{
    QGridLayout *search = addSearchPanel();
    // The operator list is built by operatorsContendoFirst; DefaultOperator in Open selects an
    // entry of this list, counted from 1.
    addSearchControls(operatorsContendoFirst());
    B_Pesquisa = new QPushButton(QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    // With autoDefault off, Enter in the panel is not taken by the button as the dialog default,
    // and keyPressPreview decides what it does.
    B_Pesquisa->setAutoDefault(false);
    search->addWidget(ComboBox1, 0, 0);
    search->addWidget(ComboBox2, 0, 1);
    search->addWidget(Word_Search, 0, 2);
    search->addWidget(B_Pesquisa, 0, 3);
    auto *caseRow = new QHBoxLayout;
    caseRow->addWidget(RadioMaiuscula);
    caseRow->addWidget(RadioMinuscula);
    caseRow->addWidget(RadioIdentico);
    caseRow->addStretch();
    search->addLayout(caseRow, 1, 0, 1, 4);
    // Extra width goes to column list, operator list and search box in the ratio 2:1:3; the
    // button's column does not stretch.
    search->setColumnStretch(0, 2);
    search->setColumnStretch(1, 1);
    search->setColumnStretch(2, 3);

    DBGrid1 = new LookupGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    frame()->addWidget(DBGrid1, 1);

    // Menus. Their shortcuts are shown in the menus; the keys themselves are read by the key
    // preview, because Enter means one thing in the search panel and another elsewhere.
    Localizar1 = addMenus(QStringLiteral("&Pesquisar"), QStringLiteral("Localizar1"),
                          QStringLiteral("&Localizar"));
    // PopupMenu1 is attached to both the form and the grid, and PopupMenu2 only to the search
    // panel.
    popUpOn(this, PopupMenu1);
    popUpOn(DBGrid1, PopupMenu1);
    popUpOn(Panel1, PopupMenu2);

    using norva::ui::connectGuarded;
    connectGuarded(B_Pesquisa, &QPushButton::clicked, this, [this] { B_PesquisaClick(); });
    connectGuarded(Pesquisar1, &QAction::triggered, this, [this] { B_PesquisaClick(); });
    connectGuarded(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(); });
    connectGuarded(DBGrid1, &LookupGrid::titleClicked, this,
                   [this](const QString &name) { DBGrid1TitleClick(name); });
    connectGuarded(DBGrid1, &LookupGrid::doubleClickedRows, this, [this] { B_OKClick(); });

    // Tab runs column, operator, value, button, the first case choice, then the grid.
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, B_Pesquisa);
    setTabOrder(B_Pesquisa, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1);
    centreOnScreen(this);
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

norva::db::Value TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField,
                                          int DefaultOperator, pgStyle Style)
{
    // The query is closed again and the grid emptied on every way out.
    struct Closer
    {
        TF_PesquisaGlobal2 *form;
        ~Closer() { form->closeQuery(); }
    } closer{ this };

    m_style = Style;
    // The instance is reused, so the previous statement is closed before its lines are replaced.
    Query.close();
    // The caller's query is wrapped as an inline view, followed by the WHERE and ORDER BY markers,
    // so later searches and sorts rewrite only the lines after it.
    Query.setLines(wrappedStatement(QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")")));
    // A failure to open throws here, before exec shows anything; the guard above still clears the
    // grid.
    openQuery();

    const bool wordSearch = Style == pgWordSearch;
    Panel1->setVisible(wordSearch);
    B_Pesquisa->setVisible(wordSearch);
    Pesquisar1->setEnabled(wordSearch);
    if (wordSearch) {
        ComboBox1->clear();
        // The column list is refilled from the opened rows, so its names follow the caller's
        // select list. In pgSingle it keeps the previous opening's entries.
        ComboBox1->addItems(DBGrid1->rows().columnNames());
        // Both defaults are 1-based: DefaultField 3 selects entry 2, while 0 or a value past the
        // list leaves no selection.
        selectEntry(ComboBox1, DefaultField - 1);
        selectEntry(ComboBox2, DefaultOperator - 1);
    }

    if (exec() != QDialog::Accepted)
        return {};
    // An accepted empty list gives null, and a ResultField outside the select list throws
    // DatabaseError; the guard still closes the query.
    return DBGrid1->acceptedValue(ResultField);
}

void TF_PesquisaGlobal2::openQuery()
{
    DBGrid1->openAndShow(Query);
}

void TF_PesquisaGlobal2::closeQuery()
{
    DBGrid1->closeAndClear(Query);
}

void TF_PesquisaGlobal2::B_PesquisaClick()
{
    // The wait cursor lasts for the rewrite and the new run, and is restored even when the server
    // rejects the statement.
    norva::ui::WaitCursor wait;
    applyPanelSearch();
    openQuery();
}

void TF_PesquisaGlobal2::Localizar1Click()
{
    B_PesquisaClick();
    // If the search throws, the focus is not moved.
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(const QString &ColumnName)
{
    norva::ui::WaitCursor wait;
    // applySort rewrites only the lines after the ORDER BY marker, so a search already in force
    // stays in the statement that is run again.
    applySort(Query, ColumnName);
    openQuery();
}

bool TF_PesquisaGlobal2::keyPressPreview(QKeyEvent *event)
{
    if (Form::keyPressPreview(event))
        return true;
    // The search panel's menu wins inside the panel, the form's everywhere else.
    QWidget *focused = focusWidget();
    // The third argument is true only while the focus is inside the visible panel, which gives the
    // panel's menu the keys there.
    return menuKeys(event, Localizar1,
                    focused && Panel1->isVisible() && Panel1->isAncestorOf(focused));
}

void TF_PesquisaGlobal2::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // A window coming back from being minimised is not a new showing.
    if (event->spontaneous())
        return;
    // Open has already run the query before exec, so a showing only places the focus: the search
    // box when it is offered, the grid otherwise.
    if (Panel1->isVisible() && Word_Search->isEnabled())
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

} // namespace norva::lookup
