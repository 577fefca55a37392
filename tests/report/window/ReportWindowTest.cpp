// The report window F_RelOrdensCompraPrevisaoEntrega through the module's load and DBSync
// steps, driven by key and mouse events on Qt's offscreen platform: the showing (dates,
// company, format, situation boxes, tab order), the situation rules, the checks of a request
// with their messages and focus, the lookups (F3 and buttons, choosing and cancelling, the
// family filter of the material lookup), the name labels, the exit processing before a run,
// a second click during a run, recovery after a failed run, the preview and print outputs,
// the buyer filter, the batch use and the module-wide reference.
#include "ReportWindowTestSupport.h"

#include "controls/NumEdit.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Report.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <limits>

namespace norva::report::test {
namespace {

// Registers the Qt application environment with GoogleTest at static initialisation, before any
// test runs. GoogleTest owns the environment object, and the pointer is kept only so the call has
// somewhere to go.
const auto *const qtEnvironment =
        ::testing::AddGlobalTestEnvironment(new norva::module::test::QtApplicationEnvironment);

using norva::ui::MessageKind;

// The fixture has already set company 1 on the host and shown the form, with the server's date in
// hoje. This test checks every input as it stands before any user action.
TEST_F(ReportWindowTest, ShowingFillsDatesCompanyFormatAndSituations)
{
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("Relatório de Ordens de Compra por Previsão de Entrega"));
    EXPECT_EQ(form->objectName(), QStringLiteral("F_RelOrdensCompraPrevisaoEntrega"));
    EXPECT_EQ(form->cxDateEdit1->date(), hoje);
    EXPECT_EQ(form->cxDateEdit2->date(), hoje);
    // The displayed text must be in day/month/year form, not just the stored date value. For
    // example, a server date of 5 March 2026 must show as "05/03/2026".
    EXPECT_EQ(form->cxDateEdit1->text(), hoje.toString(QStringLiteral("dd/MM/yyyy")));

    // Reads the company list in its shown order. The "0 - <Todas>" entry comes first, and company
    // 3, which the fixture's data keeps out, is absent.
    QStringList companies;
    for (int i = 0; i < form->DBLookupComboBox1->count(); ++i)
        companies.append(form->DBLookupComboBox1->itemText(i));
    EXPECT_EQ(companies,
              (QStringList{ QStringLiteral("0 - <Todas>"), QStringLiteral("1 - Empresa Um"),
                            QStringLiteral("2 - ação ótica ltda") }));
    // The company the fixture set on the host, 1, is preselected, and codigoEmpresa returns its
    // code rather than the list index.
    EXPECT_EQ(form->DBLookupComboBox1->currentText(), QStringLiteral("1 - Empresa Um"));
    EXPECT_EQ(form->codigoEmpresa(), 1);

    EXPECT_TRUE(form->cxRB1Analitico->isChecked());
    EXPECT_FALSE(form->cxRadioButton2->isChecked());
    // While "Todas" is ticked, each single situation box is ticked and disabled, so "Todas" is the
    // only one of the four the user can change.
    for (QCheckBox *single : { form->cxCB1Aguardando, form->cxCB2Parcial, form->cxCB3Integral }) {
        EXPECT_TRUE(single->isChecked()) << single->objectName();
        EXPECT_FALSE(single->isEnabled()) << single->objectName();
    }
    EXPECT_TRUE(form->cxCB4Todas->isChecked());
    EXPECT_TRUE(form->cxCB4Todas->isEnabled());
    EXPECT_TRUE(form->B_Visualiza->isEnabled());
    EXPECT_TRUE(form->B_Imprime->isEnabled());

    for (QLabel *label : { form->Label6, form->Label10, form->Label11 })
        EXPECT_EQ(label->text(), QStringLiteral("<Todos>"));
    EXPECT_EQ(form->Label13->text(), QStringLiteral("<Todas>"));
    // A supplier field holding the value 0 shows empty text rather than "0".
    EXPECT_EQ(form->NumEdit1->value(), 0);
    EXPECT_TRUE(form->NumEdit1->text().isEmpty());

