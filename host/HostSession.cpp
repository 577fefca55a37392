// The host's connection, its company context and the hand-over rows.
#include "HostSession.h"

#include "platform/db/Query.h"

namespace norva::host {

using norva::db::Query;

namespace {

// Every Query below is made with this name, the same name the m_database member receives in the
// constructor, and uses it to reach that connection.
const QString hostDatabaseName = QStringLiteral("Host_Base");

// min over the companies norva.permissao_empresa allows gives the lowest visible code. With none
// allowed, min yields one null row, which becomes an OptionsError rather than company 0.
double firstVisibleCompany()
{
    Query query(hostDatabaseName);
    query.setText(QStringLiteral("select min(codigo_empresa) EMPRESA from norva_fis.empresa"
                                 " where norva.permissao_empresa(codigo_empresa) = 1"));
    query.open();
    const norva::db::Field first = query.fieldByName(QStringLiteral("EMPRESA"));
    if (first.isNull())
        throw OptionsError("O usuário não pode ver nenhuma empresa.");
    return first.asFloat();
}

} // namespace

HostSession::HostSession(const HostLogon &logon, std::optional<double> company)
    : m_database(hostDatabaseName), m_databasePath(logon.databasePath)
{
    m_database.setParams(QStringList{ QStringLiteral("SERVER NAME=") + logon.databasePath,
                                      QStringLiteral("USER NAME=") + logon.user,
                                      QStringLiteral("PASSWORD=") + logon.password });
    m_database.open();

    // The context is set before the facts are read, through the same connection; an explicit
    // company is taken as given, with no visibility check.
    m_company = company ? *company : firstVisibleCompany();
    Query context(hostDatabaseName);
    context.setText(QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;"));
    context.param(QStringLiteral("empresa")).setFloat(m_company);
    context.execSQL();

    Query facts(hostDatabaseName);
    facts.setText(QStringLiteral("select user \"USER\" from dual"));
    facts.open();
    m_user = facts.fieldByName(QStringLiteral("USER")).asText();
    // The same query object is reused: it gets new text, then its parameter is bound, then it is
    // opened again.
    facts.setText(QStringLiteral(
            "select RAZAO_SOCIAL from NORVA_FIS.EMPRESA where CODIGO_EMPRESA = :empresa"));
    facts.param(QStringLiteral("empresa")).setFloat(m_company);
    facts.open();
    m_companyName = facts.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asText();
}

QStringList HostSession::handOverParameters(int language) const
{
    QStringList parameters;
    // Only the text before the first '=' is compared, ignoring case, so PASSWORD=... and
    // password=... are both dropped. With the three parameters the constructor sets, the result is
    // SERVER NAME, USER NAME, DEFAULT COMPANY, LANGUAGE.
    for (const QString &line : m_database.params().lines()) {
        const QString name = line.section(QLatin1Char('='), 0, 0);
        if (name.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) != 0)
            parameters.append(line);
    }
    // Value::real formats the company code the same way the window shows it.
    parameters.append(QStringLiteral("DEFAULT COMPANY=")
                      + norva::db::Value::real(m_company).asText());
    parameters.append(QStringLiteral("LANGUAGE=") + QString::number(language));
    return parameters;
}

void HostSession::writeHandOverRows(int language)
{
    Query insert(hostDatabaseName);
    insert.setText(QStringLiteral("insert into norva.norva_session (name, c_value, n_value)"
                                  " values (:name, :c_value, :n_value)"));
    const QStringList parameters = handOverParameters(language);
    for (int i = 0; i < parameters.size(); ++i) {
        const QString &line = parameters.at(i);
        // The split is at the first '=', so a value holding '=' stays whole: "SERVER NAME=a=b"
        // gives name "*BDE*SERVER NAME" and c_value "a=b", and the first row gets n_value 1.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        insert.param(QStringLiteral("name")).setText(QStringLiteral("*BDE*") + line.left(equals));
        insert.param(QStringLiteral("c_value")).setText(line.mid(equals + 1));
        insert.param(QStringLiteral("n_value")).setInteger(i + 1);
        insert.execSQL();
    }
}

} // namespace norva::host
