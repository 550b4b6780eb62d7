"""hydraulics.models beside independent values: closed forms where the
relation has one, else digits computed outside this code with mpmath at 30
significant digits (the relation written out from its formula and solved by
mpmath.findroot, or integrated by mpmath.quad), as each case's note says.
The docstrings' worked examples are run too."""

import concurrent.futures
import doctest
import math

import numpy as np
import pytest

from hydraulics import models

G = 9.81
PIPE = dict(L=1000, D=0.3, eps=0.00026)


def rel(x, y):
    return abs(x - y) / abs(y)


def test_docstring_examples_run():
    failed, attempted = doctest.testmod(models, optionflags=doctest.ELLIPSIS)
    assert attempted >= len(models.__all__) and failed == 0


# (function, arguments, independent value, how it was obtained)
CASES = [
    (models.critical_depth, (8, 2, 0, 9.8), (64 / (9.8 * 4)) ** (1 / 3), "rectangle: (Q^2/(g b^2))^(1/3)"),
    (models.critical_depth, (3, 0, 2, G), (2 * 9 / (G * 4)) ** 0.2, "triangle: (2 Q^2/(g m^2))^(1/5)"),
    (models.critical_depth, (10, 5, 1.5, G), 0.689591445699671412097907899259,
     "mpmath findroot of Q^2 (b + 2 m y) = g ((b + m y) y)^3"),
    (models.normal_depth, (10, 5, 1.5, 0.013, 0.001), 0.857420099595359570451395054497,
     "mpmath findroot of A (A/P)^(2/3) sqrt(S0)/n = Q"),
    (models.profile_distance, (1.2, 1.5, 10, 5, 0, 0.013, 0.001), 463.658308069487100532541373092,
     "mpmath quad of (1 - Fr^2)/(S0 - Sf), g = 9.806001"),
    (models.profile_distance, (1.2, 1.5, 10, 5, 1.5, 0.013, 0.001), 335.944454726172692185744841908,
     "mpmath quad, as above, trapezoid"),
    (models.conjugate_depth, (0.5, 10, 5, 0, G), 0.25 * (math.sqrt(1 + 8 * 4 / (G * 0.125)) - 1),
     "rectangle: y1/2 (sqrt(1 + 8 Fr1^2) - 1)"),
    (models.conjugate_depth, (0.5, 10, 5, 1.5, G), 0.917496196432489029631658927512,
     "mpmath findroot of equal momentum functions"),
    (models.jump_head_loss, (0.5, 10, 5, 0, G), 0.0797053665045976366931709649988,
     "rectangle: (y2 - y1)^3/(4 y1 y2), mpmath"),
    (models.jump_head_loss, (0.5, 10, 5, 1.5, G), 0.0502114575457069383303297503784,
     "mpmath: E(y1) - E(y2) at the trapezoid's y2 above"),
    (models.laminar_friction_factor, (1600,), 0.04, "64/Re"),
    (models.reynolds_number, (0.1, 0.3, 1e-6), 4 * 0.1 / (math.pi * 0.3 * 1e-6), "4 Q/(pi D nu)"),
    (models.swamee_jain_friction_factor, (1e-4, 1e5), 0.0184458392244127,
     "mpmath: 1.325/ln(eps/3.7 D + 5.74/Re^0.9)^2"),
    (models.colebrook_white_friction_factor, (1e-4, 1e5), 0.0185138660774716426720453489416,
     "mpmath findroot of 1/sqrt(f) = -2 log10(eps/3.7 D + 2.51/(Re sqrt(f)))"),
    (models.colebrook_white_friction_factor, (0, 1e6), 0.0116450409979916234941032340146,
     "mpmath findroot, smooth pipe"),
    (models.pipe_discharge, (10, 1000, 0.3, 0.00026), 0.12246890690080595993893568276,
     "mpmath: Colebrook-White's closed form for a known loss"),
    (models.minor_losses_discharge, (10, 5, 1000, 0.3, 0.00026), 0.117973179276059298977038632293,
     "mpmath findroot in V of (f L/D + K) V^2/(2 g) = H, f by Colebrook-White at V D/nu"),
    (models.minor_losses_discharge, (10, 0, 1000, 0.3, 0.00026), 0.12246890690080595993893568276,
     "no minor losses: pipe_discharge's mpmath value"),
    (models.junction_head, ([30, 18, 9], [1000, 500, 1000], [0.3, 0.2, 0.25], [0.00026] * 3),
     21.0319526006912366335621088819, "mpmath findroot of the sum of Colebrook-White discharges"),
    (models.junction_head, ([30, 20], [1000, 1000], [0.3, 0.3], [0.00026] * 2), 25.0,
     "symmetry: two equal pipes meet half way"),
    (models.parallel_head_loss, (2 * 0.12246890690080595993893568276, [1000, 1000], [0.3, 0.3], [0.00026] * 2),
     10.0, "two equal pipes each carrying pipe_discharge's mpmath value at h = 10"),
    (models.slot_length, (20, 20, 0.5, 0.85, 0.02), 14.9533503423732899235565673217,
     "mpmath quad in v of AR/(CD B sqrt(2 g h)), h = E - v^2/(2 g)"),
    (models.slot_velocity, (10, 20, 20, 0.5, 0.85, 0.02), 6.88666947430500814545185616452,
     "mpmath odefun of dv/dx = -(CD B/AR) sqrt(2 g h) to x = 10"),
    (models.slot_velocity, (0, 20, 20, 0.5, 0.85, 0.02), 20.0, "the start's velocity"),
    (models.gate_moment, (2.5, 0.5, 0.65, 9806), 2489.7009243793176834386986388,
     "mpmath quad over the strips of GAM depth lever 2 R^2 sin^2 th"),
    (models.gate_balance_angle, (0.5, 0.65, 9806, 0.5, 5000), 2.50702234459886996099380647309,
     "mpmath findroot of that quad = B W"),
    (models.sleeve_power, (2, 0.5, 0.8, 8, 1e-4, 0.001, 1200), 336.069419562554499878947178185,
     "mpmath quad of c v^2/om over half a turn, v by mpmath.diff of the slider's position"),
    (models.simpson_integral_exact, (1, 2), 31.1342576334325752244528805484, "mpmath quad of G"),
    (models.simpson_integral_exact, (0.5, 3, 2), 8.0575508406397756660000379619, "mpmath quad of G, K = 2"),
    # Parabolas through three entries of the cubic table z^3 at 0, 1, 2, 3
    # (by hand): 3 z^2 - 2 z through the first three, 6 z^2 - 11 z + 6
    # through the last three.
    (models.table_area, (0.5, 0, 1, [0, 1, 8, 27]), -0.25, "first interval: 3 z^2 - 2 z"),
    (models.table_area, (1.5, 0, 1, [0, 1, 8, 27]), 3.0, "middle interval: 6 z^2 - 11 z + 6"),
    (models.table_area, (2.5, 0, 1, [0, 1, 8, 27]), 16.0, "last interval: 6 z^2 - 11 z + 6"),
    (models.table_area, (25, 30, -10, [0, 100, 400, 900]), 25.0,
     "a table of (30 - z)^2 read downward: a quadratic, exact"),
    (models.reservoir_level, (300, 4, 0.1, 0.01, 1.5, 0.04, 1e-4, 20, 0.15, 9.806001), 15.94080290948923221839377,
     "mpmath odefun (25 digits) of dy/dt = -(pi D^2/4) sqrt(2 g y/K(t))/A(y)"),
    (models.reservoir_level, (300, 4, 0.1, 0.01, 1.5, 0.04, 1e-4, 20, 0.15, 9.806001, 3.1416),
     15.94079297834517182137639, "mpmath odefun, as above, pi = 3.1416"),
    (models.reservoir_empty_time, (8.02, 35.52, 20, 1000), 165.6773466779225751276442,
     "mpmath odefun (25 digits) of the head and the column's velocity, findroot of h(t) = 20"),
    (models.reservoir_empty_head, (100, 8.02, 35.52, 20, 1000), 25.6794865862690682654014,
     "mpmath odefun (25 digits), as above, h(100)"),
    (models.reservoir_empty_head, (165.6773466779225751276442, 8.02, 35.52, 20, 1000), 20.0,
     "at the mpmath time above: the end head"),
    (models.newton_root, (1.55, 1, -0.5, 1, 1.5708, 0.95), -0.5845831030832777137809909,
     "mpmath findroot of 1.55 + x - x^2/2 + sin(1.5708 x) from -0.58"),
    (models.newton_root, (-2, 0, 1, 0, 0, 3), math.sqrt(2), "x^2 - 2 from 3"),
    (models.surge_depth, (3, 2, 4, 9.806), 2.75150875356703524001791,
     "mpmath findroot in (y, W) of continuity and momentum in the surge's frame, written from scratch"),
]


