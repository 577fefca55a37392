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

constexpr char kSecret[] = "S3CRET-VALUE-42";

class SettingsFile : public ::testing::Test
{
protected:
    QString path(const char *name = "norva.conf") const
    {
        return QDir(m_dir.path()).filePath(QString::fromLatin1(name));
    }

    static mode_t modeOf(const QString &file)
    {
        struct stat status;
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
        return status.st_mode & 0777;
    }

    // Writes raw bytes with the given mode, bypassing writeSettings.
    void writeRaw(const QString &file, const QByteArray &content, mode_t mode)
    {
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
    const QStringList lines
            = {QStringLiteral("SERVER NAME=/srv/erp.db"), QStringLiteral("USER NAME=NORVA_DEMO"),
               QStringLiteral("PASSWORD=") + QLatin1String(kSecret),
               QStringLiteral("RolePassword=A=B")};
    // Even a permissive umask must not open the file to others.
    const mode_t previous = ::umask(0);
    writeSettings(path(), lines);
    ::umask(previous);

    EXPECT_EQ(modeOf(path()), mode_t(0600));
    EXPECT_EQ(readSettings(path()), lines);
}

TEST_F(SettingsFile, RefusesToOverwrite)
{
    writeRaw(path(), "PASSWORD=old\n", 0600);
    const std::string message = errorOf([&] { writeSettings(path(), {QStringLiteral("A=1")}); });
    EXPECT_NE(message.find("exists already"), std::string::npos) << message;
    EXPECT_EQ(readSettings(path()), QStringList {QStringLiteral("PASSWORD=old")});
}

TEST_F(SettingsFile, ModeDecidesWhetherItIsRead)
{
    struct Case
    {
        mode_t mode;
        bool accepted;
    };
    const Case cases[] = {
            {0600, true},  {0400, true},  {0700, true},  {0620, true}, // others may not read it
            {0640, false}, {0604, false}, {0644, false}, {0660, false}, {0444, false},
    };
    const QByteArray content = QByteArray("PASSWORD=") + kSecret + "\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode));
        writeRaw(path(), content, c.mode);
        const std::string message = errorOf([&] { readSettings(path()); });
        if (c.accepted) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find(path().toStdString()), std::string::npos) << message;
            EXPECT_NE(message.find("readable by users other than its owner"), std::string::npos)
                    << message;
            EXPECT_EQ(message.find(kSecret), std::string::npos) << message;
        }
        QFile::remove(path());
    }
}

TEST_F(SettingsFile, ReadErrorsNameTheFileButNotItsContent)
{
    const std::string missing = errorOf([&] { readSettings(path("absent.conf")); });
    EXPECT_NE(missing.find(path("absent.conf").toStdString()), std::string::npos) << missing;

    writeRaw(path(), QByteArray("USER NAME=X\n") + kSecret + "\n", 0600);
    const std::string malformed = errorOf([&] { readSettings(path()); });
    EXPECT_NE(malformed.find("line 2"), std::string::npos) << malformed;
    EXPECT_EQ(malformed.find(kSecret), std::string::npos) << malformed;
}

TEST_F(SettingsFile, SkipsBlankLinesAndLineEnds)
{
    writeRaw(path(), "\r\nSERVER NAME=/a b/erp.db\r\n\n   \nPASSWORD=\n", 0600);
    EXPECT_EQ(
            readSettings(path()),
            (QStringList {QStringLiteral("SERVER NAME=/a b/erp.db"), QStringLiteral("PASSWORD=")}));
}

TEST(SettingsValue, LooksUpNamesWithoutRegardToCaseFirstLineWins)
{
    const QStringList lines
            = {QStringLiteral("Server Name=/first"), QStringLiteral("PASSWORD="),
               QStringLiteral("SERVER NAME=/second"), QStringLiteral("RolePassword=X=Y")};
    EXPECT_EQ(settingValue(lines, QStringLiteral("server name")), QStringLiteral("/first"));
    EXPECT_EQ(settingValue(lines, QStringLiteral("ROLEPASSWORD")), QStringLiteral("X=Y"));
    EXPECT_EQ(settingValue(lines, QStringLiteral("PASSWORD"), QStringLiteral("none")), QString());
    EXPECT_EQ(settingValue(lines, QStringLiteral("USER NAME"), QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_EQ(settingValue(lines, QStringLiteral("Server")), QString()); // no prefix match
}

TEST(SettingsPath, IsNorvaConfBesideTheDatabase)
{
    EXPECT_EQ(settingsPathFor(QStringLiteral("/srv/erp/erp.db")),
              QStringLiteral("/srv/erp/norva.conf"));
    EXPECT_EQ(settingsPathFor(QStringLiteral("erp.db")),
              QDir::current().filePath(QStringLiteral("norva.conf")));
}
