// U_Datamodule_Library: the data module of the library (DataModule_Library). It holds the
// module's single connection Database1 (database name "Data_Base", through which every
// statement object of the module runs), the language dispatcher whose active language the host
// chooses, and the localizer of the toolkit's own texts.
//
// Database1 is closed after creation, adopted after a hand-over (the host's session, role,
// language settings and company context), or self-connected when a statement runs while it is
// closed: it then logs on from its parameter list and runs Database1AfterConnect.
#pragma once

#include "module/DeploymentSettings.h"
#include "module/LanguageDispatcher.h"
#include "module/QtTranslations.h"
#include "module/ToolkitLocalizer.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"

#include <QObject>
#include <QString>

#include <memory>

namespace norva::module {

// The name by which every statement object of the module finds Database1.
inline constexpr char kDatabaseName[] = "Data_Base";
// The translation file of the toolkit's texts, looked for beside the host's executable.
inline constexpr char kTranslationFileName[] = "traducaodevexpress.ini";
// Marks the hand-over rows in norva.norva_session; removed from their names wherever it occurs.
inline constexpr char kHandOverMarker[] = "*BDE*";

// The folder of the running program's executable (the host, not this library), from
// /proc/self/exe.
QString hostExecutableFolder();

class TDataModule_Library : public QObject
{
    Q_OBJECT

public:
    // Creates Database1 with the parameter list of creation (the deployment settings read from
    // deploymentSettingsPath()), the dispatcher with Portuguese, Spanish and English (1
    // active) and Qt's Portuguese texts, then runs DataModuleCreate with the translation file
    // of translationFolder.
    // Opens no connection. A settings file that is refused, like an unreadable translation
    // file, goes to the platform's default failure handling, and creation goes on with empty
    // deployment settings or the toolkit's built-in texts. Throws DatabaseError when a Database
    // named "Data_Base" exists already.
    explicit TDataModule_Library(QObject *owner = nullptr,
                                 const QString &translationFolder = hostExecutableFolder());
    // Closes Database1 (an adopted handle is only released) and deactivates the localizer.
    ~TDataModule_Library() override;

    std::unique_ptr<norva::db::Database> Database1;
    LanguageDispatcher *siLangDispatcher_Main = nullptr;
    ToolkitLocalizer *cxLocalizer = nullptr;
    // Qt's own texts in the active language, under those of cxLocalizer.
    std::unique_ptr<QtTranslations> qtTranslations;

    // The hand-over of DBSync with the host's handle: closes the result sets and the
    // connection, adopts the handle, reads and deletes the hand-over rows, releases the handle,
    // replaces the parameter list by the rows, adopts the handle again and sets the active
    // language from "LANGUAGE" (1 when missing or not a whole number), Qt's texts following it.
    // Failures propagate: an
    // unknown handle leaves Database1 closed; a failure to read or delete the rows leaves the
    // handle adopted, the parameter list and the language as they were, and the rows in place.
    void RecebeConexao(norva::db::ConnectionHandle handle);

    // Reads the hand-over rows in n_value order, deletes them, and returns one line per row,
    // "NAME=value\n", the marker removed from every name. Runs on Database1 as it stands.
    QString LeParametrosSessao();

    // Makes codigoEmpresa the company context of the database session.
    void SetEmpresa(double codigoEmpresa);

    // The after-connect steps of a self-connection: enables the role NORVA_USER with the
    // deployment's RolePassword (refused with ModuleError, before any statement, unless it is
    // well formed), sets the server's language parameters and the company context from
    // "DEFAULT COMPANY" (1 when missing or not a number). A failing step ends the sequence.
    void Database1AfterConnect(norva::db::Database &database);

private:
    // Creation step: loads the translation file of folder when there is one.
    void DataModuleCreate(const QString &translationFolder);
    static norva::db::ParamList creationParams(const DeploymentSettings &settings);

    QString m_rolePassword;
};

// The company code of "DEFAULT COMPANY" read with the user's decimal separator; 1 when the text
// is missing, empty or not a number.
double defaultCompany(const norva::db::ParamList &params);

} // namespace norva::module
