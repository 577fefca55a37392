// Number display formats: FormatFloat-style patterns, the general form, the numeric edit
// control's fixed and grouped forms, and the exact decimals beneath them. Separators are
// pinned to the Brazilian ones (decimal comma, thousands full stop) unless a case says not.
#include "platform/format/NumberFormat.h"
#include "platform/format/Decimal.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

using namespace norva::format;

namespace {

// Shared settings with a decimal comma and a thousands full stop, used by every table row and most
// of the single checks.
const FormatSettings brazil = FormatSettings::withSeparators(QLatin1Char(','), QLatin1Char('.'));

struct PatternCase
{
    const char *pattern;
    double value;
    const char *expected;
};

// Parameterised fixture: each PatternCase of the instantiated table runs as its own test.
class FloatPatterns : public ::testing::TestWithParam<PatternCase>
{
};

TEST_P(FloatPatterns, PrintsExpectedText)
{
    const PatternCase &c = GetParam();
    EXPECT_EQ(formatFloat(QString::fromUtf8(c.pattern), c.value, brazil),
              QString::fromUtf8(c.expected))
            << "pattern " << c.pattern << " value " << c.value;
}

const double inf = std::numeric_limits<double>::infinity();

// Rounding comes before grouping and before the section is chosen: 999.999 becomes 1000,00 and
// only then gets its separator, giving 1.000,00, while -0.001 rounds to 0,00 and so takes the
// positive section with no minus. 1.005 is slightly below 1.005 as a double, yet prints 1,01
// because its short decimal digits are what get rounded.
INSTANTIATE_TEST_SUITE_P(
        Table, FloatPatterns,
        ::testing::Values(
                // The report's money format: grouping, two decimals, minus through the second
                // section.
                PatternCase{ "#,0.00;-#,0.00", 1234.56, "1.234,56" },
                PatternCase{ "#,0.00;-#,0.00", -1234.56, "-1.234,56" },
                PatternCase{ "#,0.00;-#,0.00", 0.0, "0,00" },
                PatternCase{ "#,0.00;-#,0.00", 0.5, "0,50" },
                PatternCase{ "#,0.00;-#,0.00", 1234567.0, "1.234.567,00" },
                PatternCase{ "#,0.00;-#,0.00", 999.999, "1.000,00" },
                PatternCase{ "#,0.00;-#,0.00", -0.001, "0,00" }, // rounds to zero: no minus sign
                PatternCase{ "#,0.00;-#,0.00", -0.005, "-0,01" },
                // Rounding half away from zero on the decimal value, not on the binary double.
                PatternCase{ "#,0.00;-#,0.00", 0.125, "0,13" },
                PatternCase{ "#,0.00;-#,0.00", 1.005, "1,01" },
                PatternCase{ "#,0.00;-#,0.00", 2.675, "2,68" },
                PatternCase{ "#,0.00;-#,0.00", -2.675, "-2,68" },
                PatternCase{ "#,0.00;-#,0.00", 0.0049999, "0,00" },
                // Unit prices: six decimals, negatives in parentheses without a sign.
                PatternCase{ "#,0.000000;(#,0.000000)", 1234.5, "1.234,500000" },
                PatternCase{ "#,0.000000;(#,0.000000)", -12.3456789, "(12,345679)" },
                PatternCase{ "#,0.000000;(#,0.000000)", -0.0000004, "0,000000" },
                PatternCase{ "#,0.000000;(#,0.000000)", 0.0000005, "0,000001" },
                PatternCase{ ",0.000000", 1234567.125, "1.234.567,125000" },
                PatternCase{ ",0.000000", -1234.5, "-1.234,500000" },
                // Literal text, plain and quoted; the minus of a one-section format comes first.
                PatternCase{ "Total:,0", 1234.0, "Total:1.234" },
                PatternCase{ "Total:,0", 0.0, "Total:0" },
                PatternCase{ "Total:,0", 1234567.0, "Total:1.234.567" },
                PatternCase{ "\"R$ \"#,0.00", 12.5, "R$ 12,50" },
                PatternCase{ "'Saldo: '0.0", -3.25, "-Saldo: 3,3" },
                PatternCase{ "0.00 \"kg\"", 7.0, "7,00 kg" },
                PatternCase{ "\"a;b\"0", 5.0, "a;b5" }, PatternCase{ "00-00", 1234.0, "12-34" },
                // Optional and forced digits.
                PatternCase{ "0.##", 5.0, "5" }, PatternCase{ "0.##", 5.1, "5,1" },
                PatternCase{ "0.0#", 5.0, "5,0" }, PatternCase{ "#.##", 0.5, ",5" },
                PatternCase{ "#", 0.0, "" }, PatternCase{ "000", 7.0, "007" },
                PatternCase{ "#,##0", 1234567.0, "1.234.567" },
                PatternCase{ "0", 1234567.0, "1234567" }, PatternCase{ "0", 2.5, "3" },
                PatternCase{ "0", -2.5, "-3" },
                // Three sections: the third one for zero, also for values that round to zero.
                PatternCase{ "0.00;(0.00);\"zero\"", 0.0, "zero" },
                PatternCase{ "0.00;(0.00);\"zero\"", -0.001, "zero" },
                PatternCase{ "0.00;(0.00);\"zero\"", -1.0, "(1,00)" },
                PatternCase{ "0.00;;\"zero\"", -1.0,
                             "-1,00" }, // empty negative section: the first one
                // The general form for an empty pattern.
                PatternCase{ "", 1234.5, "1234,5" }, PatternCase{ "", 0.1 + 0.2, "0,3" },
                PatternCase{ "", 1e20, "1E+20" }, PatternCase{ "", 0.00001, "1E-5" },
                PatternCase{ "", 0.0001, "0,0001" }, PatternCase{ "", -7.0, "-7" },
                // Huge values and non-numbers never crash nor print garbage.
                PatternCase{ "#,0.00;-#,0.00", 1e300, "1E+300" },
                PatternCase{ "#,0.00;-#,0.00", -1.5e25, "-1,5E+25" },
                PatternCase{ "#,0.00;-#,0.00", 123456789012345678.0, "123.456.789.012.345.680,00" },
                PatternCase{ "#,0.00;-#,0.00", std::numeric_limits<double>::max(),
                             "1,79769313486232E+308" },
                PatternCase{ "#,0.00;-#,0.00", std::numeric_limits<double>::denorm_min(), "0,00" },
                PatternCase{ "#,0.00;-#,0.00", inf, "INF" },
                PatternCase{ "#,0.00;-#,0.00", -inf, "-INF" },
                PatternCase{ "#,0.00;-#,0.00", std::nan(""), "NAN" }));

// The pattern's ',' and '.' are placeholders: with '.' as decimal and ',' as thousands the same
// money pattern prints -1,234,567.89, and fromLocale takes both separators from the pt_BR or C
// locale.
TEST(FloatPatterns, SeparatorsComeFromTheSettings)
{
    const FormatSettings us = FormatSettings::withSeparators(QLatin1Char('.'), QLatin1Char(','));
    EXPECT_EQ(formatFloat(QStringLiteral("#,0.00;-#,0.00"), -1234567.891, us),
              QStringLiteral("-1,234,567.89"));
    EXPECT_EQ(formatFloat(QStringLiteral("#,0.00"), 1234.5,
                          FormatSettings::fromLocale(QLocale(QStringLiteral("pt_BR")))),
              QStringLiteral("1.234,50"));
    const FormatSettings fromC = FormatSettings::fromLocale(QLocale::c());
    EXPECT_EQ(fromC.decimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(fromC.thousandsSeparator, QLatin1Char(','));
}

// formatInteger takes the int64 itself, so no digit is lost to a double on the way.
TEST(FloatPatterns, WholeNumbersKeepAllTheirDigits)
{
    // 2^53 + 1 cannot be held by a double.
    EXPECT_EQ(formatInteger(QStringLiteral("#,0"), 9007199254740993LL, brazil),
              QStringLiteral("9.007.199.254.740.993"));
    EXPECT_EQ(formatInteger(QString(), -42, brazil), QStringLiteral("-42"));
    // The int64 minimum with a two-decimal pattern prints in exponent form with 15 significant
    // digits, like a double too large for the pattern.
    EXPECT_EQ(formatInteger(QStringLiteral("#,0.00;-#,0.00"),
                            std::numeric_limits<std::int64_t>::min(), brazil),
              QStringLiteral("-9,22337203685478E+18"));
}

// One value and decimal count with its expected ungrouped (fixed) and grouped texts.
struct EditCase
{
    double value;
    int decimals;
    const char *fixed;
    const char *grouped;
};

class EditForms : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(EditForms, FixedAndGrouped)
{
    const EditCase &c = GetParam();
    EXPECT_EQ(formatFixed(c.value, c.decimals, brazil), QString::fromUtf8(c.fixed)) << c.value;
    EXPECT_EQ(formatGrouped(c.value, c.decimals, brazil), QString::fromUtf8(c.grouped)) << c.value;
}

// 123456789012345678 still prints in full digits while 1e19 switches to exponent form in both
// forms; -0.004 rounds to zero and loses its sign.
INSTANTIATE_TEST_SUITE_P(
        Table, EditForms,
        ::testing::Values(EditCase{ 0.0, 2, "0,00", "0,00" }, EditCase{ 12.3, 2, "12,30", "12,30" },
                          EditCase{ 1234567.891, 2, "1234567,89", "1.234.567,89" },
                          EditCase{ -1234.5, 2, "-1234,50", "-1.234,50" },
                          EditCase{ -0.004, 2, "0,00", "0,00" },
                          EditCase{ 0.125, 2, "0,13", "0,13" }, EditCase{ 1.0, 0, "1", "1" },
                          EditCase{ 1234.5, 0, "1235", "1.235" },
                          EditCase{ 999999.5, 0, "1000000", "1.000.000" },
                          EditCase{ 0.5, 6, "0,500000", "0,500000" },
                          // 18 significant digits at most: the 19th place and on print as zeros.
                          EditCase{ 1234567890123456.8, 4, "1234567890123456,8000",
                                    "1.234.567.890.123.456,8000" },
                          EditCase{ 123456789012345678.0, 2, "123456789012345680,00",
                                    "123.456.789.012.345.680,00" },
                          EditCase{ 1e19, 2, "1E+19", "1E+19" },
                          EditCase{ -1e300, 2, "-1E+300", "-1E+300" },
                          EditCase{ std::nan(""), 2, "NAN", "NAN" }));

// The Decimal overloads keep 18 significant digits with rounding: 1234567890123456.78|9 rounds the
// 18th digit up to .79, and padding to four places gives 7900.
TEST(EditForms, AtMostEighteenSignificantDigits)
{
    Decimal d;
    ASSERT_TRUE(Decimal::parse("1234567890123456.789", d)); // 19 significant digits
    EXPECT_EQ(formatFixed(d, 4, brazil), QStringLiteral("1234567890123456,7900"));
    EXPECT_EQ(formatGrouped(d.negated(), 2, brazil), QStringLiteral("-1.234.567.890.123.456,79"));
    ASSERT_TRUE(Decimal::parse("0.1234567890123456789", d));
    // The 19 digits after the point round to 123456789012345679, and two zeros pad out the 20
    // places.
    EXPECT_EQ(formatFixed(d, 20, brazil), QStringLiteral("0,12345678901234567900"));
}

// fromDouble gives the short decimal digits of the double, so 0.1 is "0.1"; 1e21 prints all its
// digits with no exponent, and -0.0 becomes a zero without the negative flag.
TEST(Decimal, ShortestDigitsOfDoubles)
{
    EXPECT_EQ(Decimal::fromDouble(0.1).toString(), "0.1");
    EXPECT_EQ(Decimal::fromDouble(-1234.5).toString(), "-1234.5");
    EXPECT_EQ(Decimal::fromDouble(1e21).toString(), "1000000000000000000000");
    EXPECT_EQ(Decimal::fromDouble(0.000125).toString(), "0.000125");
    EXPECT_EQ(Decimal::fromDouble(-0.0).toString(), "0");
    EXPECT_FALSE(Decimal::fromDouble(-0.0).isNegative());
    // The int64 minimum converts exactly, though its magnitude is one more than the int64 maximum.
    EXPECT_EQ(Decimal::fromInteger(std::numeric_limits<std::int64_t>::min()).toString(),
              "-9223372036854775808");
}

TEST(Decimal, RoundsHalfAwayFromZero)
{
    struct Case
    {
        const char *in;
        int places;
        const char *out;
    };
    // rounded(places) rounds half away from zero at the given place, and negative places round
    // left of the point (1250 at -2 gives 1300). A result that rounds to zero loses its sign,
    // which the check of isNegative against a leading '-' confirms.
    for (const Case &c :
         { Case{ "0.125", 2, "0.13" }, Case{ "-0.125", 2, "-0.13" }, Case{ "0.124999", 2, "0.12" },
           Case{ "9.995", 2, "10" }, Case{ "-9.995", 2, "-10" }, Case{ "0.5", 0, "1" },
           Case{ "0.05", 0, "0" }, Case{ "1250", -2, "1300" }, Case{ "0.0004", 3, "0" },
           Case{ "-0.0004", 3, "0" }, Case{ "123.456", 10, "123.456" } }) {
        Decimal d;
        ASSERT_TRUE(Decimal::parse(c.in, d)) << c.in;
        const Decimal r = d.rounded(c.places);
        EXPECT_EQ(r.toString(), c.out) << c.in << " at " << c.places;
        EXPECT_EQ(r.isNegative(), r.toString().front() == '-') << c.in;
    }
    Decimal d;
    ASSERT_TRUE(Decimal::parse("123456789.987654321", d));
    // With 12 as the second argument the result keeps 12 significant digits although 9 places were
    // asked: 123456789.987654321 becomes 123456789.988.
    EXPECT_EQ(d.rounded(9, 12).toString(), "123456789.988");
    // Four significant digits: 1234|56789 rounds up to 1235, then zeros fill the places up to
    // 123500000.
    EXPECT_EQ(d.roundedSignificant(4).toString(), "123500000");
}

TEST(Decimal, ParseRefusesWhatIsNotANumber)
{
    Decimal d = Decimal::fromInteger(7);
    // Exponents, a leading space, a lone sign or point, two points and letters are all refused,
    // and each failure leaves d as it was.
    for (const char *bad : { "", "-", ".", "1.2.3", "12a", "1e5", " 1" })
        EXPECT_FALSE(Decimal::parse(bad, d)) << bad;
    EXPECT_EQ(d.toString(), "7"); // untouched
    // Leading zeros and trailing zeros are dropped on output, so "-000.500" reads back as "-0.5".
    ASSERT_TRUE(Decimal::parse("-000.500", d));
    EXPECT_EQ(d.toString(), "-0.5");
    ASSERT_TRUE(Decimal::parse(".5", d));
    EXPECT_EQ(d.toString(), "0.5");
}

TEST(DecimalSum, AddsWithoutBinaryDrift)
{
    // Ten decimal additions of 0.1 give exactly 1, where ten double additions give
    // 0.9999999999999999.
    DecimalSum sum;
    for (int i = 0; i < 10; ++i)
        sum.add(0.1);
    ASSERT_TRUE(sum.isExact());
    EXPECT_EQ(sum.value().toString(), "1");

    // The binary sum of these is 2.6749999999999998, which would round down.
    DecimalSum money;
    money.add(1.1);
    money.add(1.575);
    // Integers can be added to the same total; adding zero leaves 2.675.
    money.add(std::int64_t{ 0 });
    EXPECT_EQ(money.value().toString(), "2.675");
    // formatFloat also accepts the Decimal total, so the exact 2.675 rounds to 2,68.
    EXPECT_EQ(formatFloat(QStringLiteral("#,0.00"), money.value(), brazil), QStringLiteral("2,68"));

    money.add(-5.0);
    EXPECT_EQ(money.value().toString(), "-2.325");
    money.reset();
    // reset brings the total back to zero.
    EXPECT_TRUE(money.value().isZero());
}

TEST(DecimalSum, FallsBackToDoubleWhenTooWide)
{
    DecimalSum sum;
    sum.add(1e-40); // more places than the exact total can carry
    EXPECT_FALSE(sum.isExact());
    // After leaving exact mode the total is still kept as a double through approximate().
    EXPECT_DOUBLE_EQ(sum.approximate(), 1e-40);

    DecimalSum big;
    // 1e37 has 38 digits and two of them, 2e37, still fit; twenty more make 22e37, a 39-digit
    // number.
    big.add(1e37);
    big.add(1e37);
    EXPECT_TRUE(big.isExact());
    for (int i = 0; i < 20; ++i)
        big.add(1e37);
    EXPECT_FALSE(big.isExact()); // past 38 digits
    EXPECT_DOUBLE_EQ(big.approximate(), 22e37);

    DecimalSum nan;
    // NaN has no exact decimal form, so the sum leaves exact mode at once.
    nan.add(std::nan(""));
    EXPECT_FALSE(nan.isExact());
}

} // namespace

// A running Qt application sets LC_NUMERIC to the user's locale, where pt_BR writes the decimal
// separator as a comma; reading a Decimal back as a double must not depend on it.
TEST(Decimal, ToDoubleIgnoresTheProcessNumericLocale)
{
    // The locale name is copied into a std::string because the pointer setlocale returns may be
    // overwritten by the next setlocale call.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // Without the pt_BR.UTF-8 locale the comma separator cannot be reproduced, so the test is
    // skipped.
    if (!std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"))
        GTEST_SKIP() << "pt_BR.UTF-8 locale not installed";
    const struct
    {
        const char *text;
        double expected;
    } cases[] = {
        { "7.5", 7.5 }, { "-12.5", -12.5 }, { "0.001", 0.001 }, { "1234567.89", 1234567.89 }
    };
    for (const auto &c : cases) {
        norva::format::Decimal d;
        ASSERT_TRUE(norva::format::Decimal::parse(c.text, d)) << c.text;
        EXPECT_DOUBLE_EQ(d.toDouble(), c.expected) << c.text;
    }
    // Restores the saved numeric locale so later tests in the process see their original
    // separator.
    std::setlocale(LC_NUMERIC, previous.c_str());
}
