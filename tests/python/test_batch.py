"""python3 -m quintrel.batch against quintrel-read on the same files: on a local cluster,
and on a scheduler and workers started here, one of which dies mid-batch."""

import contextlib
import json
import os
import signal
import subprocess
import sys
import time
from pathlib import Path

import pytest

import quintrel
from conftest import READ_PROGRAM, SAMPLES, python_environment, run_quintrel_read, run_tool, without_elapsed_times

BATCH = [sys.executable, "-m", "quintrel.batch"]
# The command as installed, beside the package in the build tree, run by its own first line.
SCRIPT = [str(Path(quintrel.__file__).parents[1] / "quintrel-batch")]


def run_batch(*words, command=BATCH, input=None, cwd=None, **environment):
    return subprocess.run([*command, *map(str, words)], capture_output=True, input=input, cwd=cwd, timeout=600,
                          env=python_environment(**environment))


def assert_same_run(batch, reference):
    assert without_elapsed_times(batch.stdout) == without_elapsed_times(reference.stdout)
    assert batch.stderr == reference.stderr
    assert batch.returncode == reference.returncode


@pytest.fixture(scope="module")
def folder(tmp_path_factory, pictures):
    """Pictures of every kind, a damaged one, one in a sub-folder and a file that is no picture."""
    root = tmp_path_factory.mktemp("batch")
    for name, path in pictures.items():
        (root / name).write_bytes(path.read_bytes())
    (root / "sub").mkdir()
    (root / "sub" / "code39.bmp").write_bytes((SAMPLES / "code39.bmp").read_bytes())
    (root / "damaged.bmp").write_bytes((SAMPLES / "i2of5.bmp").read_bytes()[:200])
    (root / "notes.txt").write_text("not a picture")
    return root


@pytest.mark.parametrize("mode", [
    ["--json"], ["--format", "plain"], ["--fast"], ["--fast", "--json", "--type", "i2of5,pzn", "--rotate", "0,90"],
    ["--window", "--json", "--type", "code39"], ["--window", "--strict", "--type", "pharma"],
], ids=["default json", "default plain", "fast text", "fast json", "window json", "window text"])
def test_a_folder_reads_as_quintrel_read_reads_it(folder, mode):
    # The sanitized build on a loaded machine can take minutes over a large page: no file
    # may reach its time limit in one run and not in the other.
    words = [*mode, "--timeout", "600", folder]
    assert_same_run(run_batch("-j", "2", *words, command=SCRIPT), run_quintrel_read(*words))


def test_a_taken_dashboard_port_leaves_standard_error_to_the_files(folder):
    import socket

    with socket.socket() as holder:
        holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            holder.bind(("", 8787))
            holder.listen()
        except OSError:
            pass  # taken already
        words = ["--type", "code39", folder / "code39.png", folder / "damaged.bmp"]
        assert_same_run(run_batch("-j", "1", *words), run_quintrel_read(*words))


def test_sent_bytes_lists_and_standard_input_read_as_quintrel_read_reads_them(folder, tmp_path):
    listed = tmp_path / "list"
    listed.write_bytes(b"damaged.bmp\nmissing.png\n-\nsub\n" + bytes(folder / "pages.tif"))
    words = ["--window", "--type", "code39", "--files-from", listed, "i2of5.png"]
    picture = (SAMPLES / "code39.bmp").read_bytes()
    assert_same_run(run_batch("-j", "1", "--send-bytes", *words, input=picture, cwd=folder),
                    run_quintrel_read(*words, input=picture, cwd=folder))


def test_an_output_that_cannot_be_written_ends_the_batch_as_it_ends_quintrel_read(folder):
    with open("/dev/full", "wb") as full:
        batch = subprocess.run([*BATCH, "-j", "1", "--json", folder], stdout=full, stderr=subprocess.PIPE,
                               env=python_environment(), timeout=600)
        reference = subprocess.run([READ_PROGRAM, "--json", folder], stdout=full, stderr=subprocess.PIPE)
    assert batch.returncode == reference.returncode == 3
    assert batch.stderr == reference.stderr.replace(b"quintrel-read:", b"quintrel-batch:")


