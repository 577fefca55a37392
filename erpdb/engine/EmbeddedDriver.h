// The embedded ERP database driver: SQLite answering the module's Oracle statements as an
// Oracle server would (dialect rewriting, Oracle semantics, server packages, logon and roles).
#pragma once

#include "platform/db/Driver.h"

#include <memory>

namespace norva::erpdb {

// A driver whose connect() opens an existing database file named by the "SERVER NAME"
// parameter and logs on with "USER NAME" and "PASSWORD".
std::shared_ptr<norva::db::Driver> makeEmbeddedDriver();

// Registers one embedded driver in the process's Session under the driver names "ORACLE" and
// "EMBEDDED". The owner of the process (the host, the tools, a test or benchmark program) calls
// it once before it opens a database; the module never does, it uses the host's drivers.
// Calling it again replaces the earlier driver.
void registerEmbeddedDriver();

} // namespace norva::erpdb
