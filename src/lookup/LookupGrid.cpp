// The lookup dialogs' grid over a RowSetModel.
#include "lookup/LookupGrid.h"

#include "controls/CutText.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/RowSetModel.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyle>

#include <algorithm>

namespace norva::lookup {

// Wraps a RowSetModel in a read-only grid that selects one row at a time. showRows loads every row
// of an open query into the model, reapplies the hidden-column list, sizes the columns and makes
// the first row current; clearRows swaps in an empty row set. openAndShow and closeAndClear pair
// the query's open and close with the grid's contents, so a failed open leaves the query closed
// and the grid empty. Column sizing waits for the first show while the grid is hidden. Title
// clicks, cut-text tooltips and double-clicks are turned into the grid's own behaviour and
// signals.
LookupGrid::LookupGrid(QWidget *parent) : TDBGrid(parent), m_model(new norva::db::RowSetModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setTabKeyNavigation(false);
    QHeaderView *titles = horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setHighlightSections(false);
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    // The row indicator: a narrow column of row numbers, the current one highlighted.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is fixed at the font's height plus 6 pixels of padding; with a 14-pixel font
    // every row is 20 pixels high.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setHighlightSections(true);
    connect(titles, &QHeaderView::sectionClicked, this, [this](int section) {
        // A section outside the model's columns is ignored. The emitted name comes from the row
        // set's column, not from the header.
        if (section >= 0 && section < m_model->columnCount())
            Q_EMIT titleClicked(m_model->rowSet().column(section).name);
    });
}

LookupGrid::~LookupGrid() = default;

void LookupGrid::showRows(norva::db::Query &query)
{
    m_model->setRowSet(query.fetchAll());
    // A new row set may bring other columns, so hidden columns are matched again by name for each
    // column index.
    applyHiddenColumns();
    fitColumns();
    // On an empty result, -1 clears the current index.
    setCurrentRow(rowCount() > 0 ? 0 : -1);
}

void LookupGrid::clearRows()
{
    m_model->setRowSet({});
}

void LookupGrid::openAndShow(norva::db::Query &query)
{
    try {
        query.open();
        showRows(query);
    } catch (...) {
        closeAndClear(query);
        throw;
    }
}

void LookupGrid::closeAndClear(norva::db::Query &query)
{
    query.close();
    clearRows();
}

const norva::db::RowSet &LookupGrid::rows() const
{
    return m_model->rowSet();
}

int LookupGrid::rowCount() const
{
    return m_model->rowCount();
}

int LookupGrid::currentRow() const
{
    // When rows exist but no cell is current, row 0 counts as current, so acceptedValue still
    // reads the first row.
    if (rowCount() == 0)
        return -1;
    const int row = currentIndex().row();
    return row >= 0 ? row : 0;
}

void LookupGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount()) {
        setCurrentIndex({});
        return;
    }
    int column = currentIndex().column();
    // The current column is kept when the row moves. With none, or a hidden one, the first shown
    // column is taken; the loop stops at the last column, so with columns 0 and 1 of 3 hidden it
    // picks 2.
    if (column < 0 || isColumnHidden(column)) {
        column = 0;
        while (column < m_model->columnCount() - 1 && isColumnHidden(column))
            ++column;
    }
    setCurrentIndex(m_model->index(row, column));
}

norva::db::Value LookupGrid::currentValue(int column) const
{
    const int row = currentRow();
    if (row < 0)
        return {};
    return rows().value(row, column);
}

norva::db::Value LookupGrid::acceptedValue(int resultField) const
{
    const int columns = rows().columnCount();
    // The range check is skipped when the row set has no columns; rowCount is then 0 and a null
    // value comes back. With 3 columns, resultField 4 throws, while 1 reads column 0.
    if (columns > 0 && (resultField < 1 || resultField > columns))
        throw norva::db::DatabaseError(
                QStringLiteral("Coluna %1 fora da lista de %2 colunas da pesquisa.")
                        .arg(resultField)
                        .arg(columns));
    if (rowCount() == 0)
        return {};
    return currentValue(resultField - 1);
}

void LookupGrid::setHiddenColumns(const QStringList &upperCasedNames)
{
    m_hidden = upperCasedNames;
    applyHiddenColumns();
}

void LookupGrid::applyHiddenColumns()
{
    for (int c = 0; c < m_model->columnCount(); ++c)
        setColumnHidden(c, m_hidden.contains(rows().column(c).name.toUpper()));
}

void LookupGrid::fitColumns()
{
    // Each call resets the flag. A hidden grid only records the pending fit, and showEvent runs it
    // once the viewport has a width.
    m_fitPending = !isVisible();
    if (m_fitPending)
        return;
    // Qt measures the titles and the rows in view (at most its precision's worth), so a long
    // result is sized as fast as a short one.
    resizeColumnsToContents();
    // The cap is the viewport width, but never less than 60 pixels: a 40-pixel viewport still
    // allows 60.
    const int widest = std::max(viewport()->width(), 60);
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!isColumnHidden(c) && columnWidth(c) > widest)
            setColumnWidth(c, widest);
}

void LookupGrid::showEvent(QShowEvent *event)
{
    TDBGrid::showEvent(event);
    if (m_fitPending)
        fitColumns();
}

bool LookupGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        // The cell's text area: its width less the frame and the margins the style draws.
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
        norva::controls::showWholeTextIfCut(*help, viewport(), text, fontMetrics(),
                                            visualRect(index).width() - 2 * margin);
        // Every tooltip event is consumed here, so the base class never shows its own tooltip.
        return true;
    }
    return TDBGrid::viewportEvent(event);
}

void LookupGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    TDBGrid::mouseDoubleClickEvent(event);
    // Emitted after the base handling for any double-click in the viewport, including empty space
    // below the last row.
    Q_EMIT doubleClickedRows();
}

} // namespace norva::lookup
