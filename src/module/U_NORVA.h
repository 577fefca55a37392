// U_NORVA: the small server query routines that every window of the module uses: the current
// company, its name and logo, the database user, the server clock and the text of one column
// of one row of a table, plus the access check of the report forms.
//
// Each routine runs its statement on a statement object of its own, on the connection
// "Data_Base" (connecting it first when it is closed), and releases that object on every path.
// A failing statement propagates as norva::db::DatabaseError, except in LogotipoEmpresa. No
// routine keeps state between calls.
#pragma once

#include "platform/db/Value.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>

namespace norva::module {

// The company's name (razão social) in capitals, accented letters included; empty when the
// company does not exist; "<Todas>" for a code of 0 or less, without running any statement.
QString NomeEmpresa(double empresa);

// The logo of the session's current company, decoded as a BMP image, skipping the optional
// 8-byte header (count 1, type 0x0100, size of what follows; 16, 16 and 32 bits,
// little-endian) only when all three fields match. Nothing when there is no company row, no
// logo, or anything fails; a failure is never reported.
std::optional<QImage> LogotipoEmpresa();

// The database user of the session.
QString UsuarioAtual();

// The first column of the first row of
//   SELECT <campoResultado> FROM <tabela> WHERE <campoChave> = :1 [AND (<condicaoExtra>)]
// with its own type, or null when there is no row. The key is bound as text (a whole number
// without decimals). Table, columns and condition are placed into the statement as they stand:
// callers pass only the program's own constants; user input reaches it only as the key.
norva::db::Value BuscaValor(const QString &tabela, const QString &campoResultado,
                            const QString &campoChave, const norva::db::Value &chave,
                            const QString &condicaoExtra = QString());

// The company context of the session; 0 when it has none.
std::int32_t EmpresaAtual();

// The server's current date and time, to the second, as the access layer's naive date-time
// (see platform/db/Value.h).
QDateTime DataHoraServidor();

// Whether the user may perform acao on the form named nomeForm. Grants every request; runs no
// statement.
bool PermissaoAcesso(const QString &acao, const QString &nomeForm);

} // namespace norva::module
