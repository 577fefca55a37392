// A file written whole or not at all.
//
// The bytes go to a new temporary file in the target's folder; commit() flushes them, asks the
// system to put them on the disk, and only then renames the temporary file to the target, so
// that a reader sees either the previous file of that name (or none) or the complete new one.
// Every write's result is checked: a full disk, a quota, a file size limit or an I/O error makes
// the write (or commit) throw FileError with a message for the user, in Portuguese, and the
// temporary file is removed. An AtomicFile destroyed without commit() removes its temporary
// file as well, so a failed or abandoned output leaves nothing behind and keeps the previous
// file.
//
// The target must be a regular file or not exist yet: a device, a folder or a pipe of that name
// is refused, never replaced. With IfExists::Refuse an existing target is refused too, also one
// that appears while the file is being written (the rename does not replace). The new file gets
// the permissions of the file it replaces, or those that the process's umask gives a new file;
// Access::OwnerOnly makes it readable and writable by its owner alone from its creation on.
//
// A writer of its own (a database engine) may fill temporaryPath() instead of calling write();
// commit() then syncs and renames what it wrote.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace norva::files {

class FileError : public std::runtime_error
{
public:
    explicit FileError(const QString &message) : std::runtime_error(message.toStdString()) { }
};

class AtomicFile
{
public:
    enum class IfExists { Replace, Refuse };
    enum class Access { Default, OwnerOnly };

    // Creates the temporary file. `what` names the kind of file in messages ("o arquivo PDF").
    // Throws FileError when the folder does not exist or cannot be written, or when the target
    // may not be written (see above).
    AtomicFile(const QString &path, const QString &what, IfExists ifExists = IfExists::Replace,
               Access access = Access::Default);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    const QString &path() const { return m_path; }
    // The temporary file, in the target's folder; empty once committed or discarded.
    const std::string &temporaryPath() const { return m_temporary; }
    // Bytes handed to write() so far.
    std::uint64_t size() const { return m_size; }

    void write(const char *data, std::size_t length);
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }

    // Flushes, syncs and renames into place. Throws FileError on any failure, after which
    // neither the temporary file nor a partial target exists.
    void commit();
    // Removes the temporary file; nothing is written. Safe to call more than once.
    void discard() noexcept;

private:
    void flushBuffer();
    [[noreturn]] void fail(int error);
    [[noreturn]] void failWith(const QString &reason);

    QString m_path;
    QString m_what;
    IfExists m_ifExists;
    std::string m_temporary; // local 8-bit path of the temporary file
    int m_fd = -1;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    std::uint64_t m_size = 0;
};

// The user's text for a system error number, in Portuguese.
QString systemErrorText(int error);

} // namespace norva::files
