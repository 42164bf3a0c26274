# `make package`: the install components as Debian packages, split as Debian splits a
# library. They install under the build's own prefix, which the modules' places were
# compiled with.
#   Library      libquintrel0            libquintrel.so.0
#   Pictures     libquintrel-pictures0   libquintrel-pictures.so.0, the decoder modules it opens, the PDF renderer
#   Development  libquintrel-dev         headers, CMake package, pkg-config files
#   Tools        quintrel-tools          quintrel-read, its manual and the annotation module
#   Python       python3-quintrel        the module, quintrel-batch and its manual
#   Gui          quintrel-gui            the window program and its menu entry
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quintrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The address the window shows; no Homepage until the project has one.
set(CPACK_PACKAGE_CONTACT "Quintrel developers <${QUINTREL_MAIL_ADDRESS}>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Dependencies on system libraries from what each package's binaries link, found by
# dpkg-shlibdeps; the libraries' shlibs files let other packages depend on them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# The libraries' packages register them by dpkg's ldconfig trigger. The scripts only
# stop CPack from writing its own, which call ldconfig themselves.
foreach(component LIBRARY PICTURES)
    set(CPACK_DEBIAN_${component}_PACKAGE_CONTROL_EXTRA
        ${CMAKE_CURRENT_LIST_DIR}/deb/triggers ${CMAKE_CURRENT_LIST_DIR}/deb/postinst ${CMAKE_CURRENT_LIST_DIR}/deb/postrm)
endforeach()
# Our own libraries, as built, for the packages linking them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
set(CPACK_COMPONENTS_ALL Library Pictures Development Tools Python Gui)

# quintrel_package(COMPONENT NAME SECTION SUMMARY DESCRIPTION [PACKAGE...]): the
# packages named last are this version's, which the component needs besides what
# dpkg-shlibdeps finds.
function(quintrel_package component name section summary description)
    string(TOUPPER ${component} upper)
    set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${name} PARENT_SCOPE)
    set(CPACK_DEBIAN_${upper}_PACKAGE_SECTION ${section} PARENT_SCOPE)
    set(CPACK_DEBIAN_${upper}_DESCRIPTION "${summary}\n${description}" PARENT_SCOPE)
    list(TRANSFORM ARGN APPEND " (= ${PROJECT_VERSION})")
    list(JOIN ARGN ", " depends)
    set(CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS "${depends}" PARENT_SCOPE)
    # Each package's own copyright and changelog, as Debian policy has them.
    install(FILES ${PROJECT_SOURCE_DIR}/docs/copyright ${QUINTREL_CHANGELOG_GZ}
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${name} COMPONENT ${component})
endfunction()

# The changelog, compressed as dpkg and lintian expect (no name or time in the header).
set(QUINTREL_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${QUINTREL_CHANGELOG_GZ}
                   COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/docs/changelog > ${QUINTREL_CHANGELOG_GZ}
                   DEPENDS ${PROJECT_SOURCE_DIR}/docs/changelog VERBATIM)
add_custom_target(quintrel-changelog ALL DEPENDS ${QUINTREL_CHANGELOG_GZ})

set(about "Quintrel reads one-dimensional barcodes in scanned documents: Interleaved 2 of\n5 and Code 39, with the Code 32, PZN and Full ASCII readings of Code 39, in\nevery orientation, degraded scans included.")
quintrel_package(Library libquintrel0 libs "barcode reader for scanned documents - library"
    "${about}\n.\nThis package holds the C++ library that reads the codes in pixels held in\nmemory.")
quintrel_package(Pictures libquintrel-pictures0 libs "barcode reader for scanned documents - picture files"
    "${about}\n.\nThis package holds the library that reads the pages of BMP, TIFF, PNG, JPEG,\nPNM and PDF files for it, and the modules it opens on the first file of their\nkind: TIFF, PNG and JPEG files decoded by libtiff, libpng and libjpeg, PDF\npages by poppler, drawn by a program of their own."
    libquintrel0)
quintrel_package(Development libquintrel-dev libdevel "barcode reader for scanned documents - development files"
    "${about}\n.\nThis package holds the C++ headers, the CMake package and the pkg-config\nfiles."
    libquintrel0 libquintrel-pictures0)
quintrel_package(Tools quintrel-tools graphics "barcode reader for scanned documents - command-line reader"
    "${about}\n.\nThis package holds quintrel-read, which reads picture files and directories\nand writes the codes as text or JSON lines, and the module that draws its\nannotated pictures."
    libquintrel0 libquintrel-pictures0)
quintrel_package(Python python3-quintrel python "barcode reader for scanned documents - Python 3 module"
    "${about}\n.\nThis package holds the Python 3 module quintrel, which reads numpy arrays,\nPIL images and picture files, and quintrel-batch, which reads batches of\nfiles on a Dask cluster.")
quintrel_package(Gui quintrel-gui graphics "barcode reader for scanned documents - window"
    "${about}\n.\nThis package holds the window program, which shows a picture with the codes\nit finds framed on it.")

# The Python module links the shared libraries, as quintrel-read does; it needs the Python
# it was built for (its ABI is one minor version's) and numpy. Only quintrel-batch needs
# Dask.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
math(EXPR python_next_minor "${Python3_VERSION_MINOR} + 1")
set(python_series ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "libquintrel0 (= ${PROJECT_VERSION}), libquintrel-pictures0 (= ${PROJECT_VERSION}), python3 (>= ${python_series}), python3 (<< ${Python3_VERSION_MAJOR}.${python_next_minor}), python3-numpy")
set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "python3-distributed")
include(CPack)
