// homologous: the resized machine in closed form, in double.
#include "accurate/homologous.h"

#include <cmath>
#include <stdexcept>

namespace accurate {

// Every item is fetched by name, and one that the record lacks ends in std::out_of_range, which
// homologous_data catches around its call.
HomologousMachine HomologousMachine::of(const RunView& run) {
  HomologousMachine m;
  // The 15 points of the table once each.
  for (int i = 1; i <= 15; ++i) {
    // The data number the points from 1 and the arrays from 0, so point 15 lands at index 14.
    m.H1[i - 1] = run.single("H1", 0, i);
    m.Q[i - 1] = run.single("Q", 0, i);
    m.E[i - 1] = run.single("E", 0, i);
  }
  m.HH = run.single("HH");
  m.QQ = run.single("QQ");
  m.NSYN = run.single("NSYN");
  m.D1 = run.single("D1");
  m.N1 = run.single("N1");
  return m;
}

int HomologousMachine::best() const {
  int ii = 0;
  // Starting from 0 with a strict comparison leaves out zero, negative and NaN efficiencies.
  // Efficiencies 0.7, 0.85, 0.85 at points 1 to 3 give 2.
  double emax = 0;
  // Every point once; a strictly greater efficiency replaces.
  for (int i = 1; i <= 15; ++i) {
    if (E[i - 1] > emax) {
      ii = i;
      emax = E[i - 1];
    }
  }
  return ii;
}

double HomologousMachine::sized_diameter() const {
  return D1 * std::pow(std::pow(QQ / best_discharge(), 2) * best_head() / HH, 0.25);
}
// Equal head coefficients fix the product N D, so the speed follows once the diameter is known: at
// 1.414 D1 and an unchanged head it is about 0.707 N1.
double HomologousMachine::sized_speed() const { return std::sqrt(HH / best_head()) * N1 * D1 / sized_diameter(); }

// Needs 0 < n <= NSYN, since a larger n makes the inner floor 0 and the quotient infinite. The
// outer floor drops the fraction, so the result can fall just under n: with NSYN = 3600 and n =
// 514.2, k is 7 and the speed 514.
double HomologousMachine::speed_above(double n) const { return std::floor(NSYN / std::floor(NSYN / n)); }
double HomologousMachine::speed_below(double n) const { return std::floor(NSYN / (std::floor(NSYN / n) + 1)); }
// With NSYN = 3600 and a sized speed of 500, k is 7 and the candidates are 514 and 450; they lie
// 14 and 50 away, so 514 is taken.
double HomologousMachine::chosen_speed() const {
  double n = sized_speed(), above = speed_above(n), below = speed_below(n);
  return above - n < n - below ? above : below;
}

double HomologousMachine::diameter_at(double n) const { return std::sqrt(HH / best_head()) * D1 * N1 / n; }
// The diameter varies as 1/n, so the discharge varies as 1/n^2: a speed above the sized one
// delivers less than QQ, one below it more, and the sized speed itself gives QQ back.
double HomologousMachine::discharge_at(double n) const {
  return std::pow(diameter_at(n) / D1, 3) * best_discharge() * n / N1;
}

namespace {

// How far the items that a figure is made of moved when stored in single,
// relative, summed: each enters a figure to a power of at most 3.
double stored_rel(std::initializer_list<const Item*> items) {
  // A missing item or one whose decimal is 0 adds nothing, which also keeps the division below
  // defined.
  double rel = 0;
  // Every item once.
  for (const Item* item : items)
    if (item != nullptr && item->decimal != 0)
      rel += 3 * std::fabs(item->single - item->decimal) / std::fabs(item->decimal);
  return rel;
}

}  // namespace

std::vector<Row> homologous(const RunView& run) {
  const Result* d = run.result("D");
  const Result* n = run.result("N");
  const Result* ds = run.result("DSYNC");
  // This is the printed discharge at the chosen speed; the data item of the same name, read
  // through run.item, is the required discharge.
  const Result* qq = run.result("QQ");
  const HomologousMachine m = HomologousMachine::of(run);
  std::vector<Row> rows;
  const std::string exact =
      "closed form, so the method is exact: only single-precision stores and the 7 printed digits differ";

  int ii = m.best();
  // The test of ii comes first because the best point's head and discharge are looked up at index
  // ii - 1.
  bool sized = ii > 0 && m.best_head() > 0 && m.best_discharge() > 0 && m.HH > 0 && m.QQ > 0 && m.D1 > 0 && m.N1 > 0;
  std::string no_size = ii == 0
                            ? "no efficiency above 0: the machine has no best point"
                            : "the best point's head and discharge, the required head and discharge and the measured "
                              "diameter and speed must be positive";
  double rel = sized ? stored_rel({run.item("H1", 0, ii), run.item("Q", 0, ii), run.item("HH"), run.item("QQ"),
                                        run.item("D1"), run.item("N1")})
                     : 0;
  // A figure the run did not print gets no row; a printed one without an accurate value gets a row
  // with the reason and an allowance of 0.
  auto add = [&](const Result* printed, const char* quantity, std::optional<double> accurate, int stores,
                 const std::string& reason) {
    if (printed == nullptr) return;
    double allowed = accurate ? stores * single_ulp(*accurate) + rel * std::fabs(*accurate) + printed->half_unit() : 0;
    rows.push_back(row(*printed, quantity, accurate, allowed, reason));
  };
  auto when = [&](bool ok, double value) { return ok ? std::optional<double>(value) : std::nullopt; };

  add(d, "diameter D for HH and QQ", when(sized, m.sized_diameter()), 1, sized ? exact : no_size);
  add(n, "speed N for HH and QQ", when(sized, m.sized_speed()), 2, sized ? exact : no_size);
  double speed = sized ? m.sized_speed() : 0;
  // A speed equal to NSYN still counts: k is then 1 and the speed above is NSYN itself, rounded
  // down.
  bool synchronous = sized && m.NSYN > 0 && speed <= m.NSYN;
  std::string no_sync = !sized ? no_size
                               : "the sized speed " + shown(speed, "%.7g") + " lies above the synchronous speed " +
                                     shown(m.NSYN, "%g") + ": no synchronous speed divides it";
  double chosen = synchronous ? m.chosen_speed() : 0;
  add(ds, "diameter D at the chosen speed", when(synchronous, m.diameter_at(chosen)), 1,
      synchronous ? exact : no_sync);
  add(qq, "discharge QQ at the chosen speed", when(synchronous, m.discharge_at(chosen)), 4,
      synchronous ? exact : no_sync);
  return rows;
}

std::vector<std::string> homologous_data(const RunView& record) {
  std::vector<std::string> warnings;
  // Tests the decimal as written in the data, not its single; an absent item gives no warning.
  auto positive = [&](const char* name, const char* what) {
    const Item* item = record.item(name);
    if (item != nullptr && item->decimal <= 0)
      warnings.push_back(std::string(name) + " = " + shown(item->decimal, "%g") + ": " + what + " must be positive");
  };
  // Two flags, so that a record holding no E items at all is not reported as having no best point.
  bool any_efficiency = false, efficiencies = false;
  // The 15 points, two items each.
  for (int i = 1; i <= 15; ++i) {
    for (const char* name : {"H1", "Q"}) {
      const Item* item = record.item(name, 0, i);
      if (item != nullptr && item->decimal < 0)
        warnings.push_back(std::string(name) + "(" + std::to_string(i) + ") = " + shown(item->decimal, "%g") +
                           (name[0] == 'H' ? ": a negative measured head" : ": a negative measured discharge"));
    }
    const Item* e = record.item("E", 0, i);
    if (e != nullptr) {
      efficiencies = true;
      if (!(e->decimal <= 0)) any_efficiency = true;  // NaN: not read as a number, no warning
    }
  }
  if (efficiencies && !any_efficiency) warnings.push_back("E: no efficiency above 0, so the machine has no best point");
  positive("HH", "the required head");
  positive("QQ", "the required discharge");
  positive("NSYN", "the synchronous speed");
  positive("D1", "the measured diameter");
  positive("N1", "the measured speed");
  // The documented stop: a sized speed above NSYN makes k = NSYN/N 0. A
  // record without every item (a run that stopped reading) cannot be sized.
  HomologousMachine m;
  try {
    m = HomologousMachine::of(record);
  } catch (const std::out_of_range&) {
    // The warnings gathered so far are still returned; only the check that needs a complete
    // machine is skipped.
    return warnings;
  }
  const int ii = m.best();
  if (ii > 0 && m.best_head() > 0 && m.best_discharge() > 0 && m.HH > 0 && m.QQ > 0 && m.D1 > 0 && m.N1 > 0 &&
      m.NSYN > 0 && m.sized_speed() > m.NSYN)
    warnings.push_back("NSYN = " + shown(m.NSYN, "%g") + ": below the sized speed " + shown(m.sized_speed(), "%.7g") +
                       ", so no synchronous speed divides it and the run stops after the D,N= line (Division by zero)");
  return warnings;
}

}  // namespace accurate
