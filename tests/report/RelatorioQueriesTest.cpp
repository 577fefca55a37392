// The statements of the purchase-order report, run through the access layer on the embedded
// ERP database: one small database per case, holding only the orders the case is about, and
// an invariant of the totals over generated data.
#include "report/RelatorioQueries.h"

#include "ReportTestDatabase.h"

#include "erpdb/demo/DemoDatabase.h"
#include "erpdb/engine/Provisioning.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SettingsFile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <memory>
#include <optional>

using norva::db::Database;
using norva::db::Query;
using norva::report::RelatorioQueries;
using norva::report::RelatorioRequest;

namespace {

RelatorioRequest march10()
{
    RelatorioRequest r;
    r.dataInicial = QDate(2026, 3, 10);
    r.dataFinal = QDate(2026, 3, 10);
    return r;
}

RelatorioRequest flags(RelatorioRequest r, bool integral, bool parcial, bool aguardando)
{
    r.integral = integral;
    r.parcial = parcial;
    r.aguardando = aguardando;
    return r;
}

// Column `column` of every row of an open query, as text, in the query's order.
QStringList columnValues(Query &q, const QString &column)
{
    QStringList values;
    for (; !q.eof(); q.next())
        values << q.fieldByName(column).asText();
    return values;
}

QStringList sinteticoOrders(RelatorioQueries &q, const RelatorioRequest &r)
{
    q.openSintetico(r);
    return columnValues(q.Q_RelatorioSintetico, QStringLiteral("NUMERO_ORDEM_COMPRA"));
}

QStringList analiticoOrders(RelatorioQueries &q, const RelatorioRequest &r)
{
    q.openAnalitico(r);
    return columnValues(q.Q_RelatorioAnalitico, QStringLiteral("NUMERO_ORDEM_COMPRA"));
}

std::optional<double> totalPrevisao(RelatorioQueries &q, const RelatorioRequest &r, const QDateTime &date)
{
    q.openTotalPrevisao(r, date);
    if (q.Q_TotalPrevisao.eof() || q.Q_TotalPrevisao.value(0).isNull())
        return std::nullopt;
    return q.Q_TotalPrevisao.value(0).asFloat();
}

std::optional<double> totalGeral(RelatorioQueries &q, const RelatorioRequest &r)
{
    q.openTotalGeral(r);
    if (q.Q_TotalGeral.value(0).isNull())
        return std::nullopt;
    return q.Q_TotalGeral.value(0).asFloat();
}

QDateTime march10At(int hour = 0, int minute = 0)
{
    return QDateTime(QDate(2026, 3, 10), QTime(hour, minute), Qt::UTC);
}

// --- Receipt situations ----------------------------------------------------------------------

struct SituationCase
{
    const char *name;
    std::vector<ReportDatabase::Item> items;
    bool closed;
    // Branches that produce the order: I(ntegral), P(arcial), A(guardando).
    const char *branches;
    // Rows of the synthetic result with all three flags.
    int syntheticRows;
};

TEST(RelatorioQueries, EachSituationBranchProducesTheOrdersOfItsReceiptSituation)
{
    const std::vector<SituationCase> cases = {
            {"every item received", {{1000, 5, 5}, {1000, 3, 3}}, false, "I", 1},
            {"over-received item", {{1000, 5, 7}}, false, "I", 1},
            {"closed, nothing received", {{1000, 5, 0}}, true, "I", 1},
            {"closed, partly received", {{1000, 5, 2}}, true, "I", 1},
            {"one received, one awaited", {{1000, 5, 5}, {1000, 3, 0}}, false, "P", 1},
            {"partly received item", {{1000, 5, 2}}, false, "P", 1},
            {"nothing received", {{1000, 5, 0}, {1000, 2, 0}}, false, "A", 1},
            // Quantities 0 and nothing received: full and awaiting at once; both branch rows
            // are equal and fold into one synthetic row.
            {"all quantities zero", {{1000, 0, 0}, {1000, 0, 0}}, false, "IA", 1},
            // Partial (one "received" zero item, one awaited) and awaiting; the rows differ.
            {"zero item and awaited item", {{1000, 0, 0}, {1000, 4, 0}}, false, "PA", 2},
            // A not approved item neither prints nor decides the situation.
            {"awaited item and a received unapproved one", {{1000, 5, 0}, {1000, 5, 5, 0}}, false, "A", 1},
    };
    for (const SituationCase &c : cases) {
        SCOPED_TRACE(c.name);
        ReportDatabase db;
        db.order({.baixa = c.closed ? QStringLiteral("2026-03-01 00:00:00") : QString()});
        int approved = 0;
        for (const auto &i : c.items) {
            db.item(2026, 1, i);
            approved += i.aprovado;
        }
        RelatorioQueries q;
        const QString branches = QString::fromLatin1(c.branches);
        EXPECT_EQ(sinteticoOrders(q, march10()).size(), c.syntheticRows);
        EXPECT_EQ(analiticoOrders(q, march10()).size(), approved * branches.size());
        const struct
        {
            QChar branch;
            RelatorioRequest request;
        } single[] = {{QLatin1Char('I'), flags(march10(), true, false, false)},
                      {QLatin1Char('P'), flags(march10(), false, true, false)},
                      {QLatin1Char('A'), flags(march10(), false, false, true)}};
        for (const auto &s : single) {
            SCOPED_TRACE(QString(s.branch).toStdString());
            const int expected = branches.contains(s.branch) ? approved : 0;
            EXPECT_EQ(analiticoOrders(q, s.request).size(), expected);
            EXPECT_EQ(sinteticoOrders(q, s.request).size(), expected ? 1 : 0);
        }
        EXPECT_TRUE(sinteticoOrders(q, flags(march10(), false, false, false)).isEmpty());
        EXPECT_TRUE(analiticoOrders(q, flags(march10(), false, false, false)).isEmpty());
    }
}

TEST(RelatorioQueries, SyntheticRowOfAPartialOrderCarriesItsCounts)
{
    ReportDatabase db;
    db.order({.total = 250});
    db.item(2026, 1, {1000, 5, 5}); // full
    db.item(2026, 1, {1000, 5, 2}); // partly
    db.item(2026, 1, {1000, 5, 0}); // awaited
    db.item(2026, 1, {1000, 0, 0}); // awaited, quantity 0: not in the partial-receipt count
    RelatorioQueries q;
    q.openSintetico(march10());
    Query &s = q.Q_RelatorioSintetico;
    ASSERT_FALSE(s.eof());
    EXPECT_EQ(s.fieldNames(),
              QStringList({"NUMERO_ORDEM_COMPRA", "CODIGO_EMPRESA", "RAZAO_EMPRESA", "DATA_INICIAL",
                           "DATA_FINAL", "PREVISAO_ENTREGA", "CODIGO_FORNECEDOR", "RAZAO_FORNECEDOR",
                           "ANO_ORDEM_COMPRA", "VALOR_TOTAL", "DATA_BAIXA", "SITUACAO",
                           "SITUACAO_INTEGRAL", "SITUACAO_AGUARDANDO", "QUANTIDADE_ITENS",
                           "TOTAL_GERAL"}));
    EXPECT_EQ(s.value("NUMERO_ORDEM_COMPRA").asText(), "2026/1");
    EXPECT_EQ(s.value("SITUACAO").asInteger(), 1);
    EXPECT_EQ(s.value("SITUACAO_INTEGRAL").asInteger(), 2); // the full item and the zero one
    EXPECT_EQ(s.value("SITUACAO_AGUARDANDO").asInteger(), 1);
    EXPECT_TRUE(s.value("QUANTIDADE_ITENS").isNull());
    EXPECT_EQ(s.value("DATA_INICIAL").asDateTime(), march10At());
    EXPECT_DOUBLE_EQ(s.value("TOTAL_GERAL").asFloat(), 250);
    s.next();
    EXPECT_TRUE(s.eof());
}

// --- Filters ---------------------------------------------------------------------------------

TEST(RelatorioQueries, CompanyZeroListsTheCompaniesTheUserMaySee)
{
    ReportDatabase db;
    for (int empresa : {1, 2, 3}) {
        db.order({.numero = empresa, .empresa = empresa, .total = 100.0 * empresa});
        db.item(2026, empresa, {});
    }
    RelatorioQueries q;
    const struct
    {
        double empresa;
        QStringList orders;
    } cases[] = {{0, {"2026/1", "2026/2"}}, {1, {"2026/1"}}, {3, {"2026/3"}}, {9, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.empresa);
        RelatorioRequest r = march10();
        r.codigoEmpresa = c.empresa;
        EXPECT_EQ(sinteticoOrders(q, r), c.orders);
        EXPECT_EQ(analiticoOrders(q, r), c.orders);
    }

    q.Q_Empresa.open();
    EXPECT_EQ(columnValues(q.Q_Empresa, QStringLiteral("Razão Social")),
              QStringList({"0 - <Todas>", "1 - Empresa Um", "2 - Empresa Dois"}));
    q.Q_Empresa.open();
    EXPECT_EQ(q.Q_Empresa.fieldNames(), QStringList({"Empresa", "Razão Social"}));
    EXPECT_EQ(q.Q_Empresa.value(0).asInteger(), 0);
}

TEST(RelatorioQueries, PeriodIncludesBothDaysButNotLaterHoursOfTheLastDay)
{
    ReportDatabase db;
    const QString previsoes[] = {"2026-03-09 23:59:59", "2026-03-10 00:00:00", "2026-03-10 14:30:00",
                                 "2026-03-11 00:00:00"};
    int numero = 0;
    for (const QString &previsao : previsoes) {
        db.order({.numero = ++numero, .previsao = previsao});
        db.item(2026, numero, {});
    }
    RelatorioQueries q;
    EXPECT_EQ(sinteticoOrders(q, march10()), QStringList({"2026/2"}));
    RelatorioRequest r = march10();
    r.dataFinal = QDate(2026, 3, 11);
    EXPECT_EQ(sinteticoOrders(q, r), QStringList({"2026/2", "2026/3", "2026/4"}));
}

TEST(RelatorioQueries, SupplierFamilyAndMaterialFilters)
{
    ReportDatabase db;
    db.order({.numero = 1, .fornecedor = 10});
    db.item(2026, 1, {.material = 1000});
    db.order({.numero = 2, .fornecedor = 20});
    db.item(2026, 2, {.material = 1001});
    db.order({.numero = 3, .fornecedor = 20});
    db.item(2026, 3, {.material = 1002}); // no family: never listed
    RelatorioQueries q;
    const struct
    {
        const char *name;
        double fornecedor, familia, material;
        QStringList orders;
    } cases[] = {
            {"no filter", 0, 0, 0, {"2026/1", "2026/2"}},
            {"supplier", 20, 0, 0, {"2026/2"}},
            {"family", 0, 100, 0, {"2026/1"}},
            {"material", 0, 0, 1001, {"2026/2"}},
            {"material without family", 0, 0, 1002, {}},
            {"unknown supplier", 99, 0, 0, {}},
            {"unknown family", 0, 999, 0, {}},
            {"supplier and other family", 10, 200, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RelatorioRequest r = march10();
        r.codigoFornecedor = c.fornecedor;
        r.codigoFamilia = c.familia;
        r.codigoMaterial = c.material;
        EXPECT_EQ(sinteticoOrders(q, r), c.orders);
        EXPECT_EQ(analiticoOrders(q, r), c.orders);
    }
}

TEST(RelatorioQueries, BuyerMatchesWithoutRegardToCaseAndOrdersWithoutCreatorAlways)
{
    ReportDatabase db;
    const QString creators[] = {"ANA", "bruno", ""};
    int numero = 0;
    for (const QString &creator : creators) {
        db.order({.numero = ++numero, .usuario = creator});
        db.item(2026, numero, {});
    }
    RelatorioQueries q;
    const struct
    {
        const char *usuario;
        QStringList orders;
    } cases[] = {{"Todos", {"2026/1", "2026/2", "2026/3"}},
                 {"BRUNO", {"2026/2", "2026/3"}},
                 {"ana", {"2026/1", "2026/3"}},
                 {"CARLA", {"2026/3"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.usuario);
        RelatorioRequest r = march10();
        r.usuario = QString::fromLatin1(c.usuario);
        EXPECT_EQ(sinteticoOrders(q, r), c.orders);
        EXPECT_EQ(analiticoOrders(q, r), c.orders);
    }
}

TEST(RelatorioQueries, UnsentOrdersAndUnapprovedItemsAreNeverListed)
{
    ReportDatabase db;
    db.order({.numero = 1, .enviada = 0});
    db.item(2026, 1, {});
    db.order({.numero = 2});
    db.item(2026, 2, {.aprovado = 0});
    db.order({.numero = 3});
    db.item(2026, 3, {.material = 1001});
    db.item(2026, 3, {.material = 1000, .aprovado = 0});
    RelatorioQueries q;
    EXPECT_EQ(sinteticoOrders(q, march10()), QStringList({"2026/3"}));
    q.openAnalitico(march10());
    EXPECT_EQ(columnValues(q.Q_RelatorioAnalitico, QStringLiteral("CODIGO_MATERIAL")), QStringList({"1001"}));
}

TEST(RelatorioQueries, OrderNumbersSortAsText)
{
    ReportDatabase db;
    for (int numero : {9, 10, 100}) {
        db.order({.numero = numero});
        db.item(2026, numero, {});
    }
    RelatorioQueries q;
    EXPECT_EQ(sinteticoOrders(q, march10()), QStringList({"2026/10", "2026/100", "2026/9"}));
}

TEST(RelatorioQueries, AnalyticRowsCarryItemOrderAndRequestColumns)
{
    ReportDatabase db;
    db.order({.total = 999.99, .frete = 12.5, .desconto = 10, .acrescimos = 5, .usuario = ""});
    db.item(2026, 1, {.material = 1000, .quantidade = 2, .unitario = 100, .ipi = 10}); // 200 + 20 IPI
    db.item(2026, 1, {.material = 1001, .quantidade = 1, .unitario = -50, .ipi = 0});
    RelatorioQueries q;
    RelatorioRequest r = march10();
    r.usuario = QStringLiteral("bruno");
    q.openAnalitico(r);
    Query &a = q.Q_RelatorioAnalitico;
    EXPECT_EQ(a.fieldCount(), 35);
    EXPECT_EQ(a.fieldNames().at(32), "usuario");
    EXPECT_EQ(a.fieldByName("VALOR_UNITARIO").displayFormat(), ",0.000000");
    QMap<int, int> seen;
    for (; !a.eof(); a.next()) {
        const int material = int(a.value("CODIGO_MATERIAL").asInteger());
        seen[material]++;
        EXPECT_EQ(a.value("usuario").asText(), "bruno");
        EXPECT_EQ(a.value("INTEGRAL").asInteger(), 1);
        EXPECT_DOUBLE_EQ(a.value("VALOR_ORDEM_COMPRA").asFloat(), 999.99);
        EXPECT_DOUBLE_EQ(a.value("FRETE").asFloat(), 12.5);
        // Discount and additions: the order's percentages over the items it lists (220 - 50).
        EXPECT_NEAR(a.value("VALOR_DESCONTO").asFloat(), 17.0, 1e-9);
        EXPECT_NEAR(a.value("VALOR_ACRESCIMO").asFloat(), 8.5, 1e-9);
        if (material == 1000) {
            EXPECT_NEAR(a.value("VALOR_IPI").asFloat(), 20.0, 1e-9);
            EXPECT_NEAR(a.value("TOTAL_COM_IPI").asFloat(), 220.0, 1e-9);
        }
    }
    EXPECT_EQ(seen, (QMap<int, int> {{1000, 1}, {1001, 1}}));

    // With a material filter the two values cover the listed item only; the order total stays.
    r.codigoMaterial = 1000;
    q.openAnalitico(r);
    ASSERT_FALSE(a.eof());
    EXPECT_NEAR(a.value("VALOR_DESCONTO").asFloat(), 22.0, 1e-9);
    EXPECT_NEAR(a.value("VALOR_ACRESCIMO").asFloat(), 11.0, 1e-9);
    EXPECT_DOUBLE_EQ(a.value("VALOR_ORDEM_COMPRA").asFloat(), 999.99);
    a.next();
    EXPECT_TRUE(a.eof());
}

// --- Totals ----------------------------------------------------------------------------------

TEST(RelatorioQueries, EmptyRequestGivesANullGrandTotalAndNoSubtotal)
{
    ReportDatabase db;
    RelatorioQueries q;
    EXPECT_TRUE(sinteticoOrders(q, march10()).isEmpty());
    EXPECT_TRUE(analiticoOrders(q, march10()).isEmpty());
    q.openTotalGeral(march10());
    ASSERT_FALSE(q.Q_TotalGeral.eof());
    EXPECT_TRUE(q.Q_TotalGeral.value("TOTAL_GERAL").isNull());
    q.openTotalPrevisao(march10(), march10At());
    EXPECT_TRUE(q.Q_TotalPrevisao.isEmpty());
}

// The totals are those of the orders the analytic report lists: each order once, by its key,
// whatever the number of its items and branches; company 0 covers every company the user may
// see; the buyer compares without regard to case; unapproved items decide nothing.
TEST(RelatorioQueries, TotalsCountEveryListedOrderOnceByItsKey)
{
    ReportDatabase db;
    // Two companies the user may see and one it may not.
    db.order({.ano = 2026, .numero = 1, .empresa = 1, .total = 100});
    db.item(2026, 1, {});
    db.item(2026, 1, {});
    db.order({.ano = 2026, .numero = 2, .empresa = 2, .total = 200, .usuario = "bruno"});
    db.item(2026, 2, {});
    db.order({.ano = 2026, .numero = 3, .empresa = 3, .total = 10000});
    db.item(2026, 3, {});
    // Same number and total as order 1, another year.
    db.order({.ano = 2025, .numero = 1, .empresa = 1, .total = 100});
    db.item(2025, 1, {});
    // Produced by two branches (full and awaiting).
    db.order({.ano = 2026, .numero = 4, .empresa = 1, .total = 40});
    db.item(2026, 4, {.quantidade = 0});
    // Awaited, with an unapproved received item.
    db.order({.ano = 2026, .numero = 5, .empresa = 1, .total = 7});
    db.item(2026, 5, {});
    db.item(2026, 5, {.recebida = 5, .aprovado = 0});
    // Another day.
    db.order({.ano = 2026, .numero = 6, .empresa = 1, .previsao = "2026-03-11 00:00:00", .total = 3});
    db.item(2026, 6, {});

    RelatorioQueries q;
    RelatorioRequest all = march10();
    all.dataFinal = QDate(2026, 3, 11);
    const struct
    {
        const char *name;
        RelatorioRequest request;
        std::optional<double> day10, day11, grand;
    } cases[] = {
            {"every company the user may see", all, 447, 3, 450},
            {"company 1", [&] { auto r = all; r.codigoEmpresa = 1; return r; }(), 247, 3, 250},
            {"company 3", [&] { auto r = all; r.codigoEmpresa = 3; return r; }(), 10000, std::nullopt, 10000},
            {"buyer in capitals", [&] { auto r = all; r.usuario = "BRUNO"; return r; }(), 200, std::nullopt, 200},
            {"awaiting only", flags(all, false, false, true), 447, 3, 450},
            {"full only", flags(all, true, false, false), 40, std::nullopt, 40},
            {"partial only", flags(all, false, true, false), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(totalPrevisao(q, c.request, march10At()), c.day10);
        EXPECT_EQ(totalPrevisao(q, c.request, march10At(8)), std::nullopt); // no order at 08:00 on the 10th
        EXPECT_EQ(totalPrevisao(q, c.request, QDateTime(QDate(2026, 3, 11), QTime(0, 0), Qt::UTC)), c.day11);
        EXPECT_EQ(totalGeral(q, c.request), c.grand);
    }
}

// Over generated data: for every delivery date, the subtotal is the sum of the totals of the
// distinct orders listed under that date, and the grand total the sum over all dates.
TEST(RelatorioQueries, TotalsMatchTheListedOrdersOnGeneratedData)
{
    for (std::uint64_t seed : {1u, 7u, 42u}) {
        SCOPED_TRACE(seed);
        QTemporaryDir dir;
        norva::erpdb::DemoOptions options;
        options.seed = seed;
        options.items = 3000;
        options.referenceDate = QDate(2026, 6, 15);
        const auto summary = norva::erpdb::createDemoDatabase(dir.filePath("erp.db"), options);
        const QStringList settings = norva::db::readSettings(summary.settingsPath);
        Database database(QStringLiteral("Data_Base"));
        QStringList params;
        for (const char *name : {"SERVER NAME", "USER NAME", "PASSWORD"})
            params << QString::fromLatin1(name) + QLatin1Char('=')
                            + norva::db::settingValue(settings, QString::fromLatin1(name));
        database.setParams(params);

        RelatorioQueries q;
        RelatorioRequest wide;
        wide.dataInicial = options.referenceDate.addDays(-200);
        wide.dataFinal = options.referenceDate.addDays(200);
        const RelatorioRequest requests[] = {
                wide,
                [&] { auto r = flags(wide, false, true, true); r.codigoEmpresa = 1; return r; }(),
                [&] { auto r = flags(wide, true, false, true); r.codigoEmpresa = 2; return r; }(),
        };
        for (const RelatorioRequest &r : requests) {
            q.openAnalitico(r);
            Query &a = q.Q_RelatorioAnalitico;
            QMap<QDateTime, QMap<QString, double>> ordersByDate;
            for (; !a.eof(); a.next())
                ordersByDate[a.value("PREVISAO_ENTREGA").asDateTime()][a.value("NUMERO_ORDEM_COMPRA").asText()] =
                        a.value("VALOR_ORDEM_COMPRA").asFloat();
            ASSERT_FALSE(ordersByDate.isEmpty());
            double grand = 0;
            for (auto date = ordersByDate.cbegin(); date != ordersByDate.cend(); ++date) {
                double expected = 0;
                for (double total : date.value())
                    expected += total;
                grand += expected;
                const auto subtotal = totalPrevisao(q, r, date.key());
                ASSERT_TRUE(subtotal.has_value()) << date.key().toString().toStdString();
                EXPECT_NEAR(*subtotal, expected, 0.005) << date.key().toString().toStdString();
            }
            const auto geral = totalGeral(q, r);
            ASSERT_TRUE(geral.has_value());
            EXPECT_NEAR(*geral, grand, 0.005);
        }
    }
}

} // namespace
