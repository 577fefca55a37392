// Native SQL functions that give SQLite Oracle's semantics: NVL, NVL2, DECODE (null matches
// null), UPPER/LOWER for every Unicode letter, LIKE (case-sensitive, numbers compared by their
// text), SUBSTR, TO_NUMBER, concatenation that treats null as empty text, and the check that
// a text compared with a numeric column holds a number. Every function that yields text
// yields null instead of the empty text, as Oracle does.
#pragma once

#include <QString>

#include <cstdint>

struct sqlite3;

namespace norva::erpdb {

// Oracle's text form of a number: whole values without decimals, no leading zero before the
// decimal point (0.05 gives ".05"), never an exponent.
QString oracleNumberText(double v);
QString oracleNumberText(std::int64_t v);

// Parses a text as Oracle's TO_NUMBER does without a format: blanks around, an optional sign,
// digits with an optional point, an optional exponent. False when it is no number.
bool parseOracleNumber(const QString &text, double *value);

// Registers the functions on db. Throws norva::db::DatabaseError.
void registerOracleFunctions(sqlite3 *db);

} // namespace norva::erpdb
