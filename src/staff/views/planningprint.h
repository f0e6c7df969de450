// The printed annual planning ("Imprimer le planning"): the calendar grid
// drawn for the printer (vectors at the printer's own resolution, no picture
// in between) under the title "Prénom Nom - Planning du ... au ...", the
// legend, the hour count, the signature block and the page footer. The same
// drawing feeds the print preview and the PDF file.
#pragma once

#include "staff/annualplanning.h"
#include "staff/hourcount.h"

#include <QDate>
#include <QString>

class QPrinter;
class QWidget;

namespace calvenor::staff {

struct PlanningPrintJob {
    QString title;          // Arial 12 bold
    PlanningLayout layout;
    PlanningSettings settings;
    HourCountLabels labels;
    // The signature block: three boxes, each a caption line and a name line.
    QStringList signatures;
    QString footer;         // `Pied_de_page`: "&P" page, "&N" page count, "&D" date
    bool showElapsed = true; // the legend names the elapsed weeks
    QDate date = QDate::currentDate();
};

// The job for the person of `data`, its layout and its count, with the
// school's signatories and footer of the shared values.
PlanningPrintJob planningPrintJob(const PlanningData &data, const PlanningLayout &layout, const HourCountLabels &labels);

// Draws the job on the printer (A4 landscape); returns the page count.
int printPlanning(const PlanningPrintJob &job, QPrinter *printer);

// The print preview, from which the user prints or saves the page as PDF.
void showPlanningPrintPreview(const PlanningPrintJob &job, QWidget *parent);

// Writes the page to a PDF file; throws StoreError FileError when it cannot.
int savePlanningPdf(const PlanningPrintJob &job, const QString &path);

} // namespace calvenor::staff
