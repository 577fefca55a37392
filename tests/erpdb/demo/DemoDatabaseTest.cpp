// The demo database as created on disk: determinism, every receipt situation and special case
// the report must handle, consistent amounts, logos, accounts and the settings file, and the
// refusals of create. Checked with plain SQL over the physical tables of the file.
#include "erpdb/demo/DemoDatabase.h"
#include "erpdb/demo/Cnpj.h"
#include "erpdb/demo/DemoTables.h"
#include "platform/db/SettingsFile.h"
#include "support/FileSizeLimit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <memory>
#include <optional>

using namespace norva::erpdb;

namespace {

// A read-only connection to a created file, with views that give the physical tables short
// names and classify each order as the report's statements do (counts over approved items).
class Db
{
public:
    // Opens the file read-only and adds four TEMP views; they live only in this connection, so the
    // checks never change the file itself.
    explicit Db(const QString &path)
    {
        // encodeName turns the path into the local file-system encoding; on failure the message is
        // read from the handle that sqlite3_open_v2 filled in.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY,
                            nullptr)
            != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        // The physical table names contain a dot, so they must stay in double quotes, or SQLite
        // would read the part before the dot as a schema name; the views let later queries write
        // plain oc and ic.
        exec(R"(CREATE TEMP VIEW oc AS SELECT * FROM "NORVA_MAT.ORDEM_COMPRA")");
        exec(R"(CREATE TEMP VIEW ic AS SELECT * FROM "NORVA_MAT.ITEM_COMPRA")");
        // Per order, counts over approved items only: a counts all of them, b those received in
        // full or beyond, c those received in part, d those with nothing received but a nonzero
        // quantity, and u those with nothing received at all. Each SUM adds 0/1 comparison
        // results. The inner join drops orders without items.
        exec(R"(CREATE TEMP VIEW cls AS
            SELECT o.ANO_ORDEM_COMPRA ano, o.NUMERO_ORDEM_COMPRA numero,
                   SUM(i.APROVADO = 1) a,
                   SUM(i.APROVADO = 1 AND i.QUANTIDADE <= i.QUANTIDADE_RECEBIDA) b,
                   SUM(i.APROVADO = 1 AND i.QUANTIDADE > i.QUANTIDADE_RECEBIDA
                       AND i.QUANTIDADE_RECEBIDA <> 0) c,
                   SUM(i.APROVADO = 1 AND i.QUANTIDADE_RECEBIDA = 0 AND i.QUANTIDADE <> 0) d,
                   SUM(i.APROVADO = 1 AND i.QUANTIDADE_RECEBIDA = 0) u,
                   o.DATA_BAIXA baixa
            FROM oc o JOIN ic i ON i.ANO_ORDEM_COMPRA = o.ANO_ORDEM_COMPRA
                                AND i.NUMERO_ORDEM_COMPRA = o.NUMERO_ORDEM_COMPRA
            GROUP BY o.ANO_ORDEM_COMPRA, o.NUMERO_ORDEM_COMPRA)");
        // Turns the counts into the report's three flags. Example: a zero-quantity item plus an
        // untouched item of 5 gives a=2, b=1, d=1, u=2, so parcial (b>0 and d>0) and aguardando
        // (u=a) are both true. A closing date in baixa makes integral true and clears the other
        // two.
        exec(R"(CREATE TEMP VIEW situacao AS
            SELECT ano, numero, a,
                   (b = a OR baixa IS NOT NULL) integral,
                   ((c > 0 OR (b > 0 AND d > 0)) AND baixa IS NULL) parcial,
                   (u = a AND baixa IS NULL) aguardando
            FROM cls)");
    }
    // Copying is removed so that only one object ever closes the handle.
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;
    // Closing the connection also drops the TEMP views.
    ~Db() { sqlite3_close(m_db); }

