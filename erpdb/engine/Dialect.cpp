// The Oracle-to-SQLite rewriter: a few passes over the token list of one statement.
#include "Dialect.h"

#include "OracleErrors.h"
#include "platform/db/DatabaseError.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>
#include <string>

namespace norva::erpdb {

namespace {

using Tokens = std::vector<Token>;
using db::DatabaseError;

Token ident(const QString &text)
{
    return { TokenKind::Identifier, text };
}
Token op(const char *text)
{
    return { TokenKind::Operator, QLatin1String(text) };
}

bool isSchemaName(const Token &t)
{
    static const QSet<QString> schemas = { QStringLiteral("NORVA"), QStringLiteral("NORVA_MAT"),
                                           QStringLiteral("NORVA_FIS"),
                                           QStringLiteral("NORVA_RH") };
    return t.isName() && schemas.contains(t.name());
}

// Server functions callable in expressions: Oracle name -> native SQLite function.
QString nativeFunction(const QString &canonical)
{
    static const QHash<QString, QString> functions = {
        { QStringLiteral("NORVA.PKG_NORVA.GET_EMPRESA"), QStringLiteral("NORVA_GET_EMPRESA") },
        { QStringLiteral("NORVA.PERMISSAO_EMPRESA"), QStringLiteral("NORVA_PERMISSAO_EMPRESA") },
        { QStringLiteral("NORVA.PKG_ERRO.MENSAGEM_ERRO"), QStringLiteral("NORVA_MENSAGEM_ERRO") },
    };
    return functions.value(canonical);
}

// Words after which a name is not an alias of the select-list item (or of a table).
bool isClauseWord(const Token &t)
{
    static const QSet<QString> words = {
        QStringLiteral("FROM"),      QStringLiteral("WHERE"),     QStringLiteral("GROUP"),
        QStringLiteral("ORDER"),     QStringLiteral("HAVING"),    QStringLiteral("UNION"),
        QStringLiteral("MINUS"),     QStringLiteral("EXCEPT"),    QStringLiteral("INTERSECT"),
        QStringLiteral("JOIN"),      QStringLiteral("INNER"),     QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),     QStringLiteral("FULL"),      QStringLiteral("CROSS"),
        QStringLiteral("NATURAL"),   QStringLiteral("ON"),        QStringLiteral("USING"),
        QStringLiteral("CONNECT"),   QStringLiteral("START"),     QStringLiteral("WINDOW"),
        QStringLiteral("LIMIT"),     QStringLiteral("FOR"),       QStringLiteral("SET"),
        QStringLiteral("VALUES"),    QStringLiteral("RETURNING"), QStringLiteral("END"),
        QStringLiteral("NULL"),      QStringLiteral("AND"),       QStringLiteral("OR"),
        QStringLiteral("NOT"),       QStringLiteral("IS"),        QStringLiteral("IN"),
        QStringLiteral("LIKE"),      QStringLiteral("BETWEEN"),   QStringLiteral("ELSE"),
        QStringLiteral("THEN"),      QStringLiteral("WHEN"),      QStringLiteral("CASE"),
        QStringLiteral("DISTINCT"),  QStringLiteral("ALL"),       QStringLiteral("SELECT"),
        QStringLiteral("ESCAPE"),    QStringLiteral("AS"),        QStringLiteral("OVER"),
        QStringLiteral("PRIOR"),     QStringLiteral("UNIQUE"),    QStringLiteral("BY"),
        QStringLiteral("PARTITION"), QStringLiteral("EXISTS"),    QStringLiteral("INTO"),
    };
    return t.isIdentifier() && words.contains(t.text.toUpper());
}

// True when an expression can end with t (so that a name after it is an alias).
bool endsOperand(const Token &t)
{
    switch (t.kind) {
    case TokenKind::Number:
    case TokenKind::String:
    case TokenKind::Parameter:
    case TokenKind::QuotedIdentifier:
        return true;
    case TokenKind::Operator:
        return t.text == QLatin1String(")");
    case TokenKind::Identifier:
        return !isClauseWord(t) || t.is("END") || t.is("NULL");
    }
    return false;
}

std::vector<int> depthsOf(const Tokens &t)
{
    std::vector<int> d(t.size());
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].isOp(")"))
            --depth;
        if (depth < 0)
            throw DatabaseError(oracle::notProperlyEnded());
        d[i] = depth;
        if (t[i].isOp("("))
            ++depth;
    }
    if (depth != 0)
        throw DatabaseError(QStringLiteral("ORA-00907: missing right parenthesis"));
    return d;
}

size_t matchForward(const Tokens &t, size_t open)
{
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i].isOp("("))
            ++depth;
        else if (t[i].isOp(")") && --depth == 0)
            return i;
    }
    throw DatabaseError(QStringLiteral("ORA-00907: missing right parenthesis"));
}

using Range = std::pair<size_t, size_t>; // [first, second) of the tokens

// The conditions of a WHERE clause [from, to), split at its own ANDs (not BETWEEN's, not
// inside CASE); nothing when an OR at its level binds them, or a condition is empty.
std::optional<std::vector<Range>> conjunctsOf(const Tokens &t, const std::vector<int> &depth,
                                              size_t from, size_t to)
{
    if (from >= to)
        return std::nullopt;
    const int d = depth[from];
    std::vector<Range> conditions;
    size_t start = from;
    bool between = false;
    int cases = 0;
    for (size_t i = from; i <= to; ++i) {
        if (i < to && depth[i] != d)
            continue;
        if (i < to) {
            if (t[i].is("CASE"))
                ++cases;
            else if (t[i].is("END"))
                --cases;
            if (cases > 0)
                continue;
            if (t[i].is("OR"))
                return std::nullopt;
            if (t[i].is("BETWEEN")) {
                between = true;
                continue;
            }
            if (!t[i].is("AND"))
                continue;
            if (between) {
                between = false;
                continue;
            }
        }
        if (i == start)
            return std::nullopt;
        conditions.emplace_back(start, i);
        start = i + 1;
    }
    return conditions;
}

// ---------------------------------------------------------------------------------------------
// Pass 1: Oracle's column names for select-list expressions without alias.

// The canonical dotted name of the chain of names starting at i ("A . B . C"), and its end.
QString nameChain(const Tokens &t, size_t i, size_t *end)
{
    QString name = t[i].name();
    size_t k = i + 1;
    while (k + 1 < t.size() && t[k].isOp(".") && t[k + 1].isName()) {
        name += u'.' + t[k + 1].name();
        k += 2;
    }
    *end = k;
    return name;
}

bool needsOracleColumnName(const Tokens &item)
{
    if (item.size() == 1 && item[0].isOp("*"))
        return false;
    if (item.size() >= 2 && item.back().isOp("*") && item[item.size() - 2].isOp("."))
        return false;
    if (item.size() == 1
        && (item[0].kind == TokenKind::Number || item[0].kind == TokenKind::String))
        return false; // SQLite names a lone literal by its text, as Oracle does
    if (!item.front().isName())
        return true;
    size_t end = 0;
    const QString chain = nameChain(item, 0, &end);
    if (end != item.size())
        return true; // more than a column reference
    if (item.size() == 1 && (item[0].is("SYSDATE") || item[0].is("USER")))
        return true;
    return !nativeFunction(chain).isEmpty();
}

bool hasAlias(const Tokens &item)
{
    if (item.size() < 2)
        return false;
    const Token &last = item.back();
    const Token &before = item[item.size() - 2];
    if (before.is("AS"))
        return true;
    if (last.kind == TokenKind::QuotedIdentifier)
        return !before.isOp(".");
    if (last.isIdentifier() && !isClauseWord(last))
        return endsOperand(before);
    return false;
}

QString oracleColumnName(const Tokens &item)
{
    QString name;
    for (const Token &t : item)
        name += t.kind == TokenKind::Identifier ? t.text.toUpper() : t.text;
    return name;
}

// Oracle matches a double-quoted name exactly, SQLite without regard to case. Every column of
// the schema is named in capitals, so a quoted name with a small letter can only name a quoted
// alias of the same statement written exactly so; anything else is refused as Oracle does.
// A quoted name in capitals names a schema column, unless an inline view hides the columns
// behind its quoted aliases: a name that only differs in case from such an alias, written
// outside the view ("NOME" over a view whose column is "Nome"), names nothing there.
void checkQuotedNames(const Tokens &in, const QSet<QString> &quotedAliases)
{
    const std::vector<int> depth = depthsOf(in);
    for (size_t i = 0; i < in.size(); ++i) {
        const Token &t = in[i];
        if (t.kind != TokenKind::QuotedIdentifier || quotedAliases.contains(t.text))
            continue;
        if (t.text != t.text.toUpper())
            throw DatabaseError(oracle::invalidIdentifier(t.text));
        for (size_t a = 0; a < in.size(); ++a) {
            const Token &alias = in[a];
            if (alias.kind == TokenKind::QuotedIdentifier && depth[a] > depth[i]
                && alias.text != t.text && quotedAliases.contains(alias.text)
                && alias.text.toUpper() == t.text)
                throw DatabaseError(oracle::invalidIdentifier(t.text));
        }
    }
}

