"""A Dask worker plugin that makes one file kill every worker process that reads it, as
a decoder crash would. Workers import it by name: this folder is on their PYTHONPATH."""

import os

import distributed


class KillOnFile(distributed.WorkerPlugin):
    def __init__(self, name):
        self.name = name

    def setup(self, worker):
        from quintrel import schedule

        read_files = schedule.read_files

        def read_files_or_die(reading, tasks, *sent_bytes):
            if any(task.name == self.name for task in tasks):
                os._exit(1)
            return read_files(reading, tasks, *sent_bytes)

        # Tasks name the function by its module and name: they find this one.
        schedule.read_files = read_files_or_die