    // Runs statements that return no rows, such as the view definitions; any error becomes a
    // runtime_error carrying SQLite's message.
    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }

    // Runs `sql` and calls `row` with the statement positioned on each row.
    template<typename Row>
    void each(const std::string &sql, Row row)
    {
        sqlite3_stmt *statement = nullptr;
        // A length of -1 makes SQLite read up to the terminating zero; the error appends the SQL
        // so a failing test shows the query.
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in " + sql);
        // The statement is finalized when owner leaves scope, also when the callback or a step
        // throws.
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owner(statement, sqlite3_finalize);
        // Stepping stops at the first result that is not a row, which ends the loop on SQLITE_DONE
        // as well as on an error.
        while (sqlite3_step(statement) == SQLITE_ROW)
            row(statement);
    }

    // Returns the first column of the last row as an integer, or -1 when the query gives no rows,
    // so a missing row cannot pass as a count of zero.
    qint64 count(const std::string &sql)
    {
        qint64 value = -1;
        each(sql, [&](sqlite3_stmt *s) { value = sqlite3_column_int64(s, 0); });
        return value;
    }

    // Returns the first column of the last row as bytes; a NULL column or no row leaves the
    // QByteArray null.
    QByteArray blob(const std::string &sql)
    {
        QByteArray value;
        each(sql, [&](sqlite3_stmt *s) {
            // The NULL check keeps a null column apart from an empty blob, which the logo test
            // relies on.
            if (sqlite3_column_type(s, 0) != SQLITE_NULL)
                value = QByteArray(static_cast<const char *>(sqlite3_column_blob(s, 0)),
                                   sqlite3_column_bytes(s, 0));
        });
        return value;
    }

    // SHA-256 over every row of the content tables, in a fixed order, with each value's type.
    QByteArray digest()
    {
        // Equal content gives an equal hex digest whatever the physical order of rows in the file.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const char *table : tables::kContentTables) {
            int columns = 0;
            // Reads one row only to learn the column count; an empty table leaves columns at 0 and
            // is then selected without ORDER BY.
            each(std::string("SELECT * FROM ") + table + " LIMIT 1",
                 [&](sqlite3_stmt *s) { columns = sqlite3_column_count(s); });
            std::string order;
            // Builds "1, 2, 3" for three columns, so the next query sorts by every column in
            // position order and row order no longer depends on insertion.
            for (int i = 1; i <= columns; ++i)
                order += (i > 1 ? ", " : "") + std::to_string(i);
            // The table name goes into the hash before its rows, so an empty table still changes
            // the digest and a row moving to another table is noticed.
            hash.addData(QByteArrayView(table));
            each(std::string("SELECT * FROM ") + table + (columns ? " ORDER BY " + order : ""),
                 [&](sqlite3_stmt *s) {
                     for (int i = 0; i < sqlite3_column_count(s); ++i) {
                         // The storage type code becomes one character, '1' to '5', so an integer
                         // 5 and the text "5", whose blob bytes are both "5", hash differently.
                         const char type = char('0' + sqlite3_column_type(s, i));
                         hash.addData(QByteArrayView(&type, 1));
                         // For values that are not blobs, sqlite3_column_blob gives their text
                         // form; sqlite3_column_bytes is read after it, so the length matches
                         // those bytes.
                         const auto *bytes = static_cast<const char *>(sqlite3_column_blob(s, i));
                         hash.addData(QByteArrayView(bytes, sqlite3_column_bytes(s, i)));
                     }
                 });
        }
        return hash.result().toHex();
    }

private:
    sqlite3 *m_db = nullptr;
};

// Divides rounding half away from zero, alike on both signs; the denominator must be positive.
// Example: 7/2 gives (7+1)/2 = 4, and -7/2 gives -((7+1)/2) = -4 rather than -3.
std::int64_t roundDiv(std::int64_t numerator, std::int64_t denominator)
{
    return numerator >= 0 ? (numerator + denominator / 2) / denominator
                          : -((-numerator + denominator / 2) / denominator);
}

// Reads a column as UTF-8 text; a NULL column yields a null QString.
QString text(sqlite3_stmt *s, int column)
{
    const auto *value = reinterpret_cast<const char *>(sqlite3_column_text(s, column));
    return value ? QString::fromUtf8(value) : QString();
}

// 10 March 2026 is a Tuesday; the scenario orders are due that day and the next.
const QDate kReference(2026, 3, 10);
// Seed of the shared database; the determinism test expects kSeed + 1 to give other content.
constexpr std::uint64_t kSeed = 7;
// With 1000 orders the summary test expects more than 3000 items.
constexpr qint64 kOrders = 1000;

// One database shared by the read-only tests of this file.
class DemoDatabase : public ::testing::Test
{
protected:
    // Builds the database once for the whole suite; the objects are kept on the heap through
    // static pointers, and TearDownTestSuite frees them.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        DemoOptions options;
        options.seed = kSeed;
        options.orders = kOrders;
        options.referenceDate = kReference;
        // The summary records where both the database and the settings file were written in the
        // temporary folder.
        s_summary = new DemoSummary(createDemoDatabase(
                QDir(s_dir->path()).filePath(QStringLiteral("erp.db")), options));
    }

    static void TearDownTestSuite()
    {
        // The summary goes first, then the folder, whose destructor removes the files.
        delete s_summary;
        delete s_dir;
        s_summary = nullptr;
        s_dir = nullptr;
    }

    // Looks a scenario up by key; the reference points into s_summary and stays valid until
    // TearDownTestSuite. An unknown key throws, which fails the calling test.
    static const DemoScenarioOrder &scenario(const QString &key)
    {
        for (const DemoScenarioOrder &order : s_summary->scenarios) {
            if (order.key == key)
                return order;
        }
        throw std::runtime_error("no scenario " + key.toStdString());
    }

    static QTemporaryDir *s_dir;
    static DemoSummary *s_summary;
};

QTemporaryDir *DemoDatabase::s_dir = nullptr;
DemoSummary *DemoDatabase::s_summary = nullptr;

} // namespace

