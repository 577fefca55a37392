// TNumEdit: the value read from the text, the key filter as tables of key sequences (text,
// caret and beeps after them), focus entry and exit with the range check, the first click,
// the formatted painting, huge values and pasted text. Separators are pinned to Brazil's:
// decimal comma, thousands full stop.
#include "controls/NumEdit.h"

#include "platform/ui/Form.h"
#include "support/UiTestFixture.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using norva::controls::TNumEdit;
using norva::format::Decimal;
using norva::format::FormatSettings;
using norva::test::UiTest;

namespace {

// Given to every control under test so the expected strings hold whatever the machine's locale.
const FormatSettings brazil = FormatSettings::withSeparators(QLatin1Char(','), QLatin1Char('.'));

// Parses a decimal literal for the tables; on bad text the test is marked failed but goes on with
// a default-constructed value.
Decimal decimal(const char *text)
{
    Decimal d;
    if (!Decimal::parse(text, d))
        ADD_FAILURE() << "not a decimal: " << text;
    return d;
}

// Counts the focus entries of a widget.
class FocusInCounter : public QObject
{
public:
    int count = 0;

protected:
    // Counts FocusIn and returns false, so the event still reaches the widget.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            ++count;
        return false;
    }
};

} // namespace

// A shown, active window with the control (named NumEdit1, 200 pixels wide, pinned font) and a
// plain edit box to move the focus to; the focus starts in the plain box.
class NumEditTest : public UiTest
{
protected:
    // The window is shown and waited on until active so focus calls take effect; the focus then
    // sits in the plain box, so enter() makes a real focus entry into the control.
    void SetUp() override
    {
        window.resize(320, 120);
        edit = new TNumEdit(&window);
        edit->setObjectName(QStringLiteral("NumEdit1"));
        edit->setFormatSettings(brazil);
        // A pinned font keeps the pixel comparisons and the fill-the-box test repeatable.
        edit->setFont(QFont(QStringLiteral("Liberation Sans"), 10));
        edit->setGeometry(10, 10, 200, 24);
        other = new QLineEdit(&window);
        other->setGeometry(10, 50, 200, 24);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(other->hasFocus());
    }

    // Tab as the reason makes this a keyboard entry; a failed ASSERT here returns only from this
    // helper, not from the test.
    void enter()
    {
        edit->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(edit->hasFocus());
    }
    // The control may refuse to let the focus go when its value is out of range, which several
    // tests check.
    void leave() { other->setFocus(Qt::TabFocusReason); }

    // Focused, with the given text, caret and selection (selected characters from the caret;
    // -1 for the whole text), and no beep counted yet.
    void startWith(const char *text, int caret, int selected = 0)
    {
        // Entering first lets the entry rewrite happen before the given text is set; caret and
        // selection come last, overriding any selection a focused write makes.
        enter();
        edit->setText(QString::fromUtf8(text));
        if (selected < 0)
            edit->selectAll();
        else if (selected > 0)
            edit->setSelection(caret, selected);
        else
            edit->setCursorPosition(caret);
        // Reset so only the keys typed afterwards count.
        dialogs->beeps = 0;
    }

    // Types keys: "\b" is Backspace, other control characters are Ctrl with the letter
    // ("\x03" Ctrl+C, "\x16" Ctrl+V, "\x18" Ctrl+X, "\x01" Ctrl+A); the rest are typed as such.
    void type(const char *keys)
    {
        for (const char *k = keys; *k; ++k) {
            // Backspace is checked before the control range, or '\b' (0x08) would be sent as
            // Ctrl+H; in the range, '\x03' gives Key_A + 2, that is Ctrl+C.
            if (*k == '\b')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else if (*k > 0 && *k < 0x20)
                QTest::keyClick(edit, Qt::Key(Qt::Key_A + *k - 1), Qt::ControlModifier);
            else
                QTest::keyClick(edit, *k);
        }
    }

