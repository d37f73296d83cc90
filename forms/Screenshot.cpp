#include "Screenshot.h"

#include "LaunchProfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QStandardPaths>

static const LaunchProfile Profile;

QString ScreenshotFolder()
{
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        pictures = QDir::homePath();
    return QDir(pictures).filePath(Profile.DisplayName);
}

QString SaveScreenshot(const QImage &picture, const QString &folder, const QString &name, const QDateTime &when,
                       QString *error)
{
    if (picture.isNull()) {
        *error = QStringLiteral("游戏画面还没有显示出来。");
        return {};
    }
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        *error = QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder));
        return {};
    }
    const QString stem = name + QLatin1Char(' ') + when.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString path = QDir(folder).filePath(stem + QStringLiteral(".png"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(stem + QStringLiteral(" (%1).png").arg(n));
    // Written beside it under a temporary name and renamed when complete; dropped when anything fails.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("无法写入文件夹 %1").arg(QDir::toNativeSeparators(folder));
        return {};
    }
    if (!picture.save(&file, "PNG") || !file.commit()) {
        file.cancelWriting();
        *error = QStringLiteral("无法写入文件夹 %1（磁盘已满或没有权限）").arg(QDir::toNativeSeparators(folder));
        return {};
    }
    return path;
}
