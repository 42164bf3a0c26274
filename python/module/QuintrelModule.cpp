// The extension behind the Python package `quintrel`; the package's Python files give
// it its public face.
#include "BatchBindings.h"
#include "ReadBindings.h"

#include "quintrel/Error.h"
#include "quintrel/Version.h"

PYBIND11_MODULE(_quintrel, Module)
{
    Module.doc() = "The reader behind the quintrel package; use quintrel.read and quintrel.batch.";
    Module.attr("__version__") = QUINTREL_VERSION;
    pybind11::register_exception<quintrel::Error>(Module, "Error");
    quintrel::python::BindReading(Module);
    quintrel::python::BindBatch(Module);
}
