/*
 * Supplies, as a macro, the whole main of a benchmark program, to be expanded once at namespace
 * scope.
 */
#pragma once

// The main of a benchmark program that paints widgets: an offscreen QApplication around Google
// Benchmark.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

// The platform is set before QApplication, which reads it when constructed; the final 0 keeps a
// value already in the environment. QApplication removes the arguments it knows, and any that
// Benchmark does not know either end the program with 1.
#define LTT_WIDGET_BENCHMARK_MAIN()                                   \
    int main(int argc, char** argv)                                   \
    {                                                                 \
        setenv("QT_QPA_PLATFORM", "offscreen", 0);                    \
        QApplication app(argc, argv);                                 \
        benchmark::Initialize(&argc, argv);                           \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))       \
            return 1;                                                 \
        benchmark::RunSpecifiedBenchmarks();                          \
        benchmark::Shutdown();                                        \
        return 0;                                                     \
    }
