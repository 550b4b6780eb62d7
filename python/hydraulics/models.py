"""The accurate library's models as plain functions of floats or numpy arrays.

These are the relations the checks (``run(..., check=True)``, ``hydraulics
NAME --check``) solve in double precision for their accurate answers: the
critical and normal depth of a trapezoidal channel, the gradually varied
profile, the conjugate depth of a hydraulic jump, the friction factors of a
pipe, a pipe's discharge for a head loss, the balances of pipes meeting at a
junction or running in parallel, the homologous (affinity) laws of a
turbomachine and its synchronous speed, a slot's outflow along a conduit, the
surface-tension force on a droplet in a cone, the water's moment on a hinged
gate and its balancing level, a sleeve's shear power, a table's parabolic
interpolation, the Simpson programs' integral, the level of a draining
reservoir and the time and head of one emptying through a pipe, the root of
the Newton program's function and the depth behind a surge. Each takes floats
or numpy arrays (broadcast against each other) and returns a float for floats,
an array of floats for arrays. Units are consistent: metres and seconds (or
feet and seconds) throughout, as the arguments' brackets say.

An argument outside a relation's range is a ValueError naming it; one that
is not a real number (a string, None, a complex number) a TypeError.

    >>> from hydraulics import models
    >>> round(models.critical_depth(8, 2, 0, 9.8), 6)
    1.17751
"""

import numbers as _numbers

import numpy as _np

from . import _models

__all__ = [
    "critical_depth",
    "normal_depth",
    "profile_distance",
    "conjugate_depth",
    "jump_head_loss",
    "reynolds_number",
    "laminar_friction_factor",
    "swamee_jain_friction_factor",
    "colebrook_white_friction_factor",
    "pipe_discharge",
    "minor_losses_discharge",
    "junction_head",
    "pump_junction_balance",
    "parallel_head_loss",
    "homologous_diameter",
    "homologous_speed",
    "homologous_diameter_at_speed",
    "homologous_discharge_at_speed",
    "synchronous_speed",
    "slot_velocity",
    "slot_length",
    "droplet_force",
    "gate_moment",
    "gate_balance_angle",
    "sleeve_power",
    "table_area",
    "simpson_integral_exact",
    "reservoir_level",
    "reservoir_empty_time",
    "reservoir_empty_head",
    "newton_root",
    "surge_depth",
]

# The turbulent relations hold from Re = 4000; below 2000 the flow is laminar.
_TURBULENT_FROM = 4000.0
_LAMINAR_BELOW = 2000.0
_RELATIONS = ("explicit", "colebrook")


def _real(name, value):
    """value as a float array; a TypeError where it is not real numbers (a
    bool is not one, as in the rest of the package)."""
    if isinstance(value, (str, bytes, bool)) or value is None:
        raise TypeError(f"{name} must be a real number or an array of them, not {type(value).__name__}")
    if isinstance(value, _numbers.Number) and not isinstance(value, _numbers.Real):
        raise TypeError(f"{name} must be a real number, not {type(value).__name__}")
    array = _np.asarray(value)
    if array.dtype.kind not in "iuf":
        raise TypeError(f"{name} must be a real number or an array of them, not an array of {array.dtype}")
    return array.astype(float)


def _check(name, array, ok, what):
    if not _np.all(ok(array)):
        bad = array[~ok(array)] if array.ndim else array
        raise ValueError(f"{name} = {_np.ravel(bad)[0]:g}: {name} must be {what}")


def _positive(name, value):
    a = _real(name, value)
    _check(name, a, lambda x: _np.isfinite(x) & (x > 0), "positive")
    return a


def _not_negative(name, value):
    a = _real(name, value)
    _check(name, a, lambda x: _np.isfinite(x) & (x >= 0), "0 or more")
    return a


def _positives(**named):
    """Each argument, in order, checked by _positive under its name."""
    return [_positive(name, value) for name, value in named.items()]


def _section(b, m):
    b = _not_negative("b", b)
    m = _not_negative("m", m)
    if not _np.all(_np.broadcast_to(b + m > 0, _np.broadcast(b, m).shape)):
        raise ValueError("b = 0 and m = 0: a channel needs a bottom width b or a side slope m")
    return b, m


def _units(units):
    if not isinstance(units, str):
        raise TypeError(f"units must be 'SI' or 'US', not {type(units).__name__}")
    if units not in ("SI", "US"):
        raise ValueError(f"units = {units!r}: units must be 'SI' (metres) or 'US' (feet)")
    return units == "SI"


def _relation(relation):
    if not isinstance(relation, str):
        raise TypeError(f"relation must be 'explicit' or 'colebrook', not {type(relation).__name__}")
    if relation not in _RELATIONS:
        raise ValueError(f"relation = {relation!r}: relation must be 'explicit' or 'colebrook'")
    return relation == "colebrook"


def _each(native, *args):
    """native over the arguments broadcast against each other, element by
    element (the interpreter's lock released while it works): an array of
    the broadcast shape."""
    shape = _np.broadcast(*args).shape
    flat = [_np.ascontiguousarray(_np.broadcast_to(a, shape), dtype=float).ravel() for a in args]
    return native(flat).reshape(shape)


def _answer(result, what):
    """A float for a 0-d answer, else the array; a ValueError where any is NaN."""
    result = _np.asarray(result, dtype=float)
    if _np.any(_np.isnan(result)):
        raise ValueError(what)
    return float(result) if result.ndim == 0 else result


def critical_depth(Q, b, m, g=9.81):
    """Critical depth of a trapezoidal channel: Q^2 T = g A^3.

    The depth at which the Froude number Q^2 T / (g A^3) is 1, with the area
    A = (b + m y) y and the top width T = b + 2 m y; solved to 1e-12 of the
    depth.

    Q  discharge [m^3/s or ft^3/s], > 0
    b  bottom width [m or ft], >= 0
    m  side slope [horizontal per vertical], >= 0; b + m > 0
    g  gravitational acceleration [m/s^2 or ft/s^2], > 0
    Returns the critical depth yc [m or ft].

    Valid for any positive discharge in a section that widens upward (a
    rectangle for m = 0, a triangle for b = 0).

    >>> round(critical_depth(10, 5, 1.5, 9.81), 9)
    0.689591446
    """
    Q = _positive("Q", Q)
    b, m = _section(b, m)
    g = _positive("g", g)
    return _answer(_each(_models.critical_depth, Q, b, m, g), "no critical depth for these data")


