"""The module hydraulics beside the command line: the same reports, exports
and study tables byte for byte, its errors, and runs from several threads."""

import concurrent.futures
import json
import math
import os
import pathlib
import re
import subprocess
import time
import warnings

import numpy
import pandas
import pytest

import hydraulics

COMMAND = os.environ["HYDRAULICS_COMMAND"]
SOURCE = pathlib.Path(os.environ["HYDRAULICS_SOURCE"])
NAMES = list(hydraulics.programs()["name"])
# A report that prints the clock (wsprofile's DATE= and TIME=): the golden
# report holds this one, two runs may differ there by a second.
FIXED_DATE, FIXED_TIME = "01-02-2026", "03:04:05"
CLOCK = re.compile(r"DATE=\d\d-\d\d-\d{4} TIME=\d\d:\d\d:\d\d")


def clockless(report):
    return CLOCK.sub("DATE= TIME=", report)


def golden_at_some_second(report, name, start, end):
    """Whether `report` is the golden one at some second from start to end."""
    golden = (SOURCE / "programs" / name / "expected.txt").read_text()
    for t in range(int(start), int(end) + 1):
        local = time.localtime(t)
        at = golden.replace(FIXED_DATE, time.strftime("%m-%d-%Y", local)).replace(FIXED_TIME,
                                                                                  time.strftime("%H:%M:%S", local))
        if at == report:
            return True
    return False


def command(*args, data=None):
    """The command line's standard output (bytes) and status."""
    done = subprocess.run([COMMAND, *args], input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=60, check=False)
    return done.stdout, done.returncode


def test_programs_and_items_list_every_program():
    listed = hydraulics.programs()
    assert list(listed.columns) == ["name", "summary"]
    lines = command("list")[0].decode()
    assert all(name in lines for name in NAMES) and len(NAMES) >= 19
    items = hydraulics.items("parallelpipes")
    assert list(items.columns[:4]) == ["record", "name", "meaning", "unit"]
    assert list(items[items.record == "pipe"].name) == ["L", "D", "EPS"]
    # Each item's quantity and the units it may be given in, from the units
    # layer; a pure number and consistent units take none.
    crit = hydraulics.items("critbisect").set_index("name")
    assert crit.loc["Q", "quantity"] == "discharge" and {"m^3/s", "L/s", "ft^3/s"} <= set(crit.loc["Q", "choices"])
    assert crit.loc["B", "quantity"] == "length" and {"m", "mm", "ft", "in"} <= set(crit.loc["B", "choices"])
    assert (crit.loc["M", "quantity"], crit.loc["M", "choices"]) == ("", [])
    assert all(q == "" and c == [] for q, c in hydraulics.items("homologous")[["quantity", "choices"]].values)


@pytest.mark.parametrize("name", NAMES)
def test_run_is_the_command_lines_run(name):
    start = time.time()
    with warnings.catch_warnings(record=True) as said:
        warnings.simplefilter("always")
        r = hydraulics.run(name)
    out, _ = command(name)
    assert golden_at_some_second(r.report, name, start, time.time())
    # Byte for byte: a byte that is not UTF-8 stands for itself on both sides.
    assert clockless(r.report) == clockless(out.decode("utf-8", "surrogateescape"))
    # The JSON export, and the tables read from it.
    exported, _ = command(name, "--json", "-")
    assert r.json().encode() == exported
    doc = json.loads(exported)
    assert list(r.items.name) == [d["name"] for d in doc["data"]]
    printed = r.results[["name", "printed", "unit"]].values.tolist()
    for row in [[d["name"], d["printed"], d["unit"]] for d in doc["results"]]:
        assert row in printed
    assert r.series_names == [s["name"] for s in doc["series"]]
    for series in doc["series"]:
        frame = r.series(series["name"])
        columns = [c["name"] for c in series["columns"]]
        values = frame[columns].values.tolist()
        assert len(values) == len(series["rows"])
        for got, row in zip(values, series["rows"]):
            assert all((g is None or math.isnan(g)) if w is None else g == w for g, w in zip(got, row["values"]))
    assert [str(w.message) for w in said] == [f"{name}: {w}" for w in r.warnings]
    # Each check stands beside the printed figure it checks (a result printed
    # at each pass: its last), whose value less the accurate one is its difference.
    for row in r.results[r.results.accurate.notna()].itertuples():
        assert float(row.printed.lstrip("%")) == pytest.approx(row.accurate + row.difference, rel=1e-6, abs=1e-12), row
    # The built-in data given back as a dict run the same.
    assert clockless(hydraulics.run(name, hydraulics.builtin(name)).report) == clockless(r.report)


