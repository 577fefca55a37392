// The report's data as a file for a spreadsheet: an Excel workbook (XLSX) or a CSV file.
//
// Both take the request exactly as the report does: the same checks (a refused request throws
// ErroValidacao with the window's message and writes nothing), the same filter lines and the
// same statement, so each row is a row the report prints and each figure is the figure it
// prints.
//
// XLSX: one sheet. Above the rows, the report's title and its filter lines; then the header
// row, frozen, with an autofilter over the rows. The synthetic format gives one row per order,
// the analytic format one row per item, the order's freight, discount, additions and value on
// its last item row (where the report prints its order footer). Dates are dates, money and
// quantities numbers in the report's display formats, codes numbers. After the rows of each
// delivery date a subtotal row, after all of them a grand total row: SUBTOTAL formulas over
// the value column, each stored with the figure the report prints so that a viewer that does
// not calculate shows it too.
//
// CSV: the header row and the same rows, without the title, filter lines or totals (a table a
// spreadsheet can sum and filter as it stands); ';' between fields, decimal comma without
// thousands separators, dates dd/mm/yyyy, UTF-8 with a byte order mark, CRLF line ends.
//
// Either file appears whole or not at all: a failure (a full disk, a folder that cannot be
// written, a sheet past the spreadsheet's row limit) throws norva::files::FileError with a
// Portuguese message, leaves no file and keeps a previous file of that name. Database
// failures propagate as the report's do.
#pragma once

#include <QString>

#include <functional>

namespace norva::report {

class RelatorioServico;
struct PedidoRelatorio;

// Both return the count of rows of data written (orders, or items in the analytic format).
// progresso, when set, is told the rows written so far after each; what it throws (a user who
// cancelled) ends the export and leaves no file.
using Progresso = std::function<void(int linhas)>;
int exportaXlsx(RelatorioServico &servico, const PedidoRelatorio &pedido, const QString &path,
                const Progresso &progresso = {});
int exportaCsv(RelatorioServico &servico, const PedidoRelatorio &pedido, const QString &path,
               const Progresso &progresso = {});

// One field of a CSV line: the text as it stands, or between double quotes with its own
// double quotes doubled when it holds ';', '"' or a line break.
QString campoCsv(const QString &texto);

// A text of the database as a CSV field: as campoCsv, with an apostrophe before a text that a
// spreadsheet would take for a formula (starting with '=', '+', '-', '@', a tab or a carriage
// return). A supplier's name must never run as a formula on the user's machine.
QString textoCsv(const QString &texto);

} // namespace norva::report
