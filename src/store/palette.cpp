/*
 * Converts stored colour values to and from red, green and blue, measures how far apart two
 * colours look, and holds the planning's layers with their default colours. clashes() uses that
 * distance, through clash(), to turn every pair that reads as the same colour into a French
 * sentence for the user.
 */
#include "store/palette.h"

#include <cmath>

namespace calvenor::palette {

quint32 fromRgb(int r, int g, int b)
{
    // Each channel must lie in 0..255, since nothing masks it; for example fromRgb(215, 240, 200)
    // packs to 200 * 65536 + 240 * 256 + 215.
    return quint32(b) * 65536u + quint32(g) * 256u + quint32(r);
}

Rgb toRgb(quint32 colour)
{
    // Any value with the top bit set stands for a theme colour, whatever its low bits, so all such
    // values give the same grey and are distance 0 from one another.
    if (colour & 0x80000000u)
        return {240, 240, 240};
    return {int(colour & 0xFFu), int((colour >> 8) & 0xFFu), int((colour >> 16) & 0xFFu)};
}

double distance(quint32 a, quint32 b)
{
    // Red, green and blue weighted as the eye weighs them, the weights of red
    // and blue following the mean red (a cheap, well-known approximation).
    const Rgb x = toRgb(a), y = toRgb(b);
    // Black against white: meanRed is 127.5, every difference is 255, the weights come to about
    // 2.5, 4 and 2.5, and the root of 9 * 65025 is about 765.
    const double meanRed = (x.r + y.r) / 2.0;
    const double dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b;
    return std::sqrt((2.0 + meanRed / 256.0) * dr * dr + 4.0 * dg * dg + (2.0 + (255.0 - meanRed) / 256.0) * db * db);
}

const std::vector<Layer> &planningLayers()
{
    // Pale backgrounds for the weeks (the week templates bring their own
    // pastel colours over them), strong colours for what happens on a day.
    static const std::vector<Layer> layers = {
        {QStringLiteral("couleur_fond_semaine"), QStringLiteral("Semaines travaillées"), fromRgb(215, 240, 200)},
        {QStringLiteral("couleur_fond_semaine_ecoule"), QStringLiteral("Semaines écoulées"), fromRgb(105, 105, 105)},
        {QStringLiteral("couleur_fond_semaine_modifie"), QStringLiteral("Semaines modifiées"), fromRgb(0, 225, 225)},
        {QStringLiteral("Couleur_vacance"), QStringLiteral("Vacances scolaires"), fromRgb(255, 192, 192)},
        {QStringLiteral("couleur_week_end"), QStringLiteral("Week-end"), fromRgb(200, 200, 200)},
        {QStringLiteral("couleur formation"), QStringLiteral("Formations"), fromRgb(65, 105, 225)},
        {QStringLiteral("couleur autorisation absence"), QStringLiteral("Autorisations d'absence"), fromRgb(255, 165, 0)},
        {QStringLiteral("Couleur absence"), QStringLiteral("Absences"), fromRgb(220, 20, 60)},
        {QStringLiteral("couleur ferie"), QStringLiteral("Jours fériés retenus"), fromRgb(34, 139, 34)},
        {QStringLiteral("couleur_jour_ferie_non_retenu"), QStringLiteral("Jours fériés non retenus"), fromRgb(189, 183, 107)},
        {QStringLiteral("couleur_astreinte"), QStringLiteral("Astreintes"), fromRgb(148, 0, 211)},
    };
    return layers;
}

quint32 defaultColour(const QString &column)
{
    for (const Layer &layer : planningLayers())
        if (layer.column == column)
            return layer.colour;
    return 0;
}

QStringList clashes(const std::vector<Named> &layers, const std::vector<Named> &sectors)
{
    QStringList sentences;
    // Starting j at i + 1 compares each unordered pair of layers once, so n layers cost n(n-1)/2
    // checks. Each layer is also checked against every sector.
    for (std::size_t i = 0; i < layers.size(); ++i) {
        for (std::size_t j = i + 1; j < layers.size(); ++j)
            if (clash(layers[i].colour, layers[j].colour))
                sentences << QStringLiteral("%1 et %2 ont la même couleur, ou presque.").arg(layers[i].name, layers[j].name);
        for (const Named &sector : sectors)
            if (clash(layers[i].colour, sector.colour))
                sentences << QStringLiteral("%1 a la couleur, ou presque, du %2.").arg(layers[i].name, sector.name);
    }
    return sentences;
}

} // namespace calvenor::palette
