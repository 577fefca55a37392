// The word-search lookup dialog: its layout, the opening, the search, the sort and the keys.
#include "lookup/C_PesquisaGlobal2.h"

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
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace norva::lookup {

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : Form(parent)
    , Query(QString::fromLatin1(norva::module::kDatabaseName))
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    setModal(true);
    setKeyPreview(true);
    resize(705, 440);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    B_OK = addToolButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = addToolButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    layout->addWidget(ToolBar1);

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    Panel1 = panel;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *search = new QGridLayout(Panel1);
    search->setContentsMargins(6, 4, 6, 4);
    ComboBox1 = makeList(Panel1, QStringLiteral("ComboBox1"));
    ComboBox2 = makeList(Panel1, QStringLiteral("ComboBox2"), true);
    ComboBox2->addItems(operatorsContendoFirst());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = new QPushButton(QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setAutoDefault(false);
    const CaseRadios radios = makeCaseRadios(Panel1);
    RadioMaiuscula = radios.upper;
    RadioMinuscula = radios.lower;
    RadioIdentico = radios.identical;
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
    search->setColumnStretch(0, 2);
    search->setColumnStretch(1, 1);
    search->setColumnStretch(2, 3);
    layout->addWidget(Panel1);

    DBGrid1 = new LookupGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(DBGrid1, 1);

    // Menus. Their shortcuts are shown in the menus; the keys themselves are read by the key
    // preview, because Enter means one thing in the search panel and another elsewhere.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Pesquisar"));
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
    Localizar1 = PopupMenu2->addAction(QStringLiteral("&Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(DBGrid1)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &at) { PopupMenu1->popup(w->mapToGlobal(at)); });
    }
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu2->popup(Panel1->mapToGlobal(at)); });

    using norva::ui::connectGuarded;
    connectGuarded(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    connectGuarded(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    connectGuarded(B_Pesquisa, &QPushButton::clicked, this, [this] { B_PesquisaClick(); });
    connectGuarded(Pesquisar1, &QAction::triggered, this, [this] { B_PesquisaClick(); });
    connectGuarded(OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    connectGuarded(Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });
    connectGuarded(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(); });
    connectGuarded(DBGrid1, &LookupGrid::titleClicked, this,
                   [this](const QString &name) { DBGrid1TitleClick(name); });
    connectGuarded(DBGrid1, &LookupGrid::doubleClickedRows, this, [this] { B_OKClick(); });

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
    } closer {this};

    m_style = Style;
    Query.close();
    Query.setLines(wrappedStatement(QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")")));
    openQuery();

    const bool wordSearch = Style == pgWordSearch;
    Panel1->setVisible(wordSearch);
    B_Pesquisa->setVisible(wordSearch);
    Pesquisar1->setEnabled(wordSearch);
    if (wordSearch) {
        ComboBox1->clear();
        ComboBox1->addItems(DBGrid1->rows().columnNames());
        selectEntry(ComboBox1, DefaultField - 1);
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
    norva::ui::WaitCursor wait;
    const CaseRadios radios {RadioMaiuscula, RadioMinuscula, RadioIdentico};
    applySearch(Query, ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(),
                radios.choice());
    openQuery();
}

void TF_PesquisaGlobal2::Localizar1Click()
{
    B_PesquisaClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(const QString &ColumnName)
{
    norva::ui::WaitCursor wait;
    applySort(Query, ColumnName);
    openQuery();
}

void TF_PesquisaGlobal2::B_OKClick()
{
    done(QDialog::Accepted);
}

void TF_PesquisaGlobal2::B_CancelaClick()
{
    done(QDialog::Rejected);
}

bool TF_PesquisaGlobal2::keyPressPreview(QKeyEvent *event)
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
        // The search panel's menu wins inside the panel, the form's everywhere else.
        QWidget *focused = focusWidget();
        if (focused && Panel1->isVisible() && Panel1->isAncestorOf(focused))
            Localizar1->trigger();
        else
            OK1->trigger();
        return true;
    }
    return false;
}

void TF_PesquisaGlobal2::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // A window coming back from being minimised is not a new showing.
    if (event->spontaneous())
        return;
    if (Panel1->isVisible() && Word_Search->isEnabled())
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

} // namespace norva::lookup
