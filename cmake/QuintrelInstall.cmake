# What `cmake --install` puts under the prefix, in the components that become the
# Debian packages (cmake/QuintrelPackage.cmake):
#   Library      libquintrel.so.0
#   Pictures     libquintrel-pictures.so.0, the TIFF, PNG, JPEG and PDF modules and the
#                PDF module's renderer program
#                (installed by pictures/ into ${CMAKE_INSTALL_LIBDIR}/quintrel)
#   Development  the headers, the libraries' .so links, the CMake package, the .pc files
#   Tools        quintrel-read, its manual and the annotation module (installed by ui/
#                beside the decoder modules)
#   Python       the module, quintrel-batch and its manual (python/, docs/)
#   Gui          the window program and its menu entry
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/QuintrelLibraries.cmake)

set(QUINTREL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quintrel)
set(QUINTREL_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The reader.
install(TARGETS quintrel_shared EXPORT QuintrelTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Library NAMELINK_COMPONENT Development)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/quintrel DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development
        FILES_MATCHING PATTERN "*.h" PATTERN "Pictures.h" EXCLUDE)
install(FILES ${PROJECT_BINARY_DIR}/include/quintrel/Version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quintrel COMPONENT Development)
install(EXPORT QuintrelTargets NAMESPACE Quintrel:: DESTINATION ${QUINTREL_CMAKE_DIR} COMPONENT Development)

# The picture files, a component of their own.
install(TARGETS quintrel_pictures_shared EXPORT QuintrelPicturesTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Pictures NAMELINK_COMPONENT Development)
install(FILES ${PROJECT_SOURCE_DIR}/include/quintrel/Pictures.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quintrel COMPONENT Development)
install(EXPORT QuintrelPicturesTargets NAMESPACE Quintrel:: DESTINATION ${QUINTREL_CMAKE_DIR} COMPONENT Development)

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
        DESTINATION ${QUINTREL_CMAKE_DIR} COMPONENT Development)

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
foreach(file quintrel quintrel-pictures)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${file}.pc.in ${PROJECT_BINARY_DIR}/${file}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${file}.pc DESTINATION ${QUINTREL_PKGCONFIG_DIR} COMPONENT Development)
endforeach()

# The command-line reader (its manual installs from docs/). The modules it opens with
# dlopen install from their own folders to ${CMAKE_INSTALL_LIBDIR}/quintrel, the one for
# annotations in this component.
install(TARGETS quintrel-read RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)

# The window program, with its entry in the desktop's menu.
install(TARGETS quintrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Gui)
install(FILES ${PROJECT_SOURCE_DIR}/app/quintrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT Gui)

include(${CMAKE_CURRENT_LIST_DIR}/QuintrelPackage.cmake)

# Last, where Python programs other than quintrel-batch find the module under this prefix.
install(CODE "message(STATUS \"Python programs import quintrel with: export PYTHONPATH=\${CMAKE_INSTALL_PREFIX}/${QUINTREL_PYTHON_DIR}\")"
        COMPONENT Python)
