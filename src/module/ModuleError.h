// The module's own failure type, for failures that are neither the access layer's
// (norva::db::DatabaseError) nor the platform's: a refused deployment settings file, a malformed
// role password in the deployment settings, an entry point called after LibExit. Its text is for
// the user (Portuguese) and never holds a password.
//
// Defined entirely in this header and exported, so the host matches it by type across the
// library boundary.
#pragma once

#include "module/ModuleVisibility.h"

#include <QString>

#include <stdexcept>

namespace norva::module {

class NORVA_MODULE_EXPORT ModuleError : public std::runtime_error
{
public:
    explicit ModuleError(const QString &message) : std::runtime_error(message.toStdString()) { }
};

} // namespace norva::module
