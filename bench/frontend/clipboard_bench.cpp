// What a paste costs the window besides the clipboard's fetch: reading the
// number out of the text, for a number and for megabytes of digits, which
// are refused by their length before they are trimmed or converted.
#include <benchmark/benchmark.h>

#include <QString>

#include "panel/clipboard_number.h"

namespace {

void BM_ClipboardNumber(benchmark::State& state) {
    const QString text =
        state.range(0) == 0 ? QStringLiteral(" 1234.5\n") : QString(state.range(0), QLatin1Char('7'));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Gui::ClipboardNumber(text));
    }
}
BENCHMARK(BM_ClipboardNumber)->Arg(0)->Arg(1'000'000)->Arg(8'000'000)->Unit(benchmark::kMicrosecond);

} // namespace