TEST_F(DemoDatabase, SummaryMatchesTheFile)
{
    Db db(s_summary->databasePath);
    EXPECT_EQ(s_summary->orders, kOrders);
    // Each table's row count in the file must equal the matching count in the summary.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM oc"), s_summary->orders);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM ic"), s_summary->items);
    EXPECT_GT(s_summary->items, 3 * kOrders); // a few items an order
    EXPECT_EQ(db.count(R"(SELECT COUNT(*) FROM "NORVA_FIS.EMPRESA")"), s_summary->companies);
    EXPECT_EQ(db.count(R"(SELECT COUNT(*) FROM "NORVA_MAT.FORNECEDOR")"), s_summary->suppliers);
    EXPECT_EQ(db.count(R"(SELECT COUNT(*) FROM "NORVA_MAT.MATERIAL")"), s_summary->materials);
    EXPECT_EQ(db.count(R"(SELECT COUNT(*) FROM "NORVA_MAT.FAMILIA")"), s_summary->families);
    EXPECT_EQ(db.count(R"(SELECT COUNT(*) FROM "NORVA_RH.FUNCIONARIO")"), s_summary->buyers);
    EXPECT_EQ(s_summary->referenceDate, kReference);
    EXPECT_EQ(s_summary->databasePath, QDir(s_dir->path()).filePath(QStringLiteral("erp.db")));
    // The settings file sits in the same folder as the database, under a fixed name.
    EXPECT_EQ(s_summary->settingsPath, QDir(s_dir->path()).filePath(QStringLiteral("norva.conf")));
}

TEST_F(DemoDatabase, SameSeedGivesSameContentAnotherSeedDiffers)
{
    const QByteArray reference = Db(s_summary->databasePath).digest();
    // Builds a fresh database in its own temporary folder and returns its digest; folder and files
    // go away when dir leaves scope.
    auto digestOf = [](std::uint64_t seed, QDate date) {
        QTemporaryDir dir;
        DemoOptions options;
        options.seed = seed;
        options.orders = kOrders;
        options.referenceDate = date;
        const DemoSummary summary =
                createDemoDatabase(QDir(dir.path()).filePath(QStringLiteral("erp.db")), options);
        return Db(summary.databasePath).digest();
    };
    // The same seed and date must reproduce the content exactly; changing only the seed or only
    // the reference date must change it.
    EXPECT_EQ(digestOf(kSeed, kReference), reference);
    EXPECT_NE(digestOf(kSeed + 1, kReference), reference);
    EXPECT_NE(digestOf(kSeed, kReference.addDays(1)), reference);
}

// Each scenario order is classified as its key says, by the report's rules.
TEST_F(DemoDatabase, ScenarioOrdersHaveTheirSituation)
{
    struct Case
    {
        const char *key;
        bool integral;
        bool parcial;
        bool aguardando;
    };
    // Expected flags from the situacao view. quantidade-zero is both integral and aguardando,
    // since a zero-quantity item counts as fully received and as untouched; item-nao-aprovado is
    // only aguardando because its unapproved item is left out of every count.
    const Case cases[] = {
        { "aguardando", false, false, true },
        { "parcial", false, true, false },
        { "parcial-integral", false, true, false },
        { "integral", true, false, false },
        { "excedente", true, false, false },
        { "baixada-sem-recebimento", true, false, false },
        { "baixada-parcial", true, false, false },
        { "quantidade-zero", true, false, true },
        { "zero-e-aguardando", false, true, true },
        { "item-nao-aprovado", false, false, true },
        { "ordem-9", false, false, true },
        { "ordem-10", false, false, true },
    };
    Db db(s_summary->databasePath);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const DemoScenarioOrder &order = scenario(QString::fromLatin1(c.key));
        int rows = 0;
        // Finds the order in the situacao view by year and number.
        db.each("SELECT integral, parcial, aguardando FROM situacao WHERE ano = "
                        + std::to_string(order.year)
                        + " AND numero = " + std::to_string(order.number),
                [&](sqlite3_stmt *s) {
                    ++rows;
                    EXPECT_EQ(sqlite3_column_int(s, 0) != 0, c.integral);
                    EXPECT_EQ(sqlite3_column_int(s, 1) != 0, c.parcial);
                    EXPECT_EQ(sqlite3_column_int(s, 2) != 0, c.aguardando);
                });
        // Exactly one row: an order without items would be missing from the view, and a duplicated
        // key would show twice.
        EXPECT_EQ(rows, 1);
    }
}

