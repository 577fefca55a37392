// bench_report_pdf: the purchase-order report to PDF end to end on demo databases, its statement
// included, as the batch export runs it (the report window's statements and layouts, the
// engine's PDF writer), next to the statement alone and to Qt's PDF writer on the same rows.
//
//   bench_report_pdf                  synthetic at 11,000, 110,000 and 1,100,000 orders, and
//                                     analytic at 110,000 orders
//   bench_report_pdf [--analytic] ORDERS...   the synthetic (or analytic) report at these sizes
//
// Each case runs in a process of its own, so that its peak memory (VmHWM) is its own:
//   statement  the report's statement opened and walked to its end, every value read, nothing
//              drawn (the floor of the report: its time to the first row, its time to the end);
//   pdf        the report to PDF through the engine's writer, pages streamed to the file;
//   qt         the same rows through Qt's PDF engine (QPdfWriter, one QPainter), the way the
//              report was written before; at most 110,000 orders, as it takes minutes beyond;
//   first      what the first page on screen waits for: the statement's first row, then the
//              generation of page 1 into the preview's page cache;
//   totals     (analytic) the totals statements the layout runs: one per delivery date and the
//              grand total.
// Figures: rows and pages, wall and CPU time, rows/s and pages/s, bytes per page of the file,
// peak memory, and the split of the end-to-end time between the statement and layout plus
// writing. Figures only; never run as a test.
//
// The demo database covers 180 days of orders; the request is every company, every situation,
// over the whole period, so every order is listed.
#include "erpdb/demo/DemoDatabase.h"
#include "erpdb/demo/DemoLogo.h"
#include "erpdb/engine/EmbeddedDriver.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SettingsFile.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Output.h"
#include "platform/reporting/PagePainter.h"
#include "report/RelatorioQueries.h"
#include "report/layouts/RelatorioLayouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>

using norva::report::RelatorioRequest;
using Clock = std::chrono::steady_clock;

namespace {

constexpr qint64 QtLimitOrders = 110000;
const QDate ReferenceDate(2026, 6, 15);

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double peakMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return -1;
}

RelatorioRequest wholePeriod()
{
    RelatorioRequest request;
    request.dataInicial = ReferenceDate.addDays(-200);
    request.dataFinal = ReferenceDate.addDays(100);
    return request;
}

void connect(const QString &databasePath)
{
    const QStringList settings = norva::db::readSettings(norva::db::settingsPathFor(databasePath));
    static norva::db::Database database(QStringLiteral("Data_Base"));
    QStringList params;
    for (const char *name : { "SERVER NAME", "USER NAME", "PASSWORD" })
        params << QString::fromLatin1(name) + QLatin1Char('=')
                        + norva::db::settingValue(settings, QString::fromLatin1(name));
    database.setParams(params);
    database.open();
}

// The layouts with what the module would give them: the demo's logo, the demo user, the
// filter lines of a request for every company.
struct Layouts
{
    Layouts()
    {
        norva::report::LayoutServices services;
        services.filtros = [] {
            norva::report::FiltrosCabecalho f;
            f.empresa = QStringLiteral("0 - <Todas>");
            return f;
        };
        services.logotipo = [] {
            return std::optional<QImage>(
                    QImage::fromData(norva::erpdb::drawLogoBmp(norva::erpdb::LogoDesign::Gear)));
        };
        services.usuario = [] {
            return QStringLiteral("NORVA_DEMO");
        };
        services.formatSettings =
                norva::format::FormatSettings::withSeparators(QLatin1Char(','), QLatin1Char('.'));
        sintetico = std::make_unique<norva::report::RelatorioSinteticoLayout>(queries, services);
        analitico = std::make_unique<norva::report::RelatorioAnaliticoLayout>(queries, services);
    }

    // Opens the format's statement as the report window does; returns the report.
    norva::reporting::Report &open(bool analytic, const RelatorioRequest &request)
    {
        if (analytic) {
            analitico->setRequest(request);
            queries.openAnalitico(request);
            return analitico->ppReport3();
        }
        queries.openSintetico(request);
        return sintetico->ppReport2();
    }

    norva::db::Query &statement(bool analytic)
    {
        return analytic ? queries.Q_RelatorioAnalitico : queries.Q_RelatorioSintetico;
    }

    norva::report::RelatorioQueries queries;
    std::unique_ptr<norva::report::RelatorioSinteticoLayout> sintetico;
    std::unique_ptr<norva::report::RelatorioAnaliticoLayout> analitico;
};

