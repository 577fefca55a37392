// A Dialogs service for tests: it records every message box, beep and print dialog the code
// under test asks for and answers at once, so that no test blocks on a modal window. The
// clipboard is kept in memory. Install it for a test with ScopedRecordingDialogs;
// include it as "support/RecordingDialogs.h" and link norva_test_support.
#pragma once

#include "platform/ui/Dialogs.h"

#include <QPrinter>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace norva::test {

class RecordingDialogs : public norva::ui::Dialogs
{
public:
    struct Message
    {
        norva::ui::MessageKind kind;
        QString caption;
        QString text;
    };

    std::vector<Message> messages;
    int beeps = 0;
    QString clipboard;
    // One entry per print dialog shown: whether page-range selection was enabled.
    std::vector<bool> printDialogs;
    // One entry per print dialog shown: the sides the printer was set to print on.
    std::vector<QPrinter::DuplexMode> printDuplex;
    // What the next print dialogs answer.
    bool acceptPrintDialog = true;
    // Runs while a message box would be on screen, for a test that acts at that moment (for
    // example to check what the user sees behind it, or to fail as a box could).
    std::function<void(const Message &)> onMessage;

    void message(norva::ui::MessageKind kind, const QString &caption, const QString &text) override
    {
        messages.push_back(Message{ kind, caption, text });
        if (onMessage)
            onMessage(messages.back());
    }
    void beep() override { ++beeps; }
    void setClipboardText(const QString &text) override { clipboard = text; }
    QString clipboardText() override { return clipboard; }
    // One entry per save dialog shown: its caption, proposed name and kinds offered.
    struct SaveDialog
    {
        QString caption;
        QString suggested;
        QStringList filters;
    };
    std::vector<SaveDialog> saveDialogs;
    // What the next save dialogs answer (an empty path: cancelled).
    SaveChoice saveAnswer;

    SaveChoice saveFileDialog(const QString &caption, const QString &suggested,
                              const QStringList &filters) override
    {
        saveDialogs.push_back({ caption, suggested, filters });
        return saveAnswer;
    }
    bool printDialog(QPrinter &printer, bool pageRangeEnabled) override
    {
        printDialogs.push_back(pageRangeEnabled);
        printDuplex.push_back(printer.duplex());
        return acceptPrintDialog;
    }

    // The texts of the messages of one kind, in order.
    std::vector<QString> textsOf(norva::ui::MessageKind kind) const
    {
        std::vector<QString> texts;
        for (const Message &m : messages)
            if (m.kind == kind)
                texts.push_back(m.text);
        return texts;
    }
};

// Installs a RecordingDialogs for the life of the guard; the previous service comes back after.
class ScopedRecordingDialogs
{
public:
    ScopedRecordingDialogs()
        : m_owned(std::make_unique<RecordingDialogs>()),
          m_dialogs(m_owned.get()),
          m_guard(std::move(m_owned))
    { }
    RecordingDialogs &operator*() const { return *m_dialogs; }
    RecordingDialogs *operator->() const { return m_dialogs; }

private:
    std::unique_ptr<RecordingDialogs> m_owned;
    RecordingDialogs *m_dialogs;
    norva::ui::ScopedDialogs m_guard;
};

} // namespace norva::test
