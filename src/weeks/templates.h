// Week templates ("modèles de semaine"): named, reusable weeks of activities
// that the annual planning gives to each week of a person's school year.
// Table Modele_semaine; the activities are rows of Detail_modele_semaine.
#pragma once

#include "store/optimistic.h"
#include "store/store.h"
#include "weeks/activity.h"

#include <QList>
#include <QString>

#include <optional>

namespace calvenor::weeks {

struct WeekTemplate {
    qint64 code = 0;              // `Code semaine`; 0 while not yet saved
    QString name;                 // `Nom Semaine`
    QString description;          // `Description`
    std::optional<Colour> colour; // `Couleur`, the colour of its weeks in the annual planning
    std::optional<float> total;   // `Total_semaine`, weighted hours of the week
    bool night = false;           // `Nuit`: laid out on the night axis
};

// Every template, ordered by name (the list view).
QList<WeekTemplate> listTemplates(Store &store);
// With `version`, the template's version as read (see store/optimistic.h).
std::optional<WeekTemplate> readTemplate(Store &store, qint64 code, RecordVersion *version = nullptr);
// The template's own columns that the view writes: name, description,
// colour, night flag (the activities are written one by one, at once).
RecordRows templateRecordRows(qint64 code);

// Saves the template record: an empty name or description is stored as one
// blank (and so written back into `t`); a new template gets its key from the
// engine, written into t.code. Returns the key. With the `version` read by
// readTemplate(), a template that another workstation changed meanwhile is
// refused (RecordChanged, nothing written); `version` follows every write
// here, including the night switch and the colour.
qint64 saveTemplate(Store &store, WeekTemplate &t, RecordVersion *version = nullptr);
void setTemplateNight(Store &store, qint64 code, bool night, RecordVersion *version = nullptr);
void setTemplateColour(Store &store, qint64 code, const std::optional<Colour> &colour, RecordVersion *version = nullptr);

// Writes the week total when it differs from the stored one (or none is
// stored). Returns true when it wrote.
bool storeWeekTotal(Store &store, qint64 code, float total);

// The weeks of annual plannings that use the template.
int templateUseCount(Store &store, qint64 code);
// Deletes the template and its activities. Refused (Refusal saying how many
// weeks use it, nothing deleted) while a week of an annual planning uses it.
void deleteTemplate(Store &store, qint64 code);

// A copy of the template under a new name with the source's description,
// colour and week total, and a copy of every activity; the night flag is not
// carried over. An empty name is refused (StoreError BadInput). Returns the
// new key.
qint64 duplicateTemplate(Store &store, qint64 source, const QString &name);

} // namespace calvenor::weeks
