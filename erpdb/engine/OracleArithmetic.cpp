// NORVA_CALC, ROUND, TRUNC, MOD, NORVA_SUM and NORVA_AVG: Oracle's arithmetic on numbers and
// dates, exact in decimal.
#include "OracleArithmetic.h"

#include "OracleErrors.h"
#include "OracleNumber.h"
#include "SqliteSupport.h"
#include "platform/db/DatabaseError.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include <sqlite3.h>

namespace norva::erpdb {

namespace {

using db::DatabaseError;

// Dates are held as whole seconds counted from the epoch, so day arithmetic multiplies or divides
// by this constant. Adding half of it is how a date rounds to the nearest day.
constexpr std::int64_t SecondsPerDay = 86400;

// ---------------------------------------------------------------------------------------------
// Dates: the text 'YYYY-MM-DD HH:MM:SS' that DATE columns hold, as seconds from 1970-01-01.

// Days from 1970-01-01 to the civil date y-m-d (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // The calendar is shifted so that each year starts in March, which puts the leap day at the
    // end of the year. January and February therefore count as months of the previous year.
    y -= m <= 2;
    // The division rounds down for negative years too, so each era is a whole 400-year cycle of
    // 146097 days.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Worked example for the epoch date: y becomes 1969, so era is 4, yoe is 369, doy is 306 and
    // doe is 135080. That gives 4*146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// This is the inverse of daysFromCivil. It rebuilds the March-based year, the day of that year and
// the month, then maps them back to January-based numbering.
void civilFromDays(std::int64_t z, std::int64_t *y, unsigned *m, unsigned *d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<std::int64_t>(yoe) + era * 400 + (*m <= 2);
}

// Returns -1 unless both characters are ASCII digits, so callers can reject a malformed field with
// a single range check.
int twoDigits(const char *p)
{
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9')
        return -1;
    return (p[0] - '0') * 10 + (p[1] - '0');
}

// Seconds of a stored date-time, or false when text has not exactly that shape.
bool parseStoredDate(const char *text, int size, std::int64_t *seconds)
{
    // The length and separator checks come first, because the digit reads below index up to
    // text[18] and rely on exactly 19 bytes.
    if (size != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':'
        || text[16] != ':')
        return false;
    const int hi = twoDigits(text);
    const int lo = twoDigits(text + 2);
    const int month = twoDigits(text + 5);
    const int day = twoDigits(text + 8);
    const int h = twoDigits(text + 11);
    const int mi = twoDigits(text + 14);
    const int s = twoDigits(text + 17);
    if (hi < 0 || lo < 0 || month < 1 || month > 12 || day < 1 || h < 0 || h > 23 || mi < 0
        || mi > 59 || s < 0 || s > 59)
        return false;
    // The year is read as two two-digit halves, so it ranges from 0 to 9999. Year 0 parses here,
    // but storedDateText refuses to write it.
    const int year = hi * 100 + lo;
    static const int monthDays[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month length is checked against the Gregorian leap rule, so day 30 of month 2 is taken
    // as plain text, not a date.
    if (day > monthDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return false;
    *seconds = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))
                    * SecondsPerDay
            + h * 3600 + mi * 60 + s;
    return true;
}

std::string storedDateText(std::int64_t seconds)
{
    // C++ division truncates toward zero. For negative seconds the remainder is moved into [0,
    // 86400) and a day is borrowed. For example, -1 becomes day -1 at 86399 seconds, which is
    // 23:59:59 of the day before the epoch.
    std::int64_t days = seconds / SecondsPerDay;
    std::int64_t rest = seconds % SecondsPerDay;
    if (rest < 0) {
        rest += SecondsPerDay;
        --days;
    }
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(days, &y, &m, &d);
    // Any result outside years 1 to 9999 raises this error. Such a date could not be written back
    // in the four-digit stored form.
    if (y < 1 || y > 9999)
        throw DatabaseError(QStringLiteral(
                "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(y), m, d,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                  static_cast<int>(rest % 60));
    return buffer;
}

// ---------------------------------------------------------------------------------------------
// Operands.

struct Operand
{
    // Null propagates through every operation. Text is only a candidate number until numberOf
    // converts it.
    enum class Kind { Null, Number, Date, Text };
    Kind kind = Kind::Null;
    OracleNumber number;
    std::int64_t seconds = 0;
    // Kind::Text: the argument's own text (valid for the call), kept for TRUNC(date, format);
    // converted when used as a number.
    std::string_view text;

    // These factories keep the other fields at their defaults, so only the field that matches kind
    // carries meaning.
    static Operand ofNumber(const OracleNumber &n)
    {
        Operand o;
        o.kind = Kind::Number;
        o.number = n;
        return o;
    }
    static Operand ofDate(std::int64_t s)
    {
        Operand o;
        o.kind = Kind::Date;
        o.seconds = s;
        return o;
    }
    bool isNull() const { return kind == Kind::Null; }
};

[[noreturn]] void throwInconsistent(const char *expected, const char *got)
{
    throw DatabaseError(QStringLiteral("ORA-00932: inconsistent datatypes: expected %1 got %2")
                                .arg(QLatin1String(expected), QLatin1String(got)));
}

// Converts a SQLite argument into an operand. Text in the exact stored date form becomes a Date,
// and other text stays Text. Blobs raise ORA-00932.
Operand operandOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return Operand::ofNumber(OracleNumber::fromInt64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        // NaN and infinities have no decimal form, so they are rejected as an overflow instead of
        // being converted.
        if (!std::isfinite(d))
            throw DatabaseError(QStringLiteral("ORA-01426: numeric overflow"));
        return Operand::ofNumber(OracleNumber::fromDouble(d));
    }
    case SQLITE_TEXT: {
        const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(v));
        const int size = sqlite3_value_bytes(v);
        std::int64_t seconds = 0;
        if (parseStoredDate(data, size, &seconds))
            return Operand::ofDate(seconds);
        Operand o;
        o.kind = Operand::Kind::Text;
        o.text = std::string_view(data, static_cast<size_t>(size));
        return o;
    }
    default:
        throwInconsistent("NUMBER", "BINARY");
    }
}

// The number an operand stands for in arithmetic: text converts as TO_NUMBER does.
const OracleNumber &numberOf(Operand &o)
{
    // The conversion is written back into the operand, so later uses of the same operand do not
    // parse again. This is why the operand is taken by non-const reference.
    if (o.kind == Operand::Kind::Text) {
        const std::optional<OracleNumber> n = OracleNumber::parse(o.text);
        if (!n)
            throw DatabaseError(oracle::invalidNumber());
        o.kind = Operand::Kind::Number;
        o.number = *n;
    }
    if (o.kind == Operand::Kind::Date)
        throwInconsistent("NUMBER", "DATE");
    return o.number;
}

// A number of days as seconds, rounded to the second (DATE holds whole seconds).
std::int64_t daysToSeconds(const OracleNumber &days)
{
    // The product is exact in decimal before it is rounded. For example, 0.5 days becomes 43200
    // seconds, and 1/3 day rounds to 28800.
    const std::optional<std::int64_t> s =
            (days * OracleNumber::fromInt64(SecondsPerDay)).rounded(0).toInt64();
    // The bound of roughly 400000 years keeps any later addition to a stored date's seconds far
    // from int64 overflow. Out-of-range years are still caught when the result is written.
    if (!s || *s > 400000LL * 366 * SecondsPerDay || *s < -400000LL * 366 * SecondsPerDay)
        throw DatabaseError(QStringLiteral(
                "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
    return *s;
}

// The places argument of ROUND or TRUNC: Oracle cuts it to a whole number.
int placesOf(Operand &o)
{
    const std::optional<std::int64_t> p = numberOf(o).truncated(0).toInt64();
    if (!p)
        return 0;
    // The result is clamped to [-200, 200], so a huge places argument cannot push OracleNumber
    // into extreme scales.
    return static_cast<int>(std::max<std::int64_t>(-200, std::min<std::int64_t>(200, *p)));
}

// TRUNC of a date to the unit of an Oracle format ('DD' by default).
std::int64_t truncateDate(std::int64_t seconds, std::string_view format)
{
    // This is floor division, so a time before the epoch truncates to the start of its own day,
    // not the following one.
    std::int64_t days = seconds / SecondsPerDay;
    if (seconds % SecondsPerDay < 0)
        --days;
    QString unit = QString::fromUtf8(format.data(), static_cast<qsizetype>(format.size()))
                           .trimmed()
                           .toUpper();
    // An empty format, as used by ROUND, means truncate to the day. The format is trimmed and
    // upper-cased, so ' mm ' works like 'MM'.
    if (unit.isEmpty() || unit == QLatin1String("DD") || unit == QLatin1String("DDD")
        || unit == QLatin1String("J"))
        return days * SecondsPerDay;
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(days, &y, &m, &d);
    if (unit == QLatin1String("MM") || unit == QLatin1String("MON")
        || unit == QLatin1String("MONTH"))
        return daysFromCivil(y, m, 1) * SecondsPerDay;
    if (unit == QLatin1String("YYYY") || unit == QLatin1String("YEAR")
        || unit == QLatin1String("YY") || unit == QLatin1String("Y"))
        return daysFromCivil(y, 1, 1) * SecondsPerDay;
    // Any format unit not listed above is rejected with this error.
    throw DatabaseError(QStringLiteral("ORA-01898: too many precision specifiers"));
}

// ---------------------------------------------------------------------------------------------
// The operations.

Operand add(Operand &a, Operand &b)
{
    if (a.isNull() || b.isNull())
        return {};
    // The checks follow Oracle's rules. Date + date is an error, date + number moves the date by
    // days, and the number may be on either side.
    if (a.kind == Operand::Kind::Date && b.kind == Operand::Kind::Date)
        throw DatabaseError(QStringLiteral("ORA-00975: date + date not allowed"));
    if (a.kind == Operand::Kind::Date)
        return Operand::ofDate(a.seconds + daysToSeconds(numberOf(b)));
    if (b.kind == Operand::Kind::Date)
        return Operand::ofDate(b.seconds + daysToSeconds(numberOf(a)));
    return Operand::ofNumber(numberOf(a) + numberOf(b));
}

Operand subtract(Operand &a, Operand &b)
{
    if (a.isNull() || b.isNull())
        return {};
    // Date - date gives days as an exact decimal. For example, 129600 seconds apart gives
    // 129600/86400 = 1.5.
    if (a.kind == Operand::Kind::Date && b.kind == Operand::Kind::Date)
        return Operand::ofNumber(
                OracleNumber::divide(OracleNumber::fromInt64(a.seconds - b.seconds),
                                     OracleNumber::fromInt64(SecondsPerDay)));
    if (a.kind == Operand::Kind::Date)
        return Operand::ofDate(a.seconds - daysToSeconds(numberOf(b)));
    // Number - date has no meaning in Oracle and raises inconsistent datatypes.
    if (b.kind == Operand::Kind::Date)
        throwInconsistent("NUMBER", "DATE");
    return Operand::ofNumber(numberOf(a) - numberOf(b));
}

// Dispatches on the value's kind. A date uses a format text as its second argument, and a number
// uses a count of decimal places.
Operand roundOrTruncate(Operand &value, Operand *places, bool truncate)
{
    if (value.isNull() || (places && places->isNull()))
        return {};
    if (value.kind == Operand::Kind::Date) {
        std::string_view format;
        if (places)
            format = places->kind == Operand::Kind::Text ? places->text : std::string_view("?");
        if (truncate)
            return Operand::ofDate(truncateDate(value.seconds, format));
        if (!format.empty() && format != "DD")
            throw DatabaseError(QStringLiteral("ORA-01898: too many precision specifiers"));
        // Rounding to the day adds half a day and then truncates. So 12:00:00 rounds up to the
        // next day, and 11:59:59 rounds down.
        return Operand::ofDate(truncateDate(value.seconds + SecondsPerDay / 2, {}));
    }
    const int p = places ? placesOf(*places) : 0;
    const OracleNumber &n = numberOf(value);
    // With no places argument, p is 0, so ROUND(2.5) yields 3 and TRUNC(-2.7) yields -2, in
    // whatever way OracleNumber rounds at scale 0.
    return Operand::ofNumber(truncate ? n.truncated(p) : n.rounded(p));
}

// The result as text, as a concatenation writes it: every digit of a number.
void resultOperand(sqlite3_context *ctx, Operand &o);

// Numbers and numeric text are written as full decimal text instead of an int64 or double. This
// keeps digits that resultNumber could lose. Dates and nulls take the ordinary path.
void resultOperandText(sqlite3_context *ctx, Operand &o)
{
    if (o.kind == Operand::Kind::Number || o.kind == Operand::Kind::Text) {
        resultText(ctx, numberOf(o).toOracleText());
        return;
    }
    resultOperand(ctx, o);
}

void resultOperand(sqlite3_context *ctx, Operand &o)
{
    switch (o.kind) {
    case Operand::Kind::Null:
        sqlite3_result_null(ctx);
        return;
    case Operand::Kind::Date: {
        // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because text is
        // destroyed on return.
        const std::string text = storedDateText(o.seconds);
        sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case Operand::Kind::Text:
    case Operand::Kind::Number:
        resultNumber(ctx, numberOf(o));
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// NORVA_CALC: the program is compiled once per statement and kept as SQLite's auxiliary data
// of the constant first argument.

struct Step
{
    // One step of a postfix program. Operand and Literal push a value, Negate and Round or
    // Truncate with arity 1 replace the top, and the others pop one value and combine it into the
    // new top.
    enum class Op {
        Operand,
        Literal,
        Add,
        Subtract,
        Multiply,
        Divide,
        Negate,
        Round,
        Truncate,
        Mod
    };
    Op op = Op::Literal;
    // Tells how many stack entries a ROUND or TRUNC step consumes. It is 2 when a places or format
    // argument sits on top of the value.
    int arity = 0; // ROUND/TRUNC: 1 or 2
    // Always at least 1, because argv[0] holds the program text itself.
    int operand = 0; // Op::Operand: index into argv
    OracleNumber literal;
};

struct Program
{
    std::vector<Step> steps;
    // The deepest stack reached during compilation. run sizes its Stack from it, so pushes never
    // need a bounds check.
    size_t maxStack = 0;
};

// Parses space-separated postfix words such as "$1 $2 + 2 R2". That example pushes argv[1] and
// argv[2], adds them, pushes 2 and rounds to two places.
Program compile(std::string_view text, int argc)
{
    Program program;
    size_t depth = 0;
    // Pops n entries from the simulated depth. The caller then pushes the step's single result, so
    // the depth tracks exactly what run will hold.
    auto need = [&](size_t n) {
        if (depth < n)
            throw DatabaseError(oracle::missingExpression());
        depth -= n;
    };
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(pos, end - pos);
        pos = end + 1;
        // Repeated spaces produce empty words, which are skipped.
        if (word.empty())
            continue;
        Step step;
        if (word[0] == '$') {
            step.op = Step::Op::Operand;
            // atoi returns 0 for a non-numeric index such as "$x", and that is then rejected by
            // the range check.
            step.operand = std::atoi(std::string(word.substr(1)).c_str());
            if (step.operand < 1 || step.operand >= argc)
                throw DatabaseError(oracle::missingExpression());
        } else if (word == "+" || word == "-" || word == "*" || word == "/" || word == "M") {
            need(2);
            step.op = word == "+" ? Step::Op::Add
                    : word == "-" ? Step::Op::Subtract
                    : word == "*" ? Step::Op::Multiply
                    : word == "/" ? Step::Op::Divide
                                  : Step::Op::Mod;
        } else if (word == "~") {
            need(1);
            step.op = Step::Op::Negate;
        } else if (word == "R1" || word == "R2" || word == "T1" || word == "T2") {
            // The arity is taken from the word's second character, '1' or '2'.
            step.arity = word[1] - '0';
            need(static_cast<size_t>(step.arity));
            step.op = word[0] == 'R' ? Step::Op::Round : Step::Op::Truncate;
        } else {
            // Any other word must be a number literal. It is parsed once here instead of on every
            // row.
            const std::optional<OracleNumber> n = OracleNumber::parse(word);
            if (!n)
                throw DatabaseError(oracle::invalidNumber());
            step.literal = *n;
        }
        program.steps.push_back(std::move(step));
        ++depth;
        // The depths for the example above are 1, 2, 1, 2, 1, so maxStack is 2.
        program.maxStack = std::max(program.maxStack, depth);
    }
    // A valid program leaves exactly one value on the stack. This also rejects an empty program,
    // such as a NULL program argument.
    if (depth != 1)
        throw DatabaseError(oracle::missingExpression());
    return program;
}

void deleteProgram(void *p)
{
    delete static_cast<Program *>(p);
}

// The evaluation stack: on the machine's stack for the programs of real statements, which
// are shallow; on the heap beyond that.
class Stack
{
public:
    // Capacity comes from Program::maxStack. Up to six entries use the inline array, and the heap
    // vector is allocated only for deeper programs.
    explicit Stack(size_t capacity)
    {
        if (capacity > Inline)
            m_heap.resize(capacity);
    }
    void push_back(Operand o) { data()[m_size++] = std::move(o); }
    void pop_back() { --m_size; }
    Operand &back() { return data()[m_size - 1]; }
    Operand &operator[](size_t i) { return data()[i]; }
    size_t size() const { return m_size; }

private:
    static constexpr size_t Inline = 6;
    // An empty m_heap signals inline storage, which is why the vector is sized only when the
    // capacity exceeds Inline.
    Operand *data() { return m_heap.empty() ? m_inline.data() : m_heap.data(); }
    std::array<Operand, Inline> m_inline;
    std::vector<Operand> m_heap;
    size_t m_size = 0;
};

// Executes a program that compile has validated. Depth checks were done at compile time, so back()
// and the pops here never meet an empty stack.
Operand run(const Program &program, sqlite3_value **argv)
{
    Stack stack(program.maxStack);
    for (const Step &step : program.steps) {
        switch (step.op) {
        case Step::Op::Operand:
            stack.push_back(operandOf(argv[step.operand]));
            continue;
        case Step::Op::Literal:
            stack.push_back(Operand::ofNumber(step.literal));
            continue;
        case Step::Op::Negate: {
            // Negation works in place on the top entry. A null stays null, and a date raises
            // inconsistent datatypes through numberOf.
            Operand &a = stack.back();
            if (!a.isNull())
                a = Operand::ofNumber(-numberOf(a));
            continue;
        }
        case Step::Op::Round:
        case Step::Op::Truncate: {
            const bool two = step.arity == 2;
            // With two arguments, the value is second from the top and the places or format is on
            // top. The result replaces the value after the places entry is popped.
            Operand &value = stack[stack.size() - (two ? 2 : 1)];
            Operand result = roundOrTruncate(value, two ? &stack.back() : nullptr,
                                             step.op == Step::Op::Truncate);
            if (two)
                stack.pop_back();
            stack.back() = std::move(result);
            continue;
        }
        default:
            break;
        }
        // Only the binary operators reach this point. The right operand is popped and the result
        // overwrites the left one in place.
        Operand b = std::move(stack.back());
        stack.pop_back();
        Operand &a = stack.back();
        switch (step.op) {
        case Step::Op::Add:
            a = add(a, b);
            break;
        case Step::Op::Subtract:
            a = subtract(a, b);
            break;
        case Step::Op::Multiply:
            a = a.isNull() || b.isNull() ? Operand() : Operand::ofNumber(numberOf(a) * numberOf(b));
            break;
        case Step::Op::Divide:
            a = a.isNull() || b.isNull()
                    ? Operand()
                    : Operand::ofNumber(OracleNumber::divide(numberOf(a), numberOf(b)));
            break;
        case Step::Op::Mod:
            a = a.isNull() || b.isNull()
                    ? Operand()
                    : Operand::ofNumber(OracleNumber::mod(numberOf(a), numberOf(b)));
            break;
        default:
            break;
        }
    }
    return std::move(stack.back());
}

template<bool AsText>
void calc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto result = [ctx](Operand &o) {
        if (AsText)
            resultOperandText(ctx, o);
        else
            resultOperand(ctx, o);
    };
    try {
        // The compiled program is looked up in auxiliary data slot 0, tied to the program-text
        // argument, so rows after the first skip compile.
        if (const auto *program = static_cast<const Program *>(sqlite3_get_auxdata(ctx, 0))) {
            Operand value = run(*program, argv);
            result(value);
            return;
        }
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        auto compiled = std::make_unique<Program>(
                compile(std::string_view(text ? text : "", sqlite3_value_bytes(argv[0])), argc));
        // The program runs before ownership passes to SQLite. If run throws, the unique_ptr frees
        // it, and the pointer would not be usable after set_auxdata anyway.
        Operand value = run(*compiled, argv);
        // SQLite keeps the program for the next rows (the argument is a constant), or deletes
        // it at once.
        sqlite3_set_auxdata(ctx, 0, compiled.release(), deleteProgram);
        result(value);
    } catch (const DatabaseError &e) {
        // Oracle errors become SQLite function errors carrying the ORA message. An allocation
        // failure is reported as SQLite's out-of-memory error.
        resultError(ctx, e.message());
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(ctx);
    }
}

// ROUND(n [, places]) and TRUNC(n [, places]) called directly (SQLite's own would round in
// binary floating point), and MOD(m, n).
template<bool Truncate>
void roundFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    try {
        // Both arguments are read before anything is computed. Because roundOrTruncate returns
        // null when either one is null, TRUNC(NULL, 'MM') and ROUND(5, NULL) both give NULL.
        Operand value = operandOf(argv[0]);
        Operand places;
        if (argc == 2)
            places = operandOf(argv[1]);
        Operand result = roundOrTruncate(value, argc == 2 ? &places : nullptr, Truncate);
        resultOperand(ctx, result);
    } catch (const DatabaseError &e) {
        resultError(ctx, e.message());
    }
}

void modFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    try {
        Operand a = operandOf(argv[0]);
        Operand b = operandOf(argv[1]);
        if (a.isNull() || b.isNull()) {
            sqlite3_result_null(ctx);
            return;
        }
        resultNumber(ctx, OracleNumber::mod(numberOf(a), numberOf(b)));
    } catch (const DatabaseError &e) {
        resultError(ctx, e.message());
    }
}

// ---------------------------------------------------------------------------------------------
// NORVA_SUM and NORVA_AVG, as aggregates and as window functions.

struct Accumulator
{
    // Marks that the memory has been constructed. SQLite zero-fills new aggregate memory, so it
    // reads false on the first call.
    bool started = false;
    // Counts only non-null inputs, which is both the AVG divisor and the sign that the sum holds
    // any value.
    std::int64_t count = 0;
    OracleNumber sum;
};

Accumulator *accumulatorOf(sqlite3_context *ctx, bool create)
{
    // Passing a size of 0 asks only for memory that already exists. The value callback uses this,
    // so a group that never stepped returns null without allocating.
    void *memory = sqlite3_aggregate_context(ctx, create ? sizeof(Accumulator) : 0);
    if (!memory)
        return nullptr;
    auto *acc = static_cast<Accumulator *>(memory);
    if (!acc->started) // SQLite hands out zeroed memory; construct it once
        acc = new (memory) Accumulator{ true, 0, OracleNumber() };
    return acc;
}

OracleNumber summand(sqlite3_value *v)
{
    Operand o = operandOf(v);
    return numberOf(o);
}

void sumStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Null inputs are skipped before any allocation, as SQL SUM and AVG ignore nulls.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    try {
        Accumulator *acc = accumulatorOf(ctx, true);
        if (!acc) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        acc->sum = acc->sum + summand(argv[0]);
        ++acc->count;
    } catch (const DatabaseError &e) {
        resultError(ctx, e.message());
    }
}

void sumInverse(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The window frame drops a row here. Nulls are skipped in the same way as in sumStep, so count
    // stays the number of non-null rows in the frame.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    try {
        Accumulator *acc = accumulatorOf(ctx, true);
        if (!acc) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        acc->sum = acc->sum - summand(argv[0]);
        --acc->count;
    } catch (const DatabaseError &e) {
        resultError(ctx, e.message());
    }
}

