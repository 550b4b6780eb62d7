"""The suite's programs in Python: each worked example run on its data, its
report as the terminal prints it, its key results set beside the accurate
answers, its series and studies as pandas DataFrames.

    >>> import hydraulics
    >>> r = hydraulics.run("critbisect", {"Q": 8, "B": 2, "M": 0, "G": 9.8})
    >>> r.results[["name", "printed", "accurate", "status"]]

Every run is made by the same code as the command line's (``hydraulics
NAME``): the report is byte for byte the one it prints, the results and
series those of its JSON export. Nothing is written to the process's
standard output or error: the warnings come through Python's ``warnings``
(category HydraulicsWarning) and in ``Run.warnings``; data that cannot be
read raise DataError, a run stopped by a fault RunError. Calls from several
threads run at once (the interpreter's lock is released while a run works).
"""

import json as _json
import math as _math
import numbers as _numbers
import os as _os
import pathlib as _pathlib
import re as _re
import warnings as _warnings

from . import _core

__all__ = ["programs", "items", "builtin", "run", "study", "Run", "Study", "Cases", "DataError", "RunError",
           "HydraulicsWarning"]


class DataError(ValueError):
    """Data that cannot be read (not a number, too few items, beyond a single's
    range), or a value the program refuses before the run: the message is the
    command line's, naming the item and where it stands ("critbisect: Syntax
    error in data line 1, item 2: ..."). ``report`` holds what the program
    printed before it stopped."""

    def __init__(self, message, report=""):
        super().__init__(message)
        self.report = report


class RunError(RuntimeError):
    """A run stopped by a fault (Division by zero, Overflow, ...): the message
    is the command line's error line, ``report`` the report up to the fault,
    ``run`` the Run itself (its items, its series so far)."""

    def __init__(self, message, report="", run=None):
        super().__init__(message)
        self.report = report
        self.run = run


class HydraulicsWarning(UserWarning):
    """A warning of a run: on its data before it, or of its check after it."""


def _pandas():
    import pandas
    return pandas


# The programs' names, which the native part holds from its start.
_NAMES = tuple(n for n, _ in _core.programs())


def _program(name):
    if not isinstance(name, str):
        raise TypeError(f"the program's name must be a str, not {type(name).__name__}")
    if name not in _NAMES:
        raise ValueError(f"no program {name!r}; the programs are {', '.join(_NAMES)}")
    return name


def programs():
    """The programs: a DataFrame with a row per program, its ``name`` and
    ``summary`` (what it computes)."""
    return _pandas().DataFrame(_core.programs(), columns=["name", "summary"])


def items(name):
    """The data items of program ``name``, in the order its data are read: a
    DataFrame of ``record`` (the record's name, "" for the lone first one:
    "pipe", "set"), ``name``, ``meaning``, ``unit`` (both systems where the
    data choose: "m or ft"), ``count`` (a table item's values), ``repeat``
    (how the record stands: once, counted, to the end), ``quantity`` (what
    its unit measures, "discharge"; "" for a pure number or consistent
    units, which take no unit) and ``choices`` (the units it may be given
    in, as "900 L/s": a list, ["m^3/s", "L/s", ...]; empty where it takes
    none)."""
    rows = []
    for record in _core.layout(_program(name)):
        for item in record["items"]:
            rows.append((record["record"], item["name"], item["meaning"], item["unit"], item["count"],
                         record["repeat"], item["quantity"], item["choices"]))
    return _pandas().DataFrame(rows, columns=["record", "name", "meaning", "unit", "count", "repeat", "quantity",
                                              "choices"])


def _value(text, quoted, whole):
    """A data item's text as a Python value: a str for a text, else a number."""
    if quoted:
        return text
    plain = text.rstrip("!#").replace("D", "E").replace("d", "e")
    try:
        number = float(plain)
    except ValueError:
        return text
    if whole and number.is_integer():
        return int(number)
    return number


