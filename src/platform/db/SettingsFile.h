// The deployment settings file through which hosts and the module reach a database
// ("norva.conf"; for an embedded ERP database it lies beside the database file).
//
// One "NAME=value" line per setting, for example "SERVER NAME=/abs/path/erp.db", "USER NAME=",
// "PASSWORD=" and "RolePassword=". The file holds passwords, so it is created readable and
// writable by its owner only (mode 0600 from the moment it exists) and is refused when anybody
// else may read or change it. Errors name the file but never quote its content.
#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace norva::db {

class SettingsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A settings file holds a few hundred bytes; a larger one is refused before it is read.
inline constexpr qsizetype kSettingsFileMaxBytes = 64 * 1024;

// Name of the settings file in the folder of a database.
inline constexpr char kSettingsFileName[] = "norva.conf";

// The settings file that belongs to the database file `databasePath`: norva.conf in its folder.
QString settingsPathFor(const QString &databasePath);

// Writes `lines` ("NAME=value" each) to a new file at `path`, created with mode 0600, whole or
// not at all (a temporary file in the same folder, synced, then renamed without replacing).
// Fails with SettingsError when the file exists already or cannot be written; nothing is left
// behind then.
void writeSettings(const QString &path, const QStringList &lines);

// The "NAME=value" lines of the file at `path`, in file order, blank lines left out. Fails with
// SettingsError (a Portuguese text for the user) when the file is missing, unreadable, not a
// regular file (a FIFO never blocks the caller), readable or writable by its group or by others,
// larger than kSettingsFileMaxBytes, or holds a line without "=".
QStringList readSettings(const QString &path);

// The value of the first line whose name equals `name` without regard to case; `fallback` when
// no line has that name.
QString settingValue(const QStringList &lines, const QString &name,
                     const QString &fallback = QString());

} // namespace norva::db
