// Oracle's arithmetic in SQLite: numbers in exact decimal (OracleNumber), dates that move by
// days. The rewriter turns every arithmetic expression of a statement, operators and the
// functions ROUND, TRUNC and MOD, into one call of NORVA_CALC, whose first argument is the
// expression as a small program and whose other arguments are its operands:
//
//     a * (b / 100) + 1   becomes   NORVA_CALC('$1 $2 100 / * 1 +', a, b)
//
// The program is postfix, its words separated by single blanks:
//   $n         the n-th operand after the program (1-based)
//   a number   a literal, as written (exact: 0.1 is one tenth)
//   + - * /    the operators; ~ negates
//   R1 R2      ROUND with one or two arguments; T1 T2 TRUNC; M MOD
// Intermediate results keep every digit; the result reaches SQLite as an integer when it is
// whole and fits 64 bits, else as the nearest double (exact for up to 15 significant digits),
// or as a date-time text. NORVA_CALC_TEXT computes the same and gives the number as the text a
// concatenation writes (every digit: '' || 1/3 has forty 3s). SUM and AVG become NORVA_SUM and
// NORVA_AVG, exact aggregates that also serve as window functions.
#pragma once

struct sqlite3;
struct sqlite3_context;

namespace norva::erpdb {

class OracleNumber;

// Sets the result of a SQL function to a number: an integer when it is whole and fits 64 bits,
// else the nearest double.
void resultNumber(sqlite3_context *ctx, const OracleNumber &n);

// Registers NORVA_CALC, NORVA_CALC_TEXT, ROUND, TRUNC, MOD, NORVA_SUM and NORVA_AVG on db. Throws
// norva::db::DatabaseError.
void registerOracleArithmetic(sqlite3 *db);

} // namespace norva::erpdb
