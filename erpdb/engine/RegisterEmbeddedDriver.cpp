// The embedded driver's place in the process's Session.
#include "erpdb/engine/EmbeddedDriver.h"

#include "platform/db/Session.h"

namespace norva::erpdb {

void registerEmbeddedDriver()
{
    const std::shared_ptr<db::Driver> driver = makeEmbeddedDriver();
    db::Session &session = db::Session::instance();
    session.registerDriver(QStringLiteral("ORACLE"), driver);
    session.registerDriver(QStringLiteral("EMBEDDED"), driver);
}

} // namespace norva::erpdb