@pytest.mark.parametrize("caller_sigpipe", ["ignored", "default"])
def test_a_closed_pipe_ends_the_batch_as_it_ends_quintrel_read(folder, caller_sigpipe):
    """With SIGPIPE ignored by the caller, one line and status 3; at its default, the signal, quietly."""
    def into_closed_pipe(command, **options):
        reading, writing = os.pipe()
        os.close(reading)
        try:
            return subprocess.run([*command, "--json", folder / "code39.png"], stdout=writing, stderr=subprocess.PIPE,
                                  restore_signals=caller_sigpipe == "default", timeout=600, **options)
        finally:
            os.close(writing)

    batch = into_closed_pipe([*SCRIPT, "-j", "1"], env=python_environment())
    reference = into_closed_pipe([READ_PROGRAM])
    assert reference.returncode == (3 if caller_sigpipe == "ignored" else -signal.SIGPIPE)
    assert batch.returncode == reference.returncode
    assert batch.stderr == reference.stderr.replace(b"quintrel-read:", b"quintrel-batch:")


@pytest.mark.parametrize("words, message", [
    (["--type", "qrcode", "x.bmp"], b"quintrel-batch: --type takes"),
    (["--scheduler"], b"quintrel-batch: --scheduler needs an address"),
    (["--json"], b"quintrel-batch: no picture or directory given"),
    (["--files-from", "/missing/list"], b"quintrel-batch: cannot read the list /missing/list"),
    (["--connect-timeout", "0", "x.bmp"], b"quintrel-batch: --connect-timeout takes a whole number from 1 to 86400, not '0'"),
    (["x.bmp", "--connect-timeout"], b"quintrel-batch: --connect-timeout needs a value"),
])
def test_a_refused_command_line_starts_no_cluster(words, message):
    done = run_batch(*words)
    assert (done.returncode, done.stdout) == (2, b"")
    assert done.stderr.startswith(message)


def test_an_unreachable_scheduler_is_named_while_waited_for_and_ends_the_command_before_any_read():
    # Nothing listens on the discard port.
    done = run_batch("--scheduler", "tcp://127.0.0.1:9", "--connect-timeout", "5", "--json", "-", input=b"never read")
    assert (done.returncode, done.stdout) == (2, b"")
    waiting, failure = done.stderr.splitlines()
    assert waiting == b"quintrel-batch: waiting for the scheduler at tcp://127.0.0.1:9 (up to 5 s: --connect-timeout)"
    assert failure.startswith(b"quintrel-batch: cannot reach the scheduler at tcp://127.0.0.1:9: ")


def test_a_scheduler_address_that_is_no_address_is_refused_in_one_line_at_once():
    done = run_batch("--scheduler", "notaurl", "--json", "-", input=b"never read")
    assert (done.returncode, done.stdout) == (2, b"")
    assert done.stderr == b"quintrel-batch: cannot reach the scheduler at notaurl: missing port number in address 'notaurl'\n"


def start_workers(directory, count, environment):
    """count worker processes of one thread under one nanny process, for the scheduler
    whose address file is in directory."""
    return subprocess.Popen(
        [sys.executable, "-m", "distributed.cli.dask_worker", "--scheduler-file", directory / "scheduler.json",
         "--nworkers", str(count), "--nthreads", "1", "--host", "127.0.0.1", "--no-dashboard",
         "--local-directory", directory],
        env=environment, stderr=subprocess.DEVNULL, cwd=directory)


@contextlib.contextmanager
def scheduler_and_workers(directory, workers, others=(), **environment):
    """A scheduler and worker processes on 127.0.0.1, each restarted by its nanny when it
    dies, and one more worker for each environment of others; yields a client of it and
    the processes, the scheduler's first."""
    import distributed

    address_file = directory / "scheduler.json"
    environment = python_environment(**environment)
    started = [subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1",
                                 "--port", "0", "--no-dashboard", "--scheduler-file", address_file],
                                env=environment, stderr=subprocess.DEVNULL, cwd=directory)]
    try:
        if workers:
            started.append(start_workers(directory, workers, environment))
        started.extend(start_workers(directory, 1, other) for other in others)
        for _ in range(600):
            if address_file.exists():
                break
            time.sleep(0.1)
        with distributed.Client(scheduler_file=str(address_file), set_as_default=False, timeout=60) as client:
            client.wait_for_workers(workers + len(others), timeout=120)
            yield client, started
    finally:
        for process in reversed(started):
            process.terminate()
            process.wait(timeout=60)


@pytest.fixture(scope="module")
def cluster(tmp_path_factory):
    """Two workers; the scheduler gives a task up after its worker died twice."""
    with scheduler_and_workers(tmp_path_factory.mktemp("cluster"), 2,
                               DASK_DISTRIBUTED__SCHEDULER__ALLOWED_FAILURES="1") as (client, _):
        yield client


