#!/usr/bin/python3
"""The three benchmark studies written with numpy and scipy, for comparison
with the suite's own (scripts/bench.sh): the method's answers in single
precision (every stored value rounded to a single, as the programs store
them; expressions formed in double) and the accurate ones, vectorised over
the studied values.

Usage: numpy_studies.py critbisect|pumpjunction|wsprofile
Writes its table, as the suite's study does: one line per value, the value
and the answers (the method's and the accurate one of each result).
"""
import sys

import numpy as np
from scipy import optimize

f32 = np.float32


def s(x):
    """A store: the double rounded to a single, held as a double again."""
    return np.asarray(x, dtype=np.float64).astype(f32).astype(np.float64)


def newton(f, df, x, steps=60):
    """Vectorised Newton steps until every step moves x by 1e-15 relative."""
    for _ in range(steps):
        step = f(x) / df(x)
        x = x - step
        if np.all(np.abs(step) <= 1e-15 * np.abs(x)):
            break
    return x


def critbisect():
    q = s(np.round(np.arange(1, 100001) * 0.01, 2))
    b, m, g = s(2.0), s(1.2), s(9.8)
    yu, yl = np.full_like(q, 100.0), np.zeros_like(q)
    ycr = s((yu + yl) * 0.5)
    for _ in range(14):
        fy = s(1 - q**2 * (b + 2 * m * ycr) / (g * ((b + m * ycr) * ycr) ** 3))
        up = fy > 0
        yu = np.where(up, ycr, yu)
        yl = np.where(up, yl, ycr)
        ycr = s((yu + yl) * 0.5)
    # Accurate: Q^2 (B + 2 M y) = G A^3 from the rectangle's critical depth.
    area = lambda y: (b + m * y) * y
    f = lambda y: q * q * (b + 2 * m * y) - g * area(y) ** 3
    df = lambda y: 2 * m * q * q - 3 * g * area(y) ** 2 * (b + 2 * m * y)
    yc = newton(f, df, np.cbrt(q * q / (g * b * b)))
    return q, [ycr, yc]


def pumpjunction():
    d2 = np.round(1 + np.arange(1, 10001) * 0.0001, 4)
    n = len(d2)
    G, KVIS, II, DQQ = s(9.806), s(1e-6), 20, s(8.0)
    A0, A1, A2, A3 = s(100.0), s(-0.2), s(-0.03), s(-0.007)
    Z = [s(0.0), s(12.0), s(18.0), s(23.0), s(25.0)]
    L = [s(10000.0), s(2000.0), s(2500.0), s(1800.0), s(2000.0)]
    D = [np.full(n, s(4.5)), np.full(n, s(2.0)), s(d2), np.full(n, s(2.2)), np.full(n, s(2.3))]
    EP = [s(0.00006), s(0.00005), s(0.00008), s(0.00005), s(0.00009)]

    # The method, every store a single.
    CQ, ER, CR = [], [], []
    for i in range(5):
        sgdl = s(np.sqrt(D[i] / L[i] * G))
        CQ.append(s(-f32(0.9650001) * D[i] ** 2 * sgdl))
        ER.append(s(EP[i] / (f32(3.7) * D[i])))
        CR.append(s(f32(1.784) * KVIS / (D[i] * sgdl)))
    CF0 = s(f32(1.325) * L[0] / (2 * G * f32(0.7854) ** 2 * D[0] ** 5))
    CR0 = s(f32(5.74) * (f32(0.7854) * D[0] * KVIS) ** f32(0.9))

    def hpump(qp):
        return s(Z[0] + A0 + ((A3 * qp + A2) * qp + A1) * qp
                 - CF0 * qp**2 / np.log(ER[0] + CR0 / qp ** f32(0.9)) ** 2)

    def sumq(S, hj):
        for j in range(1, 5):
            dh = s(Z[j] - hj)
            sdh = s(np.sqrt(np.abs(dh)))
            qj = s(np.sign(dh) * s(CQ[j] * sdh * np.log(ER[j] + CR[j] / sdh)))
            S = s(S + qj)
        return S

    qmin, qmax = np.zeros(n), np.zeros(n)
    searching = np.ones(n, dtype=bool)
    for k in range(1, II + 1):
        qq = s(k * DQQ)
        S = sumq(np.full(n, qq), hpump(np.full(n, qq)))
        below = S < 0
        qmin = np.where(searching & below, qq, qmin)
        qmax = np.where(searching & ~below, qq, qmax)
        searching &= below
    for _ in range(II):
        q0 = s((qmax + qmin) * 0.5)
        hj = hpump(q0)
        S = sumq(q0, hj)
        low = S < 0
        qmin = np.where(low, q0, qmin)
        qmax = np.where(low, qmax, q0)

    # Accurate, in double: the explicit relations, then Colebrook-White.
    d = [x.astype(np.float64) for x in D]

    def balance(q, colebrook):
        quarter = np.pi / 4 if colebrook else 0.7854
        re = q / (quarter * d[0] * KVIS)
        ed = EP[0] / d[0]
        f = 1.325 / np.log(ed / 3.7 + 5.74 / re**0.9) ** 2
        if colebrook:
            a, b = ed / 3.7, 2.51 / re
            x = 1 / np.sqrt(f)
            for _ in range(8):
                inner = a + b * x
                x = x - (x + 2 * np.log10(inner)) / (1 + 2 * b / (np.log(10) * inner))
            f = 1 / (x * x)
        area = quarter * d[0] ** 2
        hj = Z[0] + A0 + ((A3 * q + A2) * q + A1) * q - f * L[0] * q * q / (2 * G * area * area * d[0])
        total = q
        for j in range(1, 5):
            dh = Z[j] - hj
            h = np.abs(dh)
            if colebrook:
                u = np.sqrt(2 * G * d[j] * h / L[j])
                qj = np.pi / 4 * d[j] ** 2 * -2 * u * np.log10(EP[j] / (3.7 * d[j]) + 2.51 * KVIS / (d[j] * u))
            else:
                u = np.sqrt(G * d[j] * h / L[j])
                qj = -0.9650001 * d[j] ** 2 * u * np.log(EP[j] / (3.7 * d[j]) + 1.784 * KVIS / (d[j] * u))
            total = total + np.sign(dh) * qj
        return total, hj

    q_acc = optimize.newton(lambda q: balance(q, False)[0], q0.copy(), tol=1e-12, maxiter=100)
    hj_acc = balance(q_acc, False)[1]
    q_cw = optimize.newton(lambda q: balance(q, True)[0], q_acc.copy(), tol=1e-12, maxiter=100)
    return d2, [q0, q_acc, hj, hj_acc, q0, q_cw]


