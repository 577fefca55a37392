// The ordered word-search lookup dialog: layout, opening, search with single-match acceptance,
// sort and keys.
#include "lookup/C_PesquisaGlobal5.h"

#include "lookup/LookupControls.h"
#include "lookup/LookupGrid.h"
#include "lookup/LookupSearch.h"
#include "module/U_Datamodule_Library.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace norva::lookup {

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

namespace {
const char kRowId[] = "ROWID";
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : Form(parent)
    , Query(QString::fromLatin1(norva::module::kDatabaseName))
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    setModal(true);
    setKeyPreview(true);
    resize(540, 438);
    // Its designed position, not centred.
    move(120, 90);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    B_OK = addToolButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = addToolButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_Localiza = addToolButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                               QStringLiteral("Localiza um registro"));
    B_Localiza->setEnabled(false);
    layout->addWidget(ToolBar1);

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    Panel1 = panel;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *search = new QGridLayout(Panel1);
    search->setContentsMargins(6, 4, 6, 4);
    ComboBox1 = makeList(Panel1, QStringLiteral("ComboBox1"));
    ComboBox2 = makeList(Panel1, QStringLiteral("ComboBox2"), true);
    ComboBox2->addItems(operatorsIniciadoFirst());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    const CaseRadios radios = makeCaseRadios(Panel1);
    RadioMaiuscula = radios.upper;
    RadioMinuscula = radios.lower;
    RadioIdentico = radios.identical;
    search->addWidget(ComboBox1, 0, 0);
    search->addWidget(ComboBox2, 0, 1);
    search->addWidget(Word_Search, 1, 0, 1, 2);
    // The case choice stacked at the right end.
    search->addWidget(RadioMaiuscula, 0, 2);
    search->addWidget(RadioMinuscula, 1, 2);
    search->addWidget(RadioIdentico, 2, 2);
    search->setColumnStretch(0, 2);
    search->setColumnStretch(1, 1);
    layout->addWidget(Panel1);

    DBGrid1 = new LookupGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(&Query);
    DBGrid1->setHiddenColumns({QLatin1String(kRowId)});
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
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
    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(DBGrid1)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &at) { PopupMenu1->popup(w->mapToGlobal(at)); });
    }
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu2->popup(Word_Search->mapToGlobal(at)); });
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString &text) { B_Localiza->setEnabled(!text.isEmpty()); });

    using norva::ui::connectGuarded;
    connectGuarded(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    connectGuarded(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    connectGuarded(Pesquisar1, &QAction::triggered, this, [this] { B_LocalizaClick(); });
    connectGuarded(OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    connectGuarded(Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });
    connectGuarded(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(); });
    connectGuarded(DBGrid1, &LookupGrid::titleClicked, this,
                   [this](const QString &name) { DBGrid1TitleClick(name); });
    connectGuarded(DBGrid1, &LookupGrid::doubleClickedRows, this, [this] { B_OKClick(); });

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
    } closer {this};

    QStringList lines
            = wrappedStatement(QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"));
    if (!OrderField.isEmpty())
        lines.append(QStringLiteral("ORDER BY ") + quotedIdentifier(trimmedValue(OrderField)));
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
    const int columns = DBGrid1->rows().columnCount();
    if (columns > 0 && (ResultField < 1 || ResultField > columns))
        throw norva::db::DatabaseError(
                QStringLiteral("Coluna %1 fora da lista de %2 colunas da pesquisa.")
                        .arg(ResultField)
                        .arg(columns));
    if (DBGrid1->rowCount() == 0)
        return {};
    return DBGrid1->currentValue(ResultField - 1);
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    {
        norva::ui::WaitCursor wait;
        const CaseRadios radios {RadioMaiuscula, RadioMinuscula, RadioIdentico};
        applySearch(Query, ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(),
                    radios.choice());
        DBGrid1->openAndShow(Query);
    }
    // A single match is the pick; with more the first row is current (openAndShow).
    if (DBGrid1->rowCount() == 1)
        B_OKClick();
}

void TF_PesquisaGlobal5::Localizar1Click()
{
    B_LocalizaClick();
    if (isVisible())
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(const QString &ColumnName)
{
    norva::ui::WaitCursor wait;
    applySort(Query, ColumnName);
    DBGrid1->openAndShow(Query);
}

void TF_PesquisaGlobal5::B_OKClick()
{
    done(QDialog::Accepted);
}

void TF_PesquisaGlobal5::B_CancelaClick()
{
    done(QDialog::Rejected);
}

bool TF_PesquisaGlobal5::keyPressPreview(QKeyEvent *event)
{
    if (Form::keyPressPreview(event))
        return true;
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (event->key() == Qt::Key_F3) {
        if (Pesquisar1->isEnabled())
            Pesquisar1->trigger();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        Cancela1->trigger();
        return true;
    }
    if (isEnterKey(event)) {
        // The search box carries its own menu; the lists, the case choice and the grid reach
        // the form's.
        if (focusWidget() == Word_Search)
            Localizar1->trigger();
        else
            OK1->trigger();
        return true;
    }
    return false;
}

void TF_PesquisaGlobal5::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // A window coming back from being minimised is not a new showing.
    if (event->spontaneous())
        return;
    if (m_wordSearch) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

} // namespace norva::lookup