def builtin(name):
    """The built-in data of program ``name`` in the form ``run`` takes: a dict of
    the lone first record's items by name (a table item a list), and for a
    record that repeats, its name ("pipe", "set") holding a list of dicts, a
    dict a record. ``run(name, builtin(name))`` is ``run(name)``."""
    layout = _core.layout(_program(name))
    data = {}
    current = {}
    for record, number, item, index, text, quoted in _core.builtin_items(name):
        kind = layout[record]
        whole = next(i["whole"] for i in kind["items"] if i["name"] == item)
        value = _value(text, quoted, whole)
        if kind["repeat"] == "once":
            target = data
        else:
            rows = data.setdefault(kind["record"], [])
            if not rows or current.get(record) != number:
                rows.append({})
                current[record] = number
            target = rows[-1]
        if index > 0:
            target.setdefault(item, []).append(value)
        else:
            target[item] = value
    return data


# ---- Data as data lines ------------------------------------------------------------

def _item_text(value, where, text=True):
    """One item as a data line writes it. A str is a text in quotes for an
    item that is a text (``text``), else a number with its unit ("900 L/s",
    "300 mm") written as it stands, for the data reader to convert or refuse
    as it does a data file's."""
    if isinstance(value, bool):
        raise TypeError(f"{where}: a number or a text is wanted, not a bool")
    if isinstance(value, str):
        if '"' in value or any(ord(c) < 32 or ord(c) == 127 for c in value):
            raise ValueError(f"{where}: a data item's text cannot hold a quote or a control character: {value!r}")
        if text:
            return f'"{value}"'
        # Written bare, a comma would start another item and a '#' a comment.
        if "," in value or "#" in value:
            raise ValueError(f"{where}: a number with its unit cannot hold a comma or a '#': {value!r}")
        return value
    if isinstance(value, _numbers.Integral):
        return str(int(value))
    if isinstance(value, _numbers.Real):
        x = float(value)
        if not _math.isfinite(x):
            raise ValueError(f"{where}: a finite number is wanted, not {x!r}")
        return repr(x).upper()
    raise TypeError(f"{where}: a number or a text is wanted, not {type(value).__name__}")


def _records(rows, where):
    """A list of dicts, or a DataFrame's rows as dicts."""
    if hasattr(rows, "to_dict") and hasattr(rows, "columns"):
        return rows.to_dict("records")
    if isinstance(rows, (list, tuple)) and all(isinstance(r, dict) for r in rows):
        return list(rows)
    raise TypeError(f"{where}: a list of dicts or a DataFrame is wanted, not {type(rows).__name__}")


def _lines_of(name, data):
    """The data lines of ``data`` (a dict, or the rows of the one record that
    repeats) in the order the layout reads them."""
    layout = _core.layout(name)
    repeated = [r for r in layout if r["repeat"] != "once"]
    if not isinstance(data, dict):
        rows = _records(data, "data")
        counts = {r["count"] for r in repeated if r["count"]}
        alone = len(repeated) == 1 and all(i["name"] in counts for r in layout if r["repeat"] == "once"
                                           for i in r["items"])
        if not alone:
            raise ValueError(f"{name}: its data are not the rows of one record alone: give a dict "
                             f"(hydraulics.builtin({name!r}) shows its form)")
        data = {repeated[0]["record"]: rows}
    data = dict(data)
    for key in data:
        if not isinstance(key, str):
            raise TypeError(f"{name}: the data's keys are items' names (str), not {type(key).__name__}")
    # The counts a counted record's rows give, where the dict leaves them out.
    for record in repeated:
        if record["repeat"] == "counted" and record["record"] in data and record["count"] not in data:
            data[record["count"]] = len(_records(data[record["record"]], record["record"])) - record["extra"]
    lines = []
    used = set()

    def items_line(record, values, where):
        texts = []
        known = {i["name"] for i in record["items"]}
        unknown = [k for k in values if k not in known]
        if unknown:
            raise ValueError(f"{name}: {where} has no item {unknown[0]!r} (its items are {', '.join(sorted(known))})")
        for item in record["items"]:
            if item["name"] not in values:
                raise ValueError(f"{name}: {where} lacks the item {item['name']!r} ({item['meaning']})")
            value = values[item["name"]]
            if item["count"] > 1:
                if isinstance(value, (str, bytes)) or not hasattr(value, "__len__"):
                    raise TypeError(f"{name}: {item['name']} is a table of {item['count']} values: give a sequence")
                if len(value) != item["count"]:
                    raise ValueError(f"{name}: {item['name']} holds {item['count']} values, not {len(value)}")
                texts += [_item_text(v, f"{name}: {item['name']}({k + 1})", item["text"]) for k, v in enumerate(value)]
            else:
                texts.append(_item_text(value, f"{name}: {item['name']}", item["text"]))
        return ",".join(texts)

    for record in layout:
        if record["repeat"] == "once":
            values = {i["name"]: data[i["name"]] for i in record["items"] if i["name"] in data}
            used.update(values)
            lines.append(items_line(record, values, "the data"))
        else:
            if record["record"] not in data:
                raise ValueError(f"{name}: the data lack the {record['record']} records "
                                 f"(a list of dicts under {record['record']!r})")
            used.add(record["record"])
            for k, row in enumerate(_records(data[record["record"]], record["record"])):
                lines.append(items_line(record, row, f"{record['record']} {k + record['first']}"))
    left = [k for k in data if k not in used]
    if left:
        raise ValueError(f"{name}: the data have no item {left[0]!r} (items({name!r}) lists them)")
    return "".join(line + "\n" for line in lines)