    // Tab order from the company list on, as Enter follows it too.
    form->setActiveControl(form->DBLookupComboBox1);
    // Each Return moves the active control one step: company, first date, last date, supplier
    // (NumEdit1), family (NumEdit3), material (NumEdit2), buyer (Edit1), then the analytical
    // format button.
    for (QWidget *next : std::initializer_list<QWidget *>{
                 form->cxDateEdit1, form->cxDateEdit2, form->NumEdit1, form->NumEdit3,
                 form->NumEdit2, form->Edit1, form->cxRB1Analitico }) {
        // The key goes to whichever widget holds focus after the previous step, so each step
        // starts where the last one left off.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(form->activeControl(), next) << next->objectName();
    }
}

TEST_F(ReportWindowTest, CompanyOutsideTheListLeavesNoSelectionAndRequestsAll)
{
    // The host's company is read when the form is shown, so the form is hidden and shown again
    // after the company changes to 3, which is not in the list.
    form->hide();
    host.setCompany(3);
    form->show();
    // With no list entry selected, the requested company is 0, the same code as the "0 - <Todas>"
    // entry.
    EXPECT_EQ(form->DBLookupComboBox1->currentIndex(), -1);
    EXPECT_EQ(form->codigoEmpresa(), 0);
    // The synthetic format makes the run use Q_RelatorioSintetico. The print dialog is declined,
    // and the check below relies on the statement's parameters being set even so.
    form->cxRadioButton2->setChecked(true);
    dialogs.acceptPrintDialog = false;
    QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
    EXPECT_EQ(bound(form->queries().Q_RelatorioSintetico, "CODIGO_EMPRESA"), QStringLiteral("0"));
}

// Unticking "Todas" must leave only "Aguardando" ticked and enable the three single boxes. Ticking
// all three singles must tick "Todas" again and lock them.
TEST_F(ReportWindowTest, SituationBoxRules)
{
    clickBox(form->cxCB4Todas);
    EXPECT_FALSE(form->cxCB4Todas->isChecked());
    EXPECT_TRUE(form->cxCB1Aguardando->isChecked());
    EXPECT_FALSE(form->cxCB2Parcial->isChecked());
    EXPECT_FALSE(form->cxCB3Integral->isChecked());
    for (QCheckBox *single : { form->cxCB1Aguardando, form->cxCB2Parcial, form->cxCB3Integral })
        EXPECT_TRUE(single->isEnabled()) << single->objectName();

    // Unticking the single box leaves "Todas" unticked.
    clickBox(form->cxCB1Aguardando);
    EXPECT_FALSE(form->cxCB1Aguardando->isChecked());
    EXPECT_FALSE(form->cxCB4Todas->isChecked());

    // With "Aguardando" and "Parcial" ticked back on, two of three is still not all, so "Todas"
    // stays off until the third box is ticked.
    clickBox(form->cxCB1Aguardando);
    clickBox(form->cxCB2Parcial);
    EXPECT_FALSE(form->cxCB4Todas->isChecked());
    clickBox(form->cxCB3Integral);
    // Ticking the last single box restores the state the form was shown with: "Todas" ticked and
    // the three singles disabled.
    EXPECT_TRUE(form->cxCB4Todas->isChecked());
    for (QCheckBox *single : { form->cxCB1Aguardando, form->cxCB2Parcial, form->cxCB3Integral }) {
        EXPECT_TRUE(single->isChecked()) << single->objectName();
        EXPECT_FALSE(single->isEnabled()) << single->objectName();
    }
}

// Every refused request must give exactly one error message and put focus on the field at fault.
// It must also open no query, show no print dialog or preview, and leave the run flag cleared.
TEST_F(ReportWindowTest, RefusedRequestsTellWhyAndFocusTheField)
{
    // The later date is typed as bare digits, the form retype keys them in. For example, tomorrow
    // being 6 March 2026 gives "06032026".
    const QString later = hoje.addDays(1).toString(QStringLiteral("ddMMyyyy"));
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        QString message;
        QWidget *focus;
    };
    // The "dates checked before situations" case has both faults at once and expects the date
    // message, which pins down the order of the checks.
    const std::vector<Case> cases{
        { "first date after the last", [&] { retype(form->cxDateEdit1, later); },
          QStringLiteral("Data de Inicio não pode ser maior que a data final!"),
          form->cxDateEdit1 },
        { "no situation",
          [&] {
              clickBox(form->cxCB4Todas);
              clickBox(form->cxCB1Aguardando);
          },
          QStringLiteral("É preciso selecionar uma situação!"), form->cxCB1Aguardando },
        { "dates checked before situations",
          [&] {
              retype(form->cxDateEdit1, later);
              clickBox(form->cxCB4Todas);
              clickBox(form->cxCB1Aguardando);
          },
          QStringLiteral("Data de Inicio não pode ser maior que a data final!"),
          form->cxDateEdit1 },
        { "empty first date", [&] { retype(form->cxDateEdit1, {}); },
          QStringLiteral("Informe a data inicial do período!"), form->cxDateEdit1 },
        { "empty last date", [&] { retype(form->cxDateEdit2, {}); },
          QStringLiteral("Informe a data final do período!"), form->cxDateEdit2 },
        { "incomplete first date", [&] { retype(form->cxDateEdit1, QStringLiteral("1203")); },
          QStringLiteral("A data inicial do período não é uma data válida!"), form->cxDateEdit1 },
        { "impossible last date", [&] { retype(form->cxDateEdit2, QStringLiteral("31022026")); },
          QStringLiteral("A data final do período não é uma data válida!"), form->cxDateEdit2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly shown form, so the fault prepared by the case before
        // does not carry over.
        form->hide();
        form->show(); // back to the server's dates and every situation
        // After the form is re-shown, it is made the active window again so that key events and
        // focus changes reach it.
        QApplication::setActiveWindow(form.get());
        // Closing the analytical statement first means the isOpen check below reflects only this
        // case's click.
        form->queries().Q_RelatorioAnalitico.close();
        // Clearing the recorded messages means the count of one below belongs to this case alone.
        dialogs.messages.clear();
        c.prepare();
        // Focus is moved to the buyer field before the click, so the check on the focused field
        // shows that the refusal moved it rather than leaving it where it was.
        form->setActiveControl(form->Edit1);
        // Both run buttons check alike: the cases alternate between them.
        QToolButton *button = (&c - cases.data()) % 2 ? form->B_Imprime : form->B_Visualiza;
        // The case's index comes from pointer subtraction: even indexes click preview and odd ones
        // click print. For example, case 1, "no situation", clicks B_Imprime.
        QTest::mouseClick(button, Qt::LeftButton);
        // ASSERT ends this case if the count is wrong, so reading messages[0] below stays in
        // range.
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
        EXPECT_EQ(dialogs.messages[0].text, c.message);
        EXPECT_EQ(form->activeControl(), c.focus);
        EXPECT_FALSE(form->queries().Q_RelatorioAnalitico.isOpen());
        EXPECT_TRUE(dialogs.printDialogs.empty());
        EXPECT_EQ(previews, 0);
        EXPECT_TRUE(failures.isEmpty());
        // The run flag must be cleared after a refusal; otherwise the next click could be ignored
        // as if a run were still going on.
        EXPECT_FALSE(form->BotaoClicado);
    }
}

TEST_F(ReportWindowTest, CalendarOfADateFieldPutsTheChosenDayInIt)
{
    form->setActiveControl(form->cxDateEdit2);
    // F4 in the focused date field opens its calendar.
    QTest::keyClick(form->cxDateEdit2, Qt::Key_F4);
    // The calendar is freed once closed.
    QPointer<QCalendarWidget> calendar = form->cxDateEdit2->findChild<QCalendarWidget *>();
    ASSERT_NE(calendar, nullptr);
    // Waits until the calendar is exposed, so the key events below reach its day view.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(calendar));
    // The calendar opens on the date the field holds.
    EXPECT_EQ(calendar->selectedDate(), hoje);
    QWidget *days = calendar->findChild<QAbstractItemView *>();
    ASSERT_NE(days, nullptr);
    // Right moves the selection one day on, even across a month's end, and Return confirms it.
    // Today therefore becomes hoje.addDays(1).
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(form->cxDateEdit2->date(), hoje.addDays(1));
    // The calendar counts as closed if the QPointer has been nulled because it was destroyed, or
    // if it is merely hidden.
    EXPECT_TRUE(!calendar || !calendar->isVisible());
}

// Three ways of entering each of the two date fields. In every one, typing eight digits must
// replace the whole date rather than mix with digits already there.
TEST_F(ReportWindowTest, TypingIntoADateFieldReplacesItsDateHoweverItWasEntered)
{
    const struct
    {
        const char *how;
        std::function<void(TcxDateEdit *)> enter;
    } ways[] = {
        { "Tab from the field before",
          [&](TcxDateEdit *field) {
              // The field before the first date is the company list, and the one before the second
              // date is the first date, as in the tab order checked when the form is shown.
              QWidget *before = form->DBLookupComboBox1;
              if (field == form->cxDateEdit2)
                  before = form->cxDateEdit1;
              form->setActiveControl(before);
              QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
          } },
        { "a click in the middle",
          [](TcxDateEdit *field) {
              // Clicks a third of the way across the field, inside the digits rather than at their
              // start.
              QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 3, 8));
          } },
        { "a click near the start",
          [](TcxDateEdit *field) {
              // Clicks 6 pixels in, at the start of the field's text.
              QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, 8));
          } },
    };
    for (TcxDateEdit *field : { form->cxDateEdit1, form->cxDateEdit2 }) {
        for (const auto &way : ways) {
            // Focus starts on the supplier field, so each way really enters the date field from
            // outside it.
            form->setActiveControl(form->NumEdit1);
            // Starts from 1 January 2026, a date unlike the target, so any leftover digit of it
            // would show in the result instead of 25 December 2026.
            field->setDate(QDate(2026, 1, 1));
            way.enter(field);
            // ASSERT stops here if a way fails to focus the field, so the digits are not typed
            // into another widget.
            ASSERT_EQ(QApplication::focusWidget(), field) << way.how;
            QTest::keyClicks(field, QStringLiteral("25122026"));
            EXPECT_EQ(field->date(), QDate(2026, 12, 25))
                    << way.how << ": " << field->text().toStdString();
        }
    }
    // A click into the field that already has the focus places the cursor, for a correction.
    QTest::mouseClick(form->cxDateEdit2, Qt::LeftButton, {}, QPoint(6, 8));
    // The field already has the focus, so this click must leave only a cursor and select nothing.
    EXPECT_FALSE(form->cxDateEdit2->hasSelectedText());
}

