#pragma once

#include <QString>

class QDateTime;
class QImage;

// Where the screenshots of the game go: a folder named for the game in the player's Pictures folder.
QString ScreenshotFolder();

// Writes `picture` as PNG into `folder` (made when missing) as "<name> <yyyy-MM-dd HH.mm.ss>.png", with
// " (2)", " (3)"... when that name is taken. The file is written whole under another name first and then
// renamed: it is there complete or not at all. Gives the file's path, or an empty one and `error` says why.
QString SaveScreenshot(const QImage &picture, const QString &folder, const QString &name, const QDateTime &when,
                       QString *error);
