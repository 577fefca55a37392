// The report's data as XLSX and CSV files, over a small database with two delivery dates. The
// workbook is read back by an independent reader (Python's openpyxl) and held against the PDF
// of the same request, read back with pdftotext: every row, every order footer, every subtotal
// and the grand total must print the same. Also: typed cells, the frozen header row, the
// autofilter, the SUBTOTAL formulas and their stored figures, the CSV's quoting, byte order
// mark and decimal comma, and failed writes that leave no file.
#include "ReportTestDatabase.h"

#include "module/ModuleFormat.h"
#include "platform/files/AtomicFile.h"
#include "platform/format/NumberFormat.h"
#include "platform/reporting/Output.h"
#include "report/RelatorioServico.h"
#include "report/export/RelatorioExportacao.h"
#include "support/FileSizeLimit.h"
#include "support/QtTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

#include <functional>

using norva::report::DataDigitada;
using norva::report::PedidoRelatorio;
using norva::report::RelatorioServico;

namespace {

// Registered during static initialisation, so the Qt application environment is in place before
// any test runs. The pointer itself is never read.
[[maybe_unused]] ::testing::Environment *const qtEnvironment =
        ::testing::AddGlobalTestEnvironment(new norva::test::QtApplicationEnvironment);

// Reads the workbook with openpyxl (Debian's python3-openpyxl) and prints it as JSON: the
// sheets, the frozen cell, the autofilter, the title, and every cell that holds something, with
// its kind (a date is a number cell with a date format, which openpyxl turns into a datetime),
// its number format, whether it is bold, and for a formula the figure stored with it.
const char *const kLeitor = R"(
import datetime, json, sys
import openpyxl
path = sys.argv[1]
book = openpyxl.load_workbook(path)
stored = openpyxl.load_workbook(path, data_only=True).active
sheet = book.active
cells = []
for row in sheet.iter_rows():
    for cell in row:
        value = cell.value
        if value is None:
            continue
        if isinstance(value, datetime.datetime):
            kind, value = 'date', value.isoformat()
        elif isinstance(value, (int, float)):
            kind = 'number'
        elif isinstance(value, str) and value.startswith('='):
            kind = 'formula'
        else:
            kind = 'text'
        cells.append({'row': cell.row, 'col': cell.column, 'kind': kind, 'value': value,
                      'format': cell.number_format, 'bold': bool(cell.font.b),
                      'stored': stored.cell(cell.row, cell.column).value
                                if kind == 'formula' else None})
print(json.dumps({'sheets': book.sheetnames, 'freeze': sheet.freeze_panes,
                  'filter': sheet.auto_filter.ref, 'title': book.properties.title,
                  'cells': cells}))
)";

struct Celula
{
    QString kind; // date, number, formula, text
    QJsonValue value;
    QString format;
    bool bold = false;
    double stored = 0; // of a formula
};

// The sheet as read back. freeze is the first unfrozen cell, such as A11. filter is the autofilter
// range, such as A10:F16.
struct Folha
{
    QStringList sheets;
    QString freeze;
    QString filter;
    QString title;
    QMap<int, QMap<int, Celula>> rows; // 1-based, as the sheet counts

    // Returns nullptr for an empty cell, because the reader skips cells whose value is None.
    const Celula *at(int row, int col) const
    {
        const auto r = rows.constFind(row);
        if (r == rows.cend())
            return nullptr;
        const auto c = r->constFind(col);
        return c == r->cend() ? nullptr : &*c;
    }
    // Empty for a missing cell. Numbers come back as their decimal text, and dates as the ISO text
    // the reader wrote.
    QString text(int row, int col) const
    {
        const Celula *c = at(row, col);
        return c ? c->value.toVariant().toString() : QString();
    }
};

