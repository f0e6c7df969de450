// The colours of the annual planning: which settings paint which layer, the
// palette a new database starts with, and when two colours are too close to
// be told apart.
//
// Colours are values as the settings store them: blue * 65536 + green * 256 +
// red, or a colour of the desktop theme when the top bit is set.
#pragma once

#include <QString>
#include <QtGlobal>
#include <QStringList>

#include <vector>

namespace calvenor {

// A colour as the database holds it: blue * 65536 + green * 256 + red.
using Colour = quint32;
inline constexpr Colour white = 0xFFFFFFu;

} // namespace calvenor

namespace calvenor::palette {

// One colour setting of the annual planning (a column of `Constantes`).
struct Layer {
    QString column;   // the setting
    QString caption;  // how the settings and the legend name the layer
    quint32 colour;   // the colour a new database gives it
};

// Every layer, in the order of the legend. Each colour of a new database is
// clearly different from the others, from the grey of days outside the
// contract and from white (the colour of the " Aucun" sectors).
const std::vector<Layer> &planningLayers();
// The colour of a new database for that setting (0 when not a layer).
quint32 defaultColour(const QString &column);

// The grey of days outside the contract and of impossible dates (the desktop's
// application-workspace grey), which no setting changes.
inline constexpr quint32 outsideContract = 0xABABAB;

// A value as red, green, blue; a theme colour counts as the light grey of
// the face of controls.
struct Rgb {
    int r = 0, g = 0, b = 0;
};
Rgb toRgb(quint32 colour);
quint32 fromRgb(int r, int g, int b);

// How far apart two colours look (a weighted distance: 0 for the same
// colour, about 765 for black and white).
double distance(quint32 a, quint32 b);
// Closer than this, two cells side by side read as the same colour.
inline constexpr double clashDistance = 50.0;
// The palette of a new database keeps its layers at least this far apart.
inline constexpr double distinctDistance = 75.0;
inline bool clash(quint32 a, quint32 b)
{
    return distance(a, b) < clashDistance;
}

// A colour and what it paints ("« Absences »", "le secteur d'activité
// « Lingerie »").
struct Named {
    QString name;
    quint32 colour = 0;
};
// One sentence for each pair of layers, and each layer and sector, whose
// colours clash; empty when every layer reads apart. Sectors are not compared
// with one another (they never meet in the annual planning).
QStringList clashes(const std::vector<Named> &layers, const std::vector<Named> &sectors);

} // namespace calvenor::palette
