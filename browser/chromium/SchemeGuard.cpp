#include "SchemeGuard.h"

namespace {

// In our world, out of the page's reach: the navigate event is the document's, whichever world listens.
// The schemes are those the engine shows itself (IsEngineAddress); javascript: addresses run in the page
// and are no navigation.
const char Guard[] = R"JS((function () {
    if (!window.navigation) return;
    var shown = ['http:', 'https:', 'about:', 'data:', 'blob:'];
    navigation.addEventListener('navigate', function (e) {
        if (e.cancelable && shown.indexOf(new URL(e.destination.url).protocol) < 0) e.preventDefault();
    });
})();)JS";

} // namespace

void TChromiumSchemeGuard::Attached()
{
    Command(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
            {{QStringLiteral("source"), QString::fromLatin1(Guard)}, {QStringLiteral("worldName"), OurWorld()}});
}

void TChromiumSchemeGuard::FrameAttached(const Send &frame)
{
    frame(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
          {{QStringLiteral("source"), QString::fromLatin1(Guard)}, {QStringLiteral("worldName"), OurWorld()}}, {});
}
