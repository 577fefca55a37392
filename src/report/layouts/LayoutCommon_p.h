// What the two report layouts share: their fonts and display formats, the filter lines of the
// page header, the logo fetched once, and a helper that places named elements in a band.
#pragma once

#include "RelatorioLayouts.h"

#include "platform/reporting/Element.h"

namespace norva::report::layouts {

// Fonts and display formats of the two layouts. Functions rather than globals: the module may
// build a layout from code that runs while the library loads, before namespace-scope objects of
// static libraries are initialised.
inline reporting::FontSpec F8()
{
    return reporting::FontSpec::regular(8);
}
inline reporting::FontSpec F8Bold()
{
    return reporting::FontSpec::bolded(8);
}
inline reporting::FontSpec F8Italic()
{
    return reporting::FontSpec::italicised(8);
}
inline reporting::FontSpec F10Bold()
{
    return reporting::FontSpec::bolded(10);
}
inline reporting::FontSpec F14Bold()
{
    return reporting::FontSpec::bolded(14);
}

inline QString FormatoData()
{
    return QStringLiteral("dd/mm/yyyy");
}
inline QString FormatoDataHora()
{
    return QStringLiteral("dd/mm/yyyy hh:nn");
}
inline QString FormatoValor()
{
    return QStringLiteral("#,0.00;-#,0.00");
}
inline QString FormatoUnitario()
{
    return QStringLiteral("#,0.000000;(#,0.000000)");
}

// The filter lines (RelatorioLayouts.h), under the names the layouts use.
using norva::report::LinhasFiltro;
using norva::report::linhasFiltro;

// Fetches the logo into `image` when the marker is still down, then raises the marker for
// good: the picture is fetched once per layout object. Whatever fetching or assigning it
// throws is swallowed (the report prints without a logo).
void carregaLogotipo(reporting::ImageElement &image, bool &marcador,
                     const std::function<std::optional<QImage>()> &logotipo);

// Adds elements to one band in the layout tables' terms (left, top, width, height in mm).
class BandBuilder
{
public:
    explicit BandBuilder(reporting::Band &band) : m_band(band) { }

    // A fixed caption, grown to fit.
    reporting::TextElement &text(double left, double top, double width, double height,
                                 const QString &text, const reporting::FontSpec &font,
                                 reporting::Align align = reporting::Align::Left);
    // A caption the program sets: the box keeps its width and cuts the text.
    reporting::TextElement &label(const QString &name, double left, double top, double width,
                                  double height, const QString &text,
                                  const reporting::FontSpec &font);
    reporting::FieldElement &field(double left, double top, double width, double height,
                                   const QString &column, const QString &format,
                                   const reporting::FontSpec &font,
                                   reporting::Align align = reporting::Align::Left,
                                   const reporting::DataSource *source = nullptr);
    // A rule drawn at height `y` of the band.
    void rule(double left, double y, double width);
    reporting::CheckBoxElement &checkBox(const QString &name, double left, double top);
    reporting::ImageElement &image(const QString &name);

private:
    reporting::Band &m_band;
};

// The page footer of both layouts; only the user name's left edge and the page number's
// place differ between them.
struct RodapeGeometria
{
    double altura;
    double larguraMarca; // width of the fixed "QUIRVANT Software" box
    double usuarioLeft;
    double paginaCaptionLeft;
    double paginaLeft;
};
reporting::TextElement &montaRodape(reporting::Band &footer, const RodapeGeometria &g,
                                    const QString &nomeUsuario);

} // namespace norva::report::layouts