Tokens addColumnNames(const Tokens &in, QSet<QString> *quotedAliases)
{
    const std::vector<int> depth = depthsOf(in);
    // For each select list: where to insert which alias (index of the item's last token).
    std::vector<std::pair<size_t, QString>> inserts;
    for (size_t s = 0; s < in.size(); ++s) {
        if (!in[s].is("SELECT"))
            continue;
        size_t i = s + 1;
        while (i < in.size() && (in[i].is("DISTINCT") || in[i].is("ALL") || in[i].is("UNIQUE")))
            ++i;
        size_t itemStart = i;
        for (;; ++i) {
            const bool atEnd = i >= in.size() || depth[i] < depth[s]
                    || (depth[i] == depth[s]
                        && (in[i].is("FROM") || in[i].isOp(";") || in[i].is("UNION")
                            || in[i].is("MINUS") || in[i].is("INTERSECT") || in[i].is("EXCEPT")
                            || in[i].is("INTO")));
            if (atEnd || (depth[i] == depth[s] && in[i].isOp(","))) {
                if (i == itemStart)
                    throw DatabaseError(oracle::missingExpression());
                const Tokens item(in.begin() + itemStart, in.begin() + i);
                // An item that ends in an operator lacks its last operand ('*' ends SELECT *
                // and T.*).
                const Token &last = item.back();
                if (last.kind == TokenKind::Operator && !last.isOp(")")
                    && !(last.isOp("*") && (item.size() == 1 || item[item.size() - 2].isOp("."))))
                    throw DatabaseError(oracle::missingExpression());
                const bool aliased = hasAlias(item);
                if (aliased && item.back().kind == TokenKind::QuotedIdentifier)
                    quotedAliases->insert(item.back().text);
                if (!aliased && needsOracleColumnName(item))
                    inserts.emplace_back(i - 1, oracleColumnName(item));
                itemStart = i + 1;
            }
            if (atEnd)
                break;
        }
    }
    if (inserts.empty())
        return in;
    Tokens out;
    size_t next = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        out.push_back(in[i]);
        if (next < inserts.size() && inserts[next].first == i)
            out.push_back({ TokenKind::QuotedIdentifier, inserts[next++].second });
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Pass 2: names, pseudo-columns, server functions and small syntax differences.

Tokens rewriteNames(const Tokens &in)
{
    Tokens out;
    std::vector<bool> fromActive(1, false);
    int depth = 0;
    auto prev = [&](size_t back) -> const Token * {
        return out.size() >= back ? &out[out.size() - back] : nullptr;
    };
    auto clearFrom = [&] {
        if (static_cast<size_t>(depth) < fromActive.size())
            fromActive[depth] = false;
    };
    for (size_t i = 0; i < in.size(); ++i) {
        const Token &t = in[i];
        const bool afterDot = i > 0 && in[i - 1].isOp(".");
        const bool beforeParen = i + 1 < in.size() && in[i + 1].isOp("(");
        const bool beforeDot = i + 1 < in.size() && in[i + 1].isOp(".");

        if (t.isOp("(")) {
            out.push_back(t);
            ++depth;
            if (fromActive.size() <= static_cast<size_t>(depth))
                fromActive.resize(depth + 1, false);
            fromActive[depth] = false;
            continue;
        }
        if (t.isOp(")")) {
            clearFrom();
            --depth;
            out.push_back(t);
            continue;
        }
        if (t.kind == TokenKind::String && t.text == QLatin1String("''")) {
            out.push_back(ident(QStringLiteral("NULL")));
            continue;
        }
        if (t.isOp(":=") || t.isOp(":"))
            throw DatabaseError(oracle::invalidCharacter());
        if (t.isOp("(") || t.kind != TokenKind::Identifier) {
            if (!(t.isName() && isSchemaName(t) && beforeDot && !afterDot)) {
                out.push_back(t);
                continue;
            }
        }
        // Unquoted identifiers and quoted schema names from here on.
        if (!afterDot && !beforeDot && !beforeParen && (t.is("SYSDATE") || t.is("USER"))) {
            out.push_back(ident(t.is("SYSDATE") ? QStringLiteral("NORVA_SYSDATE")
                                                : QStringLiteral("NORVA_USER")));
            out.push_back(op("("));
            out.push_back(op(")"));
            continue;
        }
        if (!afterDot && isSchemaName(t) && beforeDot && i + 2 < in.size() && in[i + 2].isName()) {
            size_t end = 0;
            const QString chain = nameChain(in, i, &end);
            // Count the names, not the dots: a quoted name may hold dots of its own.
            const int parts = static_cast<int>((end - i + 1) / 2);
            const Token *p1 = prev(1);
            const Token *p2 = prev(2);
            // INSERT INTO t (columns), UPDATE t, DELETE FROM t: a table without alias.
            const bool targetPosition = p1
                    && (p1->is("INTO") || p1->is("UPDATE")
                        || (p1->is("FROM") && p2 && p2->is("DELETE")));
            const bool call = !targetPosition && end < in.size() && in[end].isOp("(");
            const QString native = targetPosition ? QString() : nativeFunction(chain);
            if (!native.isEmpty()) {
                out.push_back(ident(native));
                if (!call) {
                    out.push_back(op("("));
                    out.push_back(op(")"));
                }
            } else if (call || parts > 3) {
                throw DatabaseError(oracle::invalidIdentifier(chain));
            } else if (parts == 3) {
                // SCHEMA.TABLE.COLUMN: the table is known by its bare name (see the alias below).
                out.push_back(in[i + 2].kind == TokenKind::Identifier ? ident(in[i + 2].name())
                                                                      : in[i + 2]);
                out.push_back(op("."));
                out.push_back(in[i + 4].kind == TokenKind::Identifier ? ident(in[i + 4].name())
                                                                      : in[i + 4]);
            } else {
                const bool tablePosition = p1
                        && ((p1->is("FROM") && !(p2 && p2->is("DELETE"))) || p1->is("JOIN")
                            || (p1->isOp(",") && fromActive[depth]));
                out.push_back({ TokenKind::QuotedIdentifier, chain });
                const bool aliasFollows = end < in.size()
                        && ((in[end].isName() && !isClauseWord(in[end])) || in[end].is("AS"));
                if (tablePosition && !aliasFollows)
                    out.push_back(in[i + 2].kind == TokenKind::Identifier ? ident(in[i + 2].name())
                                                                          : in[i + 2]);
            }
            i = end - 1;
            continue;
        }
        if (t.kind != TokenKind::Identifier) {
            out.push_back(t);
            continue;
        }
        const QString upper = t.text.toUpper();
        if (upper == QLatin1String("MINUS")) {
            out.push_back(ident(QStringLiteral("EXCEPT")));
        } else if (upper == QLatin1String("UNIQUE") && prev(1) && prev(1)->is("SELECT")) {
            out.push_back(ident(QStringLiteral("DISTINCT")));
        } else {
            out.push_back(ident(upper));
        }
        if (upper == QLatin1String("DELETE") && out.size() == 1 && i + 1 < in.size()
            && !in[i + 1].is("FROM"))
            out.push_back(ident(QStringLiteral("FROM")));
        if (upper == QLatin1String("FROM") && !(prev(2) && prev(2)->is("DELETE")))
            fromActive[depth] = true;
        static const QSet<QString> endOfFrom = {
            QStringLiteral("WHERE"),  QStringLiteral("GROUP"),     QStringLiteral("HAVING"),
            QStringLiteral("ORDER"),  QStringLiteral("UNION"),     QStringLiteral("MINUS"),
            QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"), QStringLiteral("CONNECT"),
            QStringLiteral("START"),  QStringLiteral("WINDOW"),    QStringLiteral("SELECT"),
        };
        if (endOfFrom.contains(upper))
            clearFrom();
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Pass 3: a column compared with a text parameter that holds no number.

bool isComparison(const Token &t)
{
    return t.isOp("=") || t.isOp("<>") || t.isOp("<") || t.isOp("<=") || t.isOp(">")
            || t.isOp(">=");
}

int parameterNumber(const Token &t)
{
    return t.kind == TokenKind::Parameter ? t.text.mid(1).toInt() : 0;
}

Tokens checkTextComparisons(const Tokens &in, const NonNumericTextParameter &nonNumericText)
{
    if (!nonNumericText)
        return in;
    Tokens out;
    auto columnBefore = [&](size_t k, size_t *start) {
        // A chain NAME(.NAME)* ending at k - 1, not part of a call or a longer expression.
        if (k == 0 || !in[k - 1].isName())
            return false;
        size_t s = k - 1;
        while (s >= 2 && in[s - 1].isOp(".") && in[s - 2].isName())
            s -= 2;
        if (s > 0
            && (in[s - 1].isOp(".") || in[s - 1].isOp("+") || in[s - 1].isOp("-")
                || in[s - 1].isOp("*") || in[s - 1].isOp("/") || in[s - 1].isOp("||")))
            return false;
        if (in[s].isIdentifier() && isClauseWord(in[s]))
            return false;
        *start = s;
        return true;
    };
    auto columnAfter = [&](size_t k, size_t *end) {
        if (k >= in.size() || !in[k].isName() || (in[k].isIdentifier() && isClauseWord(in[k])))
            return false;
        size_t e = k + 1;
        while (e + 1 < in.size() && in[e].isOp(".") && in[e + 1].isName())
            e += 2;
        if (e < in.size() && (in[e].isOp("(") || in[e].isOp(".")))
            return false;
        *end = e;
        return true;
    };
    auto checked = [&](const Token &param, size_t colStart, size_t colEnd) {
        Tokens t{ ident(QStringLiteral("NORVA_CHECK_NUMBER")), op("("), param, op(",") };
        t.insert(t.end(), in.begin() + colStart, in.begin() + colEnd);
        t.push_back(op(")"));
        return t;
    };
    for (size_t i = 0; i < in.size(); ++i) {
        const Token &t = in[i];
        const int n = parameterNumber(t);
        if (n > 0 && nonNumericText(n)) {
            size_t s = 0, e = 0;
            if (i > 0 && isComparison(in[i - 1]) && columnBefore(i - 1, &s)) {
                const Tokens c = checked(t, s, i - 1);
                out.insert(out.end(), c.begin(), c.end());
                continue;
            }
            if (i + 1 < in.size() && isComparison(in[i + 1]) && columnAfter(i + 2, &e)) {
                const Tokens c = checked(t, i + 2, e);
                out.insert(out.end(), c.begin(), c.end());
                continue;
            }
        }
        out.push_back(t);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Pass 4: expressions. Oracle's operators are parsed with Oracle's precedence (unary signs,
// then * and /, then +, - and ||, left to right). A concatenation becomes one NORVA_CONCAT
// call (null counts as empty text); an arithmetic expression, operators and ROUND, TRUNC and
// MOD with their arguments, becomes one NORVA_CALC call that computes it exactly in decimal
// (see OracleArithmetic.h); SUM and AVG become the exact NORVA_SUM and NORVA_AVG. Numbers
// compared with a text literal or a parameter convert the text, as Oracle does. Everything
// else is copied as it is. Each token is parsed once, so the pass is linear in the statement.

// Parentheses nested deeper than this are refused: a statement of the module never comes near,
// and the parser must not run out of stack on a hostile one.
constexpr int MaxNesting = 200;

class ExpressionPass
{
public:
    explicit ExpressionPass(const Tokens &in) : t(in), partner(in.size(), 0)
    {
        std::vector<size_t> open;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i].isOp("(")) {
                open.push_back(i);
            } else if (t[i].isOp(")")) {
                if (open.empty())
                    throw DatabaseError(oracle::notProperlyEnded());
                partner[open.back()] = i;
                open.pop_back();
            }
        }
        if (!open.empty())
            throw DatabaseError(QStringLiteral("ORA-00907: missing right parenthesis"));
    }

    Tokens run()
    {
        const int top = parseSequence(0, t.size());
        Tokens out;
        out.reserve(t.size() + t.size() / 4);
        emitSequence(top, out);
        return out;
    }

private:
    struct Node
    {
        enum class Kind { Tokens, Call, ArithmeticCall, Group, Case, Unary, Binary };
        Kind kind = Kind::Tokens;
        size_t begin = 0, end = 0; // Tokens: the tokens; Call: the name
        QString op; // Unary, Binary: the operator; ArithmeticCall: R, T or M
        int left = -1, right = -1; // Unary: left; Binary: both
        int sequence = -1; // Call: arguments; Group, Case: contents
        int over = -1; // Call: OVER (...) contents, or -1
        std::vector<int> arguments; // ArithmeticCall
        bool aggregate = false; // Call: SUM or AVG
        bool toNumber = false; // written inside TO_NUMBER(...)
    };
    // A run of tokens: each item a token copied as it is, or an expression.
    struct Item
    {
        size_t token;
        int node; // -1 for a token
    };

    const Tokens &t;
    std::vector<size_t> partner; // index of the matching ')' of each '('
    std::vector<Node> nodes;
    std::vector<std::vector<Item>> sequences;
    int nesting = 0;

    static Node make(Node::Kind kind, size_t begin = 0, size_t end = 0)
    {
        Node n;
        n.kind = kind;
        n.begin = begin;
        n.end = end;
        return n;
    }

    int operation(Node::Kind kind, const QString &op, int left, int right = -1)
    {
        Node n = make(kind);
        n.op = op;
        n.left = left;
        n.right = right;
        return add(std::move(n));
    }

    int add(Node n)
    {
        nodes.push_back(std::move(n));
        return static_cast<int>(nodes.size()) - 1;
    }

    static bool isSign(const Token &tok) { return tok.isOp("-") || tok.isOp("+"); }

    bool startsPrimary(size_t i, size_t e) const
    {
        if (i >= e)
            return false;
        const Token &tok = t[i];
        switch (tok.kind) {
        case TokenKind::Number:
        case TokenKind::String:
        case TokenKind::Parameter:
        case TokenKind::QuotedIdentifier:
            return true;
        case TokenKind::Operator:
            return tok.isOp("(");
        case TokenKind::Identifier:
            return tok.is("CASE") || tok.is("NULL") || !isClauseWord(tok);
        }
        return false;
    }

    bool startsOperand(size_t i, size_t e) const
    {
        while (i < e && isSign(t[i]))
            ++i;
        return startsPrimary(i, e);
    }

    void enter()
    {
        if (++nesting > MaxNesting)
            throw DatabaseError(QStringLiteral(
                    "ORA-00600: internal error code, arguments: [expression nested more than "
                    "200 levels deep]"));
    }

    int parseSequence(size_t b, size_t e)
    {
        std::vector<Item> items;
        size_t i = b;
        while (i < e) {
            if (startsOperand(i, e)) {
                items.push_back({ i, parseAdditive(i, e) });
                continue;
            }
            // An operator without its operands ('*' alone is SELECT * or COUNT(*)).
            if (t[i].isOp("||") || t[i].isOp("/") || isSign(t[i]))
                throw DatabaseError(oracle::missingExpression());
            items.push_back({ i++, -1 });
        }
        markTextComparedWithNumber(items);
        sequences.push_back(std::move(items));
        return static_cast<int>(sequences.size()) - 1;
    }

    int parseAdditive(size_t &i, size_t e)
    {
        int left = parseMultiplicative(i, e);
        while (i < e && (t[i].isOp("+") || t[i].isOp("-") || t[i].isOp("||"))) {
            const QString op = t[i].text;
            ++i;
            if (!startsOperand(i, e))
                throw DatabaseError(oracle::missingExpression());
            const int right = parseMultiplicative(i, e);
            left = operation(Node::Kind::Binary, op, left, right);
        }
        return left;
    }

    int parseMultiplicative(size_t &i, size_t e)
    {
        int left = parseUnary(i, e);
        while (i < e && (t[i].isOp("*") || t[i].isOp("/"))) {
            const QString op = t[i].text;
            ++i;
            if (!startsOperand(i, e))
                throw DatabaseError(oracle::missingExpression());
            const int right = parseUnary(i, e);
            left = operation(Node::Kind::Binary, op, left, right);
        }
        return left;
    }

    int parseUnary(size_t &i, size_t e)
    {
        // Any number of signs, read without recursion: only their parity matters.
        bool negative = false;
        bool signed_ = false;
        while (i < e && isSign(t[i])) {
            negative ^= t[i].isOp("-");
            signed_ = true;
            ++i;
        }
        if (signed_ && !startsPrimary(i, e))
            throw DatabaseError(oracle::missingExpression());
        const int primary = parsePrimary(i, e);
        if (!negative)
            return primary;
        return operation(Node::Kind::Unary, QStringLiteral("-"), primary);
    }

    int parsePrimary(size_t &i, size_t e)
    {
        const Token &tok = t[i];
        if (tok.isOp("(")) {
            const size_t close = partner[i];
            if (close >= e)
                throw DatabaseError(QStringLiteral("ORA-00907: missing right parenthesis"));
            enter();
            Node n = make(Node::Kind::Group);
            n.sequence = parseSequence(i + 1, close);
            --nesting;
            i = close + 1;
            return add(std::move(n));
        }
        if (tok.is("CASE")) {
            size_t end = i + 1;
            for (int open = 1; end < e; ++end) {
                if (t[end].is("CASE"))
                    ++open;
                else if (t[end].is("END") && --open == 0)
                    break;
            }
            if (end >= e)
                throw DatabaseError(oracle::missingExpression());
            enter();
            Node n = make(Node::Kind::Case);
            n.sequence = parseSequence(i + 1, end);
            --nesting;
            i = end + 1;
            return add(std::move(n));
        }
        if (!tok.isName() || tok.is("NULL")) {
            const size_t begin = i++;
            return add(make(Node::Kind::Tokens, begin, i));
        }
        // A name chain A.B.C, A.*, or a call with its arguments and OVER (...).
        const size_t begin = i;
        size_t j = i + 1;
        while (j + 1 < e && t[j].isOp(".") && t[j + 1].isName())
            j += 2;
        if (j + 1 < e && t[j].isOp(".") && t[j + 1].isOp("*"))
            j += 2;
        if (j >= e || !t[j].isOp("(")) {
            i = j;
            return add(make(Node::Kind::Tokens, begin, j));
        }
        const size_t close = partner[j];
        if (close >= e)
            throw DatabaseError(QStringLiteral("ORA-00907: missing right parenthesis"));
        enter();
        Node n = make(Node::Kind::Call, begin, j);
        n.sequence = parseSequence(j + 1, close);
        j = close + 1;
        if (j + 1 < e && t[j].is("OVER") && t[j + 1].isOp("(")) {
            const size_t overClose = partner[j + 1];
            if (overClose >= e)
                throw DatabaseError(QStringLiteral("ORA-00907: missing right parenthesis"));
            n.over = parseSequence(j + 2, overClose);
            j = overClose + 1;
        }
        --nesting;
        i = j;
        const bool bareName = n.end == begin + 1 && tok.isIdentifier();
        n.aggregate = bareName && (tok.is("SUM") || tok.is("AVG"));
        if (bareName && n.over < 0 && (tok.is("ROUND") || tok.is("TRUNC") || tok.is("MOD"))) {
            // ROUND(x [, places]), TRUNC(x [, places]), MOD(a, b): part of the arithmetic when
            // every argument is one expression.
            const std::vector<Item> &args = sequences[n.sequence];
            std::vector<int> arguments;
            bool plain = !args.empty();
            for (size_t k = 0; k < args.size() && plain; ++k) {
                if (k % 2 == 0)
                    plain = args[k].node >= 0;
                else
                    plain = args[k].node < 0 && t[args[k].token].isOp(",");
                if (plain && k % 2 == 0)
                    arguments.push_back(args[k].node);
            }
            const size_t count = arguments.size();
            const bool fits = tok.is("MOD") ? count == 2 : (count == 1 || count == 2);
            if (plain && args.size() % 2 == 1 && fits) {
                Node call = make(Node::Kind::ArithmeticCall);
                call.op = tok.is("ROUND") ? QStringLiteral("R")
                        : tok.is("TRUNC") ? QStringLiteral("T")
                                          : QStringLiteral("M");
                call.arguments = std::move(arguments);
                return add(std::move(call));
            }
        }
        return add(std::move(n));
    }

    // ---- what an expression is

    bool isNumberLiteral(int n) const
    {
        const Node &node = nodes[n];
        if (node.kind == Node::Kind::Unary)
            return isNumberLiteral(node.left);
        return node.kind == Node::Kind::Tokens && node.end == node.begin + 1
                && t[node.begin].kind == TokenKind::Number;
    }

    // The single expression inside a group, or -1.
    int groupExpression(int n) const
    {
        const Node &node = nodes[n];
        if (node.kind != Node::Kind::Group)
            return -1;
        const std::vector<Item> &items = sequences[node.sequence];
        return items.size() == 1 ? items.front().node : -1;
    }

    bool isArithmetic(int n) const
    {
        for (;;) {
            const Node &node = nodes[n];
            switch (node.kind) {
            case Node::Kind::Binary:
                return node.op != QLatin1String("||");
            case Node::Kind::Unary:
                return !isNumberLiteral(n);
            case Node::Kind::ArithmeticCall:
                return true;
            case Node::Kind::Group:
                n = groupExpression(n);
                if (n < 0)
                    return false;
                continue;
            default:
                return false;
            }
        }
    }

    bool isNumeric(int n) const { return isArithmetic(n) || isNumberLiteral(n); }

    bool isTextOrParameter(int n) const
    {
        const Node &node = nodes[n];
        return node.kind == Node::Kind::Tokens && node.end == node.begin + 1
                && (t[node.begin].kind == TokenKind::String
                    || t[node.begin].kind == TokenKind::Parameter);
    }

    // x op y where one side is a number and the other a text literal or a parameter: Oracle
    // converts the text to a number (ORA-01722 when it holds none).
    void markTextComparedWithNumber(const std::vector<Item> &items)
    {
        for (size_t k = 1; k + 1 < items.size(); ++k) {
            const Item &l = items[k - 1], &m = items[k], &r = items[k + 1];
            if (m.node >= 0 || l.node < 0 || r.node < 0)
                continue;
            const Token &cmp = t[m.token];
            if (!(cmp.isOp("=") || cmp.isOp("<>") || cmp.isOp("!=") || cmp.isOp("<")
                  || cmp.isOp("<=") || cmp.isOp(">") || cmp.isOp(">=")))
                continue;
            if (isNumeric(l.node) && isTextOrParameter(r.node))
                nodes[r.node].toNumber = true;
            else if (isNumeric(r.node) && isTextOrParameter(l.node))
                nodes[l.node].toNumber = true;
        }
    }

    // ---- writing

    void emitSequence(int s, Tokens &out)
    {
        for (const Item &item : sequences[s]) {
            if (item.node < 0)
                out.push_back(t[item.token]);
            else
                emitExpression(item.node, out);
        }
    }

    // asText: the value is concatenated, so a number is written with all its digits.
    void emitExpression(int n, Tokens &out, bool asText = false)
    {
        if (nodes[n].toNumber) {
            out.push_back(ident(QStringLiteral("TO_NUMBER")));
            out.push_back(op("("));
        }
        if (isArithmetic(n))
            emitCalc(n, out, asText);
        else
            emitNode(n, out);
        if (nodes[n].toNumber)
            out.push_back(op(")"));
    }

    void emitNode(int n, Tokens &out)
    {
        const Node &node = nodes[n];
        switch (node.kind) {
        case Node::Kind::Tokens:
            out.insert(out.end(), t.begin() + node.begin, t.begin() + node.end);
            return;
        case Node::Kind::Call:
            if (node.aggregate)
                out.push_back(ident(t[node.begin].is("SUM") ? QStringLiteral("NORVA_SUM")
                                                            : QStringLiteral("NORVA_AVG")));
            else
                out.insert(out.end(), t.begin() + node.begin, t.begin() + node.end);
            out.push_back(op("("));
            emitSequence(node.sequence, out);
            out.push_back(op(")"));
            if (node.over >= 0) {
                out.push_back(ident(QStringLiteral("OVER")));
                out.push_back(op("("));
                emitSequence(node.over, out);
                out.push_back(op(")"));
            }
            return;
        case Node::Kind::Group:
            out.push_back(op("("));
            emitSequence(node.sequence, out);
            out.push_back(op(")"));
            return;
        case Node::Kind::Case:
            out.push_back(ident(QStringLiteral("CASE")));
            emitSequence(node.sequence, out);
            out.push_back(ident(QStringLiteral("END")));
            return;
        case Node::Kind::Unary: // a negative number literal
            out.push_back(op("-"));
            emitNode(node.left, out);
            return;
        case Node::Kind::Binary: {
            // Only || gets here. a || b || c is one call: walk down the left operands.
            std::vector<int> operands;
            int k = n;
            while (nodes[k].kind == Node::Kind::Binary && nodes[k].op == QLatin1String("||")) {
                operands.push_back(nodes[k].right);
                k = nodes[k].left;
            }
            operands.push_back(k);
            out.push_back(ident(QStringLiteral("NORVA_CONCAT")));
            out.push_back(op("("));
            for (size_t o = operands.size(); o-- > 0;) {
                emitExpression(operands[o], out, true);
                if (o > 0)
                    out.push_back(op(","));
            }
            out.push_back(op(")"));
            return;
        }
        case Node::Kind::ArithmeticCall:
            emitCalc(n, out); // not reached: arithmetic is written by emitCalc
            return;
        }
    }

    void emitCalc(int n, Tokens &out, bool asText = false)
    {
        QString program;
        std::vector<int> operands;
        writeProgram(n, program, operands);
        out.push_back(
                ident(asText ? QStringLiteral("NORVA_CALC_TEXT") : QStringLiteral("NORVA_CALC")));
        out.push_back(op("("));
        out.push_back({ TokenKind::String, u'\'' + program + u'\'' });
        for (int operand : operands) {
            out.push_back(op(","));
            emitExpression(operand, out);
        }
        out.push_back(op(")"));
    }

    // Appends the postfix program of n; what is not arithmetic becomes an operand "$k".
    void writeProgram(int n, QString &program, std::vector<int> &operands)
    {
        auto word = [&program](const QString &w) {
            if (!program.isEmpty())
                program += u' ';
            program += w;
        };
        const Node &node = nodes[n];
        if (node.kind == Node::Kind::Tokens && isNumberLiteral(n)) {
            word(t[node.begin].text);
            return;
        }
        if (const int inner = groupExpression(n); inner >= 0 && isNumeric(inner)) {
            writeProgram(inner, program, operands);
            return;
        }
        switch (node.kind) {
        case Node::Kind::Unary:
            writeProgram(node.left, program, operands);
            word(QStringLiteral("~"));
            return;
        case Node::Kind::ArithmeticCall:
            for (int a : node.arguments)
                writeProgram(a, program, operands);
            word(node.op == QLatin1String("M") ? node.op
                                               : node.op + QString::number(node.arguments.size()));
            return;
        case Node::Kind::Binary:
            if (node.op != QLatin1String("||")) {
                // A long chain a + b + c ... is a deep left spine: walk it without recursion.
                std::vector<int> spine;
                int k = n;
                while (nodes[k].kind == Node::Kind::Binary && nodes[k].op != QLatin1String("||")) {
                    spine.push_back(k);
                    k = nodes[k].left;
                }
                writeProgram(k, program, operands);
                for (size_t s = spine.size(); s-- > 0;) {
                    writeProgram(nodes[spine[s]].right, program, operands);
                    word(nodes[spine[s]].op);
                }
                return;
            }
            break;
        default:
            break;
        }
        operands.push_back(n);
        word(u'$' + QString::number(operands.size()));
    }
};

Tokens rewriteExpressions(const Tokens &in)
{
    return ExpressionPass(in).run();
}

// ---------------------------------------------------------------------------------------------
// Pass 5: null ordering.

Tokens addNullOrdering(const Tokens &in)
{
    const std::vector<int> depth = depthsOf(in);
    std::vector<bool> itemEnd(in.size(), false); // a NULLS clause goes after these tokens
    for (size_t o = 0; o + 1 < in.size(); ++o) {
        if (!(in[o].is("ORDER") && in[o + 1].is("BY")))
            continue;
        const int d = depth[o];
        size_t i = o + 2;
        size_t itemStart = i;
        for (;; ++i) {
            const bool atEnd = i >= in.size() || depth[i] < d
                    || (depth[i] == d
                        && (in[i].isOp(";") || in[i].is("ROWS") || in[i].is("RANGE")
                            || in[i].is("GROUPS") || in[i].is("LIMIT") || in[i].is("OFFSET")
                            || in[i].is("FETCH") || in[i].is("FOR")));
            if (atEnd || (depth[i] == d && in[i].isOp(","))) {
                if (i == itemStart)
                    throw DatabaseError(oracle::missingExpression());
                const size_t last = i - 1;
                const bool explicitNulls = i - itemStart >= 2 && in[last - 1].is("NULLS");
                if (!explicitNulls)
                    itemEnd[last] = true;
                itemStart = i + 1;
            }
            if (atEnd)
                break;
        }
    }
    Tokens out;
    for (size_t i = 0; i < in.size(); ++i) {
        out.push_back(in[i]);
        if (itemEnd[i]) {
            out.push_back(ident(QStringLiteral("NULLS")));
            out.push_back(
                    ident(in[i].is("DESC") ? QStringLiteral("FIRST") : QStringLiteral("LAST")));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Pass 6: correlated scalar subqueries of a query are evaluated once per value of what they
// refer to. SQLite runs a correlated subquery again for every row that reaches it: for the
// report's counts of an order's items, once per item row of the join, several times each. A
// scalar subquery over plain tables whose every column is qualified becomes
// NORVA_SUBQUERY('its text', ?E, outer values...), which runs the same statement with the
// outer columns and parameters bound and keeps its last result for the last values, one for
// each text in one execution of the statement (?E is the parameter after the statement's own,
// Plan::executionParameter, to which the driver binds a number of its own; see
// SubqueryCache.h). Only queries are rewritten, and only statements of their own (not the
// steps of a block). Only queries are rewritten: a statement that changes data may change what
// a subquery counts while it runs. Counts of the same rows that share conditions become columns
// of one statement, NORVA_SUBQUERY_COLUMN('its text', column, ?E, outer values...) (see
// mergeCounts).

// Words a subquery of this form may hold besides names, literals and operators.
bool isSubqueryKeyword(const Token &t)
{
    static const char *const words[] = { "SELECT",   "FROM", "WHERE", "AND",     "OR",    "NOT",
                                         "NULL",     "IS",   "IN",    "BETWEEN", "LIKE",  "ESCAPE",
                                         "CASE",     "WHEN", "THEN",  "ELSE",    "END",   "AS",
                                         "DISTINCT", "ALL",  "GROUP", "BY",      "HAVING" };
    for (const char *w : words)
        if (t.is(w))
            return true;
    return false;
}

// The statement text and outer values of the subquery t[from..to) (SELECT up to its closing
// parenthesis, exclusive), or nothing when it is not of the form that can be cached.
struct CachedForm
{
    QString text;
    Tokens body; // the statement of text, as tokens
    Tokens arguments; // each outer value, separated by commas
};

// text as an SQL string literal: quotes doubled inside.
QString stringLiteral(const Tokens &text)
{
    return QLatin1Char('\'') + joinTokens(text).replace(QLatin1Char('\''), QStringLiteral("''"))
            + QLatin1Char('\'');
}

std::optional<CachedForm> cachedForm(const Tokens &t, size_t from, size_t to)
{
    // The FROM clause: plain tables with optional aliases, at the subquery's own level.
    size_t fromAt = to;
    for (size_t i = from + 1; i < to; ++i) {
        if (t[i].is("SELECT") || t[i].is("UNION") || t[i].is("INTERSECT") || t[i].is("MINUS")
            || t[i].is("EXCEPT"))
            return std::nullopt; // nested or compound queries stay as written
        if (t[i].is("FROM") && fromAt == to)
            fromAt = i;
    }
    if (fromAt == to)
        return std::nullopt;
    QSet<QString> inner; // what an inner column is qualified with
    size_t i = fromAt + 1;
    for (;;) {
        if (i >= to || !t[i].isName())
            return std::nullopt;
        QString table = t[i].name();
        inner.insert(table);
        inner.insert(table.section(QLatin1Char('.'), -1));
        ++i;
        if (i < to && t[i].isName() && !isClauseWord(t[i])) {
            inner.insert(t[i].name());
            ++i;
        }
        if (i < to && t[i].isOp(",")) {
            ++i;
            continue;
        }
        if (i == to || t[i].is("WHERE") || t[i].is("GROUP") || t[i].is("HAVING"))
            break;
        return std::nullopt; // a join, a derived table or something else
    }
    const size_t fromEnd = i;

    CachedForm form;
    Tokens body;
    QHash<QString, int> outerIndex; // outer value text -> inner parameter number
    const auto outerValue = [&](const Tokens &value) {
        QString key;
        for (const Token &v : value)
            key += v.text + QLatin1Char(' ');
        auto found = outerIndex.constFind(key);
        if (found == outerIndex.constEnd()) {
            found = outerIndex.insert(key, int(outerIndex.size()) + 1);
            if (!form.arguments.empty())
                form.arguments.push_back(op(","));
            form.arguments.insert(form.arguments.end(), value.begin(), value.end());
        }
        return Token{ TokenKind::Parameter, QLatin1Char('?') + QString::number(*found) };
    };
    for (i = from; i < to; ++i) {
        const Token &tok = t[i];
        const bool inFromList = i > fromAt && i < fromEnd;
        if (tok.isName() && i + 2 < to && t[i + 1].isOp(".") && t[i + 2].isName()) {
            if (inner.contains(tok.name())) {
                body.insert(body.end(), { tok, t[i + 1], t[i + 2] });
            } else {
                body.push_back(outerValue({ tok, t[i + 1], t[i + 2] }));
            }
            i += 2;
            continue;
        }
        if (tok.kind == TokenKind::Parameter) {
            body.push_back(outerValue({ tok }));
            continue;
        }
        const bool functionName = i + 1 < to && t[i + 1].isOp("(");
        const bool selectAlias = i < fromAt && i > from + 1 && i + 1 < to
                && (t[i + 1].is("FROM") || t[i + 1].isOp(",")) && endsOperand(t[i - 1]);
        if (tok.isName() && !inFromList && !functionName && !selectAlias
            && !(tok.isIdentifier() && isSubqueryKeyword(tok)))
            return std::nullopt; // a column without its table: inner or outer, left to SQLite
        body.push_back(tok);
    }
    if (outerIndex.isEmpty())
        return std::nullopt; // not correlated: SQLite runs it once already
    form.text = stringLiteral(body);
    form.body = std::move(body);
    return form;
}

// A count of the rows of plain tables under a conjunction, "SELECT COUNT(1) FROM f WHERE c1 AND
// c2 ...", as its parts: counts over the same tables and outer values that share conditions are
// answered by one statement (see cacheCorrelatedSubqueries).
struct CountForm
{
    Tokens from; // the FROM list
    std::vector<Tokens> conditions; // the conjuncts of the WHERE clause, in order
};

std::optional<CountForm> countFormOf(const Tokens &body)
{
    // SELECT COUNT ( 1 | * ) [name] FROM ... WHERE ...
    if (body.size() < 8 || !body[1].is("COUNT") || !body[2].isOp("(")
        || !(body[3].isOp("*") || (body[3].kind == TokenKind::Number && body[3].text == u'1'))
        || !body[4].isOp(")"))
        return std::nullopt;
    size_t i = 5;
    if (i < body.size() && !body[i].is("FROM"))
        ++i; // the column's name
    if (i >= body.size() || !body[i].is("FROM"))
        return std::nullopt;
    CountForm form;
    for (++i; i < body.size() && !body[i].is("WHERE"); ++i)
        form.from.push_back(body[i]);
    if (i >= body.size() || form.from.empty())
        return std::nullopt;
    const std::vector<int> depth = depthsOf(body);
    for (size_t k = i; k < body.size(); ++k)
        if (depth[k] == 0 && (body[k].is("GROUP") || body[k].is("HAVING") || body[k].is("ORDER")))
            return std::nullopt;
    const std::optional<std::vector<Range>> conditions =
            conjunctsOf(body, depth, i + 1, body.size());
    if (!conditions)
        return std::nullopt;
    for (const Range &c : *conditions)
        form.conditions.emplace_back(body.begin() + long(c.first), body.begin() + long(c.second));
    return form;
}

// A condition that can be tested per row inside CASE WHEN without any risk of an error or a
// side effect: columns, literals and parameters compared, IS [NOT] NULL.
bool isPlainComparison(const Tokens &condition)
{
    for (const Token &t : condition) {
        const bool plain = t.isName() || t.isOp(".") || t.kind == TokenKind::Number
                || t.kind == TokenKind::String || t.kind == TokenKind::Parameter || isComparison(t)
                || t.is("IS") || t.is("NOT") || t.is("NULL");
        if (!plain
            || (t.isIdentifier() && isSubqueryKeyword(t) && !t.is("IS") && !t.is("NOT")
                && !t.is("NULL")))
            return false;
    }
    return !condition.empty();
}

// One scalar subquery that can be answered from a kept result.
struct CachedSite
{
    size_t open = 0; // its opening parenthesis
    size_t close = 0; // its closing one
    CachedForm form;
    std::optional<CountForm> count;
    QString mergedText; // not empty: answered by column `column` of this count statement
    int column = 0;
};

// Counts over the same tables with the same outer values and some conditions in common become
// the columns of one statement: "SELECT COUNT(CASE WHEN rest THEN 1 END), ... FROM f WHERE
// common". The report asks up to five counts of an order's items (all, received, partly
// received, waiting...), each an index search and a walk over the same rows; together they
// are one. Only conditions that are plain comparisons move into CASE WHEN (an expression that
// may fail must not run for rows its count never tested), and nothing changes without a
// condition in common (each count may then use an index of its own).
void mergeCounts(std::vector<CachedSite> &sites)
{
    QHash<QString, std::vector<size_t>> groups; // by tables and outer values
    for (size_t s = 0; s < sites.size(); ++s)
        if (sites[s].count)
            groups[joinTokens(sites[s].count->from) + u'\n' + joinTokens(sites[s].form.arguments)]
                    .push_back(s);
    for (std::vector<size_t> members : std::as_const(groups)) {
        QStringList common;
        for (;;) {
            // The first member's conditions that every member has.
            common.clear();
            if (members.size() < 2)
                break;
            for (const Tokens &c : sites[members.front()].count->conditions) {
                const QString text = joinTokens(c);
                const bool everywhere = std::all_of(members.begin(), members.end(), [&](size_t m) {
                    const auto &cs = sites[m].count->conditions;
                    return std::any_of(cs.begin(), cs.end(),
                                       [&](const Tokens &o) { return joinTokens(o) == text; });
                });
                if (everywhere && !common.contains(text))
                    common << text;
            }
            if (common.isEmpty())
                break;
            // A member whose other conditions cannot move into CASE WHEN stays on its own.
            const auto stays = std::find_if(members.begin(), members.end(), [&](size_t m) {
                for (const Tokens &c : sites[m].count->conditions)
                    if (!common.contains(joinTokens(c)) && !isPlainComparison(c))
                        return true;
                return false;
            });
            if (stays == members.end())
                break;
            members.erase(stays);
        }
        if (common.isEmpty())
            continue;
        // One column per distinct set of remaining conditions, in order of first appearance.
        QStringList restOf; // distinct remaining conditions, as text
        std::vector<Tokens> columns;
        std::vector<int> columnOf(members.size());
        for (size_t k = 0; k < members.size(); ++k) {
            Tokens rest;
            for (const Tokens &c : sites[members[k]].count->conditions) {
                if (common.contains(joinTokens(c)))
                    continue;
                if (!rest.empty())
                    rest.push_back(ident(QStringLiteral("AND")));
                rest.insert(rest.end(), c.begin(), c.end());
            }
            const QString key = joinTokens(rest);
            qsizetype at = restOf.indexOf(key);
            if (at < 0) {
                at = restOf.size();
                restOf << key;
                columns.push_back(std::move(rest));
            }
            columnOf[k] = int(at) + 1;
        }
        if (columns.size() < 2)
            continue; // one text: already answered once per outer values
        const CountForm &first = *sites[members.front()].count;
        Tokens merged{ ident(QStringLiteral("SELECT")) };
        for (size_t c = 0; c < columns.size(); ++c) {
            if (c > 0)
                merged.push_back(op(","));
            merged.insert(merged.end(), { ident(QStringLiteral("COUNT")), op("(") });
            if (columns[c].empty()) {
                merged.push_back(Token{ TokenKind::Number, QStringLiteral("1") });
            } else {
                merged.insert(merged.end(),
                              { ident(QStringLiteral("CASE")), ident(QStringLiteral("WHEN")) });
                merged.insert(merged.end(), columns[c].begin(), columns[c].end());
                merged.insert(merged.end(),
                              { ident(QStringLiteral("THEN")),
                                Token{ TokenKind::Number, QStringLiteral("1") },
                                ident(QStringLiteral("END")) });
            }
            merged.push_back(op(")"));
        }
        merged.push_back(ident(QStringLiteral("FROM")));
        merged.insert(merged.end(), first.from.begin(), first.from.end());
        merged.push_back(ident(QStringLiteral("WHERE")));
        bool firstCondition = true;
        for (const Tokens &c : first.conditions) {
            if (!common.contains(joinTokens(c)))
                continue;
            if (!firstCondition)
                merged.push_back(ident(QStringLiteral("AND")));
            firstCondition = false;
            merged.insert(merged.end(), c.begin(), c.end());
        }
        const QString text = stringLiteral(merged);
        for (size_t k = 0; k < members.size(); ++k) {
            sites[members[k]].mergedText = text;
            sites[members[k]].column = columnOf[k];
        }
    }
}

Tokens cacheCorrelatedSubqueries(const Tokens &in, int *executionParameter)
{
    *executionParameter = 0;
    if (in.empty() || !in.front().is("SELECT"))
        return in;
    // The execution's number is bound to a parameter after the statement's own: a named one
    // would take the number after the highest "?N" written before it, which a later "?N" may
    // also be.
    int highest = 0;
    for (const Token &t : in)
        highest = std::max(highest, parameterNumber(t));
    const Token execution{ TokenKind::Parameter, QLatin1Char('?') + QString::number(highest + 1) };
    // The matching parenthesis of each opening one, and the opening one around each token.
    std::vector<size_t> match(in.size(), 0);
    std::vector<size_t> enclosing(in.size(), std::string::npos);
    std::vector<size_t> open;
    for (size_t i = 0; i < in.size(); ++i) {
        enclosing[i] = open.empty() ? std::string::npos : open.back();
        if (in[i].isOp("("))
            open.push_back(i);
        else if (in[i].isOp(")") && !open.empty()) {
            match[open.back()] = i;
            open.pop_back();
        }
    }
    const auto scalarContext = [&](size_t paren) {
        if (paren == 0)
            return false;
        const Token &before = in[paren - 1];
        if (before.isOp("(") || isComparison(before) || before.isOp("+") || before.isOp("-")
            || before.isOp("*") || before.isOp("/"))
            return true;
        // An argument of a function call: a comma inside the parentheses after a name.
        const size_t call = enclosing[paren];
        return before.isOp(",") && call != std::string::npos && call > 0 && in[call - 1].isName()
                && !in[call - 1].is("IN") && !isClauseWord(in[call - 1]);
    };
    std::vector<CachedSite> sites;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i].isOp("(") && i + 1 < in.size() && in[i + 1].is("SELECT") && scalarContext(i)) {
            if (std::optional<CachedForm> form = cachedForm(in, i + 1, match[i])) {
                CachedSite site;
                site.open = i;
                site.close = match[i];
                site.count = countFormOf(form->body);
                site.form = std::move(*form);
                sites.push_back(std::move(site));
                i = match[i];
            }
        }
    }
    if (sites.empty())
        return in;
    mergeCounts(sites);
    Tokens out;
    out.reserve(in.size());
    size_t next = 0; // the next site
    for (size_t i = 0; i < in.size(); ++i) {
        if (next < sites.size() && sites[next].open == i) {
            const CachedSite &site = sites[next++];
            const bool merged = !site.mergedText.isEmpty();
            out.push_back(ident(merged ? QStringLiteral("NORVA_SUBQUERY_COLUMN")
                                       : QStringLiteral("NORVA_SUBQUERY")));
            out.push_back(op("("));
            out.push_back(Token{ TokenKind::String, merged ? site.mergedText : site.form.text });
            out.push_back(op(","));
            if (merged) {
                out.push_back(Token{ TokenKind::Number, QString::number(site.column) });
                out.push_back(op(","));
            }
            out.push_back(execution);
            out.push_back(op(","));
            out.insert(out.end(), site.form.arguments.begin(), site.form.arguments.end());
            out.push_back(op(")"));
            i = site.close;
            continue;
        }
        out.push_back(in[i]);
    }
    *executionParameter = highest + 1;
    return out;
}

// ---------------------------------------------------------------------------------------------
// Pass 7: joins whose rows count only as a set. A query that groups by every column it selects
// and computes nothing per group (or a SELECT DISTINCT) lists each distinct row once, however
// often the row comes. Below such a query, through UNION [ALL] branches and through queries
// that only filter and compute columns row by row, a join of plain tables keeps only the
// tables whose columns it selects; the others, with the conditions that name them, become one
// EXISTS (SELECT 1 FROM those WHERE those conditions). The same distinct rows come, each once
// instead of once per matching row of the tables moved: the report's orders came once per item,
// and were computed, counted and sorted once per item. Nothing changes when a column without
// its table, a top-level OR, an aggregate, a window, "*" or anything but plain tables with
// aliases is found. (The grouping itself stays: SQLite sorts the rows for it in memory, where
// SELECT DISTINCT's index of rows spills to a temporary file.)

bool isAggregateName(const Token &t)
{
    static const char *const names[] = { "COUNT",        "SUM",       "AVG",       "MIN",
                                         "MAX",          "NORVA_SUM", "NORVA_AVG", "TOTAL",
                                         "GROUP_CONCAT", "LISTAGG",   "STDDEV",    "VARIANCE",
                                         "MEDIAN" };
    for (const char *n : names)
        if (t.is(n))
            return true;
    return false;
}

bool isPlainKeyword(const Token &t)
{
    static const char *const words[] = { "SELECT",  "FROM",  "WHERE", "AND",     "OR",    "NOT",
                                         "NULL",    "IS",    "IN",    "BETWEEN", "LIKE",  "ESCAPE",
                                         "CASE",    "WHEN",  "THEN",  "ELSE",    "END",   "AS",
                                         "EXISTS",  "GROUP", "BY",    "HAVING",  "ORDER", "ASC",
                                         "DESC",    "NULLS", "FIRST", "LAST",    "UNION", "ALL",
                                         "DISTINCT" };
    if (!t.isIdentifier())
        return false;
    for (const char *w : words)
        if (t.is(w))
            return true;
    return false;
}

// One query block [select, end) at the depth of its SELECT, and its clauses (npos when absent).
struct QueryBlock
{
    size_t select = 0;
    size_t end = 0;
    size_t from = std::string::npos;
    size_t where = std::string::npos;
    size_t group = std::string::npos;
    bool other = false; // HAVING, ORDER BY, CONNECT BY, a window: left as they are
};

constexpr size_t None = std::string::npos;

bool isSetOperator(const Token &t)
{
    return t.is("UNION") || t.is("INTERSECT") || t.is("MINUS") || t.is("EXCEPT");
}

QueryBlock queryBlock(const Tokens &t, const std::vector<int> &depth, size_t select)
{
    QueryBlock b;
    b.select = select;
    const int d = depth[select];
    size_t i = select + 1;
    for (; i < t.size() && depth[i] >= d; ++i) {
        if (depth[i] != d)
            continue;
        if (isSetOperator(t[i]))
            break;
        if (t[i].is("FROM") && b.from == None)
            b.from = i;
        else if (t[i].is("WHERE") && b.where == None)
            b.where = i;
        else if (t[i].is("GROUP") && b.group == None)
            b.group = i;
        else if (t[i].is("HAVING") || t[i].is("ORDER") || t[i].is("CONNECT") || t[i].is("START")
                 || t[i].is("OVER") || t[i].is("WINDOW") || t[i].is("LIMIT"))
            b.other = true;
    }
    b.end = i;
    return b;
}

// The branches of the query in parentheses at open: the SELECT of each, when every set
// operator between them is UNION [ALL]; nothing otherwise.
std::vector<size_t> unionBranches(const Tokens &t, const std::vector<int> &depth, size_t open)
{
    const size_t close = matchForward(t, open);
    std::vector<size_t> branches;
    size_t i = open + 1;
    for (;;) {
        if (i >= close || !t[i].is("SELECT"))
            return {};
        const QueryBlock b = queryBlock(t, depth, i);
        branches.push_back(i);
        if (b.end == close)
            return branches;
        if (!t[b.end].is("UNION"))
            return {};
        i = b.end + 1;
        if (i < close && t[i].is("ALL"))
            ++i;
    }
}

// True when [from, to), a query's own text, computes nothing over several rows: no aggregate
// outside the queries nested in it, no window anywhere (ROWNUM and the like are caught as
// columns without their table).
bool computesPerRow(const Tokens &t, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        if (t[i].is("OVER"))
            return false;
        if (t[i].isOp("(") && i + 1 < to && t[i + 1].is("SELECT")) {
            const size_t close = matchForward(t, i);
            for (size_t k = i; k < close; ++k)
                if (t[k].is("OVER"))
                    return false;
            i = close;
            continue;
        }
        if (isAggregateName(t[i]) && i + 1 < to && t[i + 1].isOp("("))
            return false;
    }
    return true;
}

// True when the select list [from, to) at depth d takes every column of a table ("*").
bool selectsAll(const Tokens &t, const std::vector<int> &depth, size_t from, size_t to, int d)
{
    for (size_t i = from; i < to; ++i)
        if (depth[i] == d && t[i].isOp("*")
            && (t[i - 1].is("SELECT") || t[i - 1].is("DISTINCT") || t[i - 1].isOp(",")))
            return true;
    return false;
}

// True when every column named in [from, to) is qualified with its table (nested queries
// included): a bare name is a function, a keyword, a table or alias of a FROM list, or a
// select-list alias.
bool everyColumnQualified(const Tokens &t, size_t from, size_t to)
{
    std::vector<bool> inFromList; // per open parenthesis level, from `from` on
    int level = 0;
    std::vector<int> fromAtLevel; // levels whose FROM list is being read
    for (size_t i = from; i < to; ++i) {
        const Token &tok = t[i];
        if (tok.isOp("(")) {
            ++level;
            continue;
        }
        if (tok.isOp(")")) {
            if (!fromAtLevel.empty() && fromAtLevel.back() == level)
                fromAtLevel.pop_back();
            --level;
            continue;
        }
        if (tok.is("FROM")) {
            fromAtLevel.push_back(level);
            continue;
        }
        if ((tok.is("WHERE") || tok.is("GROUP") || tok.is("ORDER") || tok.is("HAVING")
             || isSetOperator(tok))
            && !fromAtLevel.empty() && fromAtLevel.back() == level) {
            fromAtLevel.pop_back();
            continue;
        }
        if (!tok.isName())
            continue;
        if (i + 1 < to && (t[i + 1].isOp("(") || t[i + 1].isOp(".")))
            continue; // a function, or a table before its column
        if (i > from && t[i - 1].isOp("."))
            continue; // a qualified column
        if (isPlainKeyword(tok))
            continue;
        if (!fromAtLevel.empty() && fromAtLevel.back() == level)
            continue; // a table or its alias
        const bool alias = i > from && (endsOperand(t[i - 1]) || t[i - 1].is("AS"))
                && (i + 1 == to || t[i + 1].isOp(",") || t[i + 1].is("FROM"));
        if (alias)
            continue;
        return false;
    }
    return true;
}

bool names(const Tokens &t, size_t from, size_t to, const QString &alias)
{
    for (size_t i = from; i + 1 < to; ++i)
        if (t[i].isName() && t[i + 1].isOp(".") && t[i].name() == alias
            && (i == from || !t[i - 1].isOp(".")))
            return true;
    return false;
}

// Replacements found by the pass: [begin, end) becomes tokens.
struct Replacement
{
    size_t begin;
    size_t end;
    Tokens tokens;
};

// The tables of a FROM list [from, end) of plain tables with aliases, "name alias, name
// alias ...": where each name is (its alias follows); nothing for any other FROM list.
std::optional<std::vector<size_t>> plainTables(const Tokens &t, size_t from, size_t end)
{
    std::vector<size_t> tables;
    for (size_t i = from;;) {
        if (i + 1 >= end || !t[i].isName() || !t[i + 1].isName() || isClauseWord(t[i + 1])
            || isPlainKeyword(t[i]))
            return std::nullopt;
        tables.push_back(i);
        i += 2;
        if (i == end)
            return tables;
        if (!t[i].isOp(","))
            return std::nullopt;
        ++i;
    }
}

// The join block at select, in a set context: moves the tables it selects nothing from into
// an EXISTS.
void joinAsSemiJoin(const Tokens &t, const std::vector<int> &depth, const QueryBlock &b,
                    std::vector<Replacement> *out)
{
    if (b.from == None || b.where == None || b.group != None || b.other)
        return;
    const int d = depth[b.select];
    // FROM name alias, name alias ... WHERE
    struct Table
    {
        size_t begin; // the name; the alias follows
        QString alias;
    };
    const std::optional<std::vector<size_t>> tableNames = plainTables(t, b.from + 1, b.where);
    if (!tableNames)
        return;
    std::vector<Table> tables;
    for (const size_t i : *tableNames)
        tables.push_back({ i, t[i + 1].name() });
    if (tables.size() < 2)
        return;
    if (!computesPerRow(t, b.select + 1, b.end) || selectsAll(t, depth, b.select, b.from, d)
        || !everyColumnQualified(t, b.select + 1, b.from)
        || !everyColumnQualified(t, b.where + 1, b.end))
        return;
    if (b.select + 1 < b.from && t[b.select + 1].is("DISTINCT"))
        return; // already a set
    std::vector<const Table *> kept, moved;
    for (const Table &table : tables)
        (names(t, b.select + 1, b.from, table.alias) ? kept : moved).push_back(&table);
    if (moved.empty() || kept.empty())
        return;
    const std::optional<std::vector<Range>> conditions = conjunctsOf(t, depth, b.where + 1, b.end);
    if (!conditions)
        return;
    std::vector<Range> outer, inner;
    for (const Range &c : *conditions) {
        bool namesMoved = false;
        for (const Table *m : moved)
            namesMoved = namesMoved || names(t, c.first, c.second, m->alias);
        (namesMoved ? inner : outer).push_back(c);
    }
    Tokens tokens{ ident(QStringLiteral("FROM")) };
    const auto addTables = [&](const std::vector<const Table *> &list) {
        for (size_t k = 0; k < list.size(); ++k) {
            if (k > 0)
                tokens.push_back(op(","));
            tokens.push_back(t[list[k]->begin]);
            tokens.push_back(t[list[k]->begin + 1]);
        }
    };
    const auto addConditions = [&](const std::vector<Range> &list) {
        for (size_t k = 0; k < list.size(); ++k) {
            if (k > 0)
                tokens.push_back(ident(QStringLiteral("AND")));
            tokens.insert(tokens.end(), t.begin() + long(list[k].first),
                          t.begin() + long(list[k].second));
        }
    };
    addTables(kept);
    tokens.push_back(ident(QStringLiteral("WHERE")));
    addConditions(outer);
    if (!outer.empty())
        tokens.push_back(ident(QStringLiteral("AND")));
    tokens.insert(tokens.end(),
                  { ident(QStringLiteral("EXISTS")), op("("), ident(QStringLiteral("SELECT")),
                    Token{ TokenKind::Number, QStringLiteral("1") },
                    ident(QStringLiteral("FROM")) });
    addTables(moved);
    if (!inner.empty()) {
        tokens.push_back(ident(QStringLiteral("WHERE")));
        addConditions(inner);
    }
    tokens.push_back(op(")"));
    out->push_back({ b.from, b.end, std::move(tokens) });
}

// The query at select, whose rows count only as a set.
void inSetContext(const Tokens &t, const std::vector<int> &depth, size_t select,
                  std::vector<Replacement> *out)
{
    const QueryBlock b = queryBlock(t, depth, select);
    if (b.from == None || b.from + 1 >= b.end || b.group != None || b.other
        || !computesPerRow(t, select + 1, b.end))
        return;
    // A query over one derived table: its rows are filtered and computed one by one.
    if (t[b.from + 1].isOp("(")) {
        const size_t close = matchForward(t, b.from + 1);
        const size_t after = close + 1;
        const bool alone = after == b.end || after == b.where
                || (after + 1 <= b.end && t[after].isName() && !isClauseWord(t[after])
                    && (after + 1 == b.end || after + 1 == b.where));
        if (!alone)
            return;
        for (const size_t branch : unionBranches(t, depth, b.from + 1))
            inSetContext(t, depth, branch, out);
        return;
    }
    joinAsSemiJoin(t, depth, b, out);
}

// The derived tables whose rows count only as a set: the opening parenthesis of each, in
//   SELECT DISTINCT ... FROM (query) [alias] [WHERE ...], or
//   SELECT a, b, ... FROM (query) [alias] [WHERE ...] GROUP BY the same names and nothing after.
std::vector<size_t> setContexts(const Tokens &in, const std::vector<int> &depth)
{
    std::vector<size_t> found;
    if (in.empty() || !in.front().is("SELECT"))
        return found;
    for (size_t s = 0; s < in.size(); ++s) {
        if (!in[s].is("SELECT"))
            continue;
        const QueryBlock b = queryBlock(in, depth, s);
        if (b.from == None || b.other || b.from == s + 1 || b.from + 1 >= b.end
            || !in[b.from + 1].isOp("("))
            continue;
        const size_t close = matchForward(in, b.from + 1);
        const size_t after = close + 1;
        const size_t next = b.where != None ? b.where : b.group != None ? b.group : b.end;
        if (!(after == next
              || (after + 1 == next && in[after].isName() && !isClauseWord(in[after]))))
            continue;
        if (in[s + 1].is("DISTINCT")) {
            if (b.group != None || !computesPerRow(in, s + 1, b.end))
                continue;
        } else {
            if (b.group == None || b.group + 2 >= b.end || !in[b.group + 1].is("BY"))
                continue;
            QSet<QString> selected, grouped;
            bool plain = true;
            const auto collect = [&](size_t from, size_t to, QSet<QString> *into) {
                for (size_t i = from; i < to; i += 2) {
                    if (!in[i].isName() || isPlainKeyword(in[i])
                        || (i + 1 < to && !in[i + 1].isOp(",")))
                        plain = false;
                    else
                        into->insert(in[i].name());
                }
            };
            collect(s + 1, b.from, &selected);
            collect(b.group + 2, b.end, &grouped);
            if (!plain || selected != grouped)
                continue;
        }
        found.push_back(b.from + 1);
    }
    return found;
}

// in with the replacements made (those inside one already made are dropped).
Tokens replaced(const Tokens &in, std::vector<Replacement> replacements)
{
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement &a, const Replacement &b) { return a.begin < b.begin; });
    Tokens out;
    size_t at = 0;
    for (const Replacement &r : replacements) {
        if (r.begin < at)
            continue; // inside one already replaced (a query nested in a moved condition)
        out.insert(out.end(), in.begin() + long(at), in.begin() + long(r.begin));
        out.insert(out.end(), r.tokens.begin(), r.tokens.end());
        at = r.end;
    }
    out.insert(out.end(), in.begin() + long(at), in.end());
    return out;
}

