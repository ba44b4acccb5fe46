"""A program on a pseudo-terminal, played by a test: the test writes what a
terminal would send and reads all the while (a terminal left full would
stop the program)."""
import os
import pty
import select
import time


class PtyProgram:
    def __init__(self, argv, env, cwd=None):
        """Starts argv[0] with argv and env (in cwd) on a new pseudo-terminal."""
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                if cwd:
                    os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.output = b""

    def read_for(self, seconds, until=None):
        """Reads the program's output for seconds, or until it holds until."""
        end = time.time() + seconds
        while time.time() < end and (until is None or until not in self.output):
            ready, _, _ = select.select([self.fd], [], [], 0.02)
            if ready:
                try:
                    self.output += os.read(self.fd, 65536)
                except OSError:
                    return

    def write(self, data):
        os.write(self.fd, data)
