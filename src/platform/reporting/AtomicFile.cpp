// Temporary file, checked writes, sync and rename.
#include "AtomicFile.h"

#include "ReportError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norva::reporting {

namespace {

// Bytes gather here between write(2) calls; the buffer is flushed when full and at commit().
constexpr std::size_t BufferSize = 256 * 1024;

// The process's umask, read without changing it (umask() would, for a moment, for every thread).
mode_t currentUmask()
{
    // The "Umask:" line holds the mask in octal after its six-character prefix. When the file or
    // the line is missing, 022 is assumed.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

} // namespace

// Turns an errno value into the reason that ends the error message; codes not listed show their
// number.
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

AtomicFile::AtomicFile(const QString &path, const QString &what) : m_path(path), m_what(what)
{
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    struct stat existing
    {
    };
    // A new file gets 0666 less the umask, the mode an ordinary create would give. An existing
    // regular file passes on its permission bits, so replacing it keeps them.
    mode_t mode = 0666 & ~currentUmask();
    if (::stat(target.constData(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            throw ReportError(
                    QStringLiteral(
                            "Não foi possível gravar %1 %2: o nome não é de um arquivo comum.")
                            .arg(m_what, m_path));
        mode = existing.st_mode & 07777;
    }
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // The temporary sits in the target's own folder, hidden by a leading dot, so the final rename
    // stays within one file system. mkostemp replaces the six X's.
    m_temporary = folder.toStdString() + "/." + QFile::encodeName(info.fileName()).toStdString()
            + ".XXXXXX";
    m_fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_fd < 0) {
        const int error = errno;
        // Cleared before fail() so that discard() does not unlink the template name, which no file
        // holds.
        m_temporary.clear();
        fail(error);
    }
    // mkostemp creates the file with mode 0600; this gives it the mode chosen above.
    if (::fchmod(m_fd, mode) != 0)
        fail(errno);
    m_buffer.resize(BufferSize);
}

AtomicFile::~AtomicFile()
{
    discard();
}

// Can run more than once. After commit() both members are cleared, so the destructor leaves the
// renamed file in place.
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

// Always throws, after removing the temporary, so callers need no cleanup of their own.
void AtomicFile::fail(int error)
{
    discard();
    throw ReportError(QStringLiteral("Não foi possível gravar %1 %2: %3.")
                              .arg(m_what, m_path, systemErrorText(error)));
}

void AtomicFile::flushBuffer()
{
    const char *p = m_buffer.data();
    std::size_t left = m_used;
    // write(2) may take fewer bytes than asked. The loop carries on from where it stopped, retries
    // on EINTR and treats a zero count as a full disk.
    while (left > 0) {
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
        throw ReportError(QStringLiteral("Não foi possível gravar %1 %2: o arquivo já foi fechado.")
                                  .arg(m_what, m_path));
    // Counts every byte accepted, whether still buffered or already written.
    m_size += length;
    while (length > 0) {
        const std::size_t room = m_buffer.size() - m_used;
        const std::size_t n = length < room ? length : room;
        std::memcpy(m_buffer.data() + m_used, data, n);
        m_used += n;
        data += n;
        length -= n;
        if (m_used == m_buffer.size())
            flushBuffer();
    }
}

void AtomicFile::commit()
{
    if (m_fd < 0)
        throw ReportError(QStringLiteral("Não foi possível gravar %1 %2: o arquivo já foi fechado.")
                                  .arg(m_what, m_path));
    // Order matters: all data reaches the disk and the descriptor is closed before the rename, so
    // the target name only ever shows complete content.
    flushBuffer();
    if (::fsync(m_fd) != 0)
        fail(errno);
    // m_fd is cleared before close() so that a failing close is not closed again by discard().
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(errno);
    const QByteArray target = QFile::encodeName(QFileInfo(m_path).absoluteFilePath());
    if (::rename(m_temporary.c_str(), target.constData()) != 0)
        fail(errno);
    m_temporary.clear();
    // The rename itself reaches the disk with the folder's entry.
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: a folder that cannot be opened or synced does not fail the commit, since the
    // rename has already happened.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    // Frees the buffer; any later write() or commit() throws, because m_fd is −1.
    m_buffer = {};
}

} // namespace norva::reporting
