#include "ProcessClock.h"

// Systems whose process start time is not read here: the trace falls back to its clock from main().
qint64 ProcessAgeMs()
{
    return -1;
}
