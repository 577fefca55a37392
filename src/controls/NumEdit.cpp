// TNumEdit: reading the value from the text, the key filter, focus entry and exit with the
// range check, the select-all of the first click, the formatted painting and the clipboard.
#include "controls/NumEdit.h"

#include "platform/format/NumberFormat.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace norva::controls {

using norva::format::Decimal;
using norva::format::FormatSettings;

namespace {

// Control characters of character input.
constexpr char16_t kCopyKey = 0x03; // Ctrl+C
constexpr char16_t kBackspaceKey = 0x08; // Backspace
constexpr char16_t kPasteKey = 0x16; // Ctrl+V
constexpr char16_t kCutKey = 0x18; // Ctrl+X
constexpr char16_t kDeleteChar = 0x7f; // Ctrl+Backspace

// Both forms carry at most this many significant digits.
constexpr int kMaxSignificant = 18;
// Pixels QLineEdit leaves between its contents rectangle and the text on either side.
constexpr int kHorizontalMargin = 2;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The characters a key press types. Printable text, Backspace, and Ctrl with a letter (a
// control character: Ctrl+C is 3, Ctrl+V 22) are characters; navigation and deletion keys,
// Enter, Escape, Tab and Alt combinations are not: they edit the text as usual or belong to
// the window, and never reach the filter.
QString typedCharacters(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (key == Qt::Key_Backspace)
        return QString(QChar(modifiers & Qt::ControlModifier ? kDeleteChar : kBackspaceKey));
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        return {};
    if (modifiers & Qt::ControlModifier) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QString(QChar(char16_t(key - Qt::Key_A + 1)));
        return {};
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return {};
    default:
        break;
    }
    QString typed;
    for (const QChar c : event->text())
        if (c.isPrint())
            typed += c;
    return typed;
}

// The fixed or grouped form of value. The format layer's forms print a value of more than 18
// integer digits in the general, scientific form, which this control would read back as other
// digits; such a value is printed whole instead: its first 18 significant digits, then zeros,
// so that its text reads back as the same value.
QString numberText(const Decimal &value, int decimals, bool grouped, const FormatSettings &settings)
{
    const Decimal r = value.rounded(decimals, kMaxSignificant);
    if (r.integerDigits() <= kMaxSignificant)
        return grouped ? norva::format::formatGrouped(value, decimals, settings)
                       : norva::format::formatFixed(value, decimals, settings);
    // More than 18 integer digits with at most 18 significant ones: a whole number.
    const std::string digits = r.absolute().toString();
    QString out;
    if (r.isNegative())
        out += QLatin1Char('-');
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (grouped && k > 0 && (digits.size() - k) % 3 == 0)
            out += settings.thousandsSeparator;
        out += QLatin1Char(digits[k]);
    }
    if (decimals > 0) {
        out += settings.decimalSeparator;
        out += QString(decimals, QLatin1Char('0'));
    }
    return out;
}

Decimal decimalOf(double value)
{
    if (!std::isfinite(value))
        throw std::invalid_argument("TNumEdit: o valor não é um número finito");
    return Decimal::fromDouble(value);
}

// The decimal as a double, converted from its plain text, which never depends on the C locale
// (the application's locale may well use a decimal comma). Beyond a double's range: too large
// reads as the largest double of its sign, too small (a pasted run of zeros after the
// separator) as 0.
double doubleOf(const Decimal &d)
{
    if (d.isZero())
        return 0.0;
    const std::string digits = d.toString();
    double v = 0.0;
    const std::from_chars_result read =
            std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (read.ec == std::errc::result_out_of_range) {
        if (d.exponent() <= 0)
            return 0.0;
        return d.isNegative() ? -std::numeric_limits<double>::max()
                              : std::numeric_limits<double>::max();
    }
    return v;
}

void checkDecimals(int decimals)
{
    if (decimals < 0 || decimals > TNumEdit::MaxDecimals)
        throw std::invalid_argument("TNumEdit: número de casas decimais fora de 0 a 255");
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent), m_settings(FormatSettings::system())
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

TNumEdit::~TNumEdit() = default;

