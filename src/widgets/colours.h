// Database colours (blue * 65536 + green * 256 + red, or a colour of the
// desktop theme when the top bit is set) to and from the toolkit's colours.
#pragma once

#include "store/palette.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

namespace calvenor {

inline QColor toQColor(quint32 value)
{
    if (value & 0x80000000u) {
        // System colours: the face of 3-D controls and its neighbours map to
        // the button face; others to the window colour.
        const QPalette palette = QApplication::palette();
        return (value & 0xFFu) == 0x0Fu ? palette.color(QPalette::Button) : palette.color(QPalette::Window);
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

inline Colour fromQColor(const QColor &c)
{
    return Colour(c.red()) | (Colour(c.green()) << 8) | (Colour(c.blue()) << 16);
}

// Black or white, whichever reads better on the background.
inline QColor textColourOn(const QColor &background)
{
    const int luminance = (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
    return luminance < 110 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace calvenor
