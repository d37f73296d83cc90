#include "EngineSwitches.h"

QByteArrayList EngineSwitches()
{
    return {QByteArrayLiteral("--disable-features=IntensiveWakeUpThrottling")};
}
