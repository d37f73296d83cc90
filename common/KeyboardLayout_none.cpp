#include "KeyboardLayout.h"

// Without a platform layout, keys are known by the keys that toolkits report.
KeyboardLayout KeyboardLayout::active()
{
    return {};
}
