#include "ZoomStore.h"

#include "Exceptions.h"
#include "LaunchProfile.h"
#include "Mywinex.h"

#include <QtGlobal>

static const LaunchProfile Profile;
static const QString ZoomValueName = QStringLiteral("Zoom");

namespace ZoomStore {

int Stored()
{
    try {
        bool ok = false;
        const int percent = ReadRegString(Profile.RegistryKey, ZoomValueName).toInt(&ok);
        return ok && percent >= MinZoom && percent <= MaxZoom ? percent : 100;
    } catch (const Exception &) {
        return 100; // a value of another type is not ours
    }
}

int Store(int percent)
{
    percent = qBound(MinZoom, percent, MaxZoom);
    try {
        WriteRegString(Profile.RegistryKey, ZoomValueName, QString::number(percent));
    } catch (const Exception &) {
        // The zoom still applies to this window; only remembering it failed.
    }
    return percent;
}

} // namespace ZoomStore
