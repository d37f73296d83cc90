#pragma once

#include <QtGlobal>

// Milliseconds since the operating system started this process, on the clock its kernel keeps the start
// time in; -1 where the system does not tell.
qint64 ProcessAgeMs();