def test_a_task_that_found_no_worker_able_to_read_runs_once_one_is(cluster):
    """A worker gets the resource the batch's tasks ask for just after it joins, or joins
    again after a missed heartbeat; the scheduler looks at waiting tasks only as workers
    join, so without a nudge such a task would wait for ever and the batch with it."""
    from quintrel import workers

    resource = "quintrel-test-late-readers"
    waiting = cluster.submit(os.getpid, resources={resource: 1}, pure=False)
    time.sleep(1)

    async def give(dask_worker):
        await dask_worker.set_resources(**{resource: 1})

    cluster.run(give)
    cluster.run_on_scheduler(workers.schedule_tasks_now_readable)
    assert waiting.result(timeout=60) > 0


@pytest.fixture(scope="module")
def many_files(tmp_path_factory, pictures):
    """Two dozen files, so that each worker reads several tasks of several files; pages
    large enough that a task lasts while a worker is killed."""
    root, large = tmp_path_factory.mktemp("many"), tmp_path_factory.mktemp("large")
    pages = {"pages.tif": pictures["pages.tif"]}
    for name in ["code39.png", "i2of5.png", "grey.png", "rgb.png", "turned.png"]:
        pages[name] = large / name
        run_tool("convert", pictures[name], "-background", "white", "-gravity", "center", "-extent", "1600x2200",
                 pages[name])
    for copy in range(4):
        for name, page in pages.items():
            os.link(page, root / f"{copy}-{name}")
    return root


def busy_worker(client):
    """The address of a worker reading a task, once one is."""
    deadline = time.monotonic() + 300
    while time.monotonic() < deadline:
        busy = [address for address, keys in client.processing().items() if keys]
        if busy:
            return busy[0]
        time.sleep(0.01)
    pytest.fail("no worker was seen reading")


def kill_a_busy_worker(client):
    """Kills a worker process while it reads a task; its nanny starts another."""
    busy = busy_worker(client)
    os.kill(client.run(os.getpid, workers=[busy])[busy], signal.SIGKILL)


