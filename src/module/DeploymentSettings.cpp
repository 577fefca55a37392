// Finding and reading the deployment settings file of the module's own connection.
#include "module/DeploymentSettings.h"

#include "module/ModuleError.h"
#include "platform/db/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QtGlobal>

namespace norva::module {

// Reads only the environment and never checks that the file exists; for example, with
// NORVA_SETTINGS unset and XDG_CONFIG_HOME=/cfg the result is /cfg/norva/norva.conf.
QString deploymentSettingsPath()
{
    // A variable that is set but empty counts as unset, here and for XDG_CONFIG_HOME below.
    const QString explicitPath = qEnvironmentVariable("NORVA_SETTINGS");
    if (!explicitPath.isEmpty())
        return explicitPath;
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        configHome = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(configHome).filePath(QStringLiteral("norva/norva.conf"));
}

DeploymentSettings readDeploymentSettings(const QString &path)
{
    const QFileInfo file(path);
    // A missing file is not an error: all four fields come back as empty strings.
    if (!file.exists())
        return {};
    // The reader refuses such a file too, checking the file it opened; this check only gives
    // the user the reason in Portuguese, as every text the module shows.
    if (file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther))
        throw ModuleError(QStringLiteral("O arquivo de configuração %1 pode ser lido por outros "
                                         "usuários além do seu dono e foi recusado: permita a "
                                         "leitura somente ao dono (chmod 600).")
                                  .arg(path));
    // The reader's SettingsError is rethrown as a ModuleError so that the host catches the
    // module's own type; the reader's text follows the path in parentheses.
    QStringList lines;
    try {
        lines = norva::db::readSettings(path);
    } catch (const norva::db::SettingsError &e) {
        throw ModuleError(QStringLiteral("O arquivo de configuração %1 não pôde ser lido (%2).")
                                  .arg(path, QString::fromUtf8(e.what())));
    }
    DeploymentSettings settings;
    // Each value is looked up by its exact key in the lines read; RolePassword is spelt in mixed
    // case, unlike the other three keys.
    settings.serverName = norva::db::settingValue(lines, QStringLiteral("SERVER NAME"));
    settings.userName = norva::db::settingValue(lines, QStringLiteral("USER NAME"));
    settings.password = norva::db::settingValue(lines, QStringLiteral("PASSWORD"));
    settings.rolePassword = norva::db::settingValue(lines, QStringLiteral("RolePassword"));
    return settings;
}

bool isWellFormedRolePassword(const QString &password)
{
    // Any length other than 29 fails first, so an empty password is refused; characters compare as
    // UTF-16 units, so lower-case 'a' or 'Á' falls outside both ranges.
    if (password.size() != 29)
        return false;
    for (const QChar c : password)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
              || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    return true;
}

} // namespace norva::module