@pytest.mark.parametrize("function, args, expected, how", CASES, ids=[f"{c[0].__name__}:{c[3][:30]}" for c in CASES])
def test_against_independent_values(function, args, expected, how):
    got = function(*args)
    assert isinstance(got, float)
    assert rel(got, expected) < 1e-9, how


def test_pump_junction_balance():
    # mpmath: findroot in Q of Q = the reservoir pipes' Colebrook-White
    # discharges away from the junction at the pump's head less the pump
    # line's Darcy-Weisbach loss (f by Colebrook-White at 4 Q/(pi D nu)).
    args = ([10, 30, 20], [100, 1000, 800], [0.5, 0.4, 0.35], [1e-4] * 3, [40, 0, -0.5])
    q, hj = models.pump_junction_balance(*args)
    assert rel(q, 0.757612958329517956400852842977) < 1e-9
    assert rel(hj, 47.5492332266878976832518475627) < 1e-9
    # The pump's head is all the junction gets: the reservoir pipes carry
    # away what the pump delivers.
    out = sum(models.pipe_discharge(hj - zj, lj, dj, 1e-4) for zj, lj, dj in zip([30, 20], [1000, 800], [0.4, 0.35]))
    assert rel(out, q) < 1e-9
    explicit, _ = models.pump_junction_balance(*args, relation="explicit")
    assert abs(explicit / q - 1) < 1e-3


