// The accounting inconsistency review: when the server's online accounting fails (a message
// holding "CTB_ONLINE"), the server is asked to record the inconsistencies it collected, they
// are listed in F_ProcessarContabilizacaoInconsistencia (from which they can be printed), and
// the server then clears them and the table.
#pragma once

#include "controls/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/reporting/QueryDataSource.h"
#include "platform/reporting/Report.h"

#include <QString>

#include <memory>

class QLabel;
class QTableView;
class QToolButton;

namespace norva::db {
class RowSetModel;
}

namespace norva::errors {

// The inconsistency statement's grid columns in their order: column, heading, width in pixels
// (0: the rest of the grid).
struct GridColumn
{
    const char *column;
    const char *heading;
    int width;
};
inline constexpr GridColumn kGridColumns[] = {
    { "CODIGO_EMPRESA", "Empresa", 76 },
    { "DATA", "Data", 74 },
    { "CHAVE", "Chave", 69 },
    { "ESPECIE", "Espécie", 126 },
    { "DOCUMENTO", "Documento", 146 },
    { "DESCRICAO", "Descrição", 0 },
};

class TF_ProcessarContabilizacaoInconsistencia : public norva::controls::TF_Single_Form5
{
    Q_OBJECT

public:
    // Builds the window and runs FormCreate; Q_Inconsistencia is open afterwards.
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QString sEmpresaContabil;
    QString sPeriodoContabil;
    QToolButton *B_Imprime = nullptr;
    // Every column of NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO plus DESCRICAO, the first 250
    // characters of the description; ordered by DATA, then ESPECIE.
    norva::db::Query Q_Inconsistencia;
    QTableView *cxGrid1 = nullptr;
    // The footer row: "Total:" and the row count with thousands separators, under "Empresa".
    QLabel *cxGrid1Footer = nullptr;
    norva::reporting::Report Relatorio;

    void FormCreate() override;
    void RelatorioBeforePrint();
    // Prints Relatorio through the print dialog; nothing is printed when it is cancelled.
    void B_ImprimeClick();

    // Closes Q_Inconsistencia and opens it again, refilling the grid and its footer.
    void reabrirInconsistencias();
    // Whether Q_Inconsistencia holds at least one row.
    bool temInconsistencias() const;

private:
    void montaRelatorio();

    std::unique_ptr<norva::db::RowSetModel> m_model;
    norva::reporting::QueryDataSource Q_Relatorio;
    int m_rows = 0;
};

// The review sequence, run by TF_Erro::Translate. Records the collected inconsistencies, shows
// them when there is at least one, and clears them on the server whatever happened in between;
// a failure of any step reaches the caller (after the clearing, for the steps that precede it).
void ProcessarInconsistenciaContabil();

// The two server blocks, each the three pieces joined without separators.
QString blocoGravaInconsistencia();
QString blocoZeraInconsistencia();

} // namespace norva::errors
