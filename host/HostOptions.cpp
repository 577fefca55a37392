// Parsing norva-host's command line and completing its logon from the settings file.
#include "HostOptions.h"

#include "module/ModuleExports.h"
#include "platform/db/SettingsFile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace norva::host {

HostOptions parseHostOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Host de referência do módulo de relatório."));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Banco de dados ERP."),
                                      QStringLiteral("PATH"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Usuário."),
                                  QStringLiteral("U"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Senha."),
                                      QStringLiteral("P"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Empresa."),
                                     QStringLiteral("N"));
    const QCommandLineOption module(QStringLiteral("module"),
                                    QStringLiteral("Biblioteca do módulo."), QStringLiteral("LIB"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Salva a imagem da janela e termina."),
                                        QStringLiteral("FILE"));
    parser.addOptions({database, user, password, company, module, screenshot});
    if (!parser.parse(arguments))
        throw OptionsError(parser.errorText().toStdString());
    if (!parser.positionalArguments().isEmpty())
        throw OptionsError(QStringLiteral("Argumento inesperado: %1")
                                   .arg(parser.positionalArguments().constFirst())
                                   .toStdString());
    if (parser.isSet(user) != parser.isSet(password))
        throw OptionsError("--user e --password vão juntos.");

    HostOptions options;
    options.databasePath = parser.value(database);
    options.user = parser.value(user);
    options.password = parser.value(password);
    if (parser.isSet(company)) {
        bool ok = false;
        const double code = QLocale::c().toDouble(parser.value(company), &ok);
        if (!ok || code <= 0)
            throw OptionsError(QStringLiteral("--company espera um código de empresa, não %1.")
                                       .arg(parser.value(company))
                                       .toStdString());
        options.company = code;
    }
    options.modulePath = parser.isSet(module)
            ? parser.value(module)
            : defaultModulePath(QFileInfo(arguments.value(0)).absolutePath());
    options.screenshotPath = parser.value(screenshot);
    return options;
}

QString defaultModulePath(const QString &binFolder)
{
    return QDir::cleanPath(QDir(binFolder).filePath(QStringLiteral("../lib/")) + QLatin1Char('/')
                           + QString::fromLatin1(norva::module::kModuleLibraryName));
}

HostLogon resolveLogon(const HostOptions &options)
{
    HostLogon logon {options.databasePath, options.user, options.password};
    if (!logon.databasePath.isEmpty() && !logon.user.isEmpty())
        return logon;

    QString settingsPath;
    if (!options.databasePath.isEmpty())
        settingsPath = norva::db::settingsPathFor(options.databasePath);
    else
        settingsPath = qEnvironmentVariable("NORVA_SETTINGS");
    if (settingsPath.isEmpty())
        throw OptionsError("Informe o banco de dados (--database) ou o arquivo de configuração "
                           "(NORVA_SETTINGS).");

    const QStringList lines = norva::db::readSettings(settingsPath);
    if (logon.databasePath.isEmpty())
        logon.databasePath = norva::db::settingValue(lines, QStringLiteral("SERVER NAME"));
    if (logon.user.isEmpty()) {
        logon.user = norva::db::settingValue(lines, QStringLiteral("USER NAME"));
        logon.password = norva::db::settingValue(lines, QStringLiteral("PASSWORD"));
    }
    if (logon.databasePath.isEmpty())
        throw OptionsError(
                QStringLiteral("O arquivo %1 não informa o banco de dados (SERVER NAME).")
                        .arg(settingsPath)
                        .toStdString());
    return logon;
}

} // namespace norva::host
