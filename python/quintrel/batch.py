"""quintrel-batch: quintrel-read's batches on a Dask cluster.

    python3 -m quintrel.batch [--scheduler tcp://HOST:8786] [--send-bytes] [OPTIONS] PATH...

The options, the output and the exit statuses are quintrel-read's; its command line,
directory walk, reading and output are the C++ ones, run on the workers.
"""

import errno
import logging
import os
import signal
import sys

from . import _quintrel

PROGRAM = "quintrel-batch"

# quintrel-read's statuses, and the batch's own: the cluster was lost.
USAGE_ERROR = 2
OUTPUT_FAILED = 3
CLUSTER_LOST = 5

CONNECT_TIMEOUT_RANGE = (1, 86400)
DEFAULT_CONNECT_TIMEOUT = 30
# A scheduler that has not answered by then is named, with how long it is waited for.
SAY_WAITING_AFTER_SECONDS = 3

BATCH_HELP = f"""Usage: {PROGRAM} [--scheduler ADDRESS] [--connect-timeout SECONDS] [--send-bytes] [OPTIONS] PATH...

Reads pictures as quintrel-read does, with its options, its output in input order and
its exit statuses, on a Dask cluster: by default a local cluster of one worker process
per core (-j N: N processes), started and stopped by the command.

Files go to the workers in tasks of many files. A worker that dies loses no file: its
task runs again on another worker. A task whose worker died as often as the scheduler
allows (twice on the local cluster) is split in two, and a file that still kills its
worker alone is reported with an error, like a file that cannot be read.

Exit status: quintrel-read's; 2 also when the cluster cannot be started or its scheduler
cannot be reached (no file was read), and 5 when the cluster is lost during the batch or
none of its workers can read (the files not yet written were not read).

Cluster:
  --scheduler ADDRESS
      runs on the cluster of the Dask scheduler at ADDRESS (tcp://HOST:8786) instead.
      Its workers import the quintrel package and open the pictures by the paths
      given, made absolute (a shared filesystem), unless --send-bytes is given. A
      worker without this version of the package gets no task.
  --connect-timeout SECONDS
      how long the scheduler is waited for, a whole number from {CONNECT_TIMEOUT_RANGE[0]} to
      {CONNECT_TIMEOUT_RANGE[1]}; default: {DEFAULT_CONNECT_TIMEOUT}. A line on standard error says what is
      waited for once it takes {SAY_WAITING_AFTER_SECONDS} seconds.
  --send-bytes
      sends each file's bytes with its task, for workers that do not share the
      filesystem. Standard input (-) is always sent.

The options of quintrel-read follow; -j N sets the worker processes of the local cluster.

"""


def main(argv=None, caller_ignores_sigpipe=False):
    """Runs the command with these words after its name (sys.argv's by default); returns the exit status.

    Python ignores SIGPIPE before any of its code runs: the quintrel-batch program reads
    how its caller left it and says whether it was ignored. Written into a closed pipe,
    the command ends as quintrel-read does: by the signal, or with a line and exit
    status 3 when the caller ignores the signal."""
    stdout_closed = _reopen_closed_standard_streams()
    words = [os.fsencode(word) for word in (sys.argv[1:] if argv is None else argv)]
    try:
        scheduler, connect_timeout, send_bytes, words = _take_batch_options(words)
    except ValueError as refusal:
        return _refuse(str(refusal))
    plan = _quintrel._batch_plan(words)
    if plan.action == "help":
        return _write_text(BATCH_HELP + _quintrel._help_text(), stdout_closed, caller_ignores_sigpipe)
    if plan.action == "version":
        return _write_text(f"{PROGRAM} {_quintrel.__version__}\n", stdout_closed, caller_ignores_sigpipe)
    if plan.action == "refuse":
        return _refuse(os.fsdecode(plan.message))
    if plan.action == "fail":
        _say(os.fsdecode(plan.message))
        return USAGE_ERROR
    # Dask is imported only for a batch to read: it takes seconds to load.
    from .cluster import ClusterUnavailable, batch_client
    from .schedule import ClusterLost, NoWorkerCanRead, read_batch

    # Standard error carries quintrel-read's lines only: what Dask notes along the way
    # (a worker lost, a task run again, its event loop's tasks cancelled as the scheduler
    # goes) is taken care of, and no logger falls back on standard error.
    for handler in logging.getLogger("distributed").handlers:
        handler.setLevel(logging.CRITICAL)
    logging.getLogger().addHandler(logging.NullHandler())
    try:
        with batch_client(scheduler, plan.jobs, connect_timeout, (SAY_WAITING_AFTER_SECONDS, _say)) as client:
            report = _quintrel._OrderedReport(PROGRAM, plan.quiet, len(plan.inputs), was_closed=stdout_closed)
            try:
                read_batch(client, plan, report, send_bytes)
            except NoWorkerCanRead as unable:
                report.finish()
                _say(f"{unable}; the files not written were not read")
                return CLUSTER_LOST
            except ClusterLost as lost:
                report.finish()
                _say(f"the cluster was lost during the batch ({lost}); the files not written were not read")
                return CLUSTER_LOST
            if caller_ignores_sigpipe or not report.broken_pipe:
                return report.finish()
    except ClusterUnavailable as unavailable:
        _say(str(unavailable))
        return USAGE_ERROR
    except KeyboardInterrupt:
        return 128 + signal.SIGINT
    # Only once the cluster is stopped, so that no worker is left behind.
    return _end_by_sigpipe()


