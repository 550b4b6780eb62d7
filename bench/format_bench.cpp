// Formatting speed: free format and templates beside std::to_chars on the
// same singles, one number per iteration.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"

namespace {

// Singles of the sizes a report shows: 0.001 to 10^6, from a fixed seed,
// with whatever digits their binary values carry.
const std::vector<float>& report_values() {
  static const std::vector<float> values = [] {
    std::mt19937 bits(42);
    std::vector<float> v;
    for (int i = 0; i < 4096; ++i) {
      double unit = static_cast<double>(bits()) / 4294967296.0;  // [0, 1)
      v.push_back(static_cast<float>(std::pow(10.0, -3.0 + 9.0 * unit)));
    }
    return v;
  }();
  return values;
}

// Runs `write` on each value in turn, counting numbers.
template <class Write>
void each_value(benchmark::State& state, Write write) {
  const std::vector<float>& values = report_values();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(write(values[i]));
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void FreeFormat(benchmark::State& state) {
  each_value(state, [](float v) { return console::free_format(v); });
}
BENCHMARK(FreeFormat);

// The seventeen correctly rounded digits that free format starts from.
void ToCharsSeventeenDigits(benchmark::State& state) {
  each_value(state, [](float v) {
    char text[32];
    return std::to_chars(text, text + sizeof text, static_cast<double>(v), std::chars_format::scientific, 16).ptr - text;
  });
}
BENCHMARK(ToCharsSeventeenDigits);

// Seven significant digits, but a half to even.
void ToCharsSevenDigits(benchmark::State& state) {
  each_value(state, [](float v) {
    char text[32];
    return std::to_chars(text, text + sizeof text, v, std::chars_format::general, 7).ptr - text;
  });
}
BENCHMARK(ToCharsSevenDigits);

// The shortest text that reads back as the same single.
void ToCharsShortest(benchmark::State& state) {
  each_value(state, [](float v) {
    char text[32];
    return std::to_chars(text, text + sizeof text, v).ptr - text;
  });
}
BENCHMARK(ToCharsShortest);

// A template of `after` decimals (the row templates of a profile table have
// three), against to_chars with as many fixed decimals.
void Template(benchmark::State& state) {
  int after = static_cast<int>(state.range(0));
  console::NumericTemplate tmpl = console::parse_template("     ########." + std::string(after, '#'));
  each_value(state, [&](float v) { return console::format_with(tmpl, v); });
}
BENCHMARK(Template)->Arg(0)->Arg(1)->Arg(3)->Arg(8)->Arg(12)->Arg(40);

void ToCharsFixed(benchmark::State& state) {
  int after = static_cast<int>(state.range(0));
  each_value(state, [&](float v) {
    char text[80];
    return std::to_chars(text, text + sizeof text, static_cast<double>(v), std::chars_format::fixed, after).ptr - text;
  });
}
BENCHMARK(ToCharsFixed)->Arg(0)->Arg(1)->Arg(3)->Arg(8)->Arg(12)->Arg(40);

}  // namespace

BENCHMARK_MAIN();
