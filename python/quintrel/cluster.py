"""The Dask cluster a batch runs on: a local one started for it, or one reached through
its scheduler."""

import contextlib
import logging
import os
import tempfile
import threading

import dask
import distributed


class ClusterUnavailable(Exception):
    """The cluster could not be started or reached; no file was read."""


@contextlib.contextmanager
def batch_client(scheduler=None, workers=0, connect_timeout=30, waiting_line=None):
    """A client of the cluster at the scheduler's address (tcp://HOST:8786), reached
    within connect_timeout seconds, or of a local cluster of `workers` processes (0: one
    per core) started here and stopped when the block ends. waiting_line, (SECONDS, SAY):
    SAY gets a line for the user once the scheduler has been waited for SECONDS."""
    if scheduler:
        with _remote_client(scheduler, connect_timeout, waiting_line) as client:
            yield client
        return
    with _local_cluster(workers or os.cpu_count() or 1) as cluster:
        with distributed.Client(cluster, set_as_default=False) as client:
            yield client


@contextlib.contextmanager
def _remote_client(scheduler, connect_timeout, waiting_line):
    # An address Dask cannot parse is refused before a client is made: a client that
    # failed to start waits a minute to close when it is collected.
    try:
        distributed.comm.get_address_host_port(scheduler)
    except ValueError as failure:
        raise ClusterUnavailable(f"cannot reach the scheduler at {scheduler}: {failure}") from None
    after, say = waiting_line or (connect_timeout, lambda line: None)
    waiting = threading.Timer(after, say,
                              [f"waiting for the scheduler at {scheduler} (up to {connect_timeout} s: --connect-timeout)"])
    waiting.daemon = True
    waiting.start()
    try:
        client = distributed.Client(scheduler, set_as_default=False, timeout=connect_timeout)
    except Exception as failure:
        raise ClusterUnavailable(f"cannot reach the scheduler at {scheduler}: {failure}") from None
    finally:
        waiting.cancel()
    with client:
        yield client


@contextlib.contextmanager
def _local_cluster(workers):
    # A process a core, as quintrel-read runs a thread a core; a task is given up by
    # the scheduler after its worker died twice, and then split (quintrel.schedule).
    # Dask has glibc give back every freed block above 64 KiB: a page's pixels, freed
    # after each page, would then be faulted in afresh for the next (60 % more time a
    # page). The workers keep glibc's own threshold, as quintrel-read does. The dashboard
    # takes any free port: Dask warns on standard error when its usual one is taken.
    environment = dask.config.get("distributed.nanny.pre-spawn-environ", {})
    settings = {"distributed.scheduler.allowed-failures": 1,
                "distributed.nanny.pre-spawn-environ":
                    {name: value for name, value in environment.items() if name != "MALLOC_TRIM_THRESHOLD_"}}
    # The workers' space is the batch's own: in the shared one, a worker purging what a
    # killed process left says so on standard error.
    with tempfile.TemporaryDirectory(prefix="quintrel-batch-") as space:
        try:
            with dask.config.set(settings):
                cluster = distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                                   dashboard_address=":0", silence_logs=logging.CRITICAL,
                                                   local_directory=space)
        except Exception as failure:
            raise ClusterUnavailable(f"cannot start a local cluster of {workers} workers: {failure}") from None
        with cluster:
            yield cluster