Decimal TNumEdit::ParseValue(const QString &text, QChar decimalSeparator)
{
    std::string digits = "0";
    bool separator = false;
    for (const QChar c : text) {
        if (isDigit(c)) {
            digits += char(c.unicode());
        } else if (c == decimalSeparator && !separator) {
            digits += '.';
            separator = true;
        }
    }
    Decimal value;
    Decimal::parse(digits, value); // always a plain decimal text: "0" and digits, one point
    if (digits != "0" && text.startsWith(QLatin1Char('-')))
        value = value.negated(); // zero stays zero, never minus zero
    return value;
}

Decimal TNumEdit::decimalValue() const
{
    const QString current = text();
    if (current == objectName())
        return Decimal();
    return ParseValue(current, m_settings.decimalSeparator);
}

double TNumEdit::value() const
{
    return doubleOf(decimalValue());
}

void TNumEdit::setValue(double value)
{
    setValue(decimalOf(value));
}

double TNumEdit::valueAfterSetValue(double value, int decimals)
{
    checkDecimals(decimals);
    const FormatSettings settings = FormatSettings::system();
    return doubleOf(ParseValue(numberText(decimalOf(value), decimals, false, settings),
                               settings.decimalSeparator));
}

void TNumEdit::setValue(const Decimal &value)
{
    setText(fixedText(value));
    repaintSelectingIfFocused();
}

void TNumEdit::setDecimals(int decimals)
{
    checkDecimals(decimals);
    const Decimal current = decimalValue();
    m_decimals = decimals;
    setText(fixedText(current));
    repaintSelectingIfFocused();
}

void TNumEdit::setAlignment(Qt::Alignment alignment)
{
    QLineEdit::setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    repaintSelectingIfFocused();
}

bool TNumEdit::isInRange() const
{
    if (m_minValue == 0.0 && m_maxValue == 0.0)
        return true;
    const double v = value();
    return m_minValue <= v && v <= m_maxValue;
}

void TNumEdit::setShowSeparator(bool show)
{
    if (show == m_showSeparator)
        return;
    m_showSeparator = show;
    update();
}

void TNumEdit::setFormatSettings(const FormatSettings &settings)
{
    m_settings = settings;
    update();
}

QString TNumEdit::formattedText() const
{
    return numberText(decimalValue(), m_decimals, m_showSeparator, m_settings);
}

QString TNumEdit::fixedText(const Decimal &value) const
{
    return numberText(value, m_decimals, false, m_settings);
}

