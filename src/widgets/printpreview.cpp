/*
 * Helpers around QPrintPreviewDialog and page layout. showPrintPreview titles a dialog, hooks up
 * the document's paint callback, optionally adds a PDF-save command, sizes the window to the page
 * and picks a starting zoom, then runs the dialog modally. The zoom and toolbar tweaks find the
 * dialog's own child widgets and actions by type or object name and do nothing when those are
 * absent. placeLines, keepWithNext and footerText are pure layout helpers: they lay lines down
 * pages, keeping a heading with the line after it, and fill page placeholders in footer text.
 */
#include "widgets/printpreview.h"

#include "store/errors.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPrinter>
#include <QScreen>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGraphicsView>
#include <QScrollBar>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QTimer>

#include <algorithm>
#include <QToolBar>

namespace calvenor {

namespace {
// Translates under the PrintPreview context.
QString trp(const char *text)
{
    return QCoreApplication::translate("PrintPreview", text);
}
} // namespace

void addSavePdfAction(QPrintPreviewDialog &preview, const QString &defaultName,
                      std::function<void(const QString &path)> save, const QString &procedure,
                      const QString &module)
{
    // The command goes on the first toolbar found; without a toolbar the dialog is left unchanged.
    auto *toolbar = preview.findChild<QToolBar *>();
    if (!toolbar)
        return;
    toolbar->addSeparator();
    QAction *pdf = toolbar->addAction(trp("Enregistrer en PDF…"));
    pdf->setObjectName(QStringLiteral("savePdf"));
    QPrintPreviewDialog *dialog = &preview;
    QObject::connect(pdf, &QAction::triggered, dialog, [dialog, defaultName, save = std::move(save), procedure, module] {
        // The suggested name is the trimmed title plus .pdf; a cancelled dialog returns an empty
        // path, so nothing is saved.
        QString path = QFileDialog::getSaveFileName(dialog, trp("Enregistrer en PDF"), defaultName.trimmed() + QStringLiteral(".pdf"),
                                                    trp("Documents PDF (*.pdf)"));
        if (path.isEmpty())
            return;
        // A name typed without the extension gets .pdf added; the check ignores case, so a name
        // ending in .PDF is kept as it is.
        if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        // A StoreError from save is reported with the given procedure and module instead of
        // escaping the slot.
        try {
            save(path);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, procedure, module);
        }
    });
}

void openPreviewAt(QPrintPreviewDialog &preview, PreviewZoom zoom)
{
    QPrintPreviewDialog *dialog = &preview;
    // The zero timer defers the work until the dialog's event loop is running, that is, after exec
    // has shown the dialog.
    QTimer::singleShot(0, dialog, [dialog, zoom] {
        if (zoom == PreviewZoom::FitWidth) {
            if (auto *fit = dialog->findChild<QAction *>(QStringLiteral("fitWidthAction")))
                fit->trigger();
            // From the top of the first page, once the new zoom is laid out.
            QTimer::singleShot(0, dialog, [dialog] {
                for (QGraphicsView *view : dialog->findChildren<QGraphicsView *>())
                    view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
            });
            return;
        }
        if (zoom == PreviewZoom::WholePage) {
            if (auto *fit = dialog->findChild<QAction *>(QStringLiteral("fitPageAction")))
                fit->trigger();
            return;
        }
        // Typed into the dialog's own zoom box, so that its fitting buttons
        // and the shown percentage agree.
        for (QComboBox *box : dialog->findChildren<QComboBox *>()) {
            if (!box->isEditable() || !box->lineEdit())
                continue;
            box->lineEdit()->setText(QStringLiteral("100%"));
            // Setting the text alone does not apply it; editingFinished makes the dialog read the
            // 100% value.
            Q_EMIT box->lineEdit()->editingFinished();
            break;
        }
    });
}

namespace {
// The main window's area (or the screen's), where previews open.
QRect previewArea()
{
    // The first visible main window wins; with none, the primary screen's available area is used,
    // and with no screen, an empty rect that callers treat as unknown.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w->geometry();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return {};
}
} // namespace

void openPreviewMaximised(QPrintPreviewDialog &preview)
{
    // Where no window manager maximises windows, the geometry does it.
    const QRect area = previewArea();
    if (!area.isEmpty())
        preview.setGeometry(area);
    // The maximised state is still requested for window managers that do honour it.
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
}