def normal_depth(Q, b, m, n, S0, units="SI"):
    """Normal depth of a trapezoidal channel by Manning's equation.

    The depth of uniform flow, Q = (k/n) A R^(2/3) S0^(1/2), with R = A/P,
    the wetted perimeter P = b + 2 y sqrt(1 + m^2) and k = 1 in SI units,
    1.486 in US customary units; solved to 1e-12 of the depth.

    Q      discharge [m^3/s or ft^3/s], > 0
    b      bottom width [m or ft], >= 0
    m      side slope [horizontal per vertical], >= 0; b + m > 0
    n      Manning's roughness coefficient [s/m^(1/3)], > 0
    S0     bed slope [m/m], > 0 (a flat or adverse bed has no normal depth)
    units  'SI' (metres) or 'US' (feet)
    Returns the normal depth yn [m or ft].

    Valid for rough turbulent flow, where Manning's n is a constant.

    >>> round(normal_depth(10, 5, 1.5, 0.013, 0.001), 9)
    0.8574201
    """
    Q = _positive("Q", Q)
    b, m = _section(b, m)
    n = _positive("n", n)
    S0 = _positive("S0", S0)
    si = _units(units)
    return _answer(_each(_models.normal_depth, Q, b, m, n, S0, si), "no normal depth for these data")


def profile_distance(y1, y2, Q, b, m, n, S0, units="SI"):
    """Length of a gradually varied flow profile from depth y1 to depth y2.

    The integral of dx/dy = (1 - Fr^2) / (S0 - Sf) from y1 to y2, with the
    Froude number Fr^2 = Q^2 T / (g A^3) and Manning's friction slope
    Sf = n^2 Q^2 P^(4/3) / (k^2 A^(10/3)) (k = 1 SI, 1.486 US), by adaptive
    quadrature to 1e-10 of the distance. g is 9.806001 m/s^2 in SI units and
    32.2 ft/s^2 in US units, as the profile program takes it. Positive where
    the profile reaches y2 downstream of y1, negative upstream.

    y1, y2  depths at the two ends [m or ft], > 0
    Q       discharge [m^3/s or ft^3/s], > 0
    b       bottom width [m or ft], >= 0
    m       side slope [horizontal per vertical], >= 0; b + m > 0
    n       Manning's roughness coefficient [s/m^(1/3)], > 0
    S0      bed slope [m/m]: any sign (0 for a flat bed, < 0 adverse)
    units   'SI' (metres) or 'US' (feet)
    Returns the distance x(y2) - x(y1) [m or ft].

    Valid where the depths y1 to y2 hold neither the critical nor the normal
    depth (there dx/dy is 0 or unbounded: the profile does not pass them);
    such a range is a ValueError.

    >>> round(profile_distance(1.2, 1.5, 10, 5, 1.5, 0.013, 0.001), 6)  # an M1 profile
    335.944455
    """
    y1 = _positive("y1", y1)
    y2 = _positive("y2", y2)
    Q = _positive("Q", Q)
    b, m = _section(b, m)
    n = _positive("n", n)
    S0 = _real("S0", S0)
    _check("S0", S0, _np.isfinite, "finite")
    si = _units(units)
    return _answer(
        _each(_models.profile_distance, y1, y2, Q, b, m, n, S0, si),
        "the profile cannot be integrated between these depths: does the range hold the critical or the normal depth?",
    )


def _jump(native, y1, Q, b, m, g):
    y1 = _positive("y1", y1)
    Q = _positive("Q", Q)
    b, m = _section(b, m)
    g = _positive("g", g)
    return _answer(
        _each(native, y1, Q, b, m, g),
        "no conjugate depth: y1 must lie below the critical depth (critical_depth(Q, b, m, g))",
    )


def conjugate_depth(y1, Q, b, m, g=9.81):
    """Conjugate (sequent) depth of a hydraulic jump in a trapezoidal channel.

    The depth y2 above the critical depth whose momentum function
    M(y) = y^2 (b/2 + m y/3) + Q^2 / (g A) equals that of the supercritical
    depth y1; solved to 1e-12 of the depth. In a rectangle this is
    Belanger's y2 = y1/2 (sqrt(1 + 8 Fr1^2) - 1).

    y1  depth before the jump [m or ft], 0 < y1 < critical depth
    Q   discharge [m^3/s or ft^3/s], > 0
    b   bottom width [m or ft], >= 0
    m   side slope [horizontal per vertical], >= 0; b + m > 0
    g   gravitational acceleration [m/s^2 or ft/s^2], > 0
    Returns the conjugate depth y2 [m or ft].

    Valid for a jump on a horizontal bed whose friction over the jump's
    length is negligible.

    >>> round(conjugate_depth(0.5, 10, 5, 1.5, 9.81), 9)
    0.917496196
    """
    return _jump(_models.conjugate_depth, y1, Q, b, m, g)


def jump_head_loss(y1, Q, b, m, g=9.81):
    """Head loss of a hydraulic jump: E(y1) - E(y2).

    The specific energy E(y) = y + Q^2 / (2 g A^2) lost between the depth y1
    and its conjugate depth y2 (conjugate_depth). In a rectangle this is
    (y2 - y1)^3 / (4 y1 y2).

    y1  depth before the jump [m or ft], 0 < y1 < critical depth
    Q   discharge [m^3/s or ft^3/s], > 0
    b   bottom width [m or ft], >= 0
    m   side slope [horizontal per vertical], >= 0; b + m > 0
    g   gravitational acceleration [m/s^2 or ft/s^2], > 0
    Returns the head loss [m or ft].

    Valid as conjugate_depth.

    >>> round(jump_head_loss(0.5, 10, 5, 1.5, 9.81), 9)
    0.050211458
    """
    return _jump(_models.jump_head_loss, y1, Q, b, m, g)


def reynolds_number(Q, D, nu):
    """Reynolds number of a full pipe: Re = 4 |Q| / (pi D nu).

    Q   discharge [m^3/s or ft^3/s], any sign
    D   diameter [m or ft], > 0
    nu  kinematic viscosity [m^2/s or ft^2/s], > 0
    Returns Re [-].

    >>> round(reynolds_number(0.1, 0.3, 1e-6))
    424413
    """
    Q = _real("Q", Q)
    _check("Q", Q, _np.isfinite, "finite")
    D = _positive("D", D)
    nu = _positive("nu", nu)
    return _answer(4 * _np.abs(Q) / (_np.pi * D * nu), "no Reynolds number")