// The special cases of the scenario orders, each a condition on the order row `o` (and its
// items) that must hold for that order.
TEST_F(DemoDatabase, ScenarioOrdersHaveTheirSpecialCase)
{
    // The ISO text of kReference, to match the stored "YYYY-MM-DD hh:mm:ss" form of delivery
    // dates.
    const std::string dia = kReference.toString(Qt::ISODate).toStdString();
    // Opens an EXISTS over the order's items and leaves it unclosed; each case adds its item
    // condition and the closing parenthesis.
    const std::string itens =
            "EXISTS (SELECT 1 FROM ic i WHERE i.ANO_ORDEM_COMPRA = o.ANO_ORDEM_COMPRA"
            " AND i.NUMERO_ORDEM_COMPRA = o.NUMERO_ORDEM_COMPRA AND ";
    // Opens a nested EXISTS over the item's material; cases close it together with itens, hence
    // two parentheses. Example: itens + "1" + material + "m.CODIGO_FAMILIA IS NULL))" asks for an
    // item whose material has no family.
    const std::string material = R"( AND EXISTS (SELECT 1 FROM "NORVA_MAT.MATERIAL" m
                                     WHERE m.CODIGO_MATERIAL = i.CODIGO_MATERIAL AND )";
    struct Case
    {
        const char *key;
        std::string condition;
    };
    // Each condition is put in parentheses after the key filter, so its OR or NOT cannot reach
    // past it.
    const Case cases[] = {
        { "aguardando",
          "o.ENVIADA = 1 AND o.DESCONTO > 0 AND o.PREVISAO_ENTREGA = '" + dia + " 00:00:00'" },
        { "excedente", itens + "i.QUANTIDADE_RECEBIDA > i.QUANTIDADE)" },
        { "baixada-sem-recebimento",
          "o.DATA_BAIXA IS NOT NULL AND NOT " + itens + "i.QUANTIDADE_RECEBIDA <> 0)" },
        { "baixada-parcial",
          "o.DATA_BAIXA IS NOT NULL AND " + itens + "i.QUANTIDADE > i.QUANTIDADE_RECEBIDA)" },
        { "quantidade-zero", "NOT " + itens + "i.QUANTIDADE <> 0)" },
        { "nao-enviada", "o.ENVIADA = 0" },
        { "item-nao-aprovado", itens + "i.APROVADO = 0) AND " + itens + "i.APROVADO = 1)" },
        { "sem-comprador", "o.USUARIO_CRIACAO IS NULL" },
        { "comprador-minusculo", "o.USUARIO_CRIACAO = 'cesouza'" },
        { "hora-na-previsao", "o.PREVISAO_ENTREGA = '" + dia + " 14:30:00'" },
        { "material-sem-familia", itens + "1" + material + "m.CODIGO_FAMILIA IS NULL))" },
        { "material-nome-longo", itens + "1" + material + "LENGTH(m.NOME) >= 150))" },
        { "valor-negativo",
          "o.FRETE < 0 AND " + itens + "i.VALOR_UNITARIO < 0 AND i.VALOR_TOTAL < 0)" },
        { "empresa-sem-permissao", R"(NOT EXISTS (SELECT 1 FROM "NORVA.PERMISSAO_EMPRESA" p
                                   WHERE p.CODIGO_EMPRESA = o.CODIGO_EMPRESA))" },
        { "empresa-sem-logotipo", R"(EXISTS (SELECT 1 FROM "NORVA_FIS.EMPRESA" e
                                  WHERE e.CODIGO_EMPRESA = o.CODIGO_EMPRESA AND e.LOGOTIPO IS NULL))" },
        { "dia-seguinte",
          "o.PREVISAO_ENTREGA = '" + kReference.addDays(1).toString(Qt::ISODate).toStdString()
                  + " 00:00:00'" },
        { "quantidade-fracionaria",
          "o.DESCONTO > 0 AND o.ACRESCIMOS > 0 AND o.FRETE > 0 AND " + itens
                  + "i.QUANTIDADE <> CAST(i.QUANTIDADE AS INTEGER) AND i.PERCENTUAL_IPI <> "
                    "CAST(i.PERCENTUAL_IPI AS INTEGER))" },
    };
    Db db(s_summary->databasePath);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const DemoScenarioOrder &order = scenario(QString::fromLatin1(c.key));
        // A count of 1 shows that the order exists and meets its condition; 0 means one of the two
        // fails.
        EXPECT_EQ(db.count("SELECT COUNT(*) FROM oc o WHERE o.ANO_ORDEM_COMPRA = "
                           + std::to_string(order.year) + " AND o.NUMERO_ORDEM_COMPRA = "
                           + std::to_string(order.number) + " AND (" + c.condition + ")"),
                  1);
    }
}

TEST_F(DemoDatabase, OrderNumbersNineAndTenShareYearAndDeliveryDate)
{
    const DemoScenarioOrder &nine = scenario(QStringLiteral("ordem-9"));
    const DemoScenarioOrder &ten = scenario(QStringLiteral("ordem-10"));
    EXPECT_EQ(nine.number, 9);
    EXPECT_EQ(ten.number, 10);
    EXPECT_EQ(nine.year, ten.year);
    Db db(s_summary->databasePath);
    // The three values are joined with '/' into one string, so a single distinct value means both
    // orders share delivery date, company and supplier.
    EXPECT_EQ(db.count("SELECT COUNT(DISTINCT PREVISAO_ENTREGA || '/' || CODIGO_EMPRESA || '/' || "
                       "CODIGO_FORNECEDOR) FROM oc WHERE ANO_ORDEM_COMPRA = "
                       + std::to_string(nine.year) + " AND NUMERO_ORDEM_COMPRA IN (9, 10)"),
              1);
    // As labels "year/number" sort, 10 comes before 9.
    EXPECT_LT(QStringLiteral("%1/10").arg(ten.year), QStringLiteral("%1/9").arg(nine.year));
}