// One case in this process; prints "key=value" pairs on one line for the parent.
int runCase(const std::string &kind, bool analytic, const QString &databasePath)
{
    connect(databasePath);
    Layouts layouts;
    const RelatorioRequest request = wholePeriod();
    QTemporaryDir out;
    // NORVA_BENCH_PDF keeps the file written, to look at.
    const QString pdf = qEnvironmentVariableIsSet("NORVA_BENCH_PDF")
            ? qEnvironmentVariable("NORVA_BENCH_PDF")
            : out.filePath(QStringLiteral("report.pdf"));
    std::map<std::string, double> figures;

    const Clock::time_point start = Clock::now();
    const double cpuStart = cpuMs();
    if (kind == "statement") {
        norva::db::Query &q = layouts.statement(analytic);
        if (analytic)
            layouts.queries.openAnalitico(request);
        else
            layouts.queries.openSintetico(request);
        figures["first_ms"] = msSince(start);
        figures["first_cpu_ms"] = cpuMs() - cpuStart;
        long long rows = 0;
        for (; !q.eof(); q.next()) {
            for (int i = 0; i < q.fieldCount(); ++i)
                (void)q.value(i);
            ++rows;
        }
        figures["rows"] = static_cast<double>(rows);
    } else if (kind == "totals") {
        // The analytic layout's totals statements, run before each delivery-date footer and
        // before the summary: every date of the result, then the grand total.
        QList<QDateTime> dates;
        layouts.queries.openAnalitico(request);
        for (norva::db::Query &q = layouts.queries.Q_RelatorioAnalitico; !q.eof(); q.next()) {
            const QDateTime date = q.value(QStringLiteral("PREVISAO_ENTREGA")).asDateTime();
            if (dates.isEmpty() || dates.back() != date)
                dates << date;
        }
        const Clock::time_point totals = Clock::now();
        const double totalsCpu = cpuMs();
        for (const QDateTime &date : std::as_const(dates))
            layouts.queries.openTotalPrevisao(request, date);
        layouts.queries.openTotalGeral(request);
        figures["totals_ms"] = msSince(totals);
        figures["totals_cpu_ms"] = cpuMs() - totalsCpu;
        figures["queries"] = dates.size() + 1;
    } else if (kind == "pdf") {
        norva::reporting::Report &report = layouts.open(analytic, request);
        figures["first_ms"] = msSince(start);
        figures["first_cpu_ms"] = cpuMs() - cpuStart;
        figures["pages"] = norva::reporting::writePdf(report, pdf);
        figures["bytes"] = static_cast<double>(QFileInfo(pdf).size());
    } else if (kind == "qt") {
        norva::reporting::Report &report = layouts.open(analytic, request);
        figures["first_ms"] = msSince(start);
        figures["first_cpu_ms"] = cpuMs() - cpuStart;
        norva::reporting::Document document(report);
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        writer.setPageLayout(
                QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        const double pixelsPerMm = 1200 / norva::reporting::MmPerInch;
        for (int i = 0; document.hasPage(i); ++i) {
            if (i > 0)
                writer.newPage();
            norva::reporting::paintPage(painter, document.page(i), pixelsPerMm);
        }
        painter.end();
        figures["pages"] = document.pageCount();
        figures["bytes"] = static_cast<double>(QFileInfo(pdf).size());
    } else if (kind == "first") {
        norva::reporting::Report &report = layouts.open(analytic, request);
        figures["first_row_ms"] = msSince(start);
        norva::reporting::Document document(report);
        document.page(0);
        figures["first_page_ms"] = msSince(start);
    } else {
        std::fprintf(stderr, "unknown case %s\n", kind.c_str());
        return 2;
    }
    figures["wall_ms"] = msSince(start);
    figures["cpu_ms"] = cpuMs() - cpuStart;
    figures["peak_mb"] = peakMb();
    std::string line = "RESULT";
    for (const auto &[key, value] : figures)
        line += " " + key + "=" + QByteArray::number(value, 'f', 3).toStdString();
    std::printf("%s\n", line.c_str());
    return 0;
}

std::map<std::string, double> child(const QString &self, const char *kind, bool analytic,
                                    const QString &database)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(self,
                  { QStringLiteral("--case"), QString::fromLatin1(kind),
                    analytic ? QStringLiteral("analytic") : QStringLiteral("synthetic"),
                    database });
    process.waitForFinished(-1);
    std::map<std::string, double> figures;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("RESULT"))
            continue;
        for (const QByteArray &pair : line.mid(7).split(' ')) {
            const qsizetype eq = pair.indexOf('=');
            if (eq > 0)
                figures[pair.left(eq).toStdString()] = pair.mid(eq + 1).toDouble();
        }
    }
    if (figures.empty())
        std::fprintf(stderr, "bench_report_pdf: case %s failed (exit %d)\n", kind,
                     process.exitCode());
    return figures;
}