def _data_text(name, data):
    """The data text and its name in messages; none for the built-in data."""
    if data is None:
        return None, "DATA"
    if isinstance(data, _pathlib.PurePath):
        try:
            return _core.read_file(_os.fspath(data)), str(data)
        except RuntimeError as e:
            raise OSError(f"{name}: {e}") from None
    if isinstance(data, str):
        return data, "data"
    if isinstance(data, bytes):
        raise TypeError("data: give the data lines as a str (or a pathlib.Path to a data file), not bytes")
    return _lines_of(name, data), "data"


def _tolerance(tolerance):
    if isinstance(tolerance, bool) or not isinstance(tolerance, _numbers.Real):
        raise TypeError(f"tolerance: a percentage is wanted (1 for 1 %), not {type(tolerance).__name__}")
    t = float(tolerance)
    if not (_math.isfinite(t) and t >= 0):
        raise ValueError(f"tolerance: a percentage 0 or more is wanted, not {tolerance!r}")
    return t / 100


# ---- One run -------------------------------------------------------------------------

class Run:
    """One run of a program, as ``run`` made it.

    ``program``: its name. ``report``: the report, byte for byte as the
    terminal shows ``hydraulics NAME``'s. ``check_table``: what ``--check``
    prints after it ("" unchecked). ``warnings``: the warnings' texts (after
    "NAME: warning: "), on the data before the run and of the check after it.
    ``notes``: the notes' texts (items not read, a check not made).
    ``units``: the system its results, check, series, JSON and picture are
    shown in ("SI", "US"), None for the data's own (as the report's).
    ``items``, ``results``, ``series()``, ``series_names``, ``json()`` and
    ``picture()``: below."""

    def __init__(self, made, check, units=None):
        self._made = made
        self._check = check
        self.units = units
        self._doc = None
        self.program = made.program
        self.report = made.report.decode("utf-8", "surrogateescape")
        self.warnings = list(made.warnings)
        self.notes = list(made.notes)
        self._check_table = None

    @property
    def check_table(self):
        """What ``--check`` prints after the report ("" for a run not checked);
        written when first asked for."""
        if self._check_table is None:
            made = self._made
            self._check_table = made.check_table if (self._check and made.checked) else ""
        return self._check_table

    def json(self):
        """The run's JSON export, as ``--json`` writes it (a str; json.loads
        reads it); with ``units``, as ``--json --units`` writes it."""
        return self._made.json()

    def _document(self):
        if self._doc is None:
            self._doc = _json.loads(self._made.json())
        return self._doc

    @property
    def items(self):
        """The data items the run read: a DataFrame of ``name``, ``record`` (the
        repeated record's number, 0 for the lone first record), ``index``
        (within a table item, 0 otherwise), ``value`` (a number, or a text
        item's text) and ``unit`` (in the units the data settled, or those of
        ``units``, the values converted); ``attrs["system"]`` is ``units``."""
        rows = [(d["name"], d.get("record", 0), d.get("index", 0), d["value"] if "value" in d else d.get("text"),
                 d["unit"]) for d in self._document()["data"]]
        return self._in_system(_pandas().DataFrame(rows, columns=["name", "record", "index", "value", "unit"]))

    def _in_system(self, frame):
        frame.attrs["system"] = self.units
        return frame

    @property
    def results(self):
        """The key results as the report printed them, each beside its accurate
        answer: a DataFrame of ``name``, ``record`` (the data set, 0 for a run of
        one), ``meaning``, ``unit``, ``printed`` (the text printed), ``accurate``,
        ``difference`` (printed - accurate), ``allowed`` (the bound the method is
        allowed), ``status`` (ok, COARSE, OUTSIDE) and ``reason``; the last five
        None for a result the check does not cover (or with check=False).
        A result printed at each pass is checked at its last; a second check
        of one printed figure (beside another model) follows the results on
        a row of its own, its ``meaning`` the check's quantity. With ``units``, every figure and unit in that system
        (``attrs["system"]``), the status and reason as the data gave them."""
        rows = []
        for r in self._made.results():
            c = r.get("check") if self._check else None
            rows.append((r["name"], r["record"], r["meaning"], r["unit"], r["printed"],
                         c["accurate"] if c else None, c["difference"] if c else None,
                         c["allowed"] if c else None, c["status"] if c else None, c["reason"] if c else None))
        columns = ["name", "record", "meaning", "unit", "printed", "accurate", "difference", "allowed", "status",
                   "reason"]
        return self._in_system(_pandas().DataFrame(rows, columns=columns))

    @property
    def series_names(self):
        """The names of the run's series, the main one first."""
        return [s["name"] for s in self._document()["series"]]

    def series(self, name=None):
        """A series of the run as a DataFrame: a column per quantity (and ``set``
        first where the run read several data sets), a row per recorded row.
        Units are in ``df.attrs["units"]`` (by column: those of ``units``
        where it is given, the values converted, else the data's), the
        system in ``df.attrs["system"]`` (``units``), the series' title in
        ``df.attrs["title"]``. ``name`` None is the main series."""
        doc = self._document()
        if name is None:
            chosen = doc["series"][0] if doc["series"] else None
        else:
            if not isinstance(name, str):
                raise TypeError(f"series: a series' name (str) is wanted, not {type(name).__name__}")
            chosen = next((s for s in doc["series"] if s["name"] == name), None)
        if chosen is None:
            raise ValueError(f"{self.program}: no series {name!r}; its series are {', '.join(self.series_names)}")
        columns = [c["name"] for c in chosen["columns"]]
        sets = any("set" in row for row in chosen["rows"])
        rows = [([row.get("set", 0)] if sets else []) + row["values"] for row in chosen["rows"]]
        df = _pandas().DataFrame(rows, columns=(["set"] if sets else []) + columns)
        df.attrs["title"] = chosen["title"]
        df.attrs["units"] = {c["name"]: c["unit"] for c in chosen["columns"]}
        return self._in_system(df)

    def picture(self, fmt="svg"):
        """The run's picture, drawn by gnuplot: an SVG as a str, or a PNG or PDF
        as bytes (fmt "png", "pdf"), in ``units`` where given. RuntimeError
        where it cannot be drawn (no gnuplot, a program without a picture)."""
        if fmt not in ("svg", "png", "pdf"):
            raise ValueError(f"picture: fmt is svg, png or pdf, not {fmt!r}")
        return self._made.picture(fmt)

    def _repr_html_(self):
        import html
        parts = [f"<h4>{html.escape(self.program)}</h4>", f"<pre>{html.escape(self.report)}</pre>"]
        if self.check_table:
            parts.append(self.results.to_html(index=False))
        if self._made.has_picture:
            try:
                parts.append(self.picture("svg"))
            except RuntimeError as e:
                parts.append(f"<p>{html.escape(str(e))}</p>")
        return "\n".join(parts)

    def __repr__(self):
        return f"<hydraulics.Run of {self.program}: {len(self.warnings)} warning(s)>"


