// One run as the program read and printed it, and the rows of a check.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "accurate/accurate.h"

namespace accurate {

double Result::printed_value() const {
  std::string text = printed;
  text.erase(std::remove(text.begin(), text.end(), '%'), text.end());
  return std::strtod(text.c_str(), nullptr);
}

double Result::half_unit() const {
  // The last printed digit: after the point, or the units place; an
  // exponent moves it.
  std::size_t e = printed.find_first_of("Ee");
  std::string mantissa = printed.substr(0, e);
  int exponent = e == std::string::npos ? 0 : std::atoi(printed.c_str() + e + 1);
  std::size_t point = mantissa.find('.');
  int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  return 0.5 * std::pow(10.0, exponent - decimals);
}

const Item* Run::item(std::string_view name, int number, int index) const {
  for (const Item& item : items)
    if (name == item.name && item.number == number && item.index == index) return &item;
  return nullptr;
}

namespace {

const Item& needed(const Run& run, std::string_view name, int number, int index) {
  const Item* item = run.item(name, number, index);
  if (item == nullptr) throw std::out_of_range("the run has no data item " + std::string(name));
  return *item;
}

}  // namespace

double Run::decimal(std::string_view name, int number, int index) const {
  return needed(*this, name, number, index).decimal;
}
double Run::single(std::string_view name, int number, int index) const {
  return needed(*this, name, number, index).single;
}
std::string Run::text(std::string_view name, int number) const { return needed(*this, name, number, 0).text; }

const Result* Run::result(std::string_view name, int group) const {
  for (const Result& result : results)
    if (name == result.name && result.group == group) return &result;
  return nullptr;
}

std::vector<int> Run::groups() const {
  std::vector<int> out;
  for (const Result& result : results)
    if (std::find(out.begin(), out.end(), result.group) == out.end()) out.push_back(result.group);
  return out;
}

bool Row::ok() const { return accurate && std::fabs(printed_value - *accurate) <= allowed; }

Row row(const Result& result, std::string quantity, std::string unit, std::optional<double> accurate, double allowed,
        std::string reason) {
  Row r;
  r.quantity = std::move(quantity);
  r.unit = std::move(unit);
  r.group = result.group;
  r.printed = result.printed;
  r.printed_value = result.printed_value();
  r.accurate = accurate;
  r.allowed = allowed;
  r.reason = std::move(reason);
  return r;
}

}  // namespace accurate
