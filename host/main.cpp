// norva-host: the reference host program. It plays the ERP's main program for the report
// module: see Host.h for what it does and HostOptions.h for its command line.
#include "host/Host.h"
#include "host/HostOptions.h"

#include "erpdb/engine/EmbeddedDriver.h"
#include "platform/db/odbc/OdbcDriver.h"
#include "platform/ui/Display.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // A batch run shows no window, so it needs no display either; without a display Qt's
    // desktop platform would abort the program before it can say anything.
    bool batch = norva::ui::needsOffscreenPlatform();
    for (int i = 1; i < argc; ++i)
        for (const char *option : { "--pdf", "--xlsx", "--csv" }) {
            const std::size_t length = std::strlen(option);
            if (std::strncmp(argv[i], option, length) == 0
                && (argv[i][length] == '\0' || argv[i][length] == '='))
                batch = true;
        }
    if (batch && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The ERP database is a file of the embedded database, or a server reached through an ODBC
    // data source: the driver "ORACLE" chooses by the server name.
    norva::erpdb::registerEmbeddedDriver();
    norva::db::odbc::registerOdbcDriver();
    norva::host::nameApplication();

    norva::host::HostOptions options;
    try {
        options = norva::host::parseHostOptions(QApplication::arguments());
        for (const QString &warning : std::as_const(options.warnings))
            std::fprintf(stderr, "norva-host: %s\n", qPrintable(warning));
    } catch (const norva::host::OptionsError &e) {
        std::fprintf(stderr, "norva-host: %s\n", e.what());
        return 2;
    }
    return norva::host::runHost(options);
}