    QWidget window;
    TNumEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

// ---- reading the value

TEST(NumEditParseValue, ReadsTheDigitsTheFirstSeparatorAndALeadingMinus)
{
    struct Case
    {
        const char *text;
        const char *value;
    };
    // Everything but digits, the given separator and a minus at the very first character is
    // skipped: "R$ 1 234,5 kg" keeps 1, 2, 3, 4, the comma and 5, giving 1234.5.
    const Case cases[] = {
        { "", "0" },
        { "12,3", "12.3" },
        { "1.234,56", "1234.56" }, // thousands separators are skipped
        { "-12,5", "-12.5" },
        { "12-", "12" }, // only a leading minus counts
        { " -5", "5" }, // ... at the very first character
        { "1,2,3", "1.23" }, // later separators are skipped
        { ",5", "0.5" },
        { "-,5", "-0.5" },
        { "abc", "0" },
        { "-", "0" },
        { "-000", "0" }, // never minus zero
        { "-0,00", "0" },
        { "R$ 1 234,5 kg", "1234.5" },
        { "007", "7" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The separator comes from the caller, not from any format settings.
        const Decimal v = TNumEdit::ParseValue(QString::fromUtf8(c.text), QLatin1Char(','));
        EXPECT_EQ(v.toString(), c.value);
        // Checked for every case, not only the ones whose text has a minus.
        EXPECT_FALSE(v.isZero() && v.isNegative());
    }
    // With a full stop as separator the comma is an ordinary skipped character, so "1,234.5" reads
    // 1234.5.
    EXPECT_EQ(TNumEdit::ParseValue(QStringLiteral("1,234.5"), QLatin1Char('.')).toString(),
              "1234.5")
            << "the separator is the one given";
}

TEST_F(NumEditTest, StartsEmptyReadingZeroWithTheDocumentedDefaults)
{
    // A control with no format settings given takes the system's separators; the Brazilian ones
    // are set afterwards, before "7,5" is read.
    TNumEdit fresh;
    EXPECT_EQ(fresh.text(), QString());
    EXPECT_EQ(fresh.value(), 0.0);
    EXPECT_EQ(fresh.decimals(), 2);
    EXPECT_EQ(fresh.alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_TRUE(fresh.showSeparator());
    EXPECT_EQ(fresh.minValue(), 0.0);
    EXPECT_EQ(fresh.maxValue(), 0.0);
    EXPECT_EQ(fresh.formatSettings().decimalSeparator, FormatSettings::system().decimalSeparator);
    EXPECT_EQ(fresh.formatSettings().thousandsSeparator,
              FormatSettings::system().thousandsSeparator);
    fresh.setFormatSettings(brazil);
    // The properties carry the control's own names.
    fresh.setText(QStringLiteral("7,5"));
    EXPECT_EQ(fresh.property("Value").toDouble(), 7.5);
    // Going to zero decimals rewrites "7,5" as "8": 7.5 rounds half away from zero.
    EXPECT_TRUE(fresh.setProperty("Decimals", 0));
    EXPECT_EQ(fresh.text(), QStringLiteral("8"));
    EXPECT_TRUE(fresh.setProperty("ShowSeparator", false));
    EXPECT_FALSE(fresh.showSeparator());
}

TEST_F(NumEditTest, TextEqualToItsOwnNameReadsZero)
{
    // "NumEdit1" reads zero only in the control of that name; in NumEdit2 its 1 counts as a digit.
    edit->setText(QStringLiteral("NumEdit1"));
    EXPECT_EQ(edit->value(), 0.0);
    EXPECT_EQ(edit->formattedText(), QStringLiteral("0,00"));

    TNumEdit another(&window);
    another.setObjectName(QStringLiteral("NumEdit2"));
    another.setFormatSettings(brazil);
    another.setText(QStringLiteral("NumEdit1"));
    EXPECT_EQ(another.value(), 1.0) << "the same characters in another control read as digits";
}

TEST_F(NumEditTest, WritingValueOrDecimalsRewritesTheTextInTheFixedForm)
{
    // Writes use the fixed form with the current two decimals: 1234.567 rounds to "1234,57", and
    // -0.004 rounds to zero, written without a minus.
    edit->setValue(1234.567);
    EXPECT_EQ(edit->text(), QStringLiteral("1234,57"));
    edit->setValue(-0.004);
    EXPECT_EQ(edit->text(), QStringLiteral("0,00"));
    edit->setValue(-12.5);
    EXPECT_EQ(edit->text(), QStringLiteral("-12,50"));
    EXPECT_EQ(edit->value(), -12.5);

    // Changing decimals rewrites from the current value: "1.212,7" reads 1212.7, giving "1212,700"
    // with three decimals and "1213" with none.
    edit->setText(QStringLiteral("1.212,7"));
    edit->setDecimals(3);
    EXPECT_EQ(edit->text(), QStringLiteral("1212,700"));
    edit->setDecimals(0);
    EXPECT_EQ(edit->text(), QStringLiteral("1213"));
    EXPECT_EQ(edit->decimals(), 0);

    // NaN, infinity and decimals outside 0 to 255 throw, and the text and decimals stay as they
    // were.
    EXPECT_THROW(edit->setValue(std::nan("")), std::invalid_argument);
    EXPECT_THROW(edit->setValue(HUGE_VAL), std::invalid_argument);
    EXPECT_THROW(edit->setDecimals(-1), std::invalid_argument);
    EXPECT_THROW(edit->setDecimals(256), std::invalid_argument);
    EXPECT_EQ(edit->text(), QStringLiteral("1213")) << "a refused write changes nothing";
    EXPECT_EQ(edit->decimals(), 0);
}

TEST_F(NumEditTest, ValueAfterSetValueIsWhatAControlReadsBack)
{
    struct Case
    {
        double value;
        int decimals;
        double read;
    };
    const double max = std::numeric_limits<double>::max();
    // Halves round away from zero, 12.5 to 13 and -12.5 to -13; 1.005 with two decimals reads 1.01
    // although the nearest double to 1.005 lies just below it, and -0.4 reads as zero.
    const Case cases[] = {
        { 12.7, 0, 13 },
        { 12.5, 0, 13 },
        { -12.5, 0, -13 },
        { 0.4, 0, 0 },
        { -0.4, 0, 0 },
        { 1e20, 0, 1e20 },
        { 1.005, 2, 1.01 },
        { -1234.567, 2, -1234.57 },
        { 12.7, 3, 12.7 },
        { -max, 0, -max },
        { 1234567890123456789.0, 0, 1234567890123456789.0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals << " decimals");
        // A fresh control has the system separators, so only values are compared here, never text.
        TNumEdit control;
        control.setDecimals(c.decimals);
        control.setValue(c.value);
        // valueAfterSetValue must predict, without a control, the value a control reads back after
        // setValue.
        EXPECT_EQ(TNumEdit::valueAfterSetValue(c.value, c.decimals), control.value());
        EXPECT_EQ(TNumEdit::valueAfterSetValue(c.value, c.decimals), c.read);
    }
    EXPECT_THROW(TNumEdit::valueAfterSetValue(std::nan(""), 0), std::invalid_argument);
    EXPECT_THROW(TNumEdit::valueAfterSetValue(-HUGE_VAL, 0), std::invalid_argument);
    EXPECT_THROW(TNumEdit::valueAfterSetValue(1, 256), std::invalid_argument);
}

TEST_F(NumEditTest, WritesSelectTheWholeTextOnlyWhileFocused)
{
    edit->setValue(5);
    EXPECT_FALSE(edit->hasSelectedText());
    enter();
    // The caret is moved before each write so the selection seen afterwards comes from the write
    // itself.
    edit->setCursorPosition(1);
    edit->setValue(42);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("42,00"));
    edit->setCursorPosition(1);
    edit->setDecimals(1);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("42,0"));
    edit->setCursorPosition(1);
    edit->setAlignment(Qt::AlignLeft);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("42,0"));
    // The horizontal alignment given is stored with vertical centering added.
    EXPECT_EQ(edit->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
}

// ---- character input

struct KeyCase
{
    const char *name;
    int decimals;
    const char *start;
    int caret;
    int selected; // characters selected from the caret; -1 the whole text
    const char *keys;
    // Expected text, caret and number of beeps after all the keys.
    const char *text;
    int caretAfter;
    int beeps;
};

// In the decimal part of "12,34", a digit at caret 4 is inserted and the last decimal dropped,
// giving "12,39"; at caret 5, past full decimals, digits and the clipboard keys beep; before the
// separator digits are free.
TEST_F(NumEditTest, KeyFilter)
{
    // A full stop types the comma; a separator typed where one exists only moves the caret behind
    // it, and one typed into "12345" at caret 2 keeps two decimals, "12,34"; a minus toggles the
    // sign at the start of the text whatever the caret, so "15" with caret 1 gives "-15" with
    // caret 2, and on zero it changes nothing; each refused key beeps once, so "a Z" gives three.
    const KeyCase cases[] = {
        // Typing a number.
        { "digits and a comma", 2, "", 0, 0, "12,3", "12,3", 4, 0 },
        { "a full stop types the decimal separator", 2, "", 0, 0, "1.5", "1,5", 3, 0 },
        { "a second separator moves behind the first", 2, "12,34", 1, 0, ",", "12,34", 3, 0 },
        { "... also as a full stop", 2, "12,3", 4, 0, ".", "12,3", 3, 0 },
        { "separator cuts the digits beyond the decimals", 2, "12345", 2, 0, ",", "12,34", 3, 0 },
        { "separator with room for the digits after it", 2, "12345", 4, 0, ",", "1234,5", 5, 0 },
        { "separator replacing the whole text", 2, "12,34", 0, -1, ",", ",", 1, 0 },
        // The decimal part.
        { "no digit beyond the decimals at the end", 2, "12,34", 5, 0, "5", "12,34", 5, 1 },
        { "Backspace at the end of the decimals", 2, "12,34", 5, 0, "\b", "12,3", 4, 0 },
        { "digit inside full decimals drops the last", 2, "12,34", 4, 0, "9", "12,39", 5, 0 },
        { "digit right after the separator", 2, "12,34", 3, 0, "9", "12,93", 4, 0 },
        { "digit before the separator is free", 2, "12,34", 1, 0, "7", "172,34", 2, 0 },
        { "decimals not yet full", 2, "12,3", 4, 0, "4", "12,34", 5, 0 },
        { "selected decimal digit is replaced", 2, "12,34", 3, 1, "9", "12,94", 4, 0 },
        { "no clipboard key at the end of full decimals", 2, "12,34", 5, 0, "\x03\x16", "12,34", 5,
          2 },
        // The sign.
        { "minus with the caret at the start", 2, "15", 0, 0, "-", "-15", 0, 0 },
        { "minus keeps the caret beside its digit", 2, "15", 1, 0, "-", "-15", 2, 0 },
        { "minus with the caret at the end", 2, "15", 2, 0, "-", "-15", 3, 0 },
        { "minus on a negative value", 2, "-15", 3, 0, "-", "15", 2, 0 },
        { "minus on a negative value, caret at 0", 2, "-15", 0, 0, "-", "15", 0, 0 },
        { "minus on a negative value, caret at 1", 2, "-15", 1, 0, "-", "15", 0, 0 },
        { "minus on zero changes nothing", 2, "0,00", 2, 0, "-", "0,00", 2, 0 },
        { "minus twice", 2, "15", 1, 0, "--", "15", 1, 0 },
        { "minus replaces the whole text", 2, "15", 0, -1, "-", "-", 1, 0 },
        { "minus on an empty text", 2, "", 0, 0, "-5", "-5", 2, 0 },
        { "nothing typed before the minus sign", 2, "-15", 0, 0, "5\b,", "-15", 0, 3 },
        { "... unless the minus sign is selected", 2, "-15", 0, 1, "5", "515", 1, 0 },
        // Refused characters.
        { "letters and blanks", 2, "12", 2, 0, "a Z", "12", 2, 3 },
        { "other signs", 2, "12", 2, 0, "+*/=", "12", 2, 4 },
        { "control characters but the clipboard's", 2, "12", 2, 0, "\x01\x1a", "12", 2, 2 },
        { "separator without decimals", 0, "12", 2, 0, ",.", "12", 2, 2 },
        { "digits without decimals", 0, "12", 2, 0, "3", "123", 3, 0 },
    };
    // Decimals are set before startWith because changing them rewrites the text; the same control
    // serves every case.
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        edit->setDecimals(c.decimals);
        startWith(c.start, c.caret, c.selected);
        type(c.keys);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(edit->cursorPosition(), c.caretAfter);
        EXPECT_EQ(dialogs->beeps, c.beeps);
    }
}

