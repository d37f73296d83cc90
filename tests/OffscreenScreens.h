#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <initializer_list>
#include <unistd.h>

// Screens of Qt's offscreen platform as a test needs them (its own default is one 800 x 600 screen), each
// "name x y width height dpr". Call before the application object is made; the file is removed with the
// returned guard.
class OffscreenScreens
{
public:
    explicit OffscreenScreens(std::initializer_list<const char *> screens)
        : FPath(QDir::temp().filePath(QStringLiteral("zorvek-screens-%1.json").arg(getpid())))
    {
        QByteArray json = "{\"screens\": [";
        for (const char *screen : screens) {
            const QList<QByteArray> f = QByteArray(screen).split(' ');
            json += "{\"name\": \"" + f[0] + "\", \"x\": " + f[1] + ", \"y\": " + f[2] + ", \"width\": " + f[3]
                + ", \"height\": " + f[4] + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": " + f[5] + "},";
        }
        json.chop(1);
        json += "]}";
        QFile file(FPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(json);
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + FPath.toLocal8Bit());
    }
    ~OffscreenScreens() { QFile::remove(FPath); }

private:
    QString FPath;
};