template<bool Average>
void sumValue(sqlite3_context *ctx)
{
    try {
        const Accumulator *acc = accumulatorOf(ctx, false);
        // With no rows, or only null rows, the result is NULL, not 0.
        if (!acc || acc->count == 0) {
            sqlite3_result_null(ctx);
            return;
        }
        if (Average)
            resultNumber(ctx, OracleNumber::divide(acc->sum, OracleNumber::fromInt64(acc->count)));
        else
            resultNumber(ctx, acc->sum);
    } catch (const DatabaseError &e) {
        resultError(ctx, e.message());
    }
}

} // namespace

void resultNumber(sqlite3_context *ctx, const OracleNumber &n)
{
    // A whole value that fits in int64 is returned as an integer, and anything else as a double.
    // So 7 stays an integer while 2.5 becomes a REAL.
    if (const std::optional<std::int64_t> whole = n.toInt64())
        sqlite3_result_int64(ctx, *whole);
    else
        sqlite3_result_double(ctx, n.toDouble());
}

void registerOracleArithmetic(sqlite3 *db)
{
    // SQLITE_DETERMINISTIC lets SQLite treat calls with constant arguments as constants, for
    // example in indexes or when it factors them out.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Entry
    {
        const char *name;
        int argc;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    };
    // ROUND and TRUNC are registered once for each arity. A registration with the same name and
    // argument count replaces SQLite's own function for this connection.
    static const Entry scalars[] = {
        { "NORVA_CALC", -1, calc<false> },
        { "NORVA_CALC_TEXT", -1, calc<true> },
        { "ROUND", 1, roundFunction<false> },
        { "ROUND", 2, roundFunction<false> },
        { "TRUNC", 1, roundFunction<true> },
        { "TRUNC", 2, roundFunction<true> },
        { "MOD", 2, modFunction },
    };
    for (const Entry &e : scalars) {
        const int rc = sqlite3_create_function_v2(db, e.name, e.argc, flags, nullptr, e.fn, nullptr,
                                                  nullptr, nullptr);
        // The first failing registration throws, and the remaining functions stay unregistered.
        if (rc != SQLITE_OK)
            oracle::throwSqlite(db, rc);
    }
    const struct
    {
        const char *name;
        void (*value)(sqlite3_context *);
    } aggregates[] = { { "NORVA_SUM", sumValue<false> }, { "NORVA_AVG", sumValue<true> } };
    for (const auto &a : aggregates) {
        // The same value callback serves as both xFinal and xValue, so the aggregate and window
        // forms produce results the same way.
        const int rc = sqlite3_create_window_function(db, a.name, 1, flags, nullptr, sumStep,
                                                      a.value, a.value, sumInverse, nullptr);
        if (rc != SQLITE_OK)
            oracle::throwSqlite(db, rc);
    }
}

} // namespace norva::erpdb
