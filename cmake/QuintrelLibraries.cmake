# The shared libraries of the installed package, made of the objects of the static parts
# that the tests and the window link: libquintrel (image unit, engine, reader; no Qt) and
# libquintrel-pictures (the picture files). quintrel-read and the Python module link
# these, through batch/. Only the public API is exported (the .map files). The soname carries the ABI's number, kept apart from the project's version: it
# changes only when a program linked against the last library can no longer run.
set(QUINTREL_ABI_VERSION 0)
set(QUINTREL_SANITIZED OFF)
if(QUINTREL_SANITIZE OR QUINTREL_FUZZ)
    set(QUINTREL_SANITIZED ON)
endif()

# A shared library of the objects of the static library `part`.
function(quintrel_shared_library target part output)
    add_library(${target} SHARED $<TARGET_OBJECTS:${part}>)
    set(map ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${output}.map)
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${output}
        VERSION ${PROJECT_VERSION}
        SOVERSION ${QUINTREL_ABI_VERSION}
        LINK_DEPENDS ${map}
        AUTOMOC OFF)
    target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
    target_compile_features(${target} INTERFACE cxx_std_20)
    target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    # In the build tree, the programs linking it get the public headers alone.
    target_link_libraries(${target} INTERFACE $<BUILD_INTERFACE:quintrel_api>)
    if(QUINTREL_SANITIZED)
        # A program linking a sanitized library needs the sanitizers' runtime: the test
        # build's install says so with its targets.
        target_link_options(${target} INTERFACE $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
    else()
        # Every symbol resolved when the library is made, not when a program loads it.
        target_link_options(${target} PRIVATE LINKER:-z,defs)
    endif()
endfunction()

quintrel_shared_library(quintrel_shared quintrel_reader quintrel)
# The other static parts, as far as the reader needs them.
target_link_libraries(quintrel_shared PRIVATE $<TARGET_PROPERTY:quintrel_reader,LINK_LIBRARIES>)
set_target_properties(quintrel_shared PROPERTIES EXPORT_NAME Quintrel)

quintrel_shared_library(quintrel_pictures_shared quintrel_pictures quintrel-pictures)
# The reader above, whose public API is all the picture files may use. The format
# libraries are linked by the decoder modules, not here.
target_link_libraries(quintrel_pictures_shared PUBLIC quintrel_shared PRIVATE quintrel_module_loader ${CMAKE_DL_LIBS})
# It finds the reader beside it, wherever the prefix lies.
set_target_properties(quintrel_pictures_shared PROPERTIES EXPORT_NAME Pictures INSTALL_RPATH "$ORIGIN")
