// Tokenizer of the Oracle statements that reach the embedded database.
#include "Tokenizer.h"

#include "OracleErrors.h"
#include "platform/db/DatabaseError.h"

namespace norva::erpdb {

// Only an unquoted identifier can match, so a quoted "SELECT" is never taken for the keyword. The
// comparison ignores case, so is("select") matches SELECT, Select and select.
bool Token::is(const char *word) const
{
    return kind == TokenKind::Identifier
            && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

namespace {

// A name starts only with a letter or '_'. A digit starts a number instead, and '$' and '#' may
// only continue a name (see isNamePart).
bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

} // namespace

std::vector<Token> tokenize(const QString &sql)
{
    std::vector<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Returns a null QChar past the end, so lookahead such as at(i + 1) needs no bounds check. The
    // null QChar equals none of the characters tested against it.
    auto at = [&](qsizetype k) {
        return k < n ? sql.at(k) : QChar();
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && at(i + 1) == u'-') {
            // A line comment stops before its newline, which the next pass then skips as white
            // space. A comment on the last line simply runs to the end of the text.
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                throw db::DatabaseError(oracle::commentNotTerminated());
            i = end + 2;
        } else if (c == u'\'') {
            qsizetype k = i + 1;
            for (;;) {
                if (k >= n)
                    throw db::DatabaseError(oracle::quotedStringNotTerminated());
                if (sql.at(k) == u'\'') {
                    // A doubled quote inside a literal stands for one quote, so scanning goes on
                    // past it: 'it''s' becomes one String token.
                    if (at(k + 1) == u'\'') {
                        k += 2;
                        continue;
                    }
                    break;
                }
                ++k;
            }
            // The literal keeps its quotes and doubled quotes exactly as written, so joinTokens
            // writes it back unchanged.
            tokens.push_back({ TokenKind::String, sql.mid(i, k + 1 - i) });
            i = k + 1;
        } else if (c == u'"') {
            QString name;
            qsizetype k = i + 1;
            for (;;) {
                if (k >= n)
                    throw db::DatabaseError(oracle::missingDoubleQuote());
                if (sql.at(k) == u'"') {
                    if (at(k + 1) == u'"') {
                        name += u'"';
                        k += 2;
                        continue;
                    }
                    break;
                }
                // Builds the name without its quotes; each "" has already been folded to a single
                // " just above.
                name += sql.at(k++);
            }
            if (name.isEmpty())
                throw db::DatabaseError(oracle::zeroLengthIdentifier());
            tokens.push_back({ TokenKind::QuotedIdentifier, name });
            i = k + 1;
        } else if (c.isDigit() || (c == u'.' && at(i + 1).isDigit())) {
            qsizetype k = i;
            while (k < n && sql.at(k).isDigit())
                ++k;
            // A point followed by another point is not taken: "1..2" gives Number "1", Operator
            // "." and Number ".2". "1." is still a Number.
            if (at(k) == u'.' && at(k + 1) != u'.') {
                ++k;
                while (k < n && sql.at(k).isDigit())
                    ++k;
            }
            // An exponent is taken only when a digit, or a sign and then a digit, follows. So "1e"
            // gives Number "1" and then Identifier "e". k += 2 steps over the 'e' and the sign or
            // first digit; for "1e+5" the loop then reads the '5'.
            if ((at(k) == u'e' || at(k) == u'E')
                && (at(k + 1).isDigit()
                    || ((at(k + 1) == u'+' || at(k + 1) == u'-') && at(k + 2).isDigit()))) {
                k += 2;
                while (k < n && sql.at(k).isDigit())
                    ++k;
            }
            tokens.push_back({ TokenKind::Number, sql.mid(i, k - i) });
            i = k;
        } else if (isNameStart(c)) {
            qsizetype k = i + 1;
            while (k < n && isNamePart(sql.at(k)))
                ++k;
            tokens.push_back({ TokenKind::Identifier, sql.mid(i, k - i) });
            i = k;
        } else if (c == u'?') {
            // A '?' with no digits after it is still a Parameter, with the text "?".
            qsizetype k = i + 1;
            while (k < n && sql.at(k).isDigit())
                ++k;
            tokens.push_back({ TokenKind::Parameter, sql.mid(i, k - i) });
            i = k;
        } else {
            // The two-character operators are tried first, so "<=" is not split into "<" and "=".
            static const char *const twoCharOps[] = { "||", "<>", "!=", "^=", "<=", ">=", ":=" };
            QString op;
            for (const char *two : twoCharOps) {
                if (sql.mid(i, 2) == QLatin1String(two)) {
                    op = QLatin1String(two);
                    break;
                }
            }
            if (op.isEmpty()) {
                if (!QStringLiteral("()+-*/,.;=<>|:").contains(c))
                    throw db::DatabaseError(oracle::invalidCharacter());
                op = c;
            }
            // i moves by the length of the operator as written, before "^=" and "!=" are rewritten
            // to "<>". Both forms are two characters long.
            i += op.size();
            if (op == QLatin1String("^=") || op == QLatin1String("!="))
                op = QStringLiteral("<>");
            tokens.push_back({ TokenKind::Operator, op });
        }
    }
    return tokens;
}

// A blank goes between every pair of tokens, so "a.b" comes out as "a . b" and "f(x)" as "f ( x
// )".
QString joinTokens(const std::vector<Token> &tokens)
{
    QString out;
    for (const Token &t : tokens) {
        if (!out.isEmpty())
            out += u' ';
        // SQLite's unquoted names cannot hold '#' (nor, everywhere, '$'), Oracle's can.
        const bool needsQuotes = t.kind == TokenKind::QuotedIdentifier
                || (t.kind == TokenKind::Identifier
                    && (t.text.contains(u'#') || t.text.contains(u'$')));
        if (needsQuotes) {
            QString escaped = t.text;
            // Quotes inside the name are doubled again, undoing the folding tokenize did. The name
            // keeps its case as written, with no uppercasing.
            escaped.replace(u'"', QLatin1String("\"\""));
            out += u'"' + escaped + u'"';
        } else {
            out += t.text;
        }
    }
    return out;
}

} // namespace norva::erpdb
