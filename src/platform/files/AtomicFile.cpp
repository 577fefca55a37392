// Temporary file, checked writes, sync and rename.
#include "platform/files/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norva::files {

namespace {

// Bytes are gathered here and handed to write() only when the buffer fills or at commit. This
// keeps system calls to one per 256 KiB.
constexpr std::size_t BufferSize = 256 * 1024;

// The process's umask, read without changing it (umask() would, for a moment, for every thread).
mode_t currentUmask()
{
    // The Umask line holds an octal number. For example, "Umask:\t0027" gives 027, and a new file
    // then gets 0666 & ~027 = 0640.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    // The value used when /proc cannot be read or has no Umask line.
    return 022;
}

} // namespace

QString systemErrorText(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("não há espaço livre no disco");
    case EDQUOT:
        return QStringLiteral("a cota de disco do usuário se esgotou");
    case EFBIG:
        return QStringLiteral("o arquivo passou do tamanho permitido");
    case EACCES:
    case EPERM:
        return QStringLiteral("sem permissão de gravação na pasta");
    case ENOENT:
        return QStringLiteral("a pasta não existe");
    case ENOTDIR:
        return QStringLiteral("o caminho não é uma pasta");
    case EROFS:
        return QStringLiteral("o disco é somente de leitura");
    case EISDIR:
        return QStringLiteral("o nome é de uma pasta");
    case EIO:
        return QStringLiteral("erro de entrada e saída no disco");
    case ENAMETOOLONG:
        return QStringLiteral("o nome do arquivo é longo demais");
    default:
        return QStringLiteral("erro do sistema %1").arg(error);
    }
}

AtomicFile::AtomicFile(const QString &path, const QString &what, IfExists ifExists, Access access)
    : m_path(path), m_what(what), m_ifExists(ifExists)
{
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    struct stat existing
    {
    };
    mode_t mode = 0666 & ~currentUmask();
    if (::stat(target.constData(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            failWith(QStringLiteral("o nome não é de um arquivo comum"));
        if (ifExists == IfExists::Refuse)
            failWith(QStringLiteral("o arquivo já existe"));
        // The replaced file's permission bits, including the setuid, setgid and sticky bits, carry
        // over to the new one.
        mode = existing.st_mode & 07777;
    }
    // This overrides even an existing file's mode: the result is always 0600.
    if (access == Access::OwnerOnly)
        mode = S_IRUSR | S_IWUSR;
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    m_temporary = folder.toStdString() + "/." + QFile::encodeName(info.fileName()).toStdString()
            + ".XXXXXX";
    m_fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_fd < 0) {
        const int error = errno;
        // No file was created, so the path is cleared first; otherwise discard() inside fail()
        // would unlink the template name.
        m_temporary.clear();
        fail(error);
    }
    // The mode is set on the descriptor before any byte is written, so the contents never sit in a
    // file with other permissions.
    if (::fchmod(m_fd, mode) != 0)
        fail(errno);
    m_buffer.resize(BufferSize);
}

AtomicFile::~AtomicFile()
{
    discard();
}

// The descriptor is reset to -1 and the path is cleared, so a second call, or the destructor after
// a failure, does nothing.
void AtomicFile::discard() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

void AtomicFile::fail(int error)
{
    failWith(systemErrorText(error));
}

void AtomicFile::failWith(const QString &reason)
{
    // The temporary file is removed before the exception leaves, so callers that catch it find
    // nothing left to clean up.
    discard();
    throw FileError(
            QStringLiteral("Não foi possível gravar %1 %2: %3.").arg(m_what, m_path, reason));
}

void AtomicFile::flushBuffer()
{
    const char *p = m_buffer.data();
    std::size_t left = m_used;
    while (left > 0) {
        // write() may store fewer bytes than asked. The loop resumes at the next unwritten byte
        // and retries calls interrupted by a signal. A result of zero is reported as a full disk.
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (n == 0)
            fail(ENOSPC);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    m_used = 0;
}

void AtomicFile::write(const char *data, std::size_t length)
{
    if (m_fd < 0)
        failWith(QStringLiteral("o arquivo já foi fechado"));
    // The count includes bytes still in the buffer, so it can exceed what has reached the file.
    m_size += length;
    while (length > 0) {
        const std::size_t room = m_buffer.size() - m_used;
        const std::size_t n = length < room ? length : room;
        std::memcpy(m_buffer.data() + m_used, data, n);
        m_used += n;
        data += n;
        length -= n;
        // A partly filled buffer stays in memory until the next write fills it or commit() flushes
        // it.
        if (m_used == m_buffer.size())
            flushBuffer();
    }
}

void AtomicFile::commit()
{
    if (m_fd < 0)
        failWith(QStringLiteral("o arquivo já foi fechado"));
    // The order is flush, fsync, close, rename, then sync the folder. Renaming before the data is
    // on disk could leave a complete-looking name over missing bytes after a crash.
    flushBuffer();
    if (::fsync(m_fd) != 0)
        fail(errno);
    const int fd = m_fd;
    // The descriptor is marked closed before close(), so discard() in fail() does not close it a
    // second time.
    m_fd = -1;
    if (::close(fd) != 0)
        fail(errno);
    const QByteArray target = QFile::encodeName(QFileInfo(m_path).absoluteFilePath());
    if (m_ifExists == IfExists::Replace) {
        // A plain rename replaces an existing target in one step.
        if (::rename(m_temporary.c_str(), target.constData()) != 0)
            fail(errno);
    } else if (::renameat2(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, target.constData(),
                           RENAME_NOREPLACE)
               != 0) {
        int error = errno;
        // A file system without the no-replace rename: a hard link fails the same way on an
        // existing name, and the temporary name then goes.
        if (error == EINVAL || error == ENOSYS) {
            if (::link(m_temporary.c_str(), target.constData()) == 0) {
                ::unlink(m_temporary.c_str());
                error = 0;
            } else {
                error = errno;
            }
        }
        if (error == EEXIST)
            failWith(QStringLiteral("o arquivo já existe"));
        if (error != 0)
            fail(error);
    }
    // After the rename the temporary name no longer exists. Clearing it keeps discard() and the
    // destructor from unlinking a later file of that name.
    m_temporary.clear();
    // The rename itself reaches the disk with the folder's entry.
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure to open or sync the folder is not reported: the new file is already in place under
    // its name.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    // Frees the 256 KiB buffer. m_fd is already -1, so any later write() or commit() throws "já
    // foi fechado".
    m_buffer = {};
}

} // namespace norva::files
