"""The files of a batch read in tasks of many files on a Dask cluster, their outputs
written in input order as the tasks end."""

import collections
import math
import os
import stat
import uuid
from concurrent.futures import CancelledError
from typing import NamedTuple, Optional

import cloudpickle
import distributed
from distributed.scheduler import KilledWorker

from . import _quintrel, workers

# A task carries enough files that the scheduler is never the bottleneck, and few enough
# that the last ones keep every worker busy: its share of what is left is a quarter of a
# worker thread's, at most this many files.
LARGEST_TASK_FILES = 128
TASKS_PER_THREAD = 4
TASKS_IN_FLIGHT_PER_THREAD = 2
# With --send-bytes, a task also stops taking files once it carries this many bytes.
LARGEST_TASK_BYTES = 64 << 20
# While no task ends, the workers that joined are checked this often.
WORKER_CHECK_SECONDS = 1

WORKER_DIED = (b"the worker process reading it died each time it was tried "
               b"(a crash, or more memory than a worker may take)")


class ClusterLost(Exception):
    """The cluster went away during the batch: the files not written were not read."""


class NoWorkerCanRead(ClusterLost):
    """Every worker of the cluster lacks this quintrel: the files not written were not read."""


class FileTask(NamedTuple):
    """One file as a task carries it to a worker; its bytes, when they are sent, go beside."""
    name: bytes  # as given, as the report names it
    path: bytes  # where the worker opens it, unless its bytes are sent
    error: Optional[bytes]  # the file is reported failed with this message, unread
    annotation_stem: bytes  # where its annotated pictures go; empty for none


class FileOutcome(NamedTuple):
    """What one file puts on the two output streams, as quintrel-read writes them."""
    output: bytes
    error_lines: bytes
    codes: int


def read_file(reading, task, data=None):
    """One file's outcome, on a worker or here; data: its bytes, read where they lie."""
    output, error_lines, codes = reading.read(task.name, task.path, error=task.error,
                                              annotation_stem=task.annotation_stem, data=data)
    return FileOutcome(output, error_lines, codes)


def read_files(reading, tasks, sent_bytes):
    """On a worker: the outcome of each FileTask, with its bytes when they were sent."""
    return [read_file(reading, task, data) for task, data in zip(tasks, sent_bytes)]


def read_batch(client, plan, report, send_bytes=False):
    """Reads every file of the plan on the client's cluster and writes their outputs
    through the report in input order. Returns early when the output cannot be
    written; raises ClusterLost when the cluster goes away."""
    _Batch(client, plan, report, send_bytes).run()


def _standard_input():
    """All of standard input, or None when it cannot be read."""
    chunks = []
    try:
        while chunk := os.read(0, 1 << 16):
            chunks.append(chunk)
    except OSError:
        return None
    return b"".join(chunks)


def _file_bytes(path):
    """The whole file, read straight into one buffer of its size, or None when it cannot be
    read here as a regular file or is larger than a file read whole: it is then reported
    from here, refused by its size unread."""
    try:
        descriptor = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError:
        return None
    try:
        status = os.fstat(descriptor)
        if not stat.S_ISREG(status.st_mode) or status.st_size > _quintrel._largest_whole_file():
            return None
        data = bytearray(status.st_size)
        with open(descriptor, "rb", buffering=0, closefd=False) as file:
            size = 0
            while size < len(data) and (got := file.readinto(memoryview(data)[size:])):
                size += got
        # A file that shrank since it was measured ends where it now ends.
        del data[size:]
        return data
    except OSError:
        return None
    finally:
        os.close(descriptor)


