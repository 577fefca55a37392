// Oracle's built-in functions as SQLite functions.
#include "OracleFunctions.h"

#include "platform/db/DatabaseError.h"
#include "OracleErrors.h"
#include "SqliteSupport.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <optional>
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
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<std::int64_t>(v));
    QString s = QString::number(v, 'f', QLocale::FloatingPointShortest);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

bool parseOracleNumber(const QString &text, double *value)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!number.match(text).hasMatch())
        return false;
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok;
}

namespace {

bool isNumeric(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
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
        double s = 0;
        if (isNumeric(search)) {
            if (sqlite3_value_type(expr) == SQLITE_INTEGER && sqlite3_value_type(search) == SQLITE_INTEGER)
                return sqlite3_value_int64(expr) == sqlite3_value_int64(search);
            s = sqlite3_value_double(search);
        } else if (!parseOracleNumber(*textOf(search), &s)) {
            return std::nullopt;
        }
        return sqlite3_value_double(expr) == s;
    }
    return *textOf(expr) == *textOf(search);
}

void decode(sqlite3_context *ctx, int argc, sqlite3_value **argv)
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

void upper(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const std::optional<QString> t = textOf(argv[0]);
    if (t)
        resultText(ctx, t->toUpper());
    else
        sqlite3_result_null(ctx);
}

void lower(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const std::optional<QString> t = textOf(argv[0]);
    if (t)
        resultText(ctx, t->toLower());
    else
        sqlite3_result_null(ctx);
}

void concat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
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
            resultError(ctx, QStringLiteral("ORA-01425: escape character must be character string "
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
                resultError(ctx, QStringLiteral("ORA-01424: missing or illegal character following "
                                                "the escape character"));
                return;
            }
            items.push_back({PatternItem::Literal, pattern->at(++i)});
        } else if (c == u'%') {
            items.push_back({PatternItem::AnyRun, c});
        } else if (c == u'_') {
            items.push_back({PatternItem::AnyOne, c});
        } else {
            items.push_back({PatternItem::Literal, c});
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
    qsizetype pos = static_cast<qsizetype>(std::trunc(sqlite3_value_double(argv[1])));
    const qsizetype size = text->size();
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
    double v = 0;
    if (!parseOracleNumber(*textOf(argv[0]), &v)) {
        resultError(ctx, oracle::invalidNumber());
        return;
    }
    if (v == std::trunc(v) && std::fabs(v) < 9.0e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    else
        sqlite3_result_double(ctx, v);
}

// NORVA_CHECK_NUMBER(text, column value): the rewriter wraps a text parameter compared with a
// column in it. Oracle converts the text to the column's type; when the column holds numbers
// and the text is none, that is ORA-01722.
void checkNumber(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNumeric(argv[1]) && sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        double v = 0;
        if (!parseOracleNumber(*textOf(argv[0]), &v)) {
            resultError(ctx, oracle::invalidNumber());
            return;
        }
        sqlite3_result_double(ctx, v);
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
        {"NVL", 2, nvl},           {"NVL2", 3, nvl2},       {"DECODE", -1, decode},
        {"UPPER", 1, upper},       {"LOWER", 1, lower},     {"NORVA_CONCAT", -1, concat},
        {"LIKE", 2, like},         {"LIKE", 3, like},       {"SUBSTR", 2, substr},
        {"SUBSTR", 3, substr},     {"TO_NUMBER", 1, toNumber},
        {"NORVA_CHECK_NUMBER", 2, checkNumber},
    };
    for (const Entry &e : entries) {
        const int rc = sqlite3_create_function_v2(db, e.name, e.argc,
                                                  SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                  e.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            oracle::throwSqlite(db, rc);
    }
}

} // namespace norva::erpdb
