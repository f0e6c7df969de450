// How every print preview of the program opens: maximised (an upright page:
// at a size that shows the whole page), zoomed to the page width, titled with the document's own title, and
// offering "Enregistrer en PDF…" beside printing.
#pragma once

#include <QDate>

#include <QSizeF>
#include <QString>

#include <functional>
#include <vector>

class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace calvenor {

// A document to preview.
struct PreviewDocument {
    QString title;                                    // window title and proposed PDF name
    std::function<void(QPrinter *printer)> paint;     // draws every page on the printer
    std::function<void(const QString &path)> savePdf; // writes the same pages as a PDF file
    QString procedure;                                // where a failure of the PDF is reported from
    QString module;
    QString objectName;                               // the dialog's object name (optional)
};

// Shows the preview modally on `printer` (a printer at screen resolution:
// drawing at a high-resolution printer's is slow and gains nothing on screen).
void showPrintPreview(QPrinter &printer, const PreviewDocument &document, QWidget *parent);

// For printed lists: true when a heading (with `blockHeight` = the heading and
// its first lines) starting at `y` would not fit above `pageBottom`, so that
// the caller starts a new page first and no heading stays alone at a page foot.
// False at the top of a page (`y` at `pageTop`).
bool keepWithNext(double y, double blockHeight, double pageTop, double pageBottom);

// Lines of a printed list placed down the pages: line i has `heights[i]`;
// the first goes at `firstY` of page 0, a new page starts at `pageTop` and
// ends at `pageBottom`. A line flagged in `headings` moves to the next page
// with the line after it when the two do not fit together.
struct PlacedLine {
    int page = 0;
    double y = 0;
};
std::vector<PlacedLine> placeLines(const std::vector<double> &heights, const std::vector<bool> &headings, double firstY,
                                   double pageTop, double pageBottom);

// The pieces of showPrintPreview(), for a preview built by hand.
// Adds "Enregistrer en PDF…" to the preview's toolbar. It asks for a file
// (proposing `defaultName`), adds ".pdf" when the name has none, and calls
// `save`; a failure of `save` (StoreError) is reported as coming from
// `procedure` of `module`.
void addSavePdfAction(QPrintPreviewDialog &preview, const QString &defaultName,
                      std::function<void(const QString &path)> save, const QString &procedure,
                      const QString &module);

enum class PreviewZoom { Actual, FitWidth, WholePage };
// The zoom the preview opens at (applied once it is shown).
void openPreviewAt(QPrintPreviewDialog &preview, PreviewZoom zoom);
// Maximised over the main window (or the screen).
void openPreviewMaximised(QPrintPreviewDialog &preview);
// Where showPrintPreview() opens a preview, and its zoom: maximised at the
// page width for a landscape page; for an upright page, as tall as the area
// and as wide as the page at that height (the page width is then the whole
// page), or as wide as the toolbar with the whole page in sight.
PreviewZoom openPreviewForPage(QPrintPreviewDialog &preview, const QSizeF &page);

// The footer of page `page` of `pages`: the pattern's "&P" (the page), "&N"
// (the pages) and "&D" (the date) replaced.
QString footerText(const QString &pattern, int page, int pages, const QDate &date);

} // namespace calvenor
