#pragma once

#include <functional>

// Runs the Google Benchmark benchmarks of this program inside a QApplication (on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise). setUp runs first, with the
// application in place; a false answer ends the program with status 1.
int runWidgetBenchmarks(int argc, char** argv, const std::function<bool()>& setUp = {});
