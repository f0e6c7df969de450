/*
 * The one process-wide detail flag, created empty on first use.
 */
#include "shell/reportrequest.h"

namespace calvenor {

QString &dayListDetailFlag()
{
    static QString flag;
    return flag;
}

} // namespace calvenor