// The drawn orders (past the scenario orders) cover the situations and cases by themselves,
// so a report over any period of the demo shows a realistic mix.
TEST_F(DemoDatabase, DrawnOrdersCoverEveryCase)
{
    // Leaves out orders of the reference year numbered up to minimumDemoOrders(), the range this
    // test treats as scenario orders.
    const std::string drawn = "NOT (o.ANO_ORDEM_COMPRA = " + std::to_string(kReference.year())
            + " AND o.NUMERO_ORDEM_COMPRA <= " + std::to_string(minimumDemoOrders()) + ")";
    // s.a > 0 keeps orders with approved items, whose flags come from real counts; the string ends
    // in AND so each case appends its own condition.
    const std::string situation =
            "SELECT COUNT(*) FROM situacao s JOIN oc o ON o.ANO_ORDEM_COMPRA = s.ano"
            " AND o.NUMERO_ORDEM_COMPRA = s.numero WHERE s.a > 0 AND "
            + drawn + " AND ";
    // The item-level counterpart of situation, joined to the order so the same drawn filter
    // applies.
    const std::string item =
            "SELECT COUNT(*) FROM ic i JOIN oc o ON o.ANO_ORDEM_COMPRA = i.ANO_ORDEM_COMPRA"
            " AND o.NUMERO_ORDEM_COMPRA = i.NUMERO_ORDEM_COMPRA WHERE "
            + drawn + " AND ";
    struct Case
    {
        const char *name;
        std::string sql;
    };
    // Each case counts rows that must number above zero. "full receipt" asks for integral alone,
    // without the overlapping flags; "several companies" subtracts 3, so it passes only with four
    // or more companies; the delivery cases look past the end of the reference day and more than
    // four months before it.
    const Case cases[] = {
        { "full receipt", situation + "s.integral AND NOT s.parcial AND NOT s.aguardando" },
        { "partial receipt", situation + "s.parcial" },
        { "awaiting receipt", situation + "s.aguardando" },
        { "closed", situation + "o.DATA_BAIXA IS NOT NULL" },
        { "unsent", "SELECT COUNT(*) FROM oc o WHERE o.ENVIADA = 0 AND " + drawn },
        { "without creator",
          "SELECT COUNT(*) FROM oc o WHERE o.USUARIO_CRIACAO IS NULL AND " + drawn },
        { "creator in lower case",
          "SELECT COUNT(*) FROM oc o WHERE o.USUARIO_CRIACAO <> UPPER(o.USUARIO_CRIACAO) AND "
                  + drawn },
        { "delivery at a time of day",
          "SELECT COUNT(*) FROM oc o WHERE o.PREVISAO_ENTREGA NOT LIKE '% 00:00:00' AND " + drawn },
        { "delivery after the reference date",
          "SELECT COUNT(*) FROM oc o WHERE o.PREVISAO_ENTREGA > '"
                  + kReference.toString(Qt::ISODate).toStdString() + " 23:59:59' AND " + drawn },
        { "delivery months before it",
          "SELECT COUNT(*) FROM oc o WHERE o.PREVISAO_ENTREGA < '"
                  + kReference.addMonths(-4).toString(Qt::ISODate).toStdString() + "' AND "
                  + drawn },
        { "several companies",
          "SELECT COUNT(DISTINCT o.CODIGO_EMPRESA) - 3 FROM oc o WHERE " + drawn },
        { "over-received item", item + "i.QUANTIDADE_RECEBIDA > i.QUANTIDADE" },
        { "partly received item",
          item + "i.QUANTIDADE_RECEBIDA > 0 AND i.QUANTIDADE_RECEBIDA < i.QUANTIDADE" },
        { "unapproved item", item + "i.APROVADO = 0" },
        { "fractional quantity", item + "i.QUANTIDADE <> CAST(i.QUANTIDADE AS INTEGER)" },
        { "discount", "SELECT COUNT(*) FROM oc o WHERE o.DESCONTO > 0 AND " + drawn },
        { "additions", "SELECT COUNT(*) FROM oc o WHERE o.ACRESCIMOS > 0 AND " + drawn },
        { "freight", "SELECT COUNT(*) FROM oc o WHERE o.FRETE > 0 AND " + drawn },
    };
    Db db(s_summary->databasePath);
    for (const Case &c : cases)
        EXPECT_GT(db.count(c.sql), 0) << c.name;
}