Tokens joinsAsSets(const Tokens &in)
{
    if (in.empty() || !in.front().is("SELECT"))
        return in;
    const std::vector<int> depth = depthsOf(in);
    std::vector<Replacement> replacements;
    for (const size_t open : setContexts(in, depth))
        for (const size_t branch : unionBranches(in, depth, open))
            inSetContext(in, depth, branch, &replacements);
    if (replacements.empty())
        return in;
    return replaced(in, std::move(replacements));
}

// ---------------------------------------------------------------------------------------------
// Pass 8: branches that read the same tables, read together. Below a query whose rows count
// only as a set (pass 7), a UNION [ALL] whose branches join the same plain tables (the same
// FROM list) and differ only in select-list items and in conditions of their WHERE clauses
// becomes one query over those tables joined with one row per branch:
//
//   SELECT items FROM tables CROSS JOIN (SELECT 1 NORVA_BRANCH UNION ALL SELECT 2 ... LIMIT n)
//          NORVA_BRANCHES
//    WHERE the conditions every branch has
//      AND ((NORVA_BRANCHES.NORVA_BRANCH = 1 AND the rest of branch 1's) OR ...)  LIMIT -1
//
// An item that differs becomes CASE NORVA_BRANCHES.NORVA_BRANCH WHEN 1 THEN ... END under its
// name; only expressions, since a column would lose its affinity in a CASE. A branch may also
// filter such a query, "SELECT W.* FROM (query) W [WHERE ...]", every branch with the same W:
// the branch number then comes through W, which lists its columns. The same rows come, each
// as often: a row of the tables is read, and its subqueries asked, once instead of once per
// branch, and its branches' rows come one after the other, so a kept subquery result serves
// them all (the report read every order three times). The limits are SQLite's cues: LIMIT -1
// keeps the rows made once (merged into the grouping above, its expressions would be computed
// again after the sort), LIMIT n keeps the branch numbers a table of their own, and CROSS JOIN
// keeps them the inner loop. Nothing changes when a branch groups, orders, has a column without
// its table, a top-level OR, or tables other than plain ones with aliases.

