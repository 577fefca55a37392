// Generation of the demo ERP database: the fixed records, the scenario orders, the drawn
// orders, and the creation of the file with its accounts and settings file.
#include "DemoDatabase.h"

#include "Cnpj.h"
#include "DemoCatalog.h"
#include "DemoLogo.h"
#include "DemoRandom.h"
#include "DemoSql.h"
#include "DemoTables.h"

#include "erpdb/engine/Provisioning.h"
#include "platform/db/SettingsFile.h"
#include "platform/files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace norva::erpdb {

namespace {

// Quantities are counted in thousandths, unit prices in ten-thousandths of a real, amounts in
// centavos and rates in hundredths of a percent (basis points): whole numbers throughout, so
// that every total is exact and the same on every machine.
constexpr std::int64_t kMilli = 1000;

// Quotient rounded half away from zero; `denominator` > 0.
std::int64_t roundDiv(std::int64_t numerator, std::int64_t denominator)
{
    // Negating, dividing and negating again keeps the rounding symmetric: roundDiv(7, 2) is 4 and
    // roundDiv(-7, 2) is -4. A credit line therefore rounds to the same magnitude as its debit,
    // where plain C++ division would truncate toward zero.
    if (numerator >= 0)
        return (numerator + denominator / 2) / denominator;
    return -((-numerator + denominator / 2) / denominator);
}

// A quantity (thousandths) times a unit price (ten-thousandths of a real), in centavos.
std::int64_t itemTotalCents(std::int64_t quantity, std::int64_t unitPrice)
{
    // The divisor 1000 * 10000 / 100 = 100000 turns thousandths times ten-thousandths into
    // centavos. For example, 12345 (12.345) times 371234 (R$ 37.1234) is 4582883730, which rounds
    // to 45829 centavos, R$ 458.29.
    return roundDiv(quantity * unitPrice, kMilli * 10000 / 100);
}

// The DATE text of the schema: 'YYYY-MM-DD HH:MM:SS'.
std::string dateText(QDate date, int minutesOfDay = 0)
{
    char text[32];
    // A minutesOfDay of 870 gives "14:30:00". The default 0 gives midnight, which is how issue and
    // closing dates are written.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:00", date.year(), date.month(),
                  date.day(), minutesOfDay / 60, minutesOfDay % 60);
    return text;
}

// The smallest step of a quantity of this unit, in thousandths.
std::int64_t quantityStep(QuantityUnit unit)
{
    // A piece moves in steps of 1000 (one whole piece), a kilogram in steps of 1 (one thousandth)
    // and a metre or litre in steps of 100 (one tenth), matching QuantityUnit's decimals.
    switch (unit) {
    case QuantityUnit::Piece:
        return kMilli;
    case QuantityUnit::Kilogram:
        return 1;
    case QuantityUnit::Metre:
    case QuantityUnit::Litre:
        return kMilli / 10;
    }
    // Reached only for a value outside the enumerators.
    return kMilli;
}

QDate previousWorkday(QDate date)
{
    // Qt numbers Saturday 6 and Sunday 7, so a Sunday steps back two days to Friday.
    while (date.dayOfWeek() > 5)
        date = date.addDays(-1);
    return date;
}

QDate nextWorkday(QDate date)
{
    // A Saturday steps forward two days to Monday.
    while (date.dayOfWeek() > 5)
        date = date.addDays(1);
    return date;
}

// One ITEM_COMPRA row in integer units, converted to decimals only when insertOrder binds it.
struct ItemRow
{
    int material = 0;
    std::int64_t quantity = 0; // thousandths
    std::int64_t received = 0; // thousandths
    std::int64_t unitPrice = 0; // ten-thousandths of a real
    int ipiBasisPoints = 0;
    bool approved = true;
};

// One ORDEM_COMPRA row with its items. Scenarios and drawOrder fill it, and insertOrder assigns
// its year and number and computes its total.
struct OrderRow
{
    int company = 0;
    int supplier = 0;
    QDate issue;
    QDate delivery;
    int deliveryMinutes = 0; // time of day of the expected delivery, minutes after midnight
    // Set only for closed orders; when empty, DATA_BAIXA is written as null.
    std::optional<QDate> closing;
    int discountBasisPoints = 0;
    int additionsBasisPoints = 0;
    std::int64_t freightCents = 0;
    bool sent = true;
    // Points either to a scenario's string literal or into the generator's user-name strings.
    // Those vectors must not grow while orders exist, or the pointer would dangle.
    const char *creator = nullptr; // null: no creator recorded
    std::vector<ItemRow> items;
};

// ---------------------------------------------------------------------------------------------
// Scenario orders: one per case of the report's classification and filters.

enum : int {
    kNoFamily = -1, // the first material without family
    kLongName = -2, // the first material with a long name
};

struct ScenarioItem
{
    // Non-negative values index m_plainMaterials, so 0 means the first plain material, not
    // material code 0.
    int material; // index into the plain materials, or kNoFamily / kLongName
    std::int64_t quantity; // thousandths
    std::int64_t received; // thousandths
    // false stores APROVADO as 0.
    bool approved = true;
    // Ten-thousandths of a real and basis points; the material's own when unset.
    std::optional<std::int64_t> unitPrice = std::nullopt;
    std::optional<int> ipiBasisPoints = std::nullopt;
};

struct Scenario
{
    const char *key;
    int company;
    int supplier;
    // 0 puts the expected delivery on the reference date itself and 1 on the day after it.
    int deliveryDayOffset; // days after the reference date
    const char *creator;
    std::vector<ScenarioItem> items;
    // A closed scenario gets the reference date as DATA_BAIXA.
    bool closed = false;
    bool sent = true;
    int deliveryMinutes = 0;
    int discountBasisPoints = 0;
    int additionsBasisPoints = 0;
    std::int64_t freightCents = 0;
};

