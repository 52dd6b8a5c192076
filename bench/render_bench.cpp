// Benchmarks of the work the game does per frame and per move, on the
// headless backend: composing a whole frame of the main screen, a move
// clicked on the board (with its redraw), and start-up to the main screen.
// bash bench/run builds it; run build-bench/tictactoe_bench.

#include <benchmark/benchmark.h>

#include "tests/support/test_game.h"

namespace {

// The game started up to its main screen.
struct Game : TestGame<> {
  Game(int w, int h) : TestGame(w, h) { StartGame(); }
};

void BM_ComposeMainScreenFrame(benchmark::State& state) {
  Game game(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    game.app.MarkDirty();
    benchmark::DoNotOptimize(game.backend.Snapshot().pixels.data());
  }
}
BENCHMARK(BM_ComposeMainScreenFrame)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_ClickAMoveAndRedraw(benchmark::State& state) {
  Game game(1920, 1080);
  for (auto _ : state) {
    state.PauseTiming();
    game.forms.form111.Close();
    game.forms.form111.Show();
    game.app.PresentIfDirty();
    state.ResumeTiming();
    game.ClickOn(game.Main().ImgAnnTool5);
    game.app.PresentIfDirty();
  }
}
BENCHMARK(BM_ClickAMoveAndRedraw)->Unit(benchmark::kMicrosecond);

void BM_StartUpToTheMainScreen(benchmark::State& state) {
  for (auto _ : state) {
    Game game(1920, 1080);
    game.app.PresentIfDirty();
  }
}
BENCHMARK(BM_StartUpToTheMainScreen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