// The items of a select list [from, to), split at its own commas.
std::vector<Range> itemsOf(const Tokens &t, const std::vector<int> &depth, size_t from, size_t to)
{
    std::vector<Range> items;
    size_t start = from;
    for (size_t i = from; i <= to; ++i) {
        if (i < to && !(depth[i] == depth[from] && t[i].isOp(",")))
            continue;
        items.emplace_back(start, i);
        start = i + 1;
    }
    return items;
}

bool sameTokens(const Tokens &t, Range a, Range b)
{
    if (a.second - a.first != b.second - b.first)
        return false;
    for (size_t i = 0; i < a.second - a.first; ++i)
        if (t[a.first + i].kind != t[b.first + i].kind
            || t[a.first + i].text != t[b.first + i].text)
            return false;
    return true;
}

// A select-list item and the name of its column: "expression name", "expression AS name",
// "A . C" or "C" (these two are columns).
struct NamedItem
{
    Range expression;
    Token name;
    bool column = false;
};

// The column's name when [begin, end) is a column, "A . C" or "C", also in parentheses
// (which keep its affinity).
std::optional<Token> columnName(const Tokens &t, size_t begin, size_t end)
{
    while (end >= begin + 2 && t[begin].isOp("(") && matchForward(t, begin) == end - 1) {
        ++begin;
        --end;
    }
    if (end == begin + 1 && t[begin].isName() && !isPlainKeyword(t[begin]))
        return t[begin];
    if (end == begin + 3 && t[begin].isName() && t[begin + 1].isOp(".") && t[begin + 2].isName())
        return t[begin + 2];
    return std::nullopt;
}

