// The elements a band holds: texts, fields, running sums, print date-time, page number, rules,
// images, check boxes and word-wrapped fields.
//
// Geometry is in millimetres: an element's box is measured from the left margin and from the
// top of its band. Every text element prints on a single line, its top at the top of its box,
// except the word-wrapped field, which prints as many lines as its text needs and stretches
// its band. Before-print handlers may change any property; the change shows from the next
// band printed on.
#pragma once

#include "DataSource.h"
#include "Geometry.h"

#include <QImage>
#include <QString>

namespace norva::reporting {

class Group;
class LayoutContext;
class BandLayout;

class Element
{
public:
    explicit Element(const Box &box) : m_box(box) { }
    virtual ~Element();
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;

    const Box &box() const { return m_box; }
    void setBox(const Box &box) { m_box = box; }
    // A name by which handlers find the element (Report::find).
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // An invisible element prints nothing. Default: visible.
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // Engine internals: appends the element's items to a band being laid out.
    virtual void layout(LayoutContext &context, BandLayout &out) const = 0;

private:
    Box m_box;
    QString m_name;
    bool m_visible = true;
};

// Common part of the elements that print a text in a font with an alignment. Whether a text
// wider than the box grows (keeping its alignment: a left-aligned text grows to the right, a
// right-aligned one to the left, a centred one both ways) or is cut at the edges of its box
// depends on the kind; a cut text loses the characters that fall wholly outside and is
// clipped at the box edge.
class TextualElement : public Element
{
public:
    TextualElement(const Box &box, const FontSpec &font, Align alignment)
        : Element(box), m_font(font), m_alignment(alignment)
    { }
    const FontSpec &font() const { return m_font; }
    void setFont(const FontSpec &font) { m_font = font; }
    Align alignment() const { return m_alignment; }
    void setAlignment(Align alignment) { m_alignment = alignment; }

    void layout(LayoutContext &context, BandLayout &out) const override;

protected:
    virtual QString displayText(LayoutContext &context) const = 0;
    virtual bool grows() const = 0;

private:
    FontSpec m_font;
    Align m_alignment;
};

// A caption, fixed or set by a handler. It grows to fit by default; setAutoSize(false) keeps its
// box and cuts it at the box edges, as the captions that a program writes into a page header do.
class TextElement : public TextualElement
{
public:
    TextElement(const Box &box, const QString &text, const FontSpec &font = {},
                Align alignment = Align::Left)
        : TextualElement(box, font, alignment), m_text(text)
    { }
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize) { m_autoSize = autoSize; }

protected:
    QString displayText(LayoutContext &) const override { return m_text; }
    bool grows() const override { return m_autoSize; }

private:
    QString m_text;
    bool m_autoSize = true;
};

// The value of a column of the current row, through a display format (see ValueText.h). The
// column belongs to the report's data unless another source is given (a second result, printed
// from its current row; empty when it has no row). A field keeps its box and is cut.
class FieldElement : public TextualElement
{
public:
    FieldElement(const Box &box, const QString &column, const QString &displayFormat = {},
                 const FontSpec &font = {}, Align alignment = Align::Left,
                 const DataSource *source = nullptr)
        : TextualElement(box, font, alignment),
          m_column(column),
          m_format(displayFormat),
          m_source(source)
    { }
    const QString &column() const { return m_column; }
    const QString &displayFormat() const { return m_format; }
    void setDisplayFormat(const QString &format) { m_format = format; }
    const DataSource *source() const { return m_source; }

protected:
    QString displayText(LayoutContext &context) const override;
    bool grows() const override { return false; }

private:
    QString m_column;
    QString m_format;
    const DataSource *m_source;
};