// Runs the reader with the workbook path as its argument and builds a Folha from the JSON it
// prints. A key missing from that JSON leaves the matching field empty.
Folha leFolha(const QString &path)
{
    QProcess python;
    // Debian's interpreter, which the python3-openpyxl package serves.
    python.start(QStringLiteral("/usr/bin/python3"),
                 { QStringLiteral("-c"), QString::fromUtf8(kLeitor), path });
    // waitForFinished also returns false when the interpreter cannot start, so a missing Python
    // throws here too, with whatever error text there is.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        throw std::runtime_error("openpyxl could not read the workbook: "
                                 + python.readAllStandardError().toStdString());
    const QJsonObject json = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    Folha folha;
    for (const QJsonValue &name : json[QStringLiteral("sheets")].toArray())
        folha.sheets << name.toString();
    folha.freeze = json[QStringLiteral("freeze")].toString();
    folha.filter = json[QStringLiteral("filter")].toString();
    folha.title = json[QStringLiteral("title")].toString();
    for (const QJsonValue &entry : json[QStringLiteral("cells")].toArray()) {
        const QJsonObject c = entry.toObject();
        // The outer operator[] creates a row's map the first time one of its cells arrives.
        folha.rows[c[QStringLiteral("row")].toInt()][c[QStringLiteral("col")].toInt()] =
                Celula{ c[QStringLiteral("kind")].toString(), c[QStringLiteral("value")],
                        c[QStringLiteral("format")].toString(), c[QStringLiteral("bold")].toBool(),
                        c[QStringLiteral("stored")].toDouble() };
    }
    return folha;
}

// The lines of the PDF's text as pdftotext lays them out, each with its runs of blanks made
// one.
QStringList linhasDoPdf(const QString &path)
{
    // -layout keeps a report line's columns on one text line, and "-" sends the text to standard
    // output. The exit code is not checked: a failed conversion gives an empty list, which
    // confereNaOrdem then reports line by line.
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  { QStringLiteral("-layout"), path, QStringLiteral("-") });
    process.waitForFinished(60000);
    QStringList linhas;
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        linhas << line.simplified();
    return linhas;
}

// Whether every expected line is a line of the PDF, in this order (the PDF has more: column
// captions, page headers and footers).
void confereNaOrdem(const QStringList &esperadas, const QStringList &pdf)
{
    // Each search starts just past the previous match, so the lines must come in order, and a
    // repeated line such as a second SubTotal must really appear again. The ASSERT returns only
    // from this helper, and the caller's loop goes on.
    qsizetype next = 0;
    for (const QString &linha : esperadas) {
        const qsizetype found = pdf.indexOf(linha, next);
        ASSERT_GE(found, 0) << "not in the PDF after line " << next << ": " << linha.toStdString()
                            << "\n"
                            << pdf.join(QLatin1Char('\n')).toStdString();
        next = found + 1;
    }
}

// One letter only, so it serves columns 1 to 26; the analytic sheet's 18 columns end at R.
QString colunaLetra(int col)
{
    return QString(QChar(u'A' + col - 1));
}

// How a column's cells must be typed: a date cell, a bare number, text, or a number with the value
// or the unit-price format.
enum class Tipo { Data, Codigo, Texto, Valor, Unitario };

// What each format's sheet must hold: its columns, and the lines the PDF prints for a row.
struct Formato
{
    const char *nome;
    bool analitico;
    QString folha;
    QList<QPair<QString, Tipo>> colunas;
    // Column that holds the figure the SUBTOTAL formulas add up: F for the synthetic sheet, R for
    // the analytic one.
    int colunaTotal; // 1-based
};

// Number formats exactly as openpyxl reports them. The unit price shows negatives in parentheses,
// while values use a minus sign.
const QString kFormatoData = QStringLiteral("dd/mm/yyyy");
const QString kFormatoValor = QStringLiteral("#,##0.00;-#,##0.00");
const QString kFormatoUnitario = QStringLiteral("#,##0.000000;(#,##0.000000)");

const Formato kSintetico{ "synthetic",
                          false,
                          QStringLiteral("Sintético"),
                          { { QStringLiteral("Previsão Entrega"), Tipo::Data },
                            { QStringLiteral("Emp"), Tipo::Codigo },
                            { QStringLiteral("Ordem Compra"), Tipo::Texto },
                            { QStringLiteral("Fornecedor"), Tipo::Codigo },
                            { QStringLiteral("Razão Social"), Tipo::Texto },
                            { QStringLiteral("Valor Total"), Tipo::Valor } },
                          6 };