std::optional<NamedItem> namedItem(const Tokens &t, Range item)
{
    const auto [begin, end] = item;
    if (const std::optional<Token> name = columnName(t, begin, end))
        return NamedItem{ item, *name, true };
    if (end < begin + 2 || !t[end - 1].isName() || isClauseWord(t[end - 1]))
        return std::nullopt;
    size_t expressionEnd = end - 1;
    if (t[end - 2].is("AS"))
        --expressionEnd;
    else if (!endsOperand(t[end - 2]))
        return std::nullopt;
    if (expressionEnd <= begin)
        return std::nullopt;
    return NamedItem{ { begin, expressionEnd },
                      t[end - 1],
                      columnName(t, begin, expressionEnd).has_value() };
}

// One branch: [SELECT W . * FROM (] SELECT items FROM tables [WHERE conditions] [) W [WHERE
// filter]].
struct FusableBranch
{
    std::vector<Range> items;
    Range tables; // the FROM list
    std::vector<Range> conditions;
    std::optional<Token> wrapper; // W
    std::optional<Range> filter; // the wrapper's WHERE clause, without WHERE
};

std::optional<FusableBranch> fusableBranch(const Tokens &t, const std::vector<int> &depth,
                                           size_t select)
{
    FusableBranch branch;
    QueryBlock b = queryBlock(t, depth, select);
    if (b.from == None || b.group != None || b.other || b.from + 1 >= b.end)
        return std::nullopt;
    if (t[b.from + 1].isOp("(")) {
        const size_t close = matchForward(t, b.from + 1);
        if (b.from != select + 4 || !t[select + 1].isName() || !t[select + 2].isOp(".")
            || !t[select + 3].isOp("*") || close + 1 >= b.end || !t[close + 1].isName()
            || isClauseWord(t[close + 1]) || t[close + 1].name() != t[select + 1].name()
            || !(close + 2 == b.end || close + 2 == b.where) || !t[b.from + 2].is("SELECT"))
            return std::nullopt;
        branch.wrapper = t[select + 1];
        if (b.where != None) {
            if (b.where + 1 >= b.end || !computesPerRow(t, b.where + 1, b.end)
                || !everyColumnQualified(t, b.where + 1, b.end))
                return std::nullopt;
            branch.filter = Range{ b.where + 1, b.end };
        }
        b = queryBlock(t, depth, b.from + 2);
        if (b.end != close || b.from == None || b.group != None || b.other)
            return std::nullopt;
    }
    const int d = depth[b.select];
    if (t[b.select + 1].is("DISTINCT") || t[b.select + 1].is("ALL")
        || !computesPerRow(t, b.select + 1, b.end) || selectsAll(t, depth, b.select, b.from, d)
        || !everyColumnQualified(t, b.select + 1, b.end) || b.from == b.select + 1)
        return std::nullopt;
    const size_t tablesEnd = b.where != None ? b.where : b.end;
    if (!plainTables(t, b.from + 1, tablesEnd))
        return std::nullopt;
    branch.tables = { b.from + 1, tablesEnd };
    branch.items = itemsOf(t, depth, b.select + 1, b.from);
    if (b.where != None) {
        std::optional<std::vector<Range>> conditions = conjunctsOf(t, depth, b.where + 1, b.end);
        if (!conditions)
            return std::nullopt;
        branch.conditions = std::move(*conditions);
    }
    return branch;
}

