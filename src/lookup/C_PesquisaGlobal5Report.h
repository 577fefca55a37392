// TF_PesquisaGlobal5Report, the module-wide multi-select report lookup dialog
// F_PesquisaGlobal5Report: the caller describes one lookup in parametrosPesquisa and calls
// Open; the user searches as in the word-search dialog (always from the caller's query again),
// may restrict the list to active or inactive rows, ticks one or many rows, and Open returns
// the chosen values as texts in the query's order.
//
// Marks live only in the dialog's copy of the rows: they are never written to the database.
// The grid has eleven fixed columns: 0 the check column (multi-select mode), 1 to 9 the data
// columns in select-list order, 10 the active flag (always hidden, read by the colouring).
#pragma once

#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/LookupDialog.h"
#include "platform/db/Value.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QCheckBox;
class QTableView;
class QToolButton;

namespace norva::lookup {

// One call's description; it returns to these defaults after every opening.
struct TParametrosPesquisa
{
    QString Sql;
    // Multi-select mode: 1-based among the columns after the selection column; otherwise
    // 1-based in the select list.
    int ResultField = 1;
    // 1-based in the search column list (without the selection and the active column).
    int DefaultField = 2;
    // 1-based in this dialog's operators; 3 is "Contendo".
    int DefaultOperator = 3;
    // The active-flag column; when empty and the query's text holds "ATIVO", "ATIVO".
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

// The rows of the dialog bound to the eleven grid columns. The check column edits "SEL" of
// the rows held here, and nowhere else.
class ReportRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kColumns = 11;
    static constexpr int kCheckColumn = 0;
    static constexpr int kActiveColumn = 10;

    using QAbstractTableModel::QAbstractTableModel;

    // Takes a copy of the rows (a model reset); every grid column unbound.
    void setRows(const norva::db::RowSet &rows);
    // binding[c] is the result column shown in grid column c (-1 unbound).
    void setBinding(const std::vector<int> &binding);
    void setSelectionColumn(int resultColumn) { m_selection = resultColumn; }
    void setActivityShown(bool shown);
    void setCheckTitleBlank(bool blank) { m_blankCheckTitle = blank; }
    QStringList columnNames() const;

    // "SEL" of a row as a number (null reads 0); ticked when 1. Edits stay in this model.
    int mark(int row) const;
    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);
    // The value of result column column in row (null when unbound).
    norva::db::Value value(int row, int column) const;
    // The active-flag text of a row, as the colouring reads it.
    QString activeText(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<norva::db::RowSetColumn> m_columns;
    std::vector<std::vector<norva::db::Value>> m_values;
    std::vector<int> m_binding = std::vector<int>(kColumns, -1);
    int m_selection = -1;
    bool m_activityShown = false;
    bool m_blankCheckTitle = false;
};

class TF_PesquisaGlobal5Report : public WordSearchDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // Modal. On acceptance the chosen values as texts (numbers with the module's separators, a
    // null as an empty text): in multi-select mode the value of every ticked row in the query's
    // order, or of the only row whatever its mark; otherwise the current row's value (one empty
    // text for an empty list). No list on cancel, on closing, and when the opening fails (the
    // failure is not shown). parametrosPesquisa is back to its defaults afterwards.
    std::optional<QStringList> Open();

    ReportRowsModel *Rows = nullptr;

    QToolButton *B_Localiza = nullptr;
    QWidget *pnlAtivo = nullptr;
    QCheckBox *chkAtivos = nullptr;
    QCheckBox *chkInativos = nullptr;
    QTableView *cxGrid1 = nullptr;
    QWidget *pnlMultiplasSelecao = nullptr;
    QToolButton *b_SelecionarTodos = nullptr;
    QToolButton *b_DesmarcarTodos = nullptr;
    QToolButton *b_InverterSelecao = nullptr;

    // The search, from the caller's query again; a single row found accepts the dialog.
    void B_LocalizaClick();
    // Search, then the focus moves to the grid unless the search accepted the dialog.
    void Localizar1Click();
    void cxGrid1DblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    // The current row of the grid; -1 for an empty list.
    int currentRow() const;

protected:
    bool keyPressPreview(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuildStatement();
    void openQuery();
    void configure(const TParametrosPesquisa &parameters);
    void applyColumns();
    QString resultText(int row) const;
    // Sets every shown row's mark by rule (the old mark in, the new one out).
    template<class Rule>
    void markRows(Rule rule);

    TParametrosPesquisa m_call;
    QString m_activeColumn;
    bool m_activity = false;
    bool m_multi = false;
    std::vector<bool> m_hidden; // per grid column
};

// The module-wide reference: from load until unload (LibExit leaves the dialog to the
// application object); null before and after.
extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;

} // namespace norva::lookup
