// A small program on the console layer that reads every data item as a
// text until none is left, then prints how many it read: the hungriest
// reader a data file can meet, run as an executable by the tests of
// hostile input.
#include <string>

#include "app/app.h"

namespace {

using namespace console;
using namespace app;

constexpr DataItem kItems[] = {{"T", "any item"}};
constexpr DataRecord kLayout[] = {{"item", kItems, DataRecord::UntilEnd}};
constexpr std::string_view kData[] = {"\"one\",2"};

void run(Console& c) {
  long count = 0;
  std::string T;
  while (!c.data_exhausted()) {
    c.read(T);
    ++count;
  }
  c.print("ITEMS READ: ", std::to_string(count));
  c.end_program();
}

const Method sink_method{.layout = kLayout, .data = kData, .run = run};
const Program sink{.name = "sink", .summary = "a reader of every data item", .method = sink_method};

}  // namespace

int main(int argc, char** argv) { return program_main(sink, argc, argv); }