// The branches of the compound at open read together, or nothing.
std::optional<Tokens> fusedBranches(const Tokens &t, const std::vector<int> &depth, size_t open)
{
    const std::vector<size_t> selects = unionBranches(t, depth, open);
    if (selects.size() < 2)
        return std::nullopt;
    std::vector<FusableBranch> branches;
    for (const size_t select : selects) {
        std::optional<FusableBranch> branch = fusableBranch(t, depth, select);
        if (!branch)
            return std::nullopt;
        branches.push_back(std::move(*branch));
    }
    const FusableBranch &first = branches.front();
    for (const FusableBranch &b : branches)
        if (!sameTokens(t, b.tables, first.tables) || b.items.size() != first.items.size()
            || b.wrapper.has_value() != first.wrapper.has_value()
            || (b.wrapper && b.wrapper->name() != first.wrapper->name()))
            return std::nullopt;

    const auto numberToken = [](size_t n) {
        return Token{ TokenKind::Number, QString::number(n) };
    };
    const auto branchNumber = [&](Tokens *out, const std::optional<Token> &table) {
        out->push_back(table ? *table : ident(QStringLiteral("NORVA_BRANCHES")));
        out->push_back(op("."));
        out->push_back(ident(QStringLiteral("NORVA_BRANCH")));
    };
    const auto append = [&](Tokens *out, Range r) {
        out->insert(out->end(), t.begin() + long(r.first), t.begin() + long(r.second));
    };

    // The select list: an item the same in every branch as it is, others by branch.
    Tokens core{ ident(QStringLiteral("SELECT")) };
    std::vector<Token> columnNames;
    QSet<QString> seenNames;
    for (size_t p = 0; p < first.items.size(); ++p) {
        if (p > 0)
            core.push_back(op(","));
        bool same = true;
        for (const FusableBranch &b : branches)
            same = same && sameTokens(t, b.items[p], first.items[p]);
        const std::optional<NamedItem> named = namedItem(t, first.items[p]);
        if (first.wrapper) {
            if (!named || seenNames.contains(named->name.name()))
                return std::nullopt; // the wrapper could not list it
            seenNames.insert(named->name.name());
            columnNames.push_back(named->name);
        }
        if (same) {
            append(&core, first.items[p]);
            continue;
        }
        core.push_back(ident(QStringLiteral("CASE")));
        branchNumber(&core, std::nullopt);
        for (size_t k = 0; k < branches.size(); ++k) {
            const std::optional<NamedItem> item = namedItem(t, branches[k].items[p]);
            if (!named || !item || item->column || item->name.name() != named->name.name()
                || t[item->expression.first].is("CAST"))
                return std::nullopt;
            core.push_back(ident(QStringLiteral("WHEN")));
            core.push_back(numberToken(k + 1));
            core.push_back(ident(QStringLiteral("THEN")));
            append(&core, item->expression);
        }
        core.push_back(ident(QStringLiteral("END")));
        core.push_back(named->name);
    }
    if (first.wrapper) {
        core.push_back(op(","));
        branchNumber(&core, std::nullopt);
    }

    // FROM the tables, then the branch numbers.
    core.push_back(ident(QStringLiteral("FROM")));
    append(&core, first.tables);
    core.insert(core.end(),
                { ident(QStringLiteral("CROSS")), ident(QStringLiteral("JOIN")), op("("),
                  ident(QStringLiteral("SELECT")), numberToken(1),
                  ident(QStringLiteral("NORVA_BRANCH")) });
    for (size_t k = 2; k <= branches.size(); ++k)
        core.insert(core.end(),
                    { ident(QStringLiteral("UNION")), ident(QStringLiteral("ALL")),
                      ident(QStringLiteral("SELECT")), numberToken(k) });
    core.insert(core.end(),
                { ident(QStringLiteral("LIMIT")), numberToken(branches.size()), op(")"),
                  ident(QStringLiteral("NORVA_BRANCHES")) });

    // The conditions every branch has, then each branch's own.
    const auto has = [&](const FusableBranch &b, Range condition) {
        for (const Range &c : b.conditions)
            if (sameTokens(t, c, condition))
                return true;
        return false;
    };
    std::vector<Range> shared;
    for (const Range &c : first.conditions) {
        bool everywhere = true;
        for (const FusableBranch &b : branches)
            everywhere = everywhere && has(b, c);
        if (everywhere)
            shared.push_back(c);
    }
    std::vector<std::vector<Range>> own(branches.size());
    bool anyOwn = false;
    for (size_t k = 0; k < branches.size(); ++k)
        for (const Range &c : branches[k].conditions)
            if (!std::any_of(shared.begin(), shared.end(),
                             [&](Range s) { return sameTokens(t, s, c); })) {
                own[k].push_back(c);
                anyOwn = true;
            }
    if (!shared.empty() || anyOwn)
        core.push_back(ident(QStringLiteral("WHERE")));
    for (size_t k = 0; k < shared.size(); ++k) {
        if (k > 0)
            core.push_back(ident(QStringLiteral("AND")));
        append(&core, shared[k]);
    }
    // ((B = 1 AND (rest)) OR (B = 2) ...), with the branch column of table.
    const auto byBranch = [&](Tokens *out, const std::optional<Token> &table,
                              const std::vector<std::vector<Range>> &conditions) {
        out->push_back(op("("));
        for (size_t k = 0; k < conditions.size(); ++k) {
            if (k > 0)
                out->push_back(ident(QStringLiteral("OR")));
            out->push_back(op("("));
            branchNumber(out, table);
            out->push_back(op("="));
            out->push_back(numberToken(k + 1));
            for (const Range &c : conditions[k]) {
                out->insert(out->end(), { ident(QStringLiteral("AND")), op("(") });
                append(out, c);
                out->push_back(op(")"));
            }
            out->push_back(op(")"));
        }
        out->push_back(op(")"));
    };
    if (anyOwn) {
        if (!shared.empty())
            core.push_back(ident(QStringLiteral("AND")));
        byBranch(&core, std::nullopt, own);
    }

    const Tokens limit{ ident(QStringLiteral("LIMIT")),
                        Token{ TokenKind::Number, QStringLiteral("-1") } };
    if (!first.wrapper) {
        core.insert(core.end(), limit.begin(), limit.end());
        return core;
    }
    // SELECT W . c1 , ... FROM ( core ) W [WHERE (W . NORVA_BRANCH = 1 AND (filter)) OR ...]
    Tokens out{ ident(QStringLiteral("SELECT")) };
    for (size_t c = 0; c < columnNames.size(); ++c) {
        if (c > 0)
            out.push_back(op(","));
        out.insert(out.end(), { *first.wrapper, op("."), columnNames[c] });
    }
    out.insert(out.end(), { ident(QStringLiteral("FROM")), op("(") });
    out.insert(out.end(), core.begin(), core.end());
    out.insert(out.end(), { op(")"), *first.wrapper });
    std::vector<std::vector<Range>> filters(branches.size());
    bool anyFilter = false;
    for (size_t k = 0; k < branches.size(); ++k)
        if (branches[k].filter) {
            filters[k].push_back(*branches[k].filter);
            anyFilter = true;
        }
    if (anyFilter) {
        out.push_back(ident(QStringLiteral("WHERE")));
        byBranch(&out, first.wrapper, filters);
    }
    out.insert(out.end(), limit.begin(), limit.end());
    return out;
}