// The list is ordered so that "ordem-9" and "ordem-10" get the numbers 9 and 10.
const std::vector<Scenario> &scenarios()
{
    // One scenario a statement reads best as a table.
    // clang-format off
    static const std::vector<Scenario> list = [] {
        std::vector<Scenario> s;
        // Each push_back is one scenario in the fields' order: key, company, supplier, delivery
        // offset, creator, then items as {material, quantity, received}. The fields set through
        // s.back() override the defaults.
        s.push_back({"aguardando", 1, 1, 0, "APFERREIRA",
                     {{0, 10000, 0}, {1, 5000, 0}, {2, 2500, 0}}});
        s.back().discountBasisPoints = 500;
        // Quantities are in thousandths: 100000 ordered and 40000 received mean 100 and 40 units.
        s.push_back({"parcial", 1, 2, 0, "CESOUZA", {{3, 100000, 40000}, {4, 20000, 0}}});
        s.back().additionsBasisPoints = 200;
        s.push_back({"parcial-integral", 1, 3, 0, "MGONCALVES", {{5, 10000, 10000}, {6, 8000, 0}}});
        s.push_back({"integral", 1, 1, 0, "JBLIMA", {{7, 12000, 12000}, {8, 3000, 3000}}});
        s.back().freightCents = 12000;
        // 12 units received against 10 ordered, a delivery above the ordered quantity.
        s.push_back({"excedente", 2, 4, 0, "FARAUJO", {{9, 10000, 12000}, {10, 6000, 6000}}});
        s.push_back({"baixada-sem-recebimento", 1, 5, 0, "RNUNES", {{11, 50000, 0}, {12, 5000, 0}}});
        s.back().closed = true;
        s.push_back({"baixada-parcial", 2, 2, 0, "APFERREIRA", {{13, 40000, 25000}, {14, 10000, 0}}});
        s.back().closed = true;
        // Every item has quantity zero, so nothing can be received or missing.
        s.push_back({"quantidade-zero", 1, 6, 0, "CESOUZA", {{15, 0, 0}, {16, 0, 0}}});
        // The 9th and 10th entries, so within their year they receive numbers 9 and 10, where text
        // and numeric order differ.
        s.push_back({"ordem-9", 1, 7, 0, "APFERREIRA", {{17, 4000, 0}}});
        s.push_back({"ordem-10", 1, 7, 0, "APFERREIRA", {{18, 6000, 0}}});
        s.push_back({"zero-e-aguardando", 1, 8, 0, "MGONCALVES", {{19, 0, 0}, {20, 15000, 0}}});
        s.push_back({"nao-enviada", 1, 3, 0, "JBLIMA", {{21, 30000, 0}}});
        s.back().sent = false;
        s.push_back({"item-nao-aprovado", 1, 9, 0, "CESOUZA",
                     {{22, 10000, 0}, {23, 5000, 5000, false}}});
        // A null creator stores USUARIO_CRIACAO as null.
        s.push_back({"sem-comprador", 2, 10, 0, nullptr, {{24, 7000, 0}}});
        // Written exactly as given; the lower-case spelling differs from the stored user name
        // "CESOUZA".
        s.push_back({"comprador-minusculo", 1, 11, 0, "cesouza", {{25, 9000, 3000}}});
        s.push_back({"hora-na-previsao", 1, 12, 0, "FARAUJO", {{26, 20000, 0}}});
        // 870 minutes, so PREVISAO_ENTREGA reads 14:30:00 instead of midnight.
        s.back().deliveryMinutes = 14 * 60 + 30;
        s.push_back({"material-sem-familia", 1, 13, 0, "RNUNES",
                     {{kNoFamily, 5000, 0}, {27, 5000, 0}}});
        s.push_back({"material-nome-longo", 2, 14, 0, "MGONCALVES", {{kLongName, 2000, 0}}});
        // The second item overrides the unit price with -1500000, R$ -150.0000. With freight of
        // -3500 centavos, this gives negative amounts at the item and order level.
        s.push_back({"valor-negativo", 1, 15, 0, "APFERREIRA",
                     {{28, 10000, 0}, {29, 1000, 0, true, -1500000}}});
        s.back().freightCents = -3500;
        s.push_back({"empresa-sem-permissao", 4, 1, 0, "JBLIMA", {{30, 10000, 0}}});
        s.push_back({"empresa-sem-logotipo", 3, 16, 0, "FARAUJO", {{31, 25000, 10000}}});
        s.push_back({"dia-seguinte", 1, 2, 1, "CESOUZA", {{32, 3000, 0}}});
        // Worked total: 12.345 × R$ 37.1234 = 45829 centavos, plus 3.25 % IPI (1489) gives 47318.
        // Then 2.5 % discount (1183) is subtracted, 1 % additions (473) and R$ 85.90 freight are
        // added, for 55198 centavos, R$ 551.98.
        s.push_back({"quantidade-fracionaria", 2, 17, 1, "NORVA_DEMO",
                     {{33, 12345, 0, true, 371234, 325}}});
        s.back().discountBasisPoints = 250;
        s.back().additionsBasisPoints = 100;
        s.back().freightCents = 8590;
        return s;
    }();
    // clang-format on
    // clang-format on
    return list;
}

constexpr int kScenarioSuppliers = 17; // highest supplier code the scenarios use
constexpr int kScenarioPlainMaterials = 34; // plain materials the scenarios use
constexpr int kMinimumMaterials = 200;
constexpr int kMinimumSuppliers = 30;

