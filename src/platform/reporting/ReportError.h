// The report engine's own failure: a layout that names a column its data does not have, a page
// asked for beyond the last one. Failures raised by before-print handlers (database errors among
// them) are not wrapped: they reach the caller as they were thrown.
#pragma once

#include <QString>

#include <stdexcept>

namespace norva::reporting {

class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message) : std::runtime_error(message.toStdString()) { }
};

} // namespace norva::reporting
