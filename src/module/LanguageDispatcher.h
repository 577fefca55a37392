// The language dispatcher of the data module (siLangDispatcher_Main): a numbered list of
// languages and the active one. The hand-over sets the active language from the host's
// "LANGUAGE" parameter; windows that register with a dispatcher would follow it, but no window
// of this module does, so its own texts stay Portuguese whatever is active.
//
// The active language is also a Qt property ("activeLanguage"), so that a program that loaded
// the module can read it from the object without the module's headers.
#pragma once

#include <QObject>
#include <QStringList>

namespace norva::module {

class LanguageDispatcher : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int activeLanguage READ activeLanguage WRITE setActiveLanguage)

public:
    // Languages are numbered from 1 in the order given; the first is active.
    explicit LanguageDispatcher(const QStringList &languages, QObject *parent = nullptr);

    const QStringList &languages() const { return m_languages; }
    int activeLanguage() const { return m_active; }
    // Any number is stored as given, even one outside the list: the dispatcher then has no
    // language to switch to and the texts stay as they are.
    void setActiveLanguage(int language) { m_active = language; }
    // The name of the active language; empty when the number is outside the list.
    QString activeLanguageName() const;

private:
    QStringList m_languages;
    int m_active = 1;
};

} // namespace norva::module
