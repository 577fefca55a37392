// bench_erpdb_create: how fast the demo generator creates databases of 10,000, 100,000 and
// 1,000,000 order items (or of the item counts given as arguments), in a temporary folder that
// is removed afterwards. Prints seconds and items per second; asserts nothing.
#include "erpdb/demo/DemoDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    std::vector<qint64> sizes;
    for (const QString &arg : QCoreApplication::arguments().mid(1)) {
        bool ok = false;
        const qint64 items = arg.toLongLong(&ok);
        if (!ok || items < norva::erpdb::minimumDemoItems()) {
            std::fprintf(stderr, "usage: bench_erpdb_create [ITEMS ...] (each at least %lld)\n",
                         static_cast<long long>(norva::erpdb::minimumDemoItems()));
            return 2;
        }
        sizes.push_back(items);
    }
    if (sizes.empty())
        sizes = { 10'000, 100'000, 1'000'000 };

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_erpdb_create: no temporary folder\n");
        return 1;
    }
    std::printf("%12s %10s %10s %12s %14s\n", "items", "orders", "seconds", "MiB", "items/s");
    try {
        for (qint64 items : sizes) {
            // A folder per database: each one gets its own settings file.
            const QString path = QDir(dir.path()).filePath(QStringLiteral("%1/erp.db").arg(items));
            norva::erpdb::DemoOptions options;
            options.items = items;
            QElapsedTimer timer;
            timer.start();
            const norva::erpdb::DemoSummary summary =
                    norva::erpdb::createDemoDatabase(path, options);
            const double seconds = double(timer.nsecsElapsed()) / 1e9;
            std::printf("%12lld %10lld %10.2f %12.1f %14.0f\n",
                        static_cast<long long>(summary.items),
                        static_cast<long long>(summary.orders), seconds,
                        double(QFileInfo(path).size()) / (1024.0 * 1024.0),
                        double(summary.items) / seconds);
            std::fflush(stdout);
            QDir(QFileInfo(path).absolutePath()).removeRecursively();
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_erpdb_create: %s\n", error.what());
        return 1;
    }
    return 0;
}