def test_explicit_relations_lie_near_colebrook_white():
    # The explicit discharge relation is Colebrook-White's closed form with
    # rounded constants: a few parts in 10,000 apart, never the same.
    cw = models.pipe_discharge(10, **PIPE)
    explicit = models.pipe_discharge(10, **PIPE, relation="explicit")
    assert 0 < explicit / cw - 1 < 1e-3
    # The factor of the discharge Colebrook-White gives, put back in
    # Darcy-Weisbach, is the loss it was found for.
    q = cw
    f = models.colebrook_white_friction_factor(PIPE["eps"] / PIPE["D"], models.reynolds_number(q, PIPE["D"], 1e-6))
    v = q / (math.pi / 4 * PIPE["D"] ** 2)
    assert rel(f * PIPE["L"] / PIPE["D"] * v * v / (2 * G), 10) < 1e-12
    re = np.geomspace(5e3, 1e8, 50)
    ratio = models.swamee_jain_friction_factor(1e-4, re) / models.colebrook_white_friction_factor(1e-4, re)
    assert np.all(np.abs(ratio - 1) < 0.02)


def test_homologous_machines_keep_the_affinity_laws():
    # The measured best point (45, 345) at D1 = 72, N1 = 225 and the sized
    # machine have equal head coefficients H/(N D)^2 and discharge
    # coefficients Q/(N D^3); so has the machine at a set speed.
    d = models.homologous_diameter(60, 200, 45, 345, 72)
    n = models.homologous_speed(60, 200, 45, 345, 72, 225)
    assert rel(60 / (n * d) ** 2, 45 / (225 * 72) ** 2) < 1e-14
    assert rel(200 / (n * d**3), 345 / (225 * 72**3)) < 1e-14
    speeds = np.array([360.0, 400.0, 1800.0])
    ds = models.homologous_diameter_at_speed(speeds, 60, 45, 72, 225)
    qs = models.homologous_discharge_at_speed(speeds, 60, 45, 345, 72, 225)
    assert np.allclose(60 / (speeds * ds) ** 2, 45 / (225 * 72) ** 2, rtol=1e-14, atol=0)
    assert np.allclose(qs / (speeds * ds**3), 345 / (225 * 72**3), rtol=1e-14, atol=0)
    # At the sized speed the set-speed machine is the sized one.
    assert rel(models.homologous_discharge_at_speed(n, 60, 45, 345, 72, 225), 200) < 1e-14


def test_synchronous_speeds():
    # 3600/k: between 400 (k = 9) and 360 (k = 10) the nearer; 380 is as
    # near to both, and the lower is taken; a speed of the list is itself.
    got = models.synchronous_speed([366.6748, 380, 390, 400, 1000, 3600], 3600)
    assert got.tolist() == [360, 360, 400, 400, 900, 3600]