def run(name, data=None, *, check=True, tolerance=1.0, units=None):
    """Runs program ``name`` once, as ``hydraulics NAME --data FILE`` would.

    ``data``: None (the built-in data); a dict of items by name (``{"Q": 8,
    "B": 2, "M": 0, "G": 9.8}``; a table item a sequence; a record that
    repeats under its name, a list of dicts or a DataFrame, one row a set or
    a pipe, as ``builtin(name)`` shows); a list of dicts or a DataFrame alone
    for a program whose data are the rows of one record; a str of data lines;
    or a pathlib.Path to a data file. A number may be given with its unit, as
    a str ("900 L/s", "300 mm"), which the data reader converts into the
    units the data settle, as in a data file. ``check``: set the key results
    beside the accurate answers (``results``) and warn of those off.
    ``tolerance``: the check's tolerance in per cent, as ``--tolerance``
    takes it. ``units``: "SI" or "US" shows the results, the check, the
    series, the JSON and the picture in that system, as ``--units`` does
    (the report stays in the data's units); None, the data's own.

    Returns a Run. Raises DataError for data that cannot be read (a unit
    that is not one, or not the item's kind, included) or whose units no
    system settles where ``units`` is given, RunError for a run stopped by a
    fault, TypeError or ValueError for a wrong argument, OSError for a data
    file that cannot be read."""
    name = _program(name)
    if not isinstance(check, bool):
        raise TypeError(f"check: True or False, not {type(check).__name__}")
    fraction = _tolerance(tolerance)
    units = _core.units_argument(name, units)
    text, source = _data_text(name, data)
    try:
        made = _core.run(name, text, source, check, fraction, units)
    except _core.DataRefused as e:
        raise DataError(str(e)) from None
    result = Run(made, check, units)
    # The warnings on the data come before a fault that stops the run, as on
    # the command line.
    for warning in result.warnings:
        _warnings.warn(f"{name}: {warning}", HydraulicsWarning, stacklevel=2)
    if made.status != 0:
        message = f"{name}: {made.fault}"
        if made.data_fault:
            raise DataError(message, result.report)
        raise RunError(message, result.report, result)
    return result


