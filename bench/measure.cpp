// Measures the real game against a bare SDL2 program on the X display in
// DISPLAY (bench/run starts an Xvfb for it): start-up to the first paint,
// resident memory, CPU of the program and of the X server while waiting,
// cheering and sweeping, input to present, timer ticks, and leaving; then
// the game once more with a gamepad (one of SDL's virtual pads, attached and
// pressed through the pipe the game reads its test pads from): waiting with
// the pad untouched, and a press to present against the key's. The
// programs run in turn; one table of medians is printed. With --xlib a bare
// Xlib program runs beside them, for its first paint and memory; with
// --summary one line of the display's figures is added to a file, which
// bench/run holds against the targets across display sizes.
//
//   tictactoe_measure --game G --bare B --xserver PID [--xlib X] [--summary FILE --label L]
//                     [--soundserver PID]... [--runs N] [--quick]
//   tictactoe_measure --game G --bare B --starts N   (the first paint alone, N starts each)
//   tictactoe_measure --files G --source DIR --log LOG --list FILE

#include <X11/keysym.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/file_check.h"
#include "bench/process_probe.h"
#include "bench/tick_stats.h"
#include "bench/x_watch.h"
#include "platform/ui/geometry.h"

namespace bench {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = 1'000 * kMs;

void SleepUntil(std::int64_t ns) {
  const timespec t{static_cast<time_t>(ns / kSecond), static_cast<long>(ns % kSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
  }
}

// Of the runs that gave a value.
double Median(std::vector<double> v) {
  std::erase_if(v, [](double x) { return std::isnan(x); });
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Nearest-rank percentile.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const size_t rank = static_cast<size_t>(std::ceil(p / 100 * static_cast<double>(v.size())));
  return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

// Where the game puts what the bench clicks, in physical pixels: the main
// screen's layout rules in twips (15 to a layout pixel), on the layout area
// the game takes for the display, each layout pixel `scale` physical pixels.
struct Layout {
  explicit Layout(int widthPx, int heightPx)
      : scale(ui::WholeScaleFor(widthPx, heightPx)),
        w(widthPx / scale * 15.0),
        h(heightPx / scale * 15.0),
        originX((widthPx - widthPx / scale * scale) / 2),
        originY((heightPx - heightPx / scale * scale) / 2) {}
  int scale;
  double w, h;
  int originX, originY;
  double demoLeft() const { return (w - 1815) / 2; }
  double demoTop() const { return (h - 1815) / 2 + 450; }
  double titleLeft() const { return (w - 5535) / 2; }
  double titleTop() const { return demoTop() - 645 - 300; }
  // The middle of the physical pixels that show the layout pixel at `twips`.
  int Px(double twips) const { return static_cast<int>(twips / 15) * scale + scale / 2; }
  // Cell 1..9 of the crosses board, to the right of the demo screen.
  int CellX(int cell) const { return originX + Px(demoLeft() + 1815 + 225 + 600 * ((cell - 1) % 3) + 240); }
  int CellY(int cell) const { return originY + Px(demoTop() + 120 + 600 * ((cell - 1) / 3) + 240); }
  // The NEW GAME button below the boards, which lights up under the pointer.
  int NewGameX() const { return originX + Px(demoLeft() - 1920 + 1125); }
  int NewGameY() const { return originY + Px(demoTop() + 1815 + 400 + 240); }
  // ONE PLAYER and TWO PLAYERS above the title.
  int ModeY() const { return originY + Px(titleTop() - 330 - 300 + 165); }
  int OnePlayerX() const { return originX + Px(titleLeft() - 200 + 1350); }
  int TwoPlayersX() const { return originX + Px(titleLeft() + 2900 + 1350); }
};

constexpr int kParkX = 5, kParkY = 5;  // a corner of the background

struct Cpu {
  std::int64_t program = 0, xserver = 0, sound = 0, wall = 0;
};

// What one run of a program gave.
struct Run {
  double firstPaintMs = NAN;
  double startRanMs = NAN, startWaitedMs = NAN;  // of the program, until its first paint
  double residentMb = NAN;
  double idleProgram = NAN, idleX = NAN, idleSound = NAN;  // % of one core
  double cheerProgram = NAN, cheerX = NAN, cheerSound = NAN;
  double aboutProgram = NAN, aboutX = NAN, aboutSound = NAN;
  double exitMs = NAN;
  int idlePresents = 0;
  bool cheered = true;
  std::vector<TickStats> timers;  // 70, 200, 500 ms
  TickStats machine;              // a process that only sleeps, 70 ms, the same window
};

struct Settings {
  std::string game, bare, xlib;
  std::string summary, label;
  pid_t xserver = 0;
  std::vector<pid_t> soundServer;  // the private sound server's processes the game plays to (--pulse, --pipewire)
  int runs = 5;
  int idleMs = 20000;
  int cheerMs = 20000;
  int timerWindowMs = 30000;
  int rounds = 20;  // of the input events below, per run
};

class Bench {
 public:
  Bench(XWatch& x, const Settings& s) : x_(x), s_(s), layout_(x.Width(), x.Height()) {}

  Run RunGame();
  Run RunBare(const std::string& path, std::vector<double>& latency);
  // The game with a virtual pad: its waiting CPU without the pad and with
  // it, and a press to present against the key's, into the fields below.
  void RunPad();
  std::vector<double> gameLatency, bareLatency, xlibLatency;
  int missedPresents = 0;
  std::vector<double> padIdle, padlessIdle;  // % of one core, the game's own, one a run
  std::vector<double> padLatency, keyLatency;

 private:
  Cpu Sample(pid_t pid) const {
    std::int64_t sound = 0;
    for (pid_t server : s_.soundServer) sound += CpuNs(server);
    return {CpuNs(pid), CpuNs(s_.xserver), sound, NowNs()};
  }
  static void Percent(const Cpu& a, const Cpu& b, double& program, double& xserver, double& sound) {
    const double wall = static_cast<double>(b.wall - a.wall);
    program = 100.0 * static_cast<double>(b.program - a.program) / wall;
    xserver = 100.0 * static_cast<double>(b.xserver - a.xserver) / wall;
    sound = 100.0 * static_cast<double>(b.sound - a.sound) / wall;
  }
  // Time from the input (already flushed) to the next drawing on the window.
  void Measure(std::vector<double>& into, std::int64_t sentNs) {
    const std::int64_t shown = x_.WaitForDamage(1000);
    if (shown < 0) {
      ++missedPresents;
      return;
    }
    into.push_back(static_cast<double>(shown - sentNs) / kMs);
  }
  void Quiet() { x_.Settle(40, 3000); }
  void Start(Run& run, const std::string& path, Started& started, int traceFd, bool wholeWindowCounts);
  void Leave(Run& run, pid_t pid);

  XWatch& x_;
  const Settings& s_;
  Layout layout_;
};

// The game's and the Xlib program's windows have a background that the X
// server paints as it maps them: their first paint is that of their own
// pixels. The bare SDL program's first paint is its black frame.
void Bench::Start(Run& run, const std::string& path, Started& started, int traceFd, bool wholeWindowCounts) {
  x_.Reset();
  x_.MovePointer(kParkX, kParkY);
  std::vector<std::string> env;
  if (traceFd >= 0) env.push_back("TICTACTOE_TRACE_FD=" + std::to_string(traceFd));
  started = bench::Start({path}, env, traceFd);
  const std::int64_t painted = x_.WaitForFirstPaint(10000, wholeWindowCounts);
  const SchedNs startup = Sched(started.pid);
  if (painted > 0) run.firstPaintMs = static_cast<double>(painted - started.execNs) / kMs;
  run.startRanMs = static_cast<double>(startup.ran) / kMs;
  run.startWaitedMs = static_cast<double>(startup.waited) / kMs;

  // Memory at 5 s, then the idle window: the game shows its main screen
  // 2.5 s after start, the bare program its black frame at once.
  SleepUntil(started.execNs + 5 * kSecond);
  run.residentMb = static_cast<double>(ResidentKb(started.pid)) / 1024.0;
  x_.Settle(20, 1000);  // what was drawn before this is no news
  const Cpu a = Sample(started.pid);
  run.idlePresents = x_.CountDamage(s_.idleMs);
  Percent(a, Sample(started.pid), run.idleProgram, run.idleX, run.idleSound);
}

void Bench::Leave(Run& run, pid_t pid) {
  Quiet();
  x_.Key(XK_Return, true);
  const std::int64_t sent = NowNs();
  run.exitMs = static_cast<double>(WaitForExit(pid) - sent) / kMs;
  x_.Key(XK_Return, false);
}

Run Bench::RunGame() {
  Run run;
  const int trace = MakeTraceFile();
  Started game;
  Start(run, s_.game, game, trace, false);

  // Input to present: the pointer on and off NEW GAME (it lights up), F2 and
  // F3 (two players, one player), and clicks on TWO PLAYERS and ONE PLAYER.
  const Layout& l = layout_;
  auto key = [&](unsigned long sym) {
    Quiet();
    x_.Key(sym, true);
    Measure(gameLatency, NowNs());
    x_.Key(sym, false);
  };
  auto move = [&](int px, int py) {
    Quiet();
    x_.MovePointer(px, py);
    Measure(gameLatency, NowNs());
  };
  auto click = [&](int px, int py) {
    x_.MovePointer(px, py);
    Quiet();
    x_.Click();
    Measure(gameLatency, NowNs());
  };
  for (int i = 0; i < s_.rounds; ++i) {
    move(l.NewGameX(), l.NewGameY());
    move(kParkX, kParkY);
    key(XK_F2);
    key(XK_F3);
    click(l.TwoPlayersX(), l.ModeY());
    click(l.OnePlayerX(), l.ModeY());
  }
  x_.MovePointer(kParkX, kParkY);

  // The about screen's first visit, the only one that sweeps: 2.5 s from F8.
  Quiet();
  {
    const Cpu a = Sample(game.pid);
    x_.Key(XK_F8, true);
    x_.Key(XK_F8, false);
    SleepUntil(a.wall + 2500 * kMs);
    Percent(a, Sample(game.pid), run.aboutProgram, run.aboutX, run.aboutSound);
    x_.CountDamage(600);  // back on the main screen
  }

  // A game won against the computer at Easy: crosses on 1, 8, 7 and 9 (it
  // answers 5, 3 and 4). Each cross is a click on a fresh cell; each of the
  // first three starts the computer's 500 ms timer.
  std::int64_t won = 0;
  for (int cell : {1, 8, 7, 9}) {
    x_.MovePointer(l.CellX(cell), l.CellY(cell));
    Quiet();
    x_.Click();
    won = NowNs();
    Measure(gameLatency, won);
    if (cell != 9) x_.CountDamage(700);
  }
  x_.MovePointer(kParkX, kParkY);
  // Beside the game, over the same window, a process that only sleeps.
  const int sleeperTrace = MakeTraceFile();
  const pid_t sleeper = StartSleeper(sleeperTrace, 70, s_.timerWindowMs + 1000);
  // The mascot's face changes every 70 ms while it cheers.
  run.cheered = x_.CountDamage(1000) >= 5;
  {
    const Cpu a = Sample(game.pid);
    SleepUntil(a.wall + static_cast<std::int64_t>(s_.cheerMs) * kMs);
    Percent(a, Sample(game.pid), run.cheerProgram, run.cheerX, run.cheerSound);
  }
  SleepUntil(won + (static_cast<std::int64_t>(s_.timerWindowMs) + 500) * kMs);

  // Esc opens the exit screen with YES chosen; Enter leaves.
  x_.Settle(40, 3000);
  x_.Key(XK_Escape, true);
  x_.Key(XK_Escape, false);
  x_.WaitForDamage(1000);
  Leave(run, game.pid);

  const std::vector<Tick> ticks = ParseTrace(ReadAll(trace));
  close(trace);
  const std::int64_t from = won + 500 * kMs, to = from + static_cast<std::int64_t>(s_.timerWindowMs) * kMs;
  run.timers = {AnalyseTicks(ticks, 70, from, to, true), AnalyseTicks(ticks, 200, from, to, true),
                AnalyseTicks(ticks, 500, 0, INT64_MAX, false, 3)};
  WaitForExit(sleeper);
  run.machine = AnalyseTicks(ParseTrace(ReadAll(sleeperTrace)), 70, from, to, true);
  close(sleeperTrace);
  return run;
}

Run Bench::RunBare(const std::string& path, std::vector<double>& latency) {
  Run run;
  Started bare;
  Start(run, path, bare, -1, path != s_.xlib);
  x_.MovePointer(kParkX, kParkY);
  for (int i = 0; i < s_.rounds * 3; ++i) {
    Quiet();
    x_.Click();
    Measure(latency, NowNs());
    Quiet();
    x_.Key(XK_F2, true);
    Measure(latency, NowNs());
    x_.Key(XK_F2, false);
  }
  Leave(run, bare.pid);
  return run;
}

// RB and LB on the pad choose two players and one player, as F2 and F3 do;
// the two are timed in turns, from the same main screen.
void Bench::RunPad() {
  int script[2];
  if (pipe2(script, O_CLOEXEC) != 0) return;
  x_.Reset();
  x_.MovePointer(kParkX, kParkY);
  const Started game = bench::Start({s_.game}, {"TICTACTOE_PAD_SCRIPT_FD=" + std::to_string(script[0])}, script[0]);
  close(script[0]);
  auto say = [&](const std::string& line) {
    const std::string text = line + "\n";
    return write(script[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
  };
  if (x_.WaitForFirstPaint(10000, false) < 0) {
    Stop(game.pid);
    close(script[1]);
    return;
  }
  // After the WAIT screen's clip, once SDL's sound device has closed again
  // (5 s of silence): the two windows then differ in the pad alone.
  SleepUntil(game.execNs + 10 * kSecond);
  auto idle = [&](std::vector<double>& into) {
    x_.Settle(20, 1000);
    const Cpu a = Sample(game.pid);
    SleepUntil(a.wall + static_cast<std::int64_t>(s_.idleMs) / 2 * kMs);
    double program = 0, xserver = 0, sound = 0;
    Percent(a, Sample(game.pid), program, xserver, sound);
    into.push_back(program);
  };
  idle(padlessIdle);
  say("attach 045e 028e");
  idle(padIdle);
  auto press = [&](const char* button) {
    Quiet();
    say(std::string("press 0 ") + button);
    Measure(padLatency, NowNs());
    say(std::string("release 0 ") + button);
  };
  auto key = [&](unsigned long sym) {
    Quiet();
    x_.Key(sym, true);
    Measure(keyLatency, NowNs());
    x_.Key(sym, false);
  };
  for (int i = 0; i < s_.rounds; ++i) {
    press("rightshoulder");
    press("leftshoulder");
    key(XK_F2);
    key(XK_F3);
  }
  // Back opens the exit screen with YES chosen; A leaves.
  Quiet();
  say("press 0 back");
  say("release 0 back");
  x_.WaitForDamage(1000);
  Quiet();
  say("press 0 a");
  WaitForExit(game.pid);
  close(script[1]);
}

// --- the table ----------------------------------------------------------------

std::string Fixed(double v, int digits) {
  if (std::isnan(v)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

const char* Mark(bool pass) { return pass ? "pass" : "MISS"; }

void Row(const std::string& what, const std::string& game, const std::string& bare, const std::string& ratio,
         const std::string& target, const std::string& mark) {
  std::printf("| %s | %s | %s | %s | %s | %s |\n", what.c_str(), game.c_str(), bare.c_str(), ratio.c_str(),
              target.c_str(), mark.c_str());
}

template <class F>
std::vector<double> Each(const std::vector<Run>& runs, F f) {
  std::vector<double> v;
  for (const Run& r : runs) v.push_back(f(r));
  return v;
}

void PrintTable(const std::vector<Run>& game, const std::vector<Run>& bare, const Bench& b, const Settings& s) {
  std::printf("| Measure (median of %zu runs each) | Game | Bare SDL2 | Game/bare | Target | |\n", game.size());
  std::printf("|---|---|---|---|---|---|\n");

  const double paintG = Median(Each(game, [](const Run& r) { return r.firstPaintMs; }));
  const double paintB = Median(Each(bare, [](const Run& r) { return r.firstPaintMs; }));
  Row("exec to first paint, ms", Fixed(paintG, 1), Fixed(paintB, 1), Fixed(paintG / paintB, 2) + " x", "<= 1.10 x bare",
      Mark(paintG <= 1.10 * paintB));
  auto ranWaited = [](const std::vector<Run>& runs) {
    return Fixed(Median(Each(runs, [](const Run& r) { return r.startRanMs; })), 1) + " / " +
           Fixed(Median(Each(runs, [](const Run& r) { return r.startWaitedMs; })), 1);
  };
  Row("... of which the program ran / waited for a CPU, ms", ranWaited(game), ranWaited(bare), "", "", "");

  const double memG = Median(Each(game, [](const Run& r) { return r.residentMb; }));
  const double memB = Median(Each(bare, [](const Run& r) { return r.residentMb; }));
  Row("resident memory after 5 s, MiB", Fixed(memG, 1), Fixed(memB, 1), "+" + Fixed(memG - memB, 1) + " MiB",
      "<= bare + 3 MiB", Mark(memG - memB <= 3));

  // With a sound server, its share is added: "S" is the server's.
  const bool sound = !s.soundServer.empty();
  auto cpu = [&](double program, double xserver, double server) {
    return Fixed(program, 3) + " + " + Fixed(xserver, 3) + " X" + (sound ? " + " + Fixed(server, 3) + " S" : "") +
           " = " + Fixed(program + xserver + (sound ? server : 0), 3);
  };
  auto total = [&](double program, double xserver, double server) { return program + xserver + (sound ? server : 0); };
  const double idleG = Median(Each(game, [](const Run& r) { return r.idleProgram; }));
  const double idleGX = Median(Each(game, [](const Run& r) { return r.idleX; }));
  const double idleGS = Median(Each(game, [](const Run& r) { return r.idleSound; }));
  const double idleB = Median(Each(bare, [](const Run& r) { return r.idleProgram; }));
  const double idleBX = Median(Each(bare, [](const Run& r) { return r.idleX; }));
  const double idleBS = Median(Each(bare, [](const Run& r) { return r.idleSound; }));
  Row("CPU % of a core, main screen waiting (" + std::to_string(s.idleMs / 1000) + " s)", cpu(idleG, idleGX, idleGS),
      cpu(idleB, idleBX, idleBS), Fixed(total(idleG, idleGX, idleGS) / total(idleB, idleBX, idleBS), 2) + " x",
      "<= 0.15 % together", Mark(total(idleG, idleGX, idleGS) <= 0.15));
  const double cheerG = Median(Each(game, [](const Run& r) { return r.cheerProgram; }));
  const double cheerGX = Median(Each(game, [](const Run& r) { return r.cheerX; }));
  const double cheerGS = Median(Each(game, [](const Run& r) { return r.cheerSound; }));
  Row("CPU % of a core, mascot cheering (" + std::to_string(s.cheerMs / 1000) + " s)", cpu(cheerG, cheerGX, cheerGS),
      "", "", "<= 1 % together", Mark(total(cheerG, cheerGX, cheerGS) <= 1));
  const double aboutG = Median(Each(game, [](const Run& r) { return r.aboutProgram; }));
  const double aboutGX = Median(Each(game, [](const Run& r) { return r.aboutX; }));
  const double aboutGS = Median(Each(game, [](const Run& r) { return r.aboutSound; }));
  Row("CPU % of a core, about screen sweeping (first visit, 2.5 s)", cpu(aboutG, aboutGX, aboutGS), "", "", "", "");

  const double p50G = Percentile(b.gameLatency, 50), p50B = Percentile(b.bareLatency, 50);
  const double p99G = Percentile(b.gameLatency, 99), p99B = Percentile(b.bareLatency, 99);
  Row("input to present p50, ms (" + std::to_string(b.gameLatency.size()) + " / " +
          std::to_string(b.bareLatency.size()) + " events)",
      Fixed(p50G, 2), Fixed(p50B, 2), Fixed(p50G / p50B, 2) + " x", "", "");
  Row("input to present p99, ms", Fixed(p99G, 2), Fixed(p99B, 2), Fixed(p99G / p99B, 2) + " x", "<= 5 ms",
      Mark(p99G <= 5));

  // Mean and drift are medians of the runs; p99 (nearest rank, as the input
  // rows) and worst are over the ticks of all runs; lost is all runs' too.
  struct Summary {
    double mean, p99, worst, drift;
    int lost, ticks;
  };
  auto summarise = [&](auto statsOf) {
    Summary sum{Median(Each(game, [&](const Run& r) { return statsOf(r).meanMs; })),  0, 0,
                Median(Each(game, [&](const Run& r) { return statsOf(r).driftMs; })), 0, 0};
    std::vector<double> distances;
    for (const Run& r : game) {
      const TickStats& t = statsOf(r);
      sum.worst = std::max(sum.worst, t.worstMs);
      sum.lost += t.lost;
      sum.ticks += t.ticks;
      distances.insert(distances.end(), t.distancesMs.begin(), t.distancesMs.end());
    }
    std::sort(distances.begin(), distances.end());
    sum.p99 = distances.empty() ? 0 : distances[std::min(distances.size() - 1, (distances.size() * 99 + 99) / 100 - 1)];
    return sum;
  };
  const int intervals[] = {70, 200, 500};
  for (int i = 0; i < 3; ++i) {
    const Summary t = summarise([i](const Run& r) -> const TickStats& { return r.timers[i]; });
    const bool continuous = intervals[i] != 500;
    const std::string what = "timer " + std::to_string(intervals[i]) +
                             " ms: mean / p99 / worst / drift (ms), lost of " + std::to_string(t.ticks + t.lost);
    const std::string value = Fixed(t.mean, 2) + " / " + Fixed(t.p99, 2) + " / " + Fixed(t.worst, 2) + " / " +
                              (continuous ? Fixed(t.drift, 2) : std::string("-")) + ", " + std::to_string(t.lost);
    Row(what, value, "", "", "mean <= 0.5, worst <= 2, no drift, none lost",
        Mark(t.mean <= 0.5 && t.worst <= 2 && t.lost == 0 && t.ticks > 0 && (!continuous || std::abs(t.drift) < 0.5)));
  }
  // What the machine gives any sleeping process in the same window: the
  // floor under the timer rows.
  const Summary m = summarise([](const Run& r) -> const TickStats& { return r.machine; });
  Row("... a process that only sleeps, 70 ms, same window: mean / p99 / worst (ms), of " + std::to_string(m.ticks),
      Fixed(m.mean, 2) + " / " + Fixed(m.p99, 2) + " / " + Fixed(m.worst, 2), "", "", "", "");

  const double exitG = Median(Each(game, [](const Run& r) { return r.exitMs; }));
  const double exitB = Median(Each(bare, [](const Run& r) { return r.exitMs; }));
  Row("Enter on YES to exit (waitpid), ms", Fixed(exitG, 1), Fixed(exitB, 1), Fixed(exitG / exitB, 2) + " x",
      "<= 20 ms", Mark(exitG <= 20));

  const double padless = Median(b.padlessIdle), padded = Median(b.padIdle);
  // The waiting main screen's own cost (its banner's timer ticks five
  // times a second) is in both; the pad's share is the difference.
  Row("CPU % of a core, main screen waiting (" + std::to_string(s.idleMs / 2000) +
          " s), the game alone: no pad / a pad attached, untouched",
      Fixed(padless, 3) + " / " + Fixed(padded, 3), "", "", "the pad's share <= 0.05 %",
      Mark(padded - padless <= 0.05));
  const double padP50 = Percentile(b.padLatency, 50), keyP50 = Percentile(b.keyLatency, 50);
  const double padP99 = Percentile(b.padLatency, 99), keyP99 = Percentile(b.keyLatency, 99);
  Row("pad press (RB, LB) / key (F2, F3) to present, p50 and p99, ms (" + std::to_string(b.padLatency.size()) + " / " +
          std::to_string(b.keyLatency.size()) + " events)",
      Fixed(padP50, 2) + " / " + Fixed(keyP50, 2) + "; " + Fixed(padP99, 2) + " / " + Fixed(keyP99, 2), "", "",
      "pad within a frame (16.7 ms) of the key", Mark(padP50 - keyP50 <= 16.7 && padP99 - keyP99 <= 16.7));

  int idlePresents = 0, noCheer = 0;
  for (const Run& r : game) idlePresents += r.idlePresents, noCheer += r.cheered ? 0 : 1;
  if (b.missedPresents) std::printf("\n%d input events showed nothing within 1 s.\n", b.missedPresents);
  if (idlePresents) std::printf("\nThe waiting main screen was drawn %d times in all.\n", idlePresents);
  if (noCheer) std::printf("\nIn %d runs the mascot did not cheer after the winning cross.\n", noCheer);
}

// The game against both bare programs on this display: first paint against
// a target that depends on the display's size, memory and the cheering's
// CPU, which bench/run holds against the same figures at 1024 x 768.
void PrintLargeDisplayTable(const std::vector<Run>& game, const std::vector<Run>& bare, const std::vector<Run>& xlib,
                            int width, int height, const Settings& s) {
  auto median = [](const std::vector<Run>& runs, double Run::*field) {
    std::vector<double> v;
    for (const Run& r : runs) v.push_back(r.*field);
    return Median(v);
  };
  const double paintG = median(game, &Run::firstPaintMs), paintB = median(bare, &Run::firstPaintMs);
  const double paintX = median(xlib, &Run::firstPaintMs);
  const double memG = median(game, &Run::residentMb), memB = median(bare, &Run::residentMb);
  const double memX = median(xlib, &Run::residentMb);
  const double cheer = median(game, &Run::cheerProgram) + median(game, &Run::cheerX);
  const long long pixels = static_cast<long long>(width) * height;
  const double most = pixels >= 3840LL * 2160 ? 0.8 : pixels >= 2560LL * 1440 ? 0.9 : 1.0;
  std::printf("\n| %d x %d%s | Game | Bare SDL2 | Bare Xlib | Game/bare SDL2 | Target | |\n", width, height,
              s.label.empty() ? "" : (", " + s.label).c_str());
  std::printf("|---|---|---|---|---|---|---|\n");
  std::printf("| exec to first paint, ms | %s | %s | %s | %s x | <= %.1f x bare SDL2 | %s |\n",
              Fixed(paintG, 1).c_str(), Fixed(paintB, 1).c_str(), Fixed(paintX, 1).c_str(),
              Fixed(paintG / paintB, 2).c_str(), most, Mark(paintG <= most * paintB));
  std::printf("| resident memory after 5 s, MiB | %s | %s | %s | %s | bare SDL2 at 1024 x 768 + 12 MiB | |\n",
              Fixed(memG, 1).c_str(), Fixed(memB, 1).c_str(), Fixed(memX, 1).c_str(),
              ("+" + Fixed(memG - memB, 1) + " MiB").c_str());
  std::printf("| CPU %% of a core, mascot cheering: game + X | %s | | | | <= 1.5 x at 1024 x 768 | |\n",
              Fixed(cheer, 3).c_str());
  if (s.summary.empty()) return;
  if (FILE* out = std::fopen(s.summary.c_str(), "a")) {
    std::fprintf(out, "%dx%d\t%s\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.3f\n", width, height,
                 s.label.empty() ? "-" : s.label.c_str(), paintG, paintB, paintX, memG, memB, memX, cheer);
    std::fclose(out);
  }
}

// Only the first paint, many times: each program started `starts` times in
// turn and ended as soon as its first frame is seen, for a sample of the
// start-up alone that the full runs (five each) are too few for.
int RunStarts(const std::string& gamePath, const std::string& barePath, int starts) {
  XWatch x;
  if (!x.Ok()) {
    std::fprintf(stderr, "tictactoe_measure: no X display with DAMAGE and XTEST in DISPLAY\n");
    return 2;
  }
  auto firstPaint = [&](const std::string& path) {
    x.Reset();
    const Started started = bench::Start({path}, {}, -1);
    // The game's window has a background the server paints at its map (see Bench::Start).
    const std::int64_t painted = x.WaitForFirstPaint(10000, path != gamePath);
    Stop(started.pid);
    return painted > 0 ? static_cast<double>(painted - started.execNs) / kMs : NAN;
  };
  std::vector<double> game, bare;
  for (int i = 0; i < starts; ++i) {
    game.push_back(firstPaint(gamePath));
    bare.push_back(firstPaint(barePath));
    SleepUntil(NowNs() + 300 * kMs);  // let the X server forget the window
  }
  std::printf("exec to first paint, ms, %d starts each: game %s, bare %s, game/bare %s x\n", starts,
              Fixed(Median(game), 1).c_str(), Fixed(Median(bare), 1).c_str(),
              Fixed(Median(game) / Median(bare), 2).c_str());
  std::sort(game.begin(), game.end());
  std::sort(bare.begin(), bare.end());
  std::printf("  game, sorted:");
  for (double v : game) std::printf(" %.1f", v);
  std::printf("\n  bare, sorted:");
  for (double v : bare) std::printf(" %.1f", v);
  std::printf("\n");
  return 0;
}

int RunAll(const Settings& s) {
  XWatch x;
  if (!x.Ok()) {
    std::fprintf(stderr, "tictactoe_measure: no X display with DAMAGE and XTEST in DISPLAY\n");
    return 2;
  }
  Bench b(x, s);
  std::vector<Run> game, bare, xlib;
  for (int i = 0; i < s.runs; ++i) {
    game.push_back(b.RunGame());
    bare.push_back(b.RunBare(s.bare, b.bareLatency));
    if (!s.xlib.empty()) xlib.push_back(b.RunBare(s.xlib, b.xlibLatency));
    b.RunPad();
  }
  PrintTable(game, bare, b, s);
  PrintLargeDisplayTable(game, bare, xlib, x.Width(), x.Height(), s);
  return 0;
}

// One short session under strace: start, a move, the about screen, leave.
int CheckOutside(const std::string& game, const std::string& source, const std::string& log, const std::string& list) {
  XWatch x;
  if (!x.Ok()) return 2;
  Layout l(x.Width(), x.Height());
  x.MovePointer(kParkX, kParkY);
  const Started traced =
      Start({"/usr/bin/strace", "-f", "-qq", "-e", "trace=%file,%network,%ipc", "-o", log, game}, {}, -1);
  if (x.WaitForFirstPaint(20000) < 0) {
    Stop(traced.pid);
    return 2;
  }
  SleepUntil(NowNs() + 3500 * kMs);
  x.MovePointer(l.CellX(5), l.CellY(5));
  x.Click();
  SleepUntil(NowNs() + 1000 * kMs);
  x.Key(XK_F8, true);
  x.Key(XK_F8, false);
  SleepUntil(NowNs() + 3000 * kMs);
  x.Key(XK_Escape, true);
  x.Key(XK_Escape, false);
  SleepUntil(NowNs() + 500 * kMs);
  x.Key(XK_Return, true);
  x.Key(XK_Return, false);
  WaitForExit(traced.pid);
  std::ofstream full(list);
  const bool pass = CheckFiles(log, source, std::cout, full);
  std::printf("Nothing outside: %s\n", pass ? "pass" : "FAIL");
  return pass ? 0 : 1;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  bench::Settings s;
  std::string files, source, log, list;
  int starts = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--game")
      s.game = value();
    else if (arg == "--bare")
      s.bare = value();
    else if (arg == "--xlib")
      s.xlib = value();
    else if (arg == "--summary")
      s.summary = value();
    else if (arg == "--label")
      s.label = value();
    else if (arg == "--xserver")
      s.xserver = std::atoi(value().c_str());
    else if (arg == "--soundserver")
      s.soundServer.push_back(std::atoi(value().c_str()));
    else if (arg == "--runs")
      s.runs = std::max(1, std::atoi(value().c_str()));
    else if (arg == "--starts")
      starts = std::max(1, std::atoi(value().c_str()));
    else if (arg == "--quick")
      s.runs = 2, s.idleMs = 10000, s.cheerMs = 10000, s.timerWindowMs = 10000, s.rounds = 6;
    else if (arg == "--files")
      files = value();
    else if (arg == "--source")
      source = value();
    else if (arg == "--log")
      log = value();
    else if (arg == "--list")
      list = value();
    else {
      std::fprintf(stderr, "tictactoe_measure: unknown argument %s\n", arg.c_str());
      return 2;
    }
  }
  if (!files.empty()) return bench::CheckOutside(files, source, log, list);
  if (starts > 0 && !s.game.empty() && !s.bare.empty()) return bench::RunStarts(s.game, s.bare, starts);
  if (s.game.empty() || s.bare.empty() || s.xserver <= 0) {
    std::fprintf(stderr,
                 "usage: tictactoe_measure --game G --bare B --xserver PID [--xlib X] [--summary FILE --label L]\n"
                 "                         [--soundserver PID]... [--runs N] [--quick]\n"
                 "       tictactoe_measure --game G --bare B --starts N\n");
    return 2;
  }
  return bench::RunAll(s);
}
