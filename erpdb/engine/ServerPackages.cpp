// Native implementations of the ERP's server packages and functions.
#include "ServerPackages.h"

#include "OracleErrors.h"
#include "OracleFunctions.h"
#include "PasswordHash.h"
#include "SqliteSupport.h"
#include "platform/db/DatabaseError.h"

#include <QByteArray>
#include <QDateTime>

#include <cmath>
#include <utility>

namespace norva::erpdb {

// The session's own statements are finalized before the connection closes. Members are destroyed
// only after this body runs, so without the reset and clear, sqlite3_close_v2 would keep the
// handle open until those statements were finalized.
SessionState::~SessionState()
{
    permissionQuery.reset();
    idleStatements.clear();
    sqlite3_close_v2(db);
}

namespace {

// The pointer is the user data that registerServerFunctions gives each function, so only functions
// registered there may call this.
SessionState &sessionOf(sqlite3_context *ctx)
{
    return *static_cast<SessionState *>(sqlite3_user_data(ctx));
}

// SYSDATE: the server's local wall-clock time, to the second. A server's clock can run apart
// from its clients'; NORVA_ERPDB_CLOCK_OFFSET (whole seconds, may be negative) sets how far this
// one runs ahead, so that the module's clock check can be tried and tested.
void sysdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    // valid stays false when the variable is unset or not an integer, and the offset is then 0.
    // Rebuilding the time from hour, minute and second drops the milliseconds: 10:15:30.742 with
    // offset -90 becomes 10:14:00.
    bool valid = false;
    const qint64 offset = qEnvironmentVariableIntValue("NORVA_ERPDB_CLOCK_OFFSET", &valid);
    const QDateTime now = QDateTime::currentDateTime().addSecs(valid ? offset : 0);
    resultText(ctx,
               dateTimeText(QDateTime(
                       now.date(),
                       QTime(now.time().hour(), now.time().minute(), now.time().second()))));
}

void user(sqlite3_context *ctx, int, sqlite3_value **)
{
    // resultText turns an empty user name into SQL null.
    resultText(ctx, sessionOf(ctx).user);
}

void getEmpresa(sqlite3_context *ctx, int, sqlite3_value **)
{
    const db::Value &company = sessionOf(ctx).company;
    // SET_EMPRESA stores the company through companyCode, which leaves only Null, Integer or
    // Float; anything else comes back as null.
    if (company.type() == db::ValueType::Integer)
        sqlite3_result_int64(ctx, company.asInteger());
    else if (company.type() == db::ValueType::Float)
        sqlite3_result_double(ctx, company.asFloat());
    else
        sqlite3_result_null(ctx);
}

// norva.permissao_empresa(code): 1 when the grants table has the connected user with that
// company, else 0 (also for a null code).
void permissaoEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    SessionState &s = sessionOf(ctx);
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // The kept answers belong to the statement counted in grantsAnsweredFor. The first call made
    // under a new statement count clears them.
    if (s.grantsAnsweredFor != s.statementsRun) {
        s.grantsAnswered.clear();
        s.grantsAnsweredFor = s.statementsRun;
    }
    // Numeric codes are compared as doubles, so 5 and 5.0 find the same entry. Text codes never
    // use the kept answers and are never stored in them.
    const bool numeric = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    const double code = numeric ? sqlite3_value_double(argv[0]) : 0.0;
    if (numeric) {
        for (const auto &[known, granted] : s.grantsAnswered) {
            if (known == code) {
                sqlite3_result_int(ctx, granted ? 1 : 0);
                return;
            }
        }
    }
    try {
        // The query is prepared once per session and reused. A throw between binding and the final
        // reset would leave it mid-run, so it is reset again before each use.
        if (!s.permissionQuery) {
            s.permissionQuery =
                    prepareStatement(s.db,
                                     QStringLiteral("SELECT 1 FROM \"NORVA.PERMISSAO_EMPRESA\" "
                                                    "WHERE USERNAME = ?1 AND CODIGO_EMPRESA = ?2"));
        }
        sqlite3_stmt *q = s.permissionQuery.get();
        sqlite3_reset(q);
        // An empty user binds as null, matches no row and so answers 0.
        bindValue(s.db, q, 1, db::Value::text(s.user));
        // argv[0] is bound unconverted, so a text code is compared with CODIGO_EMPRESA by SQLite's
        // own rules.
        if (sqlite3_bind_value(q, 2, argv[0]) != SQLITE_OK)
            oracle::throwSqlite(s.db, SQLITE_ERROR);
        // One step is enough: a first row means at least one grant exists.
        const bool granted = stepStatement(s.db, q);
        sqlite3_reset(q);
        // A few companies at most: beyond that, start again rather than grow.
        if (s.grantsAnswered.size() >= 256)
            s.grantsAnswered.clear();
        if (numeric)
            s.grantsAnswered.emplace_back(code, granted);
        sqlite3_result_int(ctx, granted ? 1 : 0);
    } catch (const db::DatabaseError &e) {
        resultError(ctx, e.message());
    }
}

