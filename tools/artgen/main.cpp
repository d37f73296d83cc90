// Draws every picture the launcher and the game window use, so the artwork can be rebuilt and restyled from code.
#include "art.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    // Nothing is shown on screen; the offscreen platform keeps this runnable on build machines without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <output-directory> [<icon-theme-directory>]\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    // Each picture at 1x and, from the same drawing with twice the pixels, at 2x.
    bool ok = true;
    for (const int scale : {1, 2}) {
        art::setScale(scale);
        ok &= art::writeIcons(dir);
        ok &= art::writeLauncher(dir);
        ok &= art::writeGameBar(dir);
        ok &= art::writeSetup(dir);
    }
    art::setScale(1);
    if (argc == 3)
        ok &= art::writeThemeIcons(QString::fromLocal8Bit(argv[2]));
    return ok ? 0 : 1;
}
