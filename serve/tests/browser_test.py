#!/usr/bin/python3
"""The page in a headless browser, beside the command line.

Starts hydraulics serve on 127.0.0.1 (a free port, the tests' fixed clock),
opens the page in headless Chromium, picks wsprofile, changes the discharge
of its third set and runs it; the report must be the command line's for the
same data byte for byte, the check table its --check table, the picture its
--plot picture, and the data file it offers the data as --print-data lays
them out. The address must reproduce the case, and an uploaded data file
fill the fields. Then a study of that discharge: its table must be the
command line's --vary table, and the CSV the page downloads its --csv.

Then the page as people use it: at 1920, 1400, 1024 and 390 px it never
scrolls sideways and (on the desktop sizes) the run's picture is at least
800 px wide; Enter in a field runs; a field holding two numbers ("9,81")
is refused at the field and no run is made; every program's default study
runs more than one value; a pass with the keyboard alone (Tab, Enter)
chooses wsprofile, changes a field, runs and opens the picture. A unit
chosen beside a field (8000 L/s) runs as the number converted by hand, one
of another kind is refused at the field; the results in US and SI units
are --check --units's and --plot --units's. After
each step axe-core (serve/tests/node_modules, from npm ci) finds no
violation of WCAG 2.1 A and AA. Screenshots of the page go to --shots.

Exit status 0 when all holds, 1 when something does not, 77 (a skip) where
Chromium, its driver or Selenium is not installed.
"""
import argparse
import html
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
FIXED_DATE, FIXED_TIME = "01-02-2026", "03:04:05"
AXE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "node_modules", "axe-core", "axe.min.js")
WIDTHS = (1920, 1400, 1024, 390)
DESKTOP = 1024           # from this width on, the picture is at least 800 px wide
DISCHARGE = "30.5"       # the third set's Q on the page
STUDY = "20:30:2"        # the study of that Q


def skip(why):
    print("browser test skipped: " + why + " (Debian: apt-get install chromium chromium-driver python3-selenium)")
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError:
    skip("Selenium for Python 3 is not installed")

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = shutil.which("chromedriver") or ("/usr/bin/chromedriver" if os.path.exists("/usr/bin/chromedriver") else None)
if CHROMIUM is None:
    skip("chromium is not installed")
if DRIVER is None:
    skip("chromedriver is not installed")

failures = []


