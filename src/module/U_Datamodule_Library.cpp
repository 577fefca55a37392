// The data module: Database1 and its parameters, the hand-over of the host's connection, the
// after-connect steps of a self-connection, the language dispatcher and the toolkit localizer.
#include "module/U_Datamodule_Library.h"

#include "module/ModuleError.h"
#include "platform/db/Query.h"
#include "platform/format/FormatSettings.h"
#include "platform/ui/Dispatch.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace norva::module {

using norva::db::ConnectionHandle;
using norva::db::Database;
using norva::db::ParamList;
using norva::db::Query;

QString hostExecutableFolder()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
            .absolutePath();
}

double defaultCompany(const ParamList &params)
{
    const QString text = params.value(QStringLiteral("DEFAULT COMPANY")).trimmed();
    if (text.isEmpty())
        return 1;
    // The user's decimal separator is the only one accepted, as the platform's conversion of
    // text to a number does: with a comma as separator, "1.5" is no number.
    const QChar separator = norva::format::FormatSettings::system().decimalSeparator;
    QString plain = text;
    if (separator != QLatin1Char('.')) {
        if (plain.contains(QLatin1Char('.')))
            return 1;
        plain.replace(separator, QLatin1Char('.'));
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    return ok && std::isfinite(value) ? value : 1;
}

TDataModule_Library::TDataModule_Library(QObject *owner, const QString &translationFolder)
    : QObject(owner)
{
    setObjectName(QStringLiteral("DataModule_Library"));

    DeploymentSettings settings;
    // A refused settings file is told the way an unreadable translation file is, and the
    // module goes on without deployment settings: a later self-connection then fails at logon.
    norva::ui::dispatch([&] { settings = readDeploymentSettings(deploymentSettingsPath()); });
    m_rolePassword = settings.rolePassword;

    Database1 = std::make_unique<Database>(QString::fromLatin1(kDatabaseName),
                                           QStringLiteral("ORACLE"));
    Database1->setParams(creationParams(settings));
    Database1->setAfterConnect([this](Database &database) { Database1AfterConnect(database); });

    siLangDispatcher_Main = new LanguageDispatcher(
            { QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English") },
            this);
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    siLangDispatcher_Main->setActiveLanguage(1);

    qtTranslations = std::make_unique<QtTranslations>();
    qtTranslations->select(siLangDispatcher_Main->activeLanguage());

    cxLocalizer = new ToolkitLocalizer(this);
    cxLocalizer->setObjectName(QStringLiteral("cxLocalizer"));

    DataModuleCreate(translationFolder);
}

TDataModule_Library::~TDataModule_Library()
{
    Database1->close();
    cxLocalizer->deactivate();
    qtTranslations.reset();
}

ParamList TDataModule_Library::creationParams(const DeploymentSettings &settings)
{
    return ParamList(QStringList{
            QStringLiteral("SERVER NAME=") + settings.serverName,
            QStringLiteral("NET PROTOCOL=TNS"),
            QStringLiteral("OPEN MODE=READ/WRITE"),
            QStringLiteral("SCHEMA CACHE SIZE=8"),
            QStringLiteral("LANGDRIVER=BLLT1PT0"),
            QStringLiteral("SQLQRYMODE=SERVER"),
            QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
            QStringLiteral("SCHEMA CACHE TIME=-1"),
            QStringLiteral("MAX ROWS=-1"),
            QStringLiteral("BATCH COUNT=200"),
            QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
            QStringLiteral("SCHEMA CACHE DIR="),
            QStringLiteral("ENABLE BCD=FALSE"),
            QStringLiteral("ENABLE INTEGERS=FALSE"),
            QStringLiteral("LIST SYNONYMS=NONE"),
            QStringLiteral("ROWSET SIZE=20"),
            QStringLiteral("BLOBS TO CACHE=6144"),
            QStringLiteral("BLOB SIZE=8192"),
            QStringLiteral("USER NAME=") + settings.userName,
            QStringLiteral("PASSWORD=") + settings.password,
            QStringLiteral("DEFAULT COMPANY=1"),
    });
}

void TDataModule_Library::DataModuleCreate(const QString &translationFolder)
{
    const QString path =
            QDir(translationFolder).filePath(QString::fromLatin1(kTranslationFileName));
    if (!QFileInfo::exists(path))
        return;
    // An unreadable file is the platform's to tell (the default failure message while no
    // handler is installed); the toolkit then keeps its built-in texts.
    norva::ui::dispatch([&] {
        cxLocalizer->loadFromFile(path);
        cxLocalizer->selectLanguage(1);
        cxLocalizer->activate();
    });
}

void TDataModule_Library::RecebeConexao(ConnectionHandle handle)
{
    Database1->closeDataSets();
    Database1->close();
    Database1->adopt(handle);
    const QString params = LeParametrosSessao();
    // The parameter list may change only while the connection object is not connected.
    Database1->release();
    Database1->setParamsText(params);
    Database1->adopt(handle);

    bool whole = false;
    int language = Database1->params().value(QStringLiteral("LANGUAGE")).toInt(&whole);
    if (!whole)
        language = 1;
    siLangDispatcher_Main->setActiveLanguage(language);
    qtTranslations->select(language);
    if (cxLocalizer->isActive()) {
        // Installed again, so that the translation file stays above Qt's catalogue.
        cxLocalizer->deactivate();
        cxLocalizer->activate();
    }
}

QString TDataModule_Library::LeParametrosSessao()
{
    const QString marker = QString::fromLatin1(kHandOverMarker);
    QString params;
    Query rows(QString::fromLatin1(kDatabaseName));
    rows.setText(QStringLiteral(
            "select * from norva.norva_session where name like '*BDE*%' order by n_value"));
    for (rows.open(); !rows.eof(); rows.next()) {
        QString name = rows.fieldByName(QStringLiteral("name")).asText();
        name.remove(marker, Qt::CaseSensitive);
        params += name + QLatin1Char('=') + rows.fieldByName(QStringLiteral("c_value")).asText()
                + QLatin1Char('\n');
    }
    rows.close();

    Query removal(QString::fromLatin1(kDatabaseName));
    removal.setText(QStringLiteral("delete norva.norva_session where name like '*BDE*%'"));
    removal.execSQL();
    return params;
}

void TDataModule_Library::SetEmpresa(double codigoEmpresa)
{
    Query query(QString::fromLatin1(kDatabaseName));
    query.setText(QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;"));
    query.param(QStringLiteral("empresa")).setFloat(codigoEmpresa);
    query.execSQL();
}

void TDataModule_Library::Database1AfterConnect(Database &database)
{
    // The password becomes part of the statement text, so nothing but the expected letters and
    // digits may reach it; the message never shows what the setting holds.
    if (!isWellFormedRolePassword(m_rolePassword))
        throw ModuleError(QStringLiteral(
                "A senha do papel NORVA_USER (RolePassword) nas configurações de implantação não "
                "tem o formato esperado: 29 letras maiúsculas e dígitos."));

    Query query(database.name());
    query.setText(QStringLiteral("SET ROLE NORVA_USER IDENTIFIED BY ") + m_rolePassword);
    query.execSQL();
    query.setText(QStringLiteral("BEGIN NORVA.SET_NLS_PARAMETERS; END;"));
    query.execSQL();
    query.setText(QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;"));
    query.param(QStringLiteral("empresa")).setFloat(defaultCompany(database.params()));
    query.execSQL();
}

} // namespace norva::module
