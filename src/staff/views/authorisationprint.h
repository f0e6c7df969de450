// The printed request for an absence authorisation: one A4 page, portrait,
// drawn for the printer at its own resolution. The same drawing feeds the
// print preview and the PDF file.
#pragma once

#include "staff/authorisationform.h"

class QPrinter;
class QWidget;

namespace calvenor::staff {

// A4 portrait, 15 mm margins.
void setUpAuthorisationPage(QPrinter &printer);

// Draws the page; false when the printer could not be opened.
bool printAuthorisationForm(const AuthorisationForm &form, QPrinter *printer);

// The print preview, from which the user prints or saves a PDF file.
void showAuthorisationPreview(const AuthorisationForm &form, QWidget *parent);

// Writes the page to a PDF file; throws StoreError FileError when it cannot.
void saveAuthorisationPdf(const AuthorisationForm &form, const QString &path);

} // namespace calvenor::staff
