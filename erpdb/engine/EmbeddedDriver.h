// The embedded ERP database driver: SQLite answering the module's Oracle statements as an
// Oracle server would (dialect rewriting, Oracle semantics, server packages, logon and roles).
#pragma once

#include "Driver.h"

#include <memory>

namespace norva::erpdb {

// A driver whose connect() opens an existing database file named by the "SERVER NAME"
// parameter and logs on with "USER NAME" and "PASSWORD". Registered by the access layer under
// the driver names "ORACLE" and "EMBEDDED".
std::shared_ptr<norva::db::Driver> makeEmbeddedDriver();

} // namespace norva::erpdb