// 36 for the list above; this is the smallest item count that run accepts.
qint64 scenarioItemCount()
{
    qint64 count = 0;
    for (const Scenario &scenario : scenarios())
        count += qint64(scenario.items.size());
    return count;
}

// ---------------------------------------------------------------------------------------------

enum class Situation { Awaiting, Partial, Full, ClosedFull, ClosedPartial, ClosedNothing };

// Builds the whole content inside the caller's transaction. run() inserts the fixed records first,
// because the orders draw from the materials, drawing tables and user names those steps build. A
// single m_random feeds every draw, so the order of the calls shapes the generated data.
class Generator
{
public:
    // An invalid reference date means today, so every date in the data moves with the clock unless
    // a date is given.
    Generator(sqlite3 *db, const DemoOptions &options)
        : m_db(db),
          m_random(options.seed),
          m_options(options),
          m_reference(options.referenceDate.isValid() ? options.referenceDate
                                                      : QDate::currentDate())
    { }

    DemoSummary run();

private:
    void insertCompanies();
    void insertFamilies();
    void insertBuyers();
    void insertSuppliers(int count);
    void insertMaterials(int count);
    void insertScenarioOrders();
    void insertDrawnOrders();
    OrderRow drawOrder(double progress, qint64 itemLimit);
    void fillItems(OrderRow &order, Situation situation, qint64 itemLimit);
    void insertOrder(OrderRow &order);

    sqlite3 *m_db;
    DemoRandom m_random;
    DemoOptions m_options;
    QDate m_reference;
    DemoSummary m_summary;
    std::vector<DemoMaterial> m_materials; // index = code - 1
    // The positions of this list are the material numbers that ScenarioItem uses.
    std::vector<int> m_plainMaterials; // codes with a family and a short name, ascending
    // 0 means not found yet, since material codes start at 1.
    int m_noFamilyMaterial = 0;
    int m_longNameMaterial = 0;
    int m_supplierCount = 0;
    // Numbers restart at 1 in each issue year and increase in insertion order.
    std::map<int, int> m_nextNumber; // next order number by year
    std::vector<int> m_companyCodes; // drawing table: one entry per unit of weight
    std::vector<int> m_creators; // drawing table of buyers: one entry per unit of weight
    // An empty string for a buyer without a database user. Here that buyer has weight 0 and is
    // never drawn.
    std::vector<std::string> m_userNames; // by buyer, as the ERP stores them
    std::vector<std::string> m_lowerCaseUserNames; // by buyer
    // Prepared once in run() and reused for every order. insertOrder dereferences them, so they
    // must be set before any order is inserted.
    std::optional<SqlStatement> m_orderInsert;
    std::optional<SqlStatement> m_itemInsert;
};

