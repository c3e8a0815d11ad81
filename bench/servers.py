"""The servers the benchmark starts: nginx as the game, and proxies. Each is a
child of this process, on loopback only, and is stopped by its own id when the
benchmark ends, whatever way it ends."""

import os
import shutil
import signal
import socket
import subprocess
import time
import urllib.error
import urllib.request

START_LIMIT = 30  # seconds for a server to answer after its start
STOP_LIMIT = 15   # seconds for it to end after it is asked to


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# Straight to the address asked for, whatever proxy the environment names.
DIRECT = urllib.request.build_opener(urllib.request.ProxyHandler({}))


def answers(url):
    """The status of a plain GET, or None while nothing answers."""
    try:
        with DIRECT.open(url, timeout=5) as answer:
            return answer.status
    except urllib.error.HTTPError as error:
        return error.code
    except OSError:
        return None


def wait_until(condition, what, limit=START_LIMIT):
    deadline = time.monotonic() + limit
    while not condition():
        if time.monotonic() > deadline:
            raise RuntimeError("gave up waiting for " + what)
        time.sleep(0.05)


class Server:
    """A child process that is ended when the benchmark is done with it."""

    def __init__(self, name, command, cwd, env, log_path, stop_signal):
        self.name = name
        self.stop_signal = stop_signal
        self.log = open(log_path, "wb")
        self.process = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT)

    @property
    def pid(self):
        return self.process.pid

    def check_running(self):
        if self.process.poll() is not None:
            raise RuntimeError("%s ended with status %s" % (self.name, self.process.returncode))

    def stop(self):
        """Asks the server to end and waits for it; returns how long it took, in
        seconds, or None when it had ended already or had to be killed."""
        took = None
        if self.process.poll() is None:
            start = time.monotonic()
            self.process.send_signal(self.stop_signal)
            try:
                self.process.wait(STOP_LIMIT)
                took = time.monotonic() - start
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if not self.log.closed:
            self.log.close()
        return took


def start_nginx(configuration, log_path):
    server = Server("nginx", ["nginx", "-p", os.path.dirname(configuration), "-c", configuration],
                    None, os.environ.copy(), log_path, signal.SIGQUIT)
    return server


def proxy_environment(port, game_port, directory, stub_folder):
    """The proxy's environment: our game and folder, no data sources (so its
    start-up update fails at once and it serves), no added latency, and no
    browser to open."""
    env = {name: value for name, value in os.environ.items()
           if not name.startswith("QUILLGATE_")}
    env.update(QUILLGATE_PORT=str(port), QUILLGATE_SERVER="http://127.0.0.1:%d/" % game_port,
               QUILLGATE_DIRECTORY=directory)
    env["PATH"] = stub_folder + os.pathsep + env.get("PATH", "/usr/bin:/bin")
    return env


def make_browser_stub(folder):
    """An xdg-open that opens nothing, found first on the proxy's PATH."""
    os.makedirs(folder, exist_ok=True)
    stub = os.path.join(folder, "xdg-open")
    with open(stub, "w") as f:
        f.write("#!/bin/sh\nexit 0\n")
    os.chmod(stub, 0o755)
    return folder


def lay_out_proxy_folder(folder, scripts):
    """A working folder as `make run` lays it out: the scripts and an empty data cache."""
    shutil.copytree(scripts, os.path.join(folder, "scripts"))
    os.makedirs(os.path.join(folder, "cache", "data"))
    os.makedirs(os.path.join(folder, "data"))


def start_proxy(name, program, folder, env):
    server = Server(name, [os.path.abspath(program)], folder, env,
                    os.path.join(folder, "console.txt"), signal.SIGINT)
    port = int(env["QUILLGATE_PORT"])

    def serving():
        server.check_running()
        status = answers("http://127.0.0.1:%d/favicon.ico" % port)
        return status is not None and status != 503

    wait_until(serving, name + " to serve on port %d" % port)
    return server
