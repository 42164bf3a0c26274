# What `cmake --install` puts under the prefix, in three components:
#   Library   libquintrel, its headers, the CMake package and quintrel.pc
#   Pictures  libquintrel-pictures, Pictures.h, quintrel-pictures.pc and the PDF module
#             (installed by pictures/ into ${CMAKE_INSTALL_LIBDIR}/quintrel)
#   Tools     quintrel-read, its man page and the annotation module (installed by batch/
#             beside the PDF module)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/QuintrelLibraries.cmake)

set(QUINTREL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quintrel)
set(QUINTREL_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The reader.
install(TARGETS quintrel_shared EXPORT QuintrelTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Library)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/quintrel DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Library
        FILES_MATCHING PATTERN "*.h" PATTERN "Pictures.h" EXCLUDE)
install(FILES ${PROJECT_BINARY_DIR}/include/quintrel/Version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quintrel COMPONENT Library)
install(EXPORT QuintrelTargets NAMESPACE Quintrel:: DESTINATION ${QUINTREL_CMAKE_DIR} COMPONENT Library)

# The picture files, a component of their own.
install(TARGETS quintrel_pictures_shared EXPORT QuintrelPicturesTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Pictures)
install(FILES ${PROJECT_SOURCE_DIR}/include/quintrel/Pictures.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quintrel COMPONENT Pictures)
install(EXPORT QuintrelPicturesTargets NAMESPACE Quintrel:: DESTINATION ${QUINTREL_CMAKE_DIR} COMPONENT Pictures)

# find_package(Quintrel [COMPONENTS Pictures]). A sanitized build names its compiler:
# only that compiler's runtime fits the library.
set(QUINTREL_SANITIZER_COMPILER "")
if(QUINTREL_SANITIZED)
    set(QUINTREL_SANITIZER_COMPILER ${CMAKE_CXX_COMPILER_ID})
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QuintrelConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/QuintrelConfig.cmake INSTALL_DESTINATION ${QUINTREL_CMAKE_DIR})
# Before 1.0 a new minor version may change the API.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuintrelConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuintrelConfig.cmake ${PROJECT_BINARY_DIR}/QuintrelConfigVersion.cmake
        DESTINATION ${QUINTREL_CMAKE_DIR} COMPONENT Library)

# pkg-config files that find the prefix from where they lie, so that an installed tree
# can move; directories given as absolute paths stay as given. A sanitized build's Libs
# bring the sanitizers' runtime.
if(IS_ABSOLUTE ${QUINTREL_PKGCONFIG_DIR})
    set(QUINTREL_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
    file(RELATIVE_PATH up /prefix/${QUINTREL_PKGCONFIG_DIR} /prefix)
    string(REGEX REPLACE "/$" "" up ${up})
    set(QUINTREL_PC_PREFIX "\${pcfiledir}/${up}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
    set(QUINTREL_PC_${dir} ${CMAKE_INSTALL_${dir}})
    if(NOT IS_ABSOLUTE ${CMAKE_INSTALL_${dir}})
        set(QUINTREL_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
endforeach()
set(QUINTREL_PC_SANITIZER_LIBS "")
if(QUINTREL_SANITIZED)
    set(QUINTREL_PC_SANITIZER_LIBS " -fsanitize=address,undefined")
endif()
foreach(name quintrel:Library quintrel-pictures:Pictures)
    string(REPLACE ":" ";" parts ${name})
    list(GET parts 0 file)
    list(GET parts 1 component)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${file}.pc.in ${PROJECT_BINARY_DIR}/${file}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${file}.pc DESTINATION ${QUINTREL_PKGCONFIG_DIR} COMPONENT ${component})
endforeach()

# The command-line reader (its manual installs from docs/). The modules it opens with
# dlopen install from their own folders to ${CMAKE_INSTALL_LIBDIR}/quintrel, the one for
# annotations in this component.
install(TARGETS quintrel-read RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)

include(${CMAKE_CURRENT_LIST_DIR}/QuintrelPackage.cmake)

# The licence and the licences of what the binaries link.
install(FILES ${PROJECT_SOURCE_DIR}/docs/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quintrel COMPONENT Library)

# Last, where Python programs other than quintrel-batch find the module under this prefix.
install(CODE "message(STATUS \"Python programs import quintrel with: export PYTHONPATH=\${CMAKE_INSTALL_PREFIX}/${QUINTREL_PYTHON_DIR}\")"
        COMPONENT Python)
