// Company logos of the demo database: small pictures drawn with QPainter and stored as BMP
// files in NORVA_FIS.EMPRESA.LOGOTIPO.
//
// The ERP stores some logos behind an 8-byte header (16-bit count 1, 16-bit type 0x0100, 32-bit
// size of the bytes that follow; all little-endian) and others as a plain BMP file; the demo
// keeps one of each so that readers of the column meet both.
#pragma once

#include <QByteArray>

namespace norva::erpdb {

enum class LogoDesign {
    Gear, // machine industry
    Bolt, // spare parts trade
    Truck, // transport
};

// A BMP file (starting with "BM") of a logo, 240 x 90 pixels, 24 bits a pixel. Drawing uses
// shapes only, no text, so it needs no font and no QGuiApplication and is the same on every run.
QByteArray drawLogoBmp(LogoDesign design);

// `bmp` preceded by the 8-byte header described above.
QByteArray withLogoHeader(const QByteArray &bmp);

} // namespace norva::erpdb