PreviewZoom openPreviewForPage(QPrintPreviewDialog &preview, const QSizeF &page)
{
    const QRect area = previewArea();
    // Landscape or square pages, and unknown sizes, open maximised at fit-width.
    if (area.isEmpty() || page.isEmpty() || page.width() >= page.height()) {
        openPreviewMaximised(preview);
        return PreviewZoom::FitWidth;
    }
    // An upright page: as tall as the area and as wide as the page at that
    // height (then the page width is the whole page), but never narrower than
    // the toolbar, whose last command is "Enregistrer en PDF…".
    const int chrome = 110; // toolbar, frame and margins around the page
    // Worked example: an area 1000 high and a 595 by 842 point page give int(890 * 595 / 842) + 80
    // = 628 + 80 = 708 pixels.
    const int pageWidth = int((area.height() - chrome) * page.width() / page.height()) + 80;
    int toolbar = 0;
    if (const QToolBar *bar = preview.findChild<QToolBar *>())
        toolbar = bar->sizeHint().width() + 24;
    // The width is the larger of the page and toolbar widths, capped by the area, and the window
    // is centred. A 900-pixel toolbar in a 1920-wide area gives width 900 at left 510.
    const int width = std::min(area.width(), std::max(pageWidth, toolbar));
    preview.setGeometry(QRect(area.left() + (area.width() - width) / 2, area.top(), width, area.height()));
    // When the toolbar forces the window wider than the page, the whole page already fits the
    // height, so WholePage is chosen, as with 900 > 708.
    return width > pageWidth ? PreviewZoom::WholePage : PreviewZoom::FitWidth;
}

void showPrintPreview(QPrinter &printer, const PreviewDocument &document, QWidget *parent)
{
    printer.setDocName(document.title);
    QPrintPreviewDialog preview(&printer, parent);
    if (!document.objectName.isEmpty())
        preview.setObjectName(document.objectName);
    preview.setWindowTitle(document.title);
    const auto paint = document.paint;
    // Each paintRequested calls the document's paint callback with the preview's printer.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [paint](QPrinter *p) { paint(p); });
    if (document.savePdf)
        addSavePdfAction(preview, document.title, document.savePdf, document.procedure, document.module);
    // Geometry and zoom are chosen from the page size in points before exec; the zoom itself is
    // applied later, by openPreviewAt's timer.
    openPreviewAt(preview, openPreviewForPage(preview, printer.pageLayout().fullRectPoints().size()));
    preview.exec();
}

// With pageTop 50 and pageBottom 800, a 100-high block at y 730 moves (830 > 800); at y 50 it
// stays even when it is taller than the page.
bool keepWithNext(double y, double blockHeight, double pageTop, double pageBottom)
{
    // A block already at the top of a page goes on: a new page would not help.
    return y > pageTop && y + blockHeight > pageBottom;
}

std::vector<PlacedLine> placeLines(const std::vector<double> &heights, const std::vector<bool> &headings, double firstY,
                                   double pageTop, double pageBottom)
{
    std::vector<PlacedLine> placed;
    placed.reserve(heights.size());
    int page = 0;
    double y = firstY;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const double h = heights[i];
        const bool heading = i < headings.size() && headings[i];
        // A heading's block includes the following line, so the two move to a new page together;
        // the last line, or a line with no headings entry, counts alone.
        const double block = heading && i + 1 < heights.size() ? h + heights[i + 1] : h;
        // With firstY 700, pageTop 50, pageBottom 800 and heights 30, 40 (a heading), 60: the
        // first line stays at 700, the heading's block of 730 + 100 passes 800 so it moves to page
        // 1 at 50, and the last line follows at 90.
        if (keepWithNext(y, block, pageTop, pageBottom)) {
            ++page;
            y = pageTop;
        }
        placed.push_back({page, y});
        y += h;
    }
    return placed;
}

// Replaces &P with the page number, &N with the page count and &D with the date as day/month/year;
// for example, "Page &P of &N" on page 2 of 5 gives "Page 2 of 5".
QString footerText(const QString &pattern, int page, int pages, const QDate &date)
{
    QString s = pattern;
    s.replace(QStringLiteral("&P"), QString::number(page));
    s.replace(QStringLiteral("&N"), QString::number(pages));
    s.replace(QStringLiteral("&D"), date.toString(QStringLiteral("dd/MM/yyyy")));
    return s;
}

} // namespace calvenor
