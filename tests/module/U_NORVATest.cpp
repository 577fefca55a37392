// The server query routines of U_NORVA over a small embedded database: company name and logo
// (BMP with and without the 8-byte header, broken and hostile values), user, lookups, company
// context, server clock, and the statement objects released on every path.
#include "support/ModuleTestSupport.h"

#include "module/U_NORVA.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace norva::module;
using namespace norva::module::test;
using norva::db::Database;
using norva::db::DatabaseError;
using norva::db::Value;
using norva::db::ValueType;

namespace {

const auto *const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// "Data_Base" logged on as TESTE, with no after-connect step: the session starts without a
// company context.
class U_NORVATest : public ::testing::Test
{
protected:
    // Without a Database object under this name the routines throw, as
    // RoutinesNeedTheDataBaseConnection shows, so each test here starts with it given the test
    // server's logon lines but not yet opened.
    U_NORVATest() { dataBase.setParams(erp.logonLines()); }

    // Gives the session a company context through the package procedure, with the code bound as a
    // float parameter on a query that runs over the "Data_Base" connection. EmpresaAtual and
    // LogotipoEmpresa read this context afterwards, so a test must call this before expecting a
    // company or a logo.
    void setCompany(double company)
    {
        norva::db::Query call(QStringLiteral("Data_Base"));
        call.setText(QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;"));
        call.param(QStringLiteral("empresa")).setFloat(company);
        call.execSQL();
    }

    TestErp erp;
    Database dataBase{ QStringLiteral("Data_Base") };
};

// Each pixel gets its own colour from its position, so a decode that drops, swaps or shifts rows
// cannot compare equal. For example, pixel (2, 3) is qRgb(80, 180, 200).
QImage sampleImage()
{
    QImage image(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(40 * x, 60 * y, 200));
    return image;
}

// Encodes the image as a whole BMP file in memory with Qt's writer. This is the value a logo
// column holds when it has no 8-byte header in front.
QByteArray bmp(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Builds the 8-byte prefix as two little-endian 16-bit fields followed by a little-endian 32-bit
// size. Only header(1, 0x0100, exact size of what follows) counts as matching in the logo test.
// Any other count, type or size leaves the bytes undecoded.
QByteArray header(quint16 count, quint16 type, quint32 size)
{
    QByteArray h(8, '\0');
    qToLittleEndian<quint16>(count, h.data());
    qToLittleEndian<quint16>(type, h.data() + 2);
    qToLittleEndian<quint32>(size, h.data() + 4);
    return h;
}

// A BMP header that claims an image far larger than any logo, followed by nothing.
QByteArray hostileBmp()
{
    // Keeps only the 14-byte file header and the 40-byte info header. It then overwrites the width
    // at offset 18 and the height at offset 22 with 60000 each, which is 3.6 billion pixels with
    // no pixel bytes behind them.
    QByteArray b = bmp(sampleImage()).left(54);
    qToLittleEndian<qint32>(60000, b.data() + 18);
    qToLittleEndian<qint32>(60000, b.data() + 22);
    return b;
}

// An 8-bit paletted BMP of width x height, its pixels compressed as given (0: none, 1: RLE8),
// with pixelBytes after the 256-colour palette.
QByteArray bmp8(qint32 width, qint32 height, quint32 compression, const QByteArray &pixelBytes)
{
    // 14 + 40 + 1024 gives 1078 bytes before the first pixel byte, and that value is also written
    // as the pixel offset at 10.
    QByteArray b(14 + 40 + 256 * 4, '\0');
    b[0] = 'B';
    b[1] = 'M';
    // The file size field counts the pixel bytes actually appended. A truncated variant made with
    // left() therefore still claims the full size.
    qToLittleEndian<quint32>(quint32(b.size() + pixelBytes.size()), b.data() + 2);
    qToLittleEndian<quint32>(quint32(b.size()), b.data() + 10);
    qToLittleEndian<quint32>(40, b.data() + 14);
    qToLittleEndian<qint32>(width, b.data() + 18);
    qToLittleEndian<qint32>(height, b.data() + 22);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(8, b.data() + 28);
    qToLittleEndian<quint32>(compression, b.data() + 30);
    // For 6 pixels of one byte each, a row is padded to 8 bytes, so a complete 6 x 4 image needs
    // 32 pixel bytes. With 24 bytes it lacks its last row.
    qToLittleEndian<quint32>(quint32(pixelBytes.size()), b.data() + 34);
    // The palette is grey: entry i is (i, i, i). Pixel byte 0x10 therefore decodes to qRgb(0x10,
    // 0x10, 0x10), as checked at 718.
    for (int i = 0; i < 256; ++i)
        b[54 + 4 * i] = b[54 + 4 * i + 1] = b[54 + 4 * i + 2] = char(i);
    return b + pixelBytes;
}

TEST_F(U_NORVATest, NomeEmpresaInCapitals)
{
    const std::vector<std::pair<double, QString>> cases{
        { 1, QStringLiteral("EMPRESA UM") },
        { 2, QStringLiteral("AÇÃO ÓTICA LTDA") },
        { 3, QStringLiteral("EMPRESA TRÊS") },
        { 99, QString() },
    };
    for (const auto &[code, expected] : cases)
        EXPECT_EQ(NomeEmpresa(code), expected) << code;
    // A count of zero after the calls means each statement object the routine made was released
    // again.
    EXPECT_EQ(dataBase.dataSetCount(), 0);
}

// A code of 0 or less answers "<Todas>" without opening the connection, which stays Closed. Code 1
// then tries the unreachable file and throws.
TEST_F(U_NORVATest, NomeEmpresaOfZeroOrLessRunsNoStatement)
{
    // With the database unreachable, any statement would fail.
    dataBase.setParams(QStringList{ QStringLiteral("SERVER NAME=/nonexistent/erp.db") });
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-3), QStringLiteral("<Todas>"));
    EXPECT_EQ(dataBase.state(), Database::State::Closed);
    EXPECT_THROW(NomeEmpresa(1), DatabaseError);
}

TEST_F(U_NORVATest, LogotipoEmpresaSkipsOnlyAMatchingHeader)
{
    const QImage image = sampleImage();
    const QByteArray plain = bmp(image);
    struct Case
    {
        const char *label;
        QByteArray value; // null: NULL in the column
        bool decoded;
    };
    const std::vector<Case> cases{
        { "plain BMP", plain, true },
        { "matching header", header(1, 0x0100, quint32(plain.size())) + plain, true },
        { "header with a wrong size", header(1, 0x0100, quint32(plain.size() + 1)) + plain, false },
        { "header with a wrong count", header(2, 0x0100, quint32(plain.size())) + plain, false },
        { "header with a wrong type", header(1, 0x0200, quint32(plain.size())) + plain, false },
        { "header alone", header(1, 0x0100, 0), false },
        { "shorter than a header", QByteArrayLiteral("BM\x01"), false },
        { "garbage", QByteArray(300, '\x5a'), false },
        { "truncated BMP", plain.left(40), false },
        { "truncated behind a header", header(1, 0x0100, 40) + plain.left(40), false },
        { "hostile dimensions", hostileBmp(), false },
        // Qt decodes these from memory it never wrote: the logo changed from run to run.
        { "8-bit BMP cut to 78 bytes", bmp8(6, 4, 0, QByteArray(4 * 8, '\x10')).left(78), false },
        { "8-bit BMP without its last row", bmp8(6, 4, 0, QByteArray(3 * 8, '\x10')), false },
        { "RLE-compressed 8-bit BMP", bmp8(6, 4, 1, QByteArrayLiteral("\x02\x10\x00\x01")), false },
        { "pixels cut short", plain.left(plain.size() - 4), false },
        { "no logo", QByteArray(), false },
    };
    // LogotipoEmpresa reads the logo of the session's current company, so the context must be
    // company 1, whose logo setLogo replaces in each case.
    setCompany(1);
    // A whole 8-bit paletted BMP is a logo like any other.
    erp.setLogo(1, bmp8(6, 4, 0, QByteArray(4 * 8, '\x10')));
    const std::optional<QImage> paletted = LogotipoEmpresa();
    ASSERT_TRUE(paletted.has_value());
    EXPECT_EQ(paletted->size(), QSize(6, 4));
    EXPECT_EQ(paletted->pixel(0, 0), qRgb(0x10, 0x10, 0x10));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        erp.setLogo(1, c.value);
        const std::optional<QImage> logo = LogotipoEmpresa();
        // ASSERT rather than EXPECT, so that a case decoded by mistake stops here before comparing
        // pixels of an image that should not exist.
        ASSERT_EQ(logo.has_value(), c.decoded);
        if (c.decoded) {
            // The decoded format need not be RGB32, so it is converted before the pixel-by-pixel
            // comparison.
            EXPECT_EQ(logo->convertToFormat(QImage::Format_RGB32), image);
        }
        EXPECT_EQ(dataBase.dataSetCount(), 0);
    }
}