// Exactly one of orders and items may be positive. Both zero selects the default order count, and
// each mode must leave room for all 23 scenarios or their 36 items.
DemoSummary Generator::run()
{
    if (m_options.orders > 0 && m_options.items > 0)
        throw DemoError("demo data: give the number of orders or of items, not both");
    if (m_options.orders < 0 || m_options.items < 0)
        throw DemoError("demo data: sizes cannot be negative");
    if (m_options.orders == 0 && m_options.items == 0)
        m_options.orders = kDefaultDemoOrders;
    if (m_options.orders > 0 && m_options.orders < minimumDemoOrders())
        throw DemoError("demo data: at least " + std::to_string(minimumDemoOrders())
                        + " orders are needed to hold every scenario");
    if (m_options.items > 0 && m_options.items < minimumDemoItems())
        throw DemoError("demo data: at least " + std::to_string(minimumDemoItems())
                        + " items are needed to hold every scenario");

    // About 4.3 items an order; suppliers and materials grow with the size, within bounds that
    // keep both the small demo and the large benchmark plausible.
    const qint64 expectedItems = m_options.items > 0 ? m_options.items : m_options.orders * 43 / 10;
    // Converts between the two sizes at 4.3 items per order: 10000 orders expect 43000 items, and
    // 43000 items expect 10000 orders.
    const qint64 expectedOrders =
            m_options.orders > 0 ? m_options.orders : m_options.items * 10 / 43;
    // With 10000 orders this gives 400 suppliers and 860 materials. With 100 orders the lower
    // bounds give 30 and 200, enough for the scenarios' supplier codes up to 17 and their plain
    // materials.
    const int suppliers = int(std::clamp<qint64>(expectedOrders / 25, kMinimumSuppliers, 5000));
    const int materials = int(std::clamp<qint64>(expectedItems / 50, kMinimumMaterials, 20000));

    m_summary.referenceDate = m_reference;
    insertCompanies();
    insertFamilies();
    insertBuyers();
    insertSuppliers(suppliers);
    insertMaterials(materials);

    m_orderInsert.emplace(m_db,
                          QByteArray("INSERT INTO ") + tables::kOrdemCompra
                                  + " (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA,"
                                    " CODIGO_FORNECEDOR, PREVISAO_ENTREGA, DATA_EMISSAO,"
                                    " DATA_BAIXA, VALOR_TOTAL, FRETE, DESCONTO, ACRESCIMOS,"
                                    " ENVIADA, USUARIO_CRIACAO)"
                                    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11,"
                                    " ?12, ?13)");
    m_itemInsert.emplace(m_db,
                         QByteArray("INSERT INTO ") + tables::kItemCompra
                                 + " (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIA,"
                                   " CODIGO_MATERIAL, QUANTIDADE, QUANTIDADE_RECEBIDA,"
                                   " VALOR_UNITARIO, VALOR_TOTAL, PERCENTUAL_IPI, APROVADO)"
                                   " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    // Scenarios come before drawn orders, so in the reference year they take numbers 1 to 23 in
    // list order.
    insertScenarioOrders();
    insertDrawnOrders();
    // Released before run() returns, while the transaction of fillDemoContent is still open.
    m_orderInsert.reset();
    m_itemInsert.reset();
    return m_summary;
}

void Generator::insertCompanies()
{
    SqlStatement insert(m_db,
                        QByteArray("INSERT INTO ") + tables::kEmpresa
                                + " (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ,"
                                  " LOGOTIPO) VALUES (?1, ?2, ?3, ?4, ?5)");
    SqlStatement grant(m_db,
                       QByteArray("INSERT INTO ") + tables::kPermissaoEmpresa
                               + " (USERNAME, CODIGO_EMPRESA) VALUES (?1, ?2)");
    for (const DemoCompany &company : demoCompanies()) {
        QByteArray logo;
        if (company.logo != LogoStorage::None) {
            // The logo is drawn only when stored. WithHeader wraps the same BMP bytes, and None
            // binds an empty array.
            logo = drawLogoBmp(company.design);
            if (company.logo == LogoStorage::WithHeader)
                logo = withLogoHeader(logo);
        }
        insert.bind(1, std::int64_t(company.code))
                .bind(2, QString::fromUtf8(company.razaoSocial))
                .bind(3, QString::fromUtf8(company.nomeFantasia))
                .bind(4, formatCnpj(QString::fromLatin1(company.cnpjBase)))
                .bindBlob(5, logo)
                .run();
        if (company.grantedToDemoUser) {
            // Only granted companies get a PERMISSAO_EMPRESA row for the demo user, and the
            // summary counts them.
            grant.bind(1, std::string_view(kDemoUser)).bind(2, std::int64_t(company.code)).run();
            ++m_summary.companiesOfDemoUser;
        }
        // Weight 50 pushes code 1 fifty times, so drawing one entry at random chooses companies in
        // proportion to their weights.
        for (int i = 0; i < company.orderWeight; ++i)
            m_companyCodes.push_back(company.code);
        ++m_summary.companies;
    }
}

void Generator::insertFamilies()
{
    SqlStatement insert(m_db,
                        QByteArray("INSERT INTO ") + tables::kFamilia
                                + " (CODIGO_FAMILIA, NOME) VALUES (?1, ?2)");
    for (const DemoFamily &family : demoFamilies()) {
        insert.bind(1, std::int64_t(family.code)).bind(2, QString::fromUtf8(family.name)).run();
        ++m_summary.families;
    }
}

void Generator::insertBuyers()
{
    SqlStatement insert(m_db,
                        QByteArray("INSERT INTO ") + tables::kFuncionario
                                + " (CODIGO_FUNCIONARIO, NOME, USERNAME) VALUES (?1, ?2, ?3)");
    for (const DemoBuyer &buyer : demoBuyers()) {
        insert.bind(1, std::int64_t(buyer.code)).bind(2, QString::fromUtf8(buyer.name));
        if (buyer.userName)
            insert.bind(3, std::string_view(buyer.userName));
        else
            insert.bindNull(3);
        insert.run();
        // Drawing-table entries are positions in m_userNames, not buyer codes.
        const int index = int(m_userNames.size());
        m_userNames.emplace_back(buyer.userName ? buyer.userName : "");
        // The lower-case copy is built once per buyer, so orders can point at a stable string.
        m_lowerCaseUserNames.push_back(
                QString::fromUtf8(m_userNames.back()).toLower().toStdString());
        // A weight of 0 adds no entry, so that buyer is never drawn.
        for (int i = 0; i < buyer.orderWeight; ++i)
            m_creators.push_back(index);
        ++m_summary.buyers;
    }
}

void Generator::insertSuppliers(int count)
{
    SqlStatement insert(m_db,
                        QByteArray("INSERT INTO ") + tables::kFornecedor
                                + " (CODIGO_FORNECEDOR, RAZAO_SOCIAL, NOME_FANTASIA, CGC,"
                                  " FONE) VALUES (?1, ?2, ?3, ?4, ?5)");
    // Codes run from 1 to count without gaps, which drawOrder relies on when it draws codes 1 to
    // m_supplierCount.
    for (int code = 1; code <= count; ++code) {
        const DemoSupplier supplier = drawSupplier(m_random);
        insert.bind(1, std::int64_t(code))
                .bind(2, supplier.razaoSocial)
                .bind(3, supplier.nomeFantasia)
                .bind(4, supplier.cnpj)
                .bind(5, supplier.phone)
                .run();
    }
    m_supplierCount = count;
    m_summary.suppliers = count;
}

void Generator::insertMaterials(int count)
{
    SqlStatement insert(m_db,
                        QByteArray("INSERT INTO ") + tables::kMaterial
                                + " (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA) VALUES (?1, ?2, ?3)");
    m_materials.reserve(std::size_t(count));
    for (int code = 1; code <= count; ++code) {
        DemoMaterial material = drawMaterial(m_random, code);
        insert.bind(1, std::int64_t(code)).bind(2, material.name);
        if (material.familyCode)
            insert.bind(3, std::int64_t(*material.familyCode));
        else
            insert.bindNull(3);
        insert.run();
        // Only the first material without a family and the first with a long name are kept for the
        // scenarios. Later ones of either kind, and any long-named material without a family,
        // never enter m_plainMaterials.
        if (!material.familyCode && m_noFamilyMaterial == 0)
            m_noFamilyMaterial = code;
        else if (material.longName && m_longNameMaterial == 0)
            m_longNameMaterial = code;
        else if (material.familyCode && !material.longName)
            m_plainMaterials.push_back(code);
        // Stored so that the material with code c sits at index c - 1.
        m_materials.push_back(std::move(material));
    }
    m_summary.materials = count;
}

void Generator::insertScenarioOrders()
{
    const QDate januaryFirst(m_reference.year(), 1, 1);
    // Scenario orders are issued 20 days before the reference date but never before January 1 of
    // its year. They all share the reference year and numbering starts at 1.
    const QDate issue = std::max(januaryFirst, m_reference.addDays(-20));
    for (const Scenario &scenario : scenarios()) {
        OrderRow order;
        order.company = scenario.company;
        order.supplier = scenario.supplier;
        order.issue = issue;
        order.delivery = m_reference.addDays(scenario.deliveryDayOffset);
        order.deliveryMinutes = scenario.deliveryMinutes;
        if (scenario.closed)
            order.closing = m_reference;
        order.sent = scenario.sent;
        order.creator = scenario.creator;
        order.discountBasisPoints = scenario.discountBasisPoints;
        order.additionsBasisPoints = scenario.additionsBasisPoints;
        order.freightCents = scenario.freightCents;
        for (const ScenarioItem &planned : scenario.items) {
            ItemRow item;
            // at() throws when the list holds fewer plain materials than a scenario index needs.
            item.material = planned.material == kNoFamily ? m_noFamilyMaterial
                    : planned.material == kLongName
                    ? m_longNameMaterial
                    : m_plainMaterials.at(std::size_t(planned.material));
            const DemoMaterial &material = m_materials.at(std::size_t(item.material - 1));
            item.quantity = planned.quantity;
            item.received = planned.received;
            item.approved = planned.approved;
            // Without an override, the item uses the material's list price and IPI rate unchanged.
            item.unitPrice = planned.unitPrice.value_or(material.unitPrice);
            item.ipiBasisPoints = planned.ipiBasisPoints.value_or(material.ipiBasisPoints);
            order.items.push_back(item);
        }
        insertOrder(order);
        // insertOrder has just advanced the counter, so the number minus one is the number this
        // order received.
        m_summary.scenarios.push_back({ QString::fromLatin1(scenario.key), order.issue.year(),
                                        m_nextNumber[order.issue.year()] - 1 });
    }
}

void Generator::insertDrawnOrders()
{
    if (m_options.orders > 0) {
        // In order mode the drawn orders make up the rest, so the total equals the requested count
        // exactly.
        const qint64 count = m_options.orders - qint64(scenarios().size());
        for (qint64 i = 0; i < count; ++i) {
            // progress i / count stays below 1, and a limit of 0 leaves the item count uncapped.
            OrderRow order = drawOrder(double(i) / double(count), 0);
            insertOrder(order);
        }
        return;
    }
    const qint64 total = m_options.items - scenarioItemCount();
    qint64 done = 0;
    while (done < total) {
        // The remaining item budget caps each order, so the last order is trimmed and the item
        // total matches the request exactly.
        OrderRow order = drawOrder(double(done) / double(total), total - done);
        done += qint64(order.items.size());
        insertOrder(order);
    }
}

// One drawn order. `progress` in [0, 1) places its issue date in the 180 days up to the
// reference date, so that issue dates and numbers grow together; `itemLimit` (> 0) caps its
// item count.
OrderRow Generator::drawOrder(double progress, qint64 itemLimit)
{
    OrderRow order;
    order.company = m_companyCodes[m_random.index(m_companyCodes.size())];
    // Few suppliers get most orders: the smaller of two draws favours low codes.
    order.supplier = 1
            + int(std::min(m_random.between(0, m_supplierCount - 1),
                           m_random.between(0, m_supplierCount - 1)));
    // Progress 0 issues 180 days before the reference date and 0.5 issues 90 days before. Below 1
    // the offset is at least one day back, and weekends move back to Friday.
    order.issue = previousWorkday(m_reference.addDays(-180 + qint64(progress * 180.0)));
    // A lead time of 5 to 45 days, sometimes lengthened by up to 40 more.
    qint64 lead = m_random.between(5, 45);
    if (m_random.chance(200))
        lead += m_random.between(0, 40);
    order.delivery = nextWorkday(order.issue.addDays(lead));
    if (m_random.chance(30)) // a delivery booked for a time of day
        order.deliveryMinutes = int(m_random.between(14, 35)) * 30;

    // Positive when the expected delivery lies before the reference date, counted in days.
    const qint64 overdue = order.delivery.daysTo(m_reference);
    const int roll = int(m_random.between(0, 99));
    Situation situation;
    // For a roll of 0 to 99, long overdue orders are mostly settled: 50 ClosedFull, 20 Full, 12
    // Partial, 6 ClosedPartial, 2 ClosedNothing and 10 Awaiting.
    if (overdue > 30) {
        situation = roll < 50 ? Situation::ClosedFull
                : roll < 70   ? Situation::Full
                : roll < 82   ? Situation::Partial
                : roll < 88   ? Situation::ClosedPartial
                : roll < 90   ? Situation::ClosedNothing
                              : Situation::Awaiting;
    } else if (overdue > 0) {
        // Slightly overdue orders never get ClosedPartial or ClosedNothing.
        situation = roll < 15 ? Situation::ClosedFull
                : roll < 35   ? Situation::Full
                : roll < 65   ? Situation::Partial
                              : Situation::Awaiting;
    } else {
        // Orders not yet due mostly await delivery and are never closed.
        situation = roll < 85 ? Situation::Awaiting
                : roll < 95   ? Situation::Partial
                              : Situation::Full;
    }
    if (situation == Situation::ClosedFull || situation == Situation::ClosedPartial
        || situation == Situation::ClosedNothing) {
        const QDate closing = order.delivery.addDays(m_random.between(0, 15));
        // The closing falls 0 to 15 days after delivery, kept between the issue and reference
        // dates.
        order.closing = std::clamp(closing, order.issue, m_reference);
    }
    // Orders issued in the last days may still wait to be sent to the supplier.
    order.sent = !(situation == Situation::Awaiting && order.issue.daysTo(m_reference) <= 10
                   && m_random.chance(300));

    // When this chance comes up, the order is stored without a creator.
    if (m_random.chance(50)) {
        order.creator = nullptr;
    } else {
        // A position in the buyer tables, drawn in proportion to each buyer's weight.
        const int buyer = m_creators[m_random.index(m_creators.size())];
        order.creator = m_random.chance(30) // typed in lower case by an older integration
                ? m_lowerCaseUserNames[std::size_t(buyer)].c_str()
                : m_userNames[std::size_t(buyer)].c_str();
    }
    static const int kDiscounts[] = { 100, 200, 250, 300, 500, 1000 };
    static const int kAdditions[] = { 50, 100, 200, 300 };
    if (m_random.chance(300))
        order.discountBasisPoints = m_random.pick(kDiscounts);
    if (m_random.chance(150))
        order.additionsBasisPoints = m_random.pick(kAdditions);
    if (m_random.chance(500))
        order.freightCents = m_random.between(2500, 150000);

    // fillItems needs the situation to decide receipts and the sent flag to decide approvals.
    fillItems(order, situation, itemLimit);
    return order;
}

void Generator::fillItems(OrderRow &order, Situation situation, qint64 itemLimit)
{
    // The smaller of two draws from 0 to 11 favours small orders of 1 to 12 items; a positive
    // limit can lower the count further.
    qint64 count = 1 + std::min(m_random.between(0, 11), m_random.between(0, 11));
    if (itemLimit > 0)
        count = std::min(count, itemLimit);
    const int materialCount = int(m_materials.size());
    for (qint64 i = 0; i < count; ++i) {
        ItemRow item;
        // Common materials are bought often; avoid repeating one within the order.
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Taking the smaller of two draws favours low material codes, the same way suppliers
            // are drawn.
            item.material = 1
                    + int(std::min(m_random.between(0, materialCount - 1),
                                   m_random.between(0, materialCount - 1)));
            const bool repeated =
                    std::any_of(order.items.begin(), order.items.end(), [&](const ItemRow &other) {
                        return other.material == item.material;
                    });
            // After three repeated draws the last material stays, so an order can still list one
            // material twice.
            if (!repeated)
                break;
        }
        const DemoMaterial &material = m_materials[std::size_t(item.material - 1)];
        switch (material.unit) {
        case QuantityUnit::Piece: {
            // Motors are bought one or two at a time, screws by the thousand.
            const std::int64_t reais = material.unitPrice / 10000;
            // The tier separates bulk buys of cheap pieces: for a price under R$ 5, tiers 0 to 5
            // buy 1 to 20 pieces, 6 to 8 buy 21 to 500, and 9 buys 501 to 5000.
            const int tier = int(m_random.between(0, 9));
            std::int64_t pieces;
            // Based on the whole reais of the list price: R$ 690 motors buy 1 to 4 and R$ 95
            // contactors 1 to 30.
            if (reais >= 500)
                pieces = m_random.between(1, 4);
            else if (reais >= 50)
                pieces = m_random.between(1, 30);
            else if (tier < 6 || reais >= 5)
                pieces = m_random.between(1, tier < 9 ? 20 : 200);
            else
                pieces = tier < 9 ? m_random.between(21, 500) : m_random.between(501, 5000);
            item.quantity = kMilli * pieces;
            break;
        }
        case QuantityUnit::Kilogram:
            // 0.5 to 100 kg usually, otherwise 100 to 2000 kg, in gram steps.
            item.quantity = m_random.chance(700) ? m_random.between(500, 100000)
                                                 : m_random.between(100000, 2000000);
            break;
        case QuantityUnit::Metre:
        case QuantityUnit::Litre:
            // 1.0 to 500.0 metres or litres, in tenth steps.
            item.quantity = 100 * m_random.between(10, 5000);
            break;
        }
        // Prices move a little from order to order (95 % to 110 % of the list price).
        item.unitPrice = roundDiv(material.unitPrice * m_random.between(95, 110), 100);
        // Above R$ 100 the price drops to whole centavos again, because the variation can
        // reintroduce fractions.
        if (item.unitPrice >= 100 * 10000)
            item.unitPrice -= item.unitPrice % 100;
        if (m_random.chance(2)) // a credit line: a returned or rebated item
            item.unitPrice = -item.unitPrice;
        item.ipiBasisPoints = material.ipiBasisPoints;
        // Approval is drawn with a different chance for unsent orders than for sent ones.
        item.approved = !m_random.chance(order.sent ? 20 : 500);
        // Quantities are zeroed only for Awaiting, so receiveFully and receivePartly never see a
        // zero quantity.
        if (situation == Situation::Awaiting && m_random.chance(5))
            item.quantity = 0; // the quantity was cancelled
        order.items.push_back(item);
    }

    // Receipts, in the quantity steps of each material.
    auto step = [&](const ItemRow &item) {
        return quantityStep(m_materials[std::size_t(item.material - 1)].unit);
    };
    // Receives the full quantity, sometimes plus extra steps up to a tenth of it. For 200 pieces,
    // that adds 1 to 20 more pieces.
    auto receiveFully = [&](ItemRow &item) {
        item.received = item.quantity;
        if (m_random.chance(40)) // the supplier delivered more than ordered
            item.received += step(item)
                    * m_random.between(1,
                                       std::max<std::int64_t>(1, item.quantity / step(item) / 10));
    };
    // Raises the quantity to at least two steps, then receives 1 to quantity / step - 1 steps. The
    // result is always strictly between nothing and everything: 5 pieces receive 1 to 4.
    auto receivePartly = [&](ItemRow &item) {
        const std::int64_t s = step(item);
        item.quantity = std::max(item.quantity, 2 * s);
        item.received = s * m_random.between(1, item.quantity / s - 1);
    };

    // Awaiting and ClosedNothing leave every received quantity at 0.
    switch (situation) {
    case Situation::Awaiting:
    case Situation::ClosedNothing:
        break;
    case Situation::Full:
    case Situation::ClosedFull:
        for (ItemRow &item : order.items)
            receiveFully(item);
        break;
    case Situation::Partial:
    case Situation::ClosedPartial: {
        // Something received and something still missing: partly received items, or fully
        // received items next to unreceived ones.
        bool anyReceived = false;
        bool anyMissing = false;
        for (ItemRow &item : order.items) {
            const int kind = int(m_random.between(0, 2));
            if (kind == 0) {
                receiveFully(item);
                anyReceived = true;
            } else if (kind == 1) {
                receivePartly(item);
                anyReceived = anyMissing = true;
            } else {
                anyMissing = true;
            }
        }
        // If nothing was received, the first item is partly received; if nothing is missing, the
        // last one is. Either way the order ends partly received.
        if (!anyReceived)
            receivePartly(order.items.front());
        else if (!anyMissing)
            receivePartly(order.items.back());
        break;
    }
    }
}

