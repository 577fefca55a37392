// The "sql" command of norva-erpdb: runs statements against an embedded ERP database through
// the access layer (Session, Database, Query) exactly as the module sends them, and prints the
// rows as an aligned table.
#pragma once

#include <QStringList>

namespace norva::erpdb {

// args are the words after "sql": PATH [--user U --password P] [:NAME=value ...] [STATEMENT].
// Without --user/--password the credentials come from the settings file "norva.conf" beside
// PATH. Without STATEMENT the statements are read from standard input (see the usage text).
// Prints rows to standard output, errors to standard error; returns 0 on success, non-zero
// on any failure. Never prints a password.
int runSqlShell(const QStringList &args);

} // namespace norva::erpdb