TEST_F(NumEditTest, KeysThatTypeNoCharacterEditAsUsualWithoutBeeping)
{
    // Delete at caret 0 removes the "1"; End puts the caret at 4, the length of "2,34"; Left then
    // Shift+Home selects "2,3".
    startWith("12,34", 0);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("2,34"));
    QTest::keyClick(edit, Qt::Key_End);
    EXPECT_EQ(edit->cursorPosition(), 4);
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("2,3"));
    // Enter, Escape and Tab belong to the window: never filtered, never a beep.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), QStringLiteral("2,34"));
    EXPECT_EQ(dialogs->beeps, 0);
}

TEST_F(NumEditTest, KeyPressHandlerSeesEachCharacterFirstAndMayChangeOrCancelIt)
{
    std::vector<QChar> seen;
    // The handler gets the character by reference: replacing it substitutes another, and a null
    // character cancels it silently; every character is seen, the cancelled 9 included.
    edit->setOnKeyPress([&](TNumEdit *sender, QChar &key) {
        EXPECT_EQ(sender, edit);
        seen.push_back(key);
        if (key == QLatin1Char('a'))
            key = QLatin1Char('1'); // a letter made into a digit passes the filter
        else if (key == QLatin1Char('9'))
            key = QChar(); // cancelled: no beep, no change
    });
    startWith("", 0);
    type("a9,");
    EXPECT_EQ(edit->text(), QStringLiteral("1,"));
    EXPECT_EQ(dialogs->beeps, 0);
    EXPECT_EQ(seen, (std::vector<QChar>{ QLatin1Char('a'), QLatin1Char('9'), QLatin1Char(',') }));

    // A failing handler drops the character; the failure goes to the exception handler.
    std::vector<std::string> failures;
    // Collects the message of an exception raised in a handler; the throwing handler then drops
    // the 5, leaving "1,".
    app->setExceptionHandler([&](const std::exception &e) { failures.push_back(e.what()); });
    edit->setOnKeyPress([](TNumEdit *, QChar &) { throw std::runtime_error("falhou"); });
    type("5");
    EXPECT_EQ(edit->text(), QStringLiteral("1,"));
    EXPECT_EQ(failures, std::vector<std::string>{ "falhou" });
}

