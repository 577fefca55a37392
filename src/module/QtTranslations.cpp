/*
 * Keeps at most one of Qt's translation catalogues installed in the application. select() maps a
 * language number to a catalogue, removes the installed one and loads the new file from the folder
 * chosen at construction; the destructor removes it again. The installed file name is the state
 * that lets a repeated select of the same language return at once.
 */
#include "module/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace norva::module {

QtTranslations::QtTranslations(QString folder)
    : m_folder(folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                                : std::move(folder))
{ }

QtTranslations::~QtTranslations()
{
    remove();
}

QString QtTranslations::catalogueFor(int language)
{
    switch (language) {
    case 1:
        return QStringLiteral("qtbase_pt_BR");
    case 2:
        return QStringLiteral("qtbase_es");
    default:
        return {};
    }
}

bool QtTranslations::select(int language)
{
    // Out-of-range numbers and a missing application change nothing; the result still tells
    // whether a catalogue stays installed.
    if (language < 1 || language > 3 || !QCoreApplication::instance())
        return !m_installed.isEmpty();
    const QString catalogue = catalogueFor(language);
    if (catalogue.isEmpty()) {
        // English: Qt's texts are written in it, and its catalogue is empty.
        remove();
        return false;
    }
    const QString file = catalogue + QStringLiteral(".qm");
    if (file == m_installed)
        return true;
    remove();
    auto translator = std::make_unique<QTranslator>();
    // The old catalogue is already removed, so a failed load leaves Qt's English texts.
    if (!translator->load(catalogue, m_folder)
        || !QCoreApplication::installTranslator(translator.get()))
        return false;
    m_translator = std::move(translator);
    m_installed = file;
    return true;
}

void QtTranslations::remove()
{
    // Without an application object the translator is only freed.
    if (m_translator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
    m_installed.clear();
}

} // namespace norva::module