TEST_F(DemoDatabase, AmountsAreConsistent)
{
    Db db(s_summary->databasePath);
    // Whole units: quantities in thousandths, prices in ten-thousandths, amounts in centavos.
    std::map<std::pair<qint64, qint64>, std::int64_t> withIpi;
    qint64 items = 0;
    // Items first: each line total is checked, and its amount with IPI is added to its order's sum
    // in withIpi, keyed by year and number.
    db.each("SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL,"
            " PERCENTUAL_IPI FROM ic",
            [&](sqlite3_stmt *s) {
                // Scaling to whole units lets the comparison use exact integers: quantity 2.5
                // becomes 2500 and price 1.2345 becomes 12345.
                const std::int64_t quantity = std::llround(sqlite3_column_double(s, 2) * 1000);
                const std::int64_t price = std::llround(sqlite3_column_double(s, 3) * 10000);
                const std::int64_t total = std::llround(sqlite3_column_double(s, 4) * 100);
                const std::int64_t ipi = std::llround(sqlite3_column_double(s, 5) * 100);
                // Quantity times price is in units of 10^-7, and dividing by 100000 gives
                // centavos. Example: 2500 * 12345 = 30862500, which roundDiv turns into 309, that
                // is 3.09 for 2.5 × 1.2345 = 3.08625.
                ASSERT_EQ(total, roundDiv(quantity * price, 100000))
                        << sqlite3_column_int64(s, 0) << "/" << sqlite3_column_int64(s, 1);
                // IPI percent times 100 is in hundredths of a percent, so total*ipi/10000 is the
                // tax. Example: 1000 centavos at 12.5 % gives 1000*1250/10000 = 125, adding 1125.
                withIpi[{ sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1) }] +=
                        total + roundDiv(total * ipi, 10000);
                ++items;
            });
    EXPECT_EQ(items, s_summary->items);
    qint64 orders = 0;
    db.each("SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, VALOR_TOTAL, FRETE, DESCONTO, ACRESCIMOS"
            " FROM oc",
            [&](sqlite3_stmt *s) {
                // operator[] yields 0 for an order without items, so such an order must total
                // exactly its freight.
                const std::int64_t sum =
                        withIpi[{ sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1) }];
                const std::int64_t discount = std::llround(sqlite3_column_double(s, 4) * 100);
                const std::int64_t additions = std::llround(sqlite3_column_double(s, 5) * 100);
                // Discount and additions are percentages of the sum with IPI, each rounded on its
                // own, and freight is added as is, in centavos. Example: sum 10000 with 5 %
                // discount and 2 % additions gives 10000 - 500 + 200 plus freight.
                const std::int64_t expected = sum - roundDiv(sum * discount, 10000)
                        + roundDiv(sum * additions, 10000)
                        + std::llround(sqlite3_column_double(s, 3) * 100);
                ASSERT_EQ(std::llround(sqlite3_column_double(s, 2) * 100), expected)
                        << sqlite3_column_int64(s, 0) << "/" << sqlite3_column_int64(s, 1);
                ++orders;
            });
    // Confirms the callback ran once for every order row.
    EXPECT_EQ(orders, s_summary->orders);
}

TEST_F(DemoDatabase, RecordsAreWellFormed)
{
    Db db(s_summary->databasePath);
    // Accepts "(dd) dddd-dddd" and, with the optional leading 9, "(dd) 9dddd-dddd".
    const QRegularExpression phone(QStringLiteral(R"(^\(\d\d\) 9?\d{4}-\d{4}$)"));
    int suppliers = 0;
    db.each(R"(SELECT RAZAO_SOCIAL, NOME_FANTASIA, CGC, FONE FROM "NORVA_MAT.FORNECEDOR")",
            [&](sqlite3_stmt *s) {
                ++suppliers;
                // Names are limited to 60 characters, counted as UTF-16 code units by size().
                EXPECT_LE(text(s, 0).size(), 60);
                EXPECT_LE(text(s, 1).size(), 60);
                // Every supplier's CGC column must pass the same CNPJ check as company CNPJs.
                EXPECT_TRUE(isValidCnpj(text(s, 2))) << text(s, 2).toStdString();
                EXPECT_TRUE(phone.match(text(s, 3)).hasMatch()) << text(s, 3).toStdString();
            });
    EXPECT_EQ(suppliers, s_summary->suppliers);
    db.each(R"(SELECT RAZAO_SOCIAL, CNPJ FROM "NORVA_FIS.EMPRESA")", [&](sqlite3_stmt *s) {
        EXPECT_LE(text(s, 0).size(), 60);
        EXPECT_TRUE(isValidCnpj(text(s, 1))) << text(s, 1).toStdString();
    });
    // The comparison itself yields 1 when true; an empty table would give NULL, which reads as 0
    // and fails.
    EXPECT_EQ(db.count(R"(SELECT MAX(LENGTH(NOME)) <= 250 FROM "NORVA_MAT.MATERIAL")"), 1);
    // Lookups and the family filter meet materials without family and families without
    // materials; the buyer lookup meets an employee without user name.
    EXPECT_GT(db.count(R"(SELECT COUNT(*) FROM "NORVA_MAT.MATERIAL" WHERE CODIGO_FAMILIA IS NULL)"),
              0);
    EXPECT_GT(db.count(R"(SELECT COUNT(*) FROM "NORVA_MAT.FAMILIA" f WHERE NOT EXISTS
                          (SELECT 1 FROM "NORVA_MAT.MATERIAL" m WHERE m.CODIGO_FAMILIA = f.CODIGO_FAMILIA))"),
              0);
    // Exactly one employee has no user name.
    EXPECT_EQ(db.count(R"(SELECT COUNT(*) FROM "NORVA_RH.FUNCIONARIO" WHERE USERNAME IS NULL)"), 1);
    // Every creator of an order is the user name of a buyer, in some letter case.
    EXPECT_EQ(db.count(R"(SELECT COUNT(*) FROM oc WHERE USUARIO_CRIACAO IS NOT NULL AND NOT EXISTS
                          (SELECT 1 FROM "NORVA_RH.FUNCIONARIO" f
                           WHERE f.USERNAME = UPPER(oc.USUARIO_CRIACAO)))"),
              0);
    // Oracle stores no empty text: every text column holds null or something.
    const char *const emptyTexts[] = {
        R"(SELECT COUNT(*) FROM "NORVA_FIS.EMPRESA" WHERE RAZAO_SOCIAL = '' OR NOME_FANTASIA = '' OR CNPJ = '')",
        R"(SELECT COUNT(*) FROM "NORVA_MAT.FORNECEDOR" WHERE RAZAO_SOCIAL = '' OR NOME_FANTASIA = '' OR CGC = '' OR FONE = '')",
        R"(SELECT COUNT(*) FROM "NORVA_MAT.MATERIAL" WHERE NOME = '')",
        R"(SELECT COUNT(*) FROM "NORVA_RH.FUNCIONARIO" WHERE NOME = '' OR USERNAME = '')",
        R"(SELECT COUNT(*) FROM oc WHERE USUARIO_CRIACAO = '')",
    };
    // Each query counts rows holding '' in some text column; a hit is reported with its SQL.
    for (const char *sql : emptyTexts)
        EXPECT_EQ(db.count(sql), 0) << sql;
    // Dates keep the schema's text form, and an order is never due before it was issued.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM oc WHERE PREVISAO_ENTREGA NOT GLOB "
                       "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:00'"
                       " OR DATA_EMISSAO > PREVISAO_ENTREGA OR DATA_BAIXA < DATA_EMISSAO"),
              0);
}

