/*
 * Every live Progress counts in one static counter for busy(), whether or not it shows a dialog.
 * The clock starts at construction, and the dialog is built by the first step() that comes DelayMs
 * or later after it.
 */
#include "platform/ui/Progress.h"

#include "platform/ui/Abort.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QWidget>

#include <algorithm>

namespace norva::ui {

int Progress::s_running = 0;

Progress::Progress(const QString &text, int total, QWidget *parent)
    : m_text(text), m_total(total), m_parent(parent)
{
    m_started.start();
    ++s_running;
}

Progress::~Progress()
{
    --s_running;
}

bool Progress::busy()
{
    return s_running > 0;
}

bool Progress::isShown() const
{
    return m_dialog && m_dialog->isVisible();
}

void Progress::step(int done)
{
    // Only over a window on screen: a batch run has nobody to cancel.
    if (!m_parent || !m_parent->window()->isVisible())
        return;
    if (!m_dialog && m_started.elapsed() >= DelayMs) {
        m_dialog = std::make_unique<QProgressDialog>(m_text, QStringLiteral("Cancelar"), 0, m_total,
                                                     m_parent);
        m_dialog->setObjectName(QStringLiteral("Progress"));
        m_dialog->setWindowTitle(QStringLiteral("Aguarde"));
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(0);
        // Neither closing nor resetting at the maximum, so a step equal to total leaves the dialog
        // up and wasCanceled() still readable.
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->show();
    }
    if (!m_dialog)
        return;
    // Clamped to the maximum, so 12 done of 10 shows 10; with total 0 the range is 0 to 0 and the
    // value stays 0.
    m_dialog->setValue(m_total > 0 ? std::min(done, m_total) : 0);
    QCoreApplication::processEvents();
    if (m_dialog->wasCanceled())
        throw Abort();
}

} // namespace norva::ui
