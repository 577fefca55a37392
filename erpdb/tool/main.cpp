// norva-erpdb: the command-line tool of the embedded ERP database.
//   create PATH [--orders N | --items N] [--seed S] [--date YYYY-MM-DD]
//   sql PATH ...      (statements through the access layer; see SqlShell.h)
// Errors go to standard error with a non-zero exit status; wrong arguments print the usage.
#include "erpdb/demo/DemoDatabase.h"
#include "erpdb/engine/EmbeddedDriver.h"
#include "erpdb/tool/SqlShell.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

// Exit status for wrong or missing arguments, kept apart from status 1, which main returns when a
// command throws.
constexpr int kUsageStatus = 2;

// Writes to standard error. The defaults and minimums printed in the text come from the demo
// database's own constants, so the help cannot drift from the values the creator enforces.
void printUsage()
{
    std::fprintf(stderr,
                 "usage: norva-erpdb create PATH [--orders N | --items N] [--seed S] "
                 "[--date YYYY-MM-DD]\n"
                 "       norva-erpdb sql PATH [--user U --password P] [:NAME=value ...] "
                 "[STATEMENT]\n"
                 "\n"
                 "create  makes a new demo ERP database at PATH (which must not exist) and the\n"
                 "        settings file norva.conf beside it, readable by its owner only.\n"
                 "        --orders N   purchase orders to create (default %lld, at least %lld)\n"
                 "        --items N    create orders until exactly N items exist (at least %lld)\n"
                 "        --seed S     seed of the generator (default 1); the same seed, size\n"
                 "                     and date give the same content\n"
                 "        --date D     the day around which the orders lie (default today)\n"
                 "sql     runs statements against the database as the report module sends them.\n",
                 static_cast<long long>(norva::erpdb::kDefaultDemoOrders),
                 static_cast<long long>(norva::erpdb::minimumDemoOrders()),
                 static_cast<long long>(norva::erpdb::minimumDemoItems()));
}

// Accepts only a whole number above zero: "40" gives 40, while "0", "-3", "12x" and an empty word
// all give nullopt, so callers can treat any stored count as positive.
std::optional<qint64> parseCount(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

// Every word starting with "--" takes the next word as its value, even one that itself starts with
// "--". The first other word is PATH, and a second such word prints the usage. Option order does
// not matter because all checks between options run after the loop.
int create(const QStringList &args)
{
    QString path;
    norva::erpdb::DemoOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg.startsWith(QLatin1String("--"))) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "norva-erpdb: %s needs a value\n", qPrintable(arg));
                return kUsageStatus;
            }
            const QString value = args[++i];
            if (arg == QLatin1String("--orders") || arg == QLatin1String("--items")) {
                const std::optional<qint64> count = parseCount(value);
                if (!count) {
                    std::fprintf(stderr, "norva-erpdb: %s needs a positive whole number\n",
                                 qPrintable(arg));
                    return kUsageStatus;
                }
                (arg == QLatin1String("--orders") ? options.orders : options.items) = *count;
            } else if (arg == QLatin1String("--seed")) {
                bool ok = false;
                // toULongLong reports failure for text that is not an unsigned whole number or
                // does not fit in 64 bits. The function then returns before the seed is used.
                options.seed = value.toULongLong(&ok);
                if (!ok) {
                    std::fprintf(stderr, "norva-erpdb: --seed needs a whole number\n");
                    return kUsageStatus;
                }
            } else if (arg == QLatin1String("--date")) {
                // Only the ISO form is accepted, so "2024-2-3" or a date with a time part gives an
                // invalid date and is refused.
                options.referenceDate = QDate::fromString(value, Qt::ISODate);
                if (!options.referenceDate.isValid()) {
                    std::fprintf(stderr, "norva-erpdb: --date needs a date as YYYY-MM-DD\n");
                    return kUsageStatus;
                }
            } else {
                std::fprintf(stderr, "norva-erpdb: unknown option %s\n", qPrintable(arg));
                printUsage();
                return kUsageStatus;
            }
        } else if (path.isEmpty()) {
            path = arg;
        } else {
            printUsage();
            return kUsageStatus;
        }
    }
    if (path.isEmpty()) {
        printUsage();
        return kUsageStatus;
    }
    // Checked after the loop, so the pair is refused whichever flag comes first.
    if (options.orders > 0 && options.items > 0) {
        std::fprintf(stderr, "norva-erpdb: give --orders or --items, not both\n");
        return kUsageStatus;
    }

    // Any exception thrown while creating the database leaves this function and reaches the catch
    // in main, which prints it and returns 1.
    const norva::erpdb::DemoSummary summary = norva::erpdb::createDemoDatabase(path, options);
    std::printf("Demo ERP database created: %s\n"
                "  reference date %s, seed %llu\n"
                "  %d companies (%s may see %d), %d suppliers, %d families, %d materials, "
                "%d buyers\n"
                "  %lld purchase orders, %lld items\n"
                "Settings file (server name, user name, passwords): %s\n",
                qPrintable(summary.databasePath),
                qPrintable(summary.referenceDate.toString(Qt::ISODate)),
                static_cast<unsigned long long>(options.seed), summary.companies,
                norva::erpdb::kDemoUser, summary.companiesOfDemoUser, summary.suppliers,
                summary.families, summary.materials, summary.buyers,
                static_cast<long long>(summary.orders), static_cast<long long>(summary.items),
                qPrintable(summary.settingsPath));
    return 0;
}

int sql(const QStringList &args)
{
    // Receives the words after "sql" unchanged; parsing and the exit status are left to the shell.
    return norva::erpdb::runSqlShell(args);
}

} // namespace

int main(int argc, char *argv[])
{
    // The application object must exist before arguments() can be read.
    QCoreApplication application(argc, argv);
    // Registered before dispatch, so both commands can open databases through the embedded driver.
    norva::erpdb::registerEmbeddedDriver();
    QStringList args = QCoreApplication::arguments();
    args.removeFirst(); // the program
    if (args.isEmpty()) {
        printUsage();
        return kUsageStatus;
    }
    // takeFirst removes the command word, so each handler sees only the words that follow it.
    const QString command = args.takeFirst();
    // Only exceptions derived from std::exception are caught. A command word that matches neither
    // branch falls through to the usage and status 2.
    try {
        if (command == QLatin1String("create"))
            return create(args);
        if (command == QLatin1String("sql"))
            return sql(args);
    } catch (const std::exception &error) {
        // The exception's message is printed as it stands, after the tool's name.
        std::fprintf(stderr, "norva-erpdb: %s\n", error.what());
        return 1;
    }
    printUsage();
    return kUsageStatus;
}