TEST_F(U_NORVATest, LogotipoEmpresaWithoutCompanyOrDatabaseIsNone)
{
    // The logo is stored for company 1, but the session first has no context and then context 99.
    // Both must give no image although a valid BMP is on file.
    erp.setLogo(1, bmp(sampleImage()));
    // No company context.
    EXPECT_FALSE(LogotipoEmpresa().has_value());
    setCompany(99);
    EXPECT_FALSE(LogotipoEmpresa().has_value());
    // A failing statement is no failure of the routine.
    erp.exec("DROP TABLE \"NORVA_FIS.EMPRESA\"");
    setCompany(1);
    EXPECT_FALSE(LogotipoEmpresa().has_value());
    EXPECT_EQ(dataBase.dataSetCount(), 0);
}

TEST_F(U_NORVATest, UsuarioAtualIsTheSessionsUser)
{
    EXPECT_EQ(UsuarioAtual(), kUser);
}

TEST_F(U_NORVATest, BuscaValorReturnsTheFirstColumnWithItsType)
{
    // The key is a real, 10.0, yet it finds the supplier row, and the text column comes back as a
    // text Value.
    const Value supplier =
            BuscaValor(QStringLiteral("NORVA_MAT.Fornecedor"), QStringLiteral("razao_social"),
                       QStringLiteral("codigo_fornecedor"), Value::real(10));
    EXPECT_EQ(supplier, Value::text(QStringLiteral("Fornecedor Dez")));

    const Value family =
            BuscaValor(QStringLiteral("NORVA_MAT.MATERIAL"), QStringLiteral("codigo_familia"),
                       QStringLiteral("codigo_material"), Value::real(1000));
    ASSERT_FALSE(family.isNull());
    // A numeric column is not turned into text. The family code 100 comes back with a numeric
    // type.
    EXPECT_NE(family.type(), ValueType::Text);
    EXPECT_EQ(family.asInteger(), 100);

    EXPECT_EQ(BuscaValor(QStringLiteral("NORVA_RH.FUNCIONARIO"), QStringLiteral("nome"),
                         QStringLiteral("UPPER(username)"),
                         Value::text(QStringLiteral("COMPRADOR"))),
              Value::text(QStringLiteral("Comprador Um")));
    EXPECT_EQ(dataBase.dataSetCount(), 0);
}