// In the analytic sheet only an order's last row fills columns O to R, so it is the only row that
// adds to the subtotals.
const Formato kAnalitico{ "analytic",
                          true,
                          QStringLiteral("Analítico"),
                          { { QStringLiteral("Previsão Entrega"), Tipo::Data },
                            { QStringLiteral("Fornecedor"), Tipo::Codigo },
                            { QStringLiteral("Razão Social"), Tipo::Texto },
                            { QStringLiteral("Telefone"), Tipo::Texto },
                            { QStringLiteral("Empresa"), Tipo::Codigo },
                            { QStringLiteral("Ordem Compra"), Tipo::Texto },
                            { QStringLiteral("Emissão"), Tipo::Data },
                            { QStringLiteral("Material"), Tipo::Codigo },
                            { QStringLiteral("Nome"), Tipo::Texto },
                            { QStringLiteral("Quantidade Comprada"), Tipo::Valor },
                            { QStringLiteral("Quantidade Recebida"), Tipo::Valor },
                            { QStringLiteral("Valor IPI"), Tipo::Valor },
                            { QStringLiteral("Valor Unitário"), Tipo::Unitario },
                            { QStringLiteral("Valor Total"), Tipo::Valor },
                            { QStringLiteral("Frete"), Tipo::Valor },
                            { QStringLiteral("Desconto"), Tipo::Valor },
                            { QStringLiteral("Acréscimo"), Tipo::Valor },
                            { QStringLiteral("Valor Ordem Compra"), Tipo::Valor } },
                          18 };

// Two delivery dates. The 10th: two orders of the companies 1 and 2, one of three items with
// IPI, freight and a discount, and a value that rounds half up; one negative. The 12th: 0.1 and
// 0.2, which add up to 0.3 only in decimal. A supplier's name that a CSV must quote.
class ExportacaoTest : public ::testing::Test
{
protected:
    // Order 1 has items with sequences 1 to 3, order 2 has 4, order 3 has 5 and order 4 has 6. So
    // the analytic export counts six rows and the synthetic one counts four orders.
    ExportacaoTest()
    {
        // The double quotes and the semicolon both force CSV quoting, with the inner quotes
        // doubled.
        db.exec("UPDATE \"NORVA_MAT.FORNECEDOR\" SET RAZAO_SOCIAL = 'Tintas \"Azul\"; Cia'"
                " WHERE CODIGO_FORNECEDOR = 20");
        // A total of 1234.565 must print as 1234,57 in the CSV: half rounds up.
        db.order({ .numero = 1,
                   .empresa = 1,
                   .fornecedor = 10,
                   .total = 1234.565,
                   .frete = 10,
                   .desconto = 5 });
        db.item(2026, 1,
                { .material = 1000, .quantidade = 2.5, .unitario = 100.123457, .ipi = 15 });
        db.item(2026, 1, { .material = 1001, .quantidade = 3, .unitario = 10 });
        db.item(2026, 1, { .material = 1000, .quantidade = 1, .unitario = 0.005, .ipi = 10 });
        // Order 2 is the only one of company 2, and it has the negative value, printed as -20,50.
        db.order({ .numero = 2, .empresa = 2, .fornecedor = 20, .total = -20.5 });
        db.item(2026, 2, { .material = 1001, .quantidade = 1, .unitario = -20.5 });
        db.order({ .numero = 3,
                   .empresa = 1,
                   .fornecedor = 20,
                   .previsao = QStringLiteral("2026-03-12 00:00:00"),
                   .total = 0.1 });
        db.item(2026, 3, { .material = 1000, .quantidade = 1, .unitario = 0.1 });
        db.order({ .numero = 4,
                   .empresa = 1,
                   .fornecedor = 10,
                   .previsao = QStringLiteral("2026-03-12 00:00:00"),
                   .total = 0.2 });
        db.item(2026, 4, { .material = 1001, .quantidade = 1, .unitario = 0.2 });
        servico.carregaEmpresas();
    }

    // Every company the user may see, the 10th to the 12th of March, awaiting and full receipt.
    PedidoRelatorio pedido(bool analitico) const
    {
        // Company 0 is the request for every company the user may see.
        PedidoRelatorio p;
        p.empresa = 0;
        // The range includes both ends, so it takes in both delivery dates, the 10th and the 12th.
        p.dataInicial = DataDigitada::de(QDate(2026, 3, 10));
        p.dataFinal = DataDigitada::de(QDate(2026, 3, 12));
        p.analitico = analitico;
        p.parcial = false;
        p.todas = false;
        return p;
    }

    // Output files go in the fixture's temporary directory and are deleted with it.
    QString arquivo(const char *nome) const { return dir.filePath(QLatin1String(nome)); }

    // Formats a figure with grouping and two decimals under the module's own settings, as the PDF
    // prints it.
    QString valor(double v) const
    {
        return norva::format::formatFloat(QStringLiteral("#,0.00;-#,0.00"), v, settings);
    }

