#!/usr/bin/env python3
"""The local web console in a real browser: headless Chromium from the system logs in, sees
this machine's device ID, finds that its cookie alone reads nothing and that a reload keeps the
login, sees the live session and the screen picture follow the X screen, cuts the session off
and logs out. Every wait is bounded; on a failure the browser's
screenshot is written next to the test and its path printed.

Usage: web_console_browser_test.py FIXTURE
Chromium and its driver come from QV_CHROMIUM / QV_CHROMEDRIVER, else from PATH."""

import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

WAIT_S = 15


def find_program(setting, *names):
    path = os.environ.get(setting)
    if path:
        return path
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    sys.exit(f"{names[0]} not found: install it or set {setting}")


class Fixture:
    """The host machine: a web console and one operator session, driven over stdin/stdout."""

    def __init__(self, program):
        self.proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        ready = self.expect("READY").split(" ", 4)
        self.port = int(ready[1])
        digits = ready[2]
        self.device_id = f"{digits[0:3]} {digits[3:6]} {digits[6:9]}"
        self.password = ready[3]
        self.operator = ready[4]

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))

    def expect(self, word, timeout=WAIT_S):
        until = time.monotonic() + timeout
        while time.monotonic() < until:
            try:
                line = self.lines.get(timeout=max(0.05, until - time.monotonic()))
            except queue.Empty:
                break
            if line.startswith(word):
                return line
        raise AssertionError(f"the fixture never said {word}")

    def paint(self, rgb):
        self.proc.stdin.write(f"paint {rgb:06x}\n")
        self.proc.stdin.flush()
        self.expect("PAINTED")

    def close(self):
        try:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.flush()
            self.proc.wait(timeout=WAIT_S)
        except Exception:
            self.proc.kill()
            self.proc.wait(timeout=WAIT_S)


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = find_program("QV_CHROMIUM", "chromium", "chromium-browser")
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-dev-shm-usage", "--window-size=1280,1800",
                 f"--user-data-dir={profile}"):
        options.add_argument(flag)
    # Chromium's sandbox cannot start as root; as any other user it stays on.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    service = Service(executable_path=find_program("QV_CHROMEDRIVER", "chromedriver"))
    driver = webdriver.Chrome(service=service, options=options)
    driver.set_page_load_timeout(WAIT_S)
    driver.set_script_timeout(WAIT_S)
    return driver


def wait_for(what, check, timeout=WAIT_S):
    until = time.monotonic() + timeout
    while time.monotonic() < until:
        value = check()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError(f"timed out waiting for {what}")


def visible(driver, element_id):
    return driver.find_element(By.ID, element_id).is_displayed()


# The mean colour of the picture the page shows, drawn into a small canvas.
MEAN_COLOUR_JS = """
const img = document.getElementById('screen');
if (!img.complete || !img.naturalWidth) return null;
const c = document.createElement('canvas'); c.width = 16; c.height = 16;
const g = c.getContext('2d'); g.drawImage(img, 0, 0, 16, 16);
const d = g.getImageData(0, 0, 16, 16).data; const s = [0, 0, 0];
for (let i = 0; i < d.length; i += 4) { s[0] += d[i]; s[1] += d[i + 1]; s[2] += d[i + 2]; }
return s.map(v => v / 256);
"""


def shows_colour(driver, rgb):
    want = [(rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255]
    mean = driver.execute_script(MEAN_COLOUR_JS)
    return mean is not None and all(abs(a - b) < 40 for a, b in zip(mean, want))


def run(driver, fx):
    url = f"http://127.0.0.1:{fx.port}/"
    driver.get(url)
    wait_for("the login form", lambda: visible(driver, "login"))
    assert not visible(driver, "console")

    driver.find_element(By.ID, "password").send_keys("yanlis-parola")
    driver.find_element(By.ID, "login-button").click()
    wait_for("the refusal", lambda: driver.find_element(By.ID, "login-error").text == "Parola hatalı.")

    driver.find_element(By.ID, "password").send_keys(fx.password)
    driver.find_element(By.ID, "login-button").click()
    wait_for("the console", lambda: visible(driver, "console"))
    wait_for("the device ID", lambda: driver.find_element(By.ID, "device-id").text == fx.device_id)
    assert driver.execute_script("return document.cookie") == "", "the token cookie is readable"
    # The cookie alone, as another server on 127.0.0.1 would be sent it, reads nothing.
    bare = driver.execute_async_script(
        "const done = arguments[0];"
        "fetch('/api/status').then(r => done(r.status), () => done(0));")
    assert bare == 403, bare
    driver.refresh()
    wait_for("the console after a reload", lambda: visible(driver, "console"))
    wait_for("the device ID after a reload",
             lambda: driver.find_element(By.ID, "device-id").text == fx.device_id)

    rows = wait_for("the session row", lambda: driver.find_elements(By.CSS_SELECTOR, "#sessions tr"))
    assert len(rows) == 1, len(rows)
    assert fx.operator in rows[0].text, rows[0].text

    for rgb in (0xD02020, 0x2040D0):
        fx.paint(rgb)
        wait_for(f"the picture to show #{rgb:06x}", lambda: shows_colour(driver, rgb))

    driver.find_element(By.CSS_SELECTOR, "#sessions tr button.cut").click()
    fx.expect("SESSION_ENDED")
    wait_for("the empty session list", lambda: visible(driver, "no-sessions"))
    assert not driver.find_elements(By.CSS_SELECTOR, "#sessions tr")

    driver.find_element(By.ID, "logout").click()
    wait_for("the login form again", lambda: visible(driver, "login"))
    status = driver.execute_async_script(
        "const done = arguments[0];"
        "fetch('/api/status').then(r => done(r.status), () => done(0));")
    assert status == 401, status


def main():
    fx = Fixture(sys.argv[1])
    profile = tempfile.mkdtemp(prefix="qv-chromium-")
    driver = None
    try:
        driver = browser(profile)
        run(driver, fx)
        print("web console browser test: 1 passed, 0 failed")
        return 0
    except Exception:
        traceback.print_exc()
        if driver is not None:
            shot = os.path.abspath(f"web_console_failure_{int(time.time())}.png")
            driver.save_screenshot(shot)
            print(f"screenshot of the failure: {shot}")
        return 1
    finally:
        if driver is not None:
            driver.quit()
        fx.close()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
