/*
 * Hands out one function-local static document, created at first use.
 */
#include "extract/ChartOptions.h"

namespace shangque {

JsonDoc& ChartOptions::Document()
{
    static JsonDoc document;
    return document;
}

} // namespace shangque
