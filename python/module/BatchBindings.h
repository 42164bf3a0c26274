#pragma once

#include <pybind11/pybind11.h>

namespace quintrel::python {

// quintrel-read's own pieces for quintrel.batch: the command line and the files it names,
// one file's output as quintrel-read writes it, and that output written in input order.
void BindBatch(pybind11::module_& Module);

} // namespace quintrel::python
