// Oracle's built-in functions as SQLite functions.
#include "OracleFunctions.h"

#include "OracleArithmetic.h"
#include "OracleErrors.h"
#include "OracleNumber.h"
#include "SqliteSupport.h"
#include "platform/db/DatabaseError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

namespace norva::erpdb {

QString oracleNumberText(std::int64_t v)
{
    return QString::number(v);
}

QString oracleNumberText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("Nan");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
    return OracleNumber::fromDouble(v).toOracleText();
}

bool parseOracleNumber(const QString &text, double *value)
{
    const QByteArray utf8 = text.toUtf8();
    const std::optional<OracleNumber> n =
            OracleNumber::parse(std::string_view(utf8.constData(), utf8.size()));
    if (!n)
        return false;
    *value = n->toDouble();
    return true;
}

namespace {

bool isNumeric(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// The exact decimal of a numeric value.
OracleNumber numberOf(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_INTEGER
            ? OracleNumber::fromInt64(sqlite3_value_int64(v))
            : OracleNumber::fromDouble(sqlite3_value_double(v));
}

// A text as Oracle's TO_NUMBER reads it; nullopt when it holds no number.
std::optional<OracleNumber> parseNumber(sqlite3_value *v)
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return OracleNumber::parse(std::string_view(data ? data : "", sqlite3_value_bytes(v)));
}

// The text form of a value as Oracle converts it implicitly; nullopt for null.
std::optional<QString> textOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return oracleNumberText(static_cast<std::int64_t>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return oracleNumberText(sqlite3_value_double(v));
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_value_blob(v));
        return QString::fromLatin1(QByteArray(data, sqlite3_value_bytes(v)).toHex().toUpper());
    }
    default: {
        const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(v));
        return QString::fromUtf8(data, sqlite3_value_bytes(v));
    }
    }
}

void nvl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) != SQLITE_NULL ? argv[0] : argv[1]);
}

void nvl2(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) != SQLITE_NULL ? argv[1] : argv[2]);
}

// DECODE compares each search value with the expression as Oracle does: null matches null,
// numbers compare as numbers, a text searched in a number converts to a number (ORA-01722
// when it holds none), a number searched in a text compares by its text form.
std::optional<bool> decodeMatches(sqlite3_value *expr, sqlite3_value *search)
{
    const bool exprNull = sqlite3_value_type(expr) == SQLITE_NULL;
    const bool searchNull = sqlite3_value_type(search) == SQLITE_NULL;
    if (exprNull || searchNull)
        return exprNull && searchNull;
    if (isNumeric(expr)) {
        // Two whole numbers, the common case (codes), compare as they are.
        if (sqlite3_value_type(expr) == SQLITE_INTEGER
            && sqlite3_value_type(search) == SQLITE_INTEGER)
            return sqlite3_value_int64(expr) == sqlite3_value_int64(search);
        if (isNumeric(search))
            return numberOf(expr) == numberOf(search);
        const std::optional<OracleNumber> s = parseNumber(search);
        if (!s)
            return std::nullopt;
        return numberOf(expr) == *s;
    }
    // Two texts of the same bytes are the same text; plain ASCII texts of different bytes are
    // different ones. Anything else is compared as Oracle reads it.
    if (sqlite3_value_type(expr) == SQLITE_TEXT && sqlite3_value_type(search) == SQLITE_TEXT) {
        const auto *a = reinterpret_cast<const char *>(sqlite3_value_text(expr));
        const int na = sqlite3_value_bytes(expr);
        const auto *b = reinterpret_cast<const char *>(sqlite3_value_text(search));
        const int nb = sqlite3_value_bytes(search);
        if (a && b) {
            if (std::string_view(a, std::size_t(na)) == std::string_view(b, std::size_t(nb)))
                return true;
            const auto ascii = [](const char *t, int n) {
                return std::all_of(t, t + n, [](char c) { return (c & 0x80) == 0; });
            };
            if (ascii(a, na) && ascii(b, nb))
                return false;
        }
    }
    return *textOf(expr) == *textOf(search);
}

void decodeValues(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3) {
        resultError(ctx, QStringLiteral("ORA-00938: not enough arguments for function"));
        return;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::optional<bool> match = decodeMatches(argv[0], argv[i]);
        if (!match) {
            resultError(ctx, oracle::invalidNumber());
            return;
        }
        if (*match) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    if (argc % 2 == 0)
        sqlite3_result_value(ctx, argv[argc - 1]);
    else
        sqlite3_result_null(ctx);
}