def wsprofile():
    q = s(np.round(20 + np.arange(1, 10001) * 0.001, 3))
    n = len(q)
    XL, B, Z, RN, S0, YD0 = s(600.0), s(2.5), s(0.8), s(0.012), s(0.0002), s(2.0)
    G, GAM = 9.806001, s(9802.0)
    CF = s(RN**2 / S0)
    area = lambda y: s((Z * y + B) * y)
    perim = lambda y: s(B + 2 * y * np.sqrt(Z**2 + 1))
    fc = lambda y: s(1 - q**2 * (B + 2 * Z * y) / (area(y) ** 3 * G))
    fs = lambda y: s(1 - q**2 * perim(y) ** f32(1.333) / area(y) ** f32(3.333) * CF)
    dxdy = lambda y: s(fc(y) / (S0 * fs(y)))

    # The method: 15 midpoints for YC in [0, 30], 15 for YN in [0, 40], then
    # Simpson pairs.
    def midpoints(f, top):
        yl, yu, y = np.zeros(n), np.full(n, top), np.full(n, top / 2)
        for _ in range(15):
            low = f(y) < 0
            yl, yu = np.where(low, y, yl), np.where(low, yu, y)
            y = s((yu + yl) * 0.5)
        return y

    yc = midpoints(fc, 30.0)
    yn = midpoints(fs, 40.0)
    # Subcritical on a mild slope (as every value here): upstream, SG -1.
    N, SG = 30, -1.0
    dy = s((YD0 - yn) * f32(0.998) / N)
    x, y = np.zeros(n), np.full(n, YD0)
    yxl = np.full(n, np.nan)
    active = np.ones(n, dtype=bool)
    for i in range(1, N + 1, 2):
        y2 = s(YD0 + (i + 1) * SG * dy)
        dx = s((dxdy(y) + dxdy(y2) + 4 * dxdy(s(YD0 + i * SG * dy))) * dy / 3)
        x = s(x + dx)
        past = active & (x > XL)
        yxl = np.where(past, s(y2 - (x - XL) * SG * 2 * dy / dx), yxl)
        active &= ~past
        y = y2

    # Accurate: the depths by Newton, the depth at XL as the root of the
    # distance, a 48-point Gauss-Legendre integral of dx/dy from YD.
    qd = q
    a = lambda y: (Z * y + B) * y
    p = lambda y: B + 2 * y * np.sqrt(Z * Z + 1)
    fr2 = lambda y, qd=qd: qd * qd * (B + 2 * Z * y) / (G * a(y) ** 3)
    sf = lambda y, qd=qd: RN * RN * qd * qd * p(y) ** 1.333 / a(y) ** 3.333
    exact_dxdy = lambda y, qd=qd: (1 - fr2(y, qd)) / (S0 - sf(y, qd))
    yc_acc = optimize.newton(lambda y: 1 - fr2(y), np.cbrt(qd * qd / (G * B * B)), tol=1e-13, maxiter=100)
    yn_acc = optimize.newton(lambda y: S0 - sf(y), (RN * qd / (B * np.sqrt(S0))) ** 0.6, tol=1e-13, maxiter=100)
    nodes, weights = np.polynomial.legendre.leggauss(48)

    def distance(y):
        half = (y - YD0) / 2
        t = YD0 + half[:, None] * (nodes[None, :] + 1)
        return -half * (exact_dxdy(t, qd[:, None]) @ weights)  # upstream: distance grows as the depth rises

    y_acc = yxl.copy()
    for _ in range(30):
        step = (distance(y_acc) - XL) / -exact_dxdy(y_acc)
        y_acc = y_acc - step
        if np.all(np.abs(step) <= 1e-13 * y_acc):
            break
    return q, [yn, yn_acc, yc, yc_acc, yxl, y_acc]


if __name__ == "__main__":
    study = {"critbisect": critbisect, "pumpjunction": pumpjunction, "wsprofile": wsprofile}[sys.argv[1]]
    values, answers = study()
    np.savetxt(sys.stdout, np.column_stack([values] + answers), fmt="%.9g")
