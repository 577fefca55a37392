// Walks a result of one million rows (or --rows N) through a Query, the way a report walks its
// data, and prints figures: time to the first row, rows per second, and the peak resident
// memory (VmHWM of /proc/self/status) before and after the walk, and the resident memory split
// into anonymous (heap: what the access layer and the driver hold) and file-backed pages (the
// database file, when the driver maps it into memory). Flat memory shows as anonymous memory
// that does not grow with the number of rows; mapped file pages grow with the file read and are
// given back by the kernel under pressure.
//
// The table is filled with plain SQL on the raw database file, which takes a second or two,
// then read through Session, Database and Query over the embedded driver.
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include "erpdb/engine/EmbeddedDriver.h"
#include "erpdb/engine/Provisioning.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <exception>

namespace {

// A line of /proc/self/status in kB, for example "VmHWM"; -1 when it cannot be read.
long long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "sqlite error");
        sqlite3_free(error);
        throw norva::db::DatabaseError(message);
    }
}

void fill(const QString &path, long long rows)
{
    norva::erpdb::RawDatabase raw = norva::erpdb::RawDatabase::create(path);
    norva::erpdb::installSchema(raw.handle());
    norva::erpdb::setUserPassword(raw.handle(), QStringLiteral("BENCH"), QStringLiteral("bench#1"));
    exec(raw.handle(),
         "CREATE TABLE \"NORVA_MAT.BENCH_WALK\" (N NUMBER PRIMARY KEY, "
         "NOME VARCHAR2(60), VALOR NUMBER, DATA DATE)");
    const QByteArray insert =
            "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < "
            + QByteArray::number(rows)
            + ") INSERT INTO \"NORVA_MAT.BENCH_WALK\" SELECT n, 'Fornecedor de peças número ' || "
              "n, "
              "n * 1.25, strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', '+' || (n % 366) || ' days') "
              "FROM seq";
    exec(raw.handle(), insert.constData());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    norva::erpdb::registerEmbeddedDriver();
    long long rows = 1000000;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--rows"));
    if (at >= 0 && at + 1 < args.size())
        rows = args[at + 1].toLongLong();
    if (rows <= 0) {
        std::fprintf(stderr, "usage: bench_db_walk [--rows N]\n");
        return 2;
    }

    try {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bench.db"));
        QElapsedTimer timer;
        timer.start();
        fill(path, rows);
        const double fillSeconds = timer.elapsed() / 1000.0;

        norva::db::Database database(QStringLiteral("Data_Base"), QStringLiteral("EMBEDDED"));
        database.setParams(QStringList{ QStringLiteral("SERVER NAME=") + path,
                                        QStringLiteral("USER NAME=BENCH"),
                                        QStringLiteral("PASSWORD=bench#1") });
        database.open();
        const long long hwmBefore = statusKb("VmHWM");
        const long long anonBefore = statusKb("RssAnon");

        norva::db::Query q(QStringLiteral("data_base"));
        q.addLine(QStringLiteral("SELECT N, NOME, VALOR, DATA FROM NORVA_MAT.BENCH_WALK"));
        q.addLine(QStringLiteral("WHERE N >= :PRIMEIRO ORDER BY N"));
        q.param(QStringLiteral("primeiro")).setFloat(1);
        timer.restart();
        q.open();
        const double firstRowMs = timer.nsecsElapsed() / 1e6;

        // Read every column by name, as a report's fields do, and use the values so that
        // nothing is optimised away.
        long long walked = 0;
        double sum = 0;
        qsizetype textChars = 0;
        const norva::db::Field n = q.fieldByName(QStringLiteral("n"));
        const norva::db::Field nome = q.fieldByName(QStringLiteral("NOME"));
        const norva::db::Field valor = q.fieldByName(QStringLiteral("Valor"));
        const norva::db::Field data = q.fieldByName(QStringLiteral("DATA"));
        for (; !q.eof(); q.next()) {
            sum += valor.asFloat() + double(n.asInteger());
            textChars += nome.asText().size();
            if (data.asDateTime().isValid())
                ++walked;
        }
        const double walkSeconds = timer.nsecsElapsed() / 1e9;
        const long long hwmAfter = statusKb("VmHWM");
        const long long anonAfter = statusKb("RssAnon");
        const long long fileAfter = statusKb("RssFile");

        std::printf("bench_db_walk: %lld rows (table filled in %.2f s)\n", rows, fillSeconds);
        std::printf("  first row after      %10.2f ms\n", firstRowMs);
        std::printf("  walk                 %10.2f s\n", walkSeconds);
        std::printf("  rows per second      %10.0f\n", double(walked) / walkSeconds);
        std::printf("  peak RSS before walk %10lld kB\n", hwmBefore);
        std::printf("  peak RSS after walk  %10lld kB (growth %lld kB)\n", hwmAfter,
                    hwmAfter - hwmBefore);
        std::printf("  anonymous RSS        %10lld kB before, %lld kB after (growth %lld kB)\n",
                    anonBefore, anonAfter, anonAfter - anonBefore);
        std::printf("  file-backed RSS      %10lld kB after\n", fileAfter);
        std::printf("  check: %lld dated rows, %lld text chars, sum %.2f\n", walked,
                    static_cast<long long>(textChars), sum);
        return walked == rows ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_db_walk: %s\n", e.what());
        return 1;
    }
}
