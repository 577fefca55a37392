// TF_PesquisaGlobal2, the module-wide word-search lookup dialog F_PesquisaGlobal2: lists the rows
// of a caller's query, lets the user narrow them with one condition on one column and order them
// by a column (both done by the server, the query wrapped as an inline view), and returns the
// value of one column of the accepted row.
//
// The statement of every opening is five lines: "SELECT * FROM (", the caller's query, ")", the
// WHERE marker and the ORDER BY marker. A search replaces what lies between the markers, a sort
// what follows the second marker. The search value always reaches the server as a bound
// parameter.
//
// Kept from one opening to the next (the instance is reused): the text of Word_Search and the
// case choice; in the pgSingle style also the column list and the selected column and operator.
#pragma once

#include "lookup/LookupDialog.h"
#include "platform/db/Value.h"

#include <QString>

class QPushButton;

namespace norva::lookup {

class LookupGrid;

// The styles of the lookup dialogs, in this order.
enum pgStyle { pgSingle, pgWordSearch };

class TF_PesquisaGlobal2 : public WordSearchDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    // Modal. The value of column ResultField (1-based) of the accepted row, in its own type;
    // a null norva::db::Value on cancel/close or an accepted empty list.
    // DefaultField and DefaultOperator (1-based) preselect the searched column and the operator
    // in the pgWordSearch style; one outside its list leaves that list without a selection.
    // Throws the server's error, before showing anything, when the caller's query cannot be
    // opened; throws DatabaseError after an acceptance when ResultField is outside the select
    // list. The query is closed again before Open returns, on every path.
    norva::db::Value Open(const QString &SQL, int ResultField, int DefaultField,
                          int DefaultOperator, pgStyle Style);

    QPushButton *B_Pesquisa = nullptr;
    LookupGrid *DBGrid1 = nullptr;

    // The search: runs the statement again with the condition built from the panel, keeping the
    // sort in force. A statement the server rejects leaves the grid empty and throws.
    void B_PesquisaClick();
    // Search, then the focus moves to the grid.
    void Localizar1Click();
    // The sort by the column named ColumnName, always ascending, keeping the search in force.
    void DBGrid1TitleClick(const QString &ColumnName);

protected:
    bool keyPressPreview(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Opens Query and shows its rows; on failure the grid shows no rows and the failure goes on.
    void openQuery();
    void closeQuery();

    pgStyle m_style = pgWordSearch;
};

// The module-wide reference: from load until LibExit frees it; null before and after.
extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;

} // namespace norva::lookup