def laminar_friction_factor(Re):
    """Darcy friction factor of laminar pipe flow (Hagen-Poiseuille): f = 64/Re.

    Re  Reynolds number [-], 0 < Re < 2000
    Returns the Darcy friction factor f [-].

    Valid for laminar flow, below Re = 2000; from there to 4000 the flow is
    in transition, where no friction relation holds (a ValueError).

    >>> laminar_friction_factor(1600)
    0.04
    """
    Re = _positive("Re", Re)
    _check("Re", Re, lambda x: x < _LAMINAR_BELOW, "below 2000 (laminar flow)")
    return _answer(64 / Re, "no friction factor")


def _turbulent(eps_over_D, Re):
    eps_over_D = _not_negative("eps_over_D", eps_over_D)
    _check("eps_over_D", eps_over_D, lambda x: x < 1, "below 1 (a roughness is a fraction of the diameter)")
    Re = _real("Re", Re)
    _check("Re", Re, lambda x: _np.isfinite(x) & (x >= _TURBULENT_FROM), "4000 or more (turbulent flow)")
    return eps_over_D, Re


def swamee_jain_friction_factor(eps_over_D, Re):
    """Darcy friction factor by the explicit Swamee-Jain relation.

    f = 0.25 / log10(eps/(3.7 D) + 5.74 / Re^0.9)^2, written as the pipe
    programs write it, 1.325 / ln(eps/(3.7 D) + 5.74 / Re^0.9)^2 (1.325 for
    0.25 ln(10)^2 = 1.3255: 0.04 % lower).

    eps_over_D  relative roughness eps/D [-], 0 <= eps/D < 1
    Re          Reynolds number [-], >= 4000 (turbulent)
    Returns the Darcy friction factor f [-].

    Valid for turbulent flow; it lies within about 1 % of Colebrook-White
    for 1e-6 <= eps/D <= 1e-2 and 5000 <= Re <= 1e8 (within 3 % down to
    Re = 4000).

    >>> round(swamee_jain_friction_factor(1e-4, 1e5), 9)
    0.018445839
    """
    eps_over_D, Re = _turbulent(eps_over_D, Re)
    return _answer(_each(_models.explicit_friction_factor, eps_over_D, Re), "no friction factor")


def colebrook_white_friction_factor(eps_over_D, Re):
    """Darcy friction factor by the Colebrook-White relation.

    1/sqrt(f) = -2 log10(eps/(3.7 D) + 2.51/(Re sqrt(f))), solved for f by
    Halley's method from the Swamee-Jain factor to 1e-15 of 1/sqrt(f).

    eps_over_D  relative roughness eps/D [-], 0 <= eps/D < 1
    Re          Reynolds number [-], >= 4000 (turbulent)
    Returns the Darcy friction factor f [-].

    Valid for turbulent flow in commercial pipes, from smooth (eps = 0) to
    fully rough.

    >>> round(colebrook_white_friction_factor(1e-4, 1e5), 9)
    0.018513866
    """
    eps_over_D, Re = _turbulent(eps_over_D, Re)
    return _answer(_each(_models.colebrook_friction_factor, eps_over_D, Re), "no friction factor")


def _pipe(L, D, eps):
    L = _positive("L", L)
    D = _positive("D", D)
    eps = _not_negative("eps", eps)
    if not _np.all(_np.broadcast_to(eps < D, _np.broadcast(eps, D).shape)):
        raise ValueError("eps at or above D: a roughness is a small fraction of the diameter (are the two swapped?)")
    return L, D, eps


def pipe_discharge(h, L, D, eps, g=9.81, nu=1e-6, relation="colebrook"):
    """Discharge of a pipe for a friction head loss (Darcy-Weisbach).

    relation='colebrook': Colebrook-White in closed form for a known loss,
    Q = (pi/4) D^2 (-2) sqrt(2 g D h/L) log10(eps/(3.7 D) + 2.51 nu/(D sqrt(2 g D h/L))).
    relation='explicit': the explicit discharge relation of the pipe
    programs (Swamee-Jain's), Q = -0.965 D^2 sqrt(g D h/L)
    ln(eps/(3.7 D) + 1.784 nu/(D sqrt(g D h/L))): Colebrook-White's closed
    form with its constants rounded, a few parts in 10,000 larger.

    h    friction head loss [m or ft], > 0
    L    length [m or ft], > 0
    D    diameter [m or ft], > 0
    eps  absolute roughness [m or ft], 0 <= eps < D
    g    gravitational acceleration [m/s^2 or ft/s^2], > 0
    nu   kinematic viscosity [m^2/s or ft^2/s], > 0
    Returns the discharge Q [m^3/s or ft^3/s].

    Valid where the discharge found is turbulent (Re >= 4000,
    reynolds_number(Q, D, nu)); the relation itself does not test it.

    >>> round(pipe_discharge(10, 1000, 0.3, 0.00026, 9.81, 1e-6), 9)
    0.122468907
    """
    h = _positive("h", h)
    L, D, eps = _pipe(L, D, eps)
    g = _positive("g", g)
    nu = _positive("nu", nu)
    colebrook = _relation(relation)
    return _answer(_each(_models.pipe_discharge, h, L, D, eps, g, nu, colebrook), "no discharge for these data")


def minor_losses_discharge(H, K, L, D, eps, g=9.81, nu=1e-6, relation="colebrook", pi=_np.pi):
    """Discharge of a pipe with minor losses for a total head loss.

    The discharge at which H = (f L/D + K) V^2/(2 g): the friction factor f
    of that discharge's Reynolds number (Colebrook-White, or the explicit
    Swamee-Jain relation for relation='explicit'), the friction part of the
    loss H/(1 + K D/(f L)) and pipe_discharge of that part agreeing; the
    fixed point in f solved to 1e-12.

    H    total head loss, friction and minor losses [m or ft], > 0
    K    sum of the minor-loss coefficients [-], >= 0
    L    length [m or ft], > 0
    D    diameter [m or ft], > 0
    eps  absolute roughness [m or ft], 0 <= eps < D
    g    gravitational acceleration [m/s^2 or ft/s^2], > 0
    nu   kinematic viscosity [m^2/s or ft^2/s], > 0
    relation  'colebrook' or 'explicit' (as pipe_discharge)
    pi   the number pi [-], > 0: the true one, or the program's rounded one
         (its data's PI), which its check takes: in the area Q = (pi/4) D^2 V
         and in Re = 4 Q/(pi D nu), so that with Colebrook-White only Q
         scales with it; the explicit relation holds its own constant for
         the area, and pi moves its answer through Re alone
    Returns the discharge Q [m^3/s or ft^3/s].

    Valid where the discharge found is turbulent (Re >= 4000); K = 0 is
    pipe_discharge(H, ...).

    >>> round(minor_losses_discharge(10, 5, 1000, 0.3, 0.00026), 9)
    0.117973179
    """
    H = _positive("H", H)
    K = _not_negative("K", K)
    L, D, eps = _pipe(L, D, eps)
    g = _positive("g", g)
    nu = _positive("nu", nu)
    colebrook = _relation(relation)
    pi = _positive("pi", pi)
    return _answer(_each(_models.minor_losses_discharge, H, K, L, D, eps, g, nu, colebrook, pi),
                   "no discharge for these data")