def _take_batch_options(words):
    """The batch's own options, wherever they stand before '--', and the other words."""
    scheduler, connect_timeout, send_bytes, rest = None, DEFAULT_CONNECT_TIMEOUT, False, []
    position = 0
    while position < len(words):
        word = words[position]
        position += 1
        name, equals, value = word.partition(b"=")
        if word == b"--":
            rest.extend(words[position - 1:])
            break
        if word == b"--send-bytes":
            send_bytes = True
        elif name in (b"--scheduler", b"--connect-timeout"):
            if not equals:
                if position == len(words):
                    value = None
                else:
                    value = words[position]
                    position += 1
            if name == b"--scheduler":
                scheduler = _scheduler_address(value)
            else:
                connect_timeout = _connect_timeout(value)
        else:
            rest.append(word)
    return scheduler, connect_timeout, send_bytes, rest


def _scheduler_address(value):
    if not value:
        raise ValueError("--scheduler needs an address: tcp://HOST:8786")
    return os.fsdecode(value)


def _connect_timeout(value):
    low, high = CONNECT_TIMEOUT_RANGE
    if value is None:
        raise ValueError(f"--connect-timeout needs a value: a whole number from {low} to {high}")
    text = os.fsdecode(value)
    if not (text.isascii() and text.isdigit() and low <= int(text) <= high):
        raise ValueError(f"--connect-timeout takes a whole number from {low} to {high}, not '{text}'")
    return int(text)


def _reopen_closed_standard_streams():
    """Puts /dev/null on each closed standard descriptor, so that no socket of the
    cluster takes it and receives the output; returns whether standard output was closed."""
    stdout_closed = False
    for descriptor in (0, 1, 2):
        try:
            os.fstat(descriptor)
        except OSError:
            stdout_closed |= descriptor == 1
            opened = os.open(os.devnull, os.O_RDONLY if descriptor == 0 else os.O_WRONLY)
            if opened != descriptor:
                os.dup2(opened, descriptor)
                os.close(opened)
    return stdout_closed


def _say(message):
    sys.stderr.write(f"{PROGRAM}: {message}\n")
    sys.stderr.flush()


def _refuse(message):
    _say(f"{message}\nTry '{PROGRAM} --help' for more information.")
    return USAGE_ERROR


def _end_by_sigpipe():
    """Ends the command quietly by SIGPIPE, as a closed pipe ends quintrel-read."""
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    os.kill(os.getpid(), signal.SIGPIPE)
    return OUTPUT_FAILED  # not reached


def _write_text(text, stdout_closed, caller_ignores_sigpipe):
    data = text.encode()
    try:
        if stdout_closed:
            raise OSError(errno.EBADF, os.strerror(errno.EBADF))
        while data:
            data = data[os.write(1, data):]
    except OSError as failure:
        if failure.errno == errno.EPIPE and not caller_ignores_sigpipe:
            return _end_by_sigpipe()
        _say(f"cannot write the output: {failure.strerror}")
        return OUTPUT_FAILED
    return 0


if __name__ == "__main__":
    sys.exit(main())
