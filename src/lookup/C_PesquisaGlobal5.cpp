// The ordered word-search lookup dialog: layout, opening, search with single-match acceptance,
// sort and keys.
#include "lookup/C_PesquisaGlobal5.h"

#include "lookup/LookupControls.h"
#include "lookup/LookupGrid.h"
#include "lookup/LookupSearch.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>

namespace norva::lookup {

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

namespace {
// Rows carry a column with this name: it is hidden in the grid and removed from the searchable
// column list. Names are compared in upper case, so "rowid" matches too.
const char kRowId[] = "ROWID";
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : WordSearchDialog(parent, QStringLiteral("F_PesquisaGlobal5"), 540, 438)
{
    // Its designed position, not centred.
    move(120, 90);
    // The button is created before the panel and handed to addSearchControls together with the
    // other controls.
    B_Localiza = addLocalizaButton();
    QGridLayout *search = addSearchPanel();
    addSearchControls(operatorsIniciadoFirst(), B_Localiza);
    placeStacked(search);

    DBGrid1 = new LookupGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(&Query);
    DBGrid1->setHiddenColumns({ QLatin1String(kRowId) });
    frame()->addWidget(DBGrid1, 1);

    Localizar1 = addMenus(QStringLiteral("&Localizar"), QStringLiteral("Localizar1"),
                          QStringLiteral("Localizar"));
    popUpOn(this, PopupMenu1);
    popUpOn(DBGrid1, PopupMenu1);
    // PopupMenu2 is attached to the search box alone, which matches the focus test in
    // keyPressPreview.
    popUpOn(Word_Search, PopupMenu2);

    using norva::ui::connectGuarded;
    connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    connectGuarded(Pesquisar1, &QAction::triggered, this, [this] { B_LocalizaClick(); });
    connectGuarded(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(); });
    connectGuarded(DBGrid1, &LookupGrid::titleClicked, this,
                   [this](const QString &name) { DBGrid1TitleClick(name); });
    connectGuarded(DBGrid1, &LookupGrid::doubleClickedRows, this, [this] { B_OKClick(); });

    // Tab starts at the search box, unlike the lists-first order of the other word-search dialog.
    setTabOrder(Word_Search, ComboBox1);
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1);
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

norva::db::Value TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField,
                                          int DefaultOperator, pgStyle Style,
                                          const QString &OrderField)
{
    struct Closer
    {
        TF_PesquisaGlobal5 *form;
        ~Closer() { form->DBGrid1->closeAndClear(form->Query); }
    } closer{ this };

    QStringList lines =
            wrappedStatement(QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"));
    // Example: an OrderField of " NOME " appends "ORDER BY " plus quotedIdentifier("NOME"); an
    // empty OrderField leaves the server's order.
    if (!OrderField.isEmpty())
        lines.append(QStringLiteral("ORDER BY ") + quotedIdentifier(trimmedValue(OrderField)));
    // The previous statement is closed and the grid cleared before the new lines go in; the open
    // below throws before exec on failure.
    DBGrid1->closeAndClear(Query);
    Query.setLines(lines);
    DBGrid1->openAndShow(Query);

    m_wordSearch = Style == pgWordSearch;
    Panel1->setVisible(m_wordSearch);
    setToolButtonVisible(B_Localiza, m_wordSearch);
    Pesquisar1->setEnabled(m_wordSearch);
    if (m_wordSearch) {
        const QStringList names = DBGrid1->rows().columnNames();
        ComboBox1->clear();
        ComboBox1->addItems(names);
        // If several names match, the loop keeps the last one.
        int rowId = -1;
        for (int i = 0; i < names.size(); ++i)
            if (names.at(i).toUpper() == QLatin1String(kRowId))
                rowId = i;
        int selected = DefaultField - 1;
        if (selected < 0 || selected >= names.size())
            selected = -1;
        // The ROWID entry goes; the selection stays on the same column, or on none when it was
        // the ROWID entry itself.
        if (rowId >= 0) {
            ComboBox1->removeItem(rowId);
            // Example: columns CODIGO, ROWID, NOME with DefaultField 3 gives selected 2, then 1
            // once ROWID at index 1 is removed, which is NOME again. DefaultField 2 pointed at
            // ROWID itself and selects nothing.
            if (selected == rowId)
                selected = -1;
            else if (selected > rowId)
                --selected;
        }
        selectEntry(ComboBox1, selected);
        selectEntry(ComboBox2, DefaultOperator - 1);
    }

    if (exec() != QDialog::Accepted)
        return {};
    // On acceptance, the value of column ResultField is read from the grid. The hidden ROWID
    // column is still part of the rows here.
    return DBGrid1->acceptedValue(ResultField);
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    {
        norva::ui::WaitCursor wait;
        applyPanelSearch();
        DBGrid1->openAndShow(Query);
    }
    // A single match is the pick; with more the first row is current (openAndShow).
    if (DBGrid1->rowCount() == 1)
        B_OKClick();
}

void TF_PesquisaGlobal5::Localizar1Click()
{
    B_LocalizaClick();
    // The search may have accepted a single match through B_OKClick; the grid gets the focus only
    // while the dialog is still visible.
    if (isVisible())
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(const QString &ColumnName)
{
    norva::ui::WaitCursor wait;
    applySort(Query, ColumnName);
    DBGrid1->openAndShow(Query);
}

bool TF_PesquisaGlobal5::keyPressPreview(QKeyEvent *event)
{
    if (Form::keyPressPreview(event))
        return true;
    // The search box carries its own menu; the lists, the case choice and the grid reach the
    // form's.
    return menuKeys(event, Localizar1, focusWidget() == Word_Search);
}

void TF_PesquisaGlobal5::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // A window coming back from being minimised is not a new showing.
    if (event->spontaneous())
        return;
    // m_wordSearch is set by Open before exec, so the focus follows this opening's style.
    // Selecting the kept text lets typing replace it.
    if (m_wordSearch) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

} // namespace norva::lookup
