// TF_PesquisaGlobal5, the module-wide ordered word-search lookup dialog F_PesquisaGlobal5: the
// word-search dialog (C_PesquisaGlobal2.h) for callers that want the list ordered from the
// start (OrderField), that carry a ROWID column (never shown nor offered for search, but
// counted in the column positions and returnable), or that want a single match taken at once:
// a search that finds exactly one row accepts the dialog with it.
//
// Its operators start with "Iniciado"; its search button is the tool bar button B_Localiza,
// enabled while the search box holds text (Enter and F3 search whatever the box holds).
#pragma once

#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/LookupDialog.h"
#include "platform/db/Value.h"

class QToolButton;

namespace norva::lookup {

class LookupGrid;

class TF_PesquisaGlobal5 : public WordSearchDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // As TF_PesquisaGlobal2::Open, with DefaultOperator counted in this dialog's operators and
    // OrderField the name of the column (as the select list names it, a double-quoted
    // identifier) that first orders the list; empty for no initial order.
    norva::db::Value Open(const QString &SQL, int ResultField, int DefaultField,
                          int DefaultOperator, pgStyle Style, const QString &OrderField);

    QToolButton *B_Localiza = nullptr;
    LookupGrid *DBGrid1 = nullptr;

    // The search of the word-search dialog; then a single row found accepts the dialog, two or
    // more leave the first current.
    void B_LocalizaClick();
    // Search, then the focus moves to the grid unless the search accepted the dialog.
    void Localizar1Click();
    void DBGrid1TitleClick(const QString &ColumnName);

protected:
    bool keyPressPreview(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_wordSearch = true;
};

// The module-wide reference: from load until LibExit frees it; null before and after.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;

} // namespace norva::lookup
