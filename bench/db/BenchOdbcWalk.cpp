// Walks a result of one million rows (or --rows N) from a real server over ODBC through a Query,
// the way a report walks its data, beside the same walk by PostgreSQL's own command-line client
// (psql -c ... > /dev/null), and prints: time to the first row, rows per second for both, and
// the memory the walk holds (heap in use before, at its highest during, and after the walk, per
// row held).
//
// The server is the private PostgreSQL server of the tests (tests/odbc/postgres-server.sh),
// started in a temporary folder and stopped at the end.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/odbc/OdbcDriver.h"
#include "support/PostgresServerFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <malloc.h>

namespace {

// The script lives in the source tree, its folder fixed at build time through NORVA_SOURCE_DIR; it
// takes a command ("start" or "stop") and the server's folder.
const QString kScript = QStringLiteral(NORVA_SOURCE_DIR "/tests/odbc/postgres-server.sh");

// Bytes the malloc heap has handed out: uordblks counts ordinary allocated chunks and hblkhd the
// large blocks malloc serves with mmap, so big buffers count too.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// True only when the script ends within 300000 ms (five minutes), normally and with exit code 0;
// its errors go to our stderr, and its output is never read.
bool runScript(const QString &command, const QString &dir)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(kScript, { command, dir });
    return script.waitForFinished(300000) && script.exitStatus() == QProcess::NormalExit
            && script.exitCode() == 0;
}

// A key of the ODBC connection string, e.g. "Servername".
QString keyOf(const QString &connection, const QString &key)
{
    // The key matches at the start or after a semicolon, case-insensitively, with spaces allowed
    // around it; the value runs to the next semicolon. For "Driver=X; Servername = localhost
    // ;Port=5433" and "Servername", the capture " localhost " is trimmed to "localhost"; a missing
    // key gives an empty string.
    const QRegularExpression pattern(QStringLiteral("(?:^|;)\\s*%1\\s*=([^;]*)").arg(key),
                                     QRegularExpression::CaseInsensitiveOption);
    return pattern.match(connection).captured(1).trimmed();
}

// The server started for the walk, stopped whatever happens.
class Server
{
public:
    // m_dir exists before the body runs, so the script starts the server in it; m_started is set
    // only after a successful start.
    Server()
    {
        if (!runScript(QStringLiteral("start"), m_dir.path()))
            throw std::runtime_error("the PostgreSQL server did not start");
        m_started = true;
    }
    // Stops the server when main's try block is left, also when an exception unwinds it, before
    // the catch prints; a failed stop is ignored.
    ~Server()
    {
        if (m_started)
            runScript(QStringLiteral("stop"), m_dir.path());
    }
    // A copy would stop the same server twice.
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    QString folder() const { return m_dir.path(); }

private:
    // Destroyed after the destructor body, so the folder is removed only once the server is
    // stopped.
    QTemporaryDir m_dir;
    bool m_started = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    norva::db::odbc::registerOdbcDriver();
    long long rows = 1000000;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--rows"));
    if (at >= 0 && at + 1 < args.size())
        rows = args[at + 1].toLongLong();
    if (rows <= 0) {
        std::fprintf(stderr, "usage: bench_odbc_walk [--rows N]\n");
        return 2;
    }

