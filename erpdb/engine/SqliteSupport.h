// Small RAII and conversion helpers around SQLite's C interface, shared by the driver, the
// server packages and provisioning.
#pragma once

#include "platform/db/Value.h"

#include <QString>

#include <memory>

#include <sqlite3.h>

namespace norva::erpdb {

struct StatementFinalizer
{
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Prepares exactly one statement. Throws norva::db::DatabaseError (an Oracle text).
StatementPtr prepareStatement(sqlite3 *db, const QString &sql);

// Runs one statement of the engine's own (never user text) to its end. Throws DatabaseError.
void execInternal(sqlite3 *db, const QString &sql);

// Steps a statement; true when a row is ready. Throws DatabaseError.
bool stepStatement(sqlite3 *db, sqlite3_stmt *stmt);

// Binds v at index as Oracle would take it: empty text as null, date-times as the text
// 'YYYY-MM-DD HH:MM:SS' that DATE columns hold.
void bindValue(sqlite3 *db, sqlite3_stmt *stmt, int index, const db::Value &v);

// Reads a column of the current row. Whole numbers come back as Integer, other numbers as
// Float; texts of the exact shape 'YYYY-MM-DD HH:MM:SS', and any text of a column declared
// DATE that holds a date, come back as DateTime.
db::Value readColumn(sqlite3_stmt *stmt, int column);

// The stored form of a date-time.
QString dateTimeText(const QDateTime &dt);

// Results of the engine's SQL functions: text (Oracle's empty text is null) and an error
// carrying its Oracle-style message.
void resultText(sqlite3_context *ctx, const QString &text);
void resultError(sqlite3_context *ctx, const QString &message);

} // namespace norva::erpdb
