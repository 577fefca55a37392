// The deployment settings file: the input is the content of a norva.conf, written to a file
// of mode 0600 (the only mode the reader accepts) and read as the module and the host read it.
// Besides crashes and sanitizer reports, a finding is an answer that breaks the reader's
// contract: a refusal of another type than SettingsError, or lines that are blank or lack '='.
#include "platform/db/SettingsFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void finding(const char *what)
{
    std::fprintf(stderr, "settings file: %s\n", what);
    std::abort();
}

// Replaces the content of the file at path, leaving its mode 0600.
void writeFile(const QString &path, const uint8_t *data, size_t size)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::fchmod(fd, 0600) != 0)
        finding("cannot write the input file");
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            finding("cannot write the input file");
        done += size_t(n);
    }
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        finding("no temporary folder");
    const QString path = folder.filePath(QStringLiteral("norva.conf"));
    writeFile(path, data, size);

    QStringList lines;
    try {
        lines = norva::db::readSettings(path);
    } catch (const norva::db::SettingsError &) {
        return 0;
    }
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            finding("a blank line was returned");
        if (!line.contains(QLatin1Char('=')))
            finding("a line without '=' was returned");
    }
    for (const char *name : { "SERVER NAME", "USER NAME", "PASSWORD", "RolePassword" })
        (void)norva::db::settingValue(lines, QString::fromLatin1(name));
    return 0;
}
