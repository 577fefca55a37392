// Conversions of a database value between its types, as the query component did them.
#include "platform/db/Value.h"
#include "platform/db/DatabaseError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using norva::db::DatabaseError;
using norva::db::Value;
using norva::db::ValueType;

namespace {

// One text input and the date-time its conversion must give; a default-constructed QDateTime marks
// a row that must throw, since the loop branches on isValid().
struct TextDateCase
{
    const char *text;
    QDateTime expected; // invalid: the conversion fails
};

TEST(ValueTest, TextToDateTimeAcceptsOnlyTheTwoForms)
{
    // The table pairs the two accepted forms, date alone or date with seconds, with near misses.
    // These are a day that does not exist (2023 is not a leap year), hour 24, minute 60, other
    // separators, the ISO 'T', a one-digit month and empty text, and each must throw rather than
    // give a shifted or partial value.
    const TextDateCase cases[] = {
        { "2024-02-29", QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC) },
        { "2024-01-31 23:59:58", QDateTime(QDate(2024, 1, 31), QTime(23, 59, 58), Qt::UTC) },
        // Midnight of a daylight-saving change in Brazil exists: no time zone is applied.
        { "2018-11-04 00:00:00", QDateTime(QDate(2018, 11, 4), QTime(0, 0), Qt::UTC) },
        { "2023-02-29", {} },
        { "2024-13-01", {} },
        { "2024-01-31 24:00:00", {} },
        { "2024-01-31 10:60:00", {} },
        { "2024/01/31", {} },
        { "2024-01-31T10:00:00", {} },
        { "31/01/2024", {} },
        { "2024-1-31", {} },
        { "abcd-ef-gh", {} },
        { "", {} },
    };
    for (const TextDateCase &c : cases) {
        // SCOPED_TRACE tags every failure in the loop with the input text, so a failing row can be
        // found in the table.
        SCOPED_TRACE(c.text);
        const Value v = Value::text(c.text);
        if (c.expected.isValid()) {
            EXPECT_EQ(v.asDateTime(), c.expected);
            // QDateTime equality compares instants, so the spec is checked on its own: the result
            // must be labelled UTC, not merely equal to a UTC value.
            EXPECT_EQ(v.asDateTime().timeSpec(), Qt::UTC);
        } else {
            EXPECT_THROW(v.asDateTime(), DatabaseError);
        }
    }
}

TEST(ValueTest, NumbersConvertBetweenThemselvesAndFromText)
{
    // Both signs round away from zero, 2.5 to 3 and -2.5 to -3, which rules out both truncation
    // and rounding half to even.
    EXPECT_EQ(Value::real(2.5).asInteger(), 3) << "rounded, not truncated";
    EXPECT_EQ(Value::real(-2.5).asInteger(), -3);
    EXPECT_EQ(Value::integer(7).asFloat(), 7.0);
    // Spaces around numeric text are accepted, while empty text is refused further down.
    EXPECT_EQ(Value::text(" 12.5 ").asFloat(), 12.5);
    EXPECT_EQ(Value::text("12").asInteger(), 12);
    // A whole-valued real prints with no decimal point, and 0.1 prints in its short form rather
    // than its full binary expansion.
    EXPECT_EQ(Value::real(12).asText(), "12");
    EXPECT_EQ(Value::real(0.1).asText(), "0.1");
    EXPECT_EQ(Value::integer(-5).asText(), "-5");
    EXPECT_TRUE(Value::integer(1).asBoolean());
    EXPECT_FALSE(Value::real(0.0).asBoolean());
    EXPECT_THROW(Value::text("doze").asInteger(), DatabaseError);
    EXPECT_THROW(Value::text("").asFloat(), DatabaseError);
    // NaN and 1e300 have no 64-bit integer equivalent, so both must throw instead of giving an
    // undefined cast result.
    EXPECT_THROW(Value::real(std::nan("")).asInteger(), DatabaseError);
    EXPECT_THROW(Value::real(1e300).asInteger(), DatabaseError);
    EXPECT_THROW(Value::date(QDate(2024, 1, 1)).asFloat(), DatabaseError);
    EXPECT_THROW(Value::blob("x").asInteger(), DatabaseError);
    EXPECT_THROW(Value::integer(1).asDateTime(), DatabaseError);
}

TEST(ValueTest, DateTimesReadAsTextWithEveryDigit)
{
    // Years 1 and 987 check zero padding to four digits; the 999 milliseconds of the year-9999 row
    // are dropped from the text, not rounded into the next second.
    const struct
    {
        QDateTime value;
        const char *text;
    } cases[] = {
        { QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC), "2024-02-29 23:59:58" },
        { QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), "0001-01-01 00:00:00" },
        { QDateTime(QDate(987, 10, 5), QTime(7, 8, 9), Qt::UTC), "0987-10-05 07:08:09" },
        { QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC), "9999-12-31 23:59:59" },
        // Beyond four digits and before year one, as Qt writes them.
        { QDateTime(QDate(10000, 1, 2), QTime(3, 4, 5), Qt::UTC), "10000-01-02 03:04:05" },
        { QDateTime(QDate(-44, 3, 15), QTime(12, 0), Qt::UTC), "-0044-03-15 12:00:00" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Value::dateTime(c.value).asText(), QString::fromLatin1(c.text)) << c.text;
}

TEST(ValueTest, NullConvertsToEmptyOfEveryType)
{
    // A default-constructed Value is null, and every accessor gives the empty value of its type
    // instead of throwing as a mismatched non-null type does.
    const Value null;
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.type(), ValueType::Null);
    EXPECT_EQ(null.asInteger(), 0);
    EXPECT_EQ(null.asFloat(), 0.0);
    EXPECT_EQ(null.asText(), QString());
    EXPECT_FALSE(null.asDateTime().isValid());
    EXPECT_TRUE(null.asBlob().isEmpty());
    EXPECT_FALSE(null.asBoolean());
}

TEST(ValueTest, DateTimesAreNaiveWallClockValues)
{
    // The wall-clock fields 08:30 survive unchanged and come back labelled UTC, so no local offset
    // is applied in either direction.
    const QDateTime local(QDate(2024, 3, 10), QTime(8, 30), Qt::LocalTime);
    const Value v = Value::dateTime(local);
    EXPECT_EQ(v.asDateTime(), QDateTime(QDate(2024, 3, 10), QTime(8, 30), Qt::UTC));
    EXPECT_EQ(v.asText(), "2024-03-10 08:30:00");
    // A date compares equal to the date-time at midnight of that day.
    EXPECT_EQ(Value::date(QDate(2024, 3, 10)),
              Value::dateTime(QDateTime(QDate(2024, 3, 10), QTime(0, 0))));
    EXPECT_EQ(Value::blob("abc").asText(), "abc");
    // Text and blob convert through bytes; the accented word checks that the encoding is UTF-8.
    EXPECT_EQ(Value::text("Ação").asBlob(), QString("Ação").toUtf8());
}

} // namespace