    // Declared before servico, so the database and its rows exist before the service is built, and
    // they outlive it.
    ReportDatabase db;
    RelatorioServico servico;
    QTemporaryDir dir;
    const norva::format::FormatSettings settings = norva::module::moduleFormatSettings();
};

// The lines the PDF prints for the rows of the sheet, from the sheet's own cells: the date
// headers, the rows (the analytic one with its supplier and order headers and its order
// footer), the subtotals and the grand total.
QStringList linhasEsperadas(const Formato &formato, const Folha &folha, int primeira, int total,
                            const std::function<QString(double)> &valor)
{
    // An empty cell counts as 0, as in the footer columns on every row of an order but the last.
    const auto numero = [&](int row, int col) {
        const Celula *c = folha.at(row, col);
        return c ? c->value.toDouble() : 0.0;
    };
    // Turns the ISO text from the reader into dd/MM/yyyy, the way the PDF prints dates. An empty
    // cell gives an empty string.
    const auto data = [&](int row, int col) {
        return QDateTime::fromString(folha.text(row, col), Qt::ISODate)
                .toString(QStringLiteral("dd/MM/yyyy"));
    };
    QStringList linhas;
    QString dataAtual;
    QString fornecedorAtual;
    QString ordemAtual;
    // Scans the rows between the header and the Total Geral row.
    for (int r = primeira; r < total; ++r) {
        // The SubTotal label sits in column 2, since column 1 keeps the group's date. The printed
        // figure is the formula's stored value. Clearing the date makes the next row open a new
        // date header.
        if (folha.text(r, 2) == QLatin1String("SubTotal")) {
            linhas << QStringLiteral("SubTotal ") + valor(folha.at(r, formato.colunaTotal)->stored);
            dataAtual.clear();
            continue;
        }
        // A new date clears the supplier, so the first row under each date repeats its supplier
        // header.
        if (data(r, 1) != dataAtual) {
            dataAtual = data(r, 1);
            linhas << QStringLiteral("Previsão Entrega: ") + dataAtual;
            fornecedorAtual.clear();
        }
        // A synthetic row becomes columns 2 to 5 plus the formatted total, joined by single blanks
        // to match the PDF lines after simplified().
        if (!formato.analitico) {
            linhas << QStringList{ folha.text(r, 2), folha.text(r, 3), folha.text(r, 4),
                                   folha.text(r, 5), valor(numero(r, 6)) }
                              .join(QLatin1Char(' '));
            continue;
        }
        if (folha.text(r, 2) != fornecedorAtual) {
            fornecedorAtual = folha.text(r, 2);
            const QString fone = folha.text(r, 4);
            // With no phone, the line ends at "Telefone:". simplified() has already trimmed the
            // PDF line the same way, so the two match.
            linhas << QStringLiteral("Fornecedor: %1 - %2 Telefone:%3")
                              .arg(fornecedorAtual, folha.text(r, 3),
                                   fone.isEmpty() ? QString() : QLatin1Char(' ') + fone);
            ordemAtual.clear();
        }
        if (folha.text(r, 6) != ordemAtual) {
            ordemAtual = folha.text(r, 6);
            linhas << QStringLiteral("Empresa: %1 Ordem Compra: %2 Emissão: %3")
                              .arg(folha.text(r, 5), ordemAtual, data(r, 7));
        }
        // An item line: material, name, three values, the unit price with six decimals and
        // negatives in parentheses, then the item total.
        linhas << QStringList{ folha.text(r, 8),
                               folha.text(r, 9),
                               valor(numero(r, 10)),
                               valor(numero(r, 11)),
                               valor(numero(r, 12)),
                               norva::format::formatFloat(QStringLiteral("#,0.000000;(#,0.000000)"),
                                                          numero(r, 13),
                                                          norva::module::moduleFormatSettings()),
                               valor(numero(r, 14)) }
                          .join(QLatin1Char(' '));
        if (folha.at(r, 18)) { // the order's last row: its footer
            linhas << QStringLiteral("Frete: ") + valor(numero(r, 15))
                   << QStringLiteral("Desconto: ") + valor(numero(r, 16))
                   << QStringLiteral("Acréscimo: ") + valor(numero(r, 17)) << valor(numero(r, 18));
            // Cleared so that the next order always prints its header, even if its number were the
            // same text.
            ordemAtual.clear();
        }
    }
    linhas << QStringLiteral("Total Geral ") + valor(folha.at(total, formato.colunaTotal)->stored);
    return linhas;
}

