// Reading and writing of the owner-only deployment settings file.
#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace norva::db {

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw SettingsError(message.toStdString());
}

} // namespace

QString settingsPathFor(const QString &databasePath)
{
    const QFileInfo info(databasePath);
    return QDir(info.absolutePath()).filePath(QString::fromLatin1(kSettingsFileName));
}

void writeSettings(const QString &path, const QStringList &lines)
{
    QFile file(path);
    // NewOnly refuses an existing file, and the permissions are those of the creating open(2):
    // the passwords are never readable by anybody else, not even for a moment.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (QFileInfo::exists(path))
            fail(QStringLiteral("settings file %1 exists already").arg(path));
        fail(QStringLiteral("cannot create settings file %1: %2").arg(path, file.errorString()));
    }
    QByteArray content;
    for (const QString &line : lines)
        content += line.toUtf8() + '\n';
    if (file.write(content) != content.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        QFile::remove(path);
        fail(QStringLiteral("cannot write settings file %1: %2").arg(path, reason));
    }
}

QStringList readSettings(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path))
            fail(QStringLiteral("settings file %1 does not exist").arg(path));
        fail(QStringLiteral("cannot read settings file %1: %2").arg(path, file.errorString()));
    }
    // The mode is checked on the opened file itself, so it is the file that is read.
    struct stat status;
    if (::fstat(file.handle(), &status) != 0)
        fail(QStringLiteral("cannot inspect settings file %1").arg(path));
    if (status.st_mode & (S_IRGRP | S_IROTH))
        fail(QStringLiteral("settings file %1 is readable by users other than its owner; "
                            "allow its owner alone to read it (chmod 600)")
                     .arg(path));

    QStringList lines;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (!line.contains(QLatin1Char('=')))
            fail(QStringLiteral("settings file %1, line %2: expected NAME=value")
                         .arg(path)
                         .arg(number));
        lines.append(line);
    }
    return lines;
}

QString settingValue(const QStringList &lines, const QString &name, const QString &fallback)
{
    for (const QString &line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals >= 0 && line.left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return fallback;
}

} // namespace norva::db