Tokens branchesReadTogether(const Tokens &in)
{
    if (in.empty() || !in.front().is("SELECT"))
        return in;
    const std::vector<int> depth = depthsOf(in);
    std::vector<Replacement> replacements;
    for (const size_t open : setContexts(in, depth))
        if (std::optional<Tokens> fused = fusedBranches(in, depth, open))
            replacements.push_back({ open + 1, matchForward(in, open), std::move(*fused) });
    if (replacements.empty())
        return in;
    return replaced(in, std::move(replacements));
}

// ---------------------------------------------------------------------------------------------
// Pass 9: the same query reading a range's table in its own order. Where every query block
// that tests "A.COL BETWEEN ?low AND ?high" tests the same table, column and parameters, reads
// A as a plain table of its FROM and tests A.COL nowhere else, the plan also holds the query
// with "NOT INDEXED" after each such A. Only the access path differs: the rows are the same.

struct RangeRead
{
    QString table;
    QString column;
    int low = 0;
    int high = 0;
    std::vector<size_t> insertAfter; // the alias tokens in FROM
};

std::optional<RangeRead> rangeReadOf(const Tokens &t)
{
    const std::vector<int> depth = depthsOf(t);
    std::optional<RangeRead> found;
    for (size_t i = 3; i + 3 < t.size(); ++i) {
        if (!t[i].is("BETWEEN") || !t[i - 1].isName() || !t[i - 2].isOp(".") || !t[i - 3].isName()
            || (i >= 4 && t[i - 4].isOp(".")) || parameterNumber(t[i + 1]) == 0
            || !t[i + 2].is("AND") || parameterNumber(t[i + 3]) == 0)
            continue;
        const int d = depth[i];
        // The block's WHERE and FROM: the nearest ones before the test at its depth.
        size_t where = None, from = None;
        for (size_t k = i; k-- > 0 && depth[k] >= d;) {
            if (depth[k] != d)
                continue;
            if (where == None && t[k].is("WHERE")) {
                where = k;
            } else if (where != None && t[k].is("FROM")) {
                from = k;
                break;
            } else if (t[k].is("SELECT") || isSetOperator(t[k])) {
                break;
            }
        }
        if (where == None || from == None)
            return std::nullopt;
        // The end of the block's WHERE.
        size_t end = i;
        while (end < t.size() && depth[end] >= d
               && !(depth[end] == d
                    && (isSetOperator(t[end]) || t[end].is("GROUP") || t[end].is("ORDER")
                        || t[end].is("HAVING"))))
            ++end;
        const QString alias = t[i - 3].text;
        const QString column = t[i - 1].text;
        for (size_t k = where + 1; k + 2 < end; ++k)
            if (k != i - 3 && t[k].isName() && t[k].text.compare(alias, Qt::CaseInsensitive) == 0
                && t[k + 1].isOp(".") && t[k + 2].text.compare(column, Qt::CaseInsensitive) == 0)
                return std::nullopt; // the column is tested elsewhere too: an index may serve it
        // The alias's table: an item of exactly "table alias" in FROM.
        size_t aliasAt = None;
        QString table;
        size_t itemStart = from + 1;
        for (size_t k = from + 1; k <= where; ++k) {
            if (k < where && !(depth[k] == d && t[k].isOp(",")))
                continue;
            if (k - itemStart == 2 && t[itemStart].isName() && t[itemStart + 1].isIdentifier()
                && t[itemStart + 1].text.compare(alias, Qt::CaseInsensitive) == 0) {
                aliasAt = itemStart + 1;
                table = t[itemStart].text;
            }
            itemStart = k + 1;
        }
        if (aliasAt == None)
            return std::nullopt;
        const int low = parameterNumber(t[i + 1]);
        const int high = parameterNumber(t[i + 3]);
        if (!found) {
            found = RangeRead{ table, column, low, high, {} };
        } else if (found->table.compare(table, Qt::CaseInsensitive) != 0
                   || found->column.compare(column, Qt::CaseInsensitive) != 0 || found->low != low
                   || found->high != high) {
            return std::nullopt; // ranges of their own: one choice cannot serve them all
        }
        found->insertAfter.push_back(aliasAt);
    }
    return found;
}

