// Pages as display lists: what a generated page holds, never as pixels.
//
// A page keeps its items (text runs, lines, rectangles, images) encoded compactly in one byte
// buffer (coordinates as whole micrometres in variable-length integers, texts as UTF-8), so a
// page of a few hundred text runs takes a few kilobytes. Fonts and images are kept once per
// document in PageResources and named by index: an image shown on every page is one QImage.
// Every coordinate of an item is in millimetres from the top-left corner of the paper.
#pragma once

#include "Geometry.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace norva::reporting {

// One line of text drawn in one font. (x, baseline) is the left end of its baseline. A clipped
// run is cut at clipLeft and clipRight: the parts outside are not drawn.
struct TextRun
{
    double x = 0.0;
    double baseline = 0.0;
    int font = 0;
    QString text;
    bool clipped = false;
    double clipLeft = 0.0;
    double clipRight = 0.0;
    bool operator==(const TextRun &) const = default;
};

// A straight line; width is the pen's thickness in millimetres.
struct LineItem
{
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double width = 0.0;
    bool operator==(const LineItem &) const = default;
};

// A black rectangle, outlined with a pen of penWidth millimetres or filled.
struct RectItem
{
    Box box;
    double penWidth = 0.0;
    bool filled = false;
    bool operator==(const RectItem &) const = default;
};

// An image stretched to fill its box exactly.
struct ImageItem
{
    Box box;
    int image = 0;
    bool operator==(const ImageItem &) const = default;
};

using DisplayItem = std::variant<TextRun, LineItem, RectItem, ImageItem>;

// Fonts, images and paper size shared by all pages of one document. Indices only grow, so a
// page made earlier stays valid while later pages add to the tables.
class PageResources
{
public:
    PageResources(double paperWidth, double paperHeight)
        : m_paperWidth(paperWidth), m_paperHeight(paperHeight)
    { }

    double paperWidth() const { return m_paperWidth; } // mm
    double paperHeight() const { return m_paperHeight; } // mm
    const std::vector<FontSpec> &fonts() const { return m_fonts; }
    const std::vector<QImage> &images() const { return m_images; }
    const FontSpec &font(int index) const { return m_fonts.at(static_cast<std::size_t>(index)); }
    const QImage &image(int index) const { return m_images.at(static_cast<std::size_t>(index)); }

    // Index of the font or image, added when not yet known (images are known by cacheKey).
    int fontIndex(const FontSpec &font);
    int imageIndex(const QImage &image);

private:
    double m_paperWidth;
    double m_paperHeight;
    std::vector<FontSpec> m_fonts;
    std::vector<QImage> m_images;
};

// Where a part of the report starts on a page: its title and the top of its first band, in
// mm from the paper's top edge.
struct OutlineEntry
{
    QString title;
    double top = 0.0;
    bool operator==(const OutlineEntry &) const = default;
};

class Page
{
public:
    Page(int number, std::shared_ptr<const PageResources> resources,
         std::vector<std::uint8_t> bytes);

    // 1-based page number.
    int number() const { return m_number; }
    double width() const { return m_resources->paperWidth(); }
    double height() const { return m_resources->paperHeight(); }
    const PageResources &resources() const { return *m_resources; }
    bool isBlank() const { return m_bytes.empty(); }

    // Items in drawing order.
    std::vector<DisplayItem> items() const;
    void forEach(const std::function<void(const DisplayItem &)> &visit) const;
    // Memory the page takes: the object and its encoded items.
    std::size_t byteSize() const
    {
        return sizeof(Page) + m_bytes.capacity() + m_outline.capacity() * sizeof(OutlineEntry);
    }

    // The outline entries that start on this page, top to bottom.
    const std::vector<OutlineEntry> &outline() const { return m_outline; }
    void setOutline(std::vector<OutlineEntry> outline) { m_outline = std::move(outline); }

private:
    std::vector<OutlineEntry> m_outline;
    int m_number;
    std::shared_ptr<const PageResources> m_resources;
    std::vector<std::uint8_t> m_bytes;
};

// Collects the items of one page and encodes them.
class PageBuilder
{
public:
    void add(const DisplayItem &item);
    bool isEmpty() const { return m_bytes.empty(); }
    // Hands the encoded items to a new Page and starts empty again.
    Page finish(int number, std::shared_ptr<const PageResources> resources);

private:
    std::vector<std::uint8_t> m_bytes;
    std::int64_t m_lastY = 0; // vertical coordinates are stored relative to the previous one
};

} // namespace norva::reporting
