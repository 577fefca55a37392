// TNumEdit: the one-line edit box for a number that the report parameter form uses for its code
// fields and the preview window for its page box. While it has the focus it shows the raw text
// as typed and lets through only the keys that can form a number with its count of decimals;
// without the focus it paints the value in the fixed or grouped form. It can refuse to give up
// the focus while its value lies outside [MinValue, MaxValue].
//
// The text is the only store of the value: Value parses the text on every read (ParseValue),
// so text pasted or set from outside is read the same way as text typed.
//
// A form may bind the control's exit either through OnExit / exited() below or through
// norva::ui::Form::setExitHandler: when the range check keeps the focus, neither runs.
#pragma once

#include "platform/format/Decimal.h"
#include "platform/format/FormatSettings.h"

#include <QLineEdit>

#include <functional>

namespace norva::controls {

class TNumEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(int Decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(double MaxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(double MinValue READ minValue WRITE setMinValue)
    Q_PROPERTY(bool ShowSeparator READ showSeparator WRITE setShowSeparator)
    Q_PROPERTY(double Value READ value WRITE setValue)

public:
    // A notification with the control as sender (OnEnter, OnExit, OnOutOfRange).
    using NotifyEvent = std::function<void(TNumEdit *sender)>;
    // Sees each character before the control filters it; it may replace the character, or
    // cancel it by setting it to a null QChar.
    using KeyPressEvent = std::function<void(TNumEdit *sender, QChar &key)>;

    // The largest count of decimals (the count is an unsigned 8-bit number).
    static constexpr int MaxDecimals = 255;

    // Empty text (which reads 0), 2 decimals, right alignment, thousands grouped in the
    // formatted display, no range, separators of the system locale.
    explicit TNumEdit(QWidget *parent = nullptr);
    ~TNumEdit() override;

    // The number the text holds: 0 when the text equals objectName() (the text a control
    // carries when only its name was ever put in it), else ParseValue() of the text.
    norva::format::Decimal decimalValue() const;
    // decimalValue() as a double; a value beyond the range of a double reads as the largest
    // double of its sign.
    double value() const;
    // Replaces the text by the fixed form of the value, selects it all when the control has
    // the focus and repaints. A value that is not finite is refused with std::invalid_argument.
    void setValue(double value);
    void setValue(const norva::format::Decimal &value);
    // What value() reads after setValue(value) on a control of `decimals` places with the
    // system's separators: the value as its fixed text holds it (12.7 reads 13 with no
    // decimals). A value that is not finite, or a count setDecimals refuses, is refused with
    // std::invalid_argument. For callers that take a number where a user would type it.
    static double valueAfterSetValue(double value, int decimals);

    // Places after the decimal separator, 0 to MaxDecimals; others are refused with
    // std::invalid_argument. Setting it rewrites the text as the fixed form of the current
    // value with the new count, selects it all when focused and repaints. Default 2.
    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);

    // Horizontal placement of the text, both while typing and in the formatted display: left,
    // right or centre (only the horizontal part is kept). Selects all when focused. Default
    // right.
    void setAlignment(Qt::Alignment alignment);

    // The range checked when the focus leaves; both bounds inclusive and both applied. Both 0
    // (the default) means no range.
    double minValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }
    // True when there is no range or MinValue <= Value <= MaxValue.
    bool isInRange() const;

    // Group thousands in the formatted display. Default true.
    bool showSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);

    // The decimal and thousands separators of the typed text and of both forms. Those of the
    // system locale unless set. Setting them repaints; the text is not rewritten.
    const norva::format::FormatSettings &formatSettings() const { return m_settings; }
    void setFormatSettings(const norva::format::FormatSettings &settings);

    // What the control paints while it does not have the focus: the grouped form of Value
    // when ShowSeparator is set, else the fixed form.
    QString formattedText() const;
    // The fixed form of value with this control's decimals and separators.
    QString fixedText(const norva::format::Decimal &value) const;

    // The digits of text as a number: "0" followed by every digit and the first decimal
    // separator, in order, everything else skipped; negative when the text begins with a
    // minus sign and a non-zero digit follows somewhere. Never minus zero.
    static norva::format::Decimal ParseValue(const QString &text, QChar decimalSeparator);

    // Events. Each runs through the platform's dispatch (a failure goes to the application's
    // exception handler and never crosses Qt's loop). The matching signals are emitted right
    // after them; connect to those with norva::ui::connectGuarded.
    //   OnEnter: the focus arrived; the text has been rewritten, and is selected after it.
    //   OnExit: the focus left with the value in range.
    //   OnOutOfRange: the focus would have left with the value out of range; it is back on
    //     the control and the text is selected. Without a handler (neither this nor a
    //     connection to outOfRange()) the control beeps.
    //   OnKeyPress: a character typed, before the control filters it. A handler that fails
    //     drops the character.
    void setOnEnter(NotifyEvent handler) { m_onEnter = std::move(handler); }
    void setOnExit(NotifyEvent handler) { m_onExit = std::move(handler); }
    void setOnOutOfRange(NotifyEvent handler) { m_onOutOfRange = std::move(handler); }
    void setOnKeyPress(KeyPressEvent handler) { m_onKeyPress = std::move(handler); }
    const NotifyEvent &onEnter() const { return m_onEnter; }
    const NotifyEvent &onExit() const { return m_onExit; }
    const NotifyEvent &onOutOfRange() const { return m_onOutOfRange; }
    const KeyPressEvent &onKeyPress() const { return m_onKeyPress; }

    // True from a focus entry to the next focus exit that the range lets through: the control
    // then shows its raw text. A change of active window does not end it.
    bool isEntered() const { return m_entered; }

signals:
    void entered();
    void exited();
    void outOfRange();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // One character of input through the filter, in the documented order.
    void keyPress(QChar key);
    // The native box's share: the character goes in at the caret, or is an edit command.
    void deliver(QChar key);
    // Whether text would still fit the box's width: the box does not scroll sideways, so
    // typing stops when the text fills it.
    bool fitsWidth(const QString &text) const;
    // Width in pixels of text laid out in the control's font, as QLineEdit measures it.
    int textWidth(const QString &text) const;
    void refuse();
    // The clipboard's share of the edit, through the platform's Dialogs service.
    void copyToClipboard();
    void cutToClipboard();
    void pasteFromClipboard();
    // Caret and selection as the filter sees them: the caret is the start of any selection.
    int caret() const;
    bool wholeTextSelected() const;
    bool negative() const;
    void repaintSelectingIfFocused();
    void raise(const NotifyEvent &handler);

    norva::format::FormatSettings m_settings;
    double m_minValue = 0.0;
    double m_maxValue = 0.0;
    NotifyEvent m_onEnter;
    NotifyEvent m_onExit;
    NotifyEvent m_onOutOfRange;
    KeyPressEvent m_onKeyPress;
    int m_decimals = 2;
    bool m_showSeparator = true;
    bool m_entered = false;
    // The focus came with a mouse press that is still to be delivered.
    bool m_selectAfterClick = false;
};

} // namespace norva::controls