def test_droplet_force_and_its_pi():
    # Written out: 2 pi sigma ((R + X tan a) cos(th + a) - R cos(th - a)).
    def force(alpha, r, x, theta, sigma, pi):
        a, th = alpha * pi / 180, theta * pi / 180
        return 2 * pi * sigma * ((r + x * math.tan(a)) * math.cos(th + a) - r * math.cos(th - a))

    for alpha, pi in [(6, math.pi), (12, math.pi), (12, 3.1416), (45, 3.14)]:
        assert rel(models.droplet_force(alpha, 0.003, 0.015, 25, 0.05, pi), force(alpha, 0.003, 0.015, 25, 0.05, pi)) < 1e-12
    # A straight tube: both ends pull alike.
    assert models.droplet_force(0, 0.003, 0.015, 25, 0.05) == 0
    # The data's pi moves the force by about its own error (pi enters as a
    # factor and through every angle).
    true, data = models.droplet_force(12, 0.003, 0.015, 25, 0.05), models.droplet_force(12, 0.003, 0.015, 25, 0.05, 3.1416)
    assert 0 < abs(data / true - 1) < 1e-4


def test_minor_losses_discharge_takes_the_checks_pi():
    # minorlosses' own data (PI = 3.1416), each item the single the program
    # stores: with pi = PI the relation gives the check's accurate answers,
    # its explicit fixed point and its Colebrook-White comparison.
    import hydraulics
    data = {k: float(np.float32(v)) for k, v in hydraulics.builtin("minorlosses").items()}
    args = [data[k] for k in ("HF", "K", "L", "D", "EPS", "G", "NU")]
    checked = {r["check"]["quantity"]: r["check"]["accurate"] for r in hydraulics.run("minorlosses")._made.results()
               if r.get("check")}
    for relation, quantity in [("explicit", "discharge Q, fourth pass"), ("colebrook", "discharge Q, Colebrook-White")]:
        assert rel(models.minor_losses_discharge(*args, relation=relation, pi=data["PI"]), checked[quantity]) < 1e-12
    # Colebrook-White's velocity holds no pi: Q scales with it alone.
    true = models.minor_losses_discharge(*args)
    assert rel(models.minor_losses_discharge(*args, pi=data["PI"]) / true, data["PI"] / math.pi) < 1e-12


def test_gate_and_sleeve_edges():
    # A gate held by no moment opens with the first water; a moment past
    # the full gate's has no balance (ValueError, in the BAD table).
    assert models.gate_balance_angle(0.5, 0.65, 9806, 0, 5000) == 0
    full = models.gate_moment(math.pi, 0.5, 0.65, 9806)
    assert rel(models.gate_balance_angle(0.5, 0.65, 9806, 1, full), math.pi) < 1e-9
    # Near the bottom the moment is of order t^5, 2 GAM R^4 (ZO/R + 1) t^5/15
    # to O(t^2), where the closed form's terms cancel: it keeps its digits.
    t = np.array([1e-4, 1e-3])
    series = 2 * 9806 * 0.5**4 * (0.65 / 0.5 + 1) * t**5 / 15
    assert np.all(np.abs(models.gate_moment(t, 0.5, 0.65, 9806) / series - 1) < 2 * t)
    # A crank as long as its rod: the velocity jumps at the quarter turn,
    # and the power stays finite, above that of a rod twice as long.
    equal = models.sleeve_power(0.5, 0.5, 0.8, 8, 1e-4, 0.001, 1200)
    assert math.isfinite(equal) and equal > models.sleeve_power(1.0, 0.5, 0.8, 8, 1e-4, 0.001, 1200)
    # Power goes as the square of the speed.
    assert rel(models.sleeve_power(2, 0.5, 0.8, 8, 1e-4, 0.001, 2400), 4 * 336.069419562554499878947178185) < 1e-9


def test_marches_and_roots_at_their_edges():
    # No time, no fall; a reservoir with a constant area and loss falls as
    # sqrt(y) = sqrt(Y) - (a/A) sqrt(g/(2 K)) t (Torricelli, integrated).
    assert models.reservoir_level(0, 4, 0.1, 0.01, 1.5, 0.04, 1e-4, 20, 0.15) == 20
    a = math.pi * 0.15**2 / 4
    for t in (100, 400):  # it empties at 559 s
        closed = (math.sqrt(20) - a / 4 * math.sqrt(9.81 / (2 * 1.5)) * t) ** 2
        assert rel(models.reservoir_level(t, 4, 0, 0, 1.5, 0, 0, 20, 0.15), closed) < 1e-10
    # Past the time it empties, it stays empty, to RK4's error at the
    # corner of sqrt(y) (a level of order 1e-9 either side of 0).
    empty = models.reservoir_level(5000, 4, 0, 0, 1.5, 0, 0, 20, 0.15)
    assert abs(empty) < 1e-6
    # A double root x^2 = 0 has no sign change: the even-multiplicity root.
    assert abs(models.newton_root(0, 0, 1, 0, 0, 0.5)) < 1e-6
    # From the program's far start (29 m) the bracket finds the depth the
    # default start does.
    assert models.surge_depth(3, 2, 4, 9.806, near=29) == pytest.approx(models.surge_depth(3, 2, 4, 9.806), rel=1e-11)


