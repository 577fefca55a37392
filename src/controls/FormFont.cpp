// The design font of the module's report windows.
#include "controls/FormFont.h"

#include <QStringList>

namespace norva::controls {

QFont designFont()
{
    QFont font;
    // Names made at run time, not literals: Qt's font cache keeps them for the life of the
    // process, after the module's library, whose constant data a literal points into, is
    // unloaded.
    font.setFamilies({ QString::fromLatin1("MS Sans Serif"), QString::fromLatin1("Liberation Sans"),
                       QString::fromLatin1("Arial") });
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

} // namespace norva::controls
