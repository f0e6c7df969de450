// What the count and follow-up views share: the workbook export with its
// file question and its success message, and the status bar of the main
// window.
#pragma once

#include "office/periodtable.h"
#include "weeks/gridexport.h"

#include <QList>
#include <QString>

class QAbstractItemModel;
class QTableView;
class QWidget;

namespace calvenor::tracking {

// Asks for a workbook file (proposing `defaultName`.xlsx); empty when the
// user cancelled. ".xlsx" is added to a name without it.
QString askWorkbookPath(QWidget *parent, const QString &defaultName);

// Writes the sheets; on success shows "Export réalisé avec succès" (title
// "Informations") unless `quiet`, on failure the standard error box naming
// `procedure` of `module`. True when written.
bool writeWorkbook(QWidget *parent, const QString &path, const QList<GridSheet> &sheets, const QString &procedure,
                   const QString &module, bool quiet = false);

// A list shown in a table view, as a table for printing and for the
// workbook: its first visible column becomes the label column, the others
// the columns (hidden columns left out), widths and bold texts as shown.
PeriodTable listTable(const QTableView *view, const QString &title);

// The first panel of the main window's status bar (nothing without one).
void showStatus(const QString &text);

} // namespace calvenor::tracking
