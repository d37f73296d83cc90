// The launcher's composition: one button changing state (what a hover costs) against the full
// 1024 x 793 picture (the first composition). Run with QT_QPA_PLATFORM=offscreen.
#include "ExGdiButton.h"
#include "OffscreenScreens.h"
#include "startForm.h"

#include <QApplication>
#include <QEnterEvent>
#include <benchmark/benchmark.h>

namespace {

TstartWin *launcher()
{
    static TstartWin *w = [] {
        auto *win = new TstartWin; // lives for the whole run
        win->FormPaint();
        return win;
    }();
    return w;
}

void crossing(ExGdiButton *button, bool in)
{
    const QPointF at(1, 1);
    if (in) {
        QEnterEvent e(at, at, at);
        QApplication::sendEvent(button, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(button, &e);
    }
}

void BM_FullComposition(benchmark::State &state)
{
    TstartWin *w = launcher();
    for (auto _ : state) {
        w->UpdateLayer();
        benchmark::DoNotOptimize(w->layer().constBits());
    }
}
BENCHMARK(BM_FullComposition)->Unit(benchmark::kMicrosecond);

void BM_RecomposeAfterHover(benchmark::State &state)
{
    TstartWin *w = launcher();
    bool in = false;
    for (auto _ : state) {
        in = !in;
        crossing(w->ButtonPay, in);
        benchmark::DoNotOptimize(w->FormPaint());
    }
    if (in)
        crossing(w->ButtonPay, false);
    w->FormPaint();
}
BENCHMARK(BM_RecomposeAfterHover)->Unit(benchmark::kMicrosecond);

void BM_RecomposeOverlappingButtons(benchmark::State &state)
{
    TstartWin *w = launcher();
    bool in = false;
    for (auto _ : state) {
        in = !in;
        crossing(in ? w->ButtonClose : w->ButtonMin, true);
        crossing(in ? w->ButtonMin : w->ButtonClose, false);
        benchmark::DoNotOptimize(w->FormPaint());
    }
}
BENCHMARK(BM_RecomposeOverlappingButtons)->Unit(benchmark::kMicrosecond);

void BM_PollWithoutChange(benchmark::State &state)
{
    TstartWin *w = launcher();
    for (auto _ : state)
        benchmark::DoNotOptimize(w->FormPaint());
}
BENCHMARK(BM_PollWithoutChange)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // A screen with room for the launcher at its designed size.
    const OffscreenScreens screens({"desk 0 0 1280 1024 1"});
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Zorvek"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
