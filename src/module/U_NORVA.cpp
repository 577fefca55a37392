// The server query routines of U_NORVA.
#include "module/U_NORVA.h"

#include "module/LogoImage.h"
#include "module/U_Datamodule_Library.h"
#include "platform/db/Query.h"

namespace norva::module {

using norva::db::Query;
using norva::db::Value;

namespace {

// Every routine reaches Database1 through this name, so it works only once the data module exists.
QString databaseName()
{
    return QString::fromLatin1(kDatabaseName);
}

} // namespace

QString NomeEmpresa(double empresa)
{
    // A code of 0 or less stands for all companies, and no statement runs for it.
    if (empresa <= 0)
        return QStringLiteral("<Todas>");
    Query query(databaseName());
    query.setText(QStringLiteral(
            "select RAZAO_SOCIAL NOME from NORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    query.param(QStringLiteral("empresa")).setFloat(empresa);
    query.open();
    // An empty result reads its fields as null, that is empty text.
    return query.fieldByName(QStringLiteral("NOME")).asText().toUpper();
}

std::optional<QImage> LogotipoEmpresa()
{
    // Every failure is caught, including constructing the query and decoding the image, so a
    // missing or broken logo never interrupts the caller.
    try {
        Query query(databaseName());
        query.setLines({ QStringLiteral("SELECT LOGOTIPO FROM NORVA_FIS.EMPRESA"),
                         QStringLiteral(" WHERE CODIGO_EMPRESA = NORVA.PKG_NORVA.GET_EMPRESA") });
        query.open();
        if (query.isEmpty())
            return std::nullopt;
        const norva::db::Field logo = query.fieldByName(QStringLiteral("LOGOTIPO"));
        if (logo.isNull())
            return std::nullopt;
        return decodeLogo(logo.asBlob());
    } catch (...) {
        // The logo is an ornament of the report: whatever goes wrong, the report goes on
        // without it and nothing is told.
        return std::nullopt;
    }
}

QString UsuarioAtual()
{
    Query query(databaseName());
    // The quoted alias keeps the column name USER in capitals, matching the fieldByName lookup.
    query.setText(QStringLiteral("select user \"USER\" from dual"));
    query.open();
    return query.fieldByName(QStringLiteral("USER")).asText();
}

Value BuscaValor(const QString &tabela, const QString &campoResultado, const QString &campoChave,
                 const Value &chave, const QString &condicaoExtra)
{
    Query query(databaseName());
    QStringList lines{ QStringLiteral("SELECT ") + campoResultado + QStringLiteral(" FROM ")
                       + tabela + QStringLiteral(" WHERE ") + campoChave
                       + QStringLiteral(" = :1") };
    // The extra condition is wrapped in parentheses so that an OR inside it cannot escape the key
    // test. For example, "A=1 OR B=2" becomes "AND (A=1 OR B=2)".
    if (!condicaoExtra.isEmpty())
        lines.append(QStringLiteral("AND (") + condicaoExtra + QLatin1Char(')'));
    query.setLines(lines);
    // Value::asText writes whole numbers without decimals, as the codes are compared.
    query.param(QStringLiteral("1")).setText(chave.asText());
    query.open();
    if (query.isEmpty())
        return Value();
    // Only the first column of the first row is read, even when the select list names several
    // columns.
    return query.value(0);
}

std::int32_t EmpresaAtual()
{
    Query query(databaseName());
    query.setText(QStringLiteral("select NORVA.PKG_NORVA.Get_Empresa EMPRESA from dual"));
    query.open();
    return static_cast<std::int32_t>(query.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

QDateTime DataHoraServidor()
{
    Query query(databaseName());
    // The quoted alias keeps the mixed-case name "Data", which is the name fieldByName looks up.
    query.setText(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    query.open();
    return query.fieldByName(QStringLiteral("Data")).asDateTime();
}

bool PermissaoAcesso(const QString & /*acao*/, const QString & /*nomeForm*/)
{
    return true;
}

} // namespace norva::module