TEST_F(U_NORVATest, BuscaValorWithoutARowIsNull)
{
    const QString table = QStringLiteral("NORVA_MAT.FAMILIA");
    EXPECT_TRUE(BuscaValor(table, QStringLiteral("nome"), QStringLiteral("codigo_familia"),
                           Value::real(999))
                        .isNull());
    // The key is a bound value, never part of the statement.
    EXPECT_TRUE(BuscaValor(QStringLiteral("NORVA_RH.FUNCIONARIO"), QStringLiteral("nome"),
                           QStringLiteral("UPPER(username)"),
                           Value::text(QStringLiteral("X' OR '1'='1")))
                        .isNull());
    // An empty Value as key matches no row and gives a null result rather than an error.
    EXPECT_TRUE(BuscaValor(table, QStringLiteral("nome"), QStringLiteral("codigo_familia"), Value())
                        .isNull());
}

TEST_F(U_NORVATest, BuscaValorAddsTheExtraCondition)
{
    const QString table = QStringLiteral("NORVA_MAT.MATERIAL");
    // The extra condition is added to the key's match. The same material is found under family 100
    // and not found under family 200.
    EXPECT_EQ(BuscaValor(table, QStringLiteral("nome"), QStringLiteral("codigo_material"),
                         Value::real(1000), QStringLiteral("codigo_familia = 100")),
              Value::text(QStringLiteral("Parafuso")));
    EXPECT_TRUE(BuscaValor(table, QStringLiteral("nome"), QStringLiteral("codigo_material"),
                           Value::real(1000), QStringLiteral("codigo_familia = 200"))
                        .isNull());
}

