/*
 * Returns the one process-wide instance, built on the first call.
 */
#include "ui/TransparentCalloutLaf.h"

namespace BrenDialog
{
TransparentCalloutLaf& transparentCalloutLaf()
{
    static TransparentCalloutLaf instance;
    return instance;
}
} // namespace BrenDialog
