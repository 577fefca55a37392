// The error dialog F_Erro as the application-wide exception handler after DBSync: the message
// the server gives for a failure, the clipboard text, the keys, and a failing translation.
#include "support/LoadedModule.h"

#include "platform/db/DatabaseError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTest>

using namespace norva::errors;
using namespace norva::module::test;
using norva::db::DatabaseError;

namespace {

// The Qt application environment is registered with GoogleTest during static initialization; the
// pointer is kept only so that this call runs.
const auto *const qtEnvironment =
        ::testing::AddGlobalTestEnvironment(new norva::module::test::QtApplicationEnvironment);

class ErrorDialogTest : public LoadedModule
{
protected:
    ErrorDialogTest()
    {
        // Two translations are seeded: ORA-20901 maps to three lines joined by char(10), and
        // ORA-20902 to a single line.
        erp.exec("INSERT INTO \"NORVA.ERRO_MENSAGEM\" (CODIGO_ERRO, MENSAGEM) VALUES"
                 " ('ORA-20901', 'Primeira linha'||char(10)||'Segunda linha'||char(10)||'Terceira "
                 "linha'),"
                 " ('ORA-20902', 'Mensagem de uma linha')");
    }

    // Raises failure in a handler; while the dialog is shown, copies the technical information
    // and closes it with Enter. Returns whether a failure travelled on to the host.
    bool failInHandler(const QString &message)
    {
        std::exception_ptr failure;
        // The sink records whatever failure the application passes on to the host. It captures
        // failure by reference, so it is cleared again before this function returns.
        library.application().setHostFailureSink([&](std::exception_ptr f) { failure = f; });
        shown = false;
        // The callback runs while the dialog is up. It saves Memo1's text, triggers the copy
        // action, then presses Return on the focused widget, or on the dialog if none has focus,
        // so dispatch can return.
        whenShown(QStringLiteral("F_Erro"), [this](QWidget *w) {
            shown = true;
            memoShown = F_Erro->Memo1->toPlainText();
            F_Erro->Copiarinformaestcnicas1->trigger();
            QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Return);
        });
        norva::ui::dispatch([&] { throw DatabaseError(message); });
        library.application().setHostFailureSink({});
        // reached keeps the failure so that a test can rethrow it and check its type.
        reached = failure;
        return static_cast<bool>(failure);
    }

    std::exception_ptr reached;

    bool shown = false;
    QString memoShown;
};

TEST_F(ErrorDialogTest, ShowsTheServersMessageAndCopiesBothTexts)
{
    ASSERT_NE(F_Erro, nullptr);
    const QString technical = QStringLiteral("ORA-20901: falha no processo X");
    // The dialog handled the failure, so nothing travelled on to the host, and after Return the
    // dialog is hidden.
    EXPECT_FALSE(failInHandler(technical));
    ASSERT_TRUE(shown);
    EXPECT_FALSE(F_Erro->isVisible());
    EXPECT_EQ(memoShown, QStringLiteral("Primeira linha\nSegunda linha\nTerceira linha"));
    EXPECT_EQ(F_Erro->sMensagemTecnica, technical);
    // The clipboard holds the displayed message with CRLF line ends, a blank line, then the
    // technical text, each under its own header line.
    EXPECT_EQ(dialogs.clipboard,
              QStringLiteral("****** Mensagem Exibida ******\r\n"
                             "Primeira linha\r\nSegunda linha\r\nTerceira linha\r\n"
                             "\r\n"
                             "****** Mensagem Técnica ******\r\n"
                             "ORA-20901: falha no processo X\r\n"));
    // The module's dialog is the handler: no default message box was shown.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ErrorDialogTest, TwoFailuresInARowCopyOnlyTheSecond)
{
    failInHandler(QStringLiteral("ORA-20901: primeira"));
    failInHandler(QStringLiteral("ORA-20902: segunda"));
    // A second copy replaces the first, so only the second failure is on the clipboard.
    EXPECT_EQ(dialogs.clipboard,
              QStringLiteral("****** Mensagem Exibida ******\r\n"
                             "Mensagem de uma linha\r\n\r\n"
                             "****** Mensagem Técnica ******\r\n"
                             "ORA-20902: segunda\r\n"));
}

TEST_F(ErrorDialogTest, EscapeDoesNothingAndEnterCloses)
{
    bool stillShownAfterEscape = false;
    whenShown(QStringLiteral("F_Erro"), [&](QWidget *w) {
        QTest::keyClick(F_Erro->Memo1, Qt::Key_Escape);
        // Escape, whether on Memo1 or on the dialog itself, must leave the dialog open; only Enter
        // closes it.
        QTest::keyClick(w, Qt::Key_Escape);
        stillShownAfterEscape = w->isVisible();
        QTest::keyClick(F_Erro->Memo1, Qt::Key_Enter);
    });
    // A plain std::runtime_error goes through the same dialog, and its ORA-20902 prefix still
    // picks the seeded translation.
    norva::ui::dispatch([] { throw std::runtime_error("ORA-20902: algo"); });
    EXPECT_TRUE(stillShownAfterEscape);
    EXPECT_FALSE(F_Erro->isVisible());
    EXPECT_EQ(F_Erro->Memo1->toPlainText(), QStringLiteral("Mensagem de uma linha"));
}

TEST_F(ErrorDialogTest, AFailingTranslationReachesTheHostWithoutShowingTheDialog)
{
    failInHandler(QStringLiteral("ORA-20902: antes"));
    ASSERT_EQ(F_Erro->Memo1->toPlainText(), QStringLiteral("Mensagem de uma linha"));

    // The server function's table is gone: the translation statement itself fails.
    erp.exec("DROP TABLE \"NORVA.ERRO_MENSAGEM\"");
    // With the table dropped, the translation fails. The dialog is never shown and the original
    // DatabaseError reaches the host.
    EXPECT_TRUE(failInHandler(QStringLiteral("ORA-20901: depois")));
    EXPECT_FALSE(shown);
    ASSERT_TRUE(reached);
    EXPECT_THROW(std::rethrow_exception(reached), DatabaseError);
    // sMensagemTecnica already holds the new technical text, while Memo1 keeps the message from
    // the earlier failure.
    EXPECT_EQ(F_Erro->sMensagemTecnica, QStringLiteral("ORA-20901: depois"));
    EXPECT_EQ(F_Erro->Memo1->toPlainText(), QStringLiteral("Mensagem de uma linha"));
}

TEST_F(ErrorDialogTest, LowerCaseAccountingWordIsAnOrdinaryFailure)
{
    // "ctb_online" in lower case gets no special handling: the dialog shows it like any other
    // failure.
    EXPECT_FALSE(failInHandler(QStringLiteral("ORA-20902: ctb_online")));
    EXPECT_TRUE(shown);
    EXPECT_EQ(F_Erro->sMensagemTecnica, QStringLiteral("ORA-20902: ctb_online"));
}

TEST_F(ErrorDialogTest, LibExitRemovesTheHandlerAndFreesTheDialog)
{
    QPointer<QWidget> dialog = F_Erro;
    library.LibExit();
    // LibExit sets F_Erro to null and deletes the widget, which the QPointer shows by becoming
    // null. It also clears the application's exception handler.
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_FALSE(library.application().exceptionHandler());
}

} // namespace
