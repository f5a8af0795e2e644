// A long paper tape: opening a 100,000-row tape file, and printing one more
// row while the panel is shown (the append alone, the append with the
// repaint it causes, and the repaint of the list alone).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QTableView>
#include <QTemporaryDir>

#include <string>

#include "engine/global_variables.h"
#include "tape/tape_container.h"
#include "tape/tape_store.h"

namespace {

constexpr int kRows = 100000;

// A shown panel whose folder holds a 100,000-row tape file.
struct LongTape {
    QTemporaryDir dir;
    Gui::TapeContainer panel;

    LongTape() {
        TapeFile::Rows rows;
        rows.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            rows.push_back({"[ f ] [ NPV ] " + std::to_string(i), " 1,234,567.89"});
        TapeStore::Save(dir.filePath(QStringLiteral("PaperData.txt")), rows);
        panel.setDataFolder(dir.path());
        panel.setGeometry(0, 0, 250, 1400);
        panel.show();
        QCoreApplication::processEvents();
    }
};

void BM_OpenTape100k(benchmark::State& state) {
    LongTape tape;
    for (auto _ : state) {
        tape.panel.Event_Open();
        QCoreApplication::processEvents(); // the list lays out and paints
    }
    state.counters["rows"] = static_cast<double>(tape.panel.rows().size());
}
BENCHMARK(BM_OpenTape100k)->Unit(benchmark::kMillisecond);

void BM_PrintRowOnLongTape(benchmark::State& state) {
    LongTape tape;
    tape.panel.Event_Open();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        tape.panel.PrintKey("[ g ] [ LST x ]", " 1.00");
        QCoreApplication::processEvents(); // scrolled and painted
    }
}
BENCHMARK(BM_PrintRowOnLongTape)->Unit(benchmark::kMicrosecond);

void BM_PrintRowAppendOnly(benchmark::State& state) {
    LongTape tape;
    tape.panel.Event_Open();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        tape.panel.PrintKey("[ g ] [ LST x ]", " 1.00");
    }
}
BENCHMARK(BM_PrintRowAppendOnly)->Unit(benchmark::kMicrosecond);

void BM_PaintTallList(benchmark::State& state) {
    LongTape tape;
    tape.panel.Event_Open();
    QCoreApplication::processEvents();
    QImage image(tape.panel.lbList()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        tape.panel.lbList()->viewport()->render(&image);
    }
}
BENCHMARK(BM_PaintTallList)->Unit(benchmark::kMicrosecond);

} // namespace
