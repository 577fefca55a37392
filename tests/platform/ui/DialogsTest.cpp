// The Dialogs service: installing and restoring services, and the default one's standard
// windows (message box kinds with a single OK button, clipboard text, print dialog options).
#include "support/UiTestFixture.h"

#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using norva::test::RecordingDialogs;
using norva::ui::Dialogs;
using norva::ui::MessageKind;
using norva::ui::ScopedDialogs;

namespace {

// The Application alone: these tests look at the default service itself.
class UiDialogsTest : public ::testing::Test
{
protected:
    // Runs before each test's members are built. app is declared before windows, so the dialogs
    // service is installed after the Application exists and removed before it is destroyed.
    static void SetUpTestSuite() { norva::test::useOffscreenPlatform(); }
    norva::ui::Application app;
    // The standard windows themselves, although no user sees the offscreen platform's.
    ScopedDialogs windows{ Dialogs::makeDefault(Dialogs::WithoutScreen::ShowAnyway) };
};

bool isDefault(Dialogs &d)
{
    // Anything that is not a RecordingDialogs counts as the default, since these tests install
    // only RecordingDialogs.
    return dynamic_cast<RecordingDialogs *>(&d) == nullptr;
}

// Runs inspect on the modal window that show opens, then closes that window with close.
template<class Window>
void whenShown(const std::function<void(Window &)> &inspect,
               const std::function<void(Window &)> &close, const std::function<void()> &show)
{
    // The zero-delay timer is queued before show, so it fires inside the modal window's own event
    // loop and finds that window as the active modal widget. If show opens no modal loop, seen
    // stays false and the test fails. ASSERT_NE inside the lambda leaves only the lambda.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        seen = true;
        inspect(*window);
        close(*window);
    });
    show();
    EXPECT_TRUE(seen);
}

} // namespace

TEST_F(UiDialogsTest, InstallHandsBackThePreviousServiceAndGuardsNest)
{
    EXPECT_TRUE(isDefault(Dialogs::instance()));
    auto first = std::make_unique<RecordingDialogs>();
    RecordingDialogs *firstService = first.get();
    // Installing over the default returns nullptr rather than the default service.
    EXPECT_EQ(Dialogs::install(std::move(first)), nullptr) << "the default is not handed out";
    EXPECT_EQ(&Dialogs::instance(), firstService);
    {
        auto second = std::make_unique<RecordingDialogs>();
        RecordingDialogs *secondService = second.get();
        // The guard installs the second service and puts the first back when the scope ends, which
        // the checks after the block confirm.
        ScopedDialogs guard(std::move(second));
        EXPECT_EQ(&Dialogs::instance(), secondService);
        Dialogs::instance().warning(QStringLiteral("Aviso"),
                                    QStringLiteral("only the second sees this"));
        EXPECT_EQ(secondService->messages.size(), 1u);
    }
    EXPECT_EQ(&Dialogs::instance(), firstService);
    EXPECT_TRUE(firstService->messages.empty());

    // Installing nullptr hands back the current service and brings the default back.
    std::unique_ptr<Dialogs> back = Dialogs::install(nullptr);
    EXPECT_EQ(back.get(), firstService);
    EXPECT_TRUE(isDefault(Dialogs::instance()));
}

TEST_F(UiDialogsTest, DefaultMessageBoxHasTheKindsIconAndOneOkButton)
{
    struct Case
    {
        MessageKind kind;
        QMessageBox::Icon icon;
    };
    for (const Case &c : { Case{ MessageKind::Error, QMessageBox::Critical },
                           Case{ MessageKind::Warning, QMessageBox::Warning },
                           Case{ MessageKind::Information, QMessageBox::Information } }) {
        // The kind is traced as an int, so a failure names the case.
        SCOPED_TRACE(static_cast<int>(c.kind));
        // The text carries HTML tags, so the PlainText check proves they are shown literally.
        const QString text = QStringLiteral(
                "Data/hora do servidor é muito diferente do computador local.\n<b>2</b>");
        whenShown<QMessageBox>(
                [&](QMessageBox &box) {
                    EXPECT_EQ(box.icon(), c.icon);
                    EXPECT_EQ(box.windowTitle(), QStringLiteral("Mensagem"));
                    EXPECT_EQ(box.text(), text);
                    EXPECT_EQ(box.textFormat(), Qt::PlainText);
                    EXPECT_EQ(box.standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
                },
                [](QMessageBox &box) { box.button(QMessageBox::Ok)->click(); },
                [&] { Dialogs::instance().message(c.kind, QStringLiteral("Mensagem"), text); });
    }
}

TEST_F(UiDialogsTest, WithoutAScreenMessagesGoToStandardErrorAndNothingWaits)
{
    // The offscreen platform of the tests is what a batch run has: no user sees a window.
    ScopedDialogs automatic(Dialogs::makeDefault());
    testing::internal::CaptureStderr();
    Dialogs::instance().error(QStringLiteral("Erro"), QStringLiteral("Arquivo recusado."));
    QPrinter printer;
    EXPECT_FALSE(Dialogs::instance().printDialog(printer, true));
    const std::string written = testing::internal::GetCapturedStderr();
    // The message reaches stderr as the title, a colon and the text, followed by a newline. The
    // print dialog returns false and notes the cancellation, with no modal window left open.
    EXPECT_NE(written.find("Erro: Arquivo recusado.\n"), std::string::npos) << written;
    EXPECT_NE(written.find("Impressão cancelada"), std::string::npos) << written;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(UiDialogsTest, DefaultClipboardTextReplacesTheContent)
{
    Dialogs &dialogs = Dialogs::instance();
    dialogs.setClipboardText(QStringLiteral("primeiro"));
    const QString copied = QStringLiteral("****** Mensagem Exibida ******\r\nlinha 1\r\n");
    // The second call replaces the first text, and the CRLF line ends come back unchanged.
    dialogs.setClipboardText(copied);
    EXPECT_EQ(dialogs.clipboardText(), copied);
}

TEST_F(UiDialogsTest, DefaultPrintDialogOffersPageRangesOnlyWhenAsked)
{
    for (bool pageRange : { true, false }) {
        SCOPED_TRACE(pageRange ? "page range" : "no page range");
        QPrinter printer;
        // Starts as true so the check below proves that rejecting the dialog made printDialog
        // return false.
        bool accepted = true;
        whenShown<QPrintDialog>(
                [&](QPrintDialog &dialog) {
                    // The page range option follows the argument, and the dialog works on the
                    // caller's own printer, not a copy.
                    EXPECT_EQ(dialog.testOption(QAbstractPrintDialog::PrintPageRange), pageRange);
                    EXPECT_EQ(dialog.printer(), &printer);
                },
                [](QPrintDialog &dialog) { dialog.reject(); },
                [&] { accepted = Dialogs::instance().printDialog(printer, pageRange); });
        EXPECT_FALSE(accepted);
    }
}
