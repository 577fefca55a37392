// A new embedded ERP database file for a test: the schema, one logon account and the role
// NORVA_USER, nothing else. Link norva_test_erp.
#pragma once

#include "erpdb/engine/Provisioning.h"

#include <QString>

namespace norva::test {

// Creates the file at path (which must not exist) and returns it open, for rows the test adds
// beside the access layer. The file is a throw-away: writes do not wait for the disk.
norva::erpdb::RawDatabase createErpFile(const QString &path, const QString &user,
                                        const QString &password, const QString &rolePassword);

} // namespace norva::test
