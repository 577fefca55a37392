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
#include "platform/format/Decimal.h"
#include "platform/format/NumberFormat.h"
#include "platform/reporting/ValueText.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <utility>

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

std::optional<double> totalPrevisao(RelatorioQueries &q, const RelatorioRequest &r,
                                    const QDateTime &date)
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
    // Branches whose test the order passes: I(ntegral), P(arcial), A(guardando).
    const char *branches;
};

// Every combination of the three flags, as the branches it chooses (I, P, A).
const char *const flagCombinations[] = { "", "I", "P", "A", "IP", "IA", "PA", "IPA" };

RelatorioRequest chosen(const QString &branches)
{
    return flags(march10(), branches.contains(QLatin1Char('I')),
                 branches.contains(QLatin1Char('P')), branches.contains(QLatin1Char('A')));
}

// An order is listed when it passes the test of a chosen branch, and then once: one synthetic
// row, each approved item on one analytic row, whatever the number of chosen branches whose
// test it passes. The row shown is that of the first such branch in the order full receipt,
// awaiting, partial receipt; a partial-receipt row is the one without QUANTIDADE_ITENS.
TEST(RelatorioQueries, EachOrderIsListedOnceByTheChosenBranchesItsReceiptSituationPasses)
{
    const std::vector<SituationCase> cases = {
        { "every item received", { { 1000, 5, 5 }, { 1000, 3, 3 } }, false, "I" },
        { "over-received item", { { 1000, 5, 7 } }, false, "I" },
        { "closed, nothing received", { { 1000, 5, 0 } }, true, "I" },
        { "closed, partly received", { { 1000, 5, 2 } }, true, "I" },
        { "one received, one awaited", { { 1000, 5, 5 }, { 1000, 3, 0 } }, false, "P" },
        { "partly received item", { { 1000, 5, 2 } }, false, "P" },
        { "nothing received", { { 1000, 5, 0 }, { 1000, 2, 0 } }, false, "A" },
        // Quantities 0 and nothing received: full and awaiting at once.
        { "all quantities zero", { { 1000, 0, 0 }, { 1000, 0, 0 } }, false, "IA" },
        // A zero item counts as fully received: partial (beside an awaited item) and
        // awaiting at once.
        { "zero item and awaited item", { { 1000, 0, 0 }, { 1000, 4, 0 } }, false, "PA" },
        // A negative quantity counts as fully received and as unreceived of non-zero
        // quantity: every branch at once, or full and partial beside a received item.
        { "negative quantity", { { 1000, -2, 0 } }, false, "IPA" },
        { "negative quantity and a received item",
          { { 1000, -2, 0 }, { 1000, 3, 3 } },
          false,
          "IP" },
        // A not approved item neither prints nor decides the situation.
        { "awaited item and a received unapproved one",
          { { 1000, 5, 0 }, { 1000, 5, 5, 0 } },
          false,
          "A" },
    };
    for (const SituationCase &c : cases) {
        SCOPED_TRACE(c.name);
        ReportDatabase db;
        db.order({ .baixa = c.closed ? QStringLiteral("2026-03-01 00:00:00") : QString(),
                   .total = 100,
                   .desconto = 10 });
        int approved = 0;
        double approvedTotal = 0;
        for (const auto &i : c.items) {
            db.item(2026, 1, i);
            approved += i.aprovado;
            approvedTotal += i.aprovado ? i.quantidade * i.unitario : 0;
        }
        RelatorioQueries q;
        const QString branches = QString::fromLatin1(c.branches);
        for (const char *combination : flagCombinations) {
            SCOPED_TRACE(std::string("flags ") + combination);
            const QString flagsChosen = QString::fromLatin1(combination);
            const RelatorioRequest r = chosen(flagsChosen);
            QChar shown;
            for (QChar branch : { QLatin1Char('I'), QLatin1Char('A'), QLatin1Char('P') }) {
                if (shown.isNull() && flagsChosen.contains(branch) && branches.contains(branch))
                    shown = branch;
            }
            const bool listed = !shown.isNull();

            q.openSintetico(r);
            Query &s = q.Q_RelatorioSintetico;
            EXPECT_EQ(columnValues(s, QStringLiteral("NUMERO_ORDEM_COMPRA")),
                      listed ? QStringList({ "2026/1" }) : QStringList());
            if (listed) {
                q.openSintetico(r);
                EXPECT_EQ(s.value("QUANTIDADE_ITENS").isNull(), shown == QLatin1Char('P'));
                EXPECT_EQ(s.value("SITUACAO_INTEGRAL").isNull(), shown != QLatin1Char('P'));
                // The order counts once in the synthetic total, as in the grand total.
                EXPECT_DOUBLE_EQ(s.value("TOTAL_GERAL").asFloat(), 100);
                EXPECT_EQ(totalGeral(q, r), std::optional<double>(100));
            }

            q.openAnalitico(r);
            Query &a = q.Q_RelatorioAnalitico;
            int rows = 0;
            for (; !a.eof(); a.next()) {
                ++rows;
                EXPECT_EQ(a.value("QUANTIDADE_ITENS").isNull(), shown == QLatin1Char('P'));
                // The discount covers each listed item once.
                EXPECT_NEAR(a.value("VALOR_DESCONTO").asFloat(), approvedTotal / 10, 1e-9);
            }
            EXPECT_EQ(rows, listed ? approved : 0);
        }
    }
}

