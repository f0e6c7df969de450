/*
 * Keeps one process-wide write rule in a function-local static; canWrite applies it, or allows
 * writing while it is empty.
 */
#include "weeks/rights.h"

namespace calvenor::weeks {

namespace {
WriteRule &rule()
{
    static WriteRule r;
    return r;
}
} // namespace

bool canWrite(std::optional<qint64> category)
{
    return rule() ? rule()(category) : true;
}

void setWriteRule(WriteRule r)
{
    rule() = std::move(r);
}

} // namespace calvenor::weeks
