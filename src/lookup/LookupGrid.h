// LookupGrid: the read-only data grid of the lookup dialogs. It shows the rows of a lookup's
// query (one column per result column, titled with the column name in bold, a row indicator,
// resizable columns sized to their content but never wider than the grid, a cut cell's whole
// text as its tooltip), keeps a current row that follows the keyboard and the mouse, and tells
// its dialog of a click on a column title (with the column's name) and of a double-click.
// Filtering and ordering are never done here: the dialogs run their statement again.
#pragma once

#include "controls/C_Form5.h"
#include "platform/db/RowSet.h"
#include "platform/db/Value.h"

#include <QString>
#include <QStringList>

namespace norva::db {
class Query;
class RowSetModel;
} // namespace norva::db

namespace norva::lookup {

class LookupGrid : public norva::controls::TDBGrid
{
    Q_OBJECT

public:
    explicit LookupGrid(QWidget *parent = nullptr);
    ~LookupGrid() override;

    // Shows every row of the open query from its first row on, with the first row current.
    // Columns whose upper-cased name is in hiddenColumns are not shown.
    void showRows(norva::db::Query &query);
    // No rows and no columns, as the grid of a closed query.
    void clearRows();
    // Opens query (again) and shows its rows. When it fails, the query is closed, the grid
    // shows no rows and the failure goes on.
    void openAndShow(norva::db::Query &query);
    // Closes query and empties the grid.
    void closeAndClear(norva::db::Query &query);

    const norva::db::RowSet &rows() const;
    norva::db::RowSetModel *rowModel() const { return m_model; }
    int rowCount() const;
    // 0-based current row; -1 when the list is empty.
    int currentRow() const;
    void setCurrentRow(int row);
    // The value of the 0-based column in the current row; null when the list is empty.
    norva::db::Value currentValue(int column) const;
    // What a word-search dialog returns on acceptance: the value of the 1-based column
    // resultField in the current row; null for an empty list. Throws DatabaseError when the
    // query has columns and resultField is outside them.
    norva::db::Value acceptedValue(int resultField) const;

    // The query whose rows the grid shows, for routines that work on the statement behind a
    // grid; null when the grid shows no query. The grid does not own it.
    norva::db::Query *query() const { return m_query; }
    void setQuery(norva::db::Query *query) { m_query = query; }

    // Upper-cased names of the columns never shown (a hidden key column such as ROWID).
    void setHiddenColumns(const QStringList &upperCasedNames);

Q_SIGNALS:
    void titleClicked(const QString &columnName);
    // A double-click anywhere on the grid's rows area.
    void doubleClickedRows();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyHiddenColumns();
    // Each shown column as wide as its title and values, at most as wide as the grid; until
    // the grid is shown (and has its width), when it is.
    void fitColumns();
    bool m_fitPending = false;

    norva::db::RowSetModel *m_model = nullptr;
    norva::db::Query *m_query = nullptr;
    QStringList m_hidden;
};

} // namespace norva::lookup
