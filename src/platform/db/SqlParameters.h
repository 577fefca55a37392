// Finding the named parameters of a statement text.
//
// A parameter is a colon followed by a name made of letters, digits, '_', '$' and '#' (so
// ":1" and ":empresa" are both parameters), written outside string literals ('...', with ''
// inside), double-quoted identifiers ("...") and comments ("--" to the end of the line,
// "/* ... */"). ":=" (assignment in a block) is no parameter, nor is a colon not followed by a
// name character. Names match without regard to case: ":usuario" and ":USUARIO" are one
// parameter, which one value binds at every occurrence.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace norva::db {

struct ParsedStatement
{
    // The distinct parameter names in order of first appearance, each spelled as at its first
    // appearance.
    QStringList names;
    // The text with every parameter replaced by "?N", N counting from 1 the position of its
    // name in names; everything else untouched.
    QString driverText;
};

ParsedStatement parseStatement(const QString &text);

// The driver text of a statement for an interface that numbers its parameters by position
// ("?" markers, one value per marker, in order): every "?N" outside literals, quoted
// identifiers and comments becomes "?", and order[k] is N - 1 for the k-th marker, so that a
// name used twice is bound twice.
struct PositionalStatement
{
    QString text;
    std::vector<int> order;
};

PositionalStatement positionalStatement(const QString &driverText);

} // namespace norva::db
