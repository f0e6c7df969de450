/*
 * Builds the manual as one HTML page. The sections are sorted by order, then the page gets a style
 * sheet and an introduction, a contents list linking to each section's anchor, and each section
 * under a numbered heading that carries that anchor as its id.
 */
#include "widgets/manualsections.h"

#include <algorithm>

namespace calvenor {

QString manualHtml(std::vector<ManualSection> sections)
{
    // A stable sort keeps sections that share an order value in the order the caller passed them.
    std::stable_sort(sections.begin(), sections.end(),
                     [](const ManualSection &a, const ManualSection &b) { return a.order < b.order; });
    QString html = QStringLiteral(R"HTML(
<html><head><style>
body { font-family: sans-serif; }
h1 { color: #28467a; }
h2 { color: #28467a; border-bottom: 1px solid #c0c8d8; margin-top: 18px; }
h3 { color: #404040; }
td, th { padding: 2px 8px; }
th { background: #e4e9f2; text-align: left; }
.note { background: #fff8dc; padding: 4px; }
</style></head><body>
)HTML");
    html += QStringLiteral(R"HTML(<h1>Manuel de Calvenor</h1>
<p>Calvenor planifie et décompte le temps de travail des personnels non enseignants de l'établissement :
fiches du personnel, modèles de semaine, planning annuel de chaque agent, jours fériés, vacances scolaires,
permanences, astreintes, suivi des heures réalisées et éditions.</p>

)HTML");
    html += QStringLiteral("<h2>Sommaire</h2>\n<ol>\n");
    for (const ManualSection &section : sections)
        html += QStringLiteral("<li><a href=\"#%1\">%2</a></li>\n").arg(section.anchor, section.title);
    html += QStringLiteral("</ol>\n");
    // n counts from 1 in the sorted order, so each heading's number matches its place in the
    // contents list; for example, the third section is headed "3. " and its title.
    int n = 0;
    for (const ManualSection &section : sections)
        html += QStringLiteral("\n<h2 id=\"%1\">%2. %3</h2>\n%4\n").arg(section.anchor).arg(++n).arg(section.title, section.html);
    html += QStringLiteral("</body></html>\n");
    return html;
}

} // namespace calvenor
