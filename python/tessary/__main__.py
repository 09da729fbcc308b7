"""``python -m tessary``: the tessary program, run in this process.

The arguments, the output on standard output and standard error, and the
exit status are those of the ``tessary`` program; the check runs here through
the compiled module, not in a started program.
"""
import signal
import sys

from . import _core


def main() -> int:
    """Runs the program on ``sys.argv[1:]`` and returns its exit status."""
    # The signals end the run as they end the program: Python ignores a
    # broken pipe and turns an interrupt into an exception that would wait
    # for the check to finish.
    for name in ("SIGPIPE", "SIGINT"):
        if hasattr(signal, name):
            signal.signal(getattr(signal, name), signal.SIG_DFL)
    # The program writes to the process's own descriptors: what Python has
    # buffered goes out first.
    for stream in (sys.stdout, sys.stderr):
        if stream is not None:
            stream.flush()
    return _core.run_program(sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
