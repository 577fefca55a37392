// Date and time display formats: the report's "dd/mm/yyyy" and "dd/mm/yyyy hh:nn", the rule
// that "mm" after an hour means minutes, names, literals and the separators of the settings.
#include "platform/format/DateTimeFormat.h"

#include <gtest/gtest.h>

using namespace norva::format;

namespace {

// Decimal comma and thousands full stop, with the pt_BR locale supplying day and month names;
// every table row uses these settings.
FormatSettings brazil()
{
    FormatSettings s = FormatSettings::withSeparators(QLatin1Char(','), QLatin1Char('.'));
    s.locale = QLocale(QStringLiteral("pt_BR"));
    return s;
}

struct DateCase
{
    const char *pattern;
    QDateTime value;
    const char *expected;
};

// Parameterised fixture: each DateCase of the instantiated table runs as its own test.
class DatePatterns : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(DatePatterns, PrintsExpectedText)
{
    const DateCase &c = GetParam();
    EXPECT_EQ(formatDateTime(QString::fromUtf8(c.pattern), c.value, brazil()),
              QString::fromUtf8(c.expected))
            << c.pattern;
}

// afternoon carries 45 ms so "zzz" shows its padding as "045"; midnight checks that "c" and the
// empty pattern drop a zero time; morning has one-digit day, month, hour and minute for the
// unpadded forms.
const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9, 45), Qt::UTC);
const QDateTime midnight(QDate(2023, 12, 31), QTime(0, 0), Qt::UTC);
const QDateTime morning(QDate(1999, 1, 2), QTime(9, 5, 0), Qt::UTC);

// By the table, "mm" gives the month except after an hour, "am/pm" keeps the letter case written,
// quoted text prints as is, and an invalid date-time gives empty text.
INSTANTIATE_TEST_SUITE_P(
        Table, DatePatterns,
        ::testing::Values(
                DateCase{ "dd/mm/yyyy", afternoon, "05/03/2024" },
                DateCase{ "dd/mm/yyyy hh:nn", afternoon, "05/03/2024 14:07" },
                DateCase{ "dd/mm/yyyy hh:nn", midnight, "31/12/2023 00:00" },
                DateCase{ "DD/MM/YYYY HH:NN:SS", morning, "02/01/1999 09:05:00" },
                DateCase{ "d/m/yy", morning, "2/1/99" },
                DateCase{ "hh:mm", afternoon, "14:07" }, // minutes after an hour
                DateCase{ "hh\"h\"mm", afternoon, "14h07" }, // a literal does not reset it
                DateCase{ "mm/yyyy hh:mm", afternoon, "03/2024 14:07" },
                DateCase{ "h:n:s.zzz", afternoon, "14:7:9.045" },
                DateCase{ "hh:nn am/pm", afternoon, "02:07 pm" },
                DateCase{ "h:nn AM/PM", morning, "9:05 AM" }, DateCase{ "h a/p", afternoon, "2 p" },
                DateCase{ "dddd, d 'de' mmmm", afternoon, "terça-feira, 5 de março" },
                DateCase{ "ddddd", afternoon, "05/03/2024" },
                DateCase{ "c", afternoon, "05/03/2024 14:07:09" },
                DateCase{ "c", midnight, "31/12/2023" }, DateCase{ "", midnight, "31/12/2023" },
                DateCase{ "t", afternoon, "14:07" }, DateCase{ "tt", afternoon, "14:07:09" },
                DateCase{ "\"Emissão\": dd/mm", morning, "Emissão: 02/01" },
                DateCase{ "dd/mm/yyyy", QDateTime(), "" }));

TEST(DatePatterns, SeparatorsComeFromTheSettings)
{
    FormatSettings s = brazil();
    // The slash and colon in the pattern stand for separators: they print as the settings' '-' and
    // '.'.
    s.dateSeparator = QLatin1Char('-');
    s.timeSeparator = QLatin1Char('.');
    EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), afternoon, s),
              QStringLiteral("05-03-2024 14.07"));
}

TEST(DatePatterns, SettingsFormatNamingItselfDoesNotRecurseForEver)
{
    FormatSettings s = brazil();
    // A short date format of "c" would expand "c" into itself; the test only needs formatting to
    // return with the time still at the end.
    s.shortDateFormat = QStringLiteral("c");
    const QString text = formatDateTime(QStringLiteral("c"), afternoon, s);
    EXPECT_TRUE(text.endsWith(QStringLiteral(" 14:07:09"))) << text.toStdString();
}

} // namespace