void measure(const QString &self, bool analytic, qint64 orders, const QString &database)
{
    std::printf("%s report, %lld orders\n", analytic ? "analytic" : "synthetic",
                static_cast<long long>(orders));
    std::fflush(stdout);

    const auto statement = child(self, "statement", analytic, database);
    const auto ours = child(self, "pdf", analytic, database);
    std::map<std::string, double> qt;
    if (orders <= QtLimitOrders
        && (!analytic || qEnvironmentVariableIsSet("NORVA_BENCH_QT_ANALYTIC")))
        qt = child(self, "qt", analytic, database);
    const auto first = child(self, "first", analytic, database);
    const auto totals =
            analytic ? child(self, "totals", analytic, database) : std::map<std::string, double>();
    if (statement.empty() || ours.empty())
        return;

    const double rows = statement.at("rows");
    std::printf("  statement alone        %9.0f rows | first row %7.0f ms | to its end %8.0f ms "
                "(cpu %8.0f) | VmHWM %6.1f MB\n",
                rows, statement.at("first_ms"), statement.at("wall_ms"), statement.at("cpu_ms"),
                statement.at("peak_mb"));
    // The statement's own time in a report run: its time to the first row in that run, and
    // the reading of the rows after it as the statement alone took it (for the analytic
    // layout, with its totals statements). The rest is layout and writing. (Subtracting whole
    // runs would add the noise of two statements.)
    // The analytic layout's totals statements count with the statement.
    const double totalsMs = totals.empty() ? 0.0 : totals.at("totals_ms");
    const double totalsCpu = totals.empty() ? 0.0 : totals.at("totals_cpu_ms");
    if (!totals.empty())
        std::printf("  totals statements      %9.0f queries | %8.0f ms (cpu %8.0f)\n",
                    totals.at("queries"), totalsMs, totalsCpu);
    const double rowsAfterFirst = statement.at("wall_ms") - statement.at("first_ms") + totalsMs;
    const double rowsAfterFirstCpu =
            statement.at("cpu_ms") - statement.at("first_cpu_ms") + totalsCpu;
    const auto print = [&](const char *name, const std::map<std::string, double> &f) {
        const double pages = f.at("pages");
        const double wall = f.at("wall_ms");
        const double own = f.at("first_ms") + rowsAfterFirst;
        const double ownCpu = f.at("first_cpu_ms") + rowsAfterFirstCpu;
        std::printf(
                "  %-22s %9.0f pages | end to end %8.0f ms (cpu %8.0f) | %8.0f rows/s %6.0f pages/s"
                " | %6.0f B/page | VmHWM %6.1f MB\n",
                name, pages, wall, f.at("cpu_ms"), rows / (wall / 1000.0), pages / (wall / 1000.0),
                f.at("bytes") / pages, f.at("peak_mb"));
        std::printf(
                "  %-22s statement %8.0f ms (cpu %8.0f) + layout and writing %8.0f ms (cpu %8.0f):"
                " %8.0f rows/s, %6.0f pages/s\n",
                "", own, ownCpu, wall - own, f.at("cpu_ms") - ownCpu,
                rows / ((wall - own) / 1000.0), pages / ((wall - own) / 1000.0));
    };
    print("pdf (engine's writer)", ours);
    if (!qt.empty())
        print("pdf (Qt's writer)", qt);
    if (!first.empty())
        std::printf("  first page on screen   %7.0f ms, of which the statement's first row %7.0f "
                    "ms and the page %5.0f ms\n",
                    first.at("first_page_ms"), first.at("first_row_ms"),
                    first.at("first_page_ms") - first.at("first_row_ms"));
    std::fflush(stdout);
}

// A demo database of `orders` orders, and the formats measured on it.
void measure(const QString &self, qint64 orders, std::initializer_list<bool> formats)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("erp.db"));
    norva::erpdb::DemoOptions options;
    options.orders = orders;
    options.referenceDate = ReferenceDate;
    const Clock::time_point created = Clock::now();
    norva::erpdb::createDemoDatabase(database, options);
    std::printf("demo database of %lld orders made in %.0f s\n", static_cast<long long>(orders),
                msSince(created) / 1000.0);
    for (const bool analytic : formats)
        measure(self, analytic, orders, database);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--case") == 0) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        norva::erpdb::registerEmbeddedDriver();
        try {
            return runCase(argv[2], std::strcmp(argv[3], "analytic") == 0,
                           QString::fromLocal8Bit(argv[4]));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "bench_report_pdf: %s\n", e.what());
            return 1;
        }
    }
    QCoreApplication app(argc, argv);
    norva::erpdb::registerEmbeddedDriver();
    // Qt wants a private runtime folder; a machine without a desktop session has none.
    QTemporaryDir runtime;
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    const QString self = QCoreApplication::applicationFilePath();
    bool analytic = false;
    QList<qint64> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--analytic") == 0)
            analytic = true;
        else
            sizes << QByteArray(argv[i]).toLongLong();
    }
    try {
        if (sizes.isEmpty()) {
            measure(self, 11000, { false });
            measure(self, 110000, { false, true });
            measure(self, 1100000, { false });
        } else {
            for (qint64 orders : sizes)
                measure(self, orders, { analytic });
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_report_pdf: %s\n", e.what());
        return 1;
    }
    return 0;
}