def test_arrays_broadcast_element_by_element():
    q = np.array([[1.0, 2.0], [4.0, 8.0]])
    got = models.critical_depth(q, 2, 0, G)
    assert got.shape == (2, 2)
    assert np.allclose(got, (q * q / (G * 4)) ** (1 / 3), rtol=1e-12, atol=0)
    depths = models.conjugate_depth([0.3, 0.5], 10, 5, 1.5, G)
    assert depths[1] == models.conjugate_depth(0.5, 10, 5, 1.5, G)
    assert models.laminar_friction_factor([64, 640]).tolist() == [1.0, 0.1]
    # One profile read both ways: the distance changes sign.
    assert models.profile_distance(1.5, 1.2, 10, 5, 0, 0.013, 0.001) == pytest.approx(
        -models.profile_distance(1.2, 1.5, 10, 5, 0, 0.013, 0.001), rel=1e-12)


def test_threads_give_the_answers_of_one_at_a_time():
    # The profile's quadratures work without the interpreter's lock.
    ends = np.linspace(1.1, 2.0, 200)
    one = models.profile_distance(1.05, ends, 10, 5, 1.5, 0.013, 0.001)
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        many = list(pool.map(lambda _: models.profile_distance(1.05, ends, 10, 5, 1.5, 0.013, 0.001), range(8)))
    assert all(np.array_equal(one, m) for m in many)


