// The two dialogs that choose a printed statement of hours:
//  - `Dialogue_suiv_heures`: a person (or "Tout le monde") and a month (or
//    "Toute l'année") for the statement "Relevé d'heures";
//  - `Dialogue_liste_jour`: a person and the order ("Par mois", "Par
//    semaine") of the list of the hours of each day, with the offer to
//    recompute the person's counts first.
// The statements are printed by the report catalogue, which installs its
// printers here; until then the commands that open these dialogs stay
// disabled.
#pragma once

#include "tracking/statements.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QRadioButton;

namespace calvenor {
class Store;
}

namespace calvenor::tracking {

class HoursStatementDialog : public QDialog {
    Q_OBJECT
public:
    HoursStatementDialog(Store &store, int schoolYear, QWidget *parent = nullptr);
    // The selection chosen (valid after "OK").
    HoursStatementSelection selection() const;
    QComboBox *personList() const { return m_person; }
    QComboBox *monthList() const { return m_month; }

private:
    int m_schoolYear;
    QComboBox *m_person = nullptr;
    QComboBox *m_month = nullptr;
};

class DayListDialog : public QDialog {
    Q_OBJECT
public:
    DayListDialog(Store &store, QWidget *parent = nullptr);
    // The request chosen (recount false: the question comes after the dialog).
    DayListRequest request() const;
    QComboBox *personList() const { return m_person; }
    QRadioButton *byWeek() const { return m_byWeek; }

    // The question asked after "OK" (Yes / No / Cancel).
    static QString recountQuestion();

private:
    QComboBox *m_person = nullptr;
    QRadioButton *m_byMonth = nullptr;
    QRadioButton *m_byWeek = nullptr;
};

// What prints the statements (installed by the report catalogue).
using HoursStatementPrinter = std::function<void(const HoursStatementSelection &, QWidget *parent)>;
using DayListPrinter = std::function<void(const DayListRequest &, QWidget *parent)>;
void setHoursStatementPrinter(HoursStatementPrinter printer);
void setDayListPrinter(DayListPrinter printer);
bool hasHoursStatementPrinter();
bool hasDayListPrinter();

// Shows `Dialogue_suiv_heures` and, after "OK", hands the selection to the
// printer. Returns the selection, nothing when cancelled.
std::optional<HoursStatementSelection> chooseHoursStatement(Store &store, int schoolYear, QWidget *parent);
// Shows `Dialogue_liste_jour`, asks whether to recompute first ("Oui": the
// request asks for it; "Annuler": no recount, the list is still printed),
// then hands the request to the printer. Nothing when the dialog is cancelled.
std::optional<DayListRequest> chooseDayList(Store &store, QWidget *parent);

} // namespace calvenor::tracking
