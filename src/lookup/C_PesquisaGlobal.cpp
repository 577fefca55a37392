// The simple lookup dialog: layout, showing, search, re-ordering, acceptance and the keys.
#include "lookup/C_PesquisaGlobal.h"

#include "lookup/LookupControls.h"
#include "lookup/LookupGrid.h"
#include "lookup/LookupOrder.h"
#include "lookup/LookupSearch.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/Dispatch.h"

#include <QAction>
#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>

#include <stdexcept>

namespace norva::lookup {

TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

namespace {
// Name of the text parameter that the caller's statement must contain; setSearchParameter writes
// the LIKE-style pattern into it under this name.
const char kWordSearch[] = "WordSearch";
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : LookupDialog(parent, QStringLiteral("F_PesquisaGlobal"), 426, 336)
{
    QGridLayout *search = addSearchPanel();
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    RadioButton1 = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setToolTip(
            QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton2 = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setToolTip(
            QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    // The group makes the three modes exclusive. RadioButton1 is checked here and is not reset on
    // later showings, so the last mode chosen stays in force.
    auto *modes = new QButtonGroup(Panel1);
    modes->addButton(RadioButton1);
    modes->addButton(RadioButton2);
    modes->addButton(RadioButton3);
    RadioButton1->setChecked(true);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = new QPushButton(QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    // With autoDefault off, the button does not become the dialog's default when it gets focus, so
    // Enter in the search box is left to keyPressPreview.
    B_Pesquisa->setAutoDefault(false);
    search->addWidget(Label1, 0, 0);
    search->addWidget(RadioButton1, 0, 1);
    search->addWidget(RadioButton2, 0, 2);
    search->addWidget(RadioButton3, 0, 3);
    // The search box spans columns 0 to 2 of the second row, and the button sits under "Finalizado
    // por".
    search->addWidget(Word_Search, 1, 0, 1, 3);
    search->addWidget(B_Pesquisa, 1, 3);

    DBGrid1 = new LookupGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(&Query);
    frame()->addWidget(DBGrid1, 1);

    // The keys are read by the key preview; the menus show them.
    Pesquisar2 = addMenus(QStringLiteral("&Pesquisar"), QStringLiteral("Pesquisar2"),
                          QStringLiteral("&Localizar"));
    // PopupMenu1 belongs to the grid and PopupMenu2 to the search panel; keyPressPreview splits
    // the keys the same way.
    popUpOn(DBGrid1, PopupMenu1);
    popUpOn(Panel1, PopupMenu2);

    using norva::ui::connectGuarded;
    connectGuarded(B_Pesquisa, &QPushButton::clicked, this, [this] { B_PesquisaClick(); });
    connectGuarded(Pesquisar1, &QAction::triggered, this, [this] { B_PesquisaClick(); });
    connectGuarded(Pesquisar2, &QAction::triggered, this, [this] { Pesquisar2Click(); });
    connectGuarded(DBGrid1, &LookupGrid::titleClicked, this,
                   [this](const QString &name) { DBGrid1TitleClick(name); });
    // A double click on a row accepts it, the same as the OK button.
    connectGuarded(DBGrid1, &LookupGrid::doubleClickedRows, this, [this] { B_OKClick(); });
    centreOnScreen(this);
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

norva::db::Value TF_PesquisaGlobal::Open()
{
    // The guard closes Query and empties the grid on every way out of Open: cancel, acceptance, or
    // the DatabaseError thrown below.
    struct Closer
    {
        TF_PesquisaGlobal *form;
        ~Closer() { form->DBGrid1->closeAndClear(form->Query); }
    } closer{ this };

    // A cancel leaves Results and m_accepted untouched, so GetResults still returns the row
    // accepted on an earlier opening.
    if (exec() != QDialog::Accepted)
        return {};
    const norva::db::RowSet &rows = DBGrid1->rows();
    // The row starts as columnCount nulls and stays that way when there is no current row. For
    // example, an empty list with 3 columns keeps three nulls, and Open returns null for any
    // ResultField from 1 to 3.
    std::vector<norva::db::Value> row(std::size_t(rows.columnCount()));
    if (DBGrid1->currentRow() >= 0)
        row = rows.row(DBGrid1->currentRow());
    Results = row;
    // The flag is set before the range check, so even when Open throws, GetResults can still read
    // the accepted row.
    m_accepted = true;
    // The check is 1-based: with 4 columns, ResultField 0 or 5 throws, and ResultField 2 returns
    // row.at(1).
    if (ResultField < 1 || ResultField > int(row.size()))
        throw norva::db::DatabaseError(
                QStringLiteral("Coluna %1 fora da lista de %2 colunas da pesquisa.")
                        .arg(ResultField)
                        .arg(row.size()));
    return row.at(std::size_t(ResultField - 1));
}

norva::db::Value TF_PesquisaGlobal::GetResults(int index) const
{
    if (!m_accepted)
        throw std::out_of_range("GetResults: nenhuma linha foi aceita na pesquisa.");
    // Same 1-based rule as Open: index 1 reads Results.at(0), and an index past the row's size
    // throws.
    if (index < 1 || index > int(Results.size()))
        throw std::out_of_range(
                QStringLiteral("GetResults: coluna %1 fora da linha aceita, que tem %2 colunas.")
                        .arg(index)
                        .arg(Results.size())
                        .toStdString());
    return Results.at(std::size_t(index - 1));
}

void TF_PesquisaGlobal::FormShow()
{
    // Without WordSearch the panel is hidden and Pesquisar1 is disabled, and the parameter is
    // never written, so the caller's statement needs no WordSearch parameter.
    Pesquisar1->setEnabled(WordSearch);
    // The box is emptied on each showing. Traced through setSearchParameter, the empty value gives
    // the pattern "%%" under Conteúdo and "%" under the other two modes.
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    if (WordSearch) {
        Word_Search->setFocus();
        setSearchParameter();
    } else {
        DBGrid1->setFocus();
    }
    reopen();
}

void TF_PesquisaGlobal::setSearchParameter()
{
    // Only the letters a to z change case here, unlike the server's UPPER.
    const QString value = trimmedValue(asciiUpper(Word_Search->text()));
    // Example: " abc" under "Iniciado por" becomes "ABC%", under "Finalizado por" "%ABC", and
    // under "Conteúdo" "%ABC%".
    const QString percent = QStringLiteral("%");
    QString pattern = percent + value + percent;
    if (RadioButton2->isChecked())
        pattern = value + percent;
    else if (RadioButton3->isChecked())
        pattern = percent + value;
    Query.param(QLatin1String(kWordSearch)).setText(pattern);
}

void TF_PesquisaGlobal::reopen()
{
    // The grid is closed and cleared before the query is opened again, so it only ever shows the
    // rows of the latest run.
    DBGrid1->closeAndClear(Query);
    DBGrid1->openAndShow(Query);
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    setSearchParameter();
    reopen();
}

void TF_PesquisaGlobal::Pesquisar2Click()
{
    B_PesquisaClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(const QString &ColumnName)
{
    // OrdenaColuna switches between ascending and descending on each click of the same title.
    OrdenaColuna(*DBGrid1, ColumnName);
}

bool TF_PesquisaGlobal::keyPressPreview(QKeyEvent *event)
{
    // The form's own keys are handled first; only keys it leaves reach the checks below.
    if (Form::keyPressPreview(event))
        return true;
    // Any modifier other than the keypad one (Ctrl, Shift, Alt) leaves the key unhandled, while
    // keypad Enter still counts as Enter.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    QWidget *focused = focusWidget();
    // Panel1 is visible only when WordSearch is set, so with the panel hidden every key goes to
    // the grid's menu.
    const bool inPanel = focused && Panel1->isVisible() && Panel1->isAncestorOf(focused);
    // The search panel has only its Enter; the grid's menu serves the rest of the form.
    if (inPanel) {
        if (!isEnterKey(event))
            return false;
        // Enter in the panel runs Pesquisar2, which searches and then moves the focus to the grid.
        Pesquisar2->trigger();
        return true;
    }
    return menuKeys(event, Pesquisar2, false);
}

void TF_PesquisaGlobal::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // A window coming back from being minimised is not a new showing.
    if (event->spontaneous())
        return;
    // FormShow is handed to dispatch instead of being called inside the show event.
    norva::ui::dispatch([this] { FormShow(); });
}

} // namespace norva::lookup
