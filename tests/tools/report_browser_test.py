"""The day report as a browser shows it: headless Chromium opens a report
of a generated day and finds no console error, every part with its marks,
no request for anything outside the page; a screenshot is kept.

Usage: report_browser_test.py TOOL DAY_WRITER WORK_DIR
Exits 77 (skipped) when Chromium, its driver or Selenium is missing.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import time

SKIPPED = 77
PARTS = ["track-map", "speed-chart", "temperature-chart", "alarm-timeline",
         "trips-table", "stops-table", "summary"]


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIPPED)


def main():
    tool, writer, work = sys.argv[1:4]
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        from selenium.webdriver.common.by import By
    except ImportError:
        skip("no selenium for " + sys.executable)
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    driver_path = shutil.which("chromedriver")
    if not browser or not driver_path:
        skip("no chromium or chromedriver on PATH")

    os.makedirs(work, exist_ok=True)
    day = os.path.join(work, "day.bbk")
    page = os.path.join(work, "day.html")
    # Run in the work directory, so the page names the file as "day.bbk".
    tool, writer = os.path.abspath(tool), os.path.abspath(writer)
    expected = json.loads(subprocess.run([writer, "day.bbk"], check=True, capture_output=True,
                                         text=True, cwd=work).stdout)
    subprocess.run([tool, "report", "day.bbk", "-o", "day.html"], check=True, cwd=work)
    html = open(page, encoding="utf-8").read()
    failures = []
    if re.search(r"(src|href)\s*=", html) or re.search(r"https?:", html):
        failures.append("the page names an outside resource")

    options = webdriver.ChromeOptions()
    options.binary_location = browser
    for argument in ["--headless=new", "--no-sandbox", "--disable-gpu",
                     "--disable-dev-shm-usage", "--window-size=1100,1000"]:
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    started = time.monotonic()
    driver = webdriver.Chrome(service=Service(executable_path=driver_path), options=options)
    try:
        driver.get("file://" + os.path.abspath(page))

        def count(test_id):
            return len(driver.find_elements(By.CSS_SELECTOR, '[data-testid="%s"]' % test_id))

        for part in PARTS:
            if count(part) != 1:
                failures.append("%s: %d on the page, not 1" % (part, count(part)))
        marks = {"trip-line": expected["trips"], "stop-marker": expected["stops"],
                 "alarm-episode": expected["episodes"]}
        for mark, wanted in marks.items():
            if count(mark) != wanted:
                failures.append("%s: %d drawn, %d expected" % (mark, count(mark), wanted))
        for table, wanted in [("trips-table", expected["trips"]),
                              ("stops-table", expected["stops"])]:
            rows = driver.find_elements(By.CSS_SELECTOR, '[data-testid="%s"] tbody tr' % table)
            if len(rows) != wanted:
                failures.append("%s: %d rows, %d expected" % (table, len(rows), wanted))
        # Every drawn trip line has a length: it was drawn, not left empty.
        for line in driver.find_elements(By.CSS_SELECTOR, '[data-testid="trip-line"]'):
            if driver.execute_script("return arguments[0].getTotalLength()", line) <= 0:
                failures.append("a trip line of no length")
        requested = driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name)")
        if requested:
            failures.append("requests beyond the page: %s" % requested)
        for entry in driver.get_log("browser"):
            if entry["level"] == "SEVERE":
                failures.append("console: " + entry["message"])
        # The top of the page (summary, map, charts) as the README shows
        # it, then the whole page.
        driver.set_window_size(1100, 2350)
        driver.save_screenshot(os.path.join(work, "day-report-top.png"))
        height = driver.execute_script("return document.documentElement.scrollHeight")
        driver.set_window_size(1100, min(int(height) + 40, 12000))
        driver.save_screenshot(os.path.join(work, "day-report.png"))
    finally:
        driver.quit()
    print("checked in %.1f s; screenshot %s" % (time.monotonic() - started,
                                               os.path.join(work, "day-report.png")))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
