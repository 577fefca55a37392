// The data module linked directly: the hand-over of the host's connection (rows, markers,
// language, failures), the after-connect steps of a self-connection, the deployment settings
// file and the toolkit's translation file.
#include "support/ModuleTestSupport.h"

#include "module/DeploymentSettings.h"
#include "module/ModuleError.h"
#include "module/U_Datamodule_Library.h"
#include "module/U_NORVA.h"
#include "platform/format/FormatSettings.h"
#include "support/RecordingDialogs.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

using namespace norva::module;
using namespace norva::module::test;
using norva::db::Database;
using norva::db::DatabaseError;
using norva::db::Query;
using norva::db::Session;

namespace {

// Registered with gtest during static initialisation, so its set-up runs before the first test;
// gtest takes ownership of the environment and deletes it. The pointer is kept only so that the
// call is made.
const auto *const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// A data module over a fresh database, with no settings file and no translation file unless a
// test writes one; the host's connection HOST is logged on to the same database.
class DataModuleTest : public ::testing::Test
{
protected:
    // Declared first because members are initialised in declaration order, and both settingsPath
    // and host read erp while they are being built.
    TestErp erp;
    norva::test::ScopedRecordingDialogs dialogs;
    // For the fixture's lifetime, points NORVA_SETTINGS at norva.conf in erp's folder. The file
    // exists only after a test calls erp.writeSettingsFile, so a test that writes nothing runs the
    // module with no settings file.
    ScopedEnvironment settingsPath{ "NORVA_SETTINGS",
                                    erp.folder() + QStringLiteral("/norva.conf") };
    // A fresh, empty folder for each test, removed with the fixture. create() hands its path to
    // the module as the place to look for the translation file.
    QTemporaryDir translationFolder;
    // Declared before dm, so it is destroyed after dm: a module that adopted the host's handle
    // always goes away before the host does.
    std::unique_ptr<HostConnection> host =
            std::make_unique<HostConnection>(QStringLiteral("Host_Base"), erp);
    std::unique_ptr<TDataModule_Library> dm;

