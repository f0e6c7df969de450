// The printed lists of the category and permanence-type views: a title, a
// table of rows under a header row, the page footer of the program
// (`Pied_de_page`), page after page. The same drawing feeds the print preview
// and the PDF file.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace calvenor::permanence {

struct ListPrintJob {
    QString title;              // Arial bold
    QStringList headers;
    QList<double> widths;       // shares of the page width, one per column
    QList<QStringList> rows;
    QString footer;             // "&P" page, "&N" page count, "&D" date
    QString footerFamily = QStringLiteral("Verdana"); // 8 points
};

// Draws the list; returns the number of pages.
int printList(const ListPrintJob &job, QPrinter *printer);
// Writes the list to a PDF file; throws StoreError FileError when it cannot.
int saveListPdf(const ListPrintJob &job, const QString &path);
// The print preview at 100 %, with "Enregistrer en PDF...".
void showListPrintPreview(const ListPrintJob &job, QWidget *parent, const QString &procedure, const QString &module);

} // namespace calvenor::permanence