def test_a_worker_killed_mid_batch_loses_no_file_and_repeats_none(cluster, many_files):
    words = ["--json", "--type", "all", "--rotate", "all", many_files]
    batch = subprocess.Popen([*BATCH, "--scheduler", cluster.scheduler.address, *map(str, words)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=python_environment())
    kill_a_busy_worker(cluster)
    stdout, stderr = batch.communicate(timeout=600)
    reference = run_quintrel_read(*words)
    assert len(stdout.splitlines()) == len(reference.stdout.splitlines()) == 28
    assert_same_run(subprocess.CompletedProcess(batch.args, batch.returncode, stdout, stderr), reference)


def test_a_file_that_kills_every_worker_is_reported_alone_with_an_error(cluster, many_files):
    """Its task, standard input among its files, is split until the file is alone; the
    others are read, standard input from the bytes read at first."""
    from worker_poison import KillOnFile

    poison = bytes(many_files / "0-i2of5.png")
    cluster.register_worker_plugin(KillOnFile(poison), name="kill-on-file")
    # Workers keep the functions of tasks they ran: new ones find the plugin's.
    cluster.restart()
    words = ["--json", "--type", "all", "-", many_files]
    picture = (SAMPLES / "code39.bmp").read_bytes()
    batch = run_batch("--scheduler", cluster.scheduler.address, *words, input=picture)
    reference = run_quintrel_read(*words, input=picture)
    lines, expected = batch.stdout.splitlines(), reference.stdout.splitlines()
    assert len(lines) == len(expected), batch.stderr
    for line, wanted in zip(lines, expected):
        page = json.loads(line)
        if page["file"] == os.fsdecode(poison):
            assert page["codes"] == [] and page["width"] is None
            assert page["error"].startswith("the worker process reading it died each time it was tried")
        else:
            assert without_elapsed_times(line) == without_elapsed_times(wanted)
    assert batch.stderr.startswith(poison + b": the worker process reading it died")
    assert batch.returncode == 1


def test_a_scheduler_that_dies_mid_batch_ends_it_in_one_line_with_the_lost_cluster_status(tmp_path, many_files):
    with scheduler_and_workers(tmp_path, 1) as (client, (scheduler, _)):
        batch = subprocess.Popen([*BATCH, "--scheduler", client.scheduler.address, "--connect-timeout", "2", "--json",
                                  many_files],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=python_environment())
        busy_worker(client)
        scheduler.kill()
        _, stderr = batch.communicate(timeout=600)
    assert batch.returncode == 5
    assert stderr.startswith(b"quintrel-batch: the cluster was lost during the batch")
    assert len(stderr.splitlines()) == 1, stderr


def test_sent_bytes_of_a_large_file_leave_standard_error_to_the_files(tmp_path, pictures):
    """Dask warns of large objects in its tasks; the file's bytes are meant to be there."""
    large = tmp_path / "large.bmp"
    run_tool("convert", pictures["code39.png"], "-background", "white", "-gravity", "center", "-extent", "1600x2200",
             "-type", "Grayscale", f"BMP3:{large}")
    assert large.stat().st_size > 1 << 20
    words = ["--json", large]
    assert_same_run(run_batch("-j", "1", "--send-bytes", *words), run_quintrel_read(*words))


def test_sent_bytes_hold_a_file_to_quintrel_reads_size_limit_without_reading_it(tmp_path):
    """A sparse file past the limit: refused by its size, named with the limit, never read into memory."""
    huge = tmp_path / "huge.bmp"
    with open(huge, "wb") as file:
        file.write(b"BM")
        file.truncate(quintrel._quintrel._largest_whole_file() + (1 << 20))
    words = ["--json", huge]
    batch, reference = run_batch("-j", "1", "--send-bytes", *words), run_quintrel_read(*words)
    assert b"MiB are read whole" in reference.stderr
    assert_same_run(batch, reference)


def peak_megabytes(pid):
    """The most memory the living process has held, VmHWM."""
    status = Path(f"/proc/{pid}/status").read_text()
    return int(next(line.split()[1] for line in status.splitlines() if line.startswith("VmHWM:"))) >> 10


def test_sent_bytes_go_to_the_worker_without_copies_and_never_through_the_scheduler(tmp_path):
    """A large file sent: the client holds it once, the scheduler not at all, the worker
    once, where it used to be held about ten times over. The file holds no picture, so that
    only its bytes take memory; sparse, so that it costs no disk."""
    size_mb = 400
    sent = tmp_path / "sent.bmp"
    with open(sent, "wb") as file:
        file.write(b"BM")
        file.truncate(size_mb << 20)
    with scheduler_and_workers(tmp_path, 1) as (client, (scheduler, _)):
        (worker,) = client.run(os.getpid).values()
        with open(tmp_path / "out", "wb") as output:
            batch = subprocess.Popen([*BATCH, "--scheduler", client.scheduler.address, "--send-bytes", "--json", sent],
                                     stdout=output, stderr=subprocess.DEVNULL, env=python_environment())
            _, status, usage = os.wait4(batch.pid, 0)
        peaks = {"client": usage.ru_maxrss >> 10, "scheduler": peak_megabytes(scheduler.pid),
                 "worker": peak_megabytes(worker)}
    assert os.waitstatus_to_exitcode(status) == 1
    assert json.loads((tmp_path / "out").read_bytes())["error"]
    assert peaks["client"] < 2 * size_mb and peaks["worker"] < 2 * size_mb and peaks["scheduler"] < size_mb, peaks


def environments_of_workers_that_cannot_read(directory):
    """A worker without the package on its path, and one with another version of it."""
    other = directory / "other" / "quintrel"
    other.mkdir(parents=True)
    (other / "__init__.py").write_text("")
    (other / "_quintrel.py").write_text('__version__ = "0.0.1"\n')
    tests = str(Path(__file__).parent)
    return [dict(python_environment(), PYTHONPATH=tests),
            dict(python_environment(), PYTHONPATH=os.pathsep.join([str(other.parent), tests]))]


def test_workers_that_cannot_read_get_no_file_and_alone_end_the_batch_at_once_naming_them(tmp_path):
    files = tmp_path / "files"
    files.mkdir()
    for copy in range(4):
        for sample in ["code39.bmp", "i2of5.bmp", "pharmacode.bmp"]:
            os.link(SAMPLES / sample, files / f"{copy}-{sample}")
    words = ["--json", files]
    with scheduler_and_workers(tmp_path, 0, others=environments_of_workers_that_cannot_read(tmp_path)) as (client,
                                                                                                          started):
        lacking, other = sorted(client.scheduler_info()["workers"], key=lambda address: client.run(
            lambda: os.environ["PYTHONPATH"].count(os.pathsep), workers=[address])[address])
        alone = run_batch("--scheduler", client.scheduler.address, *words)
        # One worker that can read joins them: every task goes to it.
        started.append(start_workers(tmp_path, 1, python_environment()))
        client.wait_for_workers(3, timeout=120)
        beside = run_batch("--scheduler", client.scheduler.address, *words)
    assert alone.returncode == 5
    assert alone.stdout == b""
    assert alone.stderr.decode().splitlines() == [
        "quintrel-batch: no worker of the cluster can read: " + "; ".join(sorted([
            f"{lacking} cannot import quintrel (ModuleNotFoundError: No module named 'quintrel')",
            f"{other} has quintrel 0.0.1, not {quintrel.__version__}"])) +
        "; the files not written were not read"]
    assert_same_run(beside, run_quintrel_read(*words))
