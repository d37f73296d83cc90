#include "FloatingPoint.h"

#include <cfenv>

namespace {

int Holders = 0;
std::fenv_t Saved;

void MaskAllExceptions()
{
    std::feclearexcept(FE_ALL_EXCEPT);
#ifdef __GLIBC__
    fedisableexcept(FE_ALL_EXCEPT);
#else
    // Elsewhere the default environment is the one with every exception masked.
    std::fesetenv(FE_DFL_ENV);
#endif
}

} // namespace

void HoldFloatingPointMask()
{
    if (Holders++ == 0)
        std::fegetenv(&Saved);
    MaskAllExceptions();
}

void ReleaseFloatingPointMask()
{
    if (Holders == 0)
        return;
    if (--Holders == 0)
        std::fesetenv(&Saved);
}