TEST_F(DemoDatabase, LogosInBothStorageForms)
{
    Db db(s_summary->databasePath);
    // Fetches a company's logo; null when the column is NULL or no such company exists.
    auto logo = [&](int company) {
        return db.blob(R"(SELECT LOGOTIPO FROM "NORVA_FIS.EMPRESA" WHERE CODIGO_EMPRESA = )"
                       + std::to_string(company));
    };
    // Company 1 stores the image behind an 8-byte header: two 16-bit little-endian fields, then a
    // 32-bit little-endian length equal to the bytes that follow.
    const QByteArray withHeader = logo(1);
    // ASSERT stops the test before the header reads could run past a short blob.
    ASSERT_GT(withHeader.size(), 8);
    EXPECT_EQ(qFromLittleEndian<quint16>(withHeader.constData()), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(withHeader.constData() + 2), 0x0100);
    EXPECT_EQ(qFromLittleEndian<quint32>(withHeader.constData() + 4),
              quint32(withHeader.size() - 8));
    // What follows the header must decode as BMP on its own.
    EXPECT_FALSE(QImage::fromData(withHeader.mid(8), "BMP").isNull());

    // Company 2 stores a bare BMP, starting with its "BM" signature.
    const QByteArray plain = logo(2);
    EXPECT_TRUE(plain.startsWith("BM"));
    EXPECT_FALSE(QImage::fromData(plain, "BMP").isNull());

    // Company 3 has no logo; isNull tells a NULL column apart from an empty blob.
    EXPECT_TRUE(logo(3).isNull());
}

TEST_F(DemoDatabase, DemoUserSeesSomeCompaniesButNotAll)
{
    Db db(s_summary->databasePath);
    // The demo user's permission rows must match the summary's count, which must lie strictly
    // between 1 and all companies, so the company filter both shows and hides something.
    EXPECT_EQ(
            db.count(
                    R"(SELECT COUNT(*) FROM "NORVA.PERMISSAO_EMPRESA" WHERE USERNAME = 'NORVA_DEMO')"),
            s_summary->companiesOfDemoUser);
    EXPECT_GT(s_summary->companiesOfDemoUser, 1);
    EXPECT_LT(s_summary->companiesOfDemoUser, s_summary->companies);
    EXPECT_EQ(db.count(R"(SELECT COUNT(*) FROM "NORVA.DB_USUARIO" WHERE USERNAME = 'NORVA_DEMO')"),
              1);
    EXPECT_EQ(db.count(R"(SELECT COUNT(*) FROM "NORVA.DB_ROLE" WHERE ROLE_NAME = 'NORVA_USER')"),
              1);
}

TEST_F(DemoDatabase, SettingsFileIsOwnerOnlyAndPasswordsStayOutOfTheDatabase)
{
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(s_summary->settingsPath).constData(), &status), 0);
    // Only the permission bits are compared: 0600 gives read and write to the owner and nothing to
    // group or others.
    EXPECT_EQ(status.st_mode & 0777, mode_t(0600));

    const QStringList lines = norva::db::readSettings(s_summary->settingsPath);
    // ASSERT because the next lines index lines[0] and lines[1].
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("SERVER NAME=") + s_summary->databasePath);
    EXPECT_EQ(lines[1], QStringLiteral("USER NAME=NORVA_DEMO"));
    const QString password = norva::db::settingValue(lines, QStringLiteral("PASSWORD"));
    const QString rolePassword = norva::db::settingValue(lines, QStringLiteral("RolePassword"));
    EXPECT_GE(password.size(), 16);
    // On failure the size is printed instead of the value, keeping the password out of the test
    // output.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z0-9]{29}$")).match(rolePassword).hasMatch())
            << rolePassword.size();

    QFile file(s_summary->databasePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Scans the raw file bytes, free pages included, for the plain-text passwords.
    EXPECT_FALSE(bytes.contains(password.toUtf8()));
    EXPECT_FALSE(bytes.contains(rolePassword.toUtf8()));
}