    try {
        QElapsedTimer timer;
        timer.start();
        // Started inside the timed span, so startSeconds covers starting the server and reading
        // its folder.
        Server server;
        const norva::test::PostgresServerFolder folder =
                norva::test::PostgresServerFolder::read(server.folder());
        if (!folder.problem().isEmpty())
            throw std::runtime_error(folder.problem().toStdString());
        const QString &connection = folder.connection;
        const double startSeconds = timer.elapsed() / 1000.0;

        norva::db::Database database(QStringLiteral("Data_Base"));
        database.setParams(folder.logonLines());
        norva::db::Query fill(QStringLiteral("Data_Base"));
        fill.setText(QStringLiteral("drop table if exists bench_walk"));
        fill.execSQL();
        fill.setText(QStringLiteral(
                "create table bench_walk as select n, 'Fornecedor de peças número ' || n as nome, "
                "n * 1.25 as valor, timestamp '2024-01-01' + (n % 366) * interval '1 day' as data "
                "from generate_series(1, :linhas) as n"));
        fill.param(QStringLiteral("linhas")).setInteger(rows);
        // Restarted here so that fillSeconds covers only the create-as-select, not the drop.
        timer.restart();
        fill.execSQL();
        const double fillSeconds = timer.elapsed() / 1000.0;

        const QString select = QStringLiteral(
                "SELECT N, NOME, VALOR, DATA FROM BENCH_WALK WHERE N >= 1 ORDER BY N");
        // Taken before the Query is built, so its own allocations count toward the peak.
        const std::size_t heapBefore = heapInUse();
        std::size_t heapPeak = heapBefore;
        norva::db::Query q(QStringLiteral("data_base"));
        q.setText(select);
        timer.restart();
        q.open();
        // The timer keeps running, so walkSeconds includes this open.
        const double firstRowMs = timer.nsecsElapsed() / 1e6;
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
            // Samples whenever walked is a multiple of 4096 (0, 4096, 8192, ...), which keeps
            // mallinfo2 calls rare; heapPeak is the highest sampled value, not the exact maximum.
            if ((walked & 4095) == 0)
                heapPeak = std::max(heapPeak, heapInUse());
        }
        // Read before close(), so closing the result is not counted in the walk.
        const double walkSeconds = timer.nsecsElapsed() / 1e9;
        q.close();
        // Measured after close(), so it shows what the Query gave back.
        const std::size_t heapAfter = heapInUse();

        // The same rows through the server's own client, written to nowhere.
        QProcess psql;
        // The password reaches psql through its environment, so it stays off the command line.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSWORD"), folder.password);
        psql.setProcessEnvironment(environment);
        psql.setStandardOutputFile(QProcess::nullDevice());
        timer.restart();
        // -X skips the user's startup file and -q quiets messages; host, port and database come
        // from the ODBC connection string.
        psql.start(QStringLiteral("psql"),
                   { QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"),
                     keyOf(connection, QStringLiteral("Servername")), QStringLiteral("-p"),
                     keyOf(connection, QStringLiteral("Port")), QStringLiteral("-U"), folder.user,
                     QStringLiteral("-d"), keyOf(connection, QStringLiteral("Database")),
                     QStringLiteral("-c"), select });
        // False when psql does not start, runs past 600000 ms (ten minutes) or exits with a
        // nonzero code.
        const bool psqlOk = psql.waitForFinished(600000) && psql.exitCode() == 0;
        const double psqlSeconds = timer.nsecsElapsed() / 1e9;

        // heapPeak starts at heapBefore and only grows, so the unsigned difference cannot wrap.
        // For example, 8 MiB held over 1,000,000 rows gives about 8.39 bytes per row.
        const double held = double(heapPeak - heapBefore);
        std::printf("bench_odbc_walk: %lld rows over ODBC from PostgreSQL (server started in "
                    "%.2f s, table filled in %.2f s)\n",
                    rows, startSeconds, fillSeconds);
        std::printf("  first row after      %10.2f ms\n", firstRowMs);
        std::printf("  walk over ODBC       %10.2f s  (%.0f rows/s)\n", walkSeconds,
                    double(walked) / walkSeconds);
        if (psqlOk)
            std::printf("  psql -c ... >/dev/null %8.2f s  (%.0f rows/s); ODBC / psql = %.2f\n",
                        psqlSeconds, double(rows) / psqlSeconds, walkSeconds / psqlSeconds);
        else
            std::printf("  psql did not run (%s)\n", qPrintable(psql.errorString()));
        std::printf("  heap in use          %10zu kB before, %zu kB at most during, %zu kB after\n",
                    heapBefore / 1024, heapPeak / 1024, heapAfter / 1024);
        std::printf("  memory per row held  %10.2f bytes (the most held during the walk / rows)\n",
                    held / double(rows));
        std::printf("  check: %lld dated rows, %lld text chars, sum %.2f\n", walked,
                    static_cast<long long>(textChars), sum);
        // Succeeds only when every row carried a valid date; a failed psql run does not change the
        // exit code.
        return walked == rows ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_odbc_walk: %s\n", e.what());
        return 1;
    }
}
