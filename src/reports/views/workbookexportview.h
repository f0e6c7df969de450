// The main window's workbook extractions: "Extraction des emplois du temps
// théoriques" (Orvanne or Ambrevale, by the school's authority) and
// "Extraction des emplois du temps réalisés" (Orvanne, for a month chosen in
// "Choisissez un mois et une année"). The export shows its progress per
// person and can be cancelled before anything is written; an existing copy
// is replaced only on "Oui"; the finished copy is opened with the desktop's
// program for spreadsheets and its path shown.
#pragma once

#include "reports/workbooks.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QSpinBox;

namespace calvenor {
class Workspace;
class Store;
}

namespace calvenor::reports {

// `CGORVANNE_Suivi_extraction`: the month and the year of the realised
// workbook. Closed in any other way than "Lancer l'extraction": cancelled.
class MonthDialog : public QDialog {
    Q_OBJECT
public:
    explicit MonthDialog(QWidget *parent = nullptr, const QDate &initial = QDate::currentDate());
    // The first day of the chosen month.
    QDate month() const;
    QComboBox *Lst_mois = nullptr;
    QSpinBox *Dtp_annee = nullptr;
};

// Runs the export of that kind: asks what it needs, writes, opens the copy.
// Returns the result (status Cancelled also when a question was declined or
// a refusal shown).
ExportResult runWorkbookExport(QWidget *parent, Store &store, WorkbookKind kind);

// The kind of theoretical workbook of an authority, nothing for the others.
std::optional<WorkbookKind> theoreticalKindFor(const QString &collectiviteLocale);

// How the finished copy is opened (the desktop's default program); tests
// install their own.
void setWorkbookOpener(std::function<bool(const QString &path)> opener);

void connectWorkbookCommands(Workspace *window, Store &store);

} // namespace calvenor::reports