TEST_F(NumEditTest, ReadOnlyControlOnlyCopies)
{
    edit->setReadOnly(true);
    // The whole text is selected, so any accepted edit key would replace it.
    startWith("12,5", 0, -1);
    type("3-,\b\x18\x16");
    EXPECT_EQ(edit->text(), QStringLiteral("12,5"));
    EXPECT_EQ(dialogs->beeps, 0);
    // The fake clipboard still being empty shows Ctrl+X wrote nothing; only Ctrl+C copies.
    EXPECT_EQ(dialogs->clipboard, QString());
    type("\x03");
    EXPECT_EQ(dialogs->clipboard, QStringLiteral("12,5"));
}

TEST_F(NumEditTest, TypingStopsWhenTheTextFillsTheBox)
{
    // 48 pixels cannot hold 16 digits in the pinned font; typing stops silently at a prefix whose
    // width fits the contents rectangle.
    edit->setFixedWidth(48);
    startWith("", 0);
    type("1234567890123456");
    const QString typed = edit->text();
    EXPECT_GT(typed.size(), 0);
    EXPECT_LT(typed.size(), 16);
    EXPECT_TRUE(QStringLiteral("1234567890123456").startsWith(typed));
    EXPECT_LE(edit->fontMetrics().horizontalAdvance(typed), edit->contentsRect().width());
    EXPECT_EQ(dialogs->beeps, 0) << "a full box refuses silently";
    // Replacing a selection makes room again.
    edit->selectAll();
    type("7");
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
}