class _Batch:
    def __init__(self, client, plan, report, send_bytes):
        self.client = client
        self.inputs = plan.inputs
        self.reading = plan.reading
        self.report = report
        self.send_bytes = send_bytes
        # Sent bytes go from here to the workers, not through the scheduler, unless the
        # workers cannot be reached from here.
        self.direct = True
        # Workers may start elsewhere: every path is made absolute here.
        self.directory = os.getcwdb()
        self.next_to_plan = 0
        # Files to send before any others: the halves of tasks given up after their
        # worker died, and the rest of a task that reached its bytes.
        self.first = collections.deque()
        # Files given up in a task of one, which may have died beside the file that
        # killed the worker: each runs again alone on the cluster, once all else is done.
        self.suspects = collections.deque()
        self.running = {}
        self.running_alone = False
        self.ended = distributed.as_completed(loop=client.loop)
        self.outcomes = {}
        self.next_to_write = 0
        self.batch_id = uuid.uuid4().hex[:8]
        # Standard input, read once when its first task is made and kept until its outcome
        # is in: a task made again after its worker died sends the same bytes.
        self.standard_input = None
        self.readers = _Readers(client)

    def run(self):
        self.readers.admit()
        while True:
            self.submit()
            if not self.write_ready():
                self.client.cancel(list(self.running))
                return
            future = self.next_ended()
            if future is None:
                return
            self.settle(future, *self.running.pop(future))

    def next_ended(self):
        """The next task to end, or None when none runs; checks the workers that join
        while it waits."""
        # The condition as_completed notifies once a task's end is queued, held while the
        # queue is looked at so that no notice is missed; let go while the workers are
        # checked, which needs the client's loop, the notifier.
        ended = self.ended.thread_condition
        while True:
            with ended:
                if self.ended.has_ready() or self.ended.is_empty():
                    break
                notified = ended.wait(timeout=WORKER_CHECK_SECONDS)
            if not notified:
                self.readers.check()
        return next(self.ended, None)

    def threads(self):
        try:
            return sum(self.client.nthreads().values())
        except OSError as failure:
            raise ClusterLost(str(failure)) from None

    def submit(self):
        """Two tasks a worker thread: while one is read, the next waits on the worker."""
        if self.running_alone:
            return
        threads = self.threads()
        while len(self.running) < TASKS_IN_FLIGHT_PER_THREAD * max(threads, 1) and \
                (self.first or self.next_to_plan < len(self.inputs)):
            self.submit_task(self.take_files(threads))
        if not self.running and self.suspects:
            self.submit_task([self.suspects.popleft()], alone=True)

    def take_files(self, threads):
        if self.first:
            return self.first.popleft()
        left = len(self.inputs) - self.next_to_plan
        count = min(LARGEST_TASK_FILES, math.ceil(left / (max(threads, 1) * TASKS_PER_THREAD)))
        first = self.next_to_plan
        self.next_to_plan += count
        return list(range(first, first + count))

    def submit_task(self, indices, alone=False):
        """Sends the files that need a worker; the others end here: a file the walk
        could not take, and with bytes to send, one that cannot be read here."""
        tasks, sent, data, carried = [], [], [], 0
        for position, index in enumerate(indices):
            if carried >= LARGEST_TASK_BYTES:
                self.first.appendleft(indices[position:])
                break
            task, held = self.task(index)
            if task is None:
                self.end_here(index)
                continue
            tasks.append(task)
            sent.append(index)
            data.append(held)
            carried += len(held or b"")
        if not tasks:
            return
        sent_bytes = self.scatter(data)
        future = self.client.submit(read_files, self.reading, tasks, sent_bytes, pure=False, priority=-sent[0],
                                    key=f"quintrel-read-{self.batch_id}-{sent[0]}-{len(sent)}-{uuid.uuid4().hex[:8]}",
                                    resources={self.readers.resource: 1})
        self.running[future] = sent, alone, any(bytes_ is not None for bytes_ in sent_bytes)
        self.running_alone = alone
        self.ended.add(future)

    def scatter(self, data):
        """The bytes to send, each as a future of the worker that holds it, None for a file
        sent without them. The buffers go as they are: no copy is pickled into the task, and
        the workers read them where they arrive."""
        held = [memoryview(bytes_) for bytes_ in data if bytes_ is not None]
        if not held:
            return data
        try:
            # On any worker: one named here may be gone by the time the bytes arrive.
            futures = iter(self.client.scatter(held, direct=self.direct, hash=False))
        except OSError as failure:
            if not self.direct:
                raise ClusterLost(str(failure)) from None
            self.direct = False
            return self.scatter(data)
        return [None if bytes_ is None else next(futures) for bytes_ in data]

    def where(self, index):
        """The planned file as a task without its bytes: paths made absolute."""
        planned = self.inputs[index]
        name, stem = planned.name, planned.annotation_stem
        return FileTask(name=name, path=name if name == b"-" else os.path.join(self.directory, name),
                        error=planned.error, annotation_stem=os.path.join(self.directory, stem) if stem else b"")

    def task(self, index):
        """What a task carries for one file and the bytes sent beside (None when it is
        opened where it lies), or (None, None) when the file ends here."""
        task = self.where(index)
        if task.error is not None:
            return None, None
        if task.name == b"-":
            if self.standard_input is None:
                self.standard_input = _standard_input()
            data = self.standard_input
        elif self.send_bytes:
            data = _file_bytes(task.path)
        else:
            return task, None
        return (None, None) if data is None else (task, data)

    def end_here(self, index, failure=None):
        """Reports a file from here: as read here, or given up with the failure."""
        task = self.where(index)
        self.store(index, read_file(self.reading, task._replace(error=failure or task.error)))

    def settle(self, future, sent, alone, carried_bytes):
        self.running_alone = False
        if future.status == "finished":
            try:
                outcomes = future.result()
            except KilledWorker as failure:
                # Its worker died before the result was taken, and the task, run again,
                # killed its next workers too.
                self.settle_failure(failure, sent, alone)
                return
            except CancelledError:
                # Its worker died before the result was taken, and with it the bytes
                # the task was sent, so the scheduler could not run it again.
                self.settle_cancelled(sent, alone, carried_bytes)
                return
            for index, outcome in zip(sent, outcomes):
                self.store(index, outcome)
        elif future.status == "error":
            self.settle_failure(future.exception(), sent, alone)
        elif future.status == "cancelled":
            self.settle_cancelled(sent, alone, carried_bytes)
        else:
            # Read, but its worker died before the result was taken ("lost"), and the
            # scheduler may be reading it again: its files are sent once more.
            self.first.appendleft(sent)

    def settle_failure(self, failure, sent, alone):
        if isinstance(failure, KilledWorker):
            self.settle_death(sent, alone)
            return
        message = os.fsencode(f"the worker could not read it: {type(failure).__name__}: {failure}")
        for index in sent:
            self.end_here(index, message)

    def settle_cancelled(self, sent, alone, carried_bytes):
        if carried_bytes and self.client.status == "running":
            # The bytes it was sent went with the worker that held them: the scheduler
            # forgets a task whose input is lost. That worker died, as it may have by them.
            self.settle_death(sent, alone)
        else:
            raise ClusterLost(f"a task of {len(sent)} files was cancelled")

    def settle_death(self, sent, alone):
        """The task's workers died: its files are tried again in halves, then alone."""
        if len(sent) > 1:
            half = len(sent) // 2
            self.first.extendleft([sent[half:], sent[:half]])
        elif alone:
            self.end_here(sent[0], WORKER_DIED)
        else:
            self.suspects.append(sent[0])

    def store(self, index, outcome):
        if self.inputs[index].name == b"-":
            self.standard_input = None
        self.outcomes[index] = outcome
        self.report.finished(outcome.codes)

    def write_ready(self):
        """Writes the outcomes that are next in input order; False once the output fails."""
        while self.next_to_write in self.outcomes:
            outcome = self.outcomes.pop(self.next_to_write)
            if not self.report.deliver(outcome.output, outcome.error_lines):
                return False
            self.next_to_write += 1
        return True