def _pipes(L, D, eps, at_least):
    lists = []
    for name, value in (("L", L), ("D", D), ("eps", eps)):
        a = _real(name, value)
        if a.ndim != 1:
            raise TypeError(f"{name} must be a sequence of numbers, one for each pipe")
        lists.append(a)
    if not len(lists[0]) == len(lists[1]) == len(lists[2]):
        raise ValueError("L, D and eps must have one number for each pipe")
    if len(lists[0]) < at_least:
        raise ValueError(f"at least {at_least} pipe{'s' if at_least > 1 else ''} needed")
    return _pipe(*lists)


def _network(native, first, L, D, eps, g, nu, relation, what):
    """A balance of several pipes: one gravity, viscosity and relation."""
    g = _positive("g", g)
    nu = _positive("nu", nu)
    if g.ndim or nu.ndim:
        raise TypeError("g and nu must be single numbers")
    colebrook = _relation(relation)
    return _answer(native(first, list(L), list(D), list(eps), float(g), float(nu), colebrook), what)


def _reservoirs(z, L, D, eps):
    """Reservoir levels, one for each of at least two pipes."""
    z = _real("z", z)
    if z.ndim != 1:
        raise TypeError("z must be a sequence of numbers, one for each pipe")
    _check("z", z, _np.isfinite, "finite")
    L, D, eps = _pipes(L, D, eps, 2)
    if len(z) != len(L):
        raise ValueError("z, L, D and eps must have one number for each pipe")
    return list(z), L, D, eps


def junction_head(z, L, D, eps, g=9.81, nu=1e-6, relation="colebrook"):
    """Head at a junction of pipes from reservoirs (the three-reservoir problem).

    The head hj at which the discharges into the junction sum to 0, each
    pipe's discharge that of pipe_discharge for its head loss |z_i - hj|,
    flowing in where its reservoir lies above the junction; solved by
    bisection to 1e-12 of the range of the reservoirs' levels.

    z    reservoir levels [m or ft], one for each pipe (at least 2)
    L    pipe lengths [m or ft], > 0
    D    pipe diameters [m or ft], > 0
    eps  pipe roughnesses [m or ft], 0 <= eps < D
    g    gravitational acceleration [m/s^2 or ft/s^2], > 0
    nu   kinematic viscosity [m^2/s or ft^2/s], > 0
    relation  'colebrook' or 'explicit' (as pipe_discharge)
    Returns the junction head hj [m or ft].

    Valid where every pipe's flow is turbulent; minor losses and velocity
    heads are neglected.

    >>> round(junction_head([30, 18, 9], [1000, 500, 1000], [0.3, 0.2, 0.25], [0.00026] * 3), 9)
    21.031952601
    """
    z, L, D, eps = _reservoirs(z, L, D, eps)
    return _network(_models.junction_head, z, L, D, eps, g, nu, relation, "no junction head for these data")


def pump_junction_balance(z, L, D, eps, pump, g=9.81, nu=1e-6, relation="colebrook"):
    """Pump discharge and junction head of a pump line feeding reservoirs.

    A pump lifts water from the reservoir at z[0] through pipe 0 to a
    junction, from which pipes 1 to N run to reservoirs at z[1] to z[N].
    The junction head is the suction level plus the pump's head
    A0 + A1 Q + A2 Q^2 + A3 Q^3 less the pump line's friction loss
    f L V^2/(2 g D) (f by Colebrook-White, or the explicit Swamee-Jain
    relation with the pump program's 0.7854 for pi/4 when
    relation='explicit'); the pump discharge is the one the reservoir pipes
    (pipe_discharge of each, flowing out where the junction lies above
    their reservoir) carry away from the junction. Solved to 1e-12.

    z     reservoir levels [m or ft]: z[0] the pump's suction, then one for
          each reservoir pipe (at least 1)
    L     pipe lengths [m or ft], > 0, pipe 0 the pump line
    D     pipe diameters [m or ft], > 0
    eps   pipe roughnesses [m or ft], 0 <= eps < D
    pump  pump curve coefficients (A0, A1, A2, A3) [m, m/(m^3/s), ...]:
          head A0 + A1 Q + A2 Q^2 + A3 Q^3; fewer than 4 are padded with 0
    g     gravitational acceleration [m/s^2 or ft/s^2], > 0
    nu    kinematic viscosity [m^2/s or ft^2/s], > 0
    relation  'colebrook' or 'explicit'
    Returns (Q, HJ): the pump discharge [m^3/s or ft^3/s] and the junction
    head [m or ft].

    Valid where the pump's shut-off head lifts the junction above the
    reservoirs that would feed it (else a ValueError: no flow through the
    pump) and every pipe's flow is turbulent; minor losses and velocity
    heads are neglected.

    >>> q, hj = pump_junction_balance([10, 30, 20], [100, 1000, 800], [0.5, 0.4, 0.35], [1e-4] * 3, [40, 0, -0.5])
    >>> round(q, 9), round(hj, 8)
    (0.757612958, 47.54923323)
    """
    z, L, D, eps = _reservoirs(z, L, D, eps)
    pump = _real("pump", pump)
    if pump.ndim != 1 or not 1 <= len(pump) <= 4:
        raise TypeError("pump must be a sequence of 1 to 4 numbers, A0 to A3")
    _check("pump", pump, _np.isfinite, "finite")
    pump = list(pump) + [0.0] * (4 - len(pump))

    def native(z, L, D, eps, g, nu, colebrook):
        return _models.pump_junction(z, L, D, eps, pump, g, nu, colebrook)

    q, hj = _network(native, z, L, D, eps, g, nu, relation,
                     "no balance: at the pump's shut-off head the reservoirs do not all lie below the junction")
    return float(q), float(hj)


