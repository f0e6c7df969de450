// The preview of the printed reports, "Apercu avant impression du dossier"
// (`apercu`): the report's pages above the two buttons "Paramétrer
// l'imprimante" and "Fermer" (also Escape), with the toolbar's print command
// and "Enregistrer en PDF...". It opens maximised at the page's width, shows
// the database as it was when the report was read, and lives until it is
// closed (the user may go on working beside it).
#pragma once

#include "reports/catalogue.h"

#include <QPrintPreviewDialog>

class QPushButton;

namespace calvenor {
class Store;
}

namespace calvenor::reports {

class ReportPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    // A preview that owns the report and its printer.
    static ReportPreview *create(Report report, QWidget *parent);

    const Report &report() const { return m_report; }
    QPushButton *printerSetupButton() const { return m_setup; }
    QPushButton *closeButton() const { return m_close; }

    // Writes the report as PDF (what the toolbar's command does once the
    // file is chosen); throws StoreError FileError.
    int savePdf(const QString &path) const;

public Q_SLOTS:
    // "Paramétrer l'imprimante": the printer, its paper and orientation; the
    // pages are laid out again for them.
    void setUpPrinter();

private:
    ReportPreview(Report report, QPrinter *printer, QWidget *parent);

    Report m_report;
    QPushButton *m_setup = nullptr;
    QPushButton *m_close = nullptr;
};

// Reads report `number` for the selection and opens its preview; null when
// the report cannot be made (the reason has been shown: a refusal, or the
// standard error box of "Form_Load" in "apercu").
ReportPreview *showReport(Store &store, int number, const ReportSelection &selection, const ReportContext &context,
                          QWidget *parent);

} // namespace calvenor::reports