// ---- clipboard

TEST_F(NumEditTest, PastedTextIsNotFilteredAndReadsByTheDigitRules)
{
    struct Case
    {
        const char *pasted;
        double value;
    };
    // In "- 7x,5" the minus is the first character, then 7, the comma and 5 are kept, giving -7.5,
    // while the text itself stays as pasted.
    const Case cases[] = {
        { "1.234,56", 1234.56 }, { "abc", 0.0 }, { "-000", 0.0 }, { "- 7x,5", -7.5 }
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pasted);
        dialogs->clipboard = QString::fromUtf8(c.pasted);
        startWith("", 0);
        type("\x16");
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.pasted));
        EXPECT_EQ(edit->value(), c.value);
        EXPECT_FALSE(edit->decimalValue().isNegative() && edit->decimalValue().isZero());
        EXPECT_EQ(dialogs->beeps, 0);
    }
    // Shift+Insert pastes the same way.
    dialogs->clipboard = QStringLiteral("x9");
    // Shift+Insert at caret 1 puts the clipboard text after the "1".
    startWith("1", 1);
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("1x9"));
}

TEST_F(NumEditTest, CopyAndCutGoThroughThePlatformClipboard)
{
    // Two characters from caret 1 copy "23" and leave the text; two from caret 4 cut "45", leaving
    // "123,".
    startWith("123,45", 1, 2);
    type("\x03");
    EXPECT_EQ(dialogs->clipboard, QStringLiteral("23"));
    EXPECT_EQ(edit->text(), QStringLiteral("123,45"));
    startWith("123,45", 4, 2);
    type("\x18");
    EXPECT_EQ(dialogs->clipboard, QStringLiteral("45"));
    EXPECT_EQ(edit->text(), QStringLiteral("123,"));
    EXPECT_EQ(dialogs->beeps, 0);
}

// The edit box's own menu keeps its (possibly translated) items; its clipboard items go
// through the platform's clipboard like the keys.
TEST_F(NumEditTest, ContextMenuUsesThePlatformClipboard)
{
    // Opens the control's context menu with a keyboard event, picks the item whose label matches
    // when compared only up to any tab, triggers it and closes the menu; a failed ASSERT returns
    // only from the lambda.
    const auto triggerMenuItem = [&](const QString &label) {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit, &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction *item = nullptr;
        for (QAction *action : menu->actions())
            if (action->text().section(QLatin1Char('\t'), 0, 0) == label)
                item = action;
        ASSERT_NE(item, nullptr) << label.toStdString();
        item->trigger();
        menu->close();
    };
    // The menu paste takes the fake clipboard's text unfiltered, and the value reads by the digit
    // rules as 9876.5.
    dialogs->clipboard = QStringLiteral("9.876,5");
    startWith("", 0);
    triggerMenuItem(QStringLiteral("&Paste"));
    EXPECT_EQ(edit->text(), QStringLiteral("9.876,5"));
    EXPECT_EQ(edit->value(), 9876.5);
    EXPECT_TRUE(edit->hasFocus()) << "opening the menu is no exit";

    // In "9.876,5", positions 0 to 4 hold "9.876" and positions 5 and 6 hold ",5".
    edit->setSelection(0, 5);
    triggerMenuItem(QStringLiteral("&Copy"));
    EXPECT_EQ(dialogs->clipboard, QStringLiteral("9.876"));
    edit->setSelection(5, 2);
    triggerMenuItem(QStringLiteral("Cu&t"));
    EXPECT_EQ(dialogs->clipboard, QStringLiteral(",5"));
    EXPECT_EQ(edit->text(), QStringLiteral("9.876"));
}

// ---- focus entry and exit