def test_the_check_is_the_command_lines(tmp_path):
    r = hydraulics.run("critbisect", {"Q": 8, "B": 2, "M": 0, "G": 9.8})
    path = tmp_path / "rect.dat"
    path.write_text("8,2,0,9.8\n")
    out, _ = command("critbisect", "--data", str(path), "--check")
    assert (r.report + r.check_table).encode() == out
    row = r.results.iloc[0]
    assert (row["name"], row["status"]) == ("YCR", "ok")
    assert row["difference"] == pytest.approx(float(row["printed"]) - row["accurate"], abs=1e-6)
    assert hydraulics.run("critbisect", path).report == r.report
    assert hydraulics.run("critbisect", "8,2,0,9.8\n").report == r.report
    unchecked = hydraulics.run("critbisect", check=False).results
    assert unchecked["accurate"].isna().all() and list(unchecked.name) == ["YCR"]


def test_repeated_records_as_a_list_or_a_dataframe():
    sets = hydraulics.builtin("wsprofile")["set"]
    base = clockless(hydraulics.run("wsprofile").report)
    assert clockless(hydraulics.run("wsprofile", sets).report) == base
    assert clockless(hydraulics.run("wsprofile", pandas.DataFrame(sets)).report) == base
    pipes = hydraulics.builtin("parallelpipes")
    given = {k: v for k, v in pipes.items() if k != "N"}  # the count from the rows
    given["pipe"] = pandas.DataFrame(given["pipe"])
    assert hydraulics.run("parallelpipes", given).report == hydraulics.run("parallelpipes").report


CRIT = {"Q": 8, "B": 2, "M": 0, "G": 9.8}
PIPES = hydraulics.builtin("parallelpipes")


@pytest.mark.parametrize("name, data, error, message", [
    ("critbisect", "8,x,0,9.8\n", hydraulics.DataError,
     'critbisect: Syntax error in data line 1, item 2: "x" is not a number (reading B)'),
    ("critbisect", "8,2\n", hydraulics.DataError, "critbisect: Out of DATA"),
    ("critbisect", {**CRIT, "Q": 1e40}, hydraulics.DataError,
     'critbisect: Overflow in data line 1, item 1: "1E+40" (reading Q)'),
    ("parallelpipes", {**PIPES, "II": 40000}, hydraulics.DataError,
     "parallelpipes: II = 40000 is too large: the largest value the program can work with is 32766 (data line 1, item 9)"),
    ("nosuch", None, ValueError, "no program 'nosuch'"),
    (3, None, TypeError, "must be a str"),
    ("critbisect", {"Q": 8, "B": 2, "M": 0}, ValueError, "lacks the item 'G'"),
    ("critbisect", {**CRIT, "X": 1}, ValueError, "no item 'X'"),
    ("critbisect", {**CRIT, "Q": float("nan")}, ValueError, "a finite number is wanted"),
    ("critbisect", {**CRIT, "Q": True}, TypeError, "not a bool"),
    ("critbisect", {**CRIT, "Q": [8]}, TypeError, "a number or a text is wanted"),
    ("critbisect", {**CRIT, "Q": 'a"b'}, ValueError, "cannot hold a quote"),
    ("critbisect", {**CRIT, "Q": "8,9"}, ValueError, "cannot hold a comma or a '#'"),
    ("critbisect", {**CRIT, "Q": "8 # L/s"}, ValueError, "cannot hold a comma or a '#'"),
    ("critbisect", b"8,2,0,9.8\n", TypeError, "not bytes"),
    ("critbisect", 42, TypeError, "a list of dicts or a DataFrame"),
    ("critbisect", [{"Q": 8}], ValueError, "give a dict"),
    ("critbisect", pathlib.Path("/nonexistent/x.dat"), OSError, "cannot read"),
])
def test_bad_data_and_arguments(name, data, error, message):
    with pytest.raises(error) as caught:
        hydraulics.run(name, data)
    assert message in str(caught.value)


