// Company logos as the ERP stores them: a BMP image, optionally behind an 8-byte header (count
// 1, type 0x0100, then the size of the image that follows). Decoding needs no database, so the
// fuzzer and the tests reach it directly.
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace norva::module {

// The BMP bytes of a logo value: without the 8-byte header when one that matches precedes it.
QByteArray logoBitmap(const QByteArray &value);

// True when bytes hold a whole uncompressed BMP: its headers, its palette and every row of its
// pixels.
bool isCompleteBitmap(const QByteArray &bytes);

// The image of a logo value; nullopt when it is no complete uncompressed BMP or Qt cannot
// decode it.
std::optional<QImage> decodeLogo(const QByteArray &value);

} // namespace norva::module
