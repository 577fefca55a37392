// The Oracle-to-SQLite rewriter: a few passes over the token list of one statement.
#include "Dialect.h"

#include "platform/db/DatabaseError.h"
#include "OracleErrors.h"

#include <QSet>

namespace norva::erpdb {

namespace {

using Tokens = std::vector<Token>;
using db::DatabaseError;

Token ident(const QString &text) { return {TokenKind::Identifier, text}; }
Token op(const char *text) { return {TokenKind::Operator, QLatin1String(text)}; }

bool isSchemaName(const Token &t)
{
    static const QSet<QString> schemas = {QStringLiteral("NORVA"), QStringLiteral("NORVA_MAT"),
                                          QStringLiteral("NORVA_FIS"), QStringLiteral("NORVA_RH")};
    return t.isName() && schemas.contains(t.name());
}

// Server functions callable in expressions: Oracle name -> native SQLite function.
QString nativeFunction(const QString &canonical)
{
    static const QHash<QString, QString> functions = {
        {QStringLiteral("NORVA.PKG_NORVA.GET_EMPRESA"), QStringLiteral("NORVA_GET_EMPRESA")},
        {QStringLiteral("NORVA.PERMISSAO_EMPRESA"), QStringLiteral("NORVA_PERMISSAO_EMPRESA")},
        {QStringLiteral("NORVA.PKG_ERRO.MENSAGEM_ERRO"), QStringLiteral("NORVA_MENSAGEM_ERRO")},
    };
    return functions.value(canonical);
}

// Words after which a name is not an alias of the select-list item (or of a table).
bool isClauseWord(const Token &t)
{
    static const QSet<QString> words = {
        QStringLiteral("FROM"),    QStringLiteral("WHERE"),   QStringLiteral("GROUP"),
        QStringLiteral("ORDER"),   QStringLiteral("HAVING"),  QStringLiteral("UNION"),
        QStringLiteral("MINUS"),   QStringLiteral("EXCEPT"),  QStringLiteral("INTERSECT"),
        QStringLiteral("JOIN"),    QStringLiteral("INNER"),   QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),   QStringLiteral("FULL"),    QStringLiteral("CROSS"),
        QStringLiteral("NATURAL"), QStringLiteral("ON"),      QStringLiteral("USING"),
        QStringLiteral("CONNECT"), QStringLiteral("START"),   QStringLiteral("WINDOW"),
        QStringLiteral("LIMIT"),   QStringLiteral("FOR"),     QStringLiteral("SET"),
        QStringLiteral("VALUES"),  QStringLiteral("RETURNING"), QStringLiteral("END"),
        QStringLiteral("NULL"),    QStringLiteral("AND"),     QStringLiteral("OR"),
        QStringLiteral("NOT"),     QStringLiteral("IS"),      QStringLiteral("IN"),
        QStringLiteral("LIKE"),    QStringLiteral("BETWEEN"), QStringLiteral("ELSE"),
        QStringLiteral("THEN"),    QStringLiteral("WHEN"),    QStringLiteral("CASE"),
        QStringLiteral("DISTINCT"), QStringLiteral("ALL"),    QStringLiteral("SELECT"),
        QStringLiteral("ESCAPE"),  QStringLiteral("AS"),      QStringLiteral("OVER"),
        QStringLiteral("PRIOR"),   QStringLiteral("UNIQUE"),  QStringLiteral("BY"),
        QStringLiteral("PARTITION"), QStringLiteral("EXISTS"), QStringLiteral("INTO"),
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

size_t matchBackward(const Tokens &t, size_t close)
{
    int depth = 0;
    for (size_t i = close + 1; i-- > 0;) {
        if (t[i].isOp(")"))
            ++depth;
        else if (t[i].isOp("(") && --depth == 0)
            return i;
    }
    throw DatabaseError(oracle::missingExpression());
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
            out.push_back({TokenKind::QuotedIdentifier, inserts[next++].second});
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
            const int parts = static_cast<int>(chain.count(u'.')) + 1;
            const Token *p1 = prev(1);
            const Token *p2 = prev(2);
            // INSERT INTO t (columns), UPDATE t, DELETE FROM t: a table without alias.
            const bool targetPosition = p1
                && (p1->is("INTO") || p1->is("UPDATE") || (p1->is("FROM") && p2 && p2->is("DELETE")));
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
                out.push_back({TokenKind::QuotedIdentifier, chain});
                const bool aliasFollows = end < in.size()
                    && ((in[end].isName() && !isClauseWord(in[end])) || in[end].is("AS"));
                if (tablePosition && !aliasFollows)
                    out.push_back(in[i + 2].kind == TokenKind::Identifier
                                      ? ident(in[i + 2].name())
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
        if (s > 0 && (in[s - 1].isOp(".") || in[s - 1].isOp("+") || in[s - 1].isOp("-")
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
        Tokens t{ident(QStringLiteral("NORVA_CHECK_NUMBER")), op("("), param, op(",")};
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
// Pass 4: concatenation. SQLite's || binds tighter than any other operator, so its operands are
// primaries: a name chain, a literal, a parameter, a call (with OVER(...)), a parenthesis or a
// CASE ... END.

size_t operandStart(const Tokens &t, size_t last)
{
    const Token &tok = t[last];
    if (tok.isOp(")")) {
        size_t open = matchBackward(t, last);
        if (open > 0 && t[open - 1].is("OVER") && open >= 2 && t[open - 2].isOp(")"))
            open = matchBackward(t, open - 2);
        if (open > 0 && t[open - 1].isName() && !isClauseWord(t[open - 1]))
            return operandStart(t, open - 1);
        return open;
    }
    if (tok.is("END")) {
        int nesting = 0;
        for (size_t i = last + 1; i-- > 0;) {
            if (t[i].is("END"))
                ++nesting;
            else if (t[i].is("CASE") && --nesting == 0)
                return i;
        }
        throw DatabaseError(oracle::missingExpression());
    }
    if ((tok.isName() && !(tok.isIdentifier() && isClauseWord(tok) && !tok.is("NULL")))
        || tok.kind == TokenKind::String || tok.kind == TokenKind::Number
        || tok.kind == TokenKind::Parameter) {
        size_t s = last;
        while (s >= 2 && t[s - 1].isOp(".") && t[s - 2].isName())
            s -= 2;
        return s;
    }
    throw DatabaseError(oracle::missingExpression());
}

// One past the end of the operand that starts at first.
size_t operandEnd(const Tokens &t, size_t first)
{
    if (first >= t.size())
        throw DatabaseError(oracle::missingExpression());
    const Token &tok = t[first];
    if (tok.isOp("-") || tok.isOp("+"))
        return operandEnd(t, first + 1);
    if (tok.isOp("("))
        return matchForward(t, first) + 1;
    if (tok.is("CASE")) {
        int nesting = 0;
        for (size_t i = first; i < t.size(); ++i) {
            if (t[i].is("CASE"))
                ++nesting;
            else if (t[i].is("END") && --nesting == 0)
                return i + 1;
        }
        throw DatabaseError(oracle::missingExpression());
    }
    if (tok.isName() && !(tok.isIdentifier() && isClauseWord(tok) && !tok.is("NULL"))) {
        size_t e = first + 1;
        while (e + 1 < t.size() && t[e].isOp(".") && t[e + 1].isName())
            e += 2;
        if (e < t.size() && t[e].isOp("(")) {
            e = matchForward(t, e) + 1;
            if (e + 1 < t.size() && t[e].is("OVER") && t[e + 1].isOp("("))
                e = matchForward(t, e + 1) + 1;
        }
        return e;
    }
    if (tok.kind == TokenKind::String || tok.kind == TokenKind::Number
        || tok.kind == TokenKind::Parameter)
        return first + 1;
    throw DatabaseError(oracle::missingExpression());
}

Tokens rewriteConcatenation(Tokens t)
{
    for (;;) {
        size_t bar = 0;
        while (bar < t.size() && !t[bar].isOp("||"))
            ++bar;
        if (bar == t.size())
            return t;
        if (bar == 0)
            throw DatabaseError(oracle::missingExpression());
        const size_t start = operandStart(t, bar - 1);
        Tokens call{ident(QStringLiteral("NORVA_CONCAT")), op("(")};
        call.insert(call.end(), t.begin() + start, t.begin() + bar);
        size_t pos = bar;
        while (pos < t.size() && t[pos].isOp("||")) {
            const size_t end = operandEnd(t, pos + 1);
            call.push_back(op(","));
            call.insert(call.end(), t.begin() + pos + 1, t.begin() + end);
            pos = end;
        }
        call.push_back(op(")"));
        Tokens next(t.begin(), t.begin() + start);
        next.insert(next.end(), call.begin(), call.end());
        next.insert(next.end(), t.begin() + pos, t.end());
        t = std::move(next);
    }
}

// ---------------------------------------------------------------------------------------------
// Pass 5: division and null ordering.

Tokens rewriteDivision(const Tokens &in)
{
    Tokens out;
    for (const Token &t : in) {
        if (t.isOp("/")) {
            out.push_back(op("*"));
            out.push_back({TokenKind::Number, QStringLiteral("1.0")});
        }
        out.push_back(t);
    }
    return out;
}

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
            out.push_back(ident(in[i].is("DESC") ? QStringLiteral("FIRST") : QStringLiteral("LAST")));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

QString translateSqlTokens(Tokens tokens, const NonNumericTextParameter &nonNumericText)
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
    tokens = rewriteConcatenation(std::move(tokens));
    tokens = rewriteDivision(tokens);
    tokens = addNullOrdering(tokens);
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
            plan.steps.push_back({translateSqlTokens(piece, nonNumericText), {}});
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
            Tokens select{ident(QStringLiteral("SELECT"))};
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
        plan.sql = translateSqlTokens(tokens, nonNumericText);
        return plan;
    }
    throw DatabaseError(oracle::invalidStatement());
}

} // namespace norva::erpdb