void Generator::insertOrder(OrderRow &order)
{
    const int year = order.issue.year();
    // The first order of a year starts its counter at 1.
    auto [position, inserted] = m_nextNumber.try_emplace(year, 1);
    const int number = position->second++;
    Q_UNUSED(inserted);

    std::int64_t withIpi = 0; // S of the header comment, in centavos
    std::int64_t sequence = 0;
    for (const ItemRow &item : order.items) {
        const std::int64_t total = itemTotalCents(item.quantity, item.unitPrice);
        // IPI is rounded per item before summing, so the order total is the sum of the rounded
        // item amounts.
        withIpi += total + roundDiv(total * item.ipiBasisPoints, 10000);
        // The integer units become decimals only here: thousandths, ten-thousandths, centavos and
        // basis points are divided at binding.
        m_itemInsert->bind(1, std::int64_t(year))
                .bind(2, std::int64_t(number))
                .bind(3, ++sequence)
                .bind(4, std::int64_t(item.material))
                .bind(5, double(item.quantity) / double(kMilli))
                .bind(6, double(item.received) / double(kMilli))
                .bind(7, double(item.unitPrice) / 10000.0)
                .bind(8, double(total) / 100.0)
                .bind(9, double(item.ipiBasisPoints) / 100.0)
                .bind(10, std::int64_t(item.approved ? 1 : 0))
                .run();
    }
    // The discount and additions both apply to the total with IPI, and freight, which may be
    // negative, is added last.
    const std::int64_t orderTotal = withIpi - roundDiv(withIpi * order.discountBasisPoints, 10000)
            + roundDiv(withIpi * order.additionsBasisPoints, 10000) + order.freightCents;

    SqlStatement &insert = *m_orderInsert;
    insert.bind(1, std::int64_t(year))
            .bind(2, std::int64_t(number))
            .bind(3, std::int64_t(order.company))
            .bind(4, std::int64_t(order.supplier))
            .bind(5, dateText(order.delivery, order.deliveryMinutes))
            .bind(6, dateText(order.issue));
    if (order.closing)
        insert.bind(7, dateText(*order.closing));
    else
        insert.bindNull(7);
    insert.bind(8, double(orderTotal) / 100.0)
            .bind(9, double(order.freightCents) / 100.0)
            .bind(10, double(order.discountBasisPoints) / 100.0)
            .bind(11, double(order.additionsBasisPoints) / 100.0)
            .bind(12, std::int64_t(order.sent ? 1 : 0));
    if (order.creator)
        insert.bind(13, std::string_view(order.creator));
    else
        insert.bindNull(13);
    insert.run();

    ++m_summary.orders;
    // sequence has counted the order's items, so the summary count grows by exactly that many.
    m_summary.items += sequence;
}

