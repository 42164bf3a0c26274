# `make package`: one Debian package holding every install component. It installs under
# the build's own prefix, which the PDF module's place was compiled with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quintrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quintrel developers <${QUINTREL_MAIL_ADDRESS}>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${QUINTREL_WEB_ADDRESS})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reads one-dimensional barcodes in scanned documents")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quintrel reads Interleaved 2 of 5, Code 39 and PharmaCode (Code 32) barcodes in scanned pages. "
    "This package holds the command-line reader quintrel-read with its manual, the C++ library "
    "libquintrel with its headers, CMake package and pkg-config file, the picture-file "
    "library libquintrel-pictures (BMP, TIFF, PNG, JPEG, PNM and PDF), the Python module "
    "quintrel and quintrel-batch, which reads batches on a Dask cluster.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# Dependencies from the libraries the programs and libraries link, found by dpkg-shlibdeps;
# besides them, the Python the module was built for (its ABI is one minor version's) and
# numpy, which it reads arrays with. Only quintrel-batch needs Dask.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
math(EXPR python_next_minor "${Python3_VERSION_MINOR} + 1")
set(python_series ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "python3 (>= ${python_series}), python3 (<< ${Python3_VERSION_MAJOR}.${python_next_minor}), python3-numpy")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-distributed")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
include(CPack)
