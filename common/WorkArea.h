#pragma once

#include <QList>
#include <QRect>

class QScreen;

// The part of a screen that windows may cover: the screen less the panels along its edges. Qt gives it
// for a single screen only; with several, the desktop's one work area spans all of them. Where the window
// manager publishes none (weston), the geometry it gave a maximised window there, once one was maximised.
QRect WorkAreaOf(const QScreen *screen);

// The geometry, in logical pixels, the window manager gave a window of ours maximised on `screen`: where it
// publishes no work area (DesktopWorkArea), this is the one it keeps. False where it publishes one.
bool NoteMaximisedGeometry(const QScreen *screen, const QRect &geometry);

// A strip a panel keeps for itself along one edge of the whole desktop, in the window manager's terms
// (_NET_WM_STRUT_PARTIAL): its depth from that edge and the span it covers along it, in device pixels.
struct PanelStrut
{
    enum Edge { Left, Right, Top, Bottom } edge;
    int depth;
    int spanStart;
    int spanEnd; // inclusive
};

// `screen` less the struts that reach into it, all in device pixels of a desktop of `desktop` size.
QRect WorkAreaWithin(const QRect &screen, const QList<PanelStrut> &struts, const QSize &desktop);

// The panels' struts on the running desktop; empty where the platform has none to read.
QList<PanelStrut> DesktopStruts();

// The window manager's one work area for the whole desktop (_NET_WORKAREA), in device pixels; empty
// where there is none.
QRect DesktopWorkArea();

// True where a window manager gives a maximised window its geometry (X11, Wayland); false on Qt's
// offscreen platform, which has none.
bool WindowManagerMaximises();
