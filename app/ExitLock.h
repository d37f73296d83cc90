#pragma once

#include <QString>

// A lock that a process keeps from the moment it takes it until the process ends, however it ends: the
// system lets go of it with the process, after everything else the process held. True when this process
// holds the lock on `path` now; false while another process holds it. Where the file cannot be made the
// lock is not taken and this answers true.
bool HoldUntilExit(const QString &path);