def test_a_path_dash_is_a_file_not_the_standard_input(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(OSError, match="cannot read"):
        hydraulics.run("critbisect", pathlib.Path("-"))
    (tmp_path / "-").write_text("8,2,0,9.8\n")
    assert hydraulics.run("critbisect", pathlib.Path("-")).report == hydraulics.run("critbisect", "8,2,0,9.8\n").report


def test_bad_options_and_a_fault():
    with pytest.raises(TypeError):
        hydraulics.run("critbisect", check=1)
    with pytest.raises(ValueError, match="0 or more"):
        hydraulics.run("critbisect", tolerance=-1)
    with pytest.raises(TypeError):
        hydraulics.run("critbisect", tolerance="1")
    # A fault: the command line's error line, and the report up to it.
    out, status = command("critbisect", "--data", "-", data=b"8,0,0,9.8\n")
    assert status == 1
    with pytest.warns(hydraulics.HydraulicsWarning, match="no width"), pytest.raises(hydraulics.RunError) as caught:
        hydraulics.run("critbisect", "8,0,0,9.8\n")
    assert caught.value.report.encode() == out
    assert str(caught.value).startswith("critbisect: ")


def test_nothing_is_written_to_the_process_streams(capfd):
    hydraulics.run("wsprofile")
    with pytest.raises(hydraulics.DataError):
        hydraulics.run("critbisect", "8,2\n")
    hydraulics.study("critbisect", vary={"Q": [1, 2]})
    assert capfd.readouterr() == ("", "")


def test_threads_give_the_answers_of_one_at_a_time():
    names = NAMES * 3
    def answers(name):
        r = hydraulics.run(name)
        return clockless(r.report), r.json(), r.results.to_json()

    alone = {name: answers(name) for name in NAMES}
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        made = list(pool.map(lambda n: (n, answers(n)), names))
    assert all(got == alone[name] for name, got in made)


def test_a_study_lets_other_threads_run():
    import threading
    import numpy
    # With the interpreter's lock held through the study, this thread would
    # not count at all until it ended.
    worker = threading.Thread(target=hydraulics.study, args=("parallelpipes",),
                              kwargs={"vary": {"QQ": numpy.linspace(10, 20, 20000)}})
    counted = 0
    worker.start()
    while worker.is_alive():
        counted += 1
    worker.join()
    assert counted > 1000


def test_a_study_is_the_command_lines_table():
    import numpy
    s = hydraulics.study("critbisect", vary={"Q": numpy.linspace(1, 3, 5)})
    out, _ = command("critbisect", "--vary", "Q=1.0,1.5,2.0,2.5,3.0")
    assert s.table.encode() == out
    assert list(s.frame["Q"]) == [1, 1.5, 2, 2.5, 3]
    assert list(s.frame["YCR status"]) == ["ok"] * 5
    two = hydraulics.study("critbisect", vary={"Q": [1, 2], "B": [2, 3]})
    out, _ = command("critbisect", "--vary", "Q=1,2", "--vary", "B=2,3")
    assert two.table.encode() == out and len(two.frame) == 4
    with pytest.raises(ValueError, match="critbisect: "):
        hydraulics.study("critbisect", vary={"X": [1]})


# Each a number whose text as Python writes it turns on a rule of the
# writing: fixed or exponent, a ".0" added, digits to the last one.
EDGE_VALUES = [1e-05, 0.0001, 0.5, 3.0, 2.5e-7, 123456.789, 1e15, 1e16, 1.5e17, 1e30, -2.0, 0.1 + 0.2, 5e-324]


@pytest.mark.parametrize("given", [
    lambda v: numpy.array(v), lambda v: numpy.array(v, dtype=numpy.float32), list, lambda v: v + [7]])
def test_a_study_of_numbers_reads_the_texts_python_writes(given):
    values = given(list(EDGE_VALUES))
    s = hydraulics.study("critbisect", vary={"Q": values})
    texts = [str(v) if isinstance(v, int) else repr(float(v)).upper() for v in values]
    out, _ = command("critbisect", "--vary", "Q=" + ",".join(texts))
    assert s.table.encode() == out
    assert len(s.frame) == len(texts)


def test_a_study_of_whole_numbers_and_bad_arrays():
    s = hydraulics.study("critbisect", vary={"Q": numpy.arange(1, 4), "B": numpy.array([2, 3], dtype=numpy.uint8)})
    out, _ = command("critbisect", "--vary", "Q=1,2,3", "--vary", "B=2,3")
    assert s.table.encode() == out
    assert list(s.frame["Q"]) == [1, 2, 3] * 2 and list(s.frame["B"]) == [2] * 3 + [3] * 3
    for bad, error, message in [(numpy.array([1.0, numpy.nan]), ValueError, "finite number is wanted, not nan"),
                                (numpy.array([], dtype=float), ValueError, "has no values"),
                                (numpy.array([True, False]), TypeError, "bool")]:
        with pytest.raises(error, match=message):
            hydraulics.study("critbisect", vary={"Q": bad})


def test_picture_and_rich_view():
    r = hydraulics.run("critbisect")
    if not r._made.has_picture:
        pytest.skip("critbisect draws no picture")
    try:
        svg = r.picture()
    except RuntimeError as e:
        pytest.skip(str(e))
    assert svg.lstrip().startswith("<?xml") or "<svg" in svg
    html = r._repr_html_()
    assert "<pre>" in html and "YCR" in html
    with pytest.raises(ValueError):
        r.picture("gif")


def test_warnings_and_notes_are_the_command_lines(tmp_path):
    data = tmp_path / "swapped.dat"
    data.write_text("3,12.,2.,.00003,80.,100.,80.,32.2,15\n3000.,1.,.001\n2000.,.0001,.6667\n4000.,1.3333,.0008\n7\n")
    done = subprocess.run([COMMAND, "parallelpipes", "--data", str(data)], capture_output=True, timeout=60,
                          check=False)
    said = done.stderr.decode().splitlines()
    with pytest.warns(hydraulics.HydraulicsWarning) as warned:
        r = hydraulics.run("parallelpipes", data)
    assert [f"parallelpipes: warning: {w}" for w in r.warnings] == [line for line in said if ": warning: " in line]
    assert [str(w.message) for w in warned] == [f"parallelpipes: {w}" for w in r.warnings]
    assert "EPS = 0.6667" in r.warnings[0]
    assert [f"parallelpipes: note: {n}" for n in r.notes] == [line for line in said if ": note: " in line]
    assert r.notes  # the 7 left over
    # Warned before a fault stops the run too.
    with pytest.warns(hydraulics.HydraulicsWarning, match="decimal comma"), pytest.raises(hydraulics.DataError):
        hydraulics.run("wsprofile", "\"SI\",200.,2,50,.8,.012,.025,25.,.0\n\"SI\",600.,2.5,.8,.012,.0002,25.,2.\n")


def test_a_study_draws_the_command_lines_picture():
    s = hydraulics.study("critbisect", vary={"Q": [1, 2, 3]})
    try:
        svg = s.picture()
    except RuntimeError as e:
        pytest.skip(str(e))
    out, status = command("critbisect", "--vary", "Q=1,2,3", "--plot", "-")
    assert status == 0 and svg.encode() == out
    with pytest.raises(ValueError):
        s.picture("gif")


def test_cases_run_one_row_each_as_run_does():
    cases = pandas.DataFrame({"Q": [1, 8], "B": [2, 0], "M": [0, 0]})
    c = hydraulics.study("critbisect", cases=cases)
    alone = hydraulics.run("critbisect", {**CRIT, "Q": 1, "B": 2, "M": 0}).results.iloc[0]
    first = c.frame.iloc[0]
    assert (first["YCR printed"], first["YCR accurate"], first["YCR status"]) == (
        alone["printed"], alone["accurate"], alone["status"])
    assert c.frame.iloc[1]["fault"] == "critbisect: Division by zero" and c.runs[1] is None
    pipes = hydraulics.study("parallelpipes", cases=pandas.DataFrame({"D[2]": [0.5]}))
    given = hydraulics.builtin("parallelpipes")
    given["pipe"][1]["D"] = 0.5
    assert pipes.runs[0].report == hydraulics.run("parallelpipes", given).report
    assert "Q#2 printed" in pipes.frame.columns
    for bad, error in [({"X": [1]}, ValueError), ({"D[9]": [1]}, ValueError)]:
        with pytest.raises(error):
            hydraulics.study("parallelpipes", cases=pandas.DataFrame(bad))
    with pytest.raises(TypeError):
        hydraulics.study("critbisect", cases=[{"Q": 1}])
    with pytest.raises(TypeError):
        hydraulics.study("critbisect")


FOOT = 0.3048  # m, by definition


@pytest.mark.parametrize("name, units, factors", [
    # A metric worked example shown in feet, a feet one in metres: each
    # figure's factor from the foot's definition.
    ("critbisect", "US", {"YCR": 1 / FOOT, "Q": FOOT ** -3, "B": 1 / FOOT, "G": 1 / FOOT, "M": 1}),
    ("minorlosses", "SI", {"Q": FOOT ** 3, "D": FOOT, "NU": FOOT ** 2, "HF": FOOT, "F": 1, "R": 1, "K": 1}),
])
def test_results_in_the_units_asked(name, units, factors):
    data, shown = hydraulics.run(name), hydraulics.run(name, units=units)
    assert shown.report == data.report and (data.units, shown.units) == (None, units)
    # The check, the JSON and the picture are the command line's with --units.
    out, status = command(name, "--check", "--units", units)
    assert status == 0 and (shown.report + shown.check_table).encode() == out
    assert shown.json().encode() == command(name, "--json", "-", "--units", units)[0]
    assert json.loads(shown.json())["units"] == units and "units" not in json.loads(data.json())
    try:
        picture = shown.picture()
    except RuntimeError:
        picture = None  # no gnuplot here
    if picture is not None:
        assert picture.encode() == command(name, "--plot", "-", "--units", units)[0]
    checked = lambda r: r.results[r.results.accurate.notna()].reset_index(drop=True)
    before, after = checked(data), checked(shown)
    for k, row in after.iterrows():
        f = factors[row["name"]]
        assert row["accurate"] == pytest.approx(before.loc[k, "accurate"] * f, rel=1e-12)
        assert row["allowed"] == pytest.approx(before.loc[k, "allowed"] * f, rel=1e-12)
        assert float(row["printed"]) == pytest.approx(float(before.loc[k, "printed"]) * f, rel=1e-6)
        assert row["status"] == before.loc[k, "status"]
    assert (shown.results.attrs["system"], data.results.attrs["system"]) == (units, None)
    items, base = shown.items.set_index("name"), data.items.set_index("name")
    for item, f in factors.items():
        if item in items.index:
            # The single the run holds, converted in double and stored again as a single.
            single = numpy.float32(base.loc[item, "value"])
            assert numpy.float32(items.loc[item, "value"]) == numpy.float32(float(single) * f)
    series, plain = shown.series(), data.series()
    assert series.attrs["system"] == units and plain.attrs["system"] is None
    for column, unit in series.attrs["units"].items():
        f = factors.get(column, 1)
        assert numpy.allclose(series[column], plain[column] * f, rtol=1e-6, equal_nan=True)
        assert (unit == plain.attrs["units"][column]) == (f == 1)


def test_units_refused_and_studied():
    import pandas
    with pytest.raises(hydraulics.DataError, match=r"critbisect: units='US': G = 9.5 settles no unit system.*leave units out"):
        hydraulics.run("critbisect", {**CRIT, "G": 9.5}, units="US")
    # The argument refused as --units is, in the module's words, before the
    # data are read: by a run, a study and cases alike.
    for name, units, error, message in [
            ("homologous", "US", ValueError, "homologous: units='US': homologous has units of its own, which no data "
                                             "item settles: leave units out"),
            ("critbisect", "metric", ValueError, 'units: SI or US is wanted, not "metric"'),
            ("critbisect", 1, TypeError, "units: SI or US is wanted, or None, not int")]:
        for call in (lambda: hydraulics.run(name, "not data", units=units),
                     lambda: hydraulics.study(name, vary={"Q": [1, 2]}, data="not data", units=units),
                     lambda: hydraulics.study(name, cases=pandas.DataFrame({"X": [1]}), units=units)):
            with pytest.raises(error) as refused:
                call()
            assert str(refused.value) == message and not isinstance(refused.value, hydraulics.DataError)
    s = hydraulics.study("critbisect", vary={"Q": [1, 2]}, units="US")
    out, _ = command("critbisect", "--vary", "Q=1,2", "--units", "US")
    assert s.table.encode() == out
    # The varied discharge in ft^3/s, as the table shows it.
    assert list(s.frame["Q"]) == pytest.approx([FOOT ** -3, 2 * FOOT ** -3], rel=1e-6)
    assert s.frame.attrs["system"] == "US"
    with pytest.raises(hydraulics.DataError, match="G = 9.5 settles no unit system"):
        hydraulics.study("critbisect", vary={"G": [9.8, 9.5]}, units="US")


def _with(name, **changed):
    """The built-in data with items changed: a pipe's as "pipe2_D"."""
    data = hydraulics.builtin(name)
    for key, value in changed.items():
        if key.startswith("pipe"):
            k, item = key[4:].split("_")
            data["pipe"][int(k)][item] = value
        else:
            data[key] = value
    return data


@pytest.mark.parametrize("name, given, by_hand", [
    # Each converted by hand from the exact definitions: 1 L = 0.001 m^3,
    # 1 in = 0.0254 m, 1 ft = 0.3048 m, 1 cSt = 1e-6 m^2/s.
    ("pumpjunction", {"DQQ": "8000 L/s", "KVIS": "1 cSt", "pipe1_D": "2000 mm"},
     {"DQQ": 8.0, "KVIS": 1e-6, "pipe1_D": 2.0}),
    ("critbisect", {"Q": "282.51732 ft^3/s", "B": "78.740157 in"},
     {"Q": 282.51732 * 0.3048 ** 3, "B": 78.740157 * 0.0254}),
    # Feet data: metres into feet.
    ("minorlosses", {"D": "24 in", "HF": "36.576 m", "L": "6.096 km"}, {"D": 2.0, "HF": 120.0, "L": 20000.0}),
])
def test_a_number_with_its_unit_is_the_hand_converted_number(name, given, by_hand):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", hydraulics.HydraulicsWarning)
        converted, hand = hydraulics.run(name, _with(name, **given)), hydraulics.run(name, _with(name, **by_hand))
    assert converted.report == hand.report and converted.check_table == hand.check_table
    assert converted.items.equals(hand.items)


@pytest.mark.parametrize("given, message", [
    ({"Q": "8 kg"}, 'Q: "kg" is a mass; a discharge is wanted, such as m^3/s, L/s, ft^3/s or gal/min'),
    ({"Q": "8 kgg"}, 'Q: "kgg" is not a unit; a discharge is wanted'),
    ({"B": "2 s"}, 'B: "s" is a time; a length is wanted'),
    ({"M": "1 m"}, 'M: takes no unit'),
    ({"G": 9.5, "Q": "8 L/s"}, "Q: takes no unit: the data settle no unit system (consistent units)"),
])
def test_a_bad_unit_is_a_data_error_before_the_run(tmp_path, given, message):
    data = {**CRIT, **given}
    with pytest.raises(hydraulics.DataError) as caught:
        hydraulics.run("critbisect", data)
    assert message in str(caught.value) and caught.value.report == ""
    # A study on the same data stops there too, before its runs.
    varied = "B" if "M" in given else "M"
    with pytest.raises(hydraulics.DataError) as studied:
        hydraulics.study("critbisect", vary={varied: [1, 2]}, data=data)
    assert str(studied.value) == str(caught.value)
    # The command line's message for the same data line, in a file.
    path = tmp_path / "units.dat"
    path.write_text(",".join(str(data[k]) for k in ("Q", "B", "M", "G")) + "\n")
    done = subprocess.run([COMMAND, "critbisect", "--data", str(path)], capture_output=True, timeout=60, check=False)
    assert done.stdout == b"" and done.returncode != 0
    with pytest.raises(hydraulics.DataError) as from_file:
        hydraulics.run("critbisect", path)
    assert done.stderr.decode().splitlines() == [str(from_file.value)]