void TNumEdit::repaintSelectingIfFocused()
{
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::raise(const NotifyEvent &handler)
{
    if (!handler)
        return;
    const NotifyEvent copy = handler; // the handler may replace itself while it runs
    norva::ui::dispatch([&] { copy(this); });
}

int TNumEdit::caret() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

bool TNumEdit::wholeTextSelected() const
{
    return selectedText().size() == text().size();
}

bool TNumEdit::negative() const
{
    return decimalValue().isNegative();
}

void TNumEdit::refuse()
{
    norva::ui::Dialogs::instance().beep();
}

// ---- character input

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = typedCharacters(event);
    if (!typed.isEmpty()) {
        event->accept();
        QPointer<TNumEdit> self(this);
        for (const QChar c : typed) {
            if (!self)
                return;
            keyPress(c);
        }
        return;
    }
    // The clipboard keys that type no character (Shift+Insert, Ctrl+Insert, Shift+Delete)
    // still go through the platform's clipboard.
    if (event->matches(QKeySequence::Paste)) {
        pasteFromClipboard();
    } else if (event->matches(QKeySequence::Copy)) {
        copyToClipboard();
    } else if (event->matches(QKeySequence::Cut)) {
        cutToClipboard();
    } else {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TNumEdit::keyPress(QChar key)
{
    if (m_onKeyPress) {
        QPointer<TNumEdit> self(this);
        const KeyPressEvent handler = m_onKeyPress;
        if (!norva::ui::dispatch([&] { handler(this, key); }) || !self)
            return;
    }
    if (key.isNull())
        return;
    if (isReadOnly()) {
        // Nothing may change the text; copying is all a key can still do.
        if (key == QChar(kCopyKey))
            copyToClipboard();
        return;
    }

    const QChar separator = m_settings.decimalSeparator;
    if (key == QLatin1Char('.') || key == QLatin1Char(','))
        key = separator;
    const bool acceptable = key == QChar(kBackspaceKey) || key == QChar(kCopyKey)
            || key == QChar(kPasteKey) || key == QChar(kCutKey) || key == QLatin1Char(',')
            || key == QLatin1Char('-') || key == QLatin1Char('.') || key == separator
            || isDigit(key);
    if (!acceptable) {
        refuse();
        return;
    }
    // Nothing may be typed in front of the minus sign.
    if (negative() && cursorPosition() == 0 && !hasSelectedText() && key != QLatin1Char('-')) {
        refuse();
        return;
    }
    if (key == separator && m_decimals == 0) {
        refuse();
        return;
    }

    // The minus key toggles the sign wherever the caret is, keeping the caret beside the same
    // digit; with the whole text selected it replaces the text like any other character.
    if (key == QLatin1Char('-') && !wholeTextSelected()) {
        const QString before = text();
        const int at = caret();
        const Decimal current = decimalValue();
        QString after = before;
        if (current.isNegative())
            after.remove(0, 1);
        else if (!current.isZero())
            after.prepend(QLatin1Char('-'));
        if (after != before)
            setText(after);
        setCursorPosition(at == 0 ? 0 : std::max(0, at + int(after.size() - before.size())));
        return;
    }

    if (key == separator && !wholeTextSelected()) {
        const QString current = text();
        const int existing = current.indexOf(separator);
        if (existing >= 0) {
            // A second separator only moves the caret behind the first one.
            setCursorPosition(existing + 1);
            return;
        }
        const int at = caret();
        if (at + m_decimals < current.size()) {
            // The digits after the caret become decimals: those beyond the allowed count go.
            setText(current.left(at + m_decimals));
            setCursorPosition(at);
        }
    }

    // Inside a full decimal part, a digit takes the place of the last one, and at its end no
    // further key but Backspace is taken.
    const QString current = text();
    const int separatorEnd = current.indexOf(separator) + 1; // 1-based position, 0 when none
    const int at = cursorPosition();
    if (separatorEnd > 0 && !hasSelectedText() && at >= separatorEnd
        && current.size() - separatorEnd >= m_decimals) {
        if (at < current.size()) {
            if (isDigit(key)) {
                setText(current.left(current.size() - 1));
                setCursorPosition(at);
            }
        } else if (key != QChar(kBackspaceKey)) {
            refuse();
            return;
        }
    }

    deliver(key);
}

void TNumEdit::deliver(QChar key)
{
    switch (key.unicode()) {
    case kBackspaceKey:
        backspace();
        return;
    case kCopyKey:
        copyToClipboard();
        return;
    case kCutKey:
        cutToClipboard();
        return;
    case kPasteKey:
        pasteFromClipboard();
        return;
    default:
        break;
    }
    QString result = text();
    if (hasSelectedText())
        result.replace(selectionStart(), selectedText().size(), key);
    else
        result.insert(cursorPosition(), key);
    if (fitsWidth(result))
        insert(QString(key));
}

int TNumEdit::textWidth(const QString &text) const
{
    // QLineEdit measures its text as a laid-out line, whose width is fractional.
    return qRound(QFontMetricsF(font()).horizontalAdvance(text));
}

bool TNumEdit::fitsWidth(const QString &candidate) const
{
    // The same test by which QLineEdit decides that its text fits without scrolling.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
                                   .marginsRemoved(textMargins());
    return textWidth(candidate) + 1 <= contents.width() - 2 * kHorizontalMargin;
}

// ---- clipboard

void TNumEdit::copyToClipboard()
{
    if (hasSelectedText() && echoMode() == QLineEdit::Normal)
        norva::ui::Dialogs::instance().setClipboardText(selectedText());
}

void TNumEdit::cutToClipboard()
{
    if (isReadOnly() || !hasSelectedText() || echoMode() != QLineEdit::Normal)
        return;
    copyToClipboard();
    del();
}

void TNumEdit::pasteFromClipboard()
{
    if (isReadOnly())
        return;
    // Pasted text is not filtered: Value reads only its digits, its first decimal separator
    // and a leading minus sign.
    const QString pasted = norva::ui::Dialogs::instance().clipboardText();
    if (!pasted.isEmpty() || hasSelectedText())
        insert(pasted);
}

void TNumEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's clipboard items use the platform's clipboard, as the keys do. They are known
    // by their label, which QLineEdit writes with its own (possibly translated) text, followed
    // by a tab and the shortcut when shortcuts are shown in menus.
    const struct
    {
        QString label;
        void (TNumEdit::*edit)();
    } clipboardItems[] = { { QLineEdit::tr("Cu&t"), &TNumEdit::cutToClipboard },
                           { QLineEdit::tr("&Copy"), &TNumEdit::copyToClipboard },
                           { QLineEdit::tr("&Paste"), &TNumEdit::pasteFromClipboard } };
    for (QAction *action : menu->actions()) {
        const QString label = action->text().section(QLatin1Char('\t'), 0, 0);
        for (const auto &item : clipboardItems) {
            if (label != item.label)
                continue;
            disconnect(action, &QAction::triggered, this, nullptr);
            connect(action, &QAction::triggered, this,
                    [this, edit = item.edit] { (this->*edit)(); });
            if (item.edit == &TNumEdit::pasteFromClipboard)
                action->setEnabled(!isReadOnly()
                                   && !norva::ui::Dialogs::instance().clipboardText().isEmpty());
        }
    }
    menu->popup(event->globalPos());
}

// ---- focus and mouse

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Coming back after a change of active window, or after the range check took the focus
    // back, is no entry.
    if (m_entered)
        return;
    m_entered = true;
    QPointer<TNumEdit> self(this);
    // The rewrite drops thousands separators and anything else that is not part of the
    // number, and completes the decimals.
    setText(fixedText(decimalValue()));
    raise(m_onEnter);
    if (!self)
        return;
    emit entered();
    if (!self)
        return;
    selectAll();
    m_selectAfterClick = event->reason() == Qt::MouseFocusReason;
    update();
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    const bool firstClick = m_selectAfterClick && event->button() == Qt::LeftButton;
    m_selectAfterClick = false;
    if (firstClick) {
        // A press inside a selection would start a drag and end in a bare caret on release.
        deselect();
    }
    QLineEdit::mousePressEvent(event);
    if (firstClick)
        selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    m_selectAfterClick = false;
    const Qt::FocusReason reason = event->reason();
    // Another window becoming active, or a pop-up menu opening, is no exit.
    if (!m_entered || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;

    // A control that is being disabled or hidden cannot keep the focus: it leaves whatever
    // its value.
    if (!isInRange() && isEnabled() && isVisible()) {
        // The focus comes back before the handler runs, so that a message box shown by it
        // returns the focus here when it closes. The text stays as typed.
        QPointer<TNumEdit> self(this);
        selectAll();
        setFocus(Qt::OtherFocusReason);
        if (!self)
            return;
        const bool connected = isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::outOfRange));
        if (!m_onOutOfRange && !connected)
            refuse();
        raise(m_onOutOfRange);
        if (self)
            emit outOfRange();
        return;
    }

    m_entered = false;
    update();
    QPointer<TNumEdit> self(this);
    raise(m_onExit);
    if (self)
        emit exited();
}

