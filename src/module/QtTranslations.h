// Qt's own texts (the print dialog and its messages, standard buttons, the context menus of
// edit fields) in the session's language, from Qt's translation catalogues: the files
// qtbase_<language>.qm of Qt's translations folder (Debian's package qt6-translations-l10n).
// Language 1 is Brazilian Portuguese, 2 Spanish, 3 English, as the module's languages count;
// English needs no catalogue, Qt's texts are written in it.
//
// The toolkit localizer's translation file (ToolkitLocalizer.h) applies on top: Qt asks the
// translators installed last first, so the data module installs the localizer after this one
// and again after every change of language.
#pragma once

#include <QString>

#include <memory>

class QTranslator;

namespace norva::module {

class QtTranslations
{
public:
    // `folder` holds the catalogues; by default Qt's translations folder.
    explicit QtTranslations(QString folder = {});
    // Removes the installed catalogue.
    ~QtTranslations();
    QtTranslations(const QtTranslations &) = delete;
    QtTranslations &operator=(const QtTranslations &) = delete;

    // Installs the catalogue of `language` (1, 2 or 3; none for English) in place of the
    // current one. Another
    // number keeps the current catalogue, as the module's texts stay as they are then. A
    // catalogue that is missing or unreadable leaves Qt's built-in English texts; nothing is
    // shown for it (the texts are a convenience, the module works without them). Returns true
    // when a catalogue is installed afterwards. Without an application object nothing happens.
    bool select(int language);
    // The file name of the installed catalogue ("qtbase_pt_BR.qm"); empty when none is.
    QString installedCatalogue() const { return m_installed; }

    // The catalogue's base name for a language number; empty for English and other numbers.
    static QString catalogueFor(int language);

private:
    void remove();

    QString m_folder;
    std::unique_ptr<QTranslator> m_translator;
    QString m_installed;
};

} // namespace norva::module