// For each lookup, first cancels and checks that nothing changed, then chooses a row. It checks
// the dialog's statement, its listed codes, the field's text and the name label.
TEST_F(ReportWindowTest, LookupsFillTheFieldAndItsName)
{
    struct Case
    {
        const char *name;
        std::function<void()> open; // F3 in the field or a click on the button
        int column; // 0-based column of the result in the dialog's rows
        QString choose;
        // The expected second line of the dialog's statement, index 1 after splitting at newlines,
        // as built by the form's static sql function.
        QString statementStart;
        QWidget *field;
        QLabel *label;
        QString expectedText;
        QString expectedName;
    };
    const std::vector<Case> cases{
        { "F3 in the supplier field",
          [&] {
              // Supplier uses plain F3, family Shift+F3 and buyer Ctrl+F3, so these modifiers must
              // not stop F3 from opening the lookup.
              form->setActiveControl(form->NumEdit1);
              QTest::keyClick(form->NumEdit1, Qt::Key_F3);
          },
          1, QStringLiteral("20"), TF_RelOrdensCompraPrevisaoEntrega::sqlFornecedor(),
          form->NumEdit1, form->Label6, QStringLiteral("20"), QStringLiteral("Fornecedor Vinte") },
        { "Shift+F3 in the family field",
          [&] {
              form->setActiveControl(form->NumEdit3);
              QTest::keyClick(form->NumEdit3, Qt::Key_F3, Qt::ShiftModifier);
          },
          0, QStringLiteral("12"), TF_RelOrdensCompraPrevisaoEntrega::sqlFamilia(), form->NumEdit3,
          form->Label13, QStringLiteral("12"), QStringLiteral("Família Doze") },
        // Family 12 was chosen by the case before.
        { "material button", [&] { QTest::mouseClick(form->b_material, Qt::LeftButton); }, 0,
          QStringLiteral("1202"), TF_RelOrdensCompraPrevisaoEntrega::sqlMaterial(12),
          form->NumEdit2, form->Label10, QStringLiteral("1202"), QStringLiteral("Tubo") },
        { "F3 in the buyer field",
          [&] {
              form->setActiveControl(form->Edit1);
              QTest::keyClick(form->Edit1, Qt::Key_F3, Qt::ControlModifier);
          },
          // The user name comes in capitals, as everything put in the buyer field.
          1, QStringLiteral("maria"), TF_RelOrdensCompraPrevisaoEntrega::sqlComprador(),
          form->Edit1, form->Label11, QStringLiteral("MARIA"), QStringLiteral("Maria Compradora") },
    };
    // Every field in the cases is cast to QLineEdit to read its text, NumEdit ones included.
    const auto textOf = [](QWidget *field) {
        return static_cast<QLineEdit *>(field)->text();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cancelling changes nothing.
        LookupSeen cancelled;
        // The handler is registered before the lookup opens, because the dialog is modal: the
        // handler runs inside the modal loop that c.open() enters. An empty choice cancels.
        onLookup(cancelled, c.column, QString());
        c.open();
        ASSERT_TRUE(cancelled.shown);
        // value(1) yields an empty string when there is no second line, so a one-line statement
        // fails the comparison instead of reading out of range.
        EXPECT_EQ(cancelled.statement.split(QLatin1Char('\n')).value(1), c.statementStart);
        EXPECT_EQ(c.label->text(),
                  c.label == form->Label13 ? QStringLiteral("<Todas>") : QStringLiteral("<Todos>"));
        // After a cancel, the numeric fields may show "0" while the buyer field stays empty;
        // either counts as untouched.
        EXPECT_TRUE(textOf(c.field).isEmpty() || textOf(c.field) == QStringLiteral("0"));
        // Focus returns to the field the lookup belongs to, even when it was opened from the
        // material button.
        EXPECT_EQ(form->activeControl(), c.field);

        LookupSeen chosen;
        onLookup(chosen, c.column, c.choose);
        c.open();
        ASSERT_TRUE(chosen.shown);
        // The chosen code must be among the listed rows, which shows that onLookup accepted a row
        // rather than cancelling.
        EXPECT_TRUE(chosen.listed.contains(c.choose));
        // For the buyer, the chosen "maria" must land in the field as "MARIA".
        EXPECT_EQ(textOf(c.field), c.expectedText);
        EXPECT_EQ(c.label->text(), c.expectedName);
    }
    // Any failure that reached the application's handler during the lookups is printed with the
    // failed check.
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

TEST_F(ReportWindowTest, MaterialLookupOffersTheMaterialsOfTheFamilyOnly)
{
    struct Case
    {
        const char *familia;
        QStringList materials;
        const char *written; // the family code as the statement holds it
    };
    // Family 12 offers its two materials, family 100 offers material 1000, an empty family offers
    // all three, and 1e20 offers none.
    for (const Case &c :
         { Case{ "12", { QStringLiteral("1201"), QStringLiteral("1202") }, "12" },
           Case{ "100", { QStringLiteral("1000") }, "100" },
           Case{ "",
                 { QStringLiteral("1000"), QStringLiteral("1201"), QStringLiteral("1202") },
                 "" },
           // A code beyond any family is written as it is, as the report binds it: no family
           // has it, so no material is offered.
           Case{ "=1e20", {}, "100000000000000000000" } }) {
        SCOPED_TRACE(c.familia);
        form->setActiveControl(form->NumEdit3);
        // A leading '=' sets the value with setValue, parsing the rest as a double instead of
        // typing it. For example, "=1e20" gives 1e20.
        if (*c.familia == '=')
            form->NumEdit3->setValue(QByteArray(c.familia + 1).toDouble());
        else
            retype(form->NumEdit3, QString::fromLatin1(c.familia));
        LookupSeen seen;
        onLookup(seen, 0, QString());
        QTest::mouseClick(form->b_material, Qt::LeftButton);
        ASSERT_TRUE(seen.shown);
        // A sorted copy is compared, so the order of the dialog's rows is not part of the check.
        QStringList listed = seen.listed;
        listed.sort();
        EXPECT_EQ(listed, c.materials);
        // With a family, the statement must hold the filter with the exact code followed by a
        // newline. Without one, no filter on codigo_familia may appear at all.
        if (*c.familia)
            EXPECT_TRUE(seen.statement.contains(QStringLiteral("where codigo_familia = ")
                                                + QString::fromLatin1(c.written) + u'\n'))
                    << seen.statement.toStdString();
        else
            EXPECT_FALSE(seen.statement.contains(QStringLiteral("codigo_familia =")));
    }
}

// The family code reaches the material statement as its exact decimal, never through a cast
// to an integer (which turned 12.7 into family 12, and is undefined for 1e20).
TEST(ReportWindowStatements, MaterialStatementWritesTheFamilyCodeExactly)
{
    // sqlMaterial is called directly, with no form, for a whole number, a negative, a fraction, a
    // value far beyond int, and infinity, which must be written as NULL.
    const struct
    {
        double familia;
        const char *written;
    } cases[] = { { 12, "12" },
                  { -3, "-3" },
                  { 12.7, "12.7" },
                  { 1e20, "100000000000000000000" },
                  { std::numeric_limits<double>::infinity(), "NULL" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        // Only the end of the statement is compared. For example, 12.7 must end in "where
        // codigo_familia = 12.7", not in 12.
        EXPECT_TRUE(TF_RelOrdensCompraPrevisaoEntrega::sqlMaterial(c.familia).endsWith(
                QStringLiteral("where codigo_familia = ") + QString::fromLatin1(c.written)));
    }
}

// Leaving each field with Tab must show the name of the typed code. An unknown code gives an empty
// label, and 0 or empty gives the placeholder.
TEST_F(ReportWindowTest, LeavingAFieldShowsTheNameOfItsCode)
{
    struct Case
    {
        QLineEdit *field;
        QString typed;
        QLabel *label;
        QString name;
    };
    const std::vector<Case> cases{
        { form->NumEdit1, QStringLiteral("10"), form->Label6, QStringLiteral("Fornecedor Dez") },
        { form->NumEdit1, QStringLiteral("99"), form->Label6, QString() },
        { form->NumEdit1, QStringLiteral("0"), form->Label6, QStringLiteral("<Todos>") },
        { form->NumEdit3, QStringLiteral("100"), form->Label13, QStringLiteral("Família Cem") },
        { form->NumEdit3, QString(), form->Label13, QStringLiteral("<Todas>") },
        { form->NumEdit2, QStringLiteral("1000"), form->Label10, QStringLiteral("Parafuso") },
        { form->NumEdit2, QStringLiteral("0"), form->Label10, QStringLiteral("<Todos>") },
        // Typed letters become capitals; blanks around the name are not part of it.
        { form->Edit1, QStringLiteral("  comprador "), form->Label11,
          QStringLiteral("Comprador Um") },
        { form->Edit1, QStringLiteral("ninguem"), form->Label11, QString() },
        { form->Edit1, QStringLiteral("   "), form->Label11, QStringLiteral("<Todos>") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " in " + c.field->objectName().toStdString());
        form->setActiveControl(c.field);
        // Focus was put on the field first, so the Tab below leaves this very field and its exit
        // processing runs.
        retype(c.field, c.typed);
        QTest::keyClick(c.field, Qt::Key_Tab);
        // The Tab must really move focus away; otherwise the exit processing under test would not
        // have run.
        EXPECT_NE(form->activeControl(), c.field);
        EXPECT_EQ(c.label->text(), c.name);
    }
    // After the last case, the buyer field still holds the three blanks as typed: the trimming
    // seen in the names does not change the field's text.
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("   "));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

// A code is typed and preview is clicked without leaving the field. The label and the bound
// parameter must already reflect the field's exit processing while the report runs.
TEST_F(ReportWindowTest, ClickWithoutLeavingTheFieldRunsItsExitFirst)
{
    form->setActiveControl(form->NumEdit1);
    QTest::keyClicks(form->NumEdit1, QStringLiteral("10"));
    QString nameDuringRun;
    // Reads the supplier label while the preview is open, that is, during the run.
    onPreview([&](norva::printing::TF_Preview &) { nameDuringRun = form->Label6->text(); });
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(nameDuringRun, QStringLiteral("Fornecedor Dez"));
    EXPECT_EQ(bound(form->queries().Q_RelatorioAnalitico, "CODIGO_FORNECEDOR"),
              QStringLiteral("10"));
}

// For each format, preview must show that format's report and open its statement. Both date
// parameters are equal because both dates start at today.
TEST_F(ReportWindowTest, PreviewShowsTheLayoutOfTheChosenFormat)
{
    struct Case
    {
        QRadioButton *format;
        norva::reporting::Report *report;
        norva::db::Query *query;
    };
    for (const Case &c :
         { Case{ form->cxRB1Analitico, &form->ppReport3(), &form->queries().Q_RelatorioAnalitico },
           Case{ form->cxRadioButton2, &form->ppReport2(),
                 &form->queries().Q_RelatorioSintetico } }) {
        SCOPED_TRACE(c.format->objectName().toStdString());
        QTest::mouseClick(c.format, Qt::LeftButton);
        // Reset, so a match below comes from this iteration's preview.
        previewed = nullptr;
        bool generated = false;
        // Executed is read inside the preview callback, while the preview window is still open.
        onPreview([&](norva::printing::TF_Preview &preview) { generated = preview.Executed; });
        QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
        EXPECT_EQ(previewed, c.report);
        EXPECT_TRUE(generated);
        EXPECT_TRUE(c.query->isOpen());
        // Both date fields start at the server's date, so the two bound dates agree.
        EXPECT_EQ(bound(*c.query, "DATA_INICIAL"), bound(*c.query, "DATA_FINAL"));
    }
    EXPECT_EQ(previews, 2);
    EXPECT_TRUE(dialogs.printDialogs.empty());
    // The preview window is released when it returns.
    EXPECT_EQ(form->findChildren<norva::printing::TF_Preview *>().size(), 0);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

// Supplier 99 matches no order, yet the preview must still open with one page and without any
// message.
TEST_F(ReportWindowTest, RequestMatchingNoRowStillShowsItsOutput)
{
    form->setActiveControl(form->NumEdit1);
    QTest::keyClicks(form->NumEdit1, QStringLiteral("99"));
    int pages = 0;
    onPreview([&](norva::printing::TF_Preview &preview) {
        // If the viewer has no document, pages stays 0 and the check below fails.
        if (norva::reporting::Document *document = preview.ppViewer1->document())
            pages = document->pageCount();
    });
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    // 99 is an unknown supplier, so its name label is empty, not the placeholder.
    EXPECT_EQ(form->Label6->text(), QString());
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(form->queries().Q_RelatorioAnalitico.isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

// The pop-up menu's keys are bound to nothing on this form.
TEST_F(ReportWindowTest, CtrlLAndCtrlPDoNothingAndEscCloses)
{
    form->setActiveControl(form->NumEdit1);
    // Ctrl+L and Ctrl+P in a field must start no preview, print dialog or query.
    QTest::keyClick(form->NumEdit1, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(form->NumEdit1, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(dialogs.printDialogs.empty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->queries().Q_RelatorioAnalitico.isOpen());

    // With the company list open, Esc closes the list only; then the window.
    form->setActiveControl(form->DBLookupComboBox1);
    // Opens the company list, then waits until Qt reports it as the active popup.
    form->DBLookupComboBox1->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QWidget *list = QApplication::activePopupWidget();
    // Sends Escape to the popup's focus widget when it has one, else to the popup itself.
    QTest::keyClick(list->focusWidget() ? list->focusWidget() : list, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(form->isVisible());
    // A second Escape, with no list open, closes the window.
    QTest::keyClick(form->DBLookupComboBox1, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(previews, 0);
}

// While the preview is open, three more run requests are made: a simulated mouse click and two
// programmatic clicks on both buttons. None may start another run.
TEST_F(ReportWindowTest, SecondClickDuringARunDoesNothing)
{
    int visibleDuringRun = 0;
    onPreview([&](norva::printing::TF_Preview &) {
        QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
        form->B_Visualiza->click();
        form->B_Imprime->click();
        for (QWidget *w : QApplication::topLevelWidgets())
            visibleDuringRun += w->isVisible() && w->objectName() == QStringLiteral("F_Preview");
    });
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(visibleDuringRun, 1);
    EXPECT_TRUE(dialogs.printDialogs.empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(failures.isEmpty());
    // The run flag is cleared once the run has finished.
    EXPECT_FALSE(form->BotaoClicado);
}

TEST_F(ReportWindowTest, RunsAgainAfterAFailedRun)
{
    // Statements that the driver matches against this table name fail, so the run's failure goes
    // to the fixture's handler.
    driver->failOn = QStringLiteral("NORVA_MAT.ITEM_COMPRA");
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0], QStringLiteral("ORA-00942: table or view does not exist"));
    EXPECT_EQ(previews, 0);
    // After the failed run the flag is cleared again, which is what lets the next click run.
    EXPECT_FALSE(form->BotaoClicado);

    driver->failOn.clear();
    // With no callback, onPreview only counts the preview and closes it.
    onPreview();
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(previews, 1);
    // The successful run adds no failure, so the count stays at the one from the failed run.
    EXPECT_EQ(failures.size(), 1);
}

TEST_F(ReportWindowTest, PrintSendsTheChosenLayoutToThePrinterWithoutPreview)
{
    struct Case
    {
        QRadioButton *format;
        const char *comprador; // typed into Edit1
        QString usuario; // bound to USUARIO
        QStringList printed;
        QStringList notPrinted;
    };
    const std::vector<Case> cases{
        { form->cxRadioButton2,
          "",
          QStringLiteral("Todos"),
          { QStringLiteral("2026/1"), QStringLiteral("2026/2") },
          {} },
        { form->cxRadioButton2,
          "  maria  ",
          QStringLiteral("MARIA"),
          { QStringLiteral("2026/2") },
          { QStringLiteral("2026/1") } },
        { form->cxRB1Analitico,
          " comprador",
          QStringLiteral("COMPRADOR"),
          { QStringLiteral("2026/1"), QStringLiteral("Parafuso") },
          { QStringLiteral("2026/2") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.comprador);
        QTest::mouseClick(c.format, Qt::LeftButton);
        form->setActiveControl(form->Edit1);
        retype(form->Edit1, QString::fromLatin1(c.comprador));
        // The file count is taken before the click, so exactly one new printed file is checked per
        // case.
        const size_t before = dialogs.printedFiles.size();
        QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
        ASSERT_EQ(dialogs.printedFiles.size(), before + 1);
        EXPECT_TRUE(dialogs.printDialogs.back()); // page range offered
        EXPECT_EQ(dialogs.printDuplex.back(), QPrinter::DuplexNone); // one-sided
        norva::db::Query &query = c.format == form->cxRB1Analitico
                ? form->queries().Q_RelatorioAnalitico
                : form->queries().Q_RelatorioSintetico;
        EXPECT_EQ(bound(query, "USUARIO"), c.usuario);
        // Reads back the text of the PDF that PdfPrintDialogs wrote for this print.
        const QString text = norva::module::test::pdfText(dialogs.printedFiles.back());
        for (const QString &s : c.printed)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << " not in\n" << text.toStdString();
        for (const QString &s : c.notPrinted)
            EXPECT_FALSE(text.contains(s)) << s.toStdString();
    }
    // Printing must never open a preview.
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));

    // A cancelled print dialog prints nothing.
    dialogs.acceptPrintDialog = false;
    // Counts the printed files, so the declined dialog can be shown to add none.
    const size_t before = dialogs.printedFiles.size();
    QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
    EXPECT_EQ(dialogs.printedFiles.size(), before);
}

// The three situation flags are bound one character each and compared joined. For example,
// Aguardando and Integral alone give "101".
TEST_F(ReportWindowTest, SituationFlagsFollowTheBoxes)
{
    // The synthetic format and a declined print dialog let each case bind its parameters without
    // printing.
    form->cxRadioButton2->setChecked(true);
    dialogs.acceptPrintDialog = false;
    struct Case
    {
        bool todas, aguardando, parcial, integral;
        const char *flags; // AGUARDANDO, PARCIAL, INTEGRAL
    };
    for (const Case &c :
         { Case{ true, true, true, true, "111" }, Case{ false, true, false, false, "100" },
           Case{ false, false, true, true, "011" }, Case{ false, true, false, true, "101" } }) {
        SCOPED_TRACE(c.flags);
        // Ticking "Todas" first resets the singles to their shown state. Setting it to false next
        // is then a real change that triggers the box rules before the singles are set.
        form->cxCB4Todas->setChecked(true);
        form->cxCB4Todas->setChecked(c.todas);
        if (!c.todas) {
            form->cxCB1Aguardando->setChecked(c.aguardando);
            form->cxCB2Parcial->setChecked(c.parcial);
            form->cxCB3Integral->setChecked(c.integral);
        }
        QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
        norva::db::Query &q = form->queries().Q_RelatorioSintetico;
        // Concatenated in the order AGUARDANDO, PARCIAL, INTEGRAL, the same order as the flags
        // strings.
        EXPECT_EQ(bound(q, "AGUARDANDO") + bound(q, "PARCIAL") + bound(q, "INTEGRAL"),
                  QString::fromLatin1(c.flags));
    }
    // Each combination has at least one situation, so no case may be refused with a message.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ReportWindowTest, BatchRunReportsRefusalsAsFailuresAndHandsOverTheLayout)
{
    norva::reporting::Report *handed = nullptr;
    // In batch use, the callback receives the report of the current format; analytical is the
    // default, so it is ppReport3.
    form->Executa([&](norva::reporting::Report &report) { handed = &report; });
    EXPECT_EQ(handed, &form->ppReport3());
    EXPECT_TRUE(form->queries().Q_RelatorioAnalitico.isOpen());

    // A first date two days after the last must be refused by an ErroValidacao exception carrying
    // the message text, without calling back or showing a dialog.
    form->cxDateEdit1->setDate(hoje.addDays(2));
    handed = nullptr;
    try {
        form->Executa([&](norva::reporting::Report &report) { handed = &report; });
        // Reached only if Executa returned normally instead of throwing.
        ADD_FAILURE() << "the request was not refused";
    } catch (const ErroValidacao &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Data de Inicio não pode ser maior que a data final!"));
    }
    EXPECT_EQ(handed, nullptr);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(previews, 0);

    // Outside batch use the same form shows its messages again.
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    // The same refusal, now from a click, must appear as exactly one message.
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(ReportWindowTest, ModuleWideReferenceNamesTheLastFormCreated)
{
    // The module-wide pointer names the fixture's form, the only one created so far.
    EXPECT_EQ(F_RelOrdensCompraPrevisaoEntrega, form.get());
    {
        // Creating a second form makes the pointer name it. Its destruction at the end of the
        // block sets the pointer to null, even though the fixture's form still exists.
        TF_RelOrdensCompraPrevisaoEntrega second;
        EXPECT_EQ(F_RelOrdensCompraPrevisaoEntrega, &second);
    }
    EXPECT_EQ(F_RelOrdensCompraPrevisaoEntrega, nullptr);
    auto third = std::make_unique<TF_RelOrdensCompraPrevisaoEntrega>();
    // Destroying the older form leaves the pointer on the newer one, since only the last form
    // created is named.
    form.reset();
    EXPECT_EQ(F_RelOrdensCompraPrevisaoEntrega, third.get());
}

} // namespace
} // namespace norva::report::test