void mensagemErro(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The text is fetched before its byte count, so the count measures the UTF-8 form.
    const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QString technical = QString::fromUtf8(data, sqlite3_value_bytes(argv[0]));
    try {
        resultText(ctx, userMessage(sessionOf(ctx).db, technical));
    } catch (const db::DatabaseError &e) {
        resultError(ctx, e.message());
    }
}

QString wrongArguments(const QString &procedure)
{
    return QStringLiteral(
                   "ORA-06550: PLS-00306: wrong number or types of arguments in call to '%1'")
            .arg(procedure);
}

// The company code as NUMBER: numbers stay, texts must hold one, null clears the context.
db::Value companyCode(const db::Value &v)
{
    // Example: Float 42.0 becomes Integer 42, and 42.5 stays Float. Text "17" parses and goes
    // through the Float case once, giving Integer 17. Unparsable text, DateTime and Blob raise the
    // numeric error.
    switch (v.type()) {
    case db::ValueType::Null:
    case db::ValueType::Integer:
        return v;
    case db::ValueType::Float: {
        const double d = v.asFloat();
        // A whole number within ±9.0e15 fits int64, so the cast cannot overflow.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return db::Value::integer(static_cast<std::int64_t>(d));
        return v;
    }
    case db::ValueType::Text: {
        double d = 0;
        if (!parseOracleNumber(v.asText(), &d))
            throw db::DatabaseError(oracle::numericOrValueError());
        return companyCode(db::Value::real(d));
    }
    case db::ValueType::DateTime:
    case db::ValueType::Blob:
        break;
    }
    throw db::DatabaseError(oracle::numericOrValueError());
}

// NORVA_FIS.PKG_CONTABILIZACAO_ONLINE.CONTABILIZA_LOTE: posts the session company's batch of
// the day to the online accounting, which here always finds the same three inconsistencies,
// collects them and fails with its CTB_ONLINE error (ORA-20100), as the real accounting does
// when a batch cannot be posted.
void contabilizaLote(SessionState &session)
{
    // Without a company context, the collected rows carry company 0.
    const db::Value company = session.company.isNull() ? db::Value::integer(0) : session.company;
    const db::Value today = db::Value::date(QDate::currentDate());
    struct Finding
    {
        int chave;
        const char *especie;
        const char *documento;
        const char *descricao;
    };
    static const Finding findings[] = {
        { 1041, "NF ENTRADA", "000.118",
          "Conta contábil do fornecedor não cadastrada para a empresa." },
        { 1042, "NF ENTRADA", "000.119",
          "Centro de custo inativo na data do lançamento: o lote não pode ser contabilizado "
          "enquanto o centro de custo do item 3 estiver inativo; reative-o ou altere o centro "
          "de custo do item e contabilize o lote novamente." },
        { 2210, "DUPLICATA", "DP-7731", "Histórico padrão inexistente para o evento de baixa." },
    };
    // The rows are appended before the throw, so they stay in the session for
    // writeCollectedInconsistencies even though the call fails. Two calls in one block append six
    // rows.
    for (const Finding &f : findings)
        session.collectedInconsistencies.push_back(
                { company, today, db::Value::integer(f.chave),
                  db::Value::text(QString::fromUtf8(f.especie)),
                  db::Value::text(QString::fromUtf8(f.documento)),
                  db::Value::text(QString::fromUtf8(f.descricao)) });
    throw db::DatabaseError(QStringLiteral(
            "ORA-20100: CTB_ONLINE: lote contábil rejeitado: 3 inconsistências encontradas"));
}

} // namespace