TEST_F(NumEditTest, EnteringRewritesTheTextRaisesOnEnterThenSelectsAll)
{
    // Entry rewrites "1.234,5" in the fixed form "1234,50" before OnEnter runs, raises OnEnter and
    // the entered signal once each, and only then selects the whole text.
    edit->setText(QStringLiteral("1.234,5"));
    QString textSeen;
    bool selectedWhenRaised = true;
    int raised = 0;
    edit->setOnEnter([&](TNumEdit *sender) {
        ++raised;
        textSeen = sender->text();
        selectedWhenRaised = sender->hasSelectedText();
    });
    QSignalSpy entered(edit, &TNumEdit::entered);
    enter();
    EXPECT_EQ(edit->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("1234,50"));
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(textSeen, QStringLiteral("1234,50"));
    EXPECT_FALSE(selectedWhenRaised) << "the text is selected after OnEnter";
    EXPECT_TRUE(edit->isEntered());

    leave();
    edit->setText(QString());
    enter();
    EXPECT_EQ(edit->text(), QStringLiteral("0,00")) << "empty text enters as zero";
}

TEST_F(NumEditTest, SwitchingWindowsIsNeitherExitNorEntry)
{
    int exits = 0;
    int entries = 0;
    edit->setOnExit([&](TNumEdit *) { ++exits; });
    edit->setOnEnter([&](TNumEdit *) { ++entries; });
    startWith("12,3", 4);
    // startWith entered the control and counted one entry, so the count restarts here.
    entries = 0;

    QWidget elsewhere;
    auto *field = new QLineEdit(&elsewhere);
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    // The focus moves inside another active window and comes back by window activation alone,
    // which must count as neither exit nor entry.
    field->setFocus();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(edit->hasFocus());

    EXPECT_EQ(exits, 0);
    EXPECT_EQ(entries, 0);
    EXPECT_EQ(edit->text(), QStringLiteral("12,3")) << "not rewritten";
    EXPECT_TRUE(edit->isEntered());
}

TEST_F(NumEditTest, LeavingKeepsTheTextAsTypedAndPaintsTheFormattedValue)
{
    int exits = 0;
    edit->setOnExit([&](TNumEdit *sender) {
        EXPECT_EQ(sender, edit);
        ++exits;
    });
    QSignalSpy exited(edit, &TNumEdit::exited);
    startWith("", 0);
    // With both bounds at their default 0, "12,3" is accepted: Tab raises OnExit and the exited
    // signal once each, the text stays raw while the painted form shows two decimals, and entering
    // again writes them.
    type("12,3");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(exited.count(), 1);
    EXPECT_FALSE(edit->isEntered());
    EXPECT_EQ(edit->text(), QStringLiteral("12,3"));
    EXPECT_EQ(edit->formattedText(), QStringLiteral("12,30"));
    enter();
    EXPECT_EQ(edit->text(), QStringLiteral("12,30"));
}

TEST_F(NumEditTest, RangeBoundsAreInclusiveAndBothApplied)
{
    struct Case
    {
        double min;
        double max;
        const char *text;
        bool inRange;
    };
    // Bounds are inclusive; min 1 above max 0 accepts nothing, while 0 and 0 lets both -5 and
    // "1e99" through; empty text reads 0, inside 0 to 100.
    const Case cases[] = {
        { 0, 100, "-1", false }, { 0, 100, "100,5", false }, { 0, 100, "100", true },
        { 0, 100, "0", true },   { 0, 100, "", true },       { 1, 0, "0", false },
        { 1, 0, "1", false },    { 1, 0, "0,5", false },     { 0, 0, "-5", true },
        { 0, 0, "1e99", true },  { -10, 0, "-10", true },    { -10, 0, "1", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " " << c.text);
        edit->setMinValue(c.min);
        edit->setMaxValue(c.max);
        edit->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(edit->isInRange(), c.inRange);
    }
}

