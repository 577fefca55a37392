// norva-demo DATABASE: runs one demo request of the purchase-order report on an embedded ERP
// database and prints what the synthetic format lists (company, period, rows, grand total),
// with the analytic totals next to it. It logs on with the settings file beside the database.
#include "erpdb/engine/EmbeddedDriver.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SettingsFile.h"
#include "report/RelatorioQueries.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>

using norva::db::Query;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    norva::erpdb::registerEmbeddedDriver();
    if (argc != 2) {
        std::fprintf(stderr, "usage: norva-demo DATABASE\n");
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    try {
        const QStringList settings = norva::db::readSettings(norva::db::settingsPathFor(path));
        norva::db::Database database(QStringLiteral("Data_Base"));
        QStringList params;
        for (const char *name : { "SERVER NAME", "USER NAME", "PASSWORD" })
            params << QString::fromLatin1(name) + QLatin1Char('=')
                            + norva::db::settingValue(settings, QString::fromLatin1(name));
        database.setParams(params);

        norva::report::RelatorioQueries queries;
        queries.Q_Empresa.open();
        const QString empresa = queries.Q_Empresa.value(QStringLiteral("Razão Social")).asText();

        // The request a buyer makes first thing in the morning: every company, every
        // situation, deliveries expected from a month ago to a month ahead.
        Query clock(QStringLiteral("Data_Base"));
        clock.setText(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
        clock.open();
        const QDate today = clock.value(0).asDateTime().date();
        norva::report::RelatorioRequest request;
        request.dataInicial = today.addDays(-30);
        request.dataFinal = today.addDays(30);

        queries.openSintetico(request);
        Query &sintetico = queries.Q_RelatorioSintetico;
        const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
        const QString totalGeral = sintetico.isEmpty()
                ? QStringLiteral("-")
                : locale.toString(sintetico.value(QStringLiteral("TOTAL_GERAL")).asFloat(), 'f', 2);
        long rows = 0;
        for (; !sintetico.eof(); sintetico.next())
            ++rows;

        queries.openAnalitico(request);
        long items = 0;
        for (Query &a = queries.Q_RelatorioAnalitico; !a.eof(); a.next())
            ++items;
        queries.openTotalGeral(request);

        const QString format = QStringLiteral("dd/MM/yyyy");
        std::printf("Relatório de Ordens de Compra por Previsão de Entrega (Sintético)\n");
        std::printf("  Empresa:      %s\n", qPrintable(empresa));
        std::printf("  Período:      %s a %s\n", qPrintable(request.dataInicial.toString(format)),
                    qPrintable(request.dataFinal.toString(format)));
        std::printf("  Situação:     Aguardando, Parcial e Integral\n");
        std::printf("  Linhas:       %ld\n", rows);
        std::printf("  Total Geral:  %s\n", qPrintable(totalGeral));
        std::printf("Analítico: %ld itens; total das ordens listadas %s\n", items,
                    qPrintable(locale.toString(queries.Q_TotalGeral.value(0).asFloat(), 'f', 2)));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "norva-demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
