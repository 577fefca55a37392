// The command line of norva-host, the reference host program:
//
//   norva-host [--database PATH] [--user U [--password P]] [--company N] [--module LIB]
//              [--screenshot FILE]
//   norva-host [--database PATH] ... [--pdf FILE] [--xlsx FILE] [--csv FILE] [request options]
//
//   --database PATH   the embedded ERP database file; without it, the database named by the
//                     settings file of NORVA_SETTINGS
//   --user U          the logon account, its password from the variable NORVA_PASSWORD;
//                     without it, the settings file's "USER NAME" and "PASSWORD" (the settings
//                     file beside PATH, norva.conf, or NORVA_SETTINGS when no PATH is given)
//   --password P      the password on the command line: accepted with a warning, since every
//                     local user can read it in the process list
//   --company N       the company context of the host's session; without it, the first
//                     company the user may see
//   --module LIB      the module library; by default libRelOrdensCompraPrevisaoEntrega.so in
//                     the lib folder beside the program's bin folder
//   --screenshot FILE saves a picture of the main window once it is shown, then quits
//
// Batch run, without any window: --pdf FILE writes the report of one request to FILE and prints
// its path and page count; --xlsx FILE and --csv FILE write the report's data as an Excel
// workbook and as a CSV file (';', decimal comma, UTF-8) and print the path and the count of
// rows. Any of the three may be given, alone or together, for one request; they are written
// in the order PDF, XLSX, CSV, and the first failure ends the run. The request is what a user
// would fill in the report window, each option left out keeping the window's default:
//   --format analytic|synthetic       default analytic ("Analítico")
//   --report-company N                0 for every company; default the host's company
//   --from DD/MM/YYYY, --to DD/MM/YYYY  the period; default the server's date
//   --supplier N, --family N, --material N  codes; default 0 (any)
//   --buyer USER                      the buyer's user name; default any
//   --situations LIST                 comma-separated: awaiting, partial, full; default all
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace norva::host {

class OptionsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The request of a batch run (--pdf, --xlsx, --csv and the request options, see above).
struct BatchRequestOptions
{
    QString pdfFile; // empty: no PDF
    QString xlsxFile; // empty: no workbook
    QString csvFile; // empty: no CSV file
    bool analytic = true;
    double company = -1; // < 0: the host's company
    std::optional<QString> from;
    std::optional<QString> to;
    double supplier = 0;
    double family = 0;
    double material = 0;
    QString buyer;
    bool awaiting = true;
    bool partial = true;
    bool full = true;
};

struct HostOptions
{
    QString databasePath;
    QString user;
    QString password;
    std::optional<double> company;
    QString modulePath;
    QString screenshotPath;
    std::optional<BatchRequestOptions> batch;
    QStringList warnings; // for standard error, for example about a password on the command line
};

// Parses arguments (arguments[0] is the program). Throws OptionsError with a message for the
// user; the message never holds the password.
HostOptions parseHostOptions(const QStringList &arguments);

// The default module path for a program in binFolder: ../lib/libRelOrdensCompraPrevisaoEntrega.so.
QString defaultModulePath(const QString &binFolder);

// The logon of the host's connection: database path, user and password, completed from the
// settings file where the command line leaves them out (see above). Throws OptionsError when
// the database is not known, and the settings reader's failure when its file is refused.
struct HostLogon
{
    QString databasePath;
    QString user;
    QString password;
};
HostLogon resolveLogon(const HostOptions &options);

} // namespace norva::host