TEST(RelatorioQueries, SyntheticRowOfAPartialOrderCarriesItsCounts)
{
    ReportDatabase db;
    db.order({ .total = 250 });
    db.item(2026, 1, { 1000, 5, 5 }); // full
    db.item(2026, 1, { 1000, 5, 2 }); // partly
    db.item(2026, 1, { 1000, 5, 0 }); // awaited
    db.item(2026, 1, { 1000, 0, 0 }); // awaited, quantity 0: not in the partial-receipt count
    RelatorioQueries q;
    q.openSintetico(march10());
    Query &s = q.Q_RelatorioSintetico;
    ASSERT_FALSE(s.eof());
    EXPECT_EQ(s.fieldNames(),
              QStringList({ "NUMERO_ORDEM_COMPRA", "CODIGO_EMPRESA", "RAZAO_EMPRESA",
                            "DATA_INICIAL", "DATA_FINAL", "PREVISAO_ENTREGA", "CODIGO_FORNECEDOR",
                            "RAZAO_FORNECEDOR", "ANO_ORDEM_COMPRA", "VALOR_TOTAL", "DATA_BAIXA",
                            "SITUACAO", "SITUACAO_INTEGRAL", "SITUACAO_AGUARDANDO",
                            "QUANTIDADE_ITENS", "TOTAL_GERAL" }));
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
    for (int empresa : { 1, 2, 3 }) {
        db.order({ .numero = empresa, .empresa = empresa, .total = 100.0 * empresa });
        db.item(2026, empresa, {});
    }
    RelatorioQueries q;
    const struct
    {
        double empresa;
        QStringList orders;
    } cases[] = {
        { 0, { "2026/1", "2026/2" } }, { 1, { "2026/1" } }, { 3, { "2026/3" } }, { 9, {} }
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.empresa);
        RelatorioRequest r = march10();
        r.codigoEmpresa = c.empresa;
        EXPECT_EQ(sinteticoOrders(q, r), c.orders);
        EXPECT_EQ(analiticoOrders(q, r), c.orders);
    }

    q.Q_Empresa.open();
    EXPECT_EQ(columnValues(q.Q_Empresa, QStringLiteral("Razão Social")),
              QStringList({ "0 - <Todas>", "1 - Empresa Um", "2 - Empresa Dois" }));
    q.Q_Empresa.open();
    EXPECT_EQ(q.Q_Empresa.fieldNames(), QStringList({ "Empresa", "Razão Social" }));
    EXPECT_EQ(q.Q_Empresa.value(0).asInteger(), 0);
}