// Secondary indexes of the order tables slow the bulk insert down; they are dropped for its
// duration and built again from their own definitions afterwards.
std::vector<QByteArray> dropOrderIndexes(sqlite3 *db)
{
    // Only indexes with SQL text are found, so the indexes SQLite creates itself for keys, which
    // have none, stay in place.
    std::vector<std::pair<QString, QByteArray>> found;
    {
        SqlStatement query(db,
                           QByteArray("SELECT name, sql FROM sqlite_master WHERE type = 'index'"
                                      " AND sql IS NOT NULL AND tbl_name IN (?1, ?2)"));
        // The table constants may contain double quotes, while tbl_name in sqlite_master holds the
        // bare name.
        auto unquoted = [](const char *name) {
            return QString::fromLatin1(name).remove(QLatin1Char('"'));
        };
        query.bind(1, unquoted(tables::kOrdemCompra)).bind(2, unquoted(tables::kItemCompra));
        // All rows are collected, and the block ends the query before the first DROP INDEX runs.
        while (query.step())
            found.emplace_back(query.columnText(0), query.columnText(1).toUtf8());
    }
    std::vector<QByteArray> definitions;
    for (const auto &[name, sql] : found) {
        // Doubled double quotes keep an index name that contains quotes valid inside the quoted
        // identifier.
        QString quoted = name;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        execSql(db, ("DROP INDEX \"" + quoted.toUtf8() + '"').constData());
        // The stored CREATE INDEX text is returned, so the caller can run it again unchanged.
        definitions.push_back(sql);
    }
    return definitions;
}

