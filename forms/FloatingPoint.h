#pragma once

// The GUI thread's floating-point environment while game windows exist: the first hold saves the
// environment and masks every floating-point exception (pending flags cleared first); each further hold
// masks again; the last release brings the saved environment back.
void HoldFloatingPointMask();
void ReleaseFloatingPointMask();
