// Splits an Oracle statement text into tokens for the dialect rewriter: identifiers, quoted
// identifiers, literals, "?N" parameters and operators. Comments and white space are dropped,
// since nothing in the rewritten text depends on them.
#pragma once

#include <QString>

#include <vector>

namespace norva::erpdb {

enum class TokenKind {
    Identifier, // unquoted name or keyword, text as written
    QuotedIdentifier, // text is the name without its quotes ("" already folded to ")
    String, // text is the literal as written, quotes included
    Number,
    Parameter, // "?N": text as written
    Operator, // punctuation and operators: ( ) , . ; || <> != <= >= ...
};

struct Token
{
    TokenKind kind;
    QString text;

    bool isIdentifier() const { return kind == TokenKind::Identifier; }
    // True for an unquoted identifier equal to word, without regard to case.
    bool is(const char *word) const;
    // True for an operator token with exactly this text.
    bool isOp(const char *op) const
    {
        return kind == TokenKind::Operator && text == QLatin1String(op);
    }
    // True when the token names something: an unquoted or a quoted identifier.
    bool isName() const
    {
        return kind == TokenKind::Identifier || kind == TokenKind::QuotedIdentifier;
    }
    // The name as Oracle resolves it: unquoted names in capitals, quoted ones as written.
    QString name() const { return kind == TokenKind::Identifier ? text.toUpper() : text; }
};

// Tokenizes sql. Throws norva::db::DatabaseError with an Oracle-style text for an unterminated
// literal, quoted identifier or comment, and for a character that Oracle's SQL does not know.
std::vector<Token> tokenize(const QString &sql);

// Writes tokens back as SQL text (SQLite's dialect), separated by single blanks.
QString joinTokens(const std::vector<Token> &tokens);

} // namespace norva::erpdb
