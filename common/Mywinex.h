#pragma once

#include <QImage>
#include <QString>

class QScreen;
class QWidget;

// Window-state helpers shared by the windows.
void ShowAndRaise(QWidget *window); // shown, on top and with the focus
void ActivateAndMaximize(QWidget *window); // raise and activate now, maximise from the event loop
// A maximised window is put onto its own screen's work area, where the window manager publishes one (where
// it does not, the work area is what it maximised to, and a geometry of ours would contradict it: Wayland
// ends the program over it). A restored window larger than the work area, or partly off it, is put within.
void FitToWorkArea(QWidget *window);
void MinimizeWindow(QWidget *window);
void ToggleMaximize(QWidget *window);
// The screen the player is looking at: the one with the pointer, else the primary one.
QScreen *ScreenWithPointer();
void CentreOnWorkArea(QWidget *window, const QScreen *screen);

// Decodes the picture resource `name` of `type` (":/<type>/<name>", names matched without regard to
// case). False when there is no such resource, and `image` is left as it was; a resource that does not
// decode still gives true with a null image.
bool LoadResourceImage(const QString &name, const QString &type, QImage &image);

// Opens an address (or a local path) with the desktop's default handler.
void ShellOpen(const QString &target);

// True for the addresses a web page may hand to the desktop's opener: http and https only.
bool IsWebAddress(const QString &address);

// One string value of the per-user store, under a registry-style key path such as
// "Software\A\B\". A missing key or value reads as an empty string; a value that is not a string raises
// ERegistryException. `configRoot` replaces the per-user configuration folder (tests); empty means the
// platform's own.
QString ReadRegString(const QString &keyPath, const QString &valueName, const QString &configRoot = {});
void WriteRegString(const QString &keyPath, const QString &valueName, const QString &value,
                    const QString &configRoot = {});

// The settings file that holds `keyPath` on this platform (INI formats only).
QString RegistryKeyFile(const QString &keyPath, const QString &configRoot = {});

// True when `address` is the game-start address.
bool IsStartPageUrl(const QString &address);

// Makes sure the user's desktop carries the shortcut "<DisplayName>.desktop". When it is missing, copies
// the running executable to <programFilesDir>/<DisplayName>/Zorvek (the folder made one level deep) with
// the icon beside it, and writes the shortcut pointing at the copy, or at the running executable when
// the copy cannot be made. Quiet on every failure. The no-argument form uses the user's desktop (when
// that folder exists), /opt and this process's executable.
void InstallDesktopShortcut();
void InstallDesktopShortcut(const QString &desktopDir, const QString &programFilesDir, const QString &runningExe);

// Writes <desktopDir>/<name>.desktop launching `target` (an entry with the icon file `iconPath` when
// given), whole or not at all, executable, and asks gio to mark it trusted. False when it was not
// written, also for a name or path with a control character, which an entry cannot carry.
bool CreateDesktopShortcut(const QString &name, const QString &target, const QString &desktopDir,
                           const QString &iconPath = {});
