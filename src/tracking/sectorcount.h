// The planned hours of the staff split by sector: for each person and each
// day of the period, the hours of the day's activities that count as working
// time (`Duree`, unweighted) by activity sector or by geographic sector, the
// hours of a permanence day under its permanence type, the hours of a public
// holiday under "Jour ferie", and the person's particular adjustment
// (`Heure libre`) under " Ajustement particulier". Laid out as a cross-table:
// one row per person, one column per sector, with a "Total" column and a
// "Total" row.
//
// Every person whose contract overlaps the period is counted, over the part
// of the period the contract covers. An activity whose sector is empty, 0 or
// unknown counts under the sector " Aucun". The cross-table is built here,
// in memory, from rows read once per table; nothing is written.
//
// The workbook exports and the printed statements read the same values.
#pragma once

#include "tracking/planningwindow.h"
#include "weeks/gridexport.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace calvenor {
class Store;
}

namespace calvenor::tracking {

enum class SectorGrouping { Activity, Geographic };

// One column of the cross-table.
struct SectorColumn {
    enum Kind { Sector, Permanence, Holiday, Adjustment };
    Kind kind = Sector;
    std::optional<qint64> number; // `Numero secteur` of a sector; nothing for the others
    QString name;                 // the sector's `Nom`, the permanence type's `Nom type`, "Jour ferie", " Ajustement particulier"
};

// One person's row.
struct SectorCountRow {
    qint64 person = 0;
    QString nom;
    QString prenom;
    QDate from;          // the part of the period counted for the person
    QDate to;
    float theoretical = 0; // `Total_heure_theorique`
    // "Nom Prénom", a line feed, "Du dd/MM/yyyy au dd/MM/yyyy", a line feed,
    // "Heure dûes :" and the theoretical hours as a number.
    QString label;
    std::vector<double> hours; // one per column
    double total = 0;
};

struct SectorCount {
    SectorGrouping grouping = SectorGrouping::Activity;
    QDate from;
    QDate to;
    std::vector<SectorColumn> columns; // ordered by name, as the cross-table sorts its column headings
    std::vector<SectorCountRow> rows;  // ordered by name
    std::vector<double> columnTotals;  // the "Total" row
    double total = 0;                  // the grand total

    int columnOf(SectorColumn::Kind kind, const QString &name, std::optional<qint64> number = std::nullopt) const;
    const SectorCountRow *row(qint64 person) const;
};

// Progress while the persons are counted: the number done, the number to
// count and "Nom Prénom"; returning false stops the count (the result is then
// empty and `cancelled` set).
using CountProgress = std::function<bool(int done, int count, const QString &name)>;

// The sectors and permanence types, read once: number -> name.
struct SectorNames {
    std::unordered_map<qint64, QString> sectors;
    std::unordered_map<qint64, QString> permanenceTypes; // `Numero type` -> `Nom type`
    qint64 none = 0;                                      // the " Aucun" sector

    static SectorNames load(Store &store, SectorGrouping grouping);
};

// The count of the window's persons over `from`..`to` (days of the window);
// the hours owed and the adjustment are the persons' own
// (`Total_heure_theorique`, `Heure libre`).
SectorCount countSectors(const PlanningWindow &window, const SectorNames &names, SectorGrouping grouping, const QDate &from,
                         const QDate &to, const CountProgress &progress = {}, bool *cancelled = nullptr);

// The count of all staff (or one person) read from the database. Throws
// Refusal when the period ends before it starts, StoreError on a failure.
SectorCount countSectors(Store &store, SectorGrouping grouping, const QDate &from, const QDate &to,
                         std::optional<qint64> person = std::nullopt, const CountProgress &progress = {},
                         bool *cancelled = nullptr);

// "Décompte des heures par secteur d'activité", "Décompte des heures par
// secteurs géographiques".
QString sectorCountTitle(SectorGrouping grouping);
// Hours as the cross-table writes them: "#0.00" with a decimal comma.
QString sectorHoursText(double hours);

// The cross-table as a worksheet: the names column, one column per sector and
// "Total", one row per person and the "Total" row, hours as numbers.
GridSheet sectorCountSheet(const SectorCount &count, const QString &sheetName);

} // namespace calvenor::tracking