def parallel_head_loss(Q, L, D, eps, g=9.81, nu=1e-6, relation="colebrook"):
    """Head loss of pipes in parallel carrying a total discharge.

    The one friction head loss h across every pipe at which their
    discharges (pipe_discharge of each) sum to Q; solved to 1e-12.

    Q    total discharge [m^3/s or ft^3/s], > 0
    L    pipe lengths [m or ft], > 0, one for each pipe (at least 1)
    D    pipe diameters [m or ft], > 0
    eps  pipe roughnesses [m or ft], 0 <= eps < D
    g    gravitational acceleration [m/s^2 or ft/s^2], > 0
    nu   kinematic viscosity [m^2/s or ft^2/s], > 0
    relation  'colebrook' or 'explicit' (as pipe_discharge)
    Returns the head loss h [m or ft].

    Valid where every pipe's flow is turbulent; minor losses neglected.

    >>> round(parallel_head_loss(0.244937814, [1000, 1000], [0.3, 0.3], [0.00026, 0.00026]), 6)
    10.0
    """
    Q = _positive("Q", Q)
    if Q.ndim:
        raise TypeError("Q must be a single number")
    L, D, eps = _pipes(L, D, eps, 1)
    return _network(_models.parallel_head_loss, float(Q), L, D, eps, g, nu, relation, "no head loss for these data")


def _single(name, value):
    a = _real(name, value)
    if a.ndim:
        raise TypeError(f"{name} must be a single number")
    return a


def homologous_diameter(HH, QQ, H1, Q1, D1):
    """Diameter of a homologous machine for a head and discharge (affinity laws).

    Equal head coefficients H/(N D)^2 and discharge coefficients Q/(N D^3)
    at the best-efficiency point: D = D1 ((QQ/Q1)^2 H1/HH)^(1/4).

    HH  required head [m or ft], > 0
    QQ  required discharge [m^3/s, ft^3/s or gpm], > 0
    H1  head of the measured machine at its best point [as HH], > 0
    Q1  discharge of the measured machine at its best point [as QQ], > 0
    D1  diameter of the measured machine [any length unit], > 0
    Returns the diameter D [the unit of D1].

    Valid for geometrically similar machines at equal Reynolds-independent
    efficiency (large machines, the same fluid).

    >>> round(homologous_diameter(60, 200, 45, 345, 72), 9)  # best point H1 = 45, Q1 = 345
    51.015630985
    """
    args = _positives(HH=HH, QQ=QQ, H1=H1, Q1=Q1, D1=D1)
    return _answer(_each(_models.homologous_diameter, *args), "no diameter for these data")


def homologous_speed(HH, QQ, H1, Q1, D1, N1):
    """Speed of a homologous machine for a head and discharge (affinity laws).

    N = N1 (D1/D) sqrt(HH/H1), D homologous_diameter(HH, QQ, H1, Q1, D1).

    HH  required head [m or ft], > 0
    QQ  required discharge [m^3/s, ft^3/s or gpm], > 0
    H1  head of the measured machine at its best point [as HH], > 0
    Q1  discharge of the measured machine at its best point [as QQ], > 0
    D1  diameter of the measured machine [any length unit], > 0
    N1  speed of the measured machine [rpm], > 0
    Returns the speed N [rpm].

    Valid as homologous_diameter.

    >>> round(homologous_speed(60, 200, 45, 345, 72, 225), 9)
    366.674847702
    """
    args = _positives(HH=HH, QQ=QQ, H1=H1, Q1=Q1, D1=D1, N1=N1)
    return _answer(_each(_models.homologous_speed, *args), "no speed for these data")


def homologous_diameter_at_speed(N, HH, H1, D1, N1):
    """Diameter of a homologous machine that gives a head at a set speed.

    Equal head coefficients H/(N D)^2: D = D1 (N1/N) sqrt(HH/H1), as at a
    synchronous speed N in place of the sized one.

    N   speed [rpm], > 0
    HH  required head [m or ft], > 0
    H1  head of the measured machine at its best point [as HH], > 0
    D1  diameter of the measured machine [any length unit], > 0
    N1  speed of the measured machine [rpm], > 0
    Returns the diameter D [the unit of D1].

    Valid as homologous_diameter.

    >>> round(homologous_diameter_at_speed(360, 60, 45, 72, 225), 9)  # 3600 rpm / 10
    51.961524227
    """
    args = _positives(N=N, HH=HH, H1=H1, D1=D1, N1=N1)
    return _answer(_each(_models.homologous_diameter_at_speed, *args), "no diameter for these data")


def homologous_discharge_at_speed(N, HH, H1, Q1, D1, N1):
    """Discharge at the best point of the homologous machine at a set speed.

    Equal discharge coefficients Q/(N D^3): Q = Q1 (N/N1) (D/D1)^3, D
    homologous_diameter_at_speed(N, HH, H1, D1, N1).

    N   speed [rpm], > 0
    HH  required head [m or ft], > 0
    H1  head of the measured machine at its best point [as HH], > 0
    Q1  discharge of the measured machine at its best point [m^3/s, ft^3/s or gpm], > 0
    D1  diameter of the measured machine [any length unit], > 0
    N1  speed of the measured machine [rpm], > 0
    Returns the discharge Q [the unit of Q1].

    Valid as homologous_diameter.

    >>> round(homologous_discharge_at_speed(360, 60, 45, 345, 72, 225), 9)
    207.48525299
    """
    args = _positives(N=N, HH=HH, H1=H1, Q1=Q1, D1=D1, N1=N1)
    return _answer(_each(_models.homologous_discharge_at_speed, *args), "no discharge for these data")


def synchronous_speed(N, NSYN):
    """Synchronous speed nearest a machine's speed: NSYN/k for a whole k.

    Of the two synchronous speeds around N, floor(NSYN/k) and
    floor(NSYN/(k + 1)) with k = floor(NSYN/N), the nearer; on equal
    distances the lower (as the homologous program chooses).

    N     speed the machine is sized for [rpm], 0 < N <= NSYN
    NSYN  synchronous speed of the motor's supply [rpm], e.g. 3600 at 60 Hz
    Returns the synchronous speed [rpm].

    Valid for motors whose speed is the supply's over a whole number of
    pole pairs; slip is neglected.

    >>> synchronous_speed(366.6748, 3600)
    360.0
    """
    N, NSYN = _positives(N=N, NSYN=NSYN)
    if not _np.all(N <= NSYN):
        raise ValueError("N above NSYN: no synchronous speed divides a speed above the supply's")
    return _answer(_each(_models.synchronous_speed, N, NSYN), "no synchronous speed for these data")