TEST_F(ExportacaoTest, TheSheetHoldsTheRowsAndFiguresOfThePdfAsTypedCellsAndFormulas)
{
    // The same checks for both layouts. The PDF and the XLSX are built from one request, so their
    // figures must agree.
    for (const Formato *formato : { &kSintetico, &kAnalitico }) {
        SCOPED_TRACE(formato->nome);
        const PedidoRelatorio p = pedido(formato->analitico);
        const QString pdf = arquivo("relatorio.pdf");
        const QString xlsx = arquivo("relatorio.xlsx");
        norva::reporting::writePdf(servico.monta(p), pdf);
        const int linhas = norva::report::exportaXlsx(servico, p, xlsx);
        // Counts data rows: 6 items in the analytic layout, 4 orders in the synthetic one.
        EXPECT_EQ(linhas, formato->analitico ? 6 : 4);
        const Folha folha = leFolha(xlsx);
        const QStringList textoPdf = linhasDoPdf(pdf);

        // The title, and the filter lines as the page header prints them.
        EXPECT_EQ(folha.sheets, QStringList{ formato->folha });
        const QString titulo = textoPdf.value(0);
        EXPECT_EQ(folha.text(1, 1), titulo);
        EXPECT_EQ(folha.title, titulo);
        // The filter lines run from row 2 down to the first row with an empty column A.
        int r = 2;
        for (; !folha.text(r, 1).isEmpty(); ++r) {
            const QString linha = folha.text(r, 1) + QLatin1Char(' ') + folha.text(r, 2);
            if (folha.text(r, 1) == QStringLiteral("Situação:")) {
                // Check boxes on the page; their ticked captions here.
                EXPECT_EQ(folha.text(r, 2),
                          QStringLiteral("Aguardando Recebimento, Recebimento Integral"));
                continue;
            }
            EXPECT_TRUE(textoPdf.join(QLatin1Char('\n')).contains(linha)) << linha.toStdString();
        }
        // Rows 2 to 8 hold the filters, row 9 is blank, and row 10 is the header.
        EXPECT_EQ(r, 9); // seven lines
        const int cabecalho = r + 1;

        // The header row, frozen, and the autofilter from it to the last subtotal.
        for (int c = 1; c <= formato->colunas.size(); ++c) {
            EXPECT_EQ(folha.text(cabecalho, c), formato->colunas[c - 1].first);
            EXPECT_TRUE(folha.at(cabecalho, c) && folha.at(cabecalho, c)->bold);
        }
        // Freezing at the cell below the header keeps rows 1 to 10 on screen.
        EXPECT_EQ(folha.freeze, QStringLiteral("A%1").arg(cabecalho + 1));
        // Finds the Total Geral row; the ASSERT stops this layout's checks if there is none.
        int total = cabecalho + 1;
        while (total <= folha.rows.lastKey()
               && folha.text(total, 1) != QLatin1String("Total Geral"))
            ++total;
        ASSERT_LE(total, folha.rows.lastKey());
        // The filter runs from the header to the last subtotal. With two orders per date, the
        // synthetic sheet holds data in rows 11–12 and 14–15, subtotals in 13 and 16, and the
        // total in 17, so the filter is A10:F16.
        EXPECT_EQ(folha.filter,
                  QStringLiteral("A%1:%2%3")
                          .arg(cabecalho)
                          .arg(colunaLetra(int(formato->colunas.size())))
                          .arg(total - 1));

        // Typed cells, and formulas that add up to the figures stored with them.
        const QString somaColuna = colunaLetra(formato->colunaTotal);
        // Adds up the total column of the data rows, per date and overall, to compare with what
        // the formulas stored.
        double somaData = 0;
        double somaGeral = 0;
        int inicioData = cabecalho + 1;
        for (int row = cabecalho + 1; row < total; ++row) {
            SCOPED_TRACE(row);
            const Celula *soma = folha.at(row, formato->colunaTotal);
            if (folha.text(row, 2) == QLatin1String("SubTotal")) {
                EXPECT_EQ(folha.at(row, 1)->kind, QStringLiteral("date"));
                ASSERT_TRUE(soma && soma->kind == QLatin1String("formula"));
                // Function 9 is SUM. The range covers the rows since the previous subtotal; for
                // the 10th in the synthetic sheet that is F11:F12.
                EXPECT_EQ(soma->value.toString(),
                          QStringLiteral("=SUBTOTAL(9,%1%2:%1%3)")
                                  .arg(somaColuna)
                                  .arg(inicioData)
                                  .arg(row - 1));
                // A tolerance instead of equality: on the 12th, 0.1 plus 0.2 in binary is not
                // exactly 0.3.
                EXPECT_NEAR(soma->stored, somaData, 1e-9);
                EXPECT_EQ(soma->format, kFormatoValor);
                somaData = 0;
                inicioData = row + 1;
                continue;
            }
            for (int c = 1; c <= formato->colunas.size(); ++c) {
                const Celula *celula = folha.at(row, c);
                if (!celula)
                    continue; // an empty cell: the order's footer is on its last row
                switch (formato->colunas[c - 1].second) {
                case Tipo::Data:
                    EXPECT_EQ(celula->kind, QStringLiteral("date")) << c;
                    EXPECT_EQ(celula->format, kFormatoData) << c;
                    break;
                case Tipo::Codigo:
                    EXPECT_EQ(celula->kind, QStringLiteral("number")) << c;
                    break;
                case Tipo::Texto:
                    EXPECT_EQ(celula->kind, QStringLiteral("text")) << c;
                    break;
                case Tipo::Valor:
                    EXPECT_EQ(celula->kind, QStringLiteral("number")) << c;
                    EXPECT_EQ(celula->format, kFormatoValor) << c;
                    break;
                case Tipo::Unitario:
                    EXPECT_EQ(celula->kind, QStringLiteral("number")) << c;
                    EXPECT_EQ(celula->format, kFormatoUnitario) << c;
                    break;
                }
            }
            // Analytic rows other than an order's last have no total cell, so they add nothing.
            if (soma) {
                somaData += soma->value.toDouble();
                somaGeral += soma->value.toDouble();
            }
        }
        const Celula *geral = folha.at(total, formato->colunaTotal);
        ASSERT_TRUE(geral && geral->kind == QLatin1String("formula"));
        // One SUBTOTAL over every row from the first data row down. SUBTOTAL skips other SUBTOTAL
        // cells in its range, so the date subtotals are not counted twice.
        EXPECT_EQ(geral->value.toString(),
                  QStringLiteral("=SUBTOTAL(9,%1%2:%1%3)")
                          .arg(somaColuna)
                          .arg(cabecalho + 1)
                          .arg(total - 1));
        EXPECT_NEAR(geral->stored, somaGeral, 1e-9);

        // Every row, order footer, subtotal and the grand total print the same in the PDF.
        confereNaOrdem(linhasEsperadas(*formato, folha, cabecalho + 1, total,
                                       [&](double v) { return valor(v); }),
                       textoPdf);
    }
}

