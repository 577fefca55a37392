// The data module's language dispatcher.
#include "module/LanguageDispatcher.h"

namespace norva::module {

LanguageDispatcher::LanguageDispatcher(const QStringList &languages, QObject *parent)
    : QObject(parent), m_languages(languages)
{ }

QString LanguageDispatcher::activeLanguageName() const
{
    // The number counts from 1, so 0 or a negative gives empty; with three languages, 3 gives the
    // entry at index 2.
    if (m_active < 1 || m_active > m_languages.size())
        return {};
    return m_languages.at(m_active - 1);
}

} // namespace norva::module
