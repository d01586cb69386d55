#include "mmgadget.h"
#include "widgetbench.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// Opens the knob's paint step to the benchmark.
class BenchKnob : public TRotaryKnob {
public:
    using TRotaryKnob::Paint;
};

// One paint of the volume knob: the whole picture drawn into the off-screen image and
// copied onto the target in one step.
void BM_KnobPaint(benchmark::State& state) {
    BenchKnob knob;
    knob.resize(30, 28);
    knob.SetMin(1);
    knob.SetPosition(7);
    QImage screen(30, 28, QImage::Format_ARGB32_Premultiplied);
    QPainter target(&screen);
    for (auto _ : state)
        knob.Paint(target);
    benchmark::DoNotOptimize(screen.constBits());
}
BENCHMARK(BM_KnobPaint);

// A value change as a drag makes it: the new position and the immediate repaint of the
// shown control through Qt's backing store.
void BM_KnobSetPositionRepaint(benchmark::State& state) {
    TRotaryKnob knob;
    knob.resize(30, 28);
    knob.SetMin(1);
    knob.show();
    QCoreApplication::processEvents();
    std::int16_t position = 1;
    for (auto _ : state) {
        position = position == 10 ? 1 : position + 1;
        knob.SetPosition(position);
    }
}
BENCHMARK(BM_KnobSetPositionRepaint);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}