void decode(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    try {
        decodeValues(ctx, argc, argv);
    } catch (const db::DatabaseError &e) {
        resultError(ctx, e.message());
    }
}

char32_t upperLetter(char32_t c);

// The case of an ASCII character: the letters a-z and A-Z map among themselves, nothing else
// changes (as the Unicode mapping does for ASCII, without its table).
template<char32_t (*Map)(char32_t)>
char asciiCase(char c)
{
    const bool toUpper = Map == upperLetter;
    if (toUpper && c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    if (!toUpper && c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    return c;
}

// Oracle changes the case letter by letter, never the length: 'straße' becomes 'STRAßE', where
// the full Unicode mapping would write 'STRASSE'.
template<char32_t (*Map)(char32_t)>
void changeCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        // Plain ASCII, the common case, is changed in place without decoding.
        const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        const int size = sqlite3_value_bytes(argv[0]);
        if (std::all_of(data, data + size, [](char c) { return (c & 0x80) == 0; })) {
            if (size == 0) {
                sqlite3_result_null(ctx);
                return;
            }
            std::string out(data, static_cast<size_t>(size));
            for (char &c : out)
                c = static_cast<char>(asciiCase<Map>(c));
            sqlite3_result_text(ctx, out.data(), size, SQLITE_TRANSIENT);
            return;
        }
    }
    const std::optional<QString> t = textOf(argv[0]);
    if (!t) {
        sqlite3_result_null(ctx);
        return;
    }
    const QList<uint> letters = t->toUcs4();
    std::u32string mapped;
    mapped.reserve(letters.size());
    for (uint c : letters)
        mapped += Map(c);
    resultText(ctx, QString::fromUcs4(mapped.data(), static_cast<qsizetype>(mapped.size())));
}

char32_t upperLetter(char32_t c)
{
    return QChar::toUpper(c);
}
char32_t lowerLetter(char32_t c)
{
    return QChar::toLower(c);
}

void concat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Whole numbers and texts, what a report joins on every row (an order's year and number),
    // are joined as bytes; a fraction or a blob takes Oracle's texts below.
    std::string bytes;
    bool plain = true;
    for (int i = 0; i < argc && plain; ++i) {
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER: {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits,
                                           static_cast<std::int64_t>(sqlite3_value_int64(argv[i])));
            bytes.append(digits, end.ptr);
            break;
        }
        case SQLITE_TEXT:
            bytes.append(reinterpret_cast<const char *>(sqlite3_value_text(argv[i])),
                         std::size_t(sqlite3_value_bytes(argv[i])));
            break;
        default:
            plain = false;
        }
    }
    if (plain) {
        if (bytes.empty())
            sqlite3_result_null(ctx); // Oracle's empty text is null
        else
            sqlite3_result_text64(ctx, bytes.data(), bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    QString out;
    for (int i = 0; i < argc; ++i) {
        if (const std::optional<QString> t = textOf(argv[i]))
            out += *t;
    }
    resultText(ctx, out);
}

// One element of a LIKE pattern.
struct PatternItem
{
    enum Kind { Literal, AnyOne, AnyRun } kind;
    QChar ch;
};

bool likeMatch(const QString &text, const std::vector<PatternItem> &pattern)
{
    // Greedy matching with backtracking to the last '%' only: linear for typical patterns.
    qsizetype t = 0;
    size_t p = 0;
    qsizetype starText = -1;
    size_t starPattern = 0;
    while (t < text.size()) {
        if (p < pattern.size()
            && (pattern[p].kind == PatternItem::AnyOne
                || (pattern[p].kind == PatternItem::Literal && pattern[p].ch == text.at(t)))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p].kind == PatternItem::AnyRun) {
            starPattern = ++p;
            starText = t;
        } else if (starText >= 0) {
            p = starPattern;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p].kind == PatternItem::AnyRun)
        ++p;
    return p == pattern.size();
}