# ---- Studies ----------------------------------------------------------------------------

class Study:
    """A study as ``study`` made it: ``table`` (as ``--vary`` prints it),
    ``frame`` (a row a run), ``notes`` (the command line's notes before the
    table) and ``summary`` (its line after it), and ``picture()``."""

    def __init__(self, native, given=None, units=None):
        self._native = native
        self.units = units
        made = native.answer
        self.table = made["table"]
        self.summary = made["summary"]
        self.notes = list(made["notes"])
        first, second = made["first"], made["second"]
        # The values as given, in the order of the runs (each of the first
        # item's for each of the second's), else as the runs read them.
        columns = {}
        runs = made["runs"]
        # In other units than the data's, the values as the table shows them.
        if given and units is None and len(given[0]) * (len(given[1]) if second else 1) == runs:
            if second:
                columns[second] = _repeated(given[1], len(given[0]), True)
            columns[first] = _repeated(given[0], len(given[1]) if second else 1, False)
        else:
            if second:
                columns[second] = [_value(v, False, False) for v in native.values(True)]
            columns[first] = [_value(v, False, False) for v in native.values(False)]
        for (quantity, _key), (printed, accurate, status) in zip(made["quantities"], made["cells"]):
            columns[f"{quantity} printed"] = printed
            columns[f"{quantity} accurate"] = accurate
            columns[f"{quantity} status"] = status
        columns["fault"] = made["faults"]
        self.frame = _pandas().DataFrame(columns)
        self.frame.attrs["quantities"] = {q: key for q, key in made["quantities"]}
        self.frame.attrs["system"] = units

    def picture(self, fmt="svg"):
        """The study's picture as ``--plot`` draws it with gnuplot: an SVG as a
        str, or a PNG or PDF as bytes. RuntimeError where it cannot be drawn."""
        if fmt not in ("svg", "png", "pdf"):
            raise ValueError(f"picture: fmt is svg, png or pdf, not {fmt!r}")
        return self._native.picture(fmt)

    def _repr_html_(self):
        return self.frame.to_html(index=False)

    def __repr__(self):
        return f"<hydraulics.Study: {self.summary}>"


def _repeated(values, times, each):
    """Values in the order of a study's runs: each one ``times`` times over
    (the second item's), or the whole run of them ``times`` times (the
    first's)."""
    if not isinstance(values, list):
        import numpy
        return numpy.repeat(values, times) if each else numpy.tile(values, times)
    return [v for v in values for _ in range(times)] if each else values * times


