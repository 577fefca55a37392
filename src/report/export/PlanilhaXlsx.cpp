// The XLSX export, written by libxlsxwriter into the temporary file of an AtomicFile.
//
// The workbook runs in libxlsxwriter's constant-memory mode: each row goes to a temporary file
// as soon as the next one starts, so memory stays flat however many rows the report has (the
// rows arrive in order, and strings are stored in their cells rather than in a shared table).
//
// libxlsxwriter prints numbers with the C library's printf, which follows the locale: under a
// Brazilian locale it would write 2.5 as "2,5", which no spreadsheet reads. Every call into it
// runs with the thread's locale set to "C" (uselocale), and the process's locale is left alone.
#include "report/export/RelatorioExportacao.h"

#include "DadosExportados_p.h"
#include "platform/files/AtomicFile.h"
#include "report/RelatorioServico.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <clocale>
#include <memory>
#include <new>

#include <locale.h>

namespace norva::report {

namespace {

using namespace norva::report::exportacao;
using norva::db::Value;
using norva::files::FileError;

const char *const kFormatoData = "dd/mm/yyyy";
const char *const kFormatoValor = "#,##0.00;-#,##0.00";
const char *const kFormatoUnitario = "#,##0.000000;(#,##0.000000)";
const char *const kFormatoCodigo = "0";

// Why libxlsxwriter failed, in the user's words.
QString motivo(lxw_error erro, int errnoDoSistema)
{
    switch (erro) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("não há memória suficiente");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("o relatório tem mais linhas do que cabem numa planilha (%1)")
                .arg(LXW_ROW_MAX);
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("um texto passa do tamanho que uma célula aceita");
    default:
        break;
    }
    if (errnoDoSistema != 0)
        return norva::files::systemErrorText(errnoDoSistema);
    return QStringLiteral("falha ao montar o arquivo (%1)")
            .arg(QString::fromUtf8(lxw_strerror(erro)));
}

// Frees a workbook that was not closed: nothing is written.
struct LiberaWorkbook
{
    void operator()(lxw_workbook *workbook) const { lxw_workbook_free(workbook); }
};

// The "C" locale, made once per workbook.
class LocaleC
{
public:
    LocaleC() : m_c(newlocale(LC_ALL_MASK, "C", locale_t(0)))
    {
        if (!m_c)
            throw std::bad_alloc();
    }
    ~LocaleC() { freelocale(m_c); }
    LocaleC(const LocaleC &) = delete;
    LocaleC &operator=(const LocaleC &) = delete;
    locale_t get() const { return m_c; }

private:
    locale_t m_c;
};

// The calling thread in the given locale while the object lives.
class EmLocale
{
public:
    explicit EmLocale(const LocaleC &locale) : m_anterior(uselocale(locale.get())) { }
    ~EmLocale() { uselocale(m_anterior); }
    EmLocale(const EmLocale &) = delete;
    EmLocale &operator=(const EmLocale &) = delete;

private:
    locale_t m_anterior;
};

class PlanilhaXlsx final : public Destino
{
public:
    PlanilhaXlsx(const QString &path, const std::string &temporario) : m_path(path)
    {
        const EmLocale c(m_localeC);
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_workbook.reset(workbook_new_opt(temporario.c_str(), &options));
        if (!m_workbook)
            falha(LXW_ERROR_MEMORY_MALLOC_FAILED);
        m_titulo = formato([](lxw_format *f) {
            format_set_bold(f);
            format_set_font_size(f, 14);
        });
        m_negrito = formato([](lxw_format *f) { format_set_bold(f); });
        m_cabecalho = formato([](lxw_format *f) {
            format_set_bold(f);
            format_set_bottom(f, LXW_BORDER_THIN);
        });
        m_data = formato([](lxw_format *f) { format_set_num_format(f, kFormatoData); });
        m_codigo = formato([](lxw_format *f) { format_set_num_format(f, kFormatoCodigo); });
        m_valor = formato([](lxw_format *f) { format_set_num_format(f, kFormatoValor); });
        m_unitario = formato([](lxw_format *f) { format_set_num_format(f, kFormatoUnitario); });
        m_dataNegrito = formato([](lxw_format *f) {
            format_set_bold(f);
            format_set_num_format(f, kFormatoData);
        });
        m_valorNegrito = formato([](lxw_format *f) {
            format_set_bold(f);
            format_set_num_format(f, kFormatoValor);
            format_set_top(f, LXW_BORDER_THIN);
        });
    }