def _slot(V0, H0, AR, CD, B, g):
    V0 = _not_negative("V0", V0)
    return [V0] + _positives(H0=H0, AR=AR, CD=CD, B=B, g=g)


def slot_velocity(x, V0, H0, AR, CD, B, g=32.2):
    """Velocity in a conduit along a slot that lets its flow out.

    Per unit length the slot lets out CD B sqrt(2 g h) while the energy
    E = H0 + V0^2/(2 g) stays fixed, so dv/dx = -k sqrt(W^2 - v^2) with
    k = CD B/AR and W = sqrt(2 g E): v = W sin(asin(V0/W) - k x).

    x   distance along the slot [ft or m], >= 0
    V0  velocity at the slot's start [ft/s or m/s], >= 0
    H0  pressure head at the slot's start [ft or m], > 0
    AR  conduit's cross-section area [ft^2 or m^2], > 0
    CD  slot's discharge coefficient [-], > 0
    B   slot width [ft or m], > 0
    g   gravitational acceleration [ft/s^2 or m/s^2], > 0
    Returns the velocity v [ft/s or m/s].

    Valid from the start to the slot's end, slot_length(...), where v is 0;
    beyond it the relation runs on to negative velocities (the sine
    continued), as the program's march does.

    >>> round(slot_velocity(15, 20, 20, 0.5, 0.85, 0.02), 9)  # just past the slot's end
    -0.065164853
    """
    x = _not_negative("x", x)
    return _answer(_each(_models.slot_velocity, x, *_slot(V0, H0, AR, CD, B, g)), "no velocity for these data")


def slot_length(V0, H0, AR, CD, B, g=32.2):
    """Length of slot that lets a conduit's whole flow out: asin(V0/W)/k.

    With k = CD B/AR and W = sqrt(2 g (H0 + V0^2/(2 g))), the distance at
    which slot_velocity reaches 0.

    V0  velocity at the slot's start [ft/s or m/s], >= 0
    H0  pressure head at the slot's start [ft or m], > 0
    AR  conduit's cross-section area [ft^2 or m^2], > 0
    CD  slot's discharge coefficient [-], > 0
    B   slot width [ft or m], > 0
    g   gravitational acceleration [ft/s^2 or m/s^2], > 0
    Returns the length [ft or m].

    Valid where friction along the conduit is negligible beside the outflow.

    >>> round(slot_length(20, 20, 0.5, 0.85, 0.02), 9)
    14.953350342
    """
    return _answer(_each(_models.slot_length, *_slot(V0, H0, AR, CD, B, g)), "no length for these data")


def droplet_force(alpha, R, X, theta, sigma, pi=_np.pi):
    """Net axial surface-tension force on a droplet in a conical tube.

    The wide end, of radius R + X tan(alpha), pulls at cos(theta + alpha),
    the narrow end, of radius R, at cos(theta - alpha), each along its whole
    circumference: F = 2 pi sigma ((R + X tan a) cos(theta + a) - R cos(theta - a)),
    every angle turned from degrees to radians with pi.

    alpha  cone's half angle [degrees], 0 <= alpha < 90
    R      tube radius at the droplet's narrow end [m or ft], > 0
    X      droplet length along the axis [m or ft], > 0
    theta  contact angle [degrees], 0 to 180
    sigma  surface tension [N/m or lb/ft], >= 0
    pi     the number pi [-], > 0: the true one, or a program's rounded one
    Returns the force [N or lb]; positive toward the wide end.

    Valid for a droplet filling the tube's section, its contact angle the
    same at both ends.

    >>> round(droplet_force(6, 0.003, 0.015, 25, 0.05), 15)
    0.00034127902619
    """
    alpha = _not_negative("alpha", alpha)
    _check("alpha", alpha, lambda x: x < 90, "below 90 (degrees)")
    R = _positive("R", R)
    X = _positive("X", X)
    theta = _not_negative("theta", theta)
    _check("theta", theta, lambda x: x <= 180, "180 or less (degrees)")
    sigma = _not_negative("sigma", sigma)
    pi = _positive("pi", pi)
    return _answer(_each(_models.droplet_force, alpha, R, X, theta, sigma, pi), "no force for these data")


def _gate(R, ZO, GAM):
    R = _positive("R", R)
    ZO = _real("ZO", ZO)
    _check("ZO", ZO, _np.isfinite, "finite")
    GAM = _positive("GAM", GAM)
    return R, ZO, GAM


def gate_moment(t, R, ZO, GAM):
    """Moment of the water on a hinged vertical circular gate about its hinge.

    The water stands to the wetted angle t at the gate's centre, measured
    from its lowest point (a depth R (1 - cos t)); the strip at angle th,
    of area 2 R^2 sin^2 th, lies R (cos th - cos t) below the surface and
    R (ZO/R + cos th) below the hinge. Integrated in closed form:
    M = 2 GAM R^4 ((z - cos t) sin^3 t/3 - z cos t (t/2 - sin 2t/4) + t/8 - sin 4t/32), z = ZO/R.

    t    wetted angle [rad], 0 to pi
    R    gate radius [m or ft], > 0
    ZO   hinge height above the gate's centre [m or ft]
    GAM  specific weight of the water [N/m^3 or lb/ft^3], > 0
    Returns the moment [N m or ft lb].

    Valid up to the gate's top (t = pi), the water at rest.

    >>> round(gate_moment(2.5, 0.5, 0.65, 9806), 6)
    2489.700924
    """
    t = _not_negative("t", t)
    _check("t", t, lambda x: x <= _np.pi, "pi or less (the gate's top)")
    return _answer(_each(_models.gate_moment, t, *_gate(R, ZO, GAM)), "no moment for these data")