BAD = [
    (models.critical_depth, ("8", 2, 0), TypeError, "Q must be a real number"),
    (models.critical_depth, (None, 2, 0), TypeError, "Q must be a real number"),
    (models.critical_depth, (1j, 2, 0), TypeError, "Q must be a real number"),
    (models.critical_depth, (True, 2, 0), TypeError, "Q must be a real number"),
    (models.critical_depth, (["a", "b"], 2, 0), TypeError, "Q must be a real number"),
    (models.critical_depth, (8, -2, 0), ValueError, "b = -2: b must be 0 or more"),
    (models.critical_depth, ([8, 0], 2, 0), ValueError, "Q = 0: Q must be positive"),
    (models.critical_depth, (8, 0, 0), ValueError, "a bottom width b or a side slope m"),
    (models.critical_depth, (8, 2, 0, math.nan), ValueError, "g = nan: g must be positive"),
    (models.normal_depth, (10, 5, 0, 0.013, 0), ValueError, "S0 = 0: S0 must be positive"),
    (models.normal_depth, (10, 5, 0, 0.013, 0.001, "metric"), ValueError, "units must be 'SI'"),
    (models.normal_depth, (10, 5, 0, 0.013, 0.001, 1), TypeError, "units must be"),
    (models.profile_distance, (0.8, 1.5, 10, 5, 0, 0.013, 0.001), ValueError, "normal depth"),
    (models.conjugate_depth, (1.0, 10, 5, 0, G), ValueError, "below the critical depth"),
    (models.laminar_friction_factor, (3000,), ValueError, "below 2000"),
    (models.swamee_jain_friction_factor, (1e-4, 3000), ValueError, "4000 or more"),
    (models.colebrook_white_friction_factor, (-1e-4, 1e5), ValueError, "eps_over_D = -0.0001"),
    (models.colebrook_white_friction_factor, (1.5, 1e5), ValueError, "below 1"),
    (models.pipe_discharge, (10, 1000, 0.3, 0.5), ValueError, "are the two swapped"),
    (models.pipe_discharge, (10, 1000, 0.3, 0.00026, G, 1e-6, "darcy"), ValueError, "relation"),
    (models.minor_losses_discharge, (10, -1, 1000, 0.3, 0.0), ValueError, "K = -1: K must be 0 or more"),
    (models.minor_losses_discharge, (10, 1, 1000, 0.3, 0.0, G, 1e-6, "colebrook", 0), ValueError, "pi = 0: pi must be positive"),
    (models.junction_head, ([30, 20], [1000] * 3, [0.3] * 3, [0.0] * 3), ValueError, "one number for each pipe"),
    (models.junction_head, ([30], [1000], [0.3], [0.0]), ValueError, "at least 2 pipes"),
    (models.junction_head, (30, [1000], [0.3], [0.0]), TypeError, "z must be a sequence"),
    (models.pump_junction_balance, ([10, 30, 20], [100, 1000, 800], [0.5, 0.4, 0.35], [1e-4] * 3, [10, 0, -0.5]),
     ValueError, "shut-off head"),
    (models.pump_junction_balance, ([10, 30], [100, 1000], [0.5, 0.4], [1e-4] * 2, [1, 2, 3, 4, 5]),
     TypeError, "1 to 4 numbers"),
    (models.parallel_head_loss, ([1, 2], [1000], [0.3], [0.0]), TypeError, "Q must be a single number"),
    (models.homologous_diameter, (60, 0, 45, 345, 72), ValueError, "QQ = 0: QQ must be positive"),
    (models.homologous_speed, (60, 200, 45, 345, 72, "225"), TypeError, "N1 must be a real number"),
    (models.slot_velocity, (-1, 20, 20, 0.5, 0.85, 0.02), ValueError, "x = -1: x must be 0 or more"),
    (models.slot_length, (20, 0, 0.5, 0.85, 0.02), ValueError, "H0 = 0: H0 must be positive"),
    (models.droplet_force, (90, 0.003, 0.015, 25, 0.05), ValueError, "alpha = 90: alpha must be below 90"),
    (models.droplet_force, (6, 0.003, 0.015, 200, 0.05), ValueError, "theta = 200: theta must be 180 or less"),
    (models.droplet_force, (6, 0.003, 0.015, 25, 0.05, 0), ValueError, "pi = 0: pi must be positive"),
    (models.gate_moment, (4, 0.5, 0.65, 9806), ValueError, "t = 4: t must be pi or less"),
    (models.gate_balance_angle, (0.5, 0.65, 9806, 1, 1e6), ValueError, "no balance"),
    (models.gate_balance_angle, (0.5, 0.65, 9806, -1, 5000), ValueError, "B = -1: B must be 0 or more"),
    (models.sleeve_power, (0.4, 0.5, 0.8, 8, 1e-4, 0.001, 1200), ValueError, "a crank longer than its rod"),
    (models.table_area, (35, 0, 10, [0, 1, 4, 9]), ValueError, "z = 35: z must be within the table"),
    (models.table_area, (5, 0, 0, [0, 1, 4, 9]), ValueError, "dz = 0: dz must be finite and not 0"),
    (models.table_area, (5, 0, 10, [0, 1, 4]), TypeError, "areas must be a sequence of 4 numbers"),
    (models.table_area, (5, [0, 1], 10, [0, 1, 4, 9]), TypeError, "z0 must be a single number"),
    (models.simpson_integral_exact, (0, 2), ValueError, "a = 0: a must be positive"),
    (models.simpson_integral_exact, (1, 2, 0), ValueError, "K = 0: K must be finite and not 0"),
    (models.reservoir_level, (-1, 4, 0, 0, 1.5, 0, 0, 20, 0.15), ValueError, "t = -1: t must be 0 or more"),
    (models.reservoir_level, (10, -4, 0, 0, 1.5, 0, 0, 20, 0.15), ValueError, "needs a surface area at its start"),
    (models.reservoir_level, (300, 4, 0, 0, 1.5, -0.01, 0, 20, 0.15), ValueError, "K(t) vanishes"),
    (models.reservoir_empty_time, (8.02, 20, 20, 1000), ValueError, "H = 20: H must be above 20"),
    (models.reservoir_empty_time, (8.02, 35.52, 0.5, 1000), ValueError, "the driving head must hold the velocity head"),
    (models.newton_root, (1, 0, 1, 0, 0, 0.5), ValueError, "no root"),
    (models.newton_root, (1, 0, 1, 0, math.inf, 0.5), ValueError, "OMEGA = inf: OMEGA must be finite"),
    (models.surge_depth, (3, 2, 4, 9.806, 1), ValueError, "near at or below Y1"),
    (models.synchronous_speed, (4000, 3600), ValueError, "N above NSYN"),
    (models.reservoir_empty_head, (-5, 8.02, 35.52, 20, 1000), ValueError, "t = -5: t must be 0 or more"),
]


@pytest.mark.parametrize("function, args, error, message", BAD, ids=[f"{b[0].__name__}:{b[3]}" for b in BAD])
def test_bad_arguments_raise(function, args, error, message, capfd):
    with pytest.raises(error, match=None) as raised:
        function(*args)
    assert message in str(raised.value)
    assert capfd.readouterr() == ("", "")
