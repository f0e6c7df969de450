/*
 * Builds the whole manual by gathering the sections of each program part, in a fixed order, and
 * handing them to manualHtml for the one page.
 */
#include "app/manual.h"

#include "app/firststepsview.h"
#include "shell/views/helpview.h"
#include "staff/views/staffmanual.h"
#include "tracking/views/countcommands.h"
#include "weeks/views/weeksmanual.h"

namespace calvenor {

QString programManualHtml()
{
    std::vector<ManualSection> sections;
    // Sections keep the order of the parts listed here, and within a part the order its function
    // returns.
    for (auto part : {shellManualSections, firstStepsManualSections, staffManualSections, weeksManualSections,
                      countsManualSections, weeklySchedulesManualSections})
        for (ManualSection &section : part())
            sections.push_back(std::move(section));
    return manualHtml(std::move(sections));
}

} // namespace calvenor
