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
  if (decimals != kFreeFormat) return half_unit_decimals(decimals);
  // Free format: the seventh significant digit, counted from the place of
  // the first nonzero digit of the text (an exponent moves it), not from
  // the last digit shown, which drops trailing zeros. A printed 0 is exact.
  std::size_t e = printed.find_first_of("Ee");
  std::string_view mantissa = std::string_view(printed).substr(0, e);
  std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return 0;
  std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  int place = first < point ? static_cast<int>(point - first) - 1 : -static_cast<int>(first - point);
  if (e != std::string::npos) place += std::atoi(printed.c_str() + e + 1);
  return 0.5 * std::pow(10.0, place - 6);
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

bool Row::ok() const {
  return accurate && std::isfinite(*accurate) && std::isfinite(allowed) &&
         std::fabs(printed_value - *accurate) <= allowed;
}

bool shows_non_finite(std::string_view text) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // Each place once, and at most nine letters from it: "inf" or "nan" with
  // no letter on either side, or "infinity" whole.
  for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
    if (i > 0 && letter(text[i - 1])) continue;
    std::string word;
    for (std::size_t j = i; j < text.size() && letter(text[j]) && word.size() < 9; ++j) word += lower(text[j]);
    if (word == "inf" || word == "nan" || word == "infinity") return true;
  }
  return false;
}

Status status(const Row& row, double tolerance) {
  if (!row.ok() || shows_non_finite(row.reason)) return Status::Outside;
  if (row.comparison || *row.accurate == 0) return Status::Ok;
  return std::fabs(row.difference()) <= tolerance * std::fabs(*row.accurate) ? Status::Ok : Status::Coarse;
}

const char* status_name(Status status) {
  switch (status) {
    case Status::Ok: return "ok";
    case Status::Coarse: return "COARSE";
    case Status::Outside: return "OUTSIDE";
  }
  return "OUTSIDE";
}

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
