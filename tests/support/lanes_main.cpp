// The test programs' main: runs the tests, or, asked by the build with
// --ctest-script, writes the ctest script that declares each test with its
// lane (tests/support/lanes.h).
//
//   --ctest-script=FILE     where to write it
//   --ctest-program=PATH    the program ctest runs
//   --ctest-label=LABEL     the label of the program's tests
//   --ctest-timeout=S       the timeout of a test whose lane sets none
//   --ctest-together=NAME   tests with no lane of their own run as one
//                           ctest test of this name, in one process

#include "tests/support/lanes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lanes {

namespace {

struct Declared {
  std::string suite, test;
  Lane lane;
  bool used = false;
};

std::vector<Declared>& Lanes() {
  static std::vector<Declared> lanes;
  return lanes;
}

// A parameterised suite is "Prefix/Fixture", its tests "Name/0".
std::string Base(const char* name, bool afterSlash) {
  const std::string s = name;
  const std::size_t slash = afterSlash ? s.rfind('/') : s.find('/');
  if (slash == std::string::npos) return s;
  return afterSlash ? s.substr(slash + 1) : s.substr(0, slash);
}

struct Properties {
  std::set<std::string> labels;
  std::string shares;
  bool alone = false;
  int timeoutS = 0;
  int cost = 0;
  bool ownLane = false;
};

void Add(Properties& p, Declared& d) {
  d.used = true;
  p.ownLane = true;
  for (const char* l = d.lane.labels; *l;) {
    const char* end = std::strchr(l, ';');
    p.labels.insert(end ? std::string(l, end) : std::string(l));
    l = end ? end + 1 : l + std::strlen(l);
  }
  if (*d.lane.shares) p.shares = d.lane.shares;
  p.alone = p.alone || d.lane.alone;
  if (d.lane.timeoutS) p.timeoutS = d.lane.timeoutS;
  if (d.lane.cost) p.cost = d.lane.cost;
}

// CMake's bracket quoting: no test name holds "]=]".
std::string Quoted(const std::string& s) { return "[=[" + s + "]=]"; }

std::string Option(int argc, char** argv, const char* name) {
  const std::string prefix = std::string("--") + name + "=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) return argv[i] + prefix.size();
  }
  return "";
}

int WriteScript(int argc, char** argv) {
  const std::string out = Option(argc, argv, "ctest-script"), program = Option(argc, argv, "ctest-program");
  const std::string label = Option(argc, argv, "ctest-label"), together = Option(argc, argv, "ctest-together");
  const int timeoutS = std::atoi(Option(argc, argv, "ctest-timeout").c_str());
  std::ofstream script(out);
  std::vector<std::string> alone;  // the tests outside `together`
  const testing::UnitTest& all = *testing::UnitTest::GetInstance();
  for (int s = 0; s < all.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *all.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const testing::TestInfo& info = *suite.GetTestInfo(t);
      Properties p;
      for (Declared& d : Lanes()) {
        if (d.suite == Base(suite.name(), true) && d.test.empty()) Add(p, d);
      }
      for (Declared& d : Lanes()) {
        if (d.suite == Base(suite.name(), true) && d.test == Base(info.name(), false)) Add(p, d);
      }
      const std::string name = std::string(suite.name()) + "." + info.name();
      if (!together.empty() && !p.ownLane) continue;
      alone.push_back(name);
      // Beside a program's tests run as one, a test of its own carries only
      // its lane's labels (`ctest -L unit` stays the quick run).
      if (together.empty() || p.labels.empty()) p.labels.insert(label);
      std::string labels;
      for (const std::string& l : p.labels) labels += (labels.empty() ? "" : ";") + l;
      script << "add_test(" << Quoted(name) << " " << Quoted(program) << " " << Quoted("--gtest_filter=" + name)
             << " --gtest_also_run_disabled_tests)\n"
             << "set_tests_properties(" << Quoted(name) << " PROPERTIES LABELS " << Quoted(labels) << " TIMEOUT "
             << (p.timeoutS ? p.timeoutS : timeoutS);
      if (!p.shares.empty()) script << " RESOURCE_LOCK " << Quoted(p.shares);
      if (p.alone) script << " RUN_SERIAL ON";
      if (p.cost) script << " COST " << p.cost;
      script << ")\n";
    }
  }
  if (!together.empty()) {
    std::string filter = "-";
    for (const std::string& name : alone) filter += name + ":";
    script << "add_test(" << Quoted(together) << " " << Quoted(program) << " " << Quoted("--gtest_filter=" + filter)
           << ")\n"
           << "set_tests_properties(" << Quoted(together) << " PROPERTIES LABELS " << Quoted(label) << " TIMEOUT "
           << timeoutS << ")\n";
  }
  bool ok = true;
  for (const Declared& d : Lanes()) {
    if (d.used) continue;
    std::cerr << "a lane is declared for " << d.suite << (d.test.empty() ? "" : "." + d.test)
              << ", which names no test of " << program << "\n";
    ok = false;
  }
  script.close();
  if (!ok || !script) std::remove(out.c_str());
  return ok && script ? 0 : 1;
}

}  // namespace

bool Declare(const char* suite, const char* test, const Lane& lane) {
  Lanes().push_back({suite, test, lane});
  return true;
}

}  // namespace lanes

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!lanes::Option(argc, argv, "ctest-script").empty()) return lanes::WriteScript(argc, argv);
  return RUN_ALL_TESTS();
}