    // Builds the module with no parent over the temporary folder. Only one module can hold the
    // connection name at a time (see ASecondDataModuleCannotTakeTheConnectionName), so any loop
    // that rebuilds the module calls dm.reset() first.
    void create() { dm = std::make_unique<TDataModule_Library>(nullptr, translationFolder.path()); }
    // The parameters as "NAME=value" lines, in list order. The tests compare the whole list, so
    // both order and duplicates count.
    QStringList params() const { return dm->Database1->params().lines(); }
    // The dispatcher's language number. The numbering starts at 1: 1 is the first listed language,
    // and 3 gives English in TranslationFileTest.
    int language() const { return dm->siLangDispatcher_Main->activeLanguage(); }
};

// ---------------------------------------------------------------------------------------------
// Creation

TEST_F(DataModuleTest, CreationGivesTheConnectionItsSettingsAndOpensNothing)
{
    // Written before create() so that the constructor finds and reads it.
    erp.writeSettingsFile(erp.settingsLines());
    // Taken before creation to show that building the module opens no connection.
    const int connections = Session::instance().connectionCount();
    create();

    EXPECT_EQ(dm->objectName(), QStringLiteral("DataModule_Library"));
    // The lookup uses "data_base" while the database's name is "Data_Base", so the lookup succeeds
    // whatever the letter case.
    EXPECT_EQ(Session::instance().findDatabase(QStringLiteral("data_base")), dm->Database1.get());
    EXPECT_EQ(dm->Database1->driverName(), QStringLiteral("ORACLE"));
    EXPECT_EQ(dm->Database1->state(), Database::State::Closed);
    EXPECT_EQ(Session::instance().connectionCount(), connections);

    const norva::db::ParamList &list = dm->Database1->params();
    // Pins the exact count of 21, so a setting added or dropped in the settings handling fails
    // here.
    EXPECT_EQ(list.size(), 21);
    EXPECT_EQ(list.value(QStringLiteral("SERVER NAME")), erp.path());
    EXPECT_EQ(list.value(QStringLiteral("USER NAME")), kUser);
    EXPECT_EQ(list.value(QStringLiteral("PASSWORD")), kPassword);
    EXPECT_EQ(list.value(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("1"));
    EXPECT_EQ(list.value(QStringLiteral("SQLPASSTHRU MODE")), QStringLiteral("SHARED AUTOCOMMIT"));
    // A setting with no value is kept as a "NAME=" line at a fixed position. It is not dropped.
    EXPECT_EQ(list.lines().at(11), QStringLiteral("SCHEMA CACHE DIR="));
    // The role password is the module's own: never a connection parameter.
    EXPECT_FALSE(list.contains(QStringLiteral("RolePassword")));

    EXPECT_EQ(dm->siLangDispatcher_Main->languages(),
              (QStringList{ QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                            QStringLiteral("English") }));
    // Language 1 is the first entry, Portuguese, and it is the starting language when nothing has
    // chosen another.
    EXPECT_EQ(language(), 1);
    // A valid settings file and no translation file produce no message to the user.
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(DataModuleTest, ASecondDataModuleCannotTakeTheConnectionName)
{
    create();
    // The temporary module throws while it registers its database under the name that dm already
    // holds.
    EXPECT_THROW(TDataModule_Library(nullptr, translationFolder.path()), DatabaseError);
}

// ---------------------------------------------------------------------------------------------
// Hand-over

struct HandOverRow
{
    // Stored in the session table exactly as given here. The hand-over strips the marker to get
    // the parameter name.
    QString name; // as written, marker included
    std::optional<QString> value;
    // Sort key: rows are taken in ascending position order, whatever order they were written in.
    double position;
};

// One hand-over scenario: the rows the host leaves, the exact parameter lines expected, and the
// language expected afterwards.
struct HandOverCase
{
    const char *label;
    std::vector<HandOverRow> rows;
    QStringList expectedParams;
    int expectedLanguage;
};

// Each case gets its own fixture, so every case starts from a fresh database, host and module.
class HandOverCases : public DataModuleTest, public ::testing::WithParamInterface<HandOverCase>
{
};

TEST_P(HandOverCases, RebuildsTheParametersAndTheLanguageFromTheRows)
{
    const HandOverCase &c = GetParam();
    // Created with no settings file, so any parameter seen after the hand-over comes from the
    // rows.
    create();
    for (const HandOverRow &row : c.rows)
        host->writeRow(row.name, row.value, row.position);
    // A row of someone else in the same session table is no hand-over row.
    host->writeRow(QStringLiteral("OUTRO"), QStringLiteral("x"), 0);

    // Reads the marked rows in position order, rebuilds the parameter list and the language from
    // them, adopts the host's handle and deletes the rows it read.
    dm->RecebeConexao(host->handle());

    EXPECT_EQ(params(), c.expectedParams);
    EXPECT_EQ(language(), c.expectedLanguage);
    EXPECT_EQ(dm->Database1->state(), Database::State::Adopted);
    EXPECT_EQ(dm->Database1->handle(), host->handle());
    // Only the unmarked row is left: the hand-over deletes the rows it took and no other.
    EXPECT_EQ(host->sessionRows(), QStringList{ QStringLiteral("OUTRO") });
}

// The marker that tags the host's hand-over rows. Every occurrence of it is removed from a row's
// name (see EveryMarkerRemoved, where M+"A"+M+"B" becomes "AB").
const QString M = QStringLiteral("*BDE*");

// Worked cases. In DuplicateNamesKeepBothFirstWins, position 1 ("2") comes before position 5
// ("3"), so both lines are kept and the first gives language 2. In LanguageNotAWholeNumber and
// LanguageText the line is kept but the language stays 1. In LanguageNameInLowerCase the name
// matches whatever its case, giving 3. Language 7 is stored even though only three languages
// exist.
INSTANTIATE_TEST_SUITE_P(
        Rows, HandOverCases,
        ::testing::Values(
                HandOverCase{ "ServerNameAndLanguage",
                              { { M + "SERVER NAME", QStringLiteral("X"), 1 },
                                { M + "LANGUAGE", QStringLiteral("2"), 2 } },
                              { QStringLiteral("SERVER NAME=X"), QStringLiteral("LANGUAGE=2") },
                              2 },
                HandOverCase{
                        "TakenInPositionOrder",
                        { { M + "C", QStringLiteral("3"), 30 },
                          { M + "A", QStringLiteral("1"), 10 },
                          { M + "B", QStringLiteral("2"), 20 } },
                        { QStringLiteral("A=1"), QStringLiteral("B=2"), QStringLiteral("C=3") },
                        1 },
                HandOverCase{ "EveryMarkerRemoved",
                              { { M + "A" + M + "B", QStringLiteral("v"), 1 } },
                              { QStringLiteral("AB=v") },
                              1 },
                HandOverCase{ "NullValueGivesAnEmptyValue",
                              { { M + "USER NAME", std::nullopt, 1 } },
                              { QStringLiteral("USER NAME=") },
                              1 },
                HandOverCase{ "NoRowsEmptiesTheList", {}, {}, 1 },
                HandOverCase{ "LanguageNotAWholeNumber",
                              { { M + "LANGUAGE", QStringLiteral("2.5"), 1 } },
                              { QStringLiteral("LANGUAGE=2.5") },
                              1 },
                HandOverCase{ "LanguageText",
                              { { M + "LANGUAGE", QStringLiteral("dois"), 1 } },
                              { QStringLiteral("LANGUAGE=dois") },
                              1 },
                HandOverCase{ "LanguageNameInLowerCase",
                              { { M + "language", QStringLiteral("3"), 1 } },
                              { QStringLiteral("language=3") },
                              3 },
                HandOverCase{ "LanguageOutsideTheListIsStored",
                              { { M + "LANGUAGE", QStringLiteral("7"), 1 } },
                              { QStringLiteral("LANGUAGE=7") },
                              7 },
                HandOverCase{ "DuplicateNamesKeepBothFirstWins",
                              { { M + "LANGUAGE", QStringLiteral("3"), 5 },
                                { M + "LANGUAGE", QStringLiteral("2"), 1 } },
                              { QStringLiteral("LANGUAGE=2"), QStringLiteral("LANGUAGE=3") },
                              2 }),
        [](const ::testing::TestParamInfo<HandOverCase> &info) {
            // The label becomes the test's name suffix, so gtest needs each label to be unique and
            // made only of letters, digits and underscores.
            return std::string(info.param.label);
        });

TEST_F(DataModuleTest, MarkerIsCaseSensitive)
{
    create();
    // The marker in lower case is not recognised. The row is neither read nor deleted, and the
    // list and language keep their starting values.
    host->writeRow(QStringLiteral("*bde*LANGUAGE"), QStringLiteral("2"), 1);
    dm->RecebeConexao(host->handle());
    EXPECT_EQ(params(), QStringList());
    EXPECT_EQ(language(), 1);
    EXPECT_EQ(host->sessionRows(), QStringList{ QStringLiteral("*bde*LANGUAGE") });
}

TEST_F(DataModuleTest, AdoptedConnectionWorksInTheHostsSession)
{
    create();
    // Set on the host's session before the hand-over, to show that the adopted handle shares that
    // session's state.
    host->setCompany(2);
    dm->RecebeConexao(host->handle());
    // No after-connect step ran: the company context is still the host's.
    EXPECT_EQ(EmpresaAtual(), 2);
    EXPECT_EQ(UsuarioAtual(), kUser);
}

TEST_F(DataModuleTest, SecondHandOverReplacesTheFirstAndClosesOpenResults)
{
    create();
    // writeParameter stores the row under the marked name (the failure test later finds
    // "*BDE*LANGUAGE"), so the module takes it as a hand-over row.
    host->writeParameter(QStringLiteral("LANGUAGE"), QStringLiteral("3"), 1);
    host->writeParameter(QStringLiteral("FIRST"), QStringLiteral("1"), 2);
    host->setCompany(1);
    dm->RecebeConexao(host->handle());

    // Opened by the database's name, so it runs over the connection adopted from the first host.
    // It stands for an open result that the second hand-over must close.
    Query open(QStringLiteral("Data_Base"));
    open.setText(QStringLiteral("select codigo_empresa from norva_fis.empresa"));
    open.open();
    ASSERT_TRUE(open.isOpen());

    // A second host over the same database, with its own connection and company 2.
    HostConnection other(QStringLiteral("Host_Other"), erp);
    other.setCompany(2);
    other.writeParameter(QStringLiteral("SECOND"), QStringLiteral("2"), 1);
    // The second hand-over replaces everything. FIRST is gone, and with no LANGUAGE row the
    // language falls back to 1 instead of keeping 3.
    dm->RecebeConexao(other.handle());

    EXPECT_FALSE(open.isOpen());
    EXPECT_EQ(params(), QStringList{ QStringLiteral("SECOND=2") });
    EXPECT_EQ(language(), 1);
    EXPECT_EQ(dm->Database1->handle(), other.handle());
    EXPECT_EQ(EmpresaAtual(), 2);
    // The first host's connection was only released, never closed.
    EXPECT_TRUE(Session::instance().hasConnection(host->handle()));
    // The first host's rows were already consumed by the first hand-over.
    EXPECT_EQ(host->sessionRows(), QStringList());
}

TEST_F(DataModuleTest, HandOverClosesAConnectionTheModuleOpenedItself)
{
    erp.writeSettingsFile(erp.settingsLines());
    create();
    // Called only for its effect: with a settings file present, the call makes the module open its
    // own connection.
    EmpresaAtual();
    ASSERT_EQ(dm->Database1->state(), Database::State::SelfConnected);
    // Kept so the test can show that this connection no longer exists in the session once the
    // host's handle is adopted.
    const norva::db::ConnectionHandle own = dm->Database1->handle();

    dm->RecebeConexao(host->handle());

    EXPECT_FALSE(Session::instance().hasConnection(own));
    EXPECT_EQ(dm->Database1->state(), Database::State::Adopted);
}

TEST_F(DataModuleTest, UnknownHandleLeavesTheConnectionClosed)
{
    create();
    // No connection in the session has this handle. The call throws and the database stays Closed,
    // with no half-adopted state.
    EXPECT_THROW(dm->RecebeConexao(987654), DatabaseError);
    EXPECT_EQ(dm->Database1->state(), Database::State::Closed);
}

// Failures while the rows are read or deleted: the host's connection goes through a driver that
// fails the chosen statement.
TEST_F(DataModuleTest, FailureReadingOrDeletingTheRowsChangesNothing)
{
    // The first statement fails the reading of the rows, the second fails their deletion. Each is
    // tried in its own round.
    for (const QString &failOn : { QStringLiteral("select * from norva.norva_session"),
                                   QStringLiteral("delete norva.norva_session") }) {
        SCOPED_TRACE(failOn.toStdString());
        // Drops the module from the previous round before a new one is made, because the
        // connection name can be held only once.
        dm.reset();
        // The returned state is shared with the driver. The test sets failOn on it to make a
        // statement fail, and the later test reads the statements it recorded.
        std::shared_ptr<WrappingDriver::State> driver =
                WrappingDriver::install(QStringLiteral("WRAPPED"));
        // The host connects through the wrapping driver, so the statements the module runs on the
        // adopted handle pass through failOn.
        HostConnection wrapped(QStringLiteral("Host_Wrapped"), erp, QStringLiteral("WRAPPED"));
        create();
        wrapped.writeParameter(QStringLiteral("LANGUAGE"), QStringLiteral("3"), 1);
        dm->RecebeConexao(wrapped.handle());
        // A first, successful hand-over sets the baseline: language 3 and its parameter list.
        ASSERT_EQ(language(), 3);
        const QStringList before = params();

        // Had the second hand-over succeeded, these rows would have changed the language to 2 and
        // added SERVER NAME.
        wrapped.writeParameter(QStringLiteral("LANGUAGE"), QStringLiteral("2"), 1);
        wrapped.writeParameter(QStringLiteral("SERVER NAME"), QStringLiteral("Y"), 2);
        driver->failOn = failOn;
        try {
            dm->RecebeConexao(wrapped.handle());
            ADD_FAILURE() << "the hand-over did not fail";
        } catch (const DatabaseError &e) {
            // The driver's message reaches the caller unchanged.
            EXPECT_EQ(e.message(), QStringLiteral("ORA-00942: table or view does not exist"));
        }
        // Cleared before the checks, so the statements those checks run are not failed.
        driver->failOn.clear();

        EXPECT_EQ(dm->Database1->state(), Database::State::Adopted);
        EXPECT_EQ(dm->Database1->handle(), wrapped.handle());
        // Even when only the deletion fails, the rows already read are not applied. The list and
        // the language change only after the rows are gone.
        EXPECT_EQ(params(), before);
        EXPECT_EQ(language(), 3);
        // Both rows remain, so a later hand-over can still read them.
        EXPECT_EQ(wrapped.sessionRows(),
                  (QStringList{ QStringLiteral("*BDE*LANGUAGE"),
                                QStringLiteral("*BDE*SERVER NAME") }));
        // The module goes before the round's local host connection is destroyed at the end of the
        // loop body.
        dm.reset();
    }
}

TEST_F(DataModuleTest, LeParametrosSessaoEndsEveryLineWithALineBreak)
{
    create();
    host->writeParameter(QStringLiteral("A"), QStringLiteral("1"), 1);
    host->writeParameter(QStringLiteral("B"), std::nullopt, 2);
    // Adopts the handle directly, bypassing RecebeConexao, to test the reading on its own.
    dm->Database1->adopt(host->handle());
    // Each row becomes "NAME=value\n", a null value becomes an empty value, and the rows come in
    // position order. The second call returns an empty string because the first one consumed the
    // rows.
    EXPECT_EQ(dm->LeParametrosSessao(), QStringLiteral("A=1\nB=\n"));
    EXPECT_EQ(dm->LeParametrosSessao(), QString());
}

TEST_F(DataModuleTest, SetEmpresaSetsTheSessionsCompany)
{
    create();
    dm->RecebeConexao(host->handle());
    dm->SetEmpresa(2);
    EXPECT_EQ(EmpresaAtual(), 2);
    // Setting the company leaves no dataset open on the connection.
    EXPECT_EQ(dm->Database1->dataSetCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Self-connection and its after-connect steps

TEST_F(DataModuleTest, SelfConnectionEnablesTheRoleAndSetsCompanyOne)
{
    erp.writeSettingsFile(erp.settingsLines());
    std::shared_ptr<WrappingDriver::State> driver =
            WrappingDriver::install(QStringLiteral("WRAPPED"));
    create();
    // Switched after creation, so that the self-connection made on the next call goes through the
    // recording driver.
    dm->Database1->setDriverName(QStringLiteral("WRAPPED"));

    // The settings file gives DEFAULT COMPANY=1, and the after-connect steps apply it.
    EXPECT_EQ(EmpresaAtual(), 1);
    EXPECT_EQ(dm->Database1->state(), Database::State::SelfConnected);
    // The test pins the order of the first three statements: enable the role, then the session's
    // NLS settings, then the company as a bound parameter.
    ASSERT_GE(driver->statements.size(), 4);
    EXPECT_EQ(driver->statements.at(0),
              QStringLiteral("SET ROLE NORVA_USER IDENTIFIED BY ") + kRolePassword);
    EXPECT_EQ(driver->statements.at(1), QStringLiteral("BEGIN NORVA.SET_NLS_PARAMETERS; END;"));
    EXPECT_EQ(driver->statements.at(2),
              QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(?1); END;"));
    // The after-connect steps leave no dataset open.
    EXPECT_EQ(dm->Database1->dataSetCount(), 0);
}

TEST_F(DataModuleTest, SelfConnectionTakesTheDefaultCompanyOfItsParameters)
{
    erp.writeSettingsFile(erp.settingsLines());
    create();
    // The after-connect step reads the company from the parameters in force when it connects, not
    // from the settings file, so 2 wins over the file's 1.
    dm->Database1->setParams(QStringList(erp.logonLines()) << QStringLiteral("DEFAULT COMPANY=2"));
    EXPECT_EQ(EmpresaAtual(), 2);
}

TEST_F(DataModuleTest, SelfConnectionAfterAHandOverUsesTheHostsParameters)
{
    erp.writeSettingsFile(erp.settingsLines());
    create();
    host->writeParameter(QStringLiteral("SERVER NAME"), erp.path(), 1);
    host->writeParameter(QStringLiteral("USER NAME"), kUser, 2);
    host->writeParameter(QStringLiteral("PASSWORD"), kPassword, 3);
    host->writeParameter(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("2"), 4);
    dm->RecebeConexao(host->handle());
    // Closing the adopted connection makes the next call connect on its own, using the parameters
    // the hand-over left.
    dm->Database1->close();

    EXPECT_EQ(EmpresaAtual(), 2);
    EXPECT_EQ(dm->Database1->state(), Database::State::SelfConnected);
}

TEST_F(DataModuleTest, WrongRolePasswordFailsWithTheServersErrorAndKeepsTheConnection)
{
    // Its shape passes the format check (29 upper-case letters and digits), so the password
    // reaches the server and is refused there.
    const QString wrong = QStringLiteral("WRONGPASSWORD0123456789ABCDEF");
    // Guards the case: a wrong length would be refused by the format check, and no server error
    // would occur.
    ASSERT_EQ(wrong.size(), 29);
    erp.writeSettingsFile(erp.settingsLines(wrong));
    create();
    try {
        EmpresaAtual();
        FAIL() << "the self-connection did not fail";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-01979"))) << e.message();
        // Neither the role password nor the logon password may appear in the error.
        EXPECT_FALSE(e.message().contains(wrong));
        EXPECT_FALSE(e.message().contains(kPassword));
    }
    // The connection stays open after the failing role step. The next call therefore does not
    // reconnect, and it finds no company set.
    EXPECT_EQ(dm->Database1->state(), Database::State::SelfConnected);
    // The steps after the failing one did not run: the session has no company context.
    EXPECT_EQ(EmpresaAtual(), 0);
}

TEST_F(DataModuleTest, MalformedRolePasswordIsRefusedBeforeAnySetRole)
{
    // Empty, too short, lower case, trailing characters, 30 characters, and a non-ASCII letter:
    // each breaks one part of the 29-character upper-case and digit rule.
    const QStringList malformed{ QString(),
                                 QStringLiteral("SHORT1"),
                                 QStringLiteral("rolepassword0123456789abcdefg"),
                                 QStringLiteral("ROLEPASSWORD0123456789ABCDEF; "),
                                 QStringLiteral("ROLEPASSWORD0123456789ABCDEFGH"),
                                 QStringLiteral("ROLEPASSWÖRD0123456789ABCDEFG") };
    for (const QString &password : malformed) {
        SCOPED_TRACE(password.toStdString());
        // Releases the previous round's module before rewriting the settings file and creating a
        // new one.
        dm.reset();
        erp.writeSettingsFile(erp.settingsLines(password));
        std::shared_ptr<WrappingDriver::State> driver =
                WrappingDriver::install(QStringLiteral("WRAPPED"));
        create();
        dm->Database1->setDriverName(QStringLiteral("WRAPPED"));
        try {
            EmpresaAtual();
            ADD_FAILURE() << "the self-connection did not fail";
        } catch (const ModuleError &e) {
            const QString message = QString::fromUtf8(e.what());
            EXPECT_TRUE(message.contains(QStringLiteral("RolePassword"))) << message;
            // Skipped for the empty password, because every string contains the empty string, so
            // the check would always fail.
            if (!password.isEmpty()) {
                EXPECT_FALSE(message.contains(password));
            }
        }
        // Compared without regard to case, so the check catches the statement in any casing.
        for (const QString &statement : driver->statements)
            EXPECT_FALSE(statement.startsWith(QStringLiteral("SET ROLE"), Qt::CaseInsensitive));
    }
}

TEST(RolePasswordTest, OnlyTwentyNineUpperCaseLettersAndDigitsAreWellFormed)
{
    // The rule: exactly 29 characters, each A–Z or 0–9. Length 28 or 30, a lower-case letter, a
    // space, an accented letter or a full-width letter each make the password malformed.
    EXPECT_TRUE(isWellFormedRolePassword(kRolePassword));
    EXPECT_TRUE(isWellFormedRolePassword(QString(29, QLatin1Char('9'))));
    EXPECT_FALSE(isWellFormedRolePassword(QString(28, QLatin1Char('A'))));
    EXPECT_FALSE(isWellFormedRolePassword(QString(30, QLatin1Char('A'))));
    EXPECT_FALSE(isWellFormedRolePassword(QString(28, QLatin1Char('A')) + QLatin1Char('a')));
    EXPECT_FALSE(isWellFormedRolePassword(QString(28, QLatin1Char('A')) + QLatin1Char(' ')));
    EXPECT_FALSE(isWellFormedRolePassword(QString(28, QLatin1Char('A')) + QChar(0x00C9))); // É
    EXPECT_FALSE(isWellFormedRolePassword(QString(28, QLatin1Char('A'))
                                          + QChar(0xFF21))); // full-width A
}

TEST(DefaultCompanyTest, ReadsTheNumberOrFallsBackToOne)
{
    // The system's decimal separator decides how "2.5" or "2,5" reads. "other" is the opposite
    // one, so the same digits with it must not be read as a number.
    const QChar separator = norva::format::FormatSettings::system().decimalSeparator;
    const QChar other = separator == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    struct Case
    {
        QStringList lines;
        double expected;
    };
    // Traced cases. No line gives 1. " 7 " after a lower-case name gives 7, so the name ignores
    // case and the value is trimmed. An empty value or "dois" gives 1. With two lines, the first
    // (3) wins. 2 then the separator then 5 gives 2.5, and with the other separator it gives 1.
    const std::vector<Case> cases{
        { {}, 1 },
        { { QStringLiteral("DEFAULT COMPANY=2") }, 2 },
        { { QStringLiteral("default company= 7 ") }, 7 },
        { { QStringLiteral("DEFAULT COMPANY=") }, 1 },
        { { QStringLiteral("DEFAULT COMPANY=dois") }, 1 },
        { { QStringLiteral("DEFAULT COMPANY=3"), QStringLiteral("DEFAULT COMPANY=4") }, 3 },
        { { QStringLiteral("DEFAULT COMPANY=2") + separator + QStringLiteral("5") }, 2.5 },
        { { QStringLiteral("DEFAULT COMPANY=2") + other + QStringLiteral("5") }, 1 },
    };
    // The joined lines name the failing case in the failure output.
    for (const Case &c : cases)
        EXPECT_EQ(defaultCompany(norva::db::ParamList(c.lines)), c.expected)
                << c.lines.join(u'|').toStdString();
}

// ---------------------------------------------------------------------------------------------
// Deployment settings

TEST_F(DataModuleTest, MissingSettingsFileLeavesTheSettingsEmptyAndLogonFails)
{
    create();
    // The "?" fallback tells a missing entry apart from an empty one. The test expects empty
    // values, so the logon entries are present but blank.
    EXPECT_EQ(dm->Database1->params().value(QStringLiteral("SERVER NAME"), QStringLiteral("?")),
              QString());
    EXPECT_EQ(dm->Database1->params().value(QStringLiteral("USER NAME"), QStringLiteral("?")),
              QString());
    EXPECT_EQ(dm->Database1->params().value(QStringLiteral("PASSWORD"), QStringLiteral("?")),
              QString());
    // A missing settings file is not reported to the user.
    EXPECT_TRUE(dialogs->messages.empty());
    try {
        // Logon with blank settings fails with the server's error, and the database goes back to
        // Closed.
        EmpresaAtual();
        FAIL() << "logon did not fail";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-"))) << e.message();
    }
    EXPECT_EQ(dm->Database1->state(), Database::State::Closed);
}

TEST_F(DataModuleTest, RefusedSettingsFileIsToldAndCreationGoesOnWithoutIt)
{
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    struct Case
    {
        const char *label;
        QFile::Permissions permissions;
        QStringList lines;
    };
    // Readable by its group, readable by others, or holding a line with no '=': each makes the
    // module refuse the file.
    const std::vector<Case> cases{
        { "readable by its group", ownerOnly | QFile::ReadGroup, erp.settingsLines() },
        { "readable by others", ownerOnly | QFile::ReadOther, erp.settingsLines() },
        { "malformed", ownerOnly,
          erp.settingsLines() << QStringLiteral("linha sem sinal de igual") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        dm.reset();
        dialogs->messages.clear();
        // Returns the file's path, which the message must name.
        const QString file = erp.writeSettingsFile(c.lines, c.permissions);
        create();

        // Exactly one error message each time. It names the file and shows neither password, and
        // creation continues with empty logon settings.
        ASSERT_EQ(dialogs->messages.size(), 1u);
        const QString text = dialogs->messages.front().text;
        EXPECT_EQ(dialogs->messages.front().kind, norva::ui::MessageKind::Error);
        EXPECT_TRUE(text.startsWith(QStringLiteral("O arquivo de configuração ") + file)) << text;
        EXPECT_FALSE(text.contains(kPassword));
        EXPECT_FALSE(text.contains(kRolePassword));
        // Creation went on without the refused settings.
        EXPECT_EQ(dm->Database1->params().value(QStringLiteral("SERVER NAME")), QString());
        EXPECT_EQ(dm->Database1->params().value(QStringLiteral("USER NAME")), QString());
        EXPECT_EQ(dm->Database1->params().value(QStringLiteral("PASSWORD")), QString());
    }
}

TEST(DeploymentSettingsPathTest, EnvironmentVariableThenXdgConfigHomeThenHome)
{
    {
        // A NORVA_SETTINGS value is used exactly as given.
        ScopedEnvironment explicitPath("NORVA_SETTINGS", QStringLiteral("/etc/x/norva.conf"));
        EXPECT_EQ(deploymentSettingsPath(), QStringLiteral("/etc/x/norva.conf"));
    }
    // With NORVA_SETTINGS given no value, XDG_CONFIG_HOME decides and /norva/norva.conf is
    // appended to it.
    ScopedEnvironment noExplicit("NORVA_SETTINGS", QString());
    {
        ScopedEnvironment xdg("XDG_CONFIG_HOME", QStringLiteral("/tmp/cfg"));
        EXPECT_EQ(deploymentSettingsPath(), QStringLiteral("/tmp/cfg/norva/norva.conf"));
    }
    // With neither variable set, the path falls back to ~/.config/norva/norva.conf.
    ScopedEnvironment noXdg("XDG_CONFIG_HOME", QString());
    EXPECT_EQ(deploymentSettingsPath(),
              QDir::homePath() + QStringLiteral("/.config/norva/norva.conf"));
}

// ---------------------------------------------------------------------------------------------
// Toolkit translation file

class TranslationFileTest : public DataModuleTest
{
protected:
    // The one file name the module looks for in the folder it was given.
    QString translationFile() const
    {
        return QDir(translationFolder.path()).filePath(QString::fromLatin1(kTranslationFileName));
    }
    // An ASSERT failure here returns only from this helper. The calling test carries on.
    void writeTranslationFile(const QByteArray &content)
    {
        QFile out(translationFile());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    // Whichever installed translation answers first for this context and text decides the result,
    // so it shows which catalogue is on top.
    static QString cancelText() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }
};

TEST_F(TranslationFileTest, MissingFileKeepsTheBuiltInTexts)
{
    create();
    // With no file, the localizer is neither loaded nor active, and the module's Portuguese Qt
    // catalogue still translates "Cancel".
    EXPECT_FALSE(dm->cxLocalizer->isLoaded());
    EXPECT_FALSE(dm->cxLocalizer->isActive());
    // Qt's own Portuguese catalogue.
    EXPECT_EQ(cancelText(), QStringLiteral("Cancelar"));
    EXPECT_TRUE(dialogs->messages.empty());
    dm.reset();
    // Destroying the module removes its translators, so Qt's untranslated English returns.
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

TEST_F(TranslationFileTest, QtsTextsFollowTheLanguageOfTheSessionUnderTheFile)
{
    // Two languages are listed, so the second, Outro, is selected (see the next test), and its
    // Cancel mapping applies in every case.
    writeTranslationFile("[Languages]\nPortuguês\nOutro\n[Português]\n"
                         "[Outro]\nQPlatformTheme/Cancel=Desistir\n");
    const auto closeText = [] {
        return QCoreApplication::translate("QPlatformTheme", "Close");
    };
    // The cases run in order on one module. Each hand-over replaces the language left by the one
    // before, and the "7" case keeps the pt_BR catalogue set by the "1" case before it.
    const struct
    {
        const char *language; // the hand-over's LANGUAGE row; null: no hand-over
        const char *catalogue;
        const char *close;
    } cases[] = {
        { nullptr, "qtbase_pt_BR.qm", "Fechar" },
        { "2", "qtbase_es.qm", "Cerrar" },
        { "3", "", "Close" }, // Qt's own texts are English
        { "1", "qtbase_pt_BR.qm", "Fechar" },
        // A number outside the list keeps the texts as they are.
        { "7", "qtbase_pt_BR.qm", "Fechar" },
    };
    create();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language ? c.language : "no hand-over");
        if (c.language) {
            // Written again each time, because every hand-over consumes its rows.
            host->writeRow(M + QStringLiteral("LANGUAGE"), QString::fromLatin1(c.language), 1);
            dm->RecebeConexao(host->handle());
        }
        EXPECT_EQ(dm->qtTranslations->installedCatalogue(), QString::fromLatin1(c.catalogue));
        EXPECT_EQ(closeText(), QString::fromUtf8(c.close));
        // The translation file stays on top in every language.
        EXPECT_EQ(cancelText(), QStringLiteral("Desistir"));
    }
}

TEST_F(TranslationFileTest, FileWithTwoLanguagesGivesTheSecondUntilTheModuleGoes)
{
    // A ';' comment line and a blank line are accepted. The second section maps both Cancel and
    // "&Yes".
    writeTranslationFile("; textos do Qt\n"
                         "[Languages]\n"
                         "Português\n"
                         "Español\n"
                         "\n"
                         "[Português]\n"
                         "QPlatformTheme/Cancel=Cancelar\n"
                         "[Español]\n"
                         "QPlatformTheme/Cancel=Cancelar (es)\n"
                         "QPlatformTheme/&Yes=&Sí\n");
    create();
    EXPECT_TRUE(dm->cxLocalizer->isActive());
    // Counted from 0 here, unlike the dispatcher's language number: 1 is the second listed
    // language, Español.
    EXPECT_EQ(dm->cxLocalizer->selectedLanguage(), 1);
    EXPECT_EQ(cancelText(), QStringLiteral("Cancelar (es)"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Sí"));
    // A text the file does not have comes from Qt's Portuguese catalogue.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Close"), QStringLiteral("Fechar"));
    EXPECT_TRUE(dialogs->messages.empty());

    dm.reset();
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

TEST_F(TranslationFileTest, FileWithOneLanguageGivesThatOne)
{
    writeTranslationFile("[Languages]\nPortuguês\n[Português]\nQPlatformTheme/Cancel=Cancelar\n");
    create();
    // With one language listed, index 0 is selected.
    EXPECT_EQ(dm->cxLocalizer->selectedLanguage(), 0);
    EXPECT_EQ(cancelText(), QStringLiteral("Cancelar"));
}

TEST_F(TranslationFileTest, UnreadableFileIsToldAndCreationGoesOn)
{
    struct Case
    {
        const char *label;
        std::function<void()> make;
    };
    const std::vector<Case> cases{
        { "folder in its place",
          [this] {
              // A folder at the file's path makes the file unreadable.
              ASSERT_TRUE(QDir().mkpath(translationFile()));
          } },
        { "malformed",
          [this] {
              writeTranslationFile("[Languages]\nPortuguês\n[Português]\nsem separador\n");
          } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        dm.reset();
        dialogs->messages.clear();
        // Both are removed because the previous round may have left either a folder or a file.
        QDir(translationFile()).removeRecursively();
        QFile::remove(translationFile());
        c.make();
        create();

        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages.front().kind, norva::ui::MessageKind::Error);
        // Exactly one error message, naming the file. The localizer stays inactive, the Portuguese
        // Qt texts stay, and the database is still created.
        EXPECT_TRUE(dialogs->messages.front().text.contains(translationFile()))
                << dialogs->messages.front().text;
        EXPECT_FALSE(dm->cxLocalizer->isActive());
        EXPECT_EQ(cancelText(), QStringLiteral("Cancelar"));
        EXPECT_EQ(dm->Database1->name(), QStringLiteral("Data_Base"));
    }
}

TEST(HostExecutableFolderTest, IsTheFolderOfTheRunningProgram)
{
    // canonicalPath resolves links, and it returns an empty string when the folder does not exist.
    EXPECT_EQ(hostExecutableFolder(),
              QDir(QStringLiteral(NORVA_BINARY_DIR "/bin")).canonicalPath());
}

// The parser on its own: what a file may hold and what makes it refused.
TEST(TranslationFileParseTest, EscapesCommentsAndFirstTranslationWins)
{
    const TranslationFile file = TranslationFile::parse("# comentário\r\n"
                                                        "[Languages]\r\n"
                                                        "  Um  \r\n"
                                                        "[Um]\r\n"
                                                        "Ctx/a\\=b=c\\=d\r\n"
                                                        "Ctx/path/with/slashes=ok\r\n"
                                                        "Ctx/linha=um\\ndois\\ttab\\\\\r\n"
                                                        "Ctx/dup=primeira\r\n"
                                                        "Ctx/dup=segunda\r\n"
                                                        "Ctx/vazio=\r\n",
                                                        QStringLiteral("t.ini"));
    ASSERT_EQ(file.languages.size(), 1u);
    const auto &texts = file.languages.front().texts;
    const auto get = [&](const char *source) {
        return texts.value(QStringLiteral("Ctx") + QChar(0x1f) + QString::fromUtf8(source),
                           QStringLiteral("<none>"));
    };
    EXPECT_EQ(file.languages.front().name, QStringLiteral("Um"));
    EXPECT_EQ(get("a=b"), QStringLiteral("c=d"));
    EXPECT_EQ(get("path/with/slashes"), QStringLiteral("ok"));
    EXPECT_EQ(get("linha"), QStringLiteral("um\ndois\ttab\\"));
    EXPECT_EQ(get("dup"), QStringLiteral("primeira"));
    EXPECT_EQ(get("vazio"), QString());
}

TEST(TranslationFileParseTest, MalformedFilesAreRefusedNamingTheFile)
{
    // Each case breaks one structural rule: no sections or languages, a line outside any section,
    // unlisted or missing or repeated sections, a repeated language, an empty context, or a
    // mapping whose only '=' is escaped.
    const std::vector<std::pair<const char *, QByteArray>> cases{
        { "empty", "" },
        { "no languages section", "[Um]\nCtx/a=b\n" },
        { "no language listed", "[Languages]\n" },
        { "line outside any section", "Ctx/a=b\n[Languages]\nUm\n[Um]\n" },
        { "section of an unlisted language", "[Languages]\nUm\n[Um]\n[Dois]\n" },
        { "missing section of a listed language", "[Languages]\nUm\nDois\n[Um]\n" },
        { "language listed twice", "[Languages]\nUm\nUm\n[Um]\n" },
        { "section twice", "[Languages]\nUm\n[Um]\n[Um]\n" },
        { "mapping without a context", "[Languages]\nUm\n[Um]\n/a=b\n" },
        { "mapping without '='", "[Languages]\nUm\n[Um]\nCtx/a\\=b\n" },
    };
    for (const auto &[label, content] : cases) {
        SCOPED_TRACE(label);
        try {
            TranslationFile::parse(content, QStringLiteral("/x/traducao.ini"));
            ADD_FAILURE() << "accepted";
        } catch (const TranslationFileError &e) {
            // The error must carry the path given to parse, so the user can find the file.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("/x/traducao.ini")))
                    << e.what();
        }
    }
}

} // namespace