def gate_balance_angle(R, ZO, GAM, B, W):
    """Wetted angle at which the water's moment on a hinged gate balances B W.

    The lowest angle t in [0, pi] at which gate_moment(t, R, ZO, GAM) reaches
    the moment B W of a weight W on a lever B; solved to 1e-12. The water's
    depth there is R (1 - cos t).

    R    gate radius [m or ft], > 0
    ZO   hinge height above the gate's centre [m or ft]
    GAM  specific weight of the water [N/m^3 or lb/ft^3], > 0
    B    lever arm [m or ft], >= 0
    W    weight on the lever [N or lb], >= 0
    Returns the angle t [rad].

    Valid where the moment reaches B W before the water reaches the gate's
    top (else a ValueError).

    >>> import math
    >>> t = gate_balance_angle(0.5, 0.65, 9806, 0.5, 5000)
    >>> round(t, 12), round(math.degrees(t), 9), round(0.5 * (1 - math.cos(t)), 9)
    (2.507022344599, 143.64179949, 0.902663253)
    """
    R, ZO, GAM = _gate(R, ZO, GAM)
    B = _not_negative("B", B)
    W = _not_negative("W", W)
    return _answer(_each(_models.gate_balance_angle, R, ZO, GAM, B, W),
                   "no balance: the water's moment stays below B W up to the gate's top")


def sleeve_power(R, RR, D, L, mu, delta, rpm, pi=_np.pi):
    """Mean power lost to viscous shear by a crank-driven slider in a sleeve.

    The film's force on the slider is mu (pi D L/144)/(delta/12) v (Newton's
    law of viscosity, the slider and the film in inches), v its velocity at
    crank speed 2 pi rpm/60 from its position sqrt(R^2 - (RR sin t)^2) -
    RR cos t; the power is the energy of that force over half a turn over
    its time, by adaptive quadrature to 1e-11.

    R      connecting rod length [ft], > 0
    RR     crank radius [ft], 0 < RR <= R
    D      slider diameter [in], > 0
    L      slider length [in], > 0
    mu     lubricant's viscosity [lb s/ft^2], > 0
    delta  film thickness [in], > 0
    rpm    crank speed [rev/min], > 0
    pi     the number pi [-], > 0: the true one, or a program's rounded one
    Returns the mean power [ft lb/s].

    Valid for a thin film (delta much less than D) in laminar shear.

    >>> round(sleeve_power(2, 0.5, 0.8, 8, 1e-4, 0.001, 1200), 9)
    336.069419563
    """
    R = _positive("R", R)
    RR = _positive("RR", RR)
    if not _np.all(_np.broadcast_to(RR <= R, _np.broadcast(RR, R).shape)):
        raise ValueError("RR above R: a crank longer than its rod does not turn")
    args = _positives(D=D, L=L, mu=mu, delta=delta, rpm=rpm, pi=pi)
    return _answer(_each(_models.sleeve_power, R, RR, *args), "no power for these data")


def table_area(z, z0, dz, areas):
    """Area at an elevation from a table of four areas: parabolic interpolation.

    The parabola (Lagrange's form) through the three entries around z: the
    two ends of the interval holding z and the entry above it, the last
    interval taking the last three entries.

    z      elevation [m or ft], within the table: z0 to z0 + 3 dz
    z0     elevation of the first entry [m or ft]
    dz     elevation step of the table [m or ft], not 0
    areas  the four areas at z0, z0 + dz, z0 + 2 dz, z0 + 3 dz [m^2 or ft^2], >= 0
    Returns the area [m^2 or ft^2].

    Exact where the area is a quadratic in the elevation.

    >>> round(table_area(6333.53, 6320, 10, [348, 692, 1217, 2133]), 9)  # through A(2), A(3), A(4)
    832.6745595
    """
    z = _real("z", z)
    z0 = _single("z0", z0)
    dz = _single("dz", dz)
    _check("z0", z0, _np.isfinite, "finite")
    _check("dz", dz, lambda x: _np.isfinite(x) & (x != 0), "finite and not 0")
    a = _not_negative("areas", areas)
    if a.shape != (4,):
        raise TypeError("areas must be a sequence of 4 numbers")
    offset = (z - z0) / dz
    _check("z", z, lambda x: _np.isfinite(offset) & (offset >= 0) & (offset <= 3), "within the table, z0 to z0 + 3 dz")
    return _answer(_each(_models.table_area, z, z0, dz, *a), "no area for these data")


def simpson_integral_exact(a, b, K=1.57):
    """Integral of G(Y) = 3.5 Y + ln Y + 40 sin(K Y) from a to b, in closed form.

    The integrand of the Simpson programs; its antiderivative
    1.75 Y^2 + Y ln Y - Y - (40/K) cos(K Y) gives the integral.

    a  lower end [-], > 0
    b  upper end [-], > 0
    K  factor inside the sine [1/unit of Y], not 0
    Returns the integral [-].

    Valid for any a, b > 0 (ln Y needs Y > 0).

    >>> round(simpson_integral_exact(1, 2), 12)
    31.134257633433
    """
    a = _positive("a", a)
    b = _positive("b", b)
    K = _real("K", K)
    _check("K", K, lambda x: _np.isfinite(x) & (x != 0), "finite and not 0")
    return _answer(_each(_models.simpson_integral, a, b, K), "no integral for these data")


def _finite(name, value):
    a = _real(name, value)
    _check(name, a, _np.isfinite, "finite")
    return a


def reservoir_level(t, A1, A2, A3, K1, K2, K3, Y, D, g=9.81, pi=_np.pi):
    """Level of a reservoir draining through an outlet, at a time.

    dy/dt = -Q/A(y), the surface area A(y) = A1 + A2 y + A3 y^2 and the
    outflow Q = (pi D^2/4) sqrt(2 g y/K(t)) through an outlet whose loss
    coefficient K(t) = K1 + K2 t + K3 t^2 changes in time; by RK4, the step
    halved until two levels agree to 1e-11.

    t    time from the start [s], >= 0
    A1   surface area at level 0 [m^2 or ft^2]
    A2   area per unit of level [m or ft]
    A3   area per unit of level squared [-]; A(Y) > 0
    K1   outlet loss coefficient at the start [-], > 0
    K2   its change per second [1/s]
    K3   its change per second squared [1/s^2]; K(t) > 0 on the way
    Y    level at the start [m or ft], > 0
    D    outlet diameter [m or ft], > 0
    g    gravitational acceleration [m/s^2 or ft/s^2], > 0
    pi   the number pi [-], > 0: the true one, or a program's rounded one
    Returns the level y [m or ft].

    Valid while the surface area and the loss coefficient stay positive
    (else a ValueError); an empty reservoir stays empty, its level 0 to
    RK4's error at the corner of sqrt(y) (of order 1e-9 either side).

    >>> round(reservoir_level(300, 4, 0.1, 0.01, 1.5, 0.04, 1e-4, 20, 0.15, 9.806001), 9)
    15.940802909
    """
    t = _not_negative("t", t)
    A1, A2, A3, K2, K3 = (_finite(name, v) for name, v in (("A1", A1), ("A2", A2), ("A3", A3), ("K2", K2), ("K3", K3)))
    K1 = _positive("K1", K1)
    Y = _positive("Y", Y)
    if not _np.all(A1 + A2 * Y + A3 * Y * Y > 0):
        raise ValueError("A1 + A2 Y + A3 Y^2 not positive: the reservoir needs a surface area at its start")
    D = _positive("D", D)
    g = _positive("g", g)
    pi = _positive("pi", pi)
    return _answer(_each(_models.reservoir_level, t, A1, A2, A3, K1, K2, K3, Y, D, g, pi),
                   "no level: the surface area or the loss coefficient K(t) vanishes on the way")


