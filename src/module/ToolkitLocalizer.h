// The toolkit localizer of the data module (cxLocalizer): Qt's own texts (standard dialog and
// message box buttons, the context menus of edit fields and grids) taken from a translation
// file, "traducaodevexpress.ini", that the deployment may place beside the host's executable.
//
// File format (UTF-8; blank lines and lines starting with ';' or '#' are ignored):
//
//   [Languages]
//   Português
//   English
//
//   [Português]
//   QPlatformTheme/Cancel=Cancelar
//   QLineEdit/&Copy=&Copiar
//
//   [English]
//   QPlatformTheme/Cancel=Cancel
//
// The section [Languages] lists the languages, one name a line; their positions count from 0
// in that order. Every other section is named after a listed language and maps Qt's source
// texts to translations, one a line: the translation context, a '/', the source text exactly
// as Qt writes it (with its '&' mnemonics), '=', the translation. The context ends at the
// first '/', the source text at the first '=' not preceded by a backslash. In source texts and
// translations "\=" stands for '=', "\n" for a line break, "\t" for a tab and "\\" for a
// backslash. A source text given twice keeps its first translation. Texts not in the file keep
// Qt's built-in (English) form.
//
// The file is refused (TranslationFileError, naming the file and the line) when it cannot be
// read, has no [Languages] section or lists no language, names a language twice, has a section
// for a language it does not list, lacks the section of a listed language, or holds a line
// outside any section or a mapping line without '/' or '='.
#pragma once

#include "module/ModuleVisibility.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <stdexcept>
#include <vector>

namespace norva::module {

class NORVA_MODULE_EXPORT TranslationFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The parsed content of a translation file.
struct TranslationFile
{
    struct Language
    {
        QString name;
        // Keyed by context + '\x1f' + source text.
        QHash<QString, QString> texts;
    };
    std::vector<Language> languages;

    // Throws TranslationFileError.
    static TranslationFile read(const QString &path);
    static TranslationFile parse(const QByteArray &content, const QString &path);
};

class ToolkitLocalizer : public QTranslator
{
    Q_OBJECT

public:
    explicit ToolkitLocalizer(QObject *parent = nullptr);
    // Deactivates first.
    ~ToolkitLocalizer() override;

    // Reads the file (throws TranslationFileError); the previous content and the selected
    // language are dropped, and the localizer is deactivated.
    void loadFromFile(const QString &path);
    bool isLoaded() const { return !m_file.languages.empty(); }
    QStringList languageNames() const;

    // Selects the language at position (from 0); a position past the last language selects
    // the last one, a negative one the first. Does nothing while nothing is loaded.
    void selectLanguage(int position);
    // The position of the selected language; -1 while nothing is loaded.
    int selectedLanguage() const { return m_selected; }

    // Installs the localizer on the application (QCoreApplication::installTranslator), so that
    // Qt's own texts come from the selected language from now on; removes it again. Activating
    // without a loaded file or without an application does nothing.
    void activate();
    void deactivate();
    bool isActive() const { return m_active; }

    // QTranslator: the translation of sourceText in context, or a null string when the
    // selected language has none (Qt then keeps its own text).
    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override;

private:
    TranslationFile m_file;
    int m_selected = -1;
    bool m_active = false;
};

} // namespace norva::module
