// What the XLSX and CSV exports share: the columns of each format, the block above the rows,
// and the walk through the report's statement that hands each row, each delivery date's
// subtotal and the grand total to a writer.
#pragma once

#include "platform/db/Value.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <span>
#include <vector>

namespace norva::report {
class RelatorioServico;
struct PedidoRelatorio;
} // namespace norva::report

namespace norva::report::exportacao {

enum class TipoColuna {
    Data, // a date, "dd/mm/yyyy"
    Codigo, // a whole number
    Texto,
    Valor, // money and quantities, "#,0.00;-#,0.00"
    Unitario, // unit prices, "#,0.000000;(#,0.000000)"
};

struct Coluna
{
    const char *titulo; // UTF-8
    const char *campo; // the statement's column
    TipoColuna tipo;
    double largura; // in characters, for the sheet
    // Printed once per order, in its footer: only the order's last row carries it.
    bool daOrdem = false;
};

// What comes before the rows.
struct Cabecalho
{
    QString titulo; // the report's title, as its page header prints it
    QString nomeFolha; // "Sintético" or "Analítico"
    QList<QPair<QString, QString>> filtros; // caption ("Empresa:") and line, in print order
    std::span<const Coluna> colunas;
    int colunaTotal = 0; // the column that the subtotals and the grand total sum
};

class Destino
{
public:
    virtual ~Destino() = default;
    virtual void cabecalho(const Cabecalho &cabecalho) = 0;
    // One row: a value per column, null where the cell stays empty.
    virtual void linha(const std::vector<norva::db::Value> &valores) = 0;
    // After the last row of a delivery date: the date and the subtotal the report prints.
    virtual void subtotal(const norva::db::Value &previsao, const norva::db::Value &valor) = 0;
    // After the last row: the grand total the report prints.
    virtual void total(const norva::db::Value &valor) = 0;
};

// Checks the request (ErroValidacao), resolves its filter lines, opens the statement of its
// format and hands everything to destino in order, telling progresso (when set) the rows done
// after each; what it throws ends the walk. Returns the count of rows.
int percorre(RelatorioServico &servico, const PedidoRelatorio &pedido, Destino &destino,
             const std::function<void(int linhas)> &progresso = {});

} // namespace norva::report::exportacao
