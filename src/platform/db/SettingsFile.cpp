// Reading and writing of the owner-only deployment settings file.
#include "SettingsFile.h"

#include "platform/files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    QByteArray content;
    for (const QString &line : lines)
        content += line.toUtf8() + '\n';
    try {
        // Owner-only from its creation on: the passwords are never readable by anybody else,
        // not even for a moment. The file appears whole or not at all, and never replaces one.
        files::AtomicFile file(path, QStringLiteral("o arquivo de configuração"),
                               files::AtomicFile::IfExists::Refuse,
                               files::AtomicFile::Access::OwnerOnly);
        file.write(content.constData(), static_cast<std::size_t>(content.size()));
        file.commit();
    } catch (const files::FileError &e) {
        fail(QString::fromUtf8(e.what()));
    }
}

QStringList readSettings(const QString &path)
{
    // Opened without waiting, so that a FIFO in the file's place cannot block the caller; the
    // checks below are made on the opened file itself, so it is the file that is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            fail(QStringLiteral("o arquivo de configuração %1 não existe").arg(path));
        fail(QStringLiteral("não foi possível ler o arquivo de configuração %1").arg(path));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        fail(QStringLiteral("não foi possível ler o arquivo de configuração %1").arg(path));
    }
    struct stat status;
    if (::fstat(fd, &status) != 0)
        fail(QStringLiteral("não foi possível ler o arquivo de configuração %1").arg(path));
    if (!S_ISREG(status.st_mode))
        fail(QStringLiteral("o arquivo de configuração %1 não é um arquivo comum").arg(path));
    if (status.st_mode & (S_IRGRP | S_IROTH))
        fail(QStringLiteral("o arquivo de configuração %1 pode ser lido por outros usuários além "
                            "do seu dono; permita a leitura somente ao dono (chmod 600)")
                     .arg(path));
    // Whoever may write the file may choose the server and the account the passwords go to.
    if (status.st_mode & (S_IWGRP | S_IWOTH))
        fail(QStringLiteral("o arquivo de configuração %1 pode ser alterado por outros usuários "
                            "além do seu dono; permita a gravação somente ao dono (chmod 600)")
                     .arg(path));
    if (status.st_size > kSettingsFileMaxBytes)
        fail(QStringLiteral("o arquivo de configuração %1 é grande demais (mais de %2 bytes)")
                     .arg(path)
                     .arg(kSettingsFileMaxBytes));
    // The size is read again from what arrives: the file may grow while it is read.
    const QByteArray content = file.read(kSettingsFileMaxBytes + 1);
    if (content.size() > kSettingsFileMaxBytes)
        fail(QStringLiteral("o arquivo de configuração %1 é grande demais (mais de %2 bytes)")
                     .arg(path)
                     .arg(kSettingsFileMaxBytes));

    QStringList lines;
    int number = 0;
    for (const QByteArray &raw : content.split('\n')) {
        ++number;
        QString line = QString::fromUtf8(raw);
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (!line.contains(QLatin1Char('=')))
            fail(QStringLiteral("o arquivo de configuração %1, linha %2: esperado NOME=valor")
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
