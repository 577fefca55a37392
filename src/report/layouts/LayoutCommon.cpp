// The pieces the synthetic and the analytic layouts share: filter lines, logo, page footer.
#include "LayoutCommon_p.h"

#include "platform/format/NumberFormat.h"

namespace norva::report {

LinhasFiltro linhasFiltro(const FiltrosCabecalho &filtros, const format::FormatSettings &settings)
{
    // The three numeric codes (supplier, material, family) go through this one lambda, so they
    // share the separators passed in `settings`.
    const auto codigo = [&](double value) {
        return format::formatGeneral(value, settings);
    };
    const QString separador = QStringLiteral(" - ");
    LinhasFiltro linhas;
    linhas.fornecedor = codigo(filtros.fornecedor) + separador + filtros.nomeFornecedor;
    linhas.material = codigo(filtros.material) + separador + filtros.nomeMaterial;
    linhas.comprador = (filtros.comprador.isEmpty() ? QStringLiteral("0") : filtros.comprador)
            + separador + filtros.nomeComprador;
    linhas.familia = codigo(filtros.familia) + separador + filtros.nomeFamilia;
    // The company line has no code and no separator. An empty empresa prints an empty label.
    linhas.empresa = filtros.empresa;
    return linhas;
}

} // namespace norva::report

namespace norva::report::layouts {

using namespace norva::reporting;

// A hidden image leaves the marker down, so the fetch waits for a run where the image is visible.
// The marker is raised before `logotipo` is called, so a throw or an empty optional still uses up
// the one attempt.
void carregaLogotipo(ImageElement &image, bool &marcador,
                     const std::function<std::optional<QImage>()> &logotipo)
{
    if (!image.isVisible() || marcador)
        return;
    marcador = true;
    try {
        // An empty optional leaves the image untouched. An empty std::function throws
        // std::bad_function_call here, and the catch below swallows it like any other failure.
        if (std::optional<QImage> picture = logotipo())
            image.setImage(*picture);
    } catch (...) {
        // No logo stored, a database error, an unreadable picture: the report goes on without.
    }
}

// The returned reference lets callers adjust the element afterwards, as montaRodape does with
// setAutoSize.
TextElement &BandBuilder::text(double left, double top, double width, double height,
                               const QString &text, const FontSpec &font, Align align)
{
    return m_band.add<TextElement>(Box{ left, top, width, height }, text, font, align);
}

// The text is always left-aligned and auto-size is switched off. The name is what the before-print
// handlers pass to Report::find.
TextElement &BandBuilder::label(const QString &name, double left, double top, double width,
                                double height, const QString &text, const FontSpec &font)
{
    TextElement &element =
            m_band.add<TextElement>(Box{ left, top, width, height }, text, font, Align::Left);
    element.setAutoSize(false);
    element.setName(name);
    return element;
}

// `source` is handed to the element unchanged. The analytic totals pass their own pipelines here.
FieldElement &BandBuilder::field(double left, double top, double width, double height,
                                 const QString &column, const QString &format, const FontSpec &font,
                                 Align align, const DataSource *source)
{
    return m_band.add<FieldElement>(Box{ left, top, width, height }, column, format, font, align,
                                    source);
}

// Nothing is returned, so a rule cannot be found or changed once it is placed.
void BandBuilder::rule(double left, double y, double width)
{
    m_band.add<RuleElement>(left, y, width);
}

// Every check box has the same 4.0 x 4.5 box; only its position varies.
CheckBoxElement &BandBuilder::checkBox(const QString &name, double left, double top)
{
    CheckBoxElement &element = m_band.add<CheckBoxElement>(Box{ left, top, 4.0, 4.5 });
    element.setName(name);
    return element;
}

// Both layouts put their logo in this same fixed box at the band's top left; only the name
// differs.
ImageElement &BandBuilder::image(const QString &name)
{
    ImageElement &element = m_band.add<ImageElement>(Box{ 1.6, 1.3, 41.0, 16.1 });
    element.setName(name);
    return element;
}

// Both layouts ignore the returned element and later look the user caption up by `nomeUsuario`.
// Every x position except those in `g` is fixed.
TextElement &montaRodape(Band &footer, const RodapeGeometria &g, const QString &nomeUsuario)
{
    footer.setHeight(g.altura);
    BandBuilder b(footer);
    b.rule(0.0, 0.0, 197.6);
    b.text(0.0, 0.8, g.larguraMarca, 3.3, QStringLiteral("QUIRVANT Software"), F8())
            .setAutoSize(false);
    b.text(52.7, 0.8, 10.5, 3.3, QStringLiteral("Usuário:"), F8());
    // Set at every start; grows to fit, as a page footer's caption does.
    TextElement &usuario =
            b.text(g.usuarioLeft, 0.8, 17.3, 3.3, QStringLiteral("NomeUsuario"), F8());
    // Until the report's before-print sets it, the caption shows the placeholder "NomeUsuario".
    // With no `usuario` service it prints that text.
    usuario.setName(nomeUsuario);
    b.text(112.2, 0.8, 11.8, 3.3, QStringLiteral("Emissão:"), F8());
    // Added straight to the band because BandBuilder has no helper for the print date and time.
    footer.add<PrintDateTimeElement>(Box{ 124.6, 0.8, 22.0, 3.3 }, FormatoDataHora(), F8());
    b.text(g.paginaCaptionLeft, 0.8, 9.6, 3.3, QStringLiteral("Página:"), F8());
    footer.add<PageNumberElement>(Box{ g.paginaLeft, 0.8, 1.6, 3.2 }, F8());
    return usuario;
}

} // namespace norva::report::layouts