TEST(DemoDatabaseCreation, PasswordsDifferBetweenDatabases)
{
    QTemporaryDir first, second;
    DemoOptions options;
    options.orders = minimumDemoOrders();
    // Both calls use the same options, default seed included, so differing passwords show they do
    // not follow from the options.
    const DemoSummary a =
            createDemoDatabase(QDir(first.path()).filePath(QStringLiteral("a.db")), options);
    const DemoSummary b =
            createDemoDatabase(QDir(second.path()).filePath(QStringLiteral("b.db")), options);
    const QStringList linesA = norva::db::readSettings(a.settingsPath);
    const QStringList linesB = norva::db::readSettings(b.settingsPath);
    for (const char *name : { "PASSWORD", "RolePassword" }) {
        EXPECT_NE(norva::db::settingValue(linesA, QString::fromLatin1(name)),
                  norva::db::settingValue(linesB, QString::fromLatin1(name)))
                << name;
    }
}

TEST(DemoDatabaseCreation, ItemsOptionGivesExactlyThatManyItems)
{
    QTemporaryDir dir;
    // The smallest allowed count, one above it, and a larger one; each goes into its own subfolder
    // because creation refuses a folder that already holds a settings file.
    for (qint64 items : { minimumDemoItems(), minimumDemoItems() + 1, qint64(5000) }) {
        SCOPED_TRACE(items);
        DemoOptions options;
        options.items = items;
        // The items-N subfolder is not made here, so createDemoDatabase must create it.
        const QString path =
                QDir(dir.path()).filePath(QStringLiteral("items-%1/erp.db").arg(items));
        const DemoSummary summary = createDemoDatabase(path, options);
        EXPECT_EQ(summary.items, items);
        // Checked both in the summary and by counting rows in the file.
        EXPECT_EQ(Db(path).count("SELECT COUNT(*) FROM ic"), items);
    }
}

TEST(DemoDatabaseCreation, DefaultSizeIsAFewThousandItems)
{
    QTemporaryDir dir;
    const DemoSummary summary =
            createDemoDatabase(QDir(dir.path()).filePath(QStringLiteral("erp.db")), DemoOptions());
    // Without options the order count is the default and the reference date is today.
    EXPECT_EQ(summary.orders, kDefaultDemoOrders);
    EXPECT_GE(summary.items, 2000);
    EXPECT_LE(summary.items, 10000);
    EXPECT_EQ(summary.referenceDate, QDate::currentDate());
}

TEST(DemoDatabaseCreation, RefusesExistingFilesAndLeavesThemAlone)
{
    QTemporaryDir dir;
    const QString database = QDir(dir.path()).filePath(QStringLiteral("erp.db"));
    const QString settings = QDir(dir.path()).filePath(QStringLiteral("norva.conf"));
    auto writeFile = [](const QString &path, const QByteArray &content) {
        QFile file(path);
        // A fatal assertion inside the lambda leaves only the lambda, so a failed open is reported
        // without ending the test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    auto readFile = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Returns the runtime_error message, or an empty string when creation succeeds; other
    // exception types pass through.
    auto errorOf = [](const QString &path) -> std::string {
        try {
            createDemoDatabase(path, DemoOptions());
        } catch (const std::runtime_error &error) {
            return error.what();
        }
        return {};
    };

    // An existing database path: refused, untouched, and no settings file appears.
    writeFile(database, "not a database");
    std::string message = errorOf(database);
    // The message must say the file exists and name its path.
    EXPECT_NE(message.find("exists already"), std::string::npos) << message;
    EXPECT_NE(message.find(database.toStdString()), std::string::npos) << message;
    EXPECT_EQ(readFile(database), QByteArray("not a database"));
    EXPECT_FALSE(QFile::exists(settings));

    // A settings file in the folder: refused before any database file is made.
    QFile::remove(database);
    // Now only the settings file exists; the message must name it and no database may appear.
    writeFile(settings, "PASSWORD=keep\n");
    message = errorOf(database);
    EXPECT_NE(message.find(settings.toStdString()), std::string::npos) << message;
    EXPECT_FALSE(QFile::exists(database));
    EXPECT_EQ(readFile(settings), QByteArray("PASSWORD=keep\n"));
}

TEST(DemoDatabaseCreation, InvalidSizesLeaveNothingBehind)
{
    struct Case
    {
        const char *name;
        qint64 orders;
        qint64 items;
    };
    // "both sizes" gives orders and items together and is refused although each is large enough;
    // the other cases pair one bad size with 0 for the other.
    const Case cases[] = {
        { "both sizes", 100, 1000 },
        { "too few orders", minimumDemoOrders() - 1, 0 },
        { "too few items", 0, minimumDemoItems() - 1 },
        { "negative", -5, 0 },
    };
    QTemporaryDir dir;
    const QString database = QDir(dir.path()).filePath(QStringLiteral("erp.db"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DemoOptions options;
        options.orders = c.orders;
        options.items = c.items;
        EXPECT_THROW(createDemoDatabase(database, options), std::runtime_error);
        // Hidden files are listed too, so a leftover journal or temporary file fails the check;
        // the folder must be empty after each refusal.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST(DemoDatabaseCreation, AFailedWritePartWayLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString database = QDir(dir.path()).filePath(QStringLiteral("erp.db"));
    {
        // fullDisk lives only in this block, so its limit covers creation and has ended before the
        // folder is listed.
        const norva::test::FileSizeLimit fullDisk(64 * 1024);
        EXPECT_THROW(createDemoDatabase(database, DemoOptions()), std::runtime_error);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}
