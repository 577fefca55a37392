// Encoding and decoding of page display lists.
//
// Format of one item: an operation byte (kind in the low nibble, flags above), then its
// numbers as LEB128 variable-length integers; signed ones zig-zag encoded. Lengths are whole
// micrometres. The vertical position of each item is stored as the difference from the
// previous item's, which is 0 for most items of a printed line and so takes one byte.
#include "DisplayList.h"

#include "ReportError.h"

#include <cmath>

namespace norva::reporting {

namespace {

// Encodes each page's display items into one byte buffer and decodes them back in the same order.
// PageBuilder::add writes an operation byte, then the item's fields, and keeps the last vertical
// position so that each y is written as a difference. Page::forEach replays the bytes with a
// Reader and rebuilds the same running y from zero, so the field order in add and in forEach must
// match exactly.
enum Op : std::uint8_t { OpText = 1, OpLine = 2, OpRect = 3, OpImage = 4 };
constexpr std::uint8_t KindMask = 0x0f;
constexpr std::uint8_t FlagClipped = 0x10; // text: clip bounds follow
// Shares its bit with FlagClipped; there is no clash because the decoder reads each flag only for
// its own kind.
constexpr std::uint8_t FlagFilled = 0x10; // rectangle: filled, not outlined

// Rounds to the nearest micrometre, so 12.3456 mm becomes 12346 and a decoded value can be off by
// half a micrometre.
std::int64_t toMicrometres(double mm)
{
    return std::llround(mm * 1000.0);
}
double toMm(std::int64_t um)
{
    return static_cast<double>(um) / 1000.0;
}

// Seven bits per byte, low bits first, with the high bit set on every byte but the last: 300 gives
// 0xAC then 0x02, and values below 128 take one byte.
void putUnsigned(std::vector<std::uint8_t> &out, std::uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

// Zig-zag encoding maps 0, -1, 1 and -2 to 0, 1, 2 and 3, so a small delta of either sign still
// takes one byte; v >> 63 is all ones for a negative v.
void putSigned(std::vector<std::uint8_t> &out, std::int64_t v)
{
    putUnsigned(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}

void putMm(std::vector<std::uint8_t> &out, double mm)
{
    putSigned(out, toMicrometres(mm));
}

// Reads a page's bytes in order and throws ReportError on truncated or malformed input instead of
// reading past the end. It holds a reference, so the vector must outlive it.
class Reader
{
public:
    explicit Reader(const std::vector<std::uint8_t> &bytes) : m_bytes(bytes) { }

    bool atEnd() const { return m_pos >= m_bytes.size(); }
    std::uint8_t byte()
    {
        need(1);
        return m_bytes[m_pos++];
    }
    std::uint64_t getUnsigned()
    {
        std::uint64_t v = 0;
        // Accepts at most ten bytes (shifts 0 to 63); a longer run of continuation bytes counts as
        // corrupt.
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = byte();
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80))
                return v;
        }
        throw ReportError(QStringLiteral("Corrupt page display list"));
    }
    std::int64_t getSigned()
    {
        const std::uint64_t z = getUnsigned();
        // Undoes the zig-zag: -(z & 1) is zero or all ones. For example, z = 3 gives 1 ^ -1 = -2.
        return static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
    }
    double getMm() { return toMm(getSigned()); }
    QString getText()
    {
        const std::uint64_t n = getUnsigned();
        need(n);
        const QString s = QString::fromUtf8(reinterpret_cast<const char *>(m_bytes.data() + m_pos),
                                            static_cast<qsizetype>(n));
        m_pos += n;
        return s;
    }

private:
    void need(std::uint64_t n) const
    {
        // Compares n with the remaining count, so a huge n cannot overflow m_pos + n.
        if (n > m_bytes.size() - m_pos)
            throw ReportError(QStringLiteral("Corrupt page display list"));
    }
    const std::vector<std::uint8_t> &m_bytes;
    std::size_t m_pos = 0;
};

} // namespace

// Finds the font by linear search and appends an unknown one, so existing indices never move.
int PageResources::fontIndex(const FontSpec &font)
{
    for (std::size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == font)
            return static_cast<int>(i);
    m_fonts.push_back(font);
    return static_cast<int>(m_fonts.size() - 1);
}

// Images are matched by cacheKey, so copies of one QImage share an index.
int PageResources::imageIndex(const QImage &image)
{
    for (std::size_t i = 0; i < m_images.size(); ++i)
        if (m_images[i].cacheKey() == image.cacheKey())
            return static_cast<int>(i);
    m_images.push_back(image);
    return static_cast<int>(m_images.size() - 1);
}

