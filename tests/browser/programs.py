"""The stand-in game and the program under test, each a child process in the scratch folder.

Each Program owns its process and the thread that collects its console; stop() ends the process,
joins the thread and gives the exit status. The folder is laid out as `make run` lays it out, with
a stand-in for the player's browser first on the program's PATH that only prints the address the
program opens, which tells that the proxy serves.
"""

import os
import shutil
import signal
import socket
import subprocess
import threading
import time


class ProgramError(Exception):
    pass


class Program:
    def __init__(self, command, folder, environment, log_name):
        self.console = ""
        self.changed = threading.Condition()
        self.log = open(os.path.join(folder, log_name), "w")
        self.process = subprocess.Popen(command, cwd=folder, env=environment, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.reader = threading.Thread(target=self._collect)
        self.reader.start()

    def _collect(self):
        for line in self.process.stdout:
            text = line.decode("latin-1")
            self.log.write(text)
            self.log.flush()
            with self.changed:
                self.console += text
                self.changed.notify_all()
        with self.changed:
            self.changed.notify_all()

    def wait_for_console(self, text, limit=20.0):
        """Until the console holds the text; fails when the program ends or the limit passes first."""
        deadline = time.monotonic() + limit
        with self.changed:
            while text not in self.console:
                left = deadline - time.monotonic()
                if left <= 0 or self.process.poll() is not None:
                    raise ProgramError("waited in vain for %r on the console of %s:\n%s"
                                       % (text, self.process.args[0], self.console))
                self.changed.wait(min(left, 0.5))

    def stop(self, limit=20.0):
        """The exit status, after SIGTERM unless the program has already ended."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            status = self.process.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            status = None
        self.reader.join()
        self.process.stdout.close()
        self.log.close()
        return status


def free_port():
    """A loopback port that the system has just handed out and taken back."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def start_stand_in(stand_in, folder, limit=20.0):
    """The stand-in game, and the settings it writes that point the program at it."""
    settings_file = os.path.join(folder, "stand-in.env")
    game = Program([stand_in, settings_file], folder, dict(os.environ), "stand-in.log")
    try:
        game.wait_for_console("The stand-in game is at ", limit)
        settings = {}
        with open(settings_file) as lines:
            for line in lines:  # export NAME='value'
                name, _, value = line.strip().removeprefix("export ").partition("=")
                settings[name] = value.strip("'")
        return game, settings
    except BaseException:
        game.stop()
        raise


def lay_out_folder(folder, examples):
    """The working folder of `make run`, with the example scripts, and the browser stand-in."""
    os.makedirs(os.path.join(folder, "scripts"))
    os.makedirs(os.path.join(folder, "cache", "data"))
    for script in sorted(os.listdir(examples)):
        shutil.copy(os.path.join(examples, script), os.path.join(folder, "scripts", script))
    os.makedirs(os.path.join(folder, "bin"))
    opener = os.path.join(folder, "bin", "xdg-open")
    with open(opener, "w") as file:
        file.write('#!/bin/sh\necho "stand-in browser: $1"\n')
    os.chmod(opener, 0o755)


def start_proxy(program, folder, settings, port, limit=30.0):
    """The program in its folder, once it has opened its address in the player's browser."""
    environment = {k: v for k, v in os.environ.items() if not k.startswith("QUILLGATE_")}
    environment.update(settings)
    environment.update({"QUILLGATE_DIRECTORY": folder, "QUILLGATE_PORT": str(port),
                        "PATH": os.path.join(folder, "bin") + os.pathsep + os.environ.get("PATH", "")})
    proxy = Program([program], folder, environment, "quillgate.log")
    try:
        proxy.wait_for_console("stand-in browser: http://localhost:%d/" % port, limit)
        return proxy
    except BaseException:
        proxy.stop()
        raise
