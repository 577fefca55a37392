// The server objects of the ERP database that the module calls, as native code over one
// session: the company context (NORVA.PKG_NORVA), the language settings procedure, the role
// NORVA_USER, norva.permissao_empresa, norva.pkg_erro.mensagem_erro and the accounting
// inconsistency package of NORVA_FIS, and the online accounting's batch procedure that the demo
// and the tests use to make the accounting fail. Each connection has its own session state.
#pragma once

#include "SqliteSupport.h"
#include "platform/db/Value.h"

#include <QString>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace norva::erpdb {

// One database session: the SQLite connection and what Oracle keeps per session.
struct SessionState
{
    explicit SessionState(sqlite3 *handle) : db(handle) { }
    ~SessionState();
    SessionState(const SessionState &) = delete;
    SessionState &operator=(const SessionState &) = delete;

    sqlite3 *db;
    QString user; // the logged-on account, in capitals
    db::Value company; // company context; null until SET_EMPRESA
    bool roleEnabled = false; // SET ROLE NORVA_USER succeeded
    bool nlsSet = false; // NORVA.SET_NLS_PARAMETERS ran
    // The engine's own statements on the accounts (logon, SET ROLE) run while this is set;
    // every other statement is refused the account tables (see CredentialsAccess).
    bool credentialsOpen = false;
    StatementPtr permissionQuery; // prepared on first use of permissao_empresa
    // Prepared statements of finished runs, reset and without bindings, one for each SQLite
    // text, for the next run of the same statement (see EmbeddedDriver.cpp).
    std::unordered_map<QString, StatementPtr> idleStatements;
    // Statements executed on the session so far; what permissao_empresa answered is kept for
    // the statement that asked (a query asks once per row, for a handful of companies) and
    // forgotten when the next statement starts, which may change the grants.
    std::uint64_t statementsRun = 0;
    // Executions of statements that hold the rewriter's subqueries so far: the last number
    // bound to a Plan::executionParameter (SubqueryCache.h).
    std::uint64_t executions = 0;
    std::uint64_t grantsAnsweredFor = 0;
    std::vector<std::pair<double, bool>> grantsAnswered; // company code -> granted
    // Inconsistencies that the online accounting collected in the current block, written to
    // NORVA_FIS.CTB_INCONSISTENCIA_COLETADA when the block ends, whether it succeeds or fails
    // (the server collects them in an autonomous transaction: a failing block does not undo
    // them). Each entry is the row's values in the table's column order.
    std::vector<std::vector<db::Value>> collectedInconsistencies;
};

// Opens the account tables NORVA.DB_USUARIO and NORVA.DB_ROLE to the engine's own statements
// prepared and run while it lives. No statement of a session reaches them otherwise: their
// salts and hashes are kept from the application user as Oracle keeps its dictionary.
class CredentialsAccess
{
public:
    explicit CredentialsAccess(SessionState &session) : m_session(session)
    {
        m_session.credentialsOpen = true;
    }
    ~CredentialsAccess() { m_session.credentialsOpen = false; }
    CredentialsAccess(const CredentialsAccess &) = delete;
    CredentialsAccess &operator=(const CredentialsAccess &) = delete;

private:
    SessionState &m_session;
};

// Installs the guard of the account tables on the session's connection.
void protectCredentials(SessionState &session);

// Registers SYSDATE, USER and the server functions on the session's connection.
void registerServerFunctions(SessionState &session);

// Runs a procedure of an anonymous block (canonical name, see isKnownProcedure) with its
// evaluated arguments. Throws norva::db::DatabaseError.
void callProcedure(SessionState &session, const QString &procedure,
                   const std::vector<db::Value> &args);

// Writes and forgets the inconsistencies collected during the block that just ended; the
// caller runs it after the block's own changes were kept or undone.
void writeCollectedInconsistencies(SessionState &session);

// SET ROLE role IDENTIFIED BY password: enables the role when the password matches its stored
// hash. Throws ORA-01919 for an unknown role and ORA-01979 for a wrong or missing password; the
// password appears in no message.
void setRole(SessionState &session, const QString &role, const QString &password);

// The message for the user that norva.pkg_erro.mensagem_erro gives for a technical message:
// the Portuguese message of the first known error code found in it, else a general one. Null
// (an empty QString) for a null message.
QString userMessage(sqlite3 *db, const QString &technical);

// The message for the user when no known error code is found.
QString defaultUserMessage();

} // namespace norva::erpdb