Page::Page(int number, std::shared_ptr<const PageResources> resources,
           std::vector<std::uint8_t> bytes)
    : m_number(number), m_resources(std::move(resources)), m_bytes(std::move(bytes))
{
    // byteSize counts capacity, and the buffer never grows after this.
    m_bytes.shrink_to_fit();
}

void PageBuilder::add(const DisplayItem &item)
{
    auto &out = m_bytes;
    // Rounds y to micrometres before taking the difference, so the decoder's running sum gives
    // back exactly the rounded values with no drift.
    const auto putY = [&](double mm) {
        const std::int64_t y = toMicrometres(mm);
        putSigned(out, y - m_lastY);
        m_lastY = y;
    };
    if (const auto *t = std::get_if<TextRun>(&item)) {
        out.push_back(OpText | (t->clipped ? FlagClipped : 0));
        putUnsigned(out, static_cast<std::uint64_t>(t->font));
        putMm(out, t->x);
        putY(t->baseline);
        const QByteArray utf8 = t->text.toUtf8();
        putUnsigned(out, static_cast<std::uint64_t>(utf8.size()));
        out.insert(out.end(), utf8.begin(), utf8.end());
        if (t->clipped) {
            putMm(out, t->clipLeft);
            putMm(out, t->clipRight);
        }
    } else if (const auto *l = std::get_if<LineItem>(&item)) {
        out.push_back(OpLine);
        putMm(out, l->x1);
        putY(l->y1);
        putMm(out, l->x2);
        // y2 is stored relative to y1 and leaves m_lastY unchanged, as the decoder expects.
        putSigned(out, toMicrometres(l->y2) - toMicrometres(l->y1));
        putMm(out, l->width);
    } else if (const auto *r = std::get_if<RectItem>(&item)) {
        out.push_back(OpRect | (r->filled ? FlagFilled : 0));
        putMm(out, r->box.left);
        putY(r->box.top);
        putMm(out, r->box.width);
        putMm(out, r->box.height);
        putMm(out, r->penWidth);
    } else if (const auto *i = std::get_if<ImageItem>(&item)) {
        out.push_back(OpImage);
        putUnsigned(out, static_cast<std::uint64_t>(i->image));
        putMm(out, i->box.left);
        putY(i->box.top);
        putMm(out, i->box.width);
        putMm(out, i->box.height);
    }
}

Page PageBuilder::finish(int number, std::shared_ptr<const PageResources> resources)
{
    Page page(number, std::move(resources), std::move(m_bytes));
    // Resets the moved-from buffer and the running y, because every Page is decoded starting from
    // y 0.
    m_bytes = {};
    m_lastY = 0;
    return page;
}

void Page::forEach(const std::function<void(const DisplayItem &)> &visit) const
{
    Reader in(m_bytes);
    std::int64_t lastY = 0;
    const auto getY = [&] {
        lastY += in.getSigned();
        return toMm(lastY);
    };
    while (!in.atEnd()) {
        // An unknown kind throws, since the length of its fields cannot be known.
        const std::uint8_t op = in.byte();
        switch (op & KindMask) {
        case OpText: {
            TextRun t;
            t.font = static_cast<int>(in.getUnsigned());
            t.x = in.getMm();
            t.baseline = getY();
            t.text = in.getText();
            if (op & FlagClipped) {
                t.clipped = true;
                t.clipLeft = in.getMm();
                t.clipRight = in.getMm();
            }
            visit(t);
            break;
        }
        case OpLine: {
            LineItem l;
            l.x1 = in.getMm();
            // Works like getY, but keeps the integer y1, because y2 was encoded as an offset from
            // it.
            const std::int64_t y1 = lastY + in.getSigned();
            lastY = y1;
            l.y1 = toMm(y1);
            l.x2 = in.getMm();
            l.y2 = toMm(y1 + in.getSigned());
            l.width = in.getMm();
            visit(l);
            break;
        }
        case OpRect: {
            RectItem r;
            r.filled = op & FlagFilled;
            r.box.left = in.getMm();
            r.box.top = getY();
            r.box.width = in.getMm();
            r.box.height = in.getMm();
            r.penWidth = in.getMm();
            visit(r);
            break;
        }
        case OpImage: {
            ImageItem i;
            i.image = static_cast<int>(in.getUnsigned());
            i.box.left = in.getMm();
            i.box.top = getY();
            i.box.width = in.getMm();
            i.box.height = in.getMm();
            visit(i);
            break;
        }
        default:
            throw ReportError(QStringLiteral("Corrupt page display list"));
        }
    }
}

std::vector<DisplayItem> Page::items() const
{
    std::vector<DisplayItem> out;
    forEach([&](const DisplayItem &item) { out.push_back(item); });
    return out;
}

} // namespace norva::reporting