// A CSV line's fields, with quoted fields unquoted.
QStringList camposCsv(const QString &linha)
{
    // Splits on semicolons outside quotes, and a doubled quote inside quotes gives one quote. A
    // line with no separator gives one field, so an empty line gives one empty field. For example,
    // "Tintas ""Azul""; Cia" gives Tintas "Azul"; Cia.
    QStringList campos;
    QString campo;
    bool entreAspas = false;
    for (qsizetype i = 0; i < linha.size(); ++i) {
        const QChar ch = linha[i];
        if (entreAspas) {
            // Looks one character ahead to tell a doubled quote from the closing one.
            if (ch == u'"' && i + 1 < linha.size() && linha[i + 1] == u'"') {
                campo += u'"';
                ++i;
            } else if (ch == u'"') {
                entreAspas = false;
            } else {
                campo += ch;
            }
        } else if (ch == u'"') {
            // A quote outside quotes opens quoting even in the middle of a field.
            entreAspas = true;
        } else if (ch == u';') {
            campos << campo;
            campo.clear();
        } else {
            campo += ch;
        }
    }
    campos << campo;
    return campos;
}

TEST(CampoCsv, QuotesOnlyTheFieldsThatNeedIt)
{
    const struct
    {
        QString texto;
        QString campo;
    } cases[] = {
        { QStringLiteral("Parafuso 1/2\""), QStringLiteral("\"Parafuso 1/2\"\"\"") },
        { QStringLiteral("Tintas; Cia"), QStringLiteral("\"Tintas; Cia\"") },
        { QStringLiteral("duas\nlinhas"), QStringLiteral("\"duas\nlinhas\"") },
        { QStringLiteral("retorno\r"), QStringLiteral("\"retorno\r\"") },
        { QStringLiteral("\"\""), QStringLiteral("\"\"\"\"\"\"") },
        { QStringLiteral("Açúcar, sal e café"), QStringLiteral("Açúcar, sal e café") },
        { QString(), QString() },
    };
    // Each case checks the writer's output and that the parser above gets the original text back.
    // Commas stay unquoted because the separator is the semicolon; a null QString matches the
    // empty field, because null and empty strings compare equal.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.texto.toStdString());
        EXPECT_EQ(norva::report::campoCsv(c.texto), c.campo);
        EXPECT_EQ(camposCsv(c.campo), QStringList{ c.texto });
    }
}

