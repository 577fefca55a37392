// The CSV export, written through an AtomicFile.
#include "report/export/RelatorioExportacao.h"

#include "DadosExportados_p.h"
#include "platform/files/AtomicFile.h"
#include "platform/format/NumberFormat.h"
#include "report/RelatorioServico.h"

namespace norva::report {

namespace {

using namespace norva::report::exportacao;
using norva::db::Value;

// A writer for the walk in percorre that turns the header and each row into CSV lines; the
// subtotal and total calls write nothing.
class ArquivoCsv final : public Destino
{
public:
    explicit ArquivoCsv(norva::files::AtomicFile &file) : m_file(file) { }

    void cabecalho(const Cabecalho &cabecalho) override
    {
        // Only the span is kept, so linha depends on cabecalho having been called first, and on
        // the column array outliving the writer.
        m_colunas = cabecalho.colunas;
        // The byte order mark, by which a spreadsheet knows the text is UTF-8.
        m_file.write("\xEF\xBB\xBF");
        QStringList campos;
        for (const Coluna &coluna : m_colunas)
            campos << campoCsv(QString::fromUtf8(coluna.titulo));
        escreve(campos);
    }

    void linha(const std::vector<Value> &valores) override
    {
        QStringList campos;
        // valores is read by column position, so it needs at least as many entries as m_colunas.
        for (std::size_t c = 0; c < m_colunas.size(); ++c)
            campos << campo(m_colunas[c].tipo, valores[c]);
        escreve(campos);
    }

    // The file is a plain table: its rows alone, which a spreadsheet sums and filters itself.
    void subtotal(const Value &, const Value &) override { }
    void total(const Value &) override { }

private:
    // The figures as the report prints them, rounded to its decimals, with a decimal comma
    // and no thousands separator, so that a spreadsheet in Brazilian Portuguese reads them as
    // numbers.
    QString campo(TipoColuna tipo, const Value &valor) const
    {
        if (valor.isNull())
            return QString();
        switch (tipo) {
        case TipoColuna::Data: {
            const QDateTime when = valor.asDateTime();
            // A value that is not a valid date and time gives an empty field rather than text.
            return when.isValid() ? when.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
        }
        case TipoColuna::Codigo:
            return norva::format::formatGeneral(valor.asFloat(), m_numeros);
        case TipoColuna::Texto:
            // Database texts get the formula guard of textoCsv, while column titles go through
            // campoCsv alone.
            return textoCsv(valor.asText());
        case TipoColuna::Valor:
            // With the format "0.00", 1234.5 comes out as "1234,50", rounded to two decimals.
            return norva::format::formatFloat(QStringLiteral("0.00"), valor.asFloat(), m_numeros);
        case TipoColuna::Unitario:
            return norva::format::formatFloat(QStringLiteral("0.000000"), valor.asFloat(),
                                              m_numeros);
        }
        return QString();
    }

    void escreve(const QStringList &campos)
    {
        // Fields are joined with ';' and each line ends with CRLF, so quoted fields may hold line
        // breaks without splitting the row.
        const QByteArray linha = (campos.join(QLatin1Char(';')) + QStringLiteral("\r\n")).toUtf8();
        m_file.write(linha.constData(), static_cast<std::size_t>(linha.size()));
    }

    norva::files::AtomicFile &m_file;
    std::span<const Coluna> m_colunas;
    const norva::format::FormatSettings m_numeros =
            norva::format::FormatSettings::withSeparators(QLatin1Char(','), QLatin1Char('.'));
};

} // namespace

QString campoCsv(const QString &texto)
{
    // Text with no ';', '"' or line break is returned unchanged; otherwise, for example, a"b
    // becomes "a""b" and x;y becomes "x;y".
    if (!texto.contains(QLatin1Char(';')) && !texto.contains(QLatin1Char('"'))
        && !texto.contains(QLatin1Char('\n')) && !texto.contains(QLatin1Char('\r')))
        return texto;
    QString aspas = texto;
    aspas.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + aspas + QLatin1Char('"');
}

QString textoCsv(const QString &texto)
{
    static const QString formula = QStringLiteral("=+-@\t\r");
    // The empty check comes first because front() needs a character; "-5" becomes '-5, and "=a;b"
    // is then quoted as a whole.
    if (!texto.isEmpty() && formula.contains(texto.front()))
        return campoCsv(QLatin1Char('\'') + texto);
    return campoCsv(texto);
}

int exportaCsv(RelatorioServico &servico, const PedidoRelatorio &pedido, const QString &path,
               const Progresso &progresso)
{
    // The check runs before the AtomicFile exists, so a refused request creates nothing.
    if (const std::optional<RecusaPedido> recusada = RelatorioServico::valida(pedido))
        throw ErroValidacao(recusada->mensagem.toStdString());
    norva::files::AtomicFile file(path, QStringLiteral("o arquivo CSV"));
    ArquivoCsv csv(file);
    const int linhas = exportacao::percorre(servico, pedido, csv, progresso);
    // The file is committed only after percorre returns, so an exception from the walk or from
    // progresso skips the commit.
    file.commit();
    return linhas;
}

} // namespace norva::report