    void cabecalho(const Cabecalho &cabecalho) override
    {
        const EmLocale c(m_localeC);
        m_colunas = cabecalho.colunas;
        m_colunaTotal = static_cast<lxw_col_t>(cabecalho.colunaTotal);
        const QByteArray folha = cabecalho.nomeFolha.toUtf8();
        m_sheet = workbook_add_worksheet(m_workbook.get(), folha.constData());
        if (!m_sheet)
            falha(LXW_ERROR_MEMORY_MALLOC_FAILED);
        const QByteArray titulo = cabecalho.titulo.toUtf8();
        lxw_doc_properties propriedades{};
        propriedades.title = const_cast<char *>(titulo.constData());
        confere(workbook_set_properties(m_workbook.get(), &propriedades));

        for (lxw_col_t c = 0; c < m_colunas.size(); ++c)
            confere(worksheet_set_column(m_sheet, c, c, m_colunas[c].largura, nullptr));
        texto(m_linha++, 0, cabecalho.titulo, m_titulo);
        for (const auto &[rotulo, linha] : cabecalho.filtros) {
            texto(m_linha, 0, rotulo, m_negrito);
            texto(m_linha++, 1, linha, nullptr);
        }
        ++m_linha; // a blank row between the block and the table
        m_linhaCabecalho = m_linha;
        for (lxw_col_t c = 0; c < m_colunas.size(); ++c)
            texto(m_linha, c, QString::fromUtf8(m_colunas[c].titulo), m_cabecalho);
        ++m_linha;
        m_inicioDados = m_linha;
        m_inicioData = m_linha;
    }

    void linha(const std::vector<Value> &valores) override
    {
        const EmLocale c(m_localeC);
        for (lxw_col_t c = 0; c < m_colunas.size(); ++c)
            celula(c, m_colunas[c].tipo, valores[c]);
        ++m_linha;
    }

    void subtotal(const Value &previsao, const Value &valor) override
    {
        const EmLocale c(m_localeC);
        data(m_linha, 0, previsao, m_dataNegrito);
        texto(m_linha, 1, QStringLiteral("SubTotal"), m_negrito);
        soma(m_inicioData, m_linha - 1, valor);
        ++m_linha;
        m_inicioData = m_linha;
    }

    void total(const Value &valor) override
    {
        const EmLocale c(m_localeC);
        // The autofilter covers the header, the rows and their subtotals; the grand total
        // stays below it, visible whatever is filtered.
        const lxw_row_t ultima = m_linha > m_inicioDados ? m_linha - 1 : m_linhaCabecalho;
        confere(worksheet_autofilter(m_sheet, m_linhaCabecalho, 0, ultima,
                                     static_cast<lxw_col_t>(m_colunas.size() - 1)));
        worksheet_freeze_panes(m_sheet, m_linhaCabecalho + 1, 0);
        texto(m_linha, 0, QStringLiteral("Total Geral"), m_negrito);
        // SUBTOTAL leaves out the subtotals inside its range, so the whole column is summed
        // once.
        if (m_linha > m_inicioDados)
            soma(m_inicioDados, m_linha - 1, valor);
        else
            numero(m_linha, m_colunaTotal, valor, m_valorNegrito);
        ++m_linha;
    }

    // Writes the package into the temporary file.
    void fecha()
    {
        const EmLocale c(m_localeC);
        errno = 0;
        const lxw_error erro = workbook_close(m_workbook.release());
        if (erro != LXW_NO_ERROR)
            falha(erro, errno);
    }

private:
    template<class Ajuste>
    lxw_format *formato(Ajuste ajuste)
    {
        lxw_format *f = workbook_add_format(m_workbook.get());
        if (!f)
            falha(LXW_ERROR_MEMORY_MALLOC_FAILED);
        ajuste(f);
        return f;
    }