TEST(TextoCsv, ATextASpreadsheetWouldRunAsAFormulaStaysText)
{
    const struct
    {
        QString texto;
        QString campo;
    } cases[] = {
        { QStringLiteral("=HYPERLINK(\"http://x\")"),
          QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\")\"") },
        { QStringLiteral("+55 11 5555-0000"), QStringLiteral("'+55 11 5555-0000") },
        { QStringLiteral("-2+3"), QStringLiteral("'-2+3") },
        { QStringLiteral("@SUM(A1)"), QStringLiteral("'@SUM(A1)") },
        { QStringLiteral("\tTab"), QStringLiteral("'\tTab") },
        { QStringLiteral("=1;2"), QStringLiteral("\"'=1;2\"") },
        { QStringLiteral("Ferragens Oliveira ME"), QStringLiteral("Ferragens Oliveira ME") },
        { QStringLiteral("a=b"), QStringLiteral("a=b") },
        { QString(), QString() },
    };
    // A leading =, +, -, @ or tab gets an apostrophe in front. Quoting then applies on top when
    // the text also holds a quote or a semicolon. An = later in the text, as in a=b, changes
    // nothing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.texto.toStdString());
        EXPECT_EQ(norva::report::textoCsv(c.texto), c.campo);
    }
}

TEST_F(ExportacaoTest, TheCsvHoldsTheSheetsRowsWithDecimalCommaInUtf8WithBom)
{
    for (const Formato *formato : { &kSintetico, &kAnalitico }) {
        SCOPED_TRACE(formato->nome);
        const PedidoRelatorio p = pedido(formato->analitico);
        const QString xlsx = arquivo("dados.xlsx");
        const QString csv = arquivo("dados.csv");
        norva::report::exportaXlsx(servico, p, xlsx);
        // Returns the number of data rows, with subtotals and totals left out.
        const int linhas = norva::report::exportaCsv(servico, p, csv);
        const Folha folha = leFolha(xlsx);

        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The UTF-8 byte order mark, followed by CRLF line endings.
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        QStringList linhasCsv =
                QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // One header line plus one line for each counted row.
        ASSERT_EQ(linhasCsv.size(), linhas + 1);

        // The header row, then the sheet's rows without its subtotals and total.
        const int cabecalho = 10;
        QStringList titulos;
        for (const auto &coluna : formato->colunas)
            titulos << coluna.first;
        EXPECT_EQ(camposCsv(linhasCsv.takeFirst()), titulos);
        // Comma decimal settings, under which 1234.565 prints as 1234,57 and -20.5 as -20,50. The
        // formats have no grouping.
        const norva::format::FormatSettings virgula =
                norva::format::FormatSettings::withSeparators(u',', u'.');
        int row = cabecalho + 1;
        for (const QString &linha : linhasCsv) {
            // A CSV line never matches a subtotal row, so those rows are stepped over. No two
            // subtotals are adjacent, so one step is enough.
            if (folha.text(row, 2) == QLatin1String("SubTotal"))
                ++row;
            SCOPED_TRACE(linha.toStdString());
            QStringList esperados;
            for (int c = 1; c <= formato->colunas.size(); ++c) {
                const Celula *celula = folha.at(row, c);
                // An empty cell gives an empty field, as with the footer columns on an order's
                // earlier rows.
                if (!celula) {
                    esperados << QString();
                    continue;
                }
                switch (formato->colunas[c - 1].second) {
                case Tipo::Data:
                    esperados << QDateTime::fromString(celula->value.toString(), Qt::ISODate)
                                         .toString(QStringLiteral("dd/MM/yyyy"));
                    break;
                case Tipo::Codigo:
                    esperados << QString::number(celula->value.toInteger());
                    break;
                case Tipo::Texto:
                    esperados << celula->value.toString();
                    break;
                case Tipo::Valor:
                    esperados << norva::format::formatFloat(QStringLiteral("0.00"),
                                                            celula->value.toDouble(), virgula);
                    break;
                case Tipo::Unitario:
                    esperados << norva::format::formatFloat(QStringLiteral("0.000000"),
                                                            celula->value.toDouble(), virgula);
                    break;
                }
            }
            EXPECT_EQ(camposCsv(linha), esperados);
            ++row;
        }
        // The quoted name, a negative value and one that rounds up, as a spreadsheet in
        // Portuguese reads them.
        const QString texto = QString::fromUtf8(bytes);
        EXPECT_TRUE(texto.contains(QStringLiteral(";\"Tintas \"\"Azul\"\"; Cia\";")));
        EXPECT_TRUE(texto.contains(QStringLiteral(";-20,50")));
        EXPECT_TRUE(texto.contains(QStringLiteral(";1234,57")));
    }
}

