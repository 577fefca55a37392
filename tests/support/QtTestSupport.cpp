/*
 * Shows QString values as text in test output, makes one QApplication per test program on the
 * offscreen platform, and restores environment variables after a scoped change.
 */
#include "support/QtTestSupport.h"

#include <QApplication>
#include <QtGlobal>

void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

std::ostream &operator<<(std::ostream &out, const QString &text)
{
    return out << text.toStdString();
}

namespace norva::test {

void useOffscreenPlatform()
{
    // A platform already named in the environment is left as it is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}

QtApplicationEnvironment::QtApplicationEnvironment() = default;
QtApplicationEnvironment::~QtApplicationEnvironment() = default;

void QtApplicationEnvironment::SetUp()
{
    useOffscreenPlatform();
    // An existing QApplication is reused, so a second registration makes none and its TearDown
    // only resets an empty pointer.
    if (!QApplication::instance())
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
}

void QtApplicationEnvironment::TearDown()
{
    m_app.reset();
}

// Saves the earlier value and whether the variable existed, so the destructor can tell an unset
// variable from an empty one.
ScopedEnvironment::ScopedEnvironment(const char *name, const QString &value)
    : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
{
    qputenv(name, value.toUtf8());
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_had)
        qputenv(m_name, m_old);
    else
        qunsetenv(m_name);
}

} // namespace norva::test