TEST_F(U_NORVATest, EmpresaAtualFollowsTheCompanyContext)
{
    // Before setCompany the context is 0, which NomeEmpresa shows as "<Todas>".
    EXPECT_EQ(EmpresaAtual(), 0);
    EXPECT_EQ(NomeEmpresa(EmpresaAtual()), QStringLiteral("<Todas>"));
    setCompany(2);
    EXPECT_EQ(EmpresaAtual(), 2);
    EXPECT_EQ(dataBase.dataSetCount(), 0);
}

TEST_F(U_NORVATest, DataHoraServidorIsTheServerClockToTheSecond)
{
    // Value::naive makes the local readings comparable with the server value. The two-second
    // margin on either side allows for truncation to the second and for the time the call takes.
    const QDateTime before = Value::naive(QDateTime::currentDateTime()).addSecs(-2);
    const QDateTime server = DataHoraServidor();
    const QDateTime after = Value::naive(QDateTime::currentDateTime()).addSecs(2);
    ASSERT_TRUE(server.isValid());
    EXPECT_EQ(server.time().msec(), 0);
    EXPECT_EQ(server.timeSpec(), Qt::UTC);
    EXPECT_LE(before, server);
    EXPECT_LE(server, after);
}

TEST_F(U_NORVATest, PermissaoAcessoGrantsEverything)
{
    // Any action on any form, even empty names, is allowed.
    EXPECT_TRUE(PermissaoAcesso(QStringLiteral("print"),
                                QStringLiteral("F_RelOrdensCompraPrevisaoEntrega")));
    EXPECT_TRUE(PermissaoAcesso(QString(), QString()));
}

TEST_F(U_NORVATest, FailingStatementsPropagateAndReleaseTheirStatement)
{
    erp.exec("DROP TABLE \"NORVA_FIS.EMPRESA\"");
    erp.exec("DROP TABLE \"NORVA_MAT.FAMILIA\"");
    // A statement that fails on a dropped table reaches the caller as DatabaseError, unlike
    // LogotipoEmpresa, which swallows it. Its statement is still released, as the count at 833
    // shows.
    EXPECT_THROW(NomeEmpresa(1), DatabaseError);
    EXPECT_THROW(BuscaValor(QStringLiteral("NORVA_MAT.FAMILIA"), QStringLiteral("nome"),
                            QStringLiteral("codigo_familia"), Value::real(100)),
                 DatabaseError);
    EXPECT_EQ(dataBase.dataSetCount(), 0);
}

TEST(U_NORVAWithoutConnectionTest, RoutinesNeedTheDataBaseConnection)
{
    // Without the "Data_Base" object these three throw, while LogotipoEmpresa answers no image
    // instead.
    EXPECT_THROW(UsuarioAtual(), DatabaseError);
    EXPECT_THROW(EmpresaAtual(), DatabaseError);
    EXPECT_THROW(DataHoraServidor(), DatabaseError);
    EXPECT_FALSE(LogotipoEmpresa().has_value());
}

} // namespace