def check(ok, what):
    print(("ok:   " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)
    return ok


def command(bin_dir, args, cwd):
    """A program's run as a user would start it, with no terminal."""
    start = time.time()
    done = subprocess.run([os.path.join(bin_dir, args[0])] + args[1:], cwd=cwd, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120)
    return done, int(start), int(time.time())


def at_some_second(page_text, cli_text, start, end):
    """The page's report (the fixed clock) is the command line's at a second it ran in."""
    for t in range(start, end + 1):
        local = time.localtime(t)
        text = page_text.replace(FIXED_DATE, time.strftime("%m-%d-%Y", local))
        text = text.replace(FIXED_TIME, time.strftime("%H:%M:%S", local))
        if text == cli_text:
            return True
    return False


def diff_hint(a, b):
    """Where two texts first differ, for the failure's message."""
    at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
    return "first difference at byte %d: page %r, command line %r" % (at, a[at:at + 40], b[at:at + 40])


def text_of_label(driver, tick):
    """The text of the label a check box stands in."""
    return driver.execute_script("return arguments[0].parentElement.textContent", tick)


def downloaded(driver, folder, link, name):
    """Clicks a download link; the file's bytes once it has landed (30 s at most)."""
    from selenium.webdriver.common.by import By
    path = os.path.join(folder, name)
    driver.find_element(By.ID, link).click()
    # Every 0.1 s, 300 times at most.
    for _ in range(300):
        if os.path.exists(path) and not os.path.exists(path + ".crdownload"):
            with open(path, "rb") as f:
                return f.read()
        time.sleep(0.1)
    return b"(not downloaded)"


def accessible(driver, step):
    """axe-core, injected into the page, finds no WCAG 2.1 A or AA violation."""
    if not os.path.exists(AXE):
        return check(False, "axe-core is installed for the accessibility check (scripts/setup.sh tests runs npm ci)")
    if not driver.execute_script("return typeof axe !== 'undefined'"):
        with open(AXE) as f:
            driver.execute_script(f.read())
    violations = driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        axe.run(document, {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']}})
          .then((r) => done(r.violations.map((v) => v.id + ': ' + v.help + ' at ' +
                                             v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', '))))
          .catch((e) => done(['axe could not run: ' + e]));""")
    return check(not violations, "no WCAG 2.1 A/AA violation " + step + ("" if not violations else ": " + "; ".join(violations)))


def press(driver, *keys):
    """Keys pressed on whatever has the focus, as a person types them."""
    ActionChains(driver).send_keys(*keys).perform()


def tab_to(driver, found, most=250):
    """Tab until `found(the focused element's id, its data-program)`; whether it was reached."""
    for _ in range(most):
        press(driver, Keys.TAB)
        at = driver.execute_script("const a = document.activeElement; return [a.id, a.dataset.program || '']")
        if found(*at):
            return True
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the build folder (its bin/ holds the programs and the server)")
    parser.add_argument("--shots", required=True, help="the folder the screenshots go to")
    args = parser.parse_args()
    bin_dir = os.path.join(os.path.abspath(args.build), "bin")
    work = tempfile.mkdtemp(prefix="browser-test-")
    downloads = os.path.join(work, "downloads")
    os.makedirs(downloads)
    os.makedirs(args.shots, exist_ok=True)

    # The data the page will hold: the built-in data, the third set's Q changed.
    printed = subprocess.run([os.path.join(bin_dir, "wsprofile"), "--print-data"], capture_output=True, text=True,
                             check=True).stdout.splitlines()
    data_lines = [i for i, line in enumerate(printed) if not line.startswith("#")]
    third = printed[data_lines[2]].split(",")
    third[6] = DISCHARGE
    printed[data_lines[2]] = ",".join(third)
    data_file = os.path.join(work, "case.dat")
    with open(data_file, "w") as f:
        f.write("\n".join(printed) + "\n")

    # The programs, as the command lists them.
    programs = [line.split()[0] for line in subprocess.run([os.path.join(bin_dir, "hydraulics"), "list"],
                                                           capture_output=True, text=True, check=True).stdout.splitlines()]

    server = subprocess.Popen([os.path.join(bin_dir, "hydraulics"), "serve", "--port", "0", "--clock",
                               FIXED_DATE + " " + FIXED_TIME], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True)
    driver = None
    try:
        first = server.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:\d+/", first)
        if not check(found is not None, "the server says the address to open: " + first.strip()):
            return 1
        url = found.group(0)

        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        flags = ["--headless=new", "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--no-first-run", "--window-size=1500,1500",
                 "--user-data-dir=" + os.path.join(work, "profile")]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        for flag in flags:
            options.add_argument(flag)
        options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                                  "download.prompt_for_download": False})
        driver = webdriver.Chrome(service=Service(DRIVER), options=options)
        driver.set_script_timeout(60)
        try:
            driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        except Exception:
            pass
        wait = WebDriverWait(driver, 60)
        text_of = lambda element_id: driver.execute_script(
            "return document.getElementById(arguments[0]).textContent", element_id)

        driver.get(url)
        wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, 'a[data-program="wsprofile"]'))
        listed = [a.get_attribute("data-program") for a in driver.find_elements(By.CSS_SELECTOR, "#program-list a")]
        check(listed == programs, "the page lists the programs hydraulics list names, in its order: %s" % listed)
        driver.find_element(By.CSS_SELECTOR, 'a[data-program="wsprofile"]').click()
        wait.until(lambda d: text_of("program-name") == "wsprofile")
        q = wait.until(lambda d: d.find_element(By.ID, "field-Q[3]"))
        check(q.get_attribute("value") == "25.", "the third set's Q field holds the built-in 25.")
        q.clear()
        q.send_keys(DISCHARGE)
        driver.find_element(By.ID, "run").click()
        wait.until(lambda d: text_of("status").startswith(("ran in", "stopped")))
        check(text_of("status").startswith("ran in"), "the run ends normally: " + text_of("status"))

        # The report, byte for byte.
        report = text_of("report")
        cli, start, end = command(bin_dir, ["wsprofile", "--data", data_file], work)
        cli_report = cli.stdout.decode()
        same = at_some_second(report, cli_report, start, end)
        check(same, "the report is the command line's for the same data" + ("" if same else ": " + diff_hint(report, cli_report)))

        # The check table: each row's quantity, printed value and status as --check prints them.
        checked, _, _ = command(bin_dir, ["wsprofile", "--data", data_file, "--check"], work)
        table = checked.stdout.decode().split("CHECK: the printed results beside the accurate answers\n")[1]
        cli_rows = [line for line in table.splitlines()[1:] if not line.startswith("    ")]
        page_rows = driver.execute_script(
            "return [...document.querySelectorAll('#check tr.main')].map(r => [...r.cells].map(c => c.textContent))")
        check(len(page_rows) == len(cli_rows) and len(cli_rows) > 0,
              "the check table has the command line's %d rows (the page: %d)" % (len(cli_rows), len(page_rows)))
        for cells, line in zip(page_rows, cli_rows):
            figures = [cell for cell in cells[1:] if cell]
            check(line.startswith(cells[0]) and line[len(cells[0]):].split() == figures,
                  "check row %r is the command line's %r" % (cells, line))
        statuses = driver.execute_script(
            "return [...document.querySelectorAll('#check td.status')].map(c => c.className)")
        check(all(s in ("status status-ok", "status status-outside", "status status-coarse") for s in statuses),
              "each status is marked: " + ", ".join(sorted(set(statuses))))

        # The picture: shown, and the command line's --plot picture.
        picture = driver.find_element(By.ID, "picture")
        wait.until(lambda d: d.execute_script("return arguments[0].complete && arguments[0].naturalWidth", picture))
        check(picture.get_attribute("src").startswith("blob:"), "the picture is an image from a blob")
        words = text_of("picture-text")
        check(picture.get_attribute("alt").startswith("The picture of wsprofile's run: Water-surface profiles") and
              "set 3: " in words and "The key results: set 1 YN = .8563232" in words,
              "the picture's text alternative: its title, its words and the run's results: " + picture.get_attribute("alt"))
        command(bin_dir, ["wsprofile", "--data", data_file, "--plot", "cli.svg"], work)
        with open(os.path.join(work, "cli.svg"), "rb") as f:
            check(downloaded(driver, downloads, "download-run-svg", "wsprofile.svg") == f.read(),
                  "the picture, downloaded, is the command line's --plot picture")
        with open(data_file, "rb") as f:
            check(downloaded(driver, downloads, "download-run-dat", "wsprofile.dat") == f.read(),
                  "the data file downloaded is laid out as --print-data lays out the data")
        # The calculation sheet, offered as the API lists it: the report the page shows.
        sheet = downloaded(driver, downloads, "download-run-html", "wsprofile.html").decode("utf-8", "replace")
        shown = driver.execute_script("return document.getElementById('report').textContent")
        block = re.search(r'<pre class="report">(.*?)</pre>', sheet, re.S)
        check(sheet.startswith("<!DOCTYPE html>") and block is not None and html.unescape(block.group(1)) == shown,
              "the calculation sheet downloaded holds the report the page shows")

        # The link reproduces the case: a fresh page on the same address runs it again.
        address = driver.current_url
        check("program=wsprofile" in address and "data=" in address, "the address holds the program and its data")
        driver.get("about:blank")
        driver.get(address)
        wait.until(lambda d: text_of("status").startswith("ran in"))
        check(text_of("report") == report, "the address alone gives the same report")

        # A data file uploaded fills the fields.
        driver.find_element(By.ID, "builtin").click()
        wait.until(lambda d: d.find_element(By.ID, "field-Q[3]").get_attribute("value") == "25.")
        driver.find_element(By.ID, "upload").send_keys(data_file)
        wait.until(lambda d: text_of("status").startswith("the fields hold"))
        check(driver.find_element(By.ID, "field-Q[3]").get_attribute("value") == DISCHARGE,
              "an uploaded data file fills the fields")
        driver.find_element(By.ID, "run").click()
        wait.until(lambda d: text_of("status").startswith("ran in"))
        check(text_of("report") == report, "run on the uploaded file, the report is the same")

        # A study of the third set's discharge, and its CSV downloaded.
        Select(driver.find_element(By.ID, "study-item")).select_by_value("Q[3]")
        values = driver.find_element(By.ID, "study-range")
        values.clear()
        values.send_keys(STUDY)
        driver.find_element(By.ID, "study-run").click()
        wait.until(lambda d: text_of("study-status").endswith(" ms") or "error" in
                   d.find_element(By.ID, "study-status").get_attribute("class"))
        study, _, _ = command(bin_dir, ["wsprofile", "--data", data_file, "--vary", "Q[3]=" + STUDY], work)
        check(text_of("study-table") == study.stdout.decode(),
              "the study table is the command line's --vary table" +
              ("" if text_of("study-table") == study.stdout.decode()
               else ": " + diff_hint(text_of("study-table"), study.stdout.decode())))
        wait.until(lambda d: d.execute_script(
            "const i = document.getElementById('study-picture'); return i.complete && i.naturalWidth"))
        csv, _, _ = command(bin_dir, ["wsprofile", "--data", data_file, "--vary", "Q[3]=" + STUDY, "--csv", "-"], work)
        downloaded_csv = downloaded(driver, downloads, "download-study-csv", "wsprofile-study.csv")
        check(downloaded_csv == csv.stdout, "the downloaded study CSV is the command line's --csv")

        # The results of the third set alone: the table's columns and its picture's panels are theirs.
        for tick in driver.find_elements(By.CSS_SELECTOR, "#study-results input"):
            if "set 3: " in text_of_label(driver, tick):
                tick.click()
        driver.execute_script("document.getElementById('study-status').textContent = ''")
        driver.find_element(By.ID, "study-run").click()
        wait.until(lambda d: text_of("study-status").endswith(" ms"))
        # The table's legend: the lines after its heading, to the one that says what each column holds.
        legend = text_of("study-table").splitlines()[1:]
        heads = legend[:next((i for i, line in enumerate(legend) if line.startswith("  each")), len(legend))]
        check(len(heads) == 3 and all("set 3: " in line for line in heads),
              "a study of chosen results shows those alone: " + "; ".join(heads))
        wait.until(lambda d: d.execute_script(
            "const i = document.getElementById('study-picture'); return i.complete && i.naturalWidth"))
        driver.set_window_size(1500, 2400)  # the whole study in view
        driver.find_element(By.ID, "study").screenshot(os.path.join(args.shots, "web-study.png"))

        accessible(driver, "after a study of chosen results")

        # The page at each width: no sideways scroll, the picture large on a desktop.
        driver.set_window_size(1400, 1000)
        driver.get(address)
        wait.until(lambda d: text_of("status").startswith("ran in"))
        for width in WIDTHS:
            driver.set_window_size(width, 1000)
            sizes = driver.execute_script(
                "return [document.documentElement.scrollWidth, innerWidth,"
                " document.getElementById('picture').getBoundingClientRect().width]")
            check(sizes[0] <= sizes[1], "at %d px the page does not scroll sideways (%d wide in %d)" % (width, sizes[0], sizes[1]))
            if width >= DESKTOP:
                check(sizes[2] >= 800, "at %d px the picture is %d px wide, at least 800" % (width, sizes[2]))
            if width == 390:
                check(driver.find_element(By.ID, "menu").is_displayed() and
                      not driver.find_element(By.ID, "program-list").is_displayed(),
                      "at 390 px the program list is a menu, closed")
                broken = driver.execute_script("""
                    return [...document.querySelectorAll('#check tr.main td:not(:first-child)')].filter((td) => {
                      const text = document.createRange();
                      text.selectNodeContents(td);
                      return td.textContent && text.getClientRects().length > 1;
                    }).map((td) => td.textContent)""")
                check(not broken, "at 390 px no figure of the check is broken over two lines: %s" % broken)
                accessible(driver, "at 390 px")
        # The screenshots: the data and the picture at 1400 px; the picture
        # and the report's top on a phone.
        driver.set_window_size(1400, 1500)
        driver.execute_script("window.scrollTo(0, 0)")
        driver.save_screenshot(os.path.join(args.shots, "web-1400.png"))
        driver.set_window_size(390, 844)
        driver.execute_script("document.getElementById('results-heading').scrollIntoView()")
        driver.save_screenshot(os.path.join(args.shots, "web-390.png"))
        driver.find_element(By.ID, "menu").click()
        check(driver.find_element(By.ID, "program-list").is_displayed(), "the menu opens the program list")
        accessible(driver, "with the menu open at 390 px")
        driver.set_window_size(1400, 1000)

        # A new run keeps the last results in view, marked running, until it answers.
        during = driver.execute_script("""
            document.getElementById('run').click();
            return [!document.getElementById('running').hidden, document.getElementById('report').textContent,
                    !document.getElementById('results').hidden];""")
        check(during[0] and during[1] == report and during[2], "while a run works the last results stay, marked running")
        wait.until(lambda d: text_of("status").startswith("ran in"))
        check(not driver.find_element(By.ID, "running").is_displayed(), "the run done, running is gone")

        # Enter in a field runs.
        q = driver.find_element(By.ID, "field-Q[3]")
        driver.execute_script("document.getElementById('status').textContent = ''")
        q.clear()
        q.send_keys(DISCHARGE, Keys.ENTER)
        wait.until(lambda d: text_of("status").startswith(("ran in", "stopped")))
        check(text_of("status").startswith("ran in") and text_of("report") == report, "Enter in a field runs")

        # The tolerance is a field, taken as --tolerance takes it.
        tolerance = driver.find_element(By.ID, "tolerance")
        tolerance.clear()
        tolerance.send_keys("0.0001", Keys.ENTER)
        wait.until(lambda d: text_of("status").startswith("ran in") and "COARSE" in text_of("check"))
        tight, _, _ = command(bin_dir, ["wsprofile", "--data", data_file, "--check", "--tolerance", "0.0001"], work)
        table = tight.stdout.decode().split("CHECK: the printed results beside the accurate answers\n")[1]
        cli_statuses = [line.split()[-1] for line in table.splitlines()[1:] if not line.startswith("    ")]
        page_statuses = driver.execute_script(
            "return [...document.querySelectorAll('#check td.status')].map((c) => c.textContent)")
        check(page_statuses == cli_statuses, "at a tolerance of 0.0001 %% the statuses are --tolerance's: %s" % page_statuses)
        tolerance.clear()
        tolerance.send_keys("1 %", Keys.ENTER)
        wait.until(lambda d: text_of("status").startswith("not run"))
        check(driver.find_element(By.ID, "tolerance-error").is_displayed(), "a tolerance that is no number is refused at its field")
        tolerance.clear()
        tolerance.send_keys("1")

        # A field holds one item: "9,81" is refused at it, and no run is made.
        driver.find_element(By.CSS_SELECTOR, 'a[data-program="critbisect"]').click()
        g = wait.until(lambda d: d.find_element(By.ID, "field-G"))
        g.clear()
        g.send_keys("9,81", Keys.ENTER)
        wait.until(lambda d: text_of("status").startswith("not run"))
        error = driver.find_element(By.ID, "field-G-error")
        check(error.is_displayed() and "one number" in error.text and g.get_attribute("aria-invalid") == "true",
              "9,81 is refused at its field: " + error.text)
        check(driver.find_element(By.ID, "results").get_attribute("hidden") is not None, "no run is made on 9,81")
        check(driver.switch_to.active_element.get_attribute("id") == "field-G", "the field in error has the focus")
        accessible(driver, "with a field in error")
        g.clear()
        g.send_keys("9.81", Keys.ENTER)
        wait.until(lambda d: text_of("status").startswith(("ran in", "stopped")))
        check(not error.is_displayed() and text_of("status").startswith("ran in"), "mended, the field runs")

        # A study's values in error: at their field, in the page's words.
        values = driver.find_element(By.ID, "study-range")
        values.clear()
        values.send_keys("1:20:0", Keys.ENTER)
        wait.until(lambda d: "error" in d.find_element(By.ID, "study-status").get_attribute("class"))
        said = driver.find_element(By.ID, "study-range-error").text
        check("the step must not be 0" in said and "--" not in text_of("study-status"),
              "a study's values in error are refused at their field, naming no option: " + text_of("study-status"))

        # A run stopped by an item that is no number: its fault at that field too.
        m = driver.find_element(By.ID, "field-M")
        m.clear()
        m.send_keys("x", Keys.ENTER)
        wait.until(lambda d: text_of("status").startswith("stopped"))
        said = driver.find_element(By.ID, "field-M-error").text
        check('"x" is not a number (reading M)' in said, "a run stopped by an item shows its fault at the item's field: " + said)
        m.clear()
        m.send_keys("1.2")

        # The results in US units, then SI, then the data's own: the check as
        # --check --units prints it, the picture as --plot draws it, the
        # report as the program prints it whatever is chosen.
        driver.find_element(By.ID, "builtin").click()
        wait.until(lambda d: d.find_element(By.ID, "field-M").get_attribute("value") == "1.2")
        plain, _, _ = command(bin_dir, ["critbisect"], work)
        for system, unit in (("US", "ft"), ("SI", "m"), ("", "m")):
            driver.execute_script("document.getElementById('status').textContent = ''")
            Select(driver.find_element(By.ID, "units")).select_by_value(system)
            if system == "US":  # nothing shown yet: the choice alone runs nothing
                check(text_of("status") == "", "choosing the units before a run runs nothing")
                driver.find_element(By.ID, "run").click()
            wait.until(lambda d: text_of("status").startswith("ran in"))
            args = ["critbisect", "--check"] + (["--units", system] if system else [])
            table = command(bin_dir, args, work)[0].stdout.decode().split("accurate answers\n")[1]
            cli_rows = [line for line in table.splitlines()[1:] if not line.startswith("    ")]
            page_rows = driver.execute_script(
                "return [...document.querySelectorAll('#check tr.main')].map(r => [...r.cells].map(c => c.textContent))")
            check(len(page_rows) == len(cli_rows) == 1 and cli_rows[0].startswith(page_rows[0][0]) and
                  page_rows[0][0].endswith("(%s)" % unit) and
                  cli_rows[0][len(page_rows[0][0]):].split() == [c for c in page_rows[0][1:] if c],
                  "results in %s: the check row is --check%s's: %s" % (system or "the data's units",
                                                                      " --units " + system if system else "", page_rows))
            check(text_of("report") == plain.stdout.decode(), "results in %s: the report is the program's own" % (system or "the data's units"))
            check(("units=" + system in driver.current_url) == bool(system), "the address holds the units chosen: " + driver.current_url)
            if system == "US":
                command(bin_dir, ["critbisect", "--units", "US", "--plot", "us.svg"], work)
                with open(os.path.join(work, "us.svg"), "rb") as f:
                    check(downloaded(driver, downloads, "download-run-svg", "critbisect.svg") == f.read(),
                          "in US units the picture is --plot --units US's")
                os.remove(os.path.join(downloads, "critbisect.svg"))
                accessible(driver, "with the results in US units")

        # A number in another unit: the unit chosen beside its field goes with
        # the number, and the server converts it as a data file's, so 8000 L/s
        # runs as the built-in data's 8 m^3/s.
        chooser = Select(driver.find_element(By.ID, "field-Q-unit"))
        offered = [o.text for o in chooser.options]
        check(chooser.first_selected_option.text == "m^3/s" and {"L/s", "ft^3/s", "gal/min"} <= set(offered),
              "Q's units start on the one the data settle, m^3/s, among a discharge's: %s" % offered)
        check(not driver.find_elements(By.ID, "field-M-unit"), "the side slope M, a pure number, has no unit to choose")
        driver.find_element(By.ID, "field-Q").click()
        press(driver, Keys.TAB)
        check(driver.switch_to.active_element.get_attribute("id") == "field-Q-unit", "Tab goes from a field to its unit")
        chooser.select_by_visible_text("L/s")
        q = driver.find_element(By.ID, "field-Q")
        q.clear()
        q.send_keys("8000", Keys.ENTER)
        wait.until(lambda d: text_of("status").startswith(("ran in", "stopped")))
        check(text_of("status").startswith("ran in") and text_of("report") == plain.stdout.decode(),
              "8000 L/s runs as the built-in 8 m^3/s: the same report (%s)" % text_of("status"))
        address = driver.current_url
        driver.get("about:blank")
        driver.get(address)
        wait.until(lambda d: text_of("status").startswith(("ran in", "stopped")))
        check(driver.find_element(By.ID, "field-Q").get_attribute("value") == "8000" and
              Select(driver.find_element(By.ID, "field-Q-unit")).first_selected_option.text == "L/s" and
              text_of("report") == plain.stdout.decode(), "the address gives the number back with its unit: " + address)
        # A study of it starts around the number as the run reads it, in the
        # unit its values are read in.
        check(driver.find_element(By.ID, "study-range").get_attribute("value") == "4:12:0.8" and
              text_of("study-range-help").endswith(" in m^3/s"),
              "the study of Q given in L/s starts around 8 m^3/s: %s (%s)" %
              (driver.find_element(By.ID, "study-range").get_attribute("value"), text_of("study-range-help")))
        accessible(driver, "with a unit chosen beside a field")
        # A unit of another kind typed after the number: it goes to the
        # chooser, and the server's refusal is shown at the field, nothing run.
        q = driver.find_element(By.ID, "field-Q")
        q.clear()
        q.send_keys("8 kg", Keys.ENTER)
        wait.until(lambda d: text_of("status").startswith("stopped"))
        said = driver.find_element(By.ID, "field-Q-error").text
        check('"kg" is a mass; a discharge is wanted' in said and text_of("report") == "" and
              Select(driver.find_element(By.ID, "field-Q-unit")).first_selected_option.text == "kg" and
              driver.find_element(By.ID, "field-Q").get_attribute("value") == "8",
              "a unit of another kind goes to the chooser and is refused at the field, nothing run: " + said)
        accessible(driver, "with a unit refused at its field")
        driver.find_element(By.ID, "builtin").click()
        wait.until(lambda d: d.find_element(By.ID, "field-Q").get_attribute("value") == "8.")

        # Every program's default study varies a number over more than one value.
        for name in programs:
            driver.find_element(By.CSS_SELECTOR, 'a[data-program="%s"]' % name).click()
            wait.until(lambda d: text_of("program-name") == name)
            if driver.find_element(By.ID, "study").get_attribute("hidden") is not None:
                check(not driver.find_elements(By.CSS_SELECTOR, "#fields input"),
                      "%s has no study: it reads no data" % name)
                continue
            item = Select(driver.find_element(By.ID, "study-item")).first_selected_option.get_attribute("value")
            values = driver.find_element(By.ID, "study-range").get_attribute("value")
            driver.find_element(By.ID, "study-run").click()
            wait.until(lambda d: text_of("study-status").endswith(" ms") or
                       "error" in d.find_element(By.ID, "study-status").get_attribute("class"))
            runs = re.match(r"(\d+) runs in", text_of("study-status"))
            summary = text_of("study-summary")
            check(runs is not None and int(runs.group(1)) > 1 and "no result changes" not in summary and
                  " 0 stopped by a fault" in summary,
                  "%s's default study %s=%s runs more than one value, none stopped, and shows a change: %s" %
                  (name, item, values, summary.splitlines()[0] if summary else text_of("study-status")))
            if "tick the results" in summary:
                check(driver.find_element(By.ID, "study-results").is_displayed(),
                      "%s: the note names the result boxes, and they are there: %s" % (name, summary.splitlines()[-1]))
        accessible(driver, "after a default study")

        # The keyboard alone: choose wsprofile, change a field, run, open the picture.
        driver.get(url)
        wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, 'a[data-program="wsprofile"]'))
        wait.until(lambda d: text_of("program-name") != "")
        accessible(driver, "on the page as it opens")
        reached = tab_to(driver, lambda id_, program: program == "wsprofile")
        check(reached, "Tab reaches wsprofile in the program list")
        press(driver, Keys.ENTER)
        wait.until(lambda d: text_of("program-name") == "wsprofile")
        check(driver.switch_to.active_element.get_attribute("id") == "program-name",
              "the chosen program's heading takes the focus")
        check(tab_to(driver, lambda id_, program: id_ == "field-Q[3]"), "Tab reaches the third set's Q")
        ActionChains(driver).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL).perform()
        press(driver, DISCHARGE, Keys.ENTER)
        wait.until(lambda d: text_of("status").startswith(("ran in", "stopped", "not run")))
        check(text_of("report") == report, "typed and run from the keyboard, the report is the same")
        check(tab_to(driver, lambda id_, program: id_ == "picture-open"), "Tab reaches the picture")
        focus = driver.execute_script(
            "return getComputedStyle(document.activeElement).outlineStyle")
        check(focus not in ("none", ""), "the focus is visible on the picture: outline " + focus)
        press(driver, Keys.ENTER)
        viewer = driver.find_element(By.ID, "viewer")
        wait.until(lambda d: viewer.get_attribute("open") is not None)
        size = driver.execute_script("return document.getElementById('viewer-picture').getBoundingClientRect().width")
        check(size >= 1300, "Enter opens the picture alone, the window's width: %d px" % size)
        accessible(driver, "with the picture open")
        press(driver, Keys.ESCAPE)
        wait.until(lambda d: viewer.get_attribute("open") is None)
        check(driver.switch_to.active_element.get_attribute("id") == "picture-open",
              "Escape closes it and the focus is back on the picture")

        # The refusals asked for above aside (the study's values in error, the run stopped by its data).
        asked = lambda e: e.get("source") == "network" and (
            "/api/study" in e["message"] and "status of 400" in e["message"] or
            "/api/run" in e["message"] and "status of 422" in e["message"])
        errors = [e for e in driver.get_log("browser") if e.get("level") == "SEVERE" and not asked(e)]
        check(not errors, "the page logs no error" + ("" if not errors else ": " + str(errors[:3])))
    finally:
        if driver is not None:
            driver.quit()
        server.send_signal(signal.SIGTERM)
        try:
            out, err = server.communicate(timeout=30)
            check(server.returncode == 0 and "stopped" in out, "the server stops cleanly on SIGTERM")
            check(err == "", "the server wrote nothing on standard error: " + err[:200])
        except subprocess.TimeoutExpired:
            server.kill()
            check(False, "the server stops within 30 s of SIGTERM")
        shutil.rmtree(work, ignore_errors=True)
    print("%d failures" % len(failures) if failures else "all held")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
