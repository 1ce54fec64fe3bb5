"""Debian's Chromium, headless, driven through chromedriver (WebDriver, whose
actions are real key, pointer and wheel events), and the page served on
127.0.0.1 only. Shared by the page's test and its benchmark."""
import contextlib
import functools
import http.server
import os
import shutil
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
CHROMEDRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"


@contextlib.contextmanager
def chromium(width=438, height=183):
    """A new Chromium with an empty profile of its own, which nothing outside
    reaches, its page WIDTH x HEIGHT (the design's client area; headless
    Chromium makes a window at least 500 wide)."""
    profile = tempfile.mkdtemp(prefix="bukvosdvig-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--user-data-dir=" + profile, "--window-size=%d,%d" % (width, height)):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    try:
        driver.set_script_timeout(600)
        set_page_size(driver, width, height)
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def set_page_size(driver, width, height):
    """The window sized so that its page is WIDTH x HEIGHT."""
    driver.set_window_size(width, height)
    inner = driver.execute_script("return [innerWidth, innerHeight]")
    driver.set_window_size(2 * width - inner[0], 2 * height - inner[1])


class _Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".webmanifest": "application/manifest+json", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


class Server:
    """The page's folder on http://127.0.0.1:PORT/, which may be stopped and started again on its port."""

    def __init__(self, folder):
        self.folder = folder
        self.port = 0
        self.httpd = None

    def start(self):
        handler = functools.partial(_Quiet, directory=self.folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), handler)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        return "http://127.0.0.1:%d/" % self.port

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.httpd = None


def wait_until(driver, script, what, timeout=60):
    """Runs the script until it returns a true value; fails naming what was waited for."""
    end = time.monotonic() + timeout
    while True:
        value = driver.execute_script(script)
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("waited %d s for %s" % (timeout, what))
        time.sleep(0.05)


def load(driver, url):
    driver.get(url)
    wait_until(driver, "return document.documentElement.dataset.ready === 'true'", "the page's module to start")
