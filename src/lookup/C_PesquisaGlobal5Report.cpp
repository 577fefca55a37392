// The multi-select report lookup dialog: its rows model, layout, opening, search, marks, result
// and keys.
#include "lookup/C_PesquisaGlobal5Report.h"

#include "lookup/LookupControls.h"
#include "lookup/LookupSearch.h"
#include "module/ModuleFormat.h"
#include "platform/format/DateTimeFormat.h"
#include "platform/format/NumberFormat.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace norva::lookup {

TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report = nullptr;

// ---- ReportRowsModel ----

void ReportRowsModel::setRows(const norva::db::RowSet &rows)
{
    // The reset tells the grid that every row and column may have changed; the rows are copied
    // value by value, so later edits to the marks never reach the row set passed in.
    beginResetModel();
    m_columns = rows.columns();
    m_values.clear();
    m_values.reserve(std::size_t(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r)
        m_values.push_back(rows.row(r));
    endResetModel();
}

void ReportRowsModel::setBinding(const std::vector<int> &binding)
{
    beginResetModel();
    m_binding = binding;
    // Pads a short binding with -1 (unbound) or cuts a long one, so every one of the eleven grid
    // columns always has an entry that data and headerData can read with at().
    m_binding.resize(kColumns, -1);
    endResetModel();
}

void ReportRowsModel::setActivityShown(bool shown)
{
    m_activityShown = shown;
    // With no rows there is no valid cell to name; otherwise every cell is told to repaint its
    // colour after the active-flag filter is switched on or off.
    if (!m_values.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1),
                           { Qt::ForegroundRole });
}

QStringList ReportRowsModel::columnNames() const
{
    QStringList names;
    for (const norva::db::RowSetColumn &c : m_columns)
        names.append(c.name);
    return names;
}

// The mark is read from the selection column of the held row; with no selection column every row
// reads 0, and so nothing counts as ticked.
int ReportRowsModel::mark(int row) const
{
    return m_selection >= 0
            ? int(m_values.at(std::size_t(row)).at(std::size_t(m_selection)).asInteger())
            : 0;
}

bool ReportRowsModel::isTicked(int row) const
{
    // Only the exact value 1 counts as ticked, so a mark of 2 reads as unticked here, while mark
    // still returns 2.
    return mark(row) == 1;
}

void ReportRowsModel::setTicked(int row, bool ticked)
{
    // Without a selection column there is nowhere to store a mark, so ticking does nothing and no
    // change is signalled.
    if (m_selection < 0)
        return;
    m_values.at(std::size_t(row)).at(std::size_t(m_selection)) =
            norva::db::Value::integer(ticked ? 1 : 0);
    Q_EMIT dataChanged(index(row, kCheckColumn), index(row, kCheckColumn), { Qt::CheckStateRole });
}

norva::db::Value ReportRowsModel::value(int row, int column) const
{
    const std::vector<norva::db::Value> &values = m_values.at(std::size_t(row));
    // A column outside the row throws, so a ResultField that does not match the query fails the
    // result in Open instead of reading past the row.
    if (column < 0 || column >= int(values.size()))
        throw std::out_of_range("coluna fora da linha da pesquisa");
    return values.at(std::size_t(column));
}

QString ReportRowsModel::activeText(int row) const
{
    // The active flag is read through the binding of grid column 10; when that column is unbound
    // the text is empty, which the colouring treats as not active.
    const int column = m_binding.at(kActiveColumn);
    return column >= 0 ? value(row, column).asText() : QString();
}

int ReportRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_values.size());
}

int ReportRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant ReportRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int bound = m_binding.at(std::size_t(index.column()));
    // The colour is decided before the unbound test, so even unbound or hidden cells of an
    // inactive row get the red foreground.
    if (role == Qt::ForegroundRole)
        return QColor(m_activityShown && activeText(index.row()) != QLatin1String("1") ? Qt::red
                                                                                       : Qt::black);
    if (bound < 0)
        return {};
    // The check column shows only a check state taken from the mark and never the SEL value as
    // text.
    if (index.column() == kCheckColumn) {
        if (role == Qt::CheckStateRole)
            return isTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole)
        return value(index.row(), bound).asText();
    return {};
}

