// Files written whole or not at all: replacing a file, refusing an existing one, the owner-only
// access of a new file, a writer of its own filling the temporary file, and failures that leave
// nothing behind.
#include "platform/files/AtomicFile.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include <sys/stat.h>

using norva::files::AtomicFile;
using norva::files::FileError;

namespace {

// The files of folder other than those expected (a temporary file left behind shows here).
QStringList leftovers(const QString &folder, const QStringList &expected)
{
    // Hidden and System are included so that a dot-prefixed or special temporary file is listed as
    // well.
    QStringList out;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!expected.contains(name))
            out << name;
    return out;
}

// Returns the permission bits together with the setuid, setgid and sticky bits; a failed stat
// gives 0, which no expectation here accepts.
mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

TEST(AtomicFile, ReplacesTheFileWholeKeepingItsPermissions)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.bin"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Giving the old file 0640 lets the test check that the replacement takes over the mode of the
    // file it replaces.
    ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0640), 0);
    {
        AtomicFile file(target, QStringLiteral("o arquivo"));
        // 600 * 1024 bytes plus the three of "end" make 614403, the size expected after commit.
        const std::string big(600 * 1024, 'x'); // more than one buffer
        file.write(big);
        file.write(std::string_view("end"));
        // Until commit the old file is what a reader finds.
        QFile during(target);
        ASSERT_TRUE(during.open(QIODevice::ReadOnly));
        EXPECT_EQ(during.readAll(), QByteArray("old"));
        file.commit();
    }
    QFile now(target);
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    const QByteArray bytes = now.readAll();
    EXPECT_EQ(bytes.size(), 600 * 1024 + 3);
    // The last four bytes "xend" show that the second write follows the first directly.
    EXPECT_TRUE(bytes.endsWith("xend"));
    struct stat info
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Only the target is left in the folder, so commit left no temporary file behind.
    EXPECT_EQ(leftovers(dir.path(), { QStringLiteral("out.bin") }), QStringList());

    // Abandoned without commit: nothing changes.
    {
        AtomicFile file(target, QStringLiteral("o arquivo"));
        file.write(std::string_view("never"));
    }
    // The size still matches the committed content, so the destructor without commit discarded
    // "never".
    EXPECT_EQ(QFile(target).size(), 600 * 1024 + 3);
    EXPECT_EQ(leftovers(dir.path(), { QStringLiteral("out.bin") }), QStringList());
}

TEST(AtomicFile, RefusingAnExistingFileKeepsItAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("norva.conf"));
    {
        // Created new, readable by its owner alone from the start.
        AtomicFile file(target, QStringLiteral("o arquivo de configuração"),
                        AtomicFile::IfExists::Refuse, AtomicFile::Access::OwnerOnly);
        // The temporary file is already 0600 before any byte is written, so the secret is never in
        // a file others can read.
        EXPECT_EQ(modeOf(QString::fromStdString(file.temporaryPath())), 0600u);
        file.write(std::string_view("PASSWORD=x\n"));
        file.commit();
    }
    EXPECT_EQ(contentOf(target), QByteArray("PASSWORD=x\n"));
    EXPECT_EQ(modeOf(target), 0600u);

    // Existing at the start, or appearing while the new file is written: refused either way.
    const struct
    {
        const char *name;
        bool appearsLater;
    } cases[] = { { "existing", false }, { "appearing meanwhile", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString other = dir.filePath(QStringLiteral("other.conf"));
        // Removing other.conf at the start of each row makes sure it is absent when the AtomicFile
        // for the appearing case is built.
        QFile::remove(other);
        const QString path = c.appearsLater ? other : target;
        try {
            AtomicFile file(path, QStringLiteral("o arquivo de configuração"),
                            AtomicFile::IfExists::Refuse);
            file.write(std::string_view("new"));
            if (c.appearsLater) {
                QFile rival(other);
                ASSERT_TRUE(rival.open(QIODevice::WriteOnly));
                rival.write("rival");
            }
            // commit must throw FileError here; reaching the next line means the existing file was
            // not refused.
            file.commit();
            ADD_FAILURE() << "an existing file was replaced";
        } catch (const FileError &e) {
            // Only the end of the message is checked, the Portuguese reason that the file already
            // exists.
            EXPECT_TRUE(
                    QString::fromUtf8(e.what()).endsWith(QStringLiteral("o arquivo já existe.")))
                    << e.what();
        }
        // Whether the refusal comes at construction or at commit, the path never holds "new": it
        // keeps the earlier content or the rival's.
        EXPECT_NE(contentOf(path), QByteArray("new"));
        // Only the two configuration files may remain, so a refused write removes its temporary
        // file.
        EXPECT_EQ(leftovers(dir.path(),
                            { QStringLiteral("norva.conf"), QStringLiteral("other.conf") }),
                  QStringList());
    }
    EXPECT_EQ(contentOf(target), QByteArray("PASSWORD=x\n"));
}

TEST(AtomicFile, AWriterOfItsOwnFillsTheTemporaryFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("erp.db"));
    {
        AtomicFile file(target, QStringLiteral("o banco de dados"), AtomicFile::IfExists::Refuse);
        // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
        // before commit moves the file into place.
        std::ofstream(file.temporaryPath(), std::ios::binary) << "pages of a database";
        // The target does not exist before commit, even though the temporary file already has
        // content.
        EXPECT_FALSE(QFile::exists(target));
        file.commit();
        // After commit temporaryPath() is empty, so the old temporary path is no longer offered to
        // writers.
        EXPECT_TRUE(file.temporaryPath().empty());
    }
    EXPECT_EQ(contentOf(target), QByteArray("pages of a database"));
    EXPECT_EQ(leftovers(dir.path(), { QStringLiteral("erp.db") }), QStringList());
}

TEST(AtomicFile, FailuresAreToldInPortugueseAndLeaveNothing)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.bin"));
    const struct
    {
        const char *name;
        QString path;
        // Zero installs no limit; a nonzero value installs a FileSizeLimit for that row only.
        rlim_t sizeLimit; // 0: none
        const char *reason;
    } cases[] = {
        { "missing folder", dir.filePath(QStringLiteral("none/out.bin")), 0, "a pasta não existe" },
        { "a folder of that name", dir.path(), 0, "o nome não é de um arquivo comum" },
        { "a file size limit part way", target, 64 * 1024,
          "o arquivo passou do tamanho permitido" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<norva::test::FileSizeLimit> limit;
        if (c.sizeLimit)
            limit = std::make_unique<norva::test::FileSizeLimit>(c.sizeLimit);
        try {
            AtomicFile file(c.path, QStringLiteral("o arquivo"));
            // 256 KiB is four times the 64 KiB limit, so the limited row fails part way through
            // writing rather than at open.
            file.write(std::string(256 * 1024, 'x'));
            file.commit();
            ADD_FAILURE() << "no failure reported";
        } catch (const FileError &e) {
            const QString message = QString::fromUtf8(e.what());
            // Every failure message starts with the same Portuguese prefix and then contains the
            // reason of its row.
            EXPECT_TRUE(message.startsWith(QStringLiteral("Não foi possível gravar o arquivo ")))
                    << e.what();
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << e.what();
        }
        // The limit is released before the folder check so the next row runs without it.
        limit.reset();
        // Every row must leave the folder empty, even when writing failed part way.
        EXPECT_EQ(leftovers(dir.path(), {}), QStringList());
    }
}

} // namespace
