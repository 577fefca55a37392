// Times the statements of the purchase-order report on demo databases of 10,000, 100,000 and
// 1,000,000 items: opening and walking each main statement, and the totals of every delivery
// date of the analytic result plus the grand total, next to a plain join of the same tables
// over the same period (the floor: what reading the rows costs without classifying them).
//
// Usage: bench_report_queries [ITEMS...]   (default: 10000 100000 1000000). Prints figures only.
#include "erpdb/demo/DemoDatabase.h"
#include "erpdb/engine/EmbeddedDriver.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SettingsFile.h"
#include "report/RelatorioQueries.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using norva::db::Query;

namespace {

const char *floorSql =
        "SELECT OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA, OC.PREVISAO_ENTREGA, OC.VALOR_TOTAL,\n"
        "       E.RAZAO_SOCIAL, F.RAZAO_SOCIAL, IC.CODIGO_MATERIAL, M.NOME, IC.QUANTIDADE,\n"
        "       IC.VALOR_TOTAL\n"
        "  FROM NORVA_MAT.ORDEM_COMPRA OC, NORVA_MAT.ITEM_COMPRA IC, NORVA_FIS.EMPRESA E,\n"
        "       NORVA_MAT.FORNECEDOR F, NORVA_MAT.MATERIAL M\n"
        " WHERE OC.CODIGO_EMPRESA = E.CODIGO_EMPRESA\n"
        "   AND OC.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR\n"
        "   AND IC.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA\n"
        "   AND IC.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA\n"
        "   AND IC.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
        "   AND OC.PREVISAO_ENTREGA BETWEEN :DATA_INICIAL AND :DATA_FINAL";

// Opens the query and reads every row; returns the row count.
long walk(Query &q)
{
    long rows = 0;
    for (; !q.eof(); q.next()) {
        for (int i = 0; i < q.fieldCount(); ++i)
            (void)q.value(i);
        ++rows;
    }
    return rows;
}

void benchmark(qint64 items)
{
    QTemporaryDir dir;
    norva::erpdb::DemoOptions options;
    options.items = items;
    options.referenceDate = QDate(2026, 6, 15);
    QElapsedTimer timer;
    timer.start();
    const auto summary =
            norva::erpdb::createDemoDatabase(dir.filePath(QStringLiteral("erp.db")), options);
    const double createMs = timer.elapsed();

    const QStringList settings = norva::db::readSettings(summary.settingsPath);
    norva::db::Database database(QStringLiteral("Data_Base"));
    QStringList params;
    for (const char *name : { "SERVER NAME", "USER NAME", "PASSWORD" })
        params << QString::fromLatin1(name) + QLatin1Char('=')
                        + norva::db::settingValue(settings, QString::fromLatin1(name));
    database.setParams(params);
    database.open();

    // Two months of deliveries around the reference date, every company, every situation.
    norva::report::RelatorioRequest request;
    request.dataInicial = options.referenceDate.addDays(-30);
    request.dataFinal = options.referenceDate.addDays(30);

    norva::report::RelatorioQueries queries;
    Query floor(QStringLiteral("Data_Base"));
    floor.setText(QString::fromLatin1(floorSql));
    floor.param(QStringLiteral("DATA_INICIAL")).setDate(request.dataInicial);
    floor.param(QStringLiteral("DATA_FINAL")).setDate(request.dataFinal);

    // Each statement runs three times; the best time is printed, so that another process
    // busy on the machine disturbs the figures less.
    constexpr int Runs = 3;
    auto best = [&timer](auto run) {
        double fastest = 1e300;
        for (int r = 0; r < Runs; ++r) {
            timer.restart();
            run();
            fastest = std::min<double>(fastest, std::max<qint64>(1, timer.elapsed()));
        }
        return fastest;
    };
    long floorRows = 0;
    const double floorMs = best([&] {
        floor.open();
        floorRows = walk(floor);
    });
    long sinteticoRows = 0;
    const double sinteticoMs = best([&] {
        queries.openSintetico(request);
        sinteticoRows = walk(queries.Q_RelatorioSintetico);
    });
    QSet<QDateTime> dates;
    long analiticoRows = 0;
    const double analiticoMs = best([&] {
        queries.openAnalitico(request);
        analiticoRows = 0;
        for (Query &a = queries.Q_RelatorioAnalitico; !a.eof(); a.next()) {
            for (int i = 0; i < a.fieldCount(); ++i)
                (void)a.value(i);
            dates.insert(a.value(QStringLiteral("PREVISAO_ENTREGA")).asDateTime());
            ++analiticoRows;
        }
    });

    timer.restart();
    for (const QDateTime &date : std::as_const(dates))
        queries.openTotalPrevisao(request, date);
    queries.openTotalGeral(request);
    const double totalsMs = timer.elapsed();

    std::printf("%9lld items  created in %8.0f ms (%.0f items/s)\n", static_cast<long long>(items),
                createMs, items / (createMs / 1000.0));
    std::printf("  %-34s %8ld rows %9.0f ms\n", "plain join (floor)", floorRows, floorMs);
    std::printf("  %-34s %8ld rows %9.0f ms  x%.1f\n", "synthetic: open and walk", sinteticoRows,
                sinteticoMs, sinteticoMs / floorMs);
    std::printf("  %-34s %8ld rows %9.0f ms  x%.1f\n", "analytic: open and walk", analiticoRows,
                analiticoMs, analiticoMs / floorMs);
    std::printf("  %-34s %8lld qrys %9.0f ms  x%.1f\n", "totals: every date and grand total",
                static_cast<long long>(dates.size() + 1), totalsMs, totalsMs / floorMs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    norva::erpdb::registerEmbeddedDriver();
    QList<qint64> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toLongLong();
    if (sizes.isEmpty())
        sizes = { 10000, 100000, 1000000 };
    std::printf("Report statements, period of 61 days around the reference date\n");
    for (qint64 items : sizes) {
        try {
            benchmark(items);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "bench_report_queries: %s\n", e.what());
            return 1;
        }
    }
    return 0;
}