def _emptying(V0, H, HF, L, g):
    V0, H, HF, L, g = _positives(V0=V0, H=H, HF=HF, L=L, g=g)
    if not _np.all(HF >= V0 * V0 / (2 * g)):
        raise ValueError("HF below V0^2/(2 g): the driving head must hold the velocity head (a pipe loss of 0 or more)")
    return V0, H, HF, L, g


def reservoir_empty_time(V0, H, HF, L, g=32.2):
    """Time for a reservoir emptying through a long pipe to fall to head 20.

    The pipe's water column obeys (L/g) dv/dt = h - C3 v^2, C3 = HF/V0^2
    the velocity head and pipe loss per unit squared velocity that keep V0
    steady under HF, and the head falls as dh/dt = -0.01 v (the reservoir's
    area 100 times the pipe's); the program's end head 20. By RK4, the step
    halved until two times agree to 1e-11, the crossing found within the
    last step.

    V0  pipe velocity at the start, steady under HF [ft/s or m/s], > 0
    H   head at the start [ft or m], > 20
    HF  head that drives V0 steadily [ft or m], >= V0^2/(2 g)
    L   pipe length [ft or m], > 0
    g   gravitational acceleration [ft/s^2 or m/s^2], > 0
    Returns the time [s].

    Valid for an incompressible water column (no water hammer).

    >>> round(reservoir_empty_time(8.02, 35.52, 20, 1000), 7)
    165.6773467
    """
    V0, H, HF, L, g = _emptying(V0, H, HF, L, g)
    _check("H", H, lambda x: x > 20, "above 20 (the end head)")
    return _answer(_each(_models.reservoir_empty_time, V0, H, HF, L, g),
                   "no time: the head takes more than 4e6 RK4 steps to fall to 20")


def reservoir_empty_head(t, V0, H, HF, L, g=32.2):
    """Head of a reservoir emptying through a long pipe, at a time.

    The relations of reservoir_empty_time, (L/g) dv/dt = h - C3 v^2 and
    dh/dt = -0.01 v, C3 = HF/V0^2, marched by RK4 to t, the step halved
    until two heads agree to 1e-11.

    t   time from the start [s], >= 0
    V0  pipe velocity at the start, steady under HF [ft/s or m/s], > 0
    H   head at the start [ft or m], > 0
    HF  head that drives V0 steadily [ft or m], >= V0^2/(2 g)
    L   pipe length [ft or m], > 0
    g   gravitational acceleration [ft/s^2 or m/s^2], > 0
    Returns the head h [ft or m].

    Valid while the reservoir holds water (h > 0) and the column is
    incompressible.

    >>> round(reservoir_empty_head(100, 8.02, 35.52, 20, 1000), 9)
    25.679486586
    """
    t = _not_negative("t", t)
    V0, H, HF, L, g = _emptying(V0, H, HF, L, g)
    return _answer(_each(_models.reservoir_empty_head, t, V0, H, HF, L, g),
                   "no head: the march to t takes more than 1e6 RK4 steps")


def newton_root(A0, A1, A2, A3, OMEGA, X0):
    """Root of F(x) = A0 + A1 x + A2 x^2 + A3 sin(OMEGA x) from an estimate.

    The root Newton's steps from X0 run to, refined by bisection across its
    sign change to 1e-12; failing that, the sign change nearest X0 (within
    1e6), or a root of even multiplicity there (F' = 0 where F is 0).

    A0, A1, A2  coefficients of the quadratic [-]
    A3          amplitude of the sine term [-]
    OMEGA       factor of x inside the sine [rad per unit of x]
    X0          starting estimate [unit of x]
    Returns the root x [unit of x].

    Valid for any finite coefficients whose F has a root within 1e6 of X0
    (else a ValueError).

    >>> round(newton_root(1.55, 1, -0.5, 1, 1.5708, 0.95), 12)
    -0.584583103083
    """
    args = [_finite(name, v) for name, v in zip(("A0", "A1", "A2", "A3", "OMEGA", "X0"), (A0, A1, A2, A3, OMEGA, X0))]
    return _answer(_each(_models.newton_root, *args), "no root: F shows no sign change within 1e6 of X0")


def surge_depth(V1, Y1, Q2, g=9.81, near=None):
    """Depth behind a surge advancing into flowing water (momentum and continuity).

    The surge moves at W = (Q2 - V1 Y1)/(y - Y1); in its frame the flux
    m = Y1 (V1 - W) carries the momentum that balances the hydrostatic
    forces, m^2 = g y Y1 (y + Y1)/2. Solved for y above Y1 by a bracket
    widened from `near` (twice Y1 if None) and refined to 1e-12.

    V1    velocity ahead of the surge [m/s or ft/s]
    Y1    depth ahead of the surge [m or ft], > 0
    Q2    discharge per unit width behind the surge [m^2/s or ft^2/s]
    g     gravitational acceleration [m/s^2 or ft/s^2], > 0
    near  an estimate of the depth [m or ft], > Y1, or None
    Returns the depth y behind the surge [m or ft].

    Valid for a rectangular channel, a horizontal bed and no friction over
    the surge; a ValueError where no depth above Y1 balances.

    >>> round(surge_depth(3, 2, 4, 9.806), 9)
    2.751508754
    """
    V1 = _finite("V1", V1)
    Y1 = _positive("Y1", Y1)
    Q2 = _finite("Q2", Q2)
    g = _positive("g", g)
    if near is None:
        near = _np.nan
    else:
        near = _positive("near", near)
        if not _np.all(_np.broadcast_to(near > Y1, _np.broadcast(near, Y1).shape)):
            raise ValueError("near at or below Y1: the depth behind a surge lies above the depth ahead")
    return _answer(_each(_models.surge_depth, V1, Y1, Q2, g, near), "no depth above Y1 balances the surge's momentum")