    [[noreturn]] void falha(lxw_error erro, int errnoDoSistema = 0) const
    {
        throw FileError(QStringLiteral("Não foi possível gravar a planilha XLSX %1: %2.")
                                .arg(m_path, motivo(erro, errnoDoSistema)));
    }

    void confere(lxw_error erro) const
    {
        if (erro != LXW_NO_ERROR)
            falha(erro);
    }

    void celula(lxw_col_t c, TipoColuna tipo, const Value &valor)
    {
        switch (tipo) {
        case TipoColuna::Data:
            data(m_linha, c, valor, m_data);
            break;
        case TipoColuna::Codigo:
            numero(m_linha, c, valor, m_codigo);
            break;
        case TipoColuna::Texto:
            if (!valor.isNull())
                texto(m_linha, c, valor.asText(), nullptr);
            break;
        case TipoColuna::Valor:
            numero(m_linha, c, valor, m_valor);
            break;
        case TipoColuna::Unitario:
            numero(m_linha, c, valor, m_unitario);
            break;
        }
    }

    void texto(lxw_row_t r, lxw_col_t c, const QString &text, lxw_format *f)
    {
        if (text.isEmpty())
            return;
        const QByteArray utf8 = text.toUtf8();
        confere(worksheet_write_string(m_sheet, r, c, utf8.constData(), f));
    }

    void numero(lxw_row_t r, lxw_col_t c, const Value &valor, lxw_format *f)
    {
        if (!valor.isNull())
            confere(worksheet_write_number(m_sheet, r, c, valor.asFloat(), f));
    }

    // The date and time as the row holds them; the format shows the date.
    void data(lxw_row_t r, lxw_col_t c, const Value &valor, lxw_format *f)
    {
        const QDateTime when = valor.asDateTime();
        if (valor.isNull() || !when.isValid())
            return;
        const QDate d = when.date();
        const QTime t = when.time();
        lxw_datetime datetime{ d.year(), d.month(),  d.day(),
                               t.hour(), t.minute(), t.second() + t.msec() / 1000.0 };
        confere(worksheet_write_datetime(m_sheet, r, c, &datetime, f));
    }

    // =SUBTOTAL(9,...) over the value column from row `de` to row `ate`, stored with the
    // figure the report prints.
    void soma(lxw_row_t de, lxw_row_t ate, const Value &valor)
    {
        char faixa[64];
        lxw_rowcol_to_range(faixa, de, m_colunaTotal, ate, m_colunaTotal);
        const QByteArray formula = QByteArray("=SUBTOTAL(9,") + faixa + ')';
        confere(worksheet_write_formula_num(m_sheet, m_linha, m_colunaTotal, formula.constData(),
                                            m_valorNegrito, valor.isNull() ? 0 : valor.asFloat()));
    }

    QString m_path;
    LocaleC m_localeC;
    std::unique_ptr<lxw_workbook, LiberaWorkbook> m_workbook;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_titulo = nullptr;
    lxw_format *m_negrito = nullptr;
    lxw_format *m_cabecalho = nullptr;
    lxw_format *m_data = nullptr;
    lxw_format *m_codigo = nullptr;
    lxw_format *m_valor = nullptr;
    lxw_format *m_unitario = nullptr;
    lxw_format *m_dataNegrito = nullptr;
    lxw_format *m_valorNegrito = nullptr;
    std::span<const Coluna> m_colunas;
    lxw_col_t m_colunaTotal = 0;
    lxw_row_t m_linha = 0;
    lxw_row_t m_linhaCabecalho = 0;
    lxw_row_t m_inicioDados = 0;
    lxw_row_t m_inicioData = 0;
};

} // namespace

int exportaXlsx(RelatorioServico &servico, const PedidoRelatorio &pedido, const QString &path,
                const Progresso &progresso)
{
    // The request is checked before anything is created.
    if (const std::optional<RecusaPedido> recusada = RelatorioServico::valida(pedido))
        throw ErroValidacao(recusada->mensagem.toStdString());
    norva::files::AtomicFile file(path, QStringLiteral("a planilha XLSX"));
    PlanilhaXlsx planilha(path, file.temporaryPath());
    const int linhas = percorre(servico, pedido, planilha, progresso);
    planilha.fecha();
    file.commit();
    return linhas;
}

} // namespace norva::report
