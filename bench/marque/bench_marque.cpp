#include "marque.h"
#include "playermarque.h"
#include "widgetbench.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <benchmark/benchmark.h>

namespace {

// One animation tick of the player's marquee: the motion step and the immediate repaint of
// the shown control through Qt's backing store, for each way of combining the layers.
void BM_MarqueFrame(benchmark::State& state) {
    KVMarque marque;
    ApplyPlayerSettings(marque);
    marque.SetBallType(KVMarque::tballstyle(state.range(0)));
    marque.SetRandomSeed(1);
    marque.show();
    QCoreApplication::processEvents();
    marque.SetActive(true);
    for (auto _ : state) {
        marque.StepMotion();
        marque.repaint();
    }
    state.SetLabel(QMetaEnum::fromType<KVMarque::tballstyle>().valueToKey(int(state.range(0))));
}
BENCHMARK(BM_MarqueFrame)->DenseRange(KVMarque::Transparent, KVMarque::Spotlight);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}