bool ReportRowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only a check-state change on the check column is taken, and only when that column is bound
    // to a result column.
    if (!index.isValid() || index.column() != kCheckColumn || role != Qt::CheckStateRole
        || m_binding.at(kCheckColumn) < 0)
        return false;
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ReportRowsModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without a bound check column no cell offers a check box, which matches setData refusing the
    // edit.
    if (index.isValid() && index.column() == kCheckColumn && m_binding.at(kCheckColumn) >= 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ReportRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // In multi-select mode the check column's title is blank instead of showing the selection
    // column's name.
    if (section == kCheckColumn && m_blankCheckTitle)
        return QString();
    const int bound = m_binding.at(std::size_t(section));
    return bound >= 0 && bound < int(m_columns.size())
            ? QVariant(m_columns.at(std::size_t(bound)).name)
            : QVariant();
}

// ---- TF_PesquisaGlobal5Report ----

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : WordSearchDialog(parent, QStringLiteral("F_PesquisaGlobal5Report"), 526, 380)
{
    B_Localiza = addLocalizaButton();
    QGridLayout *search = addSearchPanel();
    // The operators start with Iniciado, so DefaultOperator 3 selects Contendo.
    addSearchControls(operatorsIniciadoFirst(), B_Localiza);
    pnlAtivo = new QWidget(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto *activity = new QVBoxLayout(pnlAtivo);
    activity->setContentsMargins(0, 0, 0, 0);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    activity->addWidget(chkAtivos);
    activity->addWidget(chkInativos);
    placeStacked(search);
    // The Ativos/Inativos panel takes column 3 of the search grid across rows 0 to 2, beside the
    // stacked search controls.
    search->addWidget(pnlAtivo, 0, 3, 3, 1);

    Rows = new ReportRowsModel(this);
    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(Rows);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be edited as text; the only change a user can make to a row is its mark through
    // setData.
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->horizontalHeader()->setMinimumSectionSize(20);
    cxGrid1->verticalHeader()->hide();
    // The selected row: white on RGB 10, 36, 106, also when the grid has not the focus.
    QPalette colours = cxGrid1->palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        colours.setColor(group, QPalette::Highlight, QColor(10, 36, 106));
        colours.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    cxGrid1->setPalette(colours);
    frame()->addWidget(cxGrid1, 1);

    pnlMultiplasSelecao = new QWidget(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto *marks = new QHBoxLayout(pnlMultiplasSelecao);
    marks->setContentsMargins(4, 2, 4, 2);
    // Each mark button is an icon-only tool button that never takes the focus, so clicking it
    // leaves the grid's current row and the focus where they were.
    const auto markButton = [this, marks](const QString &name, const QString &hint,
                                          QStyle::StandardPixmap picture) {
        auto *button = new QToolButton(pnlMultiplasSelecao);
        button->setObjectName(name);
        button->setToolTip(hint);
        button->setIcon(style()->standardIcon(picture));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        marks->addWidget(button);
        return button;
    };
    b_SelecionarTodos =
            markButton(QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"),
                       QStyle::SP_DialogApplyButton);
    b_DesmarcarTodos =
            markButton(QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"),
                       QStyle::SP_DialogDiscardButton);
    b_InverterSelecao = markButton(QStringLiteral("b_InverterSelecao"),
                                   QStringLiteral("Inverter Seleção"), QStyle::SP_BrowserReload);
    marks->addStretch();
    frame()->addWidget(pnlMultiplasSelecao);

    Localizar1 = addMenus(QStringLiteral("&Localizar"), QStringLiteral("Localizar1"),
                          QStringLiteral("Localizar"));
    popUpOn(this, PopupMenu1);
    popUpOn(Word_Search, PopupMenu2);

    using norva::ui::connectGuarded;
    connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    connectGuarded(Pesquisar1, &QAction::triggered, this, [this] { B_LocalizaClick(); });
    connectGuarded(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(); });
    // Clicking either activity box runs a new search at once, so the list always matches the
    // boxes.
    connectGuarded(chkAtivos, &QCheckBox::clicked, this, [this] { B_LocalizaClick(); });
    connectGuarded(chkInativos, &QCheckBox::clicked, this, [this] { B_LocalizaClick(); });
    // A double-click chooses the row: see cxGrid1DblClick.
    connectGuarded(cxGrid1, &QTableView::doubleClicked, this, [this] { cxGrid1DblClick(); });
    connectGuarded(b_SelecionarTodos, &QToolButton::clicked, this,
                   [this] { b_SelecionarTodosClick(); });
    connectGuarded(b_DesmarcarTodos, &QToolButton::clicked, this,
                   [this] { b_DesmarcarTodosClick(); });
    connectGuarded(b_InverterSelecao, &QToolButton::clicked, this,
                   [this] { b_InverterSelecaoClick(); });
    centreOnScreen(this);
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    // The record describes this call only; the query closes and the grid empties on every path.
    struct Reset
    {
        TF_PesquisaGlobal5Report *form;
        ~Reset()
        {
            form->parametrosPesquisa = TParametrosPesquisa();
            form->Query.close();
            form->Rows->setRows({});
        }
    } reset{ this };
    // The call works from its own copy, because parametrosPesquisa itself is reset when Open
    // returns.
    m_call = parametrosPesquisa;
    try {
        // A failure to configure or to run the first query ends the call with no list and no
        // message to the user.
        configure(m_call);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    try {
        QStringList texts;
        const int rows = Rows->rowCount();
        if (m_multi) {
            // A single-row list returns that row even when it is unticked, because a search that
            // finds one row accepts the dialog without the user ticking anything.
            if (rows == 1)
                texts.append(resultText(0));
            else
                for (int r = 0; r < rows; ++r)
                    if (Rows->isTicked(r))
                        texts.append(resultText(r));
        } else {
            // Without multi-select, the result is taken from the current row; an empty list still
            // gives one empty text, not an empty list.
            texts.append(rows > 0 ? resultText(currentRow()) : QString());
        }
        return texts;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void TF_PesquisaGlobal5Report::configure(const TParametrosPesquisa &p)
{
    m_multi = p.utilizaMultiplasSelecao;
    // The mark buttons are shown only in multi-select mode.
    pnlMultiplasSelecao->setVisible(m_multi);

    m_activeColumn = p.nomeCampoAtivo;
    // A plain substring test of the whole text: any name holding "ATIVO" turns the filter on.
    if (m_activeColumn.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
        m_activeColumn = QStringLiteral("ATIVO");
    m_activity = !m_activeColumn.isEmpty();
    pnlAtivo->setVisible(m_activity);

    rebuildStatement();
    // The caller's query is opened unfiltered here; showEvent later runs the first real search.
    openQuery();

    Panel1->setVisible(true);
    setToolButtonVisible(B_Localiza, true);
    Pesquisar1->setEnabled(true);

    const QStringList names = Rows->columnNames();
    // Result column i lands in grid column i (multi-select mode) or i + 1, the last one at most
    // in the active flag's column.
    const int capacity = m_multi ? ReportRowsModel::kColumns : ReportRowsModel::kColumns - 1;
    if (names.size() > capacity)
        throw std::length_error("a pesquisa tem mais colunas que a grade");
    ComboBox1->clear();
    ComboBox1->addItems(names);
    int active = -1;
    int selection = -1;
    for (int i = 0; i < names.size(); ++i) {
        // The active column's name is compared as given, the column names upper-cased.
        if (names.at(i).toUpper() == m_activeColumn)
            active = i;
        if (m_multi && names.at(i).toUpper() == QLatin1String("SEL"))
            selection = i;
    }
    std::vector<int> binding(ReportRowsModel::kColumns, -1);
    for (int i = 0; i < names.size(); ++i) {
        const int column = m_multi ? i : i + 1;
        // Column 10 is never bound here; it is kept for the active flag and is bound below only
        // when the filter is on.
        if (column < ReportRowsModel::kActiveColumn)
            binding[std::size_t(column)] = i;
    }
    if (m_activity)
        binding[ReportRowsModel::kActiveColumn] = active;
    Rows->setBinding(binding);
    Rows->setSelectionColumn(m_multi ? selection : -1);
    Rows->setActivityShown(m_activity);

    // The active column is not offered for search; n then counts the remaining search columns.
    if (active >= 0)
        ComboBox1->removeItem(active);
    const int n = ComboBox1->count();
    m_hidden.assign(ReportRowsModel::kColumns, true);
    m_hidden[ReportRowsModel::kCheckColumn] = !m_multi;
    // Example: in single mode with names A, B, C, n is 3, so grid columns 1 to 3 are shown and 4
    // to 9 hidden; in multi-select mode column 0 holds SEL, so only columns 1 to n-1 are shown.
    for (int c = 1; c < ReportRowsModel::kActiveColumn; ++c)
        m_hidden[std::size_t(c)] = m_multi ? c >= n : c > n;
    Rows->setCheckTitleBlank(m_multi);
    applyColumns();

    QHeaderView *titles = cxGrid1->horizontalHeader();
    // With more than three search columns, each column is sized to its contents, with at least 50
    // for the first data column; with three or fewer, the columns share the width and the check
    // column keeps a fixed width.
    if (n > 3) {
        titles->setSectionResizeMode(QHeaderView::Interactive);
        cxGrid1->resizeColumnsToContents();
        cxGrid1->setColumnWidth(ReportRowsModel::kCheckColumn, 41);
        if (cxGrid1->columnWidth(1) < 50)
            cxGrid1->setColumnWidth(1, 50);
    } else {
        titles->setSectionResizeMode(QHeaderView::Stretch);
        titles->setSectionResizeMode(ReportRowsModel::kCheckColumn, QHeaderView::Fixed);
    }

    // Only the last SEL entry is looked for, and it is removed only in multi-select mode, after n
    // was counted.
    for (int i = ComboBox1->count() - 1; i >= 0; --i)
        if (ComboBox1->itemText(i).toUpper() == QLatin1String("SEL")) {
            if (m_multi)
                ComboBox1->removeItem(i);
            break;
        }
    // Both defaults are 1-based; an index out of range leaves the list with nothing selected.
    selectEntry(ComboBox1, p.DefaultField - 1);
    selectEntry(ComboBox2, p.DefaultOperator - 1);
}

void TF_PesquisaGlobal5Report::rebuildStatement()
{
    Query.close();
    // The caller's statement is passed with a SELECT T.* FROM ( prefix and a ) T suffix, so the
    // search conditions added later apply to the outer select.
    Query.setLines(wrappedStatement(QStringLiteral("SELECT T.*  FROM ("), m_call.Sql,
                                    QStringLiteral(") T ")));
}

void TF_PesquisaGlobal5Report::openQuery()
{
    try {
        Query.open();
        Rows->setRows(Query.fetchAll());
        applyColumns();
    } catch (...) {
        Query.close();
        Rows->setRows({});
        throw;
    }
}

void TF_PesquisaGlobal5Report::applyColumns()
{
    // A model reset forgets the hidden sections: they are set again after every one.
    for (int c = 0; c < ReportRowsModel::kColumns && c < int(m_hidden.size()); ++c)
        cxGrid1->setColumnHidden(c, m_hidden[std::size_t(c)]);
    // The check column is set back to 41 pixels after every reset, whether it is hidden or shown.
    cxGrid1->setColumnWidth(ReportRowsModel::kCheckColumn, 41);
}

QString TF_PesquisaGlobal5Report::resultText(int row) const
{
    // In multi-select mode ResultField is used as a 0-based index, skipping the selection column
    // when it comes first; otherwise it is 1-based, so 1 reads column 0.
    const int column = m_multi ? m_call.ResultField : m_call.ResultField - 1;
    const norva::db::Value value = Rows->value(row, column);
    const norva::format::FormatSettings settings = norva::module::moduleFormatSettings();
    switch (value.type()) {
    case norva::db::ValueType::Null:
        return QString();
    case norva::db::ValueType::Integer:
        return QString::number(value.asInteger());
    case norva::db::ValueType::Float:
        // Floats and dates use the module's format settings, so the separators match the rest of
        // the module; integers are plain digits with no separators.
        return norva::format::formatGeneral(value.asFloat(), settings);
    case norva::db::ValueType::DateTime:
        return norva::format::formatDateTime(QStringLiteral("c"), value.asDateTime(), settings);
    case norva::db::ValueType::Text:
    case norva::db::ValueType::Blob:
        break;
    }
    return value.asText();
}

int TF_PesquisaGlobal5Report::currentRow() const
{
    if (Rows->rowCount() == 0)
        return -1;
    const int row = cxGrid1->currentIndex().row();
    // With rows but no current cell, the first row is taken.
    return row >= 0 ? row : 0;
}

void TF_PesquisaGlobal5Report::B_LocalizaClick()
{
    // With the filter on and neither box ticked there is nothing to show, so the search does not
    // run.
    if (m_activity && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        norva::ui::Dialogs::instance().information(
                QStringLiteral("Informação"),
                QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    // Every search starts again from the caller's query: earlier conditions are dropped.
    rebuildStatement();
    {
        norva::ui::WaitCursor wait;
        applyPanelSearch();
        if (m_activity) {
            // The active column's name comes from the caller's record or is "ATIVO"; never
            // typed by the user.
            QString condition;
            // With both boxes ticked the condition stays empty and an empty line is appended, so
            // no activity condition is added.
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                condition = QStringLiteral("AND ") + m_activeColumn + QStringLiteral(" = 1");
            else if (chkInativos->isChecked() && !chkAtivos->isChecked())
                condition = QStringLiteral("AND ") + m_activeColumn + QStringLiteral(" = 0");
            QStringList lines = Query.lines();
            lines.append(condition);
            // The search text bound by applyPanelSearch is read before the lines are replaced and
            // bound again afterwards, so the filtered statement still searches for the same text.
            const QString bound = Query.param(QLatin1String(kSearchParam)).value().asText();
            Query.setLines(lines);
            Query.param(QLatin1String(kSearchParam)).setText(bound);
        }
        openQuery();
    }
    // One row found accepts the dialog at once; more than one makes the first data cell current;
    // none leaves the grid empty with no current row.
    if (Rows->rowCount() == 1)
        B_OKClick();
    else if (Rows->rowCount() > 1)
        cxGrid1->setCurrentIndex(Rows->index(0, 1));
}

void TF_PesquisaGlobal5Report::Localizar1Click()
{
    B_LocalizaClick();
    // After a search that accepted the dialog it is hidden, and the focus is not moved.
    if (isVisible())
        cxGrid1->setFocus();
}

void TF_PesquisaGlobal5Report::cxGrid1DblClick()
{
    if (Rows->rowCount() == 0)
        return;
    // In multi-select mode the double-clicked row is ticked first, so Open returns it along with
    // any other ticked rows.
    if (m_multi)
        Rows->setTicked(currentRow(), true);
    B_OKClick();
}

template<class Rule>
void TF_PesquisaGlobal5Report::markRows(Rule rule)
{
    if (Rows->rowCount() == 0)
        return;
    // The grid shows the rows in the query's order; each row is edited on its own.
    const QModelIndex remembered = cxGrid1->currentIndex();
    // Each row is written through setTicked, so a model with no selection column is left
    // untouched.
    for (int r = 0; r < Rows->rowCount(); ++r)
        Rows->setTicked(r, rule(Rows->mark(r)));
    // Ticking signals a change row by row; the current cell is set back so the user keeps their
    // place.
    cxGrid1->setCurrentIndex(remembered);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick()
{
    markRows([](int) { return true; });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick()
{
    markRows([](int) { return false; });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick()
{
    // Not 0 becomes 0, 0 (or null) becomes 1.
    markRows([](int mark) { return mark == 0; });
}

bool TF_PesquisaGlobal5Report::keyPressPreview(QKeyEvent *event)
{
    // The base form's keys are tried first; only keys it leaves unhandled reach the menu
    // shortcuts.
    if (Form::keyPressPreview(event))
        return true;
    // The last argument tells menuKeys whether the focus is in the search box.
    return menuKeys(event, Localizar1, focusWidget() == Word_Search);
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // A window coming back from being minimised is not a new showing.
    if (event->spontaneous())
        return;
    Word_Search->setFocus();
    Word_Search->selectAll();
    // Each new showing starts with only Ativos ticked, whatever the previous call left behind.
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    // The first search runs once the modal loop is going, so that a single match can end it.
    QTimer::singleShot(0, this, [this] { norva::ui::dispatch([this] { B_LocalizaClick(); }); });
}

} // namespace norva::lookup