// like(pattern, text [, escape]): SQLite passes the pattern first.
void like(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const std::optional<QString> pattern = textOf(argv[0]);
    const std::optional<QString> text = textOf(argv[1]);
    std::optional<QString> escape;
    if (argc == 3) {
        escape = textOf(argv[2]);
        if (!escape) {
            sqlite3_result_null(ctx);
            return;
        }
        if (escape->size() != 1) {
            resultError(ctx,
                        QStringLiteral("ORA-01425: escape character must be character string "
                                       "of length 1"));
            return;
        }
    }
    if (!pattern || !text) {
        sqlite3_result_null(ctx);
        return;
    }
    std::vector<PatternItem> items;
    for (qsizetype i = 0; i < pattern->size(); ++i) {
        const QChar c = pattern->at(i);
        if (escape && c == escape->at(0)) {
            if (i + 1 >= pattern->size()) {
                resultError(ctx,
                            QStringLiteral("ORA-01424: missing or illegal character following "
                                           "the escape character"));
                return;
            }
            items.push_back({ PatternItem::Literal, pattern->at(++i) });
        } else if (c == u'%') {
            items.push_back({ PatternItem::AnyRun, c });
        } else if (c == u'_') {
            items.push_back({ PatternItem::AnyOne, c });
        } else {
            items.push_back({ PatternItem::Literal, c });
        }
    }
    sqlite3_result_int(ctx, likeMatch(*text, items) ? 1 : 0);
}

// SUBSTR(text, position [, length]) with Oracle's rules: position 0 counts as 1, a negative
// position counts from the end, a length below 1 gives null.
void substr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const std::optional<QString> text = textOf(argv[0]);
    if (!text || sqlite3_value_type(argv[1]) == SQLITE_NULL
        || (argc == 3 && sqlite3_value_type(argv[2]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    const qsizetype size = text->size();
    // Positions beyond the text, however far (or not a number at all), give null: the value is
    // clamped before it becomes an integer.
    const double position = std::trunc(sqlite3_value_double(argv[1]));
    if (!(std::fabs(position) <= static_cast<double>(size))) {
        sqlite3_result_null(ctx);
        return;
    }
    qsizetype pos = static_cast<qsizetype>(position);
    if (pos == 0)
        pos = 1;
    if (pos < 0)
        pos = size + pos + 1;
    if (pos < 1 || pos > size) {
        sqlite3_result_null(ctx);
        return;
    }
    qsizetype len = size - pos + 1;
    if (argc == 3) {
        const double wanted = std::trunc(sqlite3_value_double(argv[2]));
        if (wanted < 1) {
            sqlite3_result_null(ctx);
            return;
        }
        if (wanted < static_cast<double>(len))
            len = static_cast<qsizetype>(wanted);
    }
    resultText(ctx, text->mid(pos - 1, len));
}

void toNumber(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || isNumeric(argv[0])) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    try {
        const std::optional<OracleNumber> n = parseNumber(argv[0]);
        if (!n) {
            resultError(ctx, oracle::invalidNumber());
            return;
        }
        resultNumber(ctx, *n);
    } catch (const db::DatabaseError &e) {
        resultError(ctx, e.message());
    }
}

// NORVA_CHECK_NUMBER(text, column value): the rewriter wraps a text parameter compared with a
// column in it. Oracle converts the text to the column's type; when the column holds numbers
// and the text is none, that is ORA-01722.
void checkNumber(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNumeric(argv[1]) && sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        try {
            const std::optional<OracleNumber> n = parseNumber(argv[0]);
            if (!n) {
                resultError(ctx, oracle::invalidNumber());
                return;
            }
            resultNumber(ctx, *n);
        } catch (const db::DatabaseError &e) {
            resultError(ctx, e.message());
        }
        return;
    }
    sqlite3_result_value(ctx, argv[0]);
}

} // namespace

void registerOracleFunctions(sqlite3 *db)
{
    struct Entry
    {
        const char *name;
        int argc;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    };
    static const Entry entries[] = {
        { "NVL", 2, nvl },
        { "NVL2", 3, nvl2 },
        { "DECODE", -1, decode },
        { "UPPER", 1, changeCase<upperLetter> },
        { "LOWER", 1, changeCase<lowerLetter> },
        { "NORVA_CONCAT", -1, concat },
        { "LIKE", 2, like },
        { "LIKE", 3, like },
        { "SUBSTR", 2, substr },
        { "SUBSTR", 3, substr },
        { "TO_NUMBER", 1, toNumber },
        { "NORVA_CHECK_NUMBER", 2, checkNumber },
    };
    for (const Entry &e : entries) {
        const int rc =
                sqlite3_create_function_v2(db, e.name, e.argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                           nullptr, e.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            oracle::throwSqlite(db, rc);
    }
}

} // namespace norva::erpdb
