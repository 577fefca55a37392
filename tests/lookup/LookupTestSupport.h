// Fixture of the lookup dialogs' tests: the module loaded and synchronised on a test database
// (support/LoadedModule.h) with more suppliers, names with accents, a null trade name and
// codes whose text order differs from their number order; helpers that read the grid and send
// keys to the focused control as the user would, and the opening of a dialog with the test's
// steps run while it is shown.
#pragma once

#include "support/LoadedModule.h"

#include "lookup/LookupGrid.h"
#include "platform/db/Value.h"

#include <QHeaderView>
#include <QTest>

#include <algorithm>
#include <exception>
#include <functional>

namespace norva::lookup::test {

// Suppliers (code, name, trade name): 2 "ação ótica ltda" "Ótica Ação"; 9 "Peças_Sul" "PS";
// 10 "Fornecedor Dez" null; 11 "AÇÃO Comercial" "Comercial"; 100 "Zeta 100%" null.
inline const char kSuppliers[] = "SELECT RAZAO_SOCIAL \"Nome\", CODIGO_FORNECEDOR \"Código\", "
                                 "NOME_FANTASIA \"Nome Fantasia\""
                                 " FROM NORVA_MAT.FORNECEDOR";

class LookupTest : public norva::module::test::LoadedModule
{
protected:
    LookupTest()
    {
        erp.exec("INSERT INTO \"NORVA_MAT.FORNECEDOR\" (CODIGO_FORNECEDOR, RAZAO_SOCIAL, "
                 "NOME_FANTASIA)"
                 " VALUES (2, 'ação ótica ltda', 'Ótica Ação'), (9, 'Peças_Sul', 'PS'),"
                 " (11, 'AÇÃO Comercial', 'Comercial'), (100, 'Zeta 100%', NULL)");
        recordFailures();
    }

    // The texts of one column of the grid, in the grid's order.
    static QStringList column(const LookupGrid *grid, int index)
    {
        QStringList texts;
        for (int r = 0; r < grid->rowCount(); ++r)
            texts.append(grid->rows().value(r, index).asText());
        return texts;
    }
    static QStringList sorted(QStringList texts)
    {
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    // A key press to the control that has the focus in window, as the keyboard sends it.
    static void key(QWidget *window, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focused = window->focusWidget();
        QTest::keyClick(focused ? focused : window, k, modifiers);
    }

    // Types text into widget one character at a time as key presses, accented letters included
    // (QTest::keyClicks knows only ASCII).
    static void typeText(QWidget *widget, const QString &text)
    {
        for (const QChar c : text) {
            const Qt::Key code = c.unicode() < 0x80 && c.isLetterOrNumber()
                    ? Qt::Key(c.toUpper().unicode())
                    : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, widget, code, QString(c), Qt::NoModifier);
        }
    }

    // A click on the title of the grid's column index.
    static void clickTitle(LookupGrid *grid, int index)
    {
        QHeaderView *titles = grid->horizontalHeader();
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(index) + 4, titles->height() / 2));
    }

    // Calls opening, which shows the dialog named name modally, and runs inside on the dialog
    // once it is shown; shown tells afterwards whether it was. A dialog that inside leaves open
    // is rejected: it would hang the test. Returns what opening returns.
    template<class Dialog, class Opening>
    auto openShown(const QString &name, const std::function<void(Dialog &)> &inside,
                   Opening opening)
    {
        shown = false;
        // Polls for this call only, so that a dialog that never shows leaves no poll behind.
        QObject call;
        norva::module::test::whenShown(&call, name, [this, inside](QWidget *window) {
            shown = true;
            auto &dialog = static_cast<Dialog &>(*window);
            inside(dialog);
            if (dialog.isVisible())
                dialog.reject();
        });
        return opening();
    }

    // Replaces the application's exception handler (the error dialog) with one that records each
    // failure and whether the busy cursor was already gone when it arrived.
    void recordFailures()
    {
        library.application().setExceptionHandler([this](const std::exception &failure) {
            failures.append(QString::fromUtf8(failure.what()));
            cursorRestoredAtFailure.append(QGuiApplication::overrideCursor() == nullptr);
        });
    }
    QStringList failures;
    QList<bool> cursorRestoredAtFailure;
    bool shown = false;
};

} // namespace norva::lookup::test
