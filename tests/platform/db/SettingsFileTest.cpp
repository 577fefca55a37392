// The owner-only settings file: created with mode 0600, refused when others may read it, and
// never quoted in an error.
#include "platform/db/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace norva::db;

namespace {

// The error checks search for this marker to make sure no message quotes the file's content.
constexpr char kSecret[] = "S3CRET-VALUE-42";

// Each test works in its own QTemporaryDir, which is removed with the fixture; path() names files
// inside it.
class SettingsFile : public ::testing::Test
{
protected:
    QString path(const char *name = "norva.conf") const
    {
        return QDir(m_dir.path()).filePath(QString::fromLatin1(name));
    }

    // Masking with 0777 keeps only the permission bits and drops the file-type bits, so the result
    // compares directly with a mode such as 0600.
    static mode_t modeOf(const QString &file)
    {
        struct stat status;
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
        return status.st_mode & 0777;
    }

    // Writes raw bytes with the given mode, bypassing writeSettings.
    void writeRaw(const QString &file, const QByteArray &content, mode_t mode)
    {
        // chmod after writing sets the mode exactly, whatever the umask. A failed ASSERT here
        // returns only from this helper.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
    }

    // The message of the SettingsError that `action` throws; empty when it throws nothing.
    template<typename Action>
    static std::string errorOf(Action action)
    {
        // Only SettingsError is caught; any other exception escapes and fails the test.
        try {
            action();
        } catch (const SettingsError &error) {
            return error.what();
        }
        return {};
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SettingsFile, WritesOwnerOnlyFileAndReadsItBack)
{
    const QStringList lines = { QStringLiteral("SERVER NAME=/srv/erp.db"),
                                QStringLiteral("USER NAME=NORVA_DEMO"),
                                QStringLiteral("PASSWORD=") + QLatin1String(kSecret),
                                QStringLiteral("RolePassword=A=B") };
    // Even a permissive umask must not open the file to others.
    const mode_t previous = ::umask(0);
    // With umask 0, a file created with default permissions would be 0666. Reading back 0600 shows
    // that writeSettings sets the mode itself. The umask is restored afterwards, so later tests
    // are not affected. "RolePassword=A=B" checks that a value containing '=' survives the round
    // trip.
    writeSettings(path(), lines);
    ::umask(previous);

    EXPECT_EQ(modeOf(path()), mode_t(0600));
    EXPECT_EQ(readSettings(path()), lines);
}

// An existing file is refused with a message containing "já existe", and its content is left as it
// was.
TEST_F(SettingsFile, RefusesToOverwrite)
{
    writeRaw(path(), "PASSWORD=old\n", 0600);
    const std::string message = errorOf([&] { writeSettings(path(), { QStringLiteral("A=1") }); });
    EXPECT_NE(message.find("já existe"), std::string::npos) << message;
    EXPECT_EQ(readSettings(path()), QStringList{ QStringLiteral("PASSWORD=old") });
}

// Any read bit for group or others gives the "lido" refusal. Write bits without read bits give the
// "alterado" refusal. Owner-only modes are read, including read-only 0400 and 0700 with execute.
// 0660 has both read and write for the group and expects the read message, so the read check comes
// first.
TEST_F(SettingsFile, ModeDecidesWhetherItIsRead)
{
    struct Case
    {
        mode_t mode;
        const char *refusal; // part of the message; empty when the file is read
    };
    const char *readable = "pode ser lido por outros usuários";
    const char *writable = "pode ser alterado por outros usuários";
    const Case cases[] = {
        { 0600, "" },
        { 0400, "" },
        { 0700, "" },
        { 0640, readable },
        { 0604, readable },
        { 0644, readable },
        { 0660, readable },
        { 0444, readable },
        // Whoever may change the file may send the passwords to a server of his own.
        { 0620, writable },
        { 0622, writable },
        { 0602, writable },
    };
    // The content carries the secret, so each refusal can be checked not to quote it.
    const QByteArray content = QByteArray("PASSWORD=") + kSecret + "\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode));
        writeRaw(path(), content, c.mode);
        const std::string message = errorOf([&] { readSettings(path()); });
        // An empty refusal marks a mode the reader must accept without error.
        if (*c.refusal == 0) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find(path().toStdString()), std::string::npos) << message;
            EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
            EXPECT_EQ(message.find(kSecret), std::string::npos) << message;
        }
        // Removing the file is needed: after 0400 or 0444 its owner, unless root, could not open
        // it again for writing in the next case.
        QFile::remove(path());
    }
}

