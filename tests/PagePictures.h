#pragma once

#include "GameForm.h"
#include "PageHost.h"
#include "PageTestHelpers.h"

#include <QImage>
#include <QRgb>
#include <QScreen>

// The game page's pictures as the screen shows them and as the program saves them.

// A picture that stands still over the game's moving one, in stripes a few pixels wide across and down that
// tell any shift or scaling; or the game's own again.
inline void StandStill(TPageHost *page, bool on)
{
    RunPageScriptAndWait(
        page,
        on ? QStringLiteral("(() => { const d = document.getElementById('zt-still') || document.createElement('div'); "
                            "d.id = 'zt-still'; d.style.cssText = 'position:fixed;left:0;top:0;right:0;bottom:0;"
                            "z-index:2147483647;background:repeating-linear-gradient(90deg,rgba(200,40,30,.6) 0 3px,"
                            "transparent 3px 7px),repeating-linear-gradient(180deg,#203080 0 2px,#e0d040 2px 5px)'; "
                            "document.body.appendChild(d); return 1; })()")
           : QStringLiteral("document.getElementById('zt-still').remove()"));
}

inline bool ColoursNear(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 2 && qAbs(qGreen(a) - qGreen(b)) <= 2 && qAbs(qBlue(a) - qBlue(b)) <= 2;
}

// Whether `shown` is the still picture: the same every 35 points across and down (but for the browser's
// dithering), which the game's scene never is.
inline bool IsStill(const QImage &shown)
{
    if (shown.width() < 400 || shown.height() < 400)
        return false;
    for (int y = 0; y + 35 < shown.height(); y += 13) {
        for (int x = 0; x + 35 < shown.width(); x += 17) {
            const QRgb p = shown.pixel(x, y);
            if (!ColoursNear(shown.pixel(x + 35, y), p) || !ColoursNear(shown.pixel(x, y + 35), p))
                return false;
        }
    }
    return true;
}

// The page area as the screen shows it, in global coordinates: the frame, less what lies past the window.
inline QRect PageAreaOnScreen(TgameWin *game)
{
    const QWidget *frame = game->findChild<QWidget *>(QStringLiteral("GameWebFrame"));
    const QRect inWindow = QRect(frame->mapTo(game, QPoint()), frame->size()) & game->rect();
    return QRect(game->mapToGlobal(inWindow.topLeft()), inWindow.size());
}

inline QImage OnScreen(QScreen *screen, const QRect &area)
{
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// The first point where the pictures differ by more than rounding, as text; empty when they are the same.
inline QString FirstDifference(const QImage &saved, const QImage &shown)
{
    if (saved.size() != shown.size())
        return QStringLiteral("sizes %1x%2, %3x%4")
            .arg(saved.width())
            .arg(saved.height())
            .arg(shown.width())
            .arg(shown.height());
    for (int y = 0; y < saved.height(); ++y) {
        for (int x = 0; x < saved.width(); ++x) {
            if (!ColoursNear(saved.pixel(x, y), shown.pixel(x, y)))
                return QStringLiteral("at %1,%2: saved %3, shown %4")
                    .arg(x)
                    .arg(y)
                    .arg(saved.pixelColor(x, y).name(), shown.pixelColor(x, y).name());
        }
    }
    return QString();
}