void registerServerFunctions(SessionState &session)
{
    struct Entry
    {
        const char *name;
        int argc;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    };
    static const Entry entries[] = {
        { "NORVA_SYSDATE", 0, sysdate },
        { "NORVA_USER", 0, user },
        { "NORVA_GET_EMPRESA", 0, getEmpresa },
        { "NORVA_PERMISSAO_EMPRESA", 1, permissaoEmpresa },
        { "NORVA_MENSAGEM_ERRO", 1, mensagemErro },
    };
    for (const Entry &e : entries) {
        // Each function gets &session as user data, which sessionOf reads back. The arities are
        // fixed, and SQLite rejects a call with another argument count.
        const int rc = sqlite3_create_function_v2(session.db, e.name, e.argc, SQLITE_UTF8, &session,
                                                  e.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            oracle::throwSqlite(session.db, rc);
    }
}

void callProcedure(SessionState &session, const QString &procedure,
                   const std::vector<db::Value> &args)
{
    // SET_EMPRESA is the only procedure that takes an argument, so it is handled before the check
    // that every other procedure has none.
    if (procedure == QLatin1String("NORVA.PKG_NORVA.SET_EMPRESA")) {
        if (args.size() != 1)
            throw db::DatabaseError(wrongArguments(procedure));
        session.company = companyCode(args[0]);
        return;
    }
    if (!args.empty())
        throw db::DatabaseError(wrongArguments(procedure));
    if (procedure == QLatin1String("NORVA.SET_NLS_PARAMETERS")) {
        // The embedded database has one fixed set of language and format rules; the procedure
        // only records that the session asked for them.
        session.nlsSet = true;
    } else if (procedure
               == QLatin1String("NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA")) {
        // This copies the collected rows into the permanent table in the order they were collected
        // (ROWID). It does not empty the collected table; ZERA_INCONSISTENCIA does that.
        execInternal(
                session.db,
                QStringLiteral("INSERT INTO \"NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO\" "
                               "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                               "SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, "
                               "DESCRICAO_ERRO FROM \"NORVA_FIS.CTB_INCONSISTENCIA_COLETADA\" "
                               "ORDER BY ROWID"));
    } else if (procedure
               == QLatin1String("NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA")) {
        execInternal(session.db,
                     QStringLiteral("DELETE FROM \"NORVA_FIS.CTB_INCONSISTENCIA_COLETADA\""));
    } else if (procedure == QLatin1String("NORVA_FIS.PKG_CONTABILIZACAO_ONLINE.CONTABILIZA_LOTE")) {
        contabilizaLote(session);
    } else {
        // Any other name is reported the way Oracle reports an undeclared identifier.
        throw db::DatabaseError(oracle::undeclaredIdentifier(procedure));
    }
}

void writeCollectedInconsistencies(SessionState &session)
{
    // The session's list is emptied before anything is written, so the next block starts with none
    // whether or not these inserts succeed.
    std::vector<std::vector<db::Value>> rows = std::exchange(session.collectedInconsistencies, {});
    if (rows.empty())
        return;
    StatementPtr insert = prepareStatement(
            session.db,
            QStringLiteral("INSERT INTO \"NORVA_FIS.CTB_INCONSISTENCIA_COLETADA\" "
                           "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    for (const std::vector<db::Value> &row : rows) {
        // The one prepared insert is reset before each row is bound again.
        sqlite3_reset(insert.get());
        for (size_t i = 0; i < row.size(); ++i)
            bindValue(session.db, insert.get(), static_cast<int>(i + 1), row[i]);
        while (stepStatement(session.db, insert.get())) { }
    }
}

namespace {

// SQLite asks this for every table a statement reads or writes, when it is prepared.
int authorize(void *data, int action, const char *table, const char *, const char *, const char *)
{
    const auto *session = static_cast<const SessionState *>(data);
    // CredentialsAccess sets credentialsOpen around the engine's own account statements. Actions
    // without a table, such as function calls, are never refused.
    if (session->credentialsOpen || !table)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_DROP_TABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_ANALYZE:
        break;
    default:
        return SQLITE_OK;
    }
    // The names are compared without regard to case, so a lower-case quoted name is refused too.
    // SQLITE_DENY makes the statement's preparation fail.
    const bool account =
            qstricmp(table, "NORVA.DB_USUARIO") == 0 || qstricmp(table, "NORVA.DB_ROLE") == 0;
    return account ? SQLITE_DENY : SQLITE_OK;
}

} // namespace

void protectCredentials(SessionState &session)
{
    // The authorizer keeps a pointer to the session; the session closes the connection in its
    // destructor, so the pointer never outlives it.
    sqlite3_set_authorizer(session.db, authorize, &session);
}

void setRole(SessionState &session, const QString &role, const QString &password)
{
    // The account table is open only while this object lives. Its destructor closes it on return
    // and on every throw.
    const CredentialsAccess access(session);
    StatementPtr q = prepareStatement(
            session.db,
            QStringLiteral(
                    "SELECT SALT, PASSWORD_HASH FROM \"NORVA.DB_ROLE\" WHERE ROLE_NAME = ?1"));
    // The role is matched exactly as passed; no case folding happens here.
    bindValue(session.db, q.get(), 1, db::Value::text(role));
    if (!stepStatement(session.db, q.get()))
        throw db::DatabaseError(oracle::roleDoesNotExist(role));
    const QString salt = readColumn(q.get(), 0).asText();
    const QString hash = readColumn(q.get(), 1).asText();
    // An empty password and a wrong one raise the same error. A failure leaves roleEnabled as it
    // was.
    if (password.isEmpty() || !verifyPassword(password, salt, hash))
        throw db::DatabaseError(oracle::invalidRolePassword(role));
    session.roleEnabled = true;
}

QString defaultUserMessage()
{
    return QStringLiteral("Não foi possível concluir a operação. Tente novamente e, se o problema "
                          "persistir, entre em contato com o suporte técnico.");
}

QString userMessage(sqlite3 *db, const QString &technical)
{
    if (technical.isEmpty())
        return {};
    // Every known code is checked, and the one found earliest in the technical text wins. For
    // "ORA-20100: … ORA-00001", with both codes known, the ORA-20100 message is used. At a tie the
    // row read first keeps the place.
    StatementPtr q = prepareStatement(
            db, QStringLiteral("SELECT CODIGO_ERRO, MENSAGEM FROM \"NORVA.ERRO_MENSAGEM\""));
    qsizetype bestAt = -1;
    QString best;
    while (stepStatement(db, q.get())) {
        const QString code = readColumn(q.get(), 0).asText();
        if (code.isEmpty())
            continue;
        // A code counts only as a whole: "ORA-0000" must not match inside "ORA-00001".
        for (qsizetype at = technical.indexOf(code); at >= 0;
             at = technical.indexOf(code, at + 1)) {
            const qsizetype after = at + code.size();
            if (after < technical.size() && technical.at(after).isLetterOrNumber())
                continue;
            if (bestAt < 0 || at < bestAt) {
                bestAt = at;
                // The message column is read only for the row that currently wins.
                best = readColumn(q.get(), 1).asText();
            }
            // Later occurrences of the same code cannot come earlier, so the search for this code
            // stops here.
            break;
        }
    }
    // Empty technical text returns an empty QString, before the table is read.
    return bestAt >= 0 ? best : defaultUserMessage();
}

} // namespace norva::erpdb