// What is not a small regular file is refused at once: a FIFO never blocks the reader, a
// directory is no file, and a huge file is refused before it is read.
TEST_F(SettingsFile, RefusesWhatIsNoSmallRegularFile)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.conf")).constData(), 0600), 0);
    EXPECT_NE(errorOf([&] { readSettings(path("fifo.conf")); }).find("não é um arquivo comum"),
              std::string::npos);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("dir.conf")));
    EXPECT_NE(errorOf([&] { readSettings(path("dir.conf")); }).find("não é um arquivo comum"),
              std::string::npos);
    // The limit is inclusive: max + 1 bytes is refused as too large, while "A=" followed by max -
    // 2 x's is exactly max bytes and is read as one line.
    writeRaw(path(), QByteArray(norva::db::kSettingsFileMaxBytes + 1, 'x'), 0600);
    EXPECT_NE(errorOf([&] { readSettings(path()); }).find("grande demais"), std::string::npos);
    writeRaw(path(), QByteArray("A=") + QByteArray(norva::db::kSettingsFileMaxBytes - 2, 'x'),
             0600);
    EXPECT_EQ(readSettings(path()).size(), 1);
}

TEST_F(SettingsFile, ReadErrorsNameTheFileButNotItsContent)
{
    const std::string missing = errorOf([&] { readSettings(path("absent.conf")); });
    EXPECT_NE(missing.find(path("absent.conf").toStdString()), std::string::npos) << missing;

    writeRaw(path(), QByteArray("USER NAME=X\n") + kSecret + "\n", 0600);
    const std::string malformed = errorOf([&] { readSettings(path()); });
    EXPECT_NE(malformed.find("linha 2: esperado NOME=valor"), std::string::npos) << malformed;
    EXPECT_EQ(malformed.find(kSecret), std::string::npos) << malformed;
}

// CRLF endings, empty lines and lines of spaces are dropped. Spaces inside a value and an empty
// value after '=' are kept.
TEST_F(SettingsFile, SkipsBlankLinesAndLineEnds)
{
    writeRaw(path(), "\r\nSERVER NAME=/a b/erp.db\r\n\n   \nPASSWORD=\n", 0600);
    EXPECT_EQ(readSettings(path()),
              (QStringList{ QStringLiteral("SERVER NAME=/a b/erp.db"),
                            QStringLiteral("PASSWORD=") }));
}

// Names are matched ignoring case, and the first matching line wins. The value is everything after
// the first '='. The default is used only when the name is absent, so a present empty PASSWORD
// gives "" rather than "none".
TEST(SettingsValue, LooksUpNamesWithoutRegardToCaseFirstLineWins)
{
    const QStringList lines = { QStringLiteral("Server Name=/first"), QStringLiteral("PASSWORD="),
                                QStringLiteral("SERVER NAME=/second"),
                                QStringLiteral("RolePassword=X=Y") };
    EXPECT_EQ(settingValue(lines, QStringLiteral("server name")), QStringLiteral("/first"));
    EXPECT_EQ(settingValue(lines, QStringLiteral("ROLEPASSWORD")), QStringLiteral("X=Y"));
    EXPECT_EQ(settingValue(lines, QStringLiteral("PASSWORD"), QStringLiteral("none")), QString());
    EXPECT_EQ(settingValue(lines, QStringLiteral("USER NAME"), QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_EQ(settingValue(lines, QStringLiteral("Server")), QString()); // no prefix match
}

// The settings file sits beside the database file, and a bare file name is resolved against the
// current directory.
TEST(SettingsPath, IsNorvaConfBesideTheDatabase)
{
    EXPECT_EQ(settingsPathFor(QStringLiteral("/srv/erp/erp.db")),
              QStringLiteral("/srv/erp/norva.conf"));
    EXPECT_EQ(settingsPathFor(QStringLiteral("erp.db")),
              QDir::current().filePath(QStringLiteral("norva.conf")));
}