TEST(RelatorioQueries, PeriodIncludesBothDaysButNotLaterHoursOfTheLastDay)
{
    ReportDatabase db;
    const QString previsoes[] = { "2026-03-09 23:59:59", "2026-03-10 00:00:00",
                                  "2026-03-10 14:30:00", "2026-03-11 00:00:00" };
    int numero = 0;
    for (const QString &previsao : previsoes) {
        db.order({ .numero = ++numero, .previsao = previsao });
        db.item(2026, numero, {});
    }
    RelatorioQueries q;
    EXPECT_EQ(sinteticoOrders(q, march10()), QStringList({ "2026/2" }));
    RelatorioRequest r = march10();
    r.dataFinal = QDate(2026, 3, 11);
    EXPECT_EQ(sinteticoOrders(q, r), QStringList({ "2026/2", "2026/3", "2026/4" }));
}

TEST(RelatorioQueries, SupplierFamilyAndMaterialFilters)
{
    ReportDatabase db;
    db.order({ .numero = 1, .fornecedor = 10 });
    db.item(2026, 1, { .material = 1000 });
    db.order({ .numero = 2, .fornecedor = 20 });
    db.item(2026, 2, { .material = 1001 });
    db.order({ .numero = 3, .fornecedor = 20 });
    db.item(2026, 3, { .material = 1002 }); // no family: never listed
    RelatorioQueries q;
    const struct
    {
        const char *name;
        double fornecedor, familia, material;
        QStringList orders;
    } cases[] = {
        { "no filter", 0, 0, 0, { "2026/1", "2026/2" } },
        { "supplier", 20, 0, 0, { "2026/2" } },
        { "family", 0, 100, 0, { "2026/1" } },
        { "material", 0, 0, 1001, { "2026/2" } },
        { "material without family", 0, 0, 1002, {} },
        { "unknown supplier", 99, 0, 0, {} },
        { "unknown family", 0, 999, 0, {} },
        { "supplier and other family", 10, 200, 0, {} },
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
    const QString creators[] = { "ANA", "bruno", "" };
    int numero = 0;
    for (const QString &creator : creators) {
        db.order({ .numero = ++numero, .usuario = creator });
        db.item(2026, numero, {});
    }
    RelatorioQueries q;
    const struct
    {
        const char *usuario;
        QStringList orders;
    } cases[] = { { "Todos", { "2026/1", "2026/2", "2026/3" } },
                  { "BRUNO", { "2026/2", "2026/3" } },
                  { "ana", { "2026/1", "2026/3" } },
                  { "CARLA", { "2026/3" } } };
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
    db.order({ .numero = 1, .enviada = 0 });
    db.item(2026, 1, {});
    db.order({ .numero = 2 });
    db.item(2026, 2, { .aprovado = 0 });
    db.order({ .numero = 3 });
    db.item(2026, 3, { .material = 1001 });
    db.item(2026, 3, { .material = 1000, .aprovado = 0 });
    RelatorioQueries q;
    EXPECT_EQ(sinteticoOrders(q, march10()), QStringList({ "2026/3" }));
    q.openAnalitico(march10());
    EXPECT_EQ(columnValues(q.Q_RelatorioAnalitico, QStringLiteral("CODIGO_MATERIAL")),
              QStringList({ "1001" }));
}

TEST(RelatorioQueries, OrderNumbersSortAsText)
{
    ReportDatabase db;
    for (int numero : { 9, 10, 100 }) {
        db.order({ .numero = numero });
        db.item(2026, numero, {});
    }
    RelatorioQueries q;
    EXPECT_EQ(sinteticoOrders(q, march10()), QStringList({ "2026/10", "2026/100", "2026/9" }));
}

TEST(RelatorioQueries, AnalyticRowsCarryItemOrderAndRequestColumns)
{
    ReportDatabase db;
    db.order({ .total = 999.99, .frete = 12.5, .desconto = 10, .acrescimos = 5, .usuario = "" });
    db.item(2026, 1,
            { .material = 1000, .quantidade = 2, .unitario = 100, .ipi = 10 }); // 200 + 20 IPI
    db.item(2026, 1, { .material = 1001, .quantidade = 1, .unitario = -50, .ipi = 0 });
    RelatorioQueries q;
    RelatorioRequest r = march10();
    r.usuario = QStringLiteral("bruno");
    q.openAnalitico(r);
    Query &a = q.Q_RelatorioAnalitico;
    EXPECT_EQ(a.fieldCount(), 35);
    EXPECT_EQ(a.fieldNames().at(32), "usuario");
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
    EXPECT_EQ(seen, (QMap<int, int>{ { 1000, 1 }, { 1001, 1 } }));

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
    db.order({ .ano = 2026, .numero = 1, .empresa = 1, .total = 100 });
    db.item(2026, 1, {});
    db.item(2026, 1, {});
    db.order({ .ano = 2026, .numero = 2, .empresa = 2, .total = 200, .usuario = "bruno" });
    db.item(2026, 2, {});
    db.order({ .ano = 2026, .numero = 3, .empresa = 3, .total = 10000 });
    db.item(2026, 3, {});
    // Same number and total as order 1, another year.
    db.order({ .ano = 2025, .numero = 1, .empresa = 1, .total = 100 });
    db.item(2025, 1, {});
    // Produced by two branches (full and awaiting).
    db.order({ .ano = 2026, .numero = 4, .empresa = 1, .total = 40 });
    db.item(2026, 4, { .quantidade = 0 });
    // Awaited, with an unapproved received item.
    db.order({ .ano = 2026, .numero = 5, .empresa = 1, .total = 7 });
    db.item(2026, 5, {});
    db.item(2026, 5, { .recebida = 5, .aprovado = 0 });
    // Another day.
    db.order({ .ano = 2026,
               .numero = 6,
               .empresa = 1,
               .previsao = "2026-03-11 00:00:00",
               .total = 3 });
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
        { "every company the user may see", all, 447, 3, 450 },
        { "company 1",
          [&] {
              auto r = all;
              r.codigoEmpresa = 1;
              return r;
          }(),
          247, 3, 250 },
        { "company 3",
          [&] {
              auto r = all;
              r.codigoEmpresa = 3;
              return r;
          }(),
          10000, std::nullopt, 10000 },
        { "buyer in capitals",
          [&] {
              auto r = all;
              r.usuario = "BRUNO";
              return r;
          }(),
          200, std::nullopt, 200 },
        { "awaiting only", flags(all, false, false, true), 447, 3, 450 },
        { "full only", flags(all, true, false, false), 40, std::nullopt, 40 },
        { "partial only", flags(all, false, true, false), std::nullopt, std::nullopt,
          std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(totalPrevisao(q, c.request, march10At()), c.day10);
        EXPECT_EQ(totalPrevisao(q, c.request, march10At(8)),
                  std::nullopt); // no order at 08:00 on the 10th
        EXPECT_EQ(totalPrevisao(q, c.request, QDateTime(QDate(2026, 3, 11), QTime(0, 0), Qt::UTC)),
                  c.day11);
        EXPECT_EQ(totalGeral(q, c.request), c.grand);
    }
}

// A demo database generated for the reference date 2026-06-15, and the module's connection
// to it.
class GeneratedDatabase
{
public:
    GeneratedDatabase(std::uint64_t seed, qint64 items)
    {
        options.seed = seed;
        options.items = items;
        options.referenceDate = QDate(2026, 6, 15);
        const auto summary =
                norva::erpdb::createDemoDatabase(m_dir.filePath(QStringLiteral("erp.db")), options);
        const QStringList settings = norva::db::readSettings(summary.settingsPath);
        QStringList params;
        for (const char *name : { "SERVER NAME", "USER NAME", "PASSWORD" })
            params << QString::fromLatin1(name) + QLatin1Char('=')
                            + norva::db::settingValue(settings, QString::fromLatin1(name));
        m_database.setParams(params);
    }

    norva::erpdb::DemoOptions options;

private:
    QTemporaryDir m_dir;
    Database m_database{ QStringLiteral("Data_Base") };
};

// Over generated data: for every delivery date, the subtotal is the sum of the totals of the
// distinct orders listed under that date, and the grand total the sum over all dates.
TEST(RelatorioQueries, TotalsMatchTheListedOrdersOnGeneratedData)
{
    for (std::uint64_t seed : { 1u, 7u, 42u }) {
        SCOPED_TRACE(seed);
        GeneratedDatabase generated(seed, 3000);
        const norva::erpdb::DemoOptions &options = generated.options;

        RelatorioQueries q;
        RelatorioRequest wide;
        wide.dataInicial = options.referenceDate.addDays(-200);
        wide.dataFinal = options.referenceDate.addDays(200);
        const RelatorioRequest requests[] = {
            wide,
            [&] {
                auto r = flags(wide, false, true, true);
                r.codigoEmpresa = 1;
                return r;
            }(),
            [&] {
                auto r = flags(wide, true, false, true);
                r.codigoEmpresa = 2;
                return r;
            }(),
        };
        for (const RelatorioRequest &r : requests) {
            q.openAnalitico(r);
            Query &a = q.Q_RelatorioAnalitico;
            QMap<QDateTime, QMap<QString, double>> ordersByDate;
            for (; !a.eof(); a.next())
                ordersByDate[a.value("PREVISAO_ENTREGA").asDateTime()]
                            [a.value("NUMERO_ORDEM_COMPRA").asText()] =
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

// --- Printed figures, exact to the cent --------------------------------------------------------

// An exact decimal number: n × 10^-scale.
struct Exact
{
    __int128 n = 0;
    int scale = 0;
};

__int128 pow10(int k)
{
    __int128 p = 1;
    while (k-- > 0)
        p *= 10;
    return p;
}

// Stored amounts carry a few decimals (centavos, rates such as 3.25, quantities of three
// decimals), so products and sums of them stay far inside 128 bits at this bound.
constexpr int MaxStoredDecimals = 6;

// The stored value with the digits it was written with (the shortest text that reads back as
// the same double), as the server keeps a NUMBER.
Exact stored(double value)
{
    const norva::format::Decimal d = norva::format::Decimal::fromDouble(value);
    Exact e;
    for (char c : d.digits())
        e.n = e.n * 10 + (c - '0');
    e.scale = int(d.digits().size()) - d.exponent();
    if (e.scale < 0) {
        e.n *= pow10(-e.scale);
        e.scale = 0;
    }
    if (e.scale > MaxStoredDecimals)
        ADD_FAILURE() << "stored value with more decimals than the test allows for: "
                      << d.toString();
    if (d.isNegative())
        e.n = -e.n;
    return e;
}

Exact operator+(Exact a, Exact b)
{
    if (a.scale < b.scale)
        std::swap(a, b);
    return { a.n + b.n * pow10(a.scale - b.scale), a.scale };
}

Exact operator*(Exact a, Exact b)
{
    return { a.n * b.n, a.scale + b.scale };
}

// a / 100, as the statements divide a percentage.
Exact percent(Exact a)
{
    return { a.n, a.scale + 2 };
}

Exact one()
{
    return { 1, 0 };
}

norva::format::Decimal decimal(const Exact &e)
{
    __int128 magnitude = e.n < 0 ? -e.n : e.n;
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (int(digits.size()) <= e.scale)
        digits.insert(digits.begin(), std::size_t(e.scale + 1 - int(digits.size())), '0');
    if (e.scale > 0)
        digits.insert(digits.end() - e.scale, '.');
    if (e.n < 0)
        digits.insert(digits.begin(), '-');
    norva::format::Decimal d;
    EXPECT_TRUE(norva::format::Decimal::parse(digits, d)) << digits;
    return d;
}

const QString amountFormat = QStringLiteral("#,0.00;-#,0.00");
const norva::format::FormatSettings brazil =
        norva::format::FormatSettings::withSeparators(QLatin1Char(','), QLatin1Char('.'));

// What a field of the layouts prints for a value of a result.
QString printed(const norva::db::Value &value)
{
    return norva::reporting::displayText(value, amountFormat, brazil);
}

// What a running sum of the synthetic layout prints for the values it added up.
QString printed(const norva::format::DecimalSum &sum)
{
    return sum.isExact() ? norva::format::formatFloat(amountFormat, sum.value(), brazil)
                         : norva::format::formatFloat(amountFormat, sum.approximate(), brazil);
}

// What the report prints when it prints the exact value: rounded half away from zero to the
// centavo.
QString printed(const Exact &e)
{
    return norva::format::formatFloat(amountFormat, decimal(e).rounded(2), brazil);
}

std::string describe(const norva::db::Value &value)
{
    return value.type() == norva::db::ValueType::Float
            ? QString::number(value.asFloat(), 'g', 17).toStdString()
            : value.asText().toStdString();
}

// Whether a value of a result prints as the exact figure does.
::testing::AssertionResult printsExact(const norva::db::Value &value, const Exact &exact)
{
    if (printed(value) == printed(exact))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
            << "prints " << printed(value).toStdString() << " instead of "
            << printed(exact).toStdString() << ": the result holds " << describe(value)
            << ", exactly " << decimal(exact).toString();
}

// Adds a value to a running sum as the layouts' running sums do.
void addToSum(norva::format::DecimalSum &sum, const norva::db::Value &value)
{
    if (value.type() == norva::db::ValueType::Integer)
        sum.add(value.asInteger());
    else if (!value.isNull())
        sum.add(value.asFloat());
}

struct StoredOrder
{
    Exact total, desconto, acrescimos;
};

QString label(const norva::db::Value &ano, const norva::db::Value &numero)
{
    return QString::number(ano.asInteger()) + QLatin1Char('/')
            + QString::number(numero.asInteger());
}

// An approved item as the analytic result shows it: its order, material, total and IPI rate.
QString itemKey(const QString &order, const norva::db::Value &material, double total, double ipi)
{
    return order + QLatin1Char('|') + QString::number(material.asInteger()) + QLatin1Char('|')
            + QString::number(total, 'g', 17) + QLatin1Char('|') + QString::number(ipi, 'g', 17);
}

// Over generated data and several requests, with the figures computed here in exact decimals
// from the stored rows (plain statements, no arithmetic of the database): each order is listed
// once in either format, both formats list the same orders under the same dates, each approved
// item once; every printed IPI value, item total with IPI, discount and additions value,
// subtotal and grand total is the exact figure rounded to the centavo; the grand totals of the
// two formats are the same.
TEST(RelatorioQueries, PrintedFiguresAreExactAndEachOrderListedOnceOnGeneratedData)
{
    for (std::uint64_t seed : { 3u, 11u, 2026u }) {
        SCOPED_TRACE(seed);
        GeneratedDatabase generated(seed, 3000);
        const norva::erpdb::DemoOptions &options = generated.options;

        QMap<QString, StoredOrder> orders;
        {
            Query raw(QStringLiteral("Data_Base"));
            raw.setText(QStringLiteral("SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, VALOR_TOTAL,"
                                       " DESCONTO, ACRESCIMOS FROM NORVA_MAT.ORDEM_COMPRA"));
            for (raw.open(); !raw.eof(); raw.next())
                orders[label(raw.value(0), raw.value(1))] = { stored(raw.value(2).asFloat()),
                                                              stored(raw.value(3).asFloat()),
                                                              stored(raw.value(4).asFloat()) };
        }
        QMap<QString, int> approvedItems; // item key -> stored approved items of that key
        {
            Query raw(QStringLiteral("Data_Base"));
            raw.setText(
                    QStringLiteral("SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,"
                                   " VALOR_TOTAL, PERCENTUAL_IPI FROM NORVA_MAT.ITEM_COMPRA"
                                   " WHERE APROVADO = 1"));
            for (raw.open(); !raw.eof(); raw.next())
                ++approvedItems[itemKey(label(raw.value(0), raw.value(1)), raw.value(2),
                                        raw.value(3).asFloat(), raw.value(4).asFloat())];
        }

        RelatorioQueries q;
        RelatorioRequest wide;
        wide.dataInicial = options.referenceDate.addDays(-200);
        wide.dataFinal = options.referenceDate.addDays(200);
        const struct
        {
            const char *name;
            RelatorioRequest request;
        } requests[] = {
            { "every company, every situation", wide },
            { "company 1, partial and awaiting",
              [&] {
                  auto r = flags(wide, false, true, true);
                  r.codigoEmpresa = 1;
                  return r;
              }() },
            { "company 2, full and awaiting",
              [&] {
                  auto r = flags(wide, true, false, true);
                  r.codigoEmpresa = 2;
                  return r;
              }() },
            { "every company, full and partial", flags(wide, true, true, false) },
        };
        for (const auto &c : requests) {
            SCOPED_TRACE(c.name);
            const RelatorioRequest &r = c.request;
            using Listing = QMap<QDateTime, QSet<QString>>; // orders by delivery date

            // Synthetic: one row per order; its date subtotals and grand total as printed.
            Listing synthetic;
            QMap<QDateTime, norva::format::DecimalSum> syntheticSubtotals;
            norva::format::DecimalSum syntheticGrand;
            q.openSintetico(r);
            Query &s = q.Q_RelatorioSintetico;
            ASSERT_FALSE(s.eof());
            const norva::db::Value syntheticTotalGeral = s.value("TOTAL_GERAL");
            QSet<QString> syntheticLabels;
            for (; !s.eof(); s.next()) {
                const QString order = s.value("NUMERO_ORDEM_COMPRA").asText();
                EXPECT_FALSE(syntheticLabels.contains(order))
                        << order.toStdString() << " listed twice";
                syntheticLabels.insert(order);
                const QDateTime date = s.value("PREVISAO_ENTREGA").asDateTime();
                synthetic[date].insert(order);
                ASSERT_TRUE(orders.contains(order)) << order.toStdString();
                EXPECT_TRUE(printsExact(s.value("VALOR_TOTAL"), orders[order].total))
                        << order.toStdString();
                addToSum(syntheticSubtotals[date], s.value("VALOR_TOTAL"));
                addToSum(syntheticGrand, s.value("VALOR_TOTAL"));
            }

            // Analytic: each approved item once, each order in one run of rows.
            QMap<QString, int> notListed = approvedItems;
            Listing analytic;
            QSet<QString> finishedOrders;
            QString current;
            QMap<QString, Exact> totalComIpiOfOrder;
            struct Footer
            {
                norva::db::Value desconto, acrescimo;
            };
            QMap<QString, Footer> footers;
            q.openAnalitico(r);
            for (Query &a = q.Q_RelatorioAnalitico; !a.eof(); a.next()) {
                const QString order = a.value("NUMERO_ORDEM_COMPRA").asText();
                if (order != current) {
                    EXPECT_FALSE(finishedOrders.contains(order))
                            << order.toStdString() << " listed twice";
                    finishedOrders.insert(current);
                    current = order;
                }
                analytic[a.value("PREVISAO_ENTREGA").asDateTime()].insert(order);
                const double total = a.value("VALOR_TOTAL").asFloat();
                const double ipi = a.value("PERCENTUAL_IPI").asFloat();
                const QString key = itemKey(order, a.value("CODIGO_MATERIAL"), total, ipi);
                EXPECT_GT(notListed.value(key), 0)
                        << key.toStdString() << " listed more often than stored";
                --notListed[key];

                const Exact valorIpi = stored(total) * percent(stored(ipi));
                const Exact totalComIpi = stored(total) * (one() + percent(stored(ipi)));
                EXPECT_TRUE(printsExact(a.value("VALOR_IPI"), valorIpi))
                        << "VALOR_IPI of " + key.toStdString();
                EXPECT_TRUE(printsExact(a.value("TOTAL_COM_IPI"), totalComIpi))
                        << "TOTAL_COM_IPI of " + key.toStdString();
                totalComIpiOfOrder[order] = totalComIpiOfOrder.value(order) + totalComIpi;
                footers[order] = { a.value("VALOR_DESCONTO"), a.value("VALOR_ACRESCIMO") };
            }
            // The order footer: its percentages over the items it lists.
            for (auto f = footers.cbegin(); f != footers.cend(); ++f) {
                const StoredOrder &o = orders[f.key()];
                const Exact listed = totalComIpiOfOrder.value(f.key());
                EXPECT_TRUE(printsExact(f.value().desconto, listed * percent(o.desconto)))
                        << "VALOR_DESCONTO of " + f.key().toStdString();
                EXPECT_TRUE(printsExact(f.value().acrescimo, listed * percent(o.acrescimos)))
                        << "VALOR_ACRESCIMO of " + f.key().toStdString();
            }

            EXPECT_EQ(synthetic, analytic) << "the two formats list different orders";
            ASSERT_GE(analytic.size(), 3);

            // Subtotals: the exact sum of the totals of the orders listed under the date.
            Exact grand;
            for (auto date = analytic.cbegin(); date != analytic.cend(); ++date) {
                const std::string when = date.key().toString(Qt::ISODate).toStdString();
                Exact subtotal;
                for (const QString &order : date.value())
                    subtotal = subtotal + orders[order].total;
                grand = grand + subtotal;
                q.openTotalPrevisao(r, date.key());
                ASSERT_FALSE(q.Q_TotalPrevisao.eof()) << when;
                EXPECT_TRUE(printsExact(q.Q_TotalPrevisao.value("TOTAL_PREVISAO"), subtotal))
                        << "analytic subtotal of " + when;
                EXPECT_EQ(printed(syntheticSubtotals[date.key()]), printed(subtotal))
                        << "synthetic subtotal of " << when;
            }
            q.openTotalGeral(r);
            const norva::db::Value analyticGrand = q.Q_TotalGeral.value("TOTAL_GERAL");
            EXPECT_TRUE(printsExact(analyticGrand, grand)) << "analytic grand total";
            EXPECT_EQ(printed(syntheticGrand), printed(grand)) << "synthetic grand total";
            EXPECT_TRUE(printsExact(syntheticTotalGeral, grand)) << "synthetic TOTAL_GERAL";
            EXPECT_EQ(printed(syntheticGrand), printed(analyticGrand));

            // The request covers orders that several chosen branches produce, so listing them
            // once is put to the test: listed branch by branch they make more rows.
            if (r.integral && r.parcial && r.aguardando) {
                qsizetype branchByBranch = 0;
                for (const RelatorioRequest &single :
                     { flags(r, true, false, false), flags(r, false, true, false),
                       flags(r, false, false, true) })
                    branchByBranch += sinteticoOrders(q, single).size();
                EXPECT_GT(branchByBranch, syntheticLabels.size());
            }
        }
    }
}

} // namespace
