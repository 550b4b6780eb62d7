// The clock and the keyboard, as a console reads them.
#include <cstdio>

#include "console/console.h"

namespace console {

std::string Console::date_text() {
  std::tm t = clock_();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return buf;
}

std::string Console::time_text() {
  std::tm t = clock_();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

void Console::wait_key() {
  past_end();
  write_out();  // the prompt must be seen before the wait
  key_();
}

}  // namespace console