// ---- painting

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (m_entered) {
        QLineEdit::paintEvent(event);
        return;
    }
    // The formatted value, placed as QLineEdit places a text that fits its box, so that the
    // display and the raw text line up: same frame, margins, alignment and baseline.
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                                   .marginsRemoved(textMargins());
    painter.setClipRect(contents);

    const QString shown = formattedText();
    const QFontMetrics metrics = fontMetrics();
    const QRect line(contents.x() + kHorizontalMargin,
                     contents.y() + (contents.height() - metrics.height() + 1) / 2,
                     contents.width() - 2 * kHorizontalMargin, metrics.height());
    const int used = textWidth(shown) + 1;
    int shift = 0; // how far the text starts left of the line's left edge
    const Qt::Alignment horizontal =
            QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    if (used <= line.width()) {
        if (horizontal & Qt::AlignRight)
            shift = used - line.width() + 1;
        else if (horizontal & Qt::AlignHCenter)
            shift = (used - line.width()) / 2;
    } else if (horizontal & Qt::AlignRight) {
        // Too wide for the box: its end stays in view, as for right-aligned typing.
        shift = used - line.width();
    }
    painter.setFont(font());
    // The palette's current group is the disabled one while the control is disabled: grey text.
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QPoint(line.x() - shift, line.y() + metrics.ascent()), shown);
}

} // namespace norva::controls
