// The drawing side of the printed reports: a report's values laid out on A4
// pages, drawn on any paged device at its own resolution (the printer or the
// preview's page, a PDF file). Every page but those of the absence
// authorisation request ends with the school's label, the date of printing
// and "Page x de N". Text is wrapped, never cut: a table row too tall for what
// is left of a page goes on the next one (or continues there, line by line,
// when it is taller than a whole page), with the table's heading repeated.
#pragma once

#include "reports/catalogue.h"

#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;

namespace calvenor::reports {

// A4, portrait or landscape as the report is laid out, with its margins.
QPageLayout reportPageLayout(const Report &report);

// Draws every page on the device, whose page layout is already set (it may
// differ from reportPageLayout(): the printer's set-up); returns the page
// count, 0 when the device could not be painted on.
int paintReport(const Report &report, QPagedPaintDevice &device);

// Writes the report as a PDF file (through a temporary file of the same
// folder: the file appears complete or not at all). Returns the page count;
// throws StoreError FileError when the file cannot be written.
int writeReportPdf(const Report &report, const QString &path);

// Database colours as printed: system colours of the desktop theme take
// fixed light shades, so that a page prints the same on every workstation.
QColor printColour(quint32 value);

} // namespace calvenor::reports
