// The pictures of the module's buttons and dialogs, one set for every window. Each is an SVG
// file built into libnorvaui (pictures/*.svg, resource pictures.qrc) and drawn at the size a
// window asks for, so a picture looks the same on every desktop and at every screen scale.
#pragma once

#include "platform/ui/UiExport.h"

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace norva::ui {

enum class Picture {
    Exit, // an open door with an arrow leaving through it
    Print, // a printer with a sheet coming out of it
    Preview, // a sheet of text under a magnifying glass
    Search, // a magnifying glass
    Calendar, // a calendar sheet
    FirstPage, // a bar and a triangle pointing left
    PreviousPage, // a triangle pointing left
    NextPage, // a triangle pointing right
    LastPage, // a triangle pointing right and a bar
    Warning, // an exclamation mark in a yellow triangle
    Save, // a diskette
};

// Every picture, in the order of the enumeration.
inline constexpr Picture allPictures[] = {
    Picture::Exit,     Picture::Print,     Picture::Preview,      Picture::Search,
    Picture::Calendar, Picture::FirstPage, Picture::PreviousPage, Picture::NextPage,
    Picture::LastPage, Picture::Warning,   Picture::Save,
};

class NORVA_UI_EXPORT Pictures
{
public:
    // The picture drawn into size (device-independent pixels) for a screen of the given pixel
    // ratio: a transparent pixmap of size × ratio pixels that carries the ratio. The drawing
    // keeps its proportions and is centred when size has others. Null for an empty size, a
    // ratio that is not positive, or a picture missing from the resources.
    static QPixmap pixmap(Picture picture, QSize size, qreal devicePixelRatio = 1.0);

    // An icon of the picture at size, for screens of ratio 1 and 2 (QIcon draws the disabled
    // and active looks from these). A widget showing it should set its icon size to size.
    static QIcon icon(Picture picture, QSize size);

    // The picture's file in the resource, ":/norva/pictures/NAME.svg", drawn on a 16 × 16 grid
    // (the warning sign on 53 × 57).
    static QString path(Picture picture);
    // The file of the picture drawn for a pixmap of pixels × pixels, NAME-PIXELS.svg; only some
    // pictures have one (the 12-pixel pictures of the list windows' buttons), the others are
    // drawn from path() at every size.
    static QString fittedPath(Picture picture, int pixels);
};

} // namespace norva::ui
