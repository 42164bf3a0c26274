"""What runs on a Dask worker before it may read: whether it has this quintrel. Sent by
value (quintrel.schedule asks cloudpickle to), so that a worker without the package can
still run it and say what it lacks."""

import distributed


def quintrel_on_worker():
    """This process's quintrel: (its version, None), or (None, why it cannot import it)."""
    try:
        from quintrel import _quintrel
    except Exception as failure:
        return None, f"{type(failure).__name__}: {failure}"
    return _quintrel.__version__, None


class Readers(distributed.WorkerPlugin):
    """Gives every worker that imports quintrel at `version`, as it joins, the resource
    that the batch's tasks ask for: the others get none of them."""

    def __init__(self, resource, version):
        self.resource = resource
        self.version = version

    async def setup(self, worker):
        version, _ = quintrel_on_worker()
        if version == self.version:
            await worker.set_resources(**{self.resource: worker.state.nthreads})


def schedule_tasks_now_readable(dask_scheduler):
    """On the scheduler: tasks that found no worker with the resource are given to the
    workers that have it now. The scheduler looks for them only as a worker joins, and
    a worker gets the resource just after it joins (again after a missed heartbeat)."""
    for worker in list(dask_scheduler.running):
        ready = dask_scheduler.bulk_schedule_unrunnable_after_adding_worker(worker)
        if ready:
            dask_scheduler.transitions(ready, stimulus_id="quintrel-readers")
