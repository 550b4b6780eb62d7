// hydraulics-manual MAN COMPLETION: writes the man page of hydraulics to
// the file MAN and its bash completion to COMPLETION, both made from the
// option tables and every program's registration (app/manual.h). Run by
// the build, never installed: the installed command has no option that its
// help does not list.
#include <fstream>
#include <iostream>
#include <string>

#include "app/manual.h"
#include "programs/all_programs.h"

namespace {

bool write(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (out) return true;
  std::cerr << "hydraulics-manual: cannot write " << path << '\n';
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "hydraulics-manual: usage: hydraulics-manual MAN COMPLETION\n";
    return 2;
  }
  app::Manual manual{.programs = programs::all_programs};
  return write(argv[1], app::man_page(manual)) && write(argv[2], app::bash_completion(manual)) ? 0 : 1;
}
