// Decoding of company logos.
#include "module/LogoImage.h"

#include <QtEndian>

namespace norva::module {

// A header is stripped only when all three of its fields match; for a 1000-byte value its size
// field must be exactly 992. Anything else, a plain BMP included, comes back unchanged.
QByteArray logoBitmap(const QByteArray &value)
{
    constexpr qsizetype headerSize = 8;
    if (value.size() < headerSize)
        return value;
    const auto *bytes = reinterpret_cast<const uchar *>(value.constData());
    const quint16 count = qFromLittleEndian<quint16>(bytes);
    const quint16 type = qFromLittleEndian<quint16>(bytes + 2);
    const quint32 size = qFromLittleEndian<quint32>(bytes + 4);
    if (count == 1 && type == 0x0100 && qsizetype(size) == value.size() - headerSize)
        return value.mid(headerSize);
    return value;
}

// Qt's decoder reads past the end of a truncated bitmap, and decodes RLE without checking it,
// from memory it never wrote: such a logo is treated as undecodable instead.
bool isCompleteBitmap(const QByteArray &bytes)
{
    constexpr qsizetype fileHeaderSize = 14;
    const qsizetype size = bytes.size();
    // The 14-byte file header and at least the 12-byte core info header must be present before any
    // field below is read.
    if (size < fileHeaderSize + 12 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const quint32 pixelOffset = qFromLittleEndian<quint32>(b + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(b + 14);
    qint64 width = 0;
    qint64 height = 0;
    quint32 bitsPerPixel = 0;
    quint32 compression = 0;
    quint32 colorsUsed = 0;
    qint64 paletteEntry = 4;
    // The core header has 16-bit unsigned sides and no compression or colour count, so both stay
    // 0; its palette entries are 3 bytes.
    if (infoSize == 12) { // OS/2 core header
        width = qFromLittleEndian<quint16>(b + 18);
        height = qFromLittleEndian<quint16>(b + 20);
        bitsPerPixel = qFromLittleEndian<quint16>(b + 24);
        paletteEntry = 3;
    } else if (infoSize >= 40 && infoSize <= 124 && fileHeaderSize + infoSize <= size) {
        width = qFromLittleEndian<qint32>(b + 18);
        height = qFromLittleEndian<qint32>(b + 22);
        bitsPerPixel = qFromLittleEndian<quint16>(b + 28);
        compression = qFromLittleEndian<quint32>(b + 30);
        colorsUsed = qFromLittleEndian<quint32>(b + 46);
    } else {
        return false;
    }
    constexpr qint64 maxSide = 16384; // far beyond any logo
    // A negative height marks rows stored top-down; only the row count matters here.
    const qint64 rows = height < 0 ? -height : height;
    if (width <= 0 || width > maxSide || rows == 0 || rows > maxSide)
        return false;
    // Uncompressed, or bit fields (masks in or after the header); never RLE, JPEG or PNG.
    if (compression != 0 && compression != 3)
        return false;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16
        && bitsPerPixel != 24 && bitsPerPixel != 32)
        return false;
    qint64 paletteBytes = 0;
    if (bitsPerPixel <= 8) {
        // A colour count of 0 means the full palette: 8 bits gives 256 entries, 1024 bytes.
        const qint64 colors = colorsUsed ? qint64(colorsUsed) : (qint64(1) << bitsPerPixel);
        if (colors > (qint64(1) << bitsPerPixel))
            return false;
        paletteBytes = colors * paletteEntry;
    }
    // With a 40-byte header the three 4-byte masks follow it; longer headers hold them inside.
    const qint64 masks = compression == 3 && infoSize == 40 ? 12 : 0;
    if (fileHeaderSize + qint64(infoSize) + masks + paletteBytes > qint64(pixelOffset))
        return false;
    // Rows are padded to 4 bytes: width 10 at 24 bits is 240 bits, rounded up to 256, so 32 bytes.
    const qint64 stride = (width * bitsPerPixel + 31) / 32 * 4;
    return qint64(pixelOffset) + stride * rows <= size;
}

std::optional<QImage> decodeLogo(const QByteArray &value)
{
    const QByteArray bitmap = logoBitmap(value);
    QImage image;
    // Qt only sees bytes that passed the check; either failure gives nullopt.
    if (!isCompleteBitmap(bitmap) || !image.loadFromData(bitmap, "BMP"))
        return std::nullopt;
    return image;
}

} // namespace norva::module
