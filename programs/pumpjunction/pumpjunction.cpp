// A pump line from a suction reservoir to a junction J, and N pipes from J to
// reservoirs: the pump discharge that balances the discharges into J, by a
// bracket search in steps of DQQ and exactly II bisection steps.
#include <cmath>

#include "programs/pumpjunction/pumpjunction.h"

namespace programs {
namespace {

using namespace console;
using namespace pumpjunction_series;

// Any consistent set of units works; the built-in data are metric (G = 9.806).
constexpr DataItem kHead[] = {
    {.name = "N", .meaning = "pipes from the junction to reservoirs", .whole = true},
    {.name = "G", .meaning = "gravitational acceleration", .unit = "m/s^2 or ft/s^2", .settles = Settles::Gravity},
    {"KVIS", "kinematic viscosity", "m^2/s or ft^2/s"},
    // The loop counter K must pass II to end each of the two loops.
    {.name = "II", .meaning = "bracket-search and bisection steps", .most = 32766, .whole = true},
    {"DQQ", "pump-discharge step of the bracket search", "m^3/s or ft^3/s"},
};
// Pump head = A0 + A1 Q + A2 Q^2 + A3 Q^3 at pump discharge Q.
constexpr DataItem kPumpCurve[] = {
    {"A0", "shut-off head", "m or ft"},
    {"A1", "head coefficient of Q", "s/m^2 or s/ft^2"},
    {"A2", "head coefficient of Q^2", "s^2/m^5 or s^2/ft^5"},
    {"A3", "head coefficient of Q^3", "s^3/m^8 or s^3/ft^8"},
};
// Pipe 0 is the pump line from the suction reservoir; pipes 1 to N lead to
// the reservoirs.
constexpr DataItem kPipe[] = {
    {"Z", "reservoir elevation", "m or ft"},
    {"L", "length", "m or ft"},
    {"D", "diameter", "m or ft"},
    {"EP", "absolute roughness", "m or ft"},
};
constexpr DataRecord kLayout[] = {
    {"", kHead},
    {"pump curve", kPumpCurve},
    {"pipe", kPipe, DataRecord::Counted, "N", 1, 0},
};

constexpr std::string_view kData[] = {
    " 4,9.806,1E-6,20,8.",                                              // N, G, KVIS, II, DQQ
    " 100.,-.2,-.03,-.007",                                             // A0, A1, A2, A3
    " .0,10000.,4.5,.00006,12.,2000.,2.,.00005,18.,2500.,2.5,.00008",  // Z, L, D, EP of pipes 0 to 2
    " 23.,1800.,2.2,.00005,25.,2000.,2.3,.00009",                        // Z, L, D, EP of pipes 3 and 4
};

constexpr ResultItem kHJ{"HJ", "head at the junction", "m or ft"};
constexpr ResultItem kQ{"Q", "discharge of each pipe, positive into the junction (pipe 0: the pump line)", "m^3/s or ft^3/s"};
constexpr ResultItem kResults[] = {kHJ, kQ};

void run(Console& c) {
  Int N, II;                    // pipes from J to reservoirs; bracket steps and bisection steps
  Real G, KVIS, DQQ;            // gravity, kinematic viscosity, bracket-search step
  Real A0, A1, A2, A3;          // pump curve: head = A0 + A1 Q + A2 Q^2 + A3 Q^3
  Table<10> Z, L, D, EP;        // reservoir elevation, length, diameter, roughness of pipe I
  Table<10> CQ, ER, CR;         // coefficients of the discharge relation of pipe I
  Real SGDL, CF0, CR0;          // sqrt(G D / L) scratch; pump-line friction coefficients
  Real HJ, S, QMIN, QMAX, QQ;   // junction head, sum into J, bracket, tried pump discharge
  Table<10> Q;                  // Q(0) pump line, Q(J) pipe J, positive into the junction
  Int I, J;
  Counter K{"loop counter K"};  // steps of the bracket search and of the bisection, to II
  Real DH, SDH;

  // Pipe discharge from its coefficients and SH, the square root of the head
  // loss along it: CQ SH ln(ER + CR/SH), the explicit discharge relation.
  auto QPIPE = [&](Real CQJ, Real ERJ, Real CRJ, Real SH) -> Real { return CQJ * SH * math::log(ERJ + CRJ / SH); };

  // Head loss along pipe I as its discharge flows: the pump line's friction
  // loss at Q(0) (the term HPUMP subtracts, 0 at no flow), a reservoir
  // pipe's Z(I) - HJ.
  auto HFPIPE = [&](Int IJ) -> double {
    if (IJ != 0) return double(Z[IJ]) - HJ;
    if (Q[0] == 0) return 0;
    double lnq = std::log(double(ER[0]) + double(CR0) / std::pow(double(Q[0]), 0.9));
    return double(CF0) * double(Q[0]) * double(Q[0]) / (lnq * lnq);
  };

  // Head at the junction when the pump line carries QP: suction level plus
  // pump head minus the pipe friction loss, with the explicit friction factor
  // 1.325 / ln(ER + 5.74 / Re^0.9)^2 and Re = QP / (0.7854 D KVIS).
  auto HPUMP = [&](Real QP) -> Real {
    return Z[0] + A0 + ((A3 * QP + A2) * QP + A1) * QP -
           CF0 * math::pow(QP, 2) / math::pow(math::log(ER[0] + CR0 / math::pow(QP, 0.9f)), 2);
  };

  // Adds to S the discharges of pipes 1 to N into the junction at head HJ: a
  // reservoir above HJ feeds the junction, one below it draws from it.
  auto SUMQ = [&] {
    // Every pipe J = 1 to N once.
    for (J = 1; J <= N; J = J + 1) {
      DH = Z[J] - HJ;
      SDH = math::sqrt(math::abs(DH));
      Q[J] = math::sgn(DH) * QPIPE(CQ[J], ER[J], CR[J], SDH);
      S = S + Q[J];
    }
  };

  c.print("EXAMPLE 11.10  PUMP-RESERVOIR SYSTEM. SUBSCRIPT O REFERS");
  c.print("TO SUCTION RESERVOIR AND PUMP LINE TO JUNCTION");
  c.print();
  c.read(N, G, KVIS, II, DQQ);
  c.print();
  c.print("N, G, KVIS, II, DQQ=", N, G, KVIS, II, DQQ);
  c.read(A0, A1, A2, A3);
  c.print("A0, A1, A2, A3=", A0, A1, A2, A3);

  // Pipes 0 (the pump line) to N, each echoed and given its coefficients
  // before the next is read; pipe 11 on is "Subscript out of range".
  for (I = 0; I <= N; I = I + 1) {
    c.read(Z[I], L[I], D[I], EP[I]);
    c.print("I, Z, L, D, EP=", I, Z[I], L[I], D[I], EP[I]);
    SGDL = math::sqrt(D[I] / L[I] * G);
    CQ[I] = -0.9650001f * math::pow(D[I], 2) * SGDL;
    ER[I] = EP[I] / (3.7f * D[I]);
    CR[I] = 1.784f * KVIS / (D[I] * SGDL);
  }
  // The pump line's friction loss is CF0 QP^2 / ln(ER(0) + CR0 / QP^0.9)^2.
  CF0 = 1.325f * L[0] / (2 * G * math::pow(0.7854f, 2) * math::pow(D[0], 5));
  CR0 = 5.74f * math::pow(0.7854f * D[0] * KVIS, 0.9f);

  // Shut-off: with the junction at the pump's shut-off head the reservoirs
  // must not send a net discharge into it, or the pump cannot open its valve.
  HJ = Z[0] + A0;
  S = 0;
  SUMQ();
  if (S > 0) {
    c.print("CHECK VALVE STAYS CLOSED.USE PROGRAM PROB. 11.60");
    return c.end_program();
  }

  QMIN = 0;
  QMAX = 0;
  // At most II steps of DQQ; ends at the first pump discharge whose sum into
  // the junction is not negative (QMAX), the steps before it raise QMIN.
  for (K = 1; K <= II; K = K + 1) {
    QQ = K * DQQ;
    S = QQ;
    HJ = HPUMP(QQ);
    SUMQ();
    c.record(kSeries[2], K, QQ, HJ, S);
    if (S < 0) {
      QMIN = QQ;
    } else {
      QMAX = QQ;
      break;
    }
  }
  c.print("QQ, HJ, S, QMIN, QMAX=", QQ, HJ, S, QMIN, QMAX);

  // Exactly II bisection steps, no tolerance test (a sum of exactly 0 lowers
  // QMAX); Q(0), HJ, S and Q(1..N) are those of the last midpoint.
  for (K = 1; K <= II; K = K + 1) {
    Q[0] = (QMAX + QMIN) * 0.5;
    S = Q[0];
    HJ = HPUMP(Q[0]);
    SUMQ();
    c.record(kSeries[1], K, Q[0], HJ, S);
    if (S < 0) {
      QMIN = Q[0];
    } else {
      QMAX = Q[0];
    }
  }

  c.print();
  c.print("SUM OF Q'S INTO J=", S, "   HEAD AT JUNCTION=", result(kHJ, HJ));
  c.print();
  c.print("Q(I)=", Semicolon);
  // Every pipe 0 to N, all on one line.
  for (I = 0; I <= N; I = I + 1) {
    c.record(kSeries[0], I, Z[I], L[I], D[I], EP[I], Q[I], HFPIPE(I));
    c.print_using(" ###.### ", result(kQ, Q[I]), Semicolon);
  }
  c.print();
  c.end_program();
}

}  // namespace

extern const Method pumpjunction_method{
    .layout = kLayout, .data = kData, .run = run, .results = kResults, .series = kSeries};

}  // namespace programs