TEST_F(NumEditTest, OutOfRangeKeepsTheFocusAndBeepsWithoutAHandler)
{
    // Counting the plain box's focus entries shows the focus never passed to it and came back.
    FocusInCounter otherEntries;
    other->installEventFilter(&otherEntries);
    int exits = 0;
    edit->setOnExit([&](TNumEdit *) { ++exits; });
    edit->setMinValue(0);
    edit->setMaxValue(100);
    startWith("", 0);
    type("100,5");

    // 100,5 is above 100: the focus stays, with one beep and no exit, and the text is left fully
    // selected.
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(dialogs->beeps, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(edit->text(), QStringLiteral("100,5")) << "left as typed";
    EXPECT_EQ(edit->selectedText(), QStringLiteral("100,5"));
    EXPECT_EQ(otherEntries.count, 0) << "the other box never got the focus";
    EXPECT_TRUE(edit->isEntered());

    // Corrected, it lets the focus go.
    QTest::keyClick(edit, Qt::Key_End);
    type("\b\b");
    EXPECT_EQ(edit->text(), QStringLiteral("100"));
    leave();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(dialogs->beeps, 1);
}

TEST_F(NumEditTest, OutOfRangeHandlerReplacesTheBeep)
{
    std::vector<bool> focusedWhenRaised;
    edit->setMinValue(1);
    edit->setMaxValue(0); // no value is in range
    // The handler runs while the control still holds the focus and takes the place of the beep.
    edit->setOnOutOfRange(
            [&](TNumEdit *sender) { focusedWhenRaised.push_back(sender->hasFocus()); });
    startWith("1", 1);
    leave();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(focusedWhenRaised, std::vector<bool>{ true });
    EXPECT_EQ(dialogs->beeps, 0);

    // A connection to the signal counts as a handler too.
    edit->setOnOutOfRange({});
    QSignalSpy outOfRange(edit, &TNumEdit::outOfRange);
    leave();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(outOfRange.count(), 1);
    EXPECT_EQ(dialogs->beeps, 0);
}

TEST_F(NumEditTest, DisabledControlLeavesWhateverItsValue)
{
    int exits = 0;
    edit->setOnExit([&](TNumEdit *) { ++exits; });
    edit->setMinValue(1);
    edit->setMaxValue(2);
    // "5" is outside 1 to 2, yet disabling the control takes the focus away and raises OnExit
    // once.
    startWith("5", 1);
    edit->setEnabled(false);
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_FALSE(edit->isEntered());
    EXPECT_EQ(exits, 1);
}

// The report forms bind a control's exit through their form; a value out of range must keep
// the form's exit handler from running as well.
TEST_F(NumEditTest, FormExitHandlerRunsOnlyWhenTheValueIsInRange)
{
    norva::ui::Form form;
    auto *field = new TNumEdit(&form);
    field->setFormatSettings(brazil);
    field->setGeometry(10, 10, 150, 24);
    auto *next = new QLineEdit(&form);
    next->setGeometry(10, 50, 150, 24);
    int formExits = 0;
    // The form's exit handler is bound to the field; with the default minimum 0 and a maximum of
    // 10, "11" is out of range.
    form.setExitHandler(field, [&] { ++formExits; });
    field->setMaxValue(10);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(field, "11");

    QTest::keyClick(field, Qt::Key_Tab);
    // The refused Tab keeps the focus and the form's active control, and the form handler does not
    // run.
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(formExits, 0);
    EXPECT_EQ(form.activeControl(), field);

    // Backspace leaves "1", inside 0 to 10, so the next Tab passes and the form handler runs once.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(formExits, 1);
}

// ---- the mouse

TEST_F(NumEditTest, FirstClickSelectsAllLaterClicksPlaceTheCaret)
{
    edit->setValue(1234.5);
    // The first click on the unfocused control selects the whole entry text, "1234,50".
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(20, 12));
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("1234,50"));

    QTest::keyClick(edit, Qt::Key_End);
    QTest::qWait(20); // the box is painted before a user can click again
    // A second click near the right edge places the caret inside the seven characters and selects
    // nothing.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 30, 12));
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_GT(edit->cursorPosition(), 0);
    EXPECT_LT(edit->cursorPosition(), 7);
}

// ---- painting