// A file size limit stops the writes part way, as a full disk does: the failure is told in
// Portuguese, no file of the new report is left and a previous one stays as it was.
TEST_F(ExportacaoTest, AFailedWriteLeavesNoFileAndKeepsThePreviousOne)
{
    using Exporta = int (*)(RelatorioServico &, const PedidoRelatorio &, const QString &,
                            const norva::report::Progresso &);
    const struct
    {
        const char *nome;
        // A function pointer carries no default arguments, so every call through it passes the
        // progress callback, empty here.
        Exporta exporta;
        QString mensagem;
    } cases[] = {
        { "relatorio.xlsx", norva::report::exportaXlsx,
          QStringLiteral("Não foi possível gravar a planilha XLSX") },
        { "relatorio.csv", norva::report::exportaCsv,
          QStringLiteral("Não foi possível gravar o arquivo CSV") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        const PedidoRelatorio p = pedido(true);
        const QString file = arquivo(c.nome);
        // A first export that succeeds leaves the file whose bytes must survive the failures
        // below.
        ASSERT_GT(c.exporta(servico, p, file, {}), 0);
        QFile previous(file);
        ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
        const QByteArray before = previous.readAll();
        previous.close();

        QString message;
        {
            // The limit is half the previous file's size and lasts only for this block, so the
            // reads below it run without the limit. If nothing throws, message stays empty and the
            // check that follows fails.
            const norva::test::FileSizeLimit fullDisk(static_cast<rlim_t>(before.size() / 2));
            try {
                c.exporta(servico, p, file, {});
            } catch (const norva::files::FileError &e) {
                message = QString::fromUtf8(e.what());
            }
        }

        EXPECT_TRUE(message.startsWith(c.mensagem)) << message.toStdString();
        ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
        EXPECT_EQ(previous.readAll(), before);
        previous.close();
        // Only the file itself may match: no temporary or partial sibling starting with its name,
        // including hidden ones.
        EXPECT_EQ(QDir(dir.path())
                          .entryList({ QLatin1String(c.nome) + QLatin1Char('*') },
                                     QDir::Files | QDir::Hidden),
                  QStringList{ QLatin1String(c.nome) });

        // Cancelled after the first row (what the progress is told may throw): the same.
        struct Cancelado
        {
        };
        int contadas = 0;
        // The callback throws on its first call. contadas being 1 shows it was called after the
        // first row, and the exception passes out of the export unchanged.
        EXPECT_THROW(c.exporta(servico, p, file,
                               [&](int linhas) {
                                   contadas = linhas;
                                   throw Cancelado{};
                               }),
                     Cancelado);
        EXPECT_EQ(contadas, 1);
        ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
        EXPECT_EQ(previous.readAll(), before);
        previous.close();
        EXPECT_EQ(QDir(dir.path())
                          .entryList({ QLatin1String(c.nome) + QLatin1Char('*') },
                                     QDir::Files | QDir::Hidden),
                  QStringList{ QLatin1String(c.nome) });

        // A refused request creates nothing either.
        PedidoRelatorio recusado = p;
        // A final date of the 1st, before the initial 10th, must be refused as a validation error
        // before any file is created.
        recusado.dataFinal = DataDigitada::de(QDate(2026, 3, 1));
        const QString novo = arquivo("recusado");
        EXPECT_THROW(c.exporta(servico, recusado, novo, {}), norva::report::ErroValidacao);
        EXPECT_FALSE(QFile::exists(novo));
    }
}

} // namespace
