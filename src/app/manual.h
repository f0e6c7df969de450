// The program's manual: the sections every part of the program writes,
// gathered into one page.
#pragma once

#include <QString>

namespace calvenor {

QString programManualHtml();

} // namespace calvenor