TEST_F(NumEditTest, FormattedTextFollowsShowSeparatorAndDecimals)
{
    struct Case
    {
        double value;
        int decimals;
        bool showSeparator;
        const char *shown;
    };
    // 999.5 with no decimals rounds to 1000 before grouping, "1.000"; 0.125 with two rounds half
    // away from zero to "0,13".
    const Case cases[] = {
        { 1234.5, 2, true, "1.234,50" },
        { 1234.5, 2, false, "1234,50" },
        { -1234567.891, 2, true, "-1.234.567,89" },
        { 0, 2, true, "0,00" },
        { 1, 0, true, "1" },
        { 999.5, 0, true, "1.000" },
        { 0.125, 2, false, "0,13" },
        { 12.3, 4, true, "12,3000" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        edit->setDecimals(c.decimals);
        edit->setShowSeparator(c.showSeparator);
        edit->setValue(c.value);
        EXPECT_EQ(edit->formattedText(), QString::fromUtf8(c.shown));
    }
    // The page box of the preview: no decimals, separator shown, value 1.
    TNumEdit page;
    page.setFormatSettings(brazil);
    page.setDecimals(0);
    page.setValue(1);
    EXPECT_EQ(page.formattedText(), QStringLiteral("1"));
}

// Unfocused, the control looks exactly like an edit box that holds the formatted text.
TEST_F(NumEditTest, UnfocusedPaintingShowsTheFormattedValueInPlace)
{
    const Qt::Alignment alignments[] = { Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter };
    for (const Qt::Alignment alignment : alignments) {
        for (const bool enabled : { true, false }) {
            SCOPED_TRACE(testing::Message()
                         << "alignment " << int(alignment) << (enabled ? "" : " disabled"));
            // The control starts unfocused, so each grab paints the formatted form.
            edit->setAlignment(alignment);
            edit->setEnabled(enabled);
            edit->setText(QStringLiteral("1234,5"));
            // A plain edit box of the same font and size, 70 pixels below, is the reference; it is
            // given vertical centering to match the control's stored alignment.
            QLineEdit twin(&window);
            twin.setFont(edit->font());
            twin.setGeometry(edit->geometry().translated(0, 70));
            twin.setAlignment(alignment | Qt::AlignVCenter);
            twin.setEnabled(enabled);
            twin.show();

            twin.setText(QStringLiteral("1.234,50"));
            // grab paints the widget off-screen into a pixmap, so the two images compare pixel for
            // pixel.
            const QImage painted = edit->grab().toImage();
            EXPECT_EQ(painted, twin.grab().toImage());
            twin.setText(QStringLiteral("1234,5"));
            EXPECT_NE(painted, twin.grab().toImage()) << "the raw text looks different";
        }
    }
}

TEST_F(NumEditTest, FocusedPaintingShowsTheRawText)
{
    startWith("1234,5", 6);
    const QImage focused = edit->grab().toImage();
    leave();
    const QImage unfocused = edit->grab().toImage();
    // Focused, the raw "1234,5" is painted; unfocused, the formatted "1.234,50", so the images
    // differ.
    EXPECT_NE(focused, unfocused);

    QLineEdit twin(&window);
    twin.setFont(edit->font());
    twin.setGeometry(edit->geometry().translated(0, 70));
    // Right and vertically centered matches the control's default alignment.
    twin.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    twin.setText(QStringLiteral("1.234,50"));
    twin.show();
    EXPECT_EQ(unfocused, twin.grab().toImage());
}

// ---- values too large for 18 significant digits

TEST_F(NumEditTest, HugeValuesPrintWholeAndReadBack)
{
    struct Case
    {
        const char *value;
        const char *fixed;
        const char *grouped;
    };
    // Values past 18 significant digits are rounded there: 1234567890123456789 becomes
    // 1234567890123456790, and twenty nines become 1 followed by twenty zeros.
    const Case cases[] = {
        { "123456789012345678", "123456789012345678,00", "123.456.789.012.345.678,00" },
        { "1234567890123456789", "1234567890123456790,00", "1.234.567.890.123.456.790,00" },
        { "-99999999999999999999", "-100000000000000000000,00", "-100.000.000.000.000.000.000,00" },
        { "10000000000000000000000000", "10000000000000000000000000,00",
          "10.000.000.000.000.000.000.000.000,00" },
        { "1234567890123456.789", "1234567890123456,79", "1.234.567.890.123.456,79" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        edit->setValue(decimal(c.value));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.fixed));
        EXPECT_EQ(edit->formattedText(), QString::fromUtf8(c.grouped));
        // The held decimal, not a double, carries these digits through the round trip.
        const Decimal held = edit->decimalValue();
        EXPECT_EQ(TNumEdit::ParseValue(edit->formattedText(), QLatin1Char(',')), held)
                << "the display reads as the text does";
        edit->setValue(held);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.fixed)) << "and writes back to the same text";
    }

    // The largest doubles, and digits no double can hold.
    edit->setValue(-std::numeric_limits<double>::max());
    EXPECT_EQ(edit->value(), -std::numeric_limits<double>::max());
    // The largest double has 309 integer digits, so the text is the minus, those digits, the comma
    // and two decimals, with no exponent.
    EXPECT_EQ(edit->text().size(), 1 + 309 + 3);
    EXPECT_FALSE(edit->text().contains(QLatin1Char('E')));
    // 400 nines saturate the double at its maximum, while the display, rounded to 18 significant
    // digits, shows 1 and 400 zeros; 401 digits give a first group of "10" (401 = 3 × 133 + 2),
    // and the two decimals bring the zeros to 402.
    edit->setText(QString(400, QLatin1Char('9')));
    EXPECT_EQ(edit->value(), std::numeric_limits<double>::max());
    const QString shown = edit->formattedText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("10.000.000.000"))) << "401 digits";
    EXPECT_EQ(shown.count(QLatin1Char('0')), 400 + 2);
    // A 1 at the 401st decimal place is below the smallest double, so the value is 0.0 and two
    // decimals show "0,00".
    edit->setText(QStringLiteral("0,") + QString(400, QLatin1Char('0')) + QStringLiteral("1"));
    EXPECT_EQ(edit->value(), 0.0) << "below the smallest double";
    EXPECT_EQ(edit->formattedText(), QStringLiteral("0,00"));
    edit->setText(QString(400, QLatin1Char('9')));
    // Entering rewrites the 400 nines in the fixed form, rounded up to 1 and 400 zeros with two
    // decimals.
    enter();
    EXPECT_EQ(edit->text(),
              QStringLiteral("1") + QString(400, QLatin1Char('0')) + QStringLiteral(",00"));
}
