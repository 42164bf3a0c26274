# The layers, kept apart by the build. Each folder's library has its own folder as a
# PRIVATE include directory, so its headers are spelled from there ("RobustElements.h",
# "symbologies/Ean.h"). The public API, include/quintrel/, is spelled "quintrel/X.h" and
# comes with quintrel_api. A header that a layer above may use is named by
# quintrel_interface and spelled "folder/X.h"; any other header of another folder does
# not compile. Tests, benchmarks and fuzz targets reach into the units they exercise
# (quintrel_internals).

# The public headers, and the version header made from include/quintrel/Version.h.in.
add_library(quintrel_api INTERFACE)
target_include_directories(quintrel_api INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>)

# quintrel_interface(TARGET HEADER...): the headers of the current folder that whatever
# links TARGET includes as "<folder>/HEADER". Each is reached through a one-line header
# in the build tree, so that the folder's other headers stay out of reach.
function(quintrel_interface target)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(interface_dir ${PROJECT_BINARY_DIR}/interfaces/${target})
    foreach(header ${ARGN})
        file(CONFIGURE OUTPUT ${interface_dir}/${folder}/${header}
             CONTENT "#include \"${CMAKE_CURRENT_SOURCE_DIR}/${header}\"\n" @ONLY)
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${interface_dir}>)
    else()
        target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${interface_dir}>)
    endif()
endfunction()

# quintrel_internals(TARGET LIBRARY...): TARGET links the LIBRARYs and includes any of
# their headers, spelled from the source root ("reader/RobustElements.h"), as a test of
# a unit does.
function(quintrel_internals target)
    target_link_libraries(${target} PRIVATE ${ARGN})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    foreach(library ${ARGN})
        if(library MATCHES "^quintrel_")
            target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
        endif()
    endforeach()
endfunction()
