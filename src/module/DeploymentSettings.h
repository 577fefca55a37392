// The deployment settings of the module's own connection: server name, user name, password and
// the password of the role NORVA_USER (RolePassword). They live in a settings file outside the
// code, in the "NAME=value" format of the norva.conf that "norva-erpdb create" writes:
//
//   SERVER NAME=/srv/erp/erp.db
//   USER NAME=NORVA_DEMO
//   PASSWORD=...
//   RolePassword=...
//
// Its path is the environment variable NORVA_SETTINGS when set, else
// $XDG_CONFIG_HOME/norva/norva.conf (~/.config/norva/norva.conf when XDG_CONFIG_HOME is unset).
// The file must be readable by its owner alone; the settings are used only when the module
// logs on by itself, which it does only when a statement runs before any hand-over.
#pragma once

#include <QString>

namespace norva::module {

struct DeploymentSettings
{
    QString serverName;
    QString userName;
    QString password;
    QString rolePassword;
};

// The path described above.
QString deploymentSettingsPath();

// The settings of the file at path. A missing file gives empty settings. A file that others
// than its owner may read, that cannot be read or that is malformed is refused with a
// ModuleError that names the file but never quotes its content.
DeploymentSettings readDeploymentSettings(const QString &path);

// A role password may be put into the text of SET ROLE only when it is 29 characters, each an
// upper-case ASCII letter or a digit: then it can hold nothing but the password.
bool isWellFormedRolePassword(const QString &password);

} // namespace norva::module