QString randomPassword(int length)
{
    // 26 letters and 10 digits, matching the 36 passed to bounded.
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString password;
    for (int i = 0; i < length; ++i)
        password.append(QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(36)]));
    return password;
}

// Removes the files of a database whose creation failed.
void removeDatabaseFiles(const QString &path)
{
    QFile::remove(path);
    // Also removes the rollback journal that SQLite places next to the database under this name.
    QFile::remove(path + QStringLiteral("-journal"));
}

} // namespace

qint64 minimumDemoOrders()
{
    return qint64(scenarios().size());
}

qint64 minimumDemoItems()
{
    return scenarioItemCount();
}

DemoSummary fillDemoContent(sqlite3 *db, const DemoOptions &options)
{
    // Everything runs in one transaction, including dropping and rebuilding the indexes, so a
    // failure leaves the schema and rows as they were.
    execSql(db, "BEGIN");
    try {
        const std::vector<QByteArray> indexes = dropOrderIndexes(db);
        DemoSummary summary = Generator(db, options).run();
        // The indexes are rebuilt after the bulk insert and before COMMIT.
        for (const QByteArray &definition : indexes)
            execSql(db, definition.constData());
        execSql(db, "COMMIT");
        return summary;
    } catch (...) {
        // The result of ROLLBACK is ignored, so the original exception is the one rethrown.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

DemoSummary createDemoDatabase(const QString &path, const DemoOptions &options)
{
    const QFileInfo info(path);
    const QString databasePath = info.absoluteFilePath();
    const QString settingsPath = db::settingsPathFor(databasePath);
    // An existing database or settings file is refused, not replaced, and the folder is created
    // when missing.
    if (info.exists())
        throw DemoError(QStringLiteral("%1 exists already; give the path of a new database")
                                .arg(databasePath)
                                .toStdString());
    if (QFileInfo::exists(settingsPath))
        throw DemoError(QStringLiteral("settings file %1 exists already; create the database in "
                                       "another folder")
                                .arg(settingsPath)
                                .toStdString());
    if (!QDir().mkpath(info.absolutePath()))
        throw DemoError(QStringLiteral("cannot create the folder %1")
                                .arg(info.absolutePath())
                                .toStdString());

    // The demo user's and the role's passwords, written only into the database and its settings
    // file.
    const QString userPassword = randomPassword(20);
    const QString rolePassword = randomPassword(29);
    DemoSummary summary;
    try {
        // The database is built in a temporary file of the same folder and appears under its
        // name only when it is complete, synced, and its settings file is written.
        files::AtomicFile databaseFile(databasePath, QStringLiteral("o banco de dados"),
                                       files::AtomicFile::IfExists::Refuse);
        // SQLite gets the temporary path in the file system's encoding.
        const QString building = QFile::decodeName(databaseFile.temporaryPath().c_str());
        try {
            RawDatabase database = RawDatabase::createInEmptyFile(building);
            sqlite3 *db = database.handle();
            // Nothing needs undoing while the file is new: a failed creation deletes it.
            execSql(db, "PRAGMA journal_mode = OFF");
            // Journaling and syncing stay off while the new file is filled; a failure deletes the
            // file instead of rolling back.
            execSql(db, "PRAGMA synchronous = OFF");
            execSql(db, "PRAGMA cache_size = -65536"); // 64 MiB
            installSchema(db);
            summary = fillDemoContent(db, options);
            // The passwords are set after the content is filled, so every insert happens before
            // the accounts exist.
            setUserPassword(db, QString::fromLatin1(kDemoUser), userPassword);
            setRolePassword(db, QString::fromLatin1(kDemoRole), rolePassword);
            // Normal durability is restored before the file is handed over under its real name.
            execSql(db, "PRAGMA journal_mode = DELETE");
            execSql(db, "PRAGMA synchronous = FULL");
        } catch (...) {
            // Only the temporary file and its journal are removed, and the error propagates.
            removeDatabaseFiles(building);
            throw;
        }

        // The settings name the final path, not the temporary one, so they are valid only once the
        // commit below has succeeded.
        db::writeSettings(settingsPath,
                          { QStringLiteral("SERVER NAME=") + databasePath,
                            QStringLiteral("USER NAME=") + QString::fromLatin1(kDemoUser),
                            QStringLiteral("PASSWORD=") + userPassword,
                            QStringLiteral("RolePassword=") + rolePassword });
        try {
            // The commit is what makes the database appear under its real name.
            databaseFile.commit();
        } catch (...) {
            // Settings without their database would name a file that is not there.
            QFile::remove(settingsPath);
            throw;
        }
    } catch (const files::FileError &e) {
        // File errors become DemoError; other exceptions pass through unchanged.
        throw DemoError(e.what());
    }
    // The paths are set only after everything has succeeded.
    summary.databasePath = databasePath;
    summary.settingsPath = settingsPath;
    return summary;
}

} // namespace norva::erpdb
