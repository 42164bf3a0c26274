#pragma once

#include <pybind11/pybind11.h>

namespace quintrel::python {

// What quintrel.read() stands on: its options, and the reads of pixels held by Python, of
// picture files and of their bytes.
void BindReading(pybind11::module_& Module);

} // namespace quintrel::python
