#include "core/ProcessLocale.h"

#include <clocale>

void fixProcessLocale()
{
    // An environment naming a missing locale leaves the character type at "C".
    if (std::setlocale (LC_CTYPE, "") == nullptr)
        std::setlocale (LC_CTYPE, "C");
    std::setlocale (LC_NUMERIC, "C");
}
