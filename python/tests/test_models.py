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
    (models.junction_head, ([30, 20], [1000] * 3, [0.3] * 3, [0.0] * 3), ValueError, "one number for each pipe"),
    (models.junction_head, ([30], [1000], [0.3], [0.0]), ValueError, "at least 2 pipes"),
    (models.junction_head, (30, [1000], [0.3], [0.0]), TypeError, "z must be a sequence"),
    (models.pump_junction_balance, ([10, 30, 20], [100, 1000, 800], [0.5, 0.4, 0.35], [1e-4] * 3, [10, 0, -0.5]),
     ValueError, "shut-off head"),
    (models.pump_junction_balance, ([10, 30], [100, 1000], [0.5, 0.4], [1e-4] * 2, [1, 2, 3, 4, 5]),
     TypeError, "1 to 4 numbers"),
    (models.parallel_head_loss, ([1, 2], [1000], [0.3], [0.0]), TypeError, "Q must be a single number"),
]


@pytest.mark.parametrize("function, args, error, message", BAD, ids=[f"{b[0].__name__}:{b[3]}" for b in BAD])
def test_bad_arguments_raise(function, args, error, message, capfd):
    with pytest.raises(error, match=None) as raised:
        function(*args)
    assert message in str(raised.value)
    assert capfd.readouterr() == ("", "")
