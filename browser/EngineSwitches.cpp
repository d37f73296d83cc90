#include "EngineSwitches.h"

#include <QByteArray>
#include <optional>

namespace {
const char FlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
std::optional<QByteArray> userFlags; // the variable as it was; nullopt until chosen
bool chosen = false;
} // namespace

void ChooseEngineSwitches()
{
    if (chosen)
        return;
    chosen = true;
    const bool set = qEnvironmentVariableIsSet(FlagsVariable);
    userFlags = set ? std::optional<QByteArray>(qgetenv(FlagsVariable)) : std::nullopt;
    // The engine adds its own disabled features to the list rather than replacing it; a list of the user's
    // gets ours added, since a second one would replace it.
    const QByteArray feature = "IntensiveWakeUpThrottling";
    const QByteArray option = "--disable-features=";
    QByteArray flags = userFlags.value_or(QByteArray());
    const qsizetype at = flags.indexOf(option);
    if (at >= 0)
        flags.insert(at + option.size(), feature + ',');
    else
        flags += (flags.isEmpty() ? QByteArray() : QByteArray(" ")) + option + feature;
    qputenv(FlagsVariable, flags);
}

void EngineSwitchesApplied()
{
    if (!chosen)
        return;
    if (userFlags)
        qputenv(FlagsVariable, *userFlags);
    else
        qunsetenv(FlagsVariable);
    userFlags.reset();
}
