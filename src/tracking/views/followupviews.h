// The follow-ups of the hours worked:
//
//  - `Suivi_heures_supp`, "Suivi des heures supplémentaires" (child window):
//    for the person chosen, the overtime rows of the record of actual hours
//    with their weighted durations, then the absences and authorisations
//    "Avec récupération" with the planned time they cover, the totals and
//    the balance; each grid printed on its own;
//  - `Suivi_absence`, "Suivi des absences" (modal): the absences and
//    authorisations filtered by person, reason and kind, sortable on a column
//    header, exported to a workbook and printed.
#pragma once

#include "widgets/periodtableprint.h"
#include "tracking/followup.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QStandardItemModel;
class QTableView;

namespace calvenor {
class Workspace;
class Store;
}

namespace calvenor::tracking {

class OvertimeView : public QWidget {
    Q_OBJECT
public:
    explicit OvertimeView(Store &store, QWidget *parent = nullptr);

    QComboBox *personList() const { return m_persons; }
    QTableView *overtimeGrid() const { return m_overtime; }
    QTableView *absenceGrid() const { return m_absences; }
    const OvertimeFollowUp &followUp() const { return m_followUp; }
    // Chooses a person in the list (false when not offered).
    bool choosePerson(qint64 code);

    // What each "Imprimer" previews.
    PeriodPrintJob overtimePrintJob() const;
    PeriodPrintJob absencePrintJob() const;

public Q_SLOTS:
    void Afficher();
    void imprimerHeuresSupp();
    void imprimerAbsences();

private:
    QString personText() const;

    Store &m_store;
    OvertimeFollowUp m_followUp;
    QComboBox *m_persons = nullptr;
    QTableView *m_overtime = nullptr;
    QTableView *m_absences = nullptr;
    QStandardItemModel *m_overtimeModel = nullptr;
    QStandardItemModel *m_absenceModel = nullptr;
};

OvertimeView *openOvertimeView(Workspace *window, Store &store);

class AbsenceFollowUpView : public QDialog {
    Q_OBJECT
public:
    explicit AbsenceFollowUpView(Store &store, QWidget *parent = nullptr);

    QComboBox *personList() const { return m_persons; }
    QComboBox *reasonList() const { return m_reasons; }
    QComboBox *kindList() const { return m_kinds; }
    QTableView *grid() const { return m_grid; }
    const std::vector<AbsenceLine> &lines() const { return m_lines; }
    // The filter the three lists make.
    AbsenceFilter filter() const;

    PeriodPrintJob printJob() const;
    bool exportTo(const QString &path, bool quiet = false);

public Q_SLOTS:
    void Afficher();
    void Imprimer();
    void Exporter();

private:
    Store &m_store;
    std::vector<AbsenceLine> m_lines;
    QComboBox *m_persons = nullptr;
    QComboBox *m_reasons = nullptr;
    QComboBox *m_kinds = nullptr;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
};

} // namespace calvenor::tracking
