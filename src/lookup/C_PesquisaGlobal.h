// TF_PesquisaGlobal, the module-wide simple lookup dialog F_PesquisaGlobal: the caller writes
// the whole query into Query, with a text parameter named WordSearch where the search value
// belongs; the dialog fills that parameter from one search box and a search mode, lists the
// rows, re-orders them by a clicked column title (OrdenaColuna, toggling ascending and
// descending), and on acceptance returns one column and keeps every column of the accepted row.
#pragma once

#include "lookup/LookupDialog.h"
#include "platform/db/Value.h"

#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace norva::lookup {

class LookupGrid;

class TF_PesquisaGlobal : public LookupDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal() override;

    // Set by the caller before Open: the 1-based column Open returns, and whether the search
    // panel is offered (the statement then has the text parameter WordSearch).
    int ResultField = 1;
    bool WordSearch = false;
    // Query is the caller's statement; the caller replaces it before each opening.

    // Modal. On acceptance the value of column ResultField of the current row (null when the
    // list is empty), every column of that row kept for GetResults; null on cancel, GetResults
    // then unchanged. Throws DatabaseError after an acceptance when ResultField is outside the
    // row. The query is closed before Open returns.
    norva::db::Value Open();
    // The value of the 1-based column index of the row accepted last. Throws std::out_of_range
    // before any acceptance and for an index outside that row.
    norva::db::Value GetResults(int index) const;

    QLabel *Label1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QPushButton *B_Pesquisa = nullptr;
    LookupGrid *DBGrid1 = nullptr;
    // PopupMenu2's item.
    QAction *Pesquisar2 = nullptr;

    // Runs when the dialog is shown: clears the search box, sets the parameter and opens the
    // query. A failure goes to the application's exception handling.
    void FormShow();
    // Sets WordSearch from the search box (letters a to z in upper case, trimmed) and the mode,
    // then runs the query again.
    void B_PesquisaClick();
    // Search, then the focus moves to the grid.
    void Pesquisar2Click();
    void DBGrid1TitleClick(const QString &ColumnName);

protected:
    bool keyPressPreview(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setSearchParameter();
    void reopen();

    std::vector<norva::db::Value> Results;
    bool m_accepted = false;
};

// The module-wide reference: from load until LibExit frees it; null before and after.
extern TF_PesquisaGlobal *F_PesquisaGlobal;

} // namespace norva::lookup
