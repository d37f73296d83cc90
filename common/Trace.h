#pragma once

class QWidget;

// Start-up milestones for measuring. With ZORVEK_TRACE=1 in the environment each milestone prints one line
// "zorvek-trace: NAME MS" to stderr, MS being whole milliseconds since the process started; every name is
// printed at most once per process. Without the variable nothing is printed and nothing is watched.
bool TraceEnabled();
void TraceMilestone(const char *name);

// Prints the milestone once the window's first paint while exposed has been flushed to the window system
// (the picture is on screen); the launcher marks its own first picture the same way. Does nothing
// without tracing.
void TraceFirstPicture(QWidget *window, const char *name);
