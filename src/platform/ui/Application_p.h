// Internal to libnorvaui: what the dispatch and Form need of the Application's failure routing
// and modal-loop bookkeeping. Not installed with the public headers' contract.
#pragma once

#include "platform/ui/Application.h"

#include <QString>
#include <QWidget>

#include <exception>

namespace norva::ui {

struct ApplicationAccess
{
    static int &dispatchDepth(Application &app) { return app.m_dispatchDepth; }
    static std::exception_ptr pending(const Application &app) { return app.m_pending; }
    static void failureEscaped(Application &app, std::exception_ptr failure)
    {
        app.failureEscaped(std::move(failure));
    }
    static void deliverPendingIfIdle(Application &app) { app.deliverPendingIfIdle(); }
    static void pushModal(Application &app, QWidget *form) { app.m_modalForms.emplace_back(form); }
    static void popModal(Application &app) { app.m_modalForms.pop_back(); }
};

// The text of a failure as the user reads it: what() taken as UTF-8; a failure that is not a
// std::exception reads as an unknown error.
QString failureText(const std::exception &failure);
QString failureText(std::exception_ptr failure);

// The default error message box (Dialogs::error). Never throws: this is the last resort.
void showDefaultFailureMessage(const QString &text) noexcept;

} // namespace norva::ui
