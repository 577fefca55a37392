// Long work in the user-interface thread, told to the user and open to cancelling: a progress
// bar with a "Cancelar" button appears over the window on screen once the work has lasted
// about half a second (shorter work, or work without a window on screen, shows nothing). The work
// calls step() as it goes: it lets the window repaint and the button answer, and throws Abort once
// the user has cancelled, so that the work ends as a handler that ends silently (a file being
// written is then discarded).
#pragma once

#include "platform/ui/UiExport.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace norva::ui {

class NORVA_UI_EXPORT Progress
{
public:
    // `text` says what is being done; `total` is the count of steps, 0 when unknown (the bar
    // then moves without an end). The dialog, when it appears, is modal over `parent`'s window.
    Progress(const QString &text, int total, QWidget *parent);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // `done` steps are done. Throws Abort when the user has cancelled.
    void step(int done);
    bool isShown() const;

    // After how long the dialog appears.
    static constexpr int DelayMs = 500;
    // True while some long work is under way. Its step() lets the event loop run, so work
    // started from a timer (a search over the pages) must wait: it could move the report's
    // rows under the long work.
    static bool busy();

private:
    QString m_text;
    int m_total;
    QWidget *m_parent;
    QElapsedTimer m_started;
    std::unique_ptr<QProgressDialog> m_dialog;
    static int s_running;
};

} // namespace norva::ui
