// bench_reporting: figures of the report engine on a synthetic purchase-order listing whose
// rows are made on the fly (no database: the engine's own cost).
//
//   bench_reporting                 runs every case, each in a process of its own so that its
//                                   peak memory is its own: 10,000, 100,000 and 1,000,000
//                                   detail rows, to the page cache, to PDF through the engine's
//                                   writer, and (up to 100,000 rows) to PDF through Qt's
//   bench_reporting cache|pdf|qt ROWS   one case in this process
//   bench_reporting --sample DIR    writes the sample report (PDF and its first pages as PNG)
//
// Figures: time to the first page, time to the last page (the whole report), pages per second,
// detail rows per second, the average size of a page in the cache (cache) or in the file (pdf,
// qt), and the peak resident memory (VmHWM). The pdf case streams: no page is kept, so its
// peak memory is the same for any number of rows.
#include "SampleReport.h"

#include "platform/reporting/Document.h"
#include "platform/reporting/Output.h"
#include "platform/reporting/PagePainter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

using namespace norva::reporting;
using Clock = std::chrono::steady_clock;

namespace {

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of this process, which other work on the machine does not inflate as it does the
// wall-clock times.
double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

long peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

QDateTime fixedTime()
{
    return QDateTime(QDate(2024, 5, 17), QTime(8, 30));
}

void prepare(Report &report, bench::SyntheticOrders &data, const QImage &logo)
{
    bench::buildSampleReport(report, data, logo);
    report.setFormatSettings(
            norva::format::FormatSettings::fromLocale(QLocale(QStringLiteral("pt_BR"))));
    report.setClock(&fixedTime);
}

void printFigures(const char *target, long long rows, double firstMs, double totalMs, double cpuMs,
                  int pages, double avgPageBytes)
{
    char first[32] = "        -   ";
    if (firstMs >= 0)
        std::snprintf(first, sizeof first, "%7.1f ms", firstMs);
    std::printf("%-5s %8lld rows | first page %s | last page %9.1f ms (cpu %9.1f ms) | %5d pages"
                " | %6.0f pages/s (cpu %6.0f) | %7.0f rows/s (cpu %7.0f) | avg page %5.0f B | "
                "VmHWM %6.1f MB\n",
                target, rows, first, totalMs, cpuMs, pages, pages / (totalMs / 1000.0),
                pages / (cpuMs / 1000.0), rows / (totalMs / 1000.0), rows / (cpuMs / 1000.0),
                avgPageBytes, peakResidentKb() / 1024.0);
    std::fflush(stdout);
}

int runCache(long long rows)
{
    bench::SyntheticOrders data(rows);
    Report report;
    prepare(report, data, bench::sampleLogo());
    const Clock::time_point start = Clock::now();
    const double cpuStart = cpuMilliseconds();
    Document document(report);
    document.page(0);
    const double first = millisecondsSince(start);
    const int pages = document.pageCount();
    const double total = millisecondsSince(start);
    printFigures("cache", rows, first, total, cpuMilliseconds() - cpuStart, pages,
                 static_cast<double>(document.cacheBytes()) / pages);
    return 0;
}

// The engine's writer, pages streamed to the file as the generation completes them.
int runPdf(long long rows)
{
    QTemporaryDir dir;
    bench::SyntheticOrders data(rows);
    Report report;
    prepare(report, data, bench::sampleLogo());
    const QString path = dir.filePath(QStringLiteral("bench.pdf"));
    const Clock::time_point start = Clock::now();
    const double cpuStart = cpuMilliseconds();
    const int pages = writePdf(report, path);
    const double total = millisecondsSince(start);
    printFigures("pdf", rows, -1, total, cpuMilliseconds() - cpuStart, pages,
                 static_cast<double>(QFileInfo(path).size()) / pages);
    return 0;
}

// Qt's PDF engine painting the cached pages, the way the report was written before.
int runQt(long long rows)
{
    QTemporaryDir dir;
    bench::SyntheticOrders data(rows);
    Report report;
    prepare(report, data, bench::sampleLogo());
    const QString path = dir.filePath(QStringLiteral("bench.pdf"));
    const Clock::time_point start = Clock::now();
    const double cpuStart = cpuMilliseconds();
    Document document(report);
    const Page &first = document.page(0);
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    const double pixelsPerMm = 1200 / MmPerInch;
    paintPage(painter, first, pixelsPerMm);
    const double firstMs = millisecondsSince(start);
    for (int i = 1; document.hasPage(i); ++i) {
        writer.newPage();
        paintPage(painter, document.page(i), pixelsPerMm);
    }
    painter.end();
    const double total = millisecondsSince(start);
    const int pages = document.pageCount();
    printFigures("qt", rows, firstMs, total, cpuMilliseconds() - cpuStart, pages,
                 static_cast<double>(QFileInfo(path).size()) / pages);
    return 0;
}

int writeSample(const QString &folder)
{
    QDir().mkpath(folder);
    bench::SyntheticOrders data(150);
    Report report;
    prepare(report, data, bench::sampleLogo());
    Document document(report);
    PdfOptions options;
    options.title = QStringLiteral("Ordens de Compra por Previsão de Entrega (amostra)");
    writePdf(document, QDir(folder).filePath(QStringLiteral("sample-report.pdf")), options);
    for (int i = 0; i < 2 && document.hasPage(i); ++i)
        writePng(document, i,
                 QDir(folder).filePath(QStringLiteral("sample-report-page%1.png").arg(i + 1)),
                 110.0);
    std::printf("%d pages written to %s\n", document.pageCount(), qPrintable(folder));
    return 0;
}

int runChild(const char *self, const char *kind, long long rows)
{
    const std::string count = std::to_string(rows);
    char *args[] = { const_cast<char *>(self), const_cast<char *>(kind),
                     const_cast<char *>(count.c_str()), nullptr };
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args, environ) != 0) {
        std::perror("posix_spawn");
        return 1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 1) {
        std::printf(
                "bench_reporting: synthetic listing, 5 fields a row, A4, one process per case\n");
        std::fflush(stdout);
        int failures = 0;
        for (long long rows : { 10000LL, 100000LL, 1000000LL })
            for (const char *kind : { "cache", "pdf", "qt" })
                if (std::strcmp(kind, "qt") != 0 || rows <= 100000)
                    failures += runChild(argv[0], kind, rows) != 0;
        return failures == 0 ? 0 : 1;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--sample") == 0)
        return writeSample(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "cache") == 0)
        return runCache(std::atoll(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "pdf") == 0)
        return runPdf(std::atoll(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "qt") == 0)
        return runQt(std::atoll(argv[2]));
    std::fprintf(stderr, "usage: %s [cache|pdf|qt ROWS | --sample DIR]\n", argv[0]);
    return 2;
}
