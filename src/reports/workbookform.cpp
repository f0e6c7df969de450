// The program's own form of the authorities' workbooks, used when the folder
// "Extraction" holds no template: the labels, hour grid and column widths of
// the model sheet, at the cell addresses of the authorities' forms.
#include "reports/workbookform.h"

#include <QCoreApplication>

namespace calvenor::reports {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::reports::Workbooks", text);
}

const QStringList &dayNames()
{
    static const QStringList names = {QStringLiteral("Lundi"), QStringLiteral("Mardi"), QStringLiteral("Mercredi"),
                                      QStringLiteral("Jeudi"), QStringLiteral("Vendredi"), QStringLiteral("Samedi"),
                                      QStringLiteral("Dimanche")};
    return names;
}

WorkbookLook boldLook()
{
    WorkbookLook l;
    l.bold = true;
    return l;
}

WorkbookLook headerLook()
{
    WorkbookLook l;
    l.fill = 0xE0E0E0u;
    l.border = true;
    l.bold = true;
    return l;
}

void label(WorkbookSheet &s, int row, int column, const QString &text, bool bold = false)
{
    WorkbookCell &c = s.at(row, column);
    c.text = text;
    if (bold)
        c.look = boldLook();
}

// The hours over the quarter-hour grid, 06:00 to 20:00, and the total
// column: each hour's text in its first quarter (no merge, no fill: a
// workbook of the whole staff repeats this header thousands of times).
void hourHeader(WorkbookSheet &s, int row, int totalColumn)
{
    for (int h = 6; h < 20; ++h) {
        WorkbookCell &c = s.at(row, 5 + 4 * (h - 6));
        c.text = QStringLiteral("%1h").arg(h);
        c.look = boldLook();
    }
    WorkbookCell &t = s.at(row, totalColumn);
    t.text = QStringLiteral("Total");
    t.look = headerLook();
}

void identity(WorkbookSheet &s, const QString &title, int schoolColumn)
{
    label(s, 1, 1, title, true);
    label(s, 2, 1, tr("Nom :"), true);
    label(s, 2, 6, tr("Prénom :"), true);
    label(s, 3, 1, tr("Grade :"), true);
    label(s, 3, 6, tr("Né(e) le :"), true);
    label(s, 4, 1, tr("Fonction :"), true);
    label(s, 4, 6, tr("Quotité :"), true);
    label(s, 2, columnNumber(QStringLiteral("AB")), tr("Année scolaire :"), true);
    label(s, 2, schoolColumn - 7, tr("Etablissement :"), true);
    s.columnWidths[1] = 24;
    s.columnWidths[2] = 14;
    s.columnWidths[3] = 4;
    s.columnWidths[4] = 12;
    for (int c = 5; c <= 60; ++c)
        s.columnWidths[c] = 2.6;
}

} // namespace

QString modelSheetName()
{
    return QStringLiteral("Modèle");
}

WorkbookSheet builtInModel(WorkbookKind kind)
{
    WorkbookSheet s;
    s.name = modelSheetName();
    const bool ambrevale = kind == WorkbookKind::AmbrevaleTheoretical;
    const int total = columnNumber(ambrevale ? QStringLiteral("BJ") : QStringLiteral("BI"));
    const int school = columnNumber(ambrevale ? QStringLiteral("BC") : QStringLiteral("AW"));
    const int ab = columnNumber(QStringLiteral("AB"));
    if (kind == WorkbookKind::OrvanneRealised) {
        identity(s, tr("Emploi du temps réalisé"), school);
        s.columnWidths[total] = 9;
        label(s, 5, 1, tr("Semaine"), true);
        hourHeader(s, 6, total);
        for (int d = 1; d <= 7; ++d)
            label(s, 5 + 2 + 2 * d, 1, dayNames().at(d - 1));
        label(s, 22, 1, tr("Total de la semaine réalisé"), true);
        label(s, 24, 1, tr("Total de la semaine théorique"), true);
        label(s, 43, 1, tr("Fait"));
        return s;
    }
    identity(s, tr("Emploi du temps théorique"), school);
    s.columnWidths[total] = 9;
    for (int k = 0; k < 3; ++k) {
        const int t = 7 + 25 * k;
        label(s, t, 1, tr("Modèle de semaine %1").arg(k + 1), true);
        hourHeader(s, t, total);
        for (int d = 1; d <= 7; ++d)
            label(s, t + 2 * d - 1, 1, dayNames().at(d - 1));
        label(s, t + 14, 1, tr("Total de la semaine"), true);
        label(s, t + 16, 1, tr("Total annuel"), true);
    }
    label(s, 81, 1, tr("Jours de permanence"), true);
    hourHeader(s, 82, total);
    // Rows 83-84: one permanence line, repeated per day. The rows below are
    // placed as they read with one line (r = 85).
    label(s, 86, 1, tr("Nombre de jours de permanence"));
    label(s, 87, 1, tr("Heures de permanence"));
    if (ambrevale) {
        label(s, 93, 1, tr("Heures planifiées hors permanence"));
    } else {
        for (int k = 0; k < 3; ++k)
            label(s, 93 + 2 * k, 1, tr("Heures annuelles du modèle de semaine %1").arg(k + 1));
        label(s, 103, 1, tr("Jours fériés"));
    }
    label(s, 99, 1, tr("Heures de permanence"));
    label(s, 101, 1, tr("Total des heures planifiées"));
    label(s, 107, 1, tr("Total des heures de l'année"), true);
    label(s, 109, 1, tr("Heures dues"), true);
    label(s, 111, 1, tr("Différence"), true);
    label(s, 93, columnNumber(QStringLiteral("AP")), tr("Secteur d'activité"), true);
    label(s, 93, columnNumber(QStringLiteral("AZ")), tr("Heures"), true);
    label(s, 122, 1, tr("Fait"));
    Q_UNUSED(ab);
    return s;
}

} // namespace calvenor::reports