class _Readers:
    """The workers that can read: those that import quintrel at this version. Only they
    get the resource the tasks ask for, each as it joins; the others get no task, and
    when no worker is left but those, the batch cannot go on."""

    def __init__(self, client):
        self.client = client
        self.version = _quintrel.__version__
        self.resource = f"quintrel-{self.version}"
        self.lacking = {}  # address: what the worker lacks
        self.checked = set()

    def admit(self):
        """Has every worker, now and to come, checked as it joins; raises NoWorkerCanRead
        when none of those here can read."""
        # The check runs on workers that may not have the package it comes from.
        cloudpickle.register_pickle_by_value(workers)
        try:
            self.client.register_worker_plugin(workers.Readers(self.resource, self.version),
                                               name=f"quintrel-readers-{self.version}")
        except OSError as failure:
            raise ClusterLost(str(failure)) from None
        self.check()

    def check(self):
        """Notes what each worker that joined since lacks; raises NoWorkerCanRead when
        there are workers and none of them can read."""
        try:
            present = set(self.client.scheduler_info()["workers"])
            joined = sorted(present - self.checked)
            answers = self.client.run(workers.quintrel_on_worker, workers=joined, on_error="return") if joined else {}
            self.client.run_on_scheduler(workers.schedule_tasks_now_readable)
        except OSError as failure:
            raise ClusterLost(str(failure)) from None
        for address, answer in answers.items():
            # A worker that could not answer is asked again later.
            if isinstance(answer, Exception):
                continue
            self.checked.add(address)
            version, failure = answer
            if failure is not None:
                self.lacking[address] = f"cannot import quintrel ({failure})"
            elif version != self.version:
                self.lacking[address] = f"has quintrel {version}, not {self.version}"
        if present and present <= self.lacking.keys():
            raise NoWorkerCanRead("no worker of the cluster can read: " +
                                  "; ".join(f"{address} {self.lacking[address]}" for address in sorted(present)))
