// What every test program on Qt shares: texts shown as texts in failed expectations, the
// QApplication of a host program on Qt's offscreen platform, and an environment variable set for
// the life of a guard. Link norva_test_support.
#pragma once

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Failed expectations show texts as texts, also when streamed into an assertion's message.
void PrintTo(const QString &text, std::ostream *out);
std::ostream &operator<<(std::ostream &out, const QString &text);

class QApplication;

namespace norva::test {

// Qt's offscreen platform, unless the environment names another one.
void useOffscreenPlatform();

// The QApplication of the host program, made once for the test program on Qt's offscreen
// platform. Register it with ::testing::AddGlobalTestEnvironment; registering it again (from
// another file of the same program) adds nothing.
class QtApplicationEnvironment : public ::testing::Environment
{
public:
    QtApplicationEnvironment();
    ~QtApplicationEnvironment() override;
    void SetUp() override;
    void TearDown() override;

private:
    int m_argc = 1;
    char m_arg0[12] = "module-test";
    char *m_argv[2] = { m_arg0, nullptr };
    std::unique_ptr<QApplication> m_app;
};

// Sets an environment variable for the life of the guard; the earlier state comes back after.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QString &value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace norva::test
