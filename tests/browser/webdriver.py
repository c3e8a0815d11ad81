"""A headless Chromium driven through chromedriver's WebDriver protocol, over HTTP on loopback.

Browser owns the chromedriver process (in a process group of its own, with the Chromium it starts)
and the WebDriver session; close() ends the session and then the group, so nothing outlives it.
Every wait looks again for its condition until a time limit and fails with what it saw last.
"""

import base64
import json
import os
import signal
import subprocess
import threading
import time
import urllib.error
import urllib.request

# The key under which WebDriver names an element.
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


class WebDriverError(Exception):
    pass


def chromium_arguments(profile_folder, window="1000,700"):
    """Chromium without a window, a profile of its own, or any connection of its own making."""
    arguments = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile_folder, "--window-size=" + window]
    # Chromium refuses to start as root inside its sandbox; no player runs it as root.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        arguments.append("--no-sandbox")
    return arguments


class Browser:
    def __init__(self, chromium, chromedriver, profile_folder, log_file, limit=20.0):
        self.limit = limit
        self.session = None
        self.drain = None
        # Chromium keeps some files in the home folder whatever its profile: it
        # gets one of its own beside the profile, so the user's stays untouched.
        home = os.path.join(os.path.dirname(os.path.abspath(profile_folder)), "home")
        os.makedirs(home, exist_ok=True)
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                           XDG_CACHE_HOME=os.path.join(home, ".cache"))
        self.driver = subprocess.Popen([chromedriver, "--port=0"], stdout=subprocess.PIPE,
                                       stderr=log_file, text=True, start_new_session=True, env=environment)
        try:
            self.address = "http://127.0.0.1:%d" % self._driver_port(log_file)
            self.drain = threading.Thread(target=self._copy_output, args=(log_file,))
            self.drain.start()
            answer = self._call("POST", "/session", {"capabilities": {"alwaysMatch": {
                "browserName": "chrome",
                "pageLoadStrategy": "normal",
                "timeouts": {"pageLoad": int(limit * 1000), "script": int(limit * 1000)},
                "goog:chromeOptions": {"binary": chromium, "args": chromium_arguments(profile_folder)},
            }}})
            self.session = "/session/" + answer["sessionId"]
        except BaseException:
            self.close()
            raise

    def _driver_port(self, log_file):
        # chromedriver names the port it was given by the system on a line of its own.
        marker = "started successfully on port "
        for line in self.driver.stdout:
            log_file.write(line)
            if marker in line:
                return int(line.split(marker)[1].strip().rstrip("."))
        raise WebDriverError("chromedriver ended before it served")

    def _copy_output(self, log_file):
        for line in self.driver.stdout:
            log_file.write(line)

    def _call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.address + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=self.limit + 10) as answer:
                return json.load(answer)["value"]
        except urllib.error.HTTPError as error:
            value = json.load(error).get("value", {})
            message = (value.get("message") or "").partition("\n")[0]
            raise WebDriverError("%s %s: %s: %s" % (method, path, value.get("error"), message)) from None

    def _session_call(self, method, path, body=None):
        return self._call(method, self.session + path, body)

    def close(self):
        try:
            if self.session:
                self._call("DELETE", self.session)
        except (OSError, WebDriverError):
            pass  # the group below goes anyway
        finally:
            self.session = None
            if self.driver.poll() is None:
                os.killpg(self.driver.pid, signal.SIGTERM)
            try:
                self.driver.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.driver.pid, signal.SIGKILL)
                self.driver.wait()
            if self.drain:
                self.drain.join()
            self.driver.stdout.close()

    # Pages.
    def open(self, url):
        self._session_call("POST", "/url", {"url": url})

    def url(self):
        return self._session_call("GET", "/url")

    def cookies(self):
        return {c["name"]: c["value"] for c in self._session_call("GET", "/cookie")}

    def screenshot(self, path):
        with open(path, "wb") as file:
            file.write(base64.b64decode(self._session_call("GET", "/screenshot")))

    def run(self, script, *arguments):
        return self._session_call("POST", "/execute/sync", {"script": script, "args": list(arguments)})

    # Elements, named by CSS selector.
    def find(self, selector):
        """The element, or None when the page has none."""
        try:
            return self._session_call("POST", "/element", {"using": "css selector", "value": selector})
        except WebDriverError as error:
            if "no such element" in str(error):
                return None
            raise

    def text(self, element):
        return self._session_call("GET", "/element/%s/text" % element[ELEMENT])

    def attribute(self, element, name):
        return self._session_call("GET", "/element/%s/property/%s" % (element[ELEMENT], name))

    def type(self, element, keys):
        self._session_call("POST", "/element/%s/value" % element[ELEMENT], {"text": keys})

    def click(self, element):
        self._session_call("POST", "/element/%s/click" % element[ELEMENT], {})

    # Waits.
    def wait_for(self, condition, what, limit=None):
        """The first true value of condition(); fails naming what it waited for."""
        deadline = time.monotonic() + (limit or self.limit)
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() >= deadline:
                raise WebDriverError("waited in vain for %s at %s" % (what, self.url()))
            time.sleep(0.05)

    def wait_for_element(self, selector, limit=None):
        return self.wait_for(lambda: self.find(selector), "an element " + selector, limit)

    def wait_for_text(self, selector, text, limit=None):
        """The element once its text holds the text."""
        def holding():
            element = self.find(selector)
            return element if element and text in self.text(element) else None
        return self.wait_for(holding, "%r in %s" % (text, selector), limit)