void addReadInTableOrder(const Tokens &t, Plan *plan)
{
    if (t.empty() || !(t.front().is("SELECT") || t.front().is("WITH") || t.front().isOp("(")))
        return;
    const std::optional<RangeRead> range = rangeReadOf(t);
    if (!range)
        return;
    Tokens inOrder = t;
    for (auto at = range->insertAfter.rbegin(); at != range->insertAfter.rend(); ++at)
        inOrder.insert(inOrder.begin() + std::ptrdiff_t(*at + 1),
                       { ident(QStringLiteral("NOT")), ident(QStringLiteral("INDEXED")) });
    plan->sqlInTableOrder = joinTokens(inOrder);
    plan->rangeTable = range->table;
    plan->rangeColumn = range->column;
    plan->rangeLow = range->low;
    plan->rangeHigh = range->high;
}

// ---------------------------------------------------------------------------------------------
// Pass 10: a total over all the rows, computed once. A statement
//
//   SELECT items, AGG(x) OVER () name, ... FROM (query) [alias] [ORDER BY ...]
//
// (no WHERE, grouping, DISTINCT or limit of its own, every window of its select list an
// aggregate over all the rows) becomes
//
//   WITH NORVA_ROWS AS MATERIALIZED (query)
//   SELECT items, (SELECT AGG(x) FROM NORVA_ROWS [alias]) name, ... FROM NORVA_ROWS [alias] ...
//
// The rows are made once and kept (in a temporary table, as SQLite keeps a window's rows), the
// total is read from them once, and each row is read again with it: the same rows and totals,
// without SQLite's window machinery, which buffered and reread every row of the report's
// statement for its grand total at a tenth of the statement's cost.

Tokens totalsComputedOnce(const Tokens &in)
{
    if (in.size() < 8 || !in.front().is("SELECT") || in[1].is("DISTINCT") || in[1].is("ALL")
        || in[1].is("UNIQUE"))
        return in;
    const std::vector<int> depth = depthsOf(in);
    size_t from = None;
    for (size_t i = 1; i < in.size(); ++i) {
        if (depth[i] != 0)
            continue;
        if (in[i].is("FROM")) {
            from = i;
            break;
        }
        if (isSetOperator(in[i]))
            return in;
    }
    if (from == None || from + 1 >= in.size() || !in[from + 1].isOp("(") || from + 2 >= in.size()
        || !(in[from + 2].is("SELECT") || in[from + 2].is("WITH")))
        return in;
    const size_t close = matchForward(in, from + 1);
    size_t next = close + 1;
    std::optional<Token> alias;
    if (next < in.size() && in[next].isName() && !isClauseWord(in[next]))
        alias = in[next++];
    if (next < in.size()) {
        if (!(in[next].is("ORDER") && next + 1 < in.size() && in[next + 1].is("BY")))
            return in;
        for (size_t i = next; i < in.size(); ++i)
            if (depth[i] == 0
                && (in[i].is("LIMIT") || in[i].is("OFFSET") || in[i].is("FETCH") || in[i].is("FOR")
                    || isSetOperator(in[i])))
                return in;
    }
    // The windows of the select list: AGG ( ... ) OVER ( ), each at the top of its item.
    std::vector<Replacement> totals;
    for (size_t i = 1; i < from; ++i) {
        if (depth[i] != 0 || !in[i].is("OVER"))
            continue;
        if (i + 2 >= from || !in[i + 1].isOp("(") || !in[i + 2].isOp(")") || !in[i - 1].isOp(")"))
            return in;
        size_t open = i - 1;
        int level = 0;
        for (;; --open) {
            if (in[open].isOp(")"))
                ++level;
            else if (in[open].isOp("(") && --level == 0)
                break;
        }
        if (open < 2 || !isAggregateName(in[open - 1]) || in[open - 2].isOp("."))
            return in;
        Tokens total{ op("("), ident(QStringLiteral("SELECT")) };
        total.insert(total.end(), in.begin() + long(open - 1), in.begin() + long(i));
        total.insert(total.end(),
                     { ident(QStringLiteral("FROM")), ident(QStringLiteral("NORVA_ROWS")) });
        if (alias)
            total.push_back(*alias);
        total.push_back(op(")"));
        totals.push_back({ open - 1, i + 3, std::move(total) });
    }
    if (totals.empty())
        return in;
    Tokens out{ ident(QStringLiteral("WITH")), ident(QStringLiteral("NORVA_ROWS")),
                ident(QStringLiteral("AS")), ident(QStringLiteral("MATERIALIZED")) };
    out.insert(out.end(), in.begin() + long(from + 1), in.begin() + long(close + 1));
    const Tokens select = replaced(Tokens(in.begin(), in.begin() + long(from)), std::move(totals));
    out.insert(out.end(), select.begin(), select.end());
    out.insert(out.end(), { ident(QStringLiteral("FROM")), ident(QStringLiteral("NORVA_ROWS")) });
    if (alias)
        out.push_back(*alias);
    out.insert(out.end(), in.begin() + long(next), in.end());
    return out;
}

// ---------------------------------------------------------------------------------------------

// executionParameter: where the number of the "?N" bound to the execution's number goes (0
// when the statement has none); without it, subqueries are left to SQLite. rangePlan: where
// the form reading a range's table in its own order goes, when there is one (pass 9).
QString translateSqlTokens(Tokens tokens, const NonNumericTextParameter &nonNumericText,
                           int *executionParameter = nullptr, Plan *rangePlan = nullptr)
{
    if (tokens.empty())
        throw DatabaseError(oracle::invalidStatement());
    if (tokens.back().isOp(";"))
        throw DatabaseError(oracle::invalidCharacter());
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (tokens[i].isOp("(") && tokens[i + 1].isOp("+") && tokens[i + 2].isOp(")"))
            throw DatabaseError(oracle::invalidStatement()); // old-style outer joins
        if (tokens[i].isOp(";"))
            throw DatabaseError(oracle::invalidCharacter());
    }
    depthsOf(tokens);
    QSet<QString> quotedAliases;
    const Tokens written = tokens;
    tokens = addColumnNames(tokens, &quotedAliases);
    checkQuotedNames(written, quotedAliases);
    tokens = rewriteNames(tokens);
    tokens = checkTextComparisons(tokens, nonNumericText);
    tokens = rewriteExpressions(tokens);
    tokens = addNullOrdering(tokens);
    tokens = joinsAsSets(tokens);
    tokens = branchesReadTogether(tokens);
    if (executionParameter)
        tokens = cacheCorrelatedSubqueries(tokens, executionParameter);
    tokens = totalsComputedOnce(tokens);
    if (rangePlan)
        addReadInTableOrder(tokens, rangePlan);
    return joinTokens(tokens);
}

Plan translateBlock(const Tokens &t, const NonNumericTextParameter &nonNumericText)
{
    // BEGIN <statement>; ... END [name];
    const std::vector<int> depth = depthsOf(t);
    size_t end = t.size();
    if (end >= 1 && t[end - 1].isOp(";"))
        --end;
    else
        throw DatabaseError(oracle::blockSyntaxError());
    if (end >= 2 && t[end - 1].isIdentifier() && !t[end - 1].is("END") && t[end - 2].is("END"))
        --end;
    if (end < 2 || !t[end - 1].is("END"))
        throw DatabaseError(oracle::blockSyntaxError());
    --end; // index of END

    Plan plan;
    plan.kind = Plan::Kind::Block;
    size_t start = 1;
    for (size_t i = 1; i <= end; ++i) {
        if (i < end && !(t[i].isOp(";") && depth[i] == 0))
            continue;
        const Tokens piece(t.begin() + start, t.begin() + i);
        if (i == end) {
            if (!piece.empty()) // the last statement lacks its semicolon
                throw DatabaseError(oracle::blockSyntaxError());
            break;
        }
        start = i + 1;
        if (piece.empty())
            throw DatabaseError(oracle::blockSyntaxError());
        const Token &first = piece.front();
        if (first.is("DELETE") || first.is("INSERT") || first.is("UPDATE")) {
            plan.steps.push_back({ translateSqlTokens(piece, nonNumericText), {} });
            continue;
        }
        if (piece.size() == 1 && first.is("NULL"))
            continue;
        if (!first.isName() || (first.isIdentifier() && isClauseWord(first)))
            throw DatabaseError(oracle::blockSyntaxError());
        size_t nameEnd = 0;
        const QString name = nameChain(piece, 0, &nameEnd);
        Tokens args;
        if (nameEnd < piece.size()) {
            if (!piece[nameEnd].isOp("(") || matchForward(piece, nameEnd) != piece.size() - 1)
                throw DatabaseError(oracle::blockSyntaxError());
            args.assign(piece.begin() + nameEnd + 1, piece.end() - 1);
            if (args.empty())
                throw DatabaseError(oracle::blockSyntaxError());
        }
        if (!isKnownProcedure(name)) {
            if (!nativeFunction(name).isEmpty())
                throw DatabaseError(oracle::notAProcedure(name));
            throw DatabaseError(oracle::undeclaredIdentifier(name));
        }
        BlockStep step;
        step.call.procedure = name;
        if (!args.empty()) {
            Tokens select{ ident(QStringLiteral("SELECT")) };
            select.insert(select.end(), args.begin(), args.end());
            select.push_back(ident(QStringLiteral("FROM")));
            select.push_back(ident(QStringLiteral("DUAL")));
            step.call.argumentsSql = translateSqlTokens(select, nonNumericText);
        }
        plan.steps.push_back(step);
    }
    return plan;
}

Plan translateSetRole(const Tokens &t)
{
    // SET ROLE name [IDENTIFIED BY password]
    if (t.size() < 3 || !t[1].is("ROLE") || !t[2].isName())
        throw DatabaseError(oracle::invalidStatement());
    Plan plan;
    plan.kind = Plan::Kind::SetRole;
    plan.role = t[2].name();
    if (t.size() == 3)
        return plan;
    if (t.size() < 6 || !t[3].is("IDENTIFIED") || !t[4].is("BY"))
        throw DatabaseError(oracle::invalidStatement());
    // A password may start with a digit, which splits it into a number and a name.
    for (size_t i = 5; i < t.size(); ++i) {
        if (t[i].kind == TokenKind::Operator || t[i].kind == TokenKind::String
            || t[i].kind == TokenKind::Parameter)
            throw DatabaseError(oracle::invalidStatement());
        plan.rolePassword += t[i].text;
    }
    return plan;
}

} // namespace

bool isKnownProcedure(const QString &canonicalName)
{
    static const QSet<QString> procedures = {
        QStringLiteral("NORVA.PKG_NORVA.SET_EMPRESA"),
        QStringLiteral("NORVA.SET_NLS_PARAMETERS"),
        QStringLiteral("NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"),
        QStringLiteral("NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"),
        QStringLiteral("NORVA_FIS.PKG_CONTABILIZACAO_ONLINE.CONTABILIZA_LOTE"),
    };
    return procedures.contains(canonicalName);
}

Plan translate(const QString &oracleSql, const NonNumericTextParameter &nonNumericText)
{
    const Tokens tokens = tokenize(oracleSql);
    if (tokens.empty())
        throw DatabaseError(oracle::invalidStatement());
    const Token &first = tokens.front();
    if (first.is("BEGIN"))
        return translateBlock(tokens, nonNumericText);
    if (first.is("SET"))
        return translateSetRole(tokens);
    if ((first.is("COMMIT") || first.is("ROLLBACK"))
        && (tokens.size() == 1 || (tokens.size() == 2 && tokens[1].is("WORK")))) {
        // Every statement commits on its own (the session runs in autocommit mode).
        return Plan{};
    }
    if (first.is("SELECT") || first.is("WITH") || first.isOp("(") || first.is("INSERT")
        || first.is("UPDATE") || first.is("DELETE")) {
        Plan plan;
        plan.kind = Plan::Kind::Sql;
        plan.sql = translateSqlTokens(tokens, nonNumericText, &plan.executionParameter, &plan);
        return plan;
    }
    throw DatabaseError(oracle::invalidStatement());
}

} // namespace norva::erpdb