def _vary_values(item, values):
    """An item's values: a numpy array of float64 or int64 where they are all
    floats or all whole numbers (not bools), else a list of Python's numbers
    or texts (numpy's as theirs)."""
    if not isinstance(item, str):
        raise TypeError(f"vary: the items' names are str, not {type(item).__name__}")
    if isinstance(values, (str, bytes)) or not hasattr(values, "__iter__"):
        raise TypeError(f"vary: {item}'s values must be a sequence or an array")
    kind = getattr(getattr(values, "dtype", None), "kind", None)
    if kind in ("f", "i", "u") and getattr(values, "ndim", 1) == 1:
        import numpy
        if kind == "f":
            array = numpy.asarray(values, dtype=numpy.float64)
        elif kind == "i" or values.size == 0 or values.max() <= numpy.iinfo(numpy.int64).max:
            array = numpy.asarray(values, dtype=numpy.int64)
        else:
            array = None
        if array is not None:
            if not array.size:
                raise ValueError(f"vary: {item} has no values")
            if kind == "f" and not numpy.isfinite(array).all():
                bad = float(array[~numpy.isfinite(array)][0])
                raise ValueError(f"vary: {item}: a finite number is wanted, not {bad!r}")
            return array
    if hasattr(values, "tolist"):
        values = values.tolist()
    plain = [v.item() if hasattr(v, "item") else v for v in values]
    if not plain:
        raise ValueError(f"vary: {item} has no values")
    if all(type(v) is float for v in plain):
        import numpy
        array = numpy.array(plain, dtype=numpy.float64)
        if numpy.isfinite(array).all():
            return array
    return plain


def _vary_text(item, values):
    """What the native study takes for an item's values: an array of numbers
    with the item's name (each written there as ``_item_text`` writes it), or
    --vary's ITEM=V1,V2,... of the values."""
    if not isinstance(values, list):
        return (item, values)
    return f"{item}=" + ",".join(_item_text(v, f"vary: {item}") for v in values)


class Cases:
    """The runs of ``study(name, cases=...)``: ``frame``, a row a case (its
    items as given, then for each key result its printed, accurate and
    status, and ``fault``, the error of a case that did not run to its end);
    ``runs``, each case's Run (None for one that did not end normally);
    ``warnings``, each case's warnings."""

    def __init__(self, frame, runs, warned):
        self.frame = frame
        self.runs = runs
        self.warnings = warned

    def _repr_html_(self):
        return self.frame.to_html(index=False)

    def __repr__(self):
        return f"<hydraulics.Cases: {len(self.runs)} runs>"


def _set_item(name, data, item, value):
    """Sets an item of a data dict by the name a study gives it: "Q", "H1(3)"
    (a table item's third value), "D[2]" (the D of the record numbered 2)."""
    found = _re.fullmatch(r"([^\[\]()]+)(?:\((\d+)\))?(?:\[(\d+)\])?", item) if isinstance(item, str) else None
    if found is None:
        raise ValueError(f"{name}: cases: no item {item!r} (an item is named as a study names it: Q, H1(3), D[2])")
    base, index, number = found.group(1), found.group(2), found.group(3)
    target = data
    if number is not None:
        record = next((r for r in _core.layout(name) if r["repeat"] != "once"
                       and any(i["name"] == base for i in r["items"])), None)
        if record is None or record["record"] not in data:
            raise ValueError(f"{name}: cases: no repeated record holds the item {base!r}")
        rows = data[record["record"]] = [dict(r) for r in _records(data[record["record"]], record["record"])]
        k = int(number) - record["first"]
        if not 0 <= k < len(rows):
            raise ValueError(f"{name}: cases: there is no {record['record']} {number}")
        target = rows[k]
    if base not in target:
        raise ValueError(f"{name}: cases: the data have no item {item!r} (items({name!r}) lists them)")
    if index is not None:
        values = list(target[base]) if isinstance(target[base], (list, tuple)) else None
        if values is None or not 1 <= int(index) <= len(values):
            raise ValueError(f"{name}: cases: {base} has no value {index}")
        values[int(index) - 1] = value
        value = values
    target[base] = value


