// Times the handling of long statement texts, which must grow linearly with their size: the
// dialect rewriter on a select list of many concatenations and on a long sum, and the ":NAME"
// parameter scan on many parameters. Each size is doubled once: a linear step takes about twice
// the time, a quadratic one four times.
//
// Usage: bench_statement_text [N]   (default 16000). Prints figures only.
#include "erpdb/engine/Dialect.h"
#include "platform/db/SqlParameters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// The best of three runs: the first run of a size also pays for the allocator growing the heap.
double millisecondsOf(const std::function<void()> &work)
{
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

QString concatenations(int items)
{
    QString sql = QStringLiteral("select ");
    for (int i = 0; i < items; ++i)
        sql += QStringLiteral("%1a%2 || '/' || b%2 c%2")
                       .arg(i ? QStringLiteral(", ") : QString())
                       .arg(i);
    return sql + QStringLiteral(" from t");
}

QString sum(int terms)
{
    return QStringLiteral("select 1") + QStringLiteral(" + x").repeated(terms)
            + QStringLiteral(" s from t");
}

QString parameters(int count)
{
    QString sql = QStringLiteral("select 1 from t where 1 = 1");
    for (int i = 0; i < count; ++i)
        sql += QStringLiteral(" and c%1 = :P%1").arg(i);
    return sql;
}

void row(const char *what, int n, double ms, double msDouble)
{
    std::printf("  %-44s n=%7d %9.1f ms   2n: %9.1f ms  (x%.1f)\n", what, n, ms, msDouble,
                msDouble / std::max(ms, 0.001));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 16000;
    std::printf("Statement texts (a linear step doubles the time with the size)\n");
    const auto rewrite = [](const QString &sql) {
        norva::erpdb::translate(sql, {});
    };
    row("rewriter: select items with ||", n, millisecondsOf([&] { rewrite(concatenations(n)); }),
        millisecondsOf([&] { rewrite(concatenations(2 * n)); }));
    row("rewriter: one sum of many terms", n, millisecondsOf([&] { rewrite(sum(n)); }),
        millisecondsOf([&] { rewrite(sum(2 * n)); }));
    row(":NAME parameters", n, millisecondsOf([&] { norva::db::parseStatement(parameters(n)); }),
        millisecondsOf([&] { norva::db::parseStatement(parameters(2 * n)); }));
    return 0;
}
