// Company logos: the bytes of a logo column, decoded as the report decodes them (an optional
// 8-byte header, then a BMP image).
//
// Besides crashes and sanitizer reports, a finding is a decoded logo with pixels that the
// decoder never wrote: they hold whatever the memory held before, so the printed logo changes
// from run to run (a truncated file, or run-length coding that skips pixels). Qt itself is not
// instrumented, so those pixels are found by decoding the image again into two buffers filled
// beforehand with different bytes: the pixels the decoder wrote are equal in both.
#include "module/LogoImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Decodes bitmap into an image of the given shape whose bytes all hold fill beforehand; the
// BMP reader writes into an image of the right size and format instead of making a new one.
QImage decodeOver(const QByteArray &bitmap, const QImage &shape, uchar fill)
{
    QImage image(shape.size(), shape.format());
    std::memset(image.bits(), fill, size_t(image.sizeInBytes()));
    QBuffer buffer;
    buffer.setData(bitmap);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    if (!reader.read(&image))
        return {};
    return image;
}

// Whether the pixels of a and b are equal, leaving out the padding at the end of each line.
bool samePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    const qsizetype bits = qsizetype(a.width()) * a.depth();
    const qsizetype whole = bits / 8;
    const int rest = int(bits % 8);
    const uchar restMask = uchar(0xff00 >> rest); // Mono: the first pixel is the highest bit
    for (int y = 0; y < a.height(); ++y) {
        const uchar *la = a.constScanLine(y);
        const uchar *lb = b.constScanLine(y);
        if (std::memcmp(la, lb, size_t(whole)) != 0)
            return false;
        if (rest != 0 && ((la[whole] ^ lb[whole]) & restMask) != 0)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The default limit (256 MB) lets a header of a few bytes ask for that much memory, which
    // says nothing about the decoder; logos are small pictures.
    QImageReader::setAllocationLimit(64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray value(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QImage> decoded = norva::module::decodeLogo(value);
    if (!decoded)
        return 0;
    const QImage &image = *decoded;

    const QByteArray bitmap = norva::module::logoBitmap(value);
    const QImage zeros = decodeOver(bitmap, image, 0x00);
    const QImage ones = decodeOver(bitmap, image, 0xff);
    if (zeros.isNull() || ones.isNull()) {
        std::fprintf(stderr, "logo: decoding the same bytes again failed\n");
        std::abort();
    }
    if (!samePixels(zeros, ones)) {
        std::fprintf(stderr,
                     "logo: a %dx%d image of depth %d decoded with pixels the decoder never "
                     "wrote (uninitialised memory)\n",
                     image.width(), image.height(), image.depth());
        std::abort();
    }
    return 0;
}