def _cases(name, cases, data, tolerance, units):
    pandas = _pandas()
    if not (hasattr(cases, "to_dict") and hasattr(cases, "columns")):
        raise TypeError(f"cases: a DataFrame is wanted, not {type(cases).__name__}")
    if data is None:
        data = builtin(name)
    if not isinstance(data, dict):
        raise TypeError("cases: the data they change are a dict (as builtin(name) gives), or None")
    rows, made, warned = [], [], []
    for case in cases.to_dict("records"):
        given = {k: v for k, v in data.items()}
        for item, value in case.items():
            _set_item(name, given, item, value.item() if hasattr(value, "item") else value)
        row = dict(case)
        with _warnings.catch_warnings():
            _warnings.simplefilter("ignore", HydraulicsWarning)
            try:
                r = run(name, given, tolerance=tolerance, units=units)
            except (DataError, RunError) as e:
                r, row["fault"] = None, str(e)
        made.append(r)
        warned.append(r.warnings if r is not None else [])
        if r is not None:
            seen = {}
            for result in r.results.itertuples(index=False):
                # As a study's legend names them: "YN[3]", "Q#2" for the second Q.
                key = f"{result.name}[{result.record}]" if result.record else result.name
                seen[key] = seen.get(key, 0) + 1
                if seen[key] > 1:
                    key += f"#{seen[key]}"
                row[f"{key} printed"], row[f"{key} accurate"], row[f"{key} status"] = (
                    result.printed, result.accurate, result.status)
            row.setdefault("fault", None)
        rows.append(row)
    frame = pandas.DataFrame(rows)
    if "fault" in frame.columns:
        frame = frame[[c for c in frame.columns if c != "fault"] + ["fault"]]
    return Cases(frame, made, warned)


def study(name, vary=None, data=None, *, cases=None, results=None, tolerance=1.0, units=None):
    """Runs program ``name`` once per value of one item, or per pair of values
    of two, every other item as ``data`` gives it (as ``run`` takes it), as
    ``hydraulics NAME --vary ITEM=V1,V2,...`` does.

    ``vary``: a dict of one or two items ("Q", "D[2]" for the D of pipe 2) to
    their values, any sequence or numpy array. ``results``: the results to
    show ("all", or a list of names as the table's legend names them); None:
    those that change. Returns a Study, whose ``table`` is the command line's
    table and ``frame`` a DataFrame of a row a run: the varied items and, for
    each result, printed, accurate and status. ``units``: "SI" or "US" shows
    the table and the frame (the varied values too) in that system, as
    ``--units`` does.

    ``cases`` (in place of ``vary``): a DataFrame, one run a row, its columns
    naming the items they set (as ``vary`` names them) in ``data`` (a dict,
    or None for the built-in data), for cases that are not a grid. Returns
    Cases: a row a case, each key result's printed, accurate and status."""
    name = _program(name)
    units = _core.units_argument(name, units)
    if cases is not None:
        if vary is not None:
            raise TypeError("study: give vary or cases, not both")
        return _cases(name, cases, data, tolerance, units)
    if vary is None:
        raise TypeError("study: give vary (a dict of items to their values) or cases (a DataFrame)")
    if not isinstance(vary, dict):
        raise TypeError(f"vary: a dict of items to their values, not {type(vary).__name__}")
    if not 1 <= len(vary) <= 2:
        raise ValueError(f"vary: one item or two, not {len(vary)}")
    given = [_vary_values(item, values) for item, values in vary.items()]
    texts = [_vary_text(item, values) for item, values in zip(vary, given)]
    chosen = None
    if results is not None:
        if isinstance(results, str):
            chosen = results
        elif all(isinstance(r, str) for r in results):
            chosen = ",".join(results)
        else:
            raise TypeError("results: 'all' or a list of results' names")
    text, source = _data_text(name, data)
    try:
        native = _core.study(name, text, source, texts, chosen, _tolerance(tolerance), units)
    except _core.DataRefused as e:
        raise DataError(str(e)) from None
    return Study(native, given, units)


def __getattr__(name):
    # hydraulics.models on first use, so that importing the package does not
    # import numpy.
    if name == "models":
        import importlib

        return importlib.import_module(__name__ + ".models")
    raise AttributeError(f"module 'hydraulics' has no attribute {name!r}")
