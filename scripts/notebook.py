#!/usr/bin/python3
"""Usage: notebook.py NOTEBOOK OUTDIR [--markdown]

Runs every cell of NOTEBOOK (an .ipynb) in a fresh kernel of this Python,
in OUTDIR, and writes the executed notebook to OUTDIR under its own name;
--markdown also writes it rendered, NAME.md with its pictures as PNGs in
NAME_files/ (nbconvert). A cell that raises, or takes longer than 120 s,
stops it with status 1. Without nbclient, nbformat, ipykernel,
matplotlib or pandas it does nothing and ends with status 77, the tests' "skipped"
(Debian: python3-nbclient python3-nbformat python3-ipykernel
python3-matplotlib python3-pandas; python3-nbconvert for --markdown).

What is written holds nothing of the machine or the moment it ran on (no
timings, no paths, no kernel's version), so that running it again on the
same build changes nothing: the committed copy under docs/notebooks is
made by

    PYTHONPATH=build/python /usr/bin/python3 scripts/notebook.py \\
        docs/notebooks/worked-example.ipynb docs/notebooks --markdown

The kernel is this interpreter (sys.executable) whatever kernels the
machine's Jupyter knows; its runtime files go to a temporary folder.
"""

import importlib.util
import json
import os
import pathlib
import re
import shutil
import sys
import tempfile

SKIPPED = 77
CELL_TIMEOUT = 120  # seconds, each cell
STARTUP_TIMEOUT = 60  # seconds, the kernel's start


def fail(message, status=1):
    print(f"notebook: {message}", file=sys.stderr)
    sys.exit(status)


def missing(modules):
    return [m for m in modules if importlib.util.find_spec(m) is None]


def kernel_folder(root):
    """A Jupyter data folder whose kernel python3 is this interpreter."""
    kernel = root / "kernels" / "python3"
    kernel.mkdir(parents=True)
    (kernel / "kernel.json").write_text(json.dumps({
        "argv": [sys.executable, "-m", "ipykernel_launcher", "-f", "{connection_file}"],
        "display_name": "Python 3 (ipykernel)",
        "language": "python",
    }))
    return root


def clean(nb):
    """Leaves out what differs from one run to the next: timings, the
    kernel's and the interpreter's versions, the kernel's own warnings on
    its standard error (printed here instead)."""
    nb.metadata = {
        "kernelspec": {"display_name": "Python 3 (ipykernel)", "language": "python", "name": "python3"},
        "language_info": {"name": "python"},
    }
    for cell in nb.cells:
        cell.metadata.pop("execution", None)
        if cell.cell_type != "code":
            continue
        kept = []
        for output in cell.outputs:
            if output.get("output_type") == "stream" and output.get("name") == "stderr":
                sys.stderr.write(output.get("text", ""))
                continue
            output.get("metadata", {}).pop("execution", None)
            kept.append(output)
        cell.outputs = kept


def write_atomically(path, text):
    temp = path.with_name(path.name + ".tmp")
    temp.write_text(text, encoding="utf-8")
    os.replace(temp, path)


def markdown(nb, name, outdir):
    from nbconvert import MarkdownExporter
    files = f"{name}_files"
    body, resources = MarkdownExporter().from_notebook_node(
        nb, resources={"output_files_dir": files, "unique_key": name})
    # pandas' tables carry a <style> block that a Markdown page shows as text.
    body = re.sub(r"<style scoped>.*?</style>\n?", "", body, flags=re.S)
    pictures = outdir / files
    if pictures.exists():
        shutil.rmtree(pictures)
    for relative, data in sorted(resources.get("outputs", {}).items()):
        target = outdir / relative
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)
    write_atomically(outdir / f"{name}.md", body.rstrip("\n") + "\n")


def main(argv):
    args = [a for a in argv if a != "--markdown"]
    render = len(args) != len(argv)
    if len(args) != 2:
        fail("usage: notebook.py NOTEBOOK OUTDIR [--markdown]", 2)
    source, outdir = pathlib.Path(args[0]), pathlib.Path(args[1])
    wanted = ["nbclient", "nbformat", "ipykernel", "matplotlib", "pandas"] + (["nbconvert"] if render else [])
    absent = missing(wanted)
    if absent:
        print(f"notebook: skipped, {sys.executable} lacks {', '.join(absent)}", file=sys.stderr)
        return SKIPPED
    import nbformat
    from nbclient import NotebookClient
    from nbclient.exceptions import CellExecutionError, CellTimeoutError

    try:
        nb = nbformat.read(source, as_version=4)
    except (OSError, ValueError) as e:
        fail(f"cannot read {source}: {e}")
    outdir.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="notebook-") as temp:
        temp = pathlib.Path(temp)
        os.environ["JUPYTER_PATH"] = str(kernel_folder(temp / "data"))
        os.environ["JUPYTER_RUNTIME_DIR"] = str(temp / "runtime")
        os.environ["IPYTHONDIR"] = str(temp / "ipython")
        os.environ["PYDEVD_DISABLE_FILE_VALIDATION"] = "1"
        # The kernel runs in OUTDIR: a relative PYTHONPATH (build/python)
        # is taken from here.
        if os.environ.get("PYTHONPATH"):
            os.environ["PYTHONPATH"] = os.pathsep.join(
                os.path.abspath(p) for p in os.environ["PYTHONPATH"].split(os.pathsep) if p)
        os.environ["MPLBACKEND"] = "module://matplotlib_inline.backend_inline"
        client = NotebookClient(nb, kernel_name="python3", timeout=CELL_TIMEOUT,
                                startup_timeout=STARTUP_TIMEOUT, record_timing=False,
                                resources={"metadata": {"path": str(outdir)}})
        try:
            client.execute()
        except CellTimeoutError as e:
            fail(f"{source}: a cell ran longer than {CELL_TIMEOUT} s: {e}")
        except CellExecutionError as e:
            fail(f"{source}: a cell failed:\n{e}")
    clean(nb)
    write_atomically(outdir / source.name, nbformat.writes(nb) + "\n")
    if render:
        markdown(nb, source.stem, outdir)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
