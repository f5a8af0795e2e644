// A long paper tape: opening a 100,000-row tape file (until its rows are in
// the list, read on the loading thread), the GUI thread's part of taking a
// 1,000,000-row one, and printing one more
// row while the panel is shown (the append alone, the append with the
// repaint it causes, and the repaint of the list alone); the heap a row
// takes, loaded and printed.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <malloc.h>

#include <memory>
#include <stop_token>
#include <string>

#include "engine/global_variables.h"
#include "tape/tape_container.h"
#include "tape/tape_list.h"
#include "tape/tape_store.h"

namespace {

constexpr int kRows = 100000;

// Opens the panel and serves its event loop until the file's rows are in.
void OpenAndWait(Gui::TapeContainer& panel) {
    panel.Event_Open();
    while (panel.Loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A shown panel whose folder holds a 100,000-row tape file.
struct LongTape {
    QTemporaryDir dir;
    Gui::TapeContainer panel;

    LongTape() {
        TapeFile::Rows rows;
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
        OpenAndWait(tape.panel);
        QCoreApplication::processEvents(); // the list lays out and paints
    }
    state.counters["rows"] = static_cast<double>(tape.panel.rows().size());
}
BENCHMARK(BM_OpenTape100k)->Unit(benchmark::kMillisecond);

// What the GUI thread spends on a tape file's rows once they have been read
// elsewhere: taking 1,000,000 rows into a shown panel, laid out and painted
// (the reading itself, on its own thread, is not timed: its rows are made
// before each round).
void BM_RowsComeIn1M(benchmark::State& state) {
    LongTape tape;
    TapeFile::Rows read(1000000, TapeFile::Row{"[ + ] =", " 84,757.00"});
    auto next = std::make_shared<TapeFile::Rows>();
    tape.panel.setReader([next](const QString&, const TapeFile::Limits&, std::stop_token) {
        return TapeStore::LoadResult{std::move(*next), TapeStore::LoadStatus::Loaded};
    });
    for (auto _ : state) {
        state.PauseTiming();
        tape.panel.buClear_MouseDown(0, 0); // the rows of the round before go
        *next = read;
        state.ResumeTiming();
        OpenAndWait(tape.panel);
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(tape.panel.rows().size());
}
BENCHMARK(BM_RowsComeIn1M)->Unit(benchmark::kMillisecond);

void BM_PrintRowOnLongTape(benchmark::State& state) {
    LongTape tape;
    OpenAndWait(tape.panel);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        tape.panel.PrintKey("[ g ] [ LST x ]", " 1.00");
        QCoreApplication::processEvents(); // scrolled and painted
    }
}
BENCHMARK(BM_PrintRowOnLongTape)->Unit(benchmark::kMicrosecond);

void BM_PrintRowAppendOnly(benchmark::State& state) {
    LongTape tape;
    OpenAndWait(tape.panel);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        tape.panel.PrintKey("[ g ] [ LST x ]", " 1.00");
    }
}
BENCHMARK(BM_PrintRowAppendOnly)->Unit(benchmark::kMicrosecond);

void BM_PaintTallList(benchmark::State& state) {
    LongTape tape;
    OpenAndWait(tape.panel);
    QCoreApplication::processEvents();
    QImage image(tape.panel.lbList()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        tape.panel.lbList()->viewport()->render(&image);
    }
}
BENCHMARK(BM_PaintTallList)->Unit(benchmark::kMicrosecond);

// Large blocks (a long tape's store) are mapped apart from the heap proper.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The heap each row of a 1,000,000-row tape file takes once loaded, and each
// of 100,000 rows printed after it (hidden panel: the rows alone). Texts are
// short enough to sit inside their strings, so this is the store's cost.
void BM_HeapPerRow(benchmark::State& state) {
    constexpr int kLoaded = 1000000;
    constexpr int kPrinted = 100000;
    QTemporaryDir dir;
    {
        TapeFile::Rows rows(kLoaded, TapeFile::Row{"[ + ] =", " 84,757.00"});
        TapeStore::Save(dir.filePath(QStringLiteral("PaperData.txt")), rows);
    }
    double loaded = 0;
    double printed = 0;
    for (auto _ : state) {
        Gui::TapeContainer panel;
        panel.setDataFolder(dir.path());
        const std::size_t empty = HeapInUse();
        OpenAndWait(panel);
        const std::size_t afterLoad = HeapInUse();
        for (int i = 0; i < kPrinted; ++i)
            panel.PrintKey("[ + ] =", " 84,757.00");
        const std::size_t afterPrint = HeapInUse();
        loaded += (static_cast<double>(afterLoad) - static_cast<double>(empty)) / kLoaded;
        printed += (static_cast<double>(afterPrint) - static_cast<double>(afterLoad)) / kPrinted;
    }
    state.counters["bytes_per_loaded_row"] = loaded / static_cast<double>(state.iterations());
    state.counters["bytes_per_printed_row"] = printed / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeapPerRow)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
