/*
 * Shared helpers for the follow-up views: asking for an .xlsx path, writing sheets with error
 * reporting and an optional success message, copying what a table view shows into a PeriodTable,
 * and setting the main window's status text. An export asks for the path first, and an empty path
 * means the user cancelled, so nothing is written. listTable reads the view's own model, so it
 * follows a proxy's sort order and leaves out columns hidden or shrunk to zero.
 */
#include "tracking/views/countsupport.h"

#include "widgets/errorbox.h"
#include "widgets/workspace.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFont>
#include <QHeaderView>
#include <QTableView>

namespace calvenor::tracking {

QString askWorkbookPath(QWidget *parent, const QString &defaultName)
{
    QString path = QFileDialog::getSaveFileName(parent, QCoreApplication::translate("Counts", "Exporter dans un fichier Excel"),
                                                defaultName.trimmed() + QStringLiteral(".xlsx"),
                                                QCoreApplication::translate("Counts", "Classeurs (*.xlsx)"));
    // An empty path (cancelled dialog) is returned as is. The extension test ignores case, so
    // "Bilan.XLSX" is kept and "Bilan" becomes "Bilan.xlsx".
    if (!path.isEmpty() && !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    return path;
}

bool writeWorkbook(QWidget *parent, const QString &path, const QList<GridSheet> &sheets, const QString &procedure,
                   const QString &module, bool quiet)
{
    try {
        // The wait cursor lives only inside the try block, so it is gone before the success box
        // below is shown.
        WaitCursor wait;
        writeXlsx(path, sheets);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, procedure, module);
        // Only StoreError is caught and reported here; any other exception reaches the caller, and
        // no success message is shown either way.
        return false;
    }
    if (!quiet)
        inform(parent, QCoreApplication::translate("Counts", "Informations"),
               QCoreApplication::translate("Counts", "Export réalisé avec succès"));
    return true;
}

PeriodTable listTable(const QTableView *view, const QString &title)
{
    PeriodTable t;
    t.title = title;
    t.setHeaderRowCount(1);
    t.rowHeight = 18;
    const QAbstractItemModel *model = view->model();
    QList<int> columns;
    // A column is kept only if it is not hidden and its width is above zero, so a column set to
    // width 0 is left out like a hidden one.
    for (int c = 0; c < model->columnCount(); ++c)
        if (!view->isColumnHidden(c) && view->columnWidth(c) > 0)
            columns << c;
    // With no visible column, the table keeps only its title and its one header row.
    if (columns.isEmpty())
        return t;
    // The first kept column becomes the label column and is removed from the list, so k below
    // numbers table columns, not model columns. For example, visible model columns 0, 2 and 3 give
    // label 0, with model columns 2 and 3 becoming table columns 0 and 1.
    const int label = columns.takeFirst();
    t.corner = model->headerData(label, Qt::Horizontal).toString();
    t.labelWidth = view->columnWidth(label);
    QVector<PeriodColumn> periodColumns;
    for (int c : columns) {
        PeriodColumn column(QDate(), {model->headerData(c, Qt::Horizontal).toString()});
        column.width = view->columnWidth(c);
        periodColumns.append(column);
    }
    t.setColumns(std::move(periodColumns));
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex first = model->index(r, label);
        // The row key is the model row number, and its label is the label column's text.
        PeriodRow row(r, model->data(first).toString());
        row.bold = model->data(first, Qt::FontRole).value<QFont>().bold();
        const int i = t.addRow(row);
        for (int k = 0; k < columns.size(); ++k) {
            const QModelIndex index = model->index(r, columns.at(k));
            CellLook look(model->data(index).toString());
            // A bold label makes every cell of the row bold, as the total rows of the views are.
            look.bold = row.bold || model->data(index, Qt::FontRole).value<QFont>().bold();
            // An empty cell that is not bold is not stored, so it keeps the table's default look.
            if (!look.text.isEmpty() || look.bold)
                t.setCell(i, k, PeriodCell(look));
        }
    }
    return t;
}

void showStatus(const QString &text)
{
    if (Workspace *main = Workspace::instance())
        main->setStatusText(text);
}

} // namespace calvenor::tracking