// The sum of a numeric column of the report's data over the detail rows printed since its reset
// point: the start of `resetGroup` (which also restarts whenever an outer group starts), or
// the start of the report when it is null. Summed exactly in decimal. Keeps its box and is cut.
class RunningSumElement : public TextualElement
{
public:
    RunningSumElement(const Box &box, const QString &column, const Group *resetGroup,
                      const QString &displayFormat = {}, const FontSpec &font = {},
                      Align alignment = Align::Right)
        : TextualElement(box, font, alignment),
          m_column(column),
          m_resetGroup(resetGroup),
          m_format(displayFormat)
    { }
    const QString &column() const { return m_column; }
    const Group *resetGroup() const { return m_resetGroup; }
    const QString &displayFormat() const { return m_format; }

protected:
    QString displayText(LayoutContext &context) const override;
    bool grows() const override { return false; }

private:
    QString m_column;
    const Group *m_resetGroup;
    QString m_format;
};

// The date and time at which the page is generated, through a date format ("dd/mm/yyyy hh:nn").
// Grows to fit.
class PrintDateTimeElement : public TextualElement
{
public:
    PrintDateTimeElement(const Box &box, const QString &format, const FontSpec &font = {},
                         Align alignment = Align::Left)
        : TextualElement(box, font, alignment), m_format(format)
    { }
    const QString &format() const { return m_format; }

protected:
    QString displayText(LayoutContext &context) const override;
    bool grows() const override { return true; }

private:
    QString m_format;
};

// The number of the current page. Grows to fit, so a narrow box still shows "123".
class PageNumberElement : public TextualElement
{
public:
    PageNumberElement(const Box &box, const FontSpec &font = {}, Align alignment = Align::Left)
        : TextualElement(box, font, alignment)
    { }

protected:
    QString displayText(LayoutContext &context) const override;
    bool grows() const override { return true; }
};

// A horizontal line 0.75 point thick along the top or the bottom edge of its box, as wide as
// the box. Rule(left, y, width) draws it at height y of the band.
class RuleElement : public Element
{
public:
    enum class Edge { Top, Bottom };
    static constexpr double Thickness = 0.75; // points

    explicit RuleElement(const Box &box, Edge edge = Edge::Top) : Element(box), m_edge(edge) { }
    RuleElement(double left, double y, double width)
        : Element(Box{ left, y, width, 0.0 }), m_edge(Edge::Top)
    { }
    Edge edge() const { return m_edge; }

    void layout(LayoutContext &context, BandLayout &out) const override;

private:
    Edge m_edge;
};

// A picture stretched to fill its box exactly, without keeping its aspect ratio. A null image
// prints nothing.
class ImageElement : public Element
{
public:
    explicit ImageElement(const Box &box, const QImage &image = {}) : Element(box), m_image(image)
    { }
    const QImage &image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }

    void layout(LayoutContext &context, BandLayout &out) const override;

private:
    QImage m_image;
};

// A small black square, ticked or empty, at the left of its box and centred in its height; its
// side is three quarters of the box's smaller dimension.
class CheckBoxElement : public Element
{
public:
    explicit CheckBoxElement(const Box &box, bool checked = false)
        : Element(box), m_checked(checked)
    { }
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }

    void layout(LayoutContext &context, BandLayout &out) const override;

private:
    bool m_checked;
};

// A column's text word-wrapped to the width of the box, as many lines as it needs from the top
// of the box; when they are taller than the box, the band stretches by the difference. Lines
// are aligned in the box and never cut sideways (a word wider than the box breaks anywhere).
class WrappedFieldElement : public Element
{
public:
    WrappedFieldElement(const Box &box, const QString &column, const FontSpec &font = {},
                        Align alignment = Align::Left, const DataSource *source = nullptr)
        : Element(box), m_column(column), m_font(font), m_alignment(alignment), m_source(source)
    { }
    const QString &column() const { return m_column; }
    const FontSpec &font() const { return m_font; }

    void layout(LayoutContext &context, BandLayout &out) const override;

private:
    QString m_column;
    FontSpec m_font;
    Align m_alignment;
    const DataSource *m_source;
};

} // namespace norva::reporting
