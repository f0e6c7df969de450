// The job description as a word-processing document: a template holding the
// bookmarks "NOM", "I", "II", "III", "IIIa", "IV" ... "XI" is filled with the
// person's name and the twelve texts, and written as a new file. Two formats:
// OpenDocument text (.odt) and Office Open XML (.docx).
//
// The templates are the program's own (defaultJobTemplate()); a school may
// lay its own beside the database as "fp.odt" / "fp.docx" with the same
// bookmarks (a generated document keeps them, so it can serve as one). A
// template is only read, never changed.
#pragma once

#include "staff/jobdescription.h"

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>

#include <optional>

namespace calvenor::staff {

enum class DocumentFormat { Odt, Docx };

// By the file's extension (compared in lower case); nothing for another one.
std::optional<DocumentFormat> documentFormatOf(const QString &path);
QString documentExtension(DocumentFormat format); // "odt", "docx"

struct JobDocumentValues {
    QString civilite, prenom, nom;
    JobTexts texts;
    QString ville; // the school's town
    QDate today;
};
// The person's values and the school's town; nothing for an unknown person.
std::optional<JobDocumentValues> jobDocumentValues(Store &store, qint64 person, const QDate &today = QDate::currentDate());

// What each bookmark receives: "NOM" the civility, first name and name;
// "I" ... "XI" the twelve texts. In the Word form, "XI" ends with four line
// breaks, the school's town, ",le " and the date (dd/mm/yyyy); the
// OpenDocument form holds the last text alone.
QMap<QString, QString> jobBookmarkValues(const JobDocumentValues &values, DocumentFormat format);
// The thirteen bookmark names, in the document's order.
QStringList jobBookmarkNames();

// The program's own template: a title, the four groups with their section
// captions, and an empty bookmark under each.
QByteArray defaultJobTemplate(DocumentFormat format);

// The package of `templatePackage` with each bookmark's content replaced by
// its value (line feeds become line breaks). Refusal when the package is not
// a document of that format or lacks one of the bookmarks of `values`.
QByteArray fillJobTemplate(const QByteArray &templatePackage, DocumentFormat format, const QMap<QString, QString> &values);

// The template used for a format: the school's "fp.odt" / "fp.docx" beside
// the database when there is one, otherwise the program's own. `source`
// receives the school's file or the empty text.
QByteArray jobTemplate(const Store &store, DocumentFormat format, QString *source = nullptr);

// Writes the job description of `person` to `path` (format by extension),
// always as a new complete file (through a temporary file of the same
// folder). Refusal for another extension, an unknown person or a template
// lacking a bookmark; StoreError FileError when the file cannot be written.
void writeJobDescriptionDocument(Store &store, qint64 person, const QString &path, const QDate &today = QDate::currentDate());

} // namespace calvenor::staff
