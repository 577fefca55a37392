// The demo ERP database: realistic Brazilian purchasing data for the report, deterministic for
// a seed, from a few thousand order items for a demonstration to millions for benchmarks.
//
// What a database holds:
// - four companies (razão social with accented letters; one logo behind the 8-byte header, one
//   plain BMP logo, one company without logo, and a fourth company that the demo user may not
//   see), suppliers with valid CNPJ and phone, material families (one without materials),
//   materials (some without family, some with names of 150 characters or more), and buyers in
//   NORVA_RH.FUNCIONARIO (one without a user name);
// - the scenario orders: a fixed list of purchase orders, one per case the report must handle,
//   numbered 1, 2, ... in the year of their issue date and expected on the reference date or
//   the days after it (see DemoScenarioOrder::key for the list);
// - drawn orders whose issue dates run from 180 days before the reference date up to it, with
//   delivery 5 to 85 days later; the receipt situation follows the delivery date (orders due
//   long ago are mostly received and closed, orders due later are mostly awaited);
// - the logon account of the demo user (kDemoUser) with grants on the companies it may see,
//   and the password of the role NORVA_USER; both passwords are random for every database and
//   are written only to the settings file (platform/db/SettingsFile.h).
//
// Amounts: ITEM_COMPRA.VALOR_TOTAL = QUANTIDADE * VALOR_UNITARIO rounded to centavos (half away
// from zero). ORDEM_COMPRA.VALOR_TOTAL = S - S * DESCONTO / 100 + S * ACRESCIMOS / 100 + FRETE,
// where S is the sum over all items of the order, approved or not, of the item's VALOR_TOTAL
// plus its IPI (VALOR_TOTAL * PERCENTUAL_IPI / 100, rounded to centavos); the discount and the
// additions are each rounded to centavos.
#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

struct sqlite3;

namespace norva::erpdb {

inline constexpr char kDemoUser[] = "NORVA_DEMO";
inline constexpr char kDemoRole[] = "NORVA_USER";
inline constexpr qint64 kDefaultDemoOrders = 1000;

struct DemoOptions
{
    std::uint64_t seed = 1;
    // The size: at most one of the two may be set (> 0). With `items` the orders are drawn
    // until exactly that many items exist; with neither, kDefaultDemoOrders orders.
    qint64 orders = 0;
    qint64 items = 0;
    // The day around which the orders lie, normally the day of creation; an invalid date means
    // today. Two databases with the same seed, size and reference date hold the same content.
    QDate referenceDate;
};

// One scenario order and where it ended up. Keys:
// "aguardando" (nothing received), "parcial" (one item partly received), "parcial-integral"
// (one item fully received, one unreceived), "integral" (all fully received), "excedente" (one
// item over-received), "baixada-sem-recebimento" (closed, nothing received),
// "baixada-parcial" (closed, partly received), "quantidade-zero" (all quantities 0),
// "ordem-9" and "ordem-10" (numbers 9 and 10, same company, supplier and delivery date),
// "zero-e-aguardando" (one item of quantity 0, one unreceived), "nao-enviada" (ENVIADA = 0),
// "item-nao-aprovado" (one approved unreceived item, one unapproved received item),
// "sem-comprador" (no USUARIO_CRIACAO), "comprador-minusculo" (creator in lower case),
// "hora-na-previsao" (delivery at 14:30 on the reference date), "material-sem-familia",
// "material-nome-longo", "valor-negativo" (an item of negative unit price and a negative
// freight), "empresa-sem-permissao" (the company the demo user may not see),
// "empresa-sem-logotipo", "dia-seguinte" (due the day after the reference date),
// "quantidade-fracionaria" (fractional quantity and IPI rate, discount, additions, freight).
struct DemoScenarioOrder
{
    QString key;
    int year = 0;
    int number = 0;
};

struct DemoSummary
{
    QString databasePath; // absolute
    QString settingsPath; // absolute
    QDate referenceDate;
    int companies = 0;
    int companiesOfDemoUser = 0;
    int suppliers = 0;
    int families = 0;
    int materials = 0;
    int buyers = 0;
    qint64 orders = 0;
    qint64 items = 0;
    std::vector<DemoScenarioOrder> scenarios;
};

// Creates a new database file at `path` (its folder is created when missing) with the schema,
// the demo content and the accounts, then the settings file beside it (settingsPathFor).
// Refuses a path or a settings file that exists already. Throws DemoError, SettingsError or
// norva::db::DatabaseError (all std::runtime_error); on failure nothing is left behind.
DemoSummary createDemoDatabase(const QString &path, const DemoOptions &options);

// Writes the demo content (no accounts) into an open database that has the ERP schema and no
// content rows yet, in one transaction. Returns the summary without the paths.
DemoSummary fillDemoContent(sqlite3 *db, const DemoOptions &options);

// The smallest sizes that hold every scenario order.
qint64 minimumDemoOrders();
qint64 minimumDemoItems();

} // namespace norva::erpdb
