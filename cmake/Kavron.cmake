# Two builds from one tree. The variant build compiles the same sources as the primary build,
# except that a file variant/<path> takes the place of <path> and variant/ comes first on the
# include path; files under variant/ without a primary twin are the variant's own. Every library
# made here outside the platform layers and the simulators (which include nothing of the system's
# own code) is made twice: kv_<name> for the primary build and kvv_<name> for the variant build,
# linked against the variant's twins of its dependencies. The variant libraries are built only
# when a variant program or test links them, so a library whose shared sources the variant has not
# caught up with yet costs the primary build nothing.
option(KAVRON_VARIANT "Build the variant program and its tests beside the primary build" ON)
set(KAVRON_VARIANT_DIR ${CMAKE_SOURCE_DIR}/variant)

# Folders (relative to the root) whose libraries are made once and linked by both builds.
set(KAVRON_ONCE_FOLDERS platform sim tests/fuzz)

function(_kavron_built_once rel out)
    set(once FALSE)
    foreach(prefix ${KAVRON_ONCE_FOLDERS})
        if(rel STREQUAL prefix OR rel MATCHES "^${prefix}/")
            set(once TRUE)
        endif()
    endforeach()
    set(${out} ${once} PARENT_SCOPE)
endfunction()

# The variant's list of files matching pattern (*.cpp, *.h) in folder rel: each primary file or
# its replacement under variant/, then the variant's own files of that folder.
function(_kavron_overlay rel pattern out)
    file(GLOB primary CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${rel}/${pattern})
    file(GLOB overlay CONFIGURE_DEPENDS ${KAVRON_VARIANT_DIR}/${rel}/${pattern})
    set(files)
    foreach(file ${primary})
        get_filename_component(name ${file} NAME)
        if(EXISTS ${KAVRON_VARIANT_DIR}/${rel}/${name})
            list(APPEND files ${KAVRON_VARIANT_DIR}/${rel}/${name})
        else()
            list(APPEND files ${file})
        endif()
    endforeach()
    foreach(file ${overlay})
        get_filename_component(name ${file} NAME)
        if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${rel}/${name})
            list(APPEND files ${file})
        endif()
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# One library of sources and headers; includes are written from the root, roots in the order
# given.
function(_kavron_add_library target srcs hdrs deps roots)
    if(NOT srcs)
        # Header-only (or not yet written) layer.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${roots})
        target_link_libraries(${target} INTERFACE ${deps})
        return()
    endif()
    add_library(${target} STATIC ${srcs} ${hdrs})
    target_include_directories(${target} PUBLIC ${roots})
    target_compile_options(${target} PRIVATE ${KAVRON_WARNINGS})
    target_link_libraries(${target} PUBLIC ${deps})
endfunction()

# kavron_library(<target> [DEPS <targets>...] [SOURCES_DIR <dir>])
# A static library of every .cpp directly in the current folder (or SOURCES_DIR). Public include
# root is the project root, so includes are written "platform/rtl/Text.h". Outside the platform
# layers and the simulators it also makes the variant build's twin (kv_core gives kvv_core).
function(kavron_library target)
    cmake_parse_arguments(KL "" "SOURCES_DIR" "DEPS" ${ARGN})
    if(NOT KL_SOURCES_DIR)
        set(KL_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    file(GLOB srcs CONFIGURE_DEPENDS ${KL_SOURCES_DIR}/*.cpp)
    file(GLOB hdrs CONFIGURE_DEPENDS ${KL_SOURCES_DIR}/*.h)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${KL_SOURCES_DIR})
    set(roots ${CMAKE_SOURCE_DIR})
    if(rel MATCHES "^variant/")
        # A folder only the variant has: its library belongs to the variant build.
        set(roots ${KAVRON_VARIANT_DIR} ${CMAKE_SOURCE_DIR})
    endif()
    _kavron_add_library(${target} "${srcs}" "${hdrs}" "${KL_DEPS}" "${roots}")

    _kavron_built_once("${rel}" once)
    if(once)
        set_property(GLOBAL APPEND PROPERTY KAVRON_ONCE_LIBRARIES ${target})
    endif()
    if(NOT KAVRON_VARIANT OR once OR NOT target MATCHES "^kv_")
        return()
    endif()
    # The twin links the twins of the dependencies made twice. A library made once is always
    # made before any library that links it (the platform layers come first, and only tests link
    # simulators), so its name is known here.
    get_property(once_libraries GLOBAL PROPERTY KAVRON_ONCE_LIBRARIES)
    set(deps)
    foreach(dep ${KL_DEPS})
        if(dep MATCHES "^kv_" AND NOT dep IN_LIST once_libraries)
            string(REGEX REPLACE "^kv_" "kvv_" dep ${dep})
        endif()
        list(APPEND deps ${dep})
    endforeach()
    string(REGEX REPLACE "^kv_" "kvv_" twin ${target})
    _kavron_overlay("${rel}" "*.cpp" vsrcs)
    _kavron_overlay("${rel}" "*.h" vhdrs)
    _kavron_add_library(${twin} "${vsrcs}" "${vhdrs}" "${deps}"
                        "${KAVRON_VARIANT_DIR};${CMAKE_SOURCE_DIR}")
    if(vsrcs)
        set_target_properties(${twin} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endif()
endfunction()


# kavron_test(<target> [DEPS <targets>...]) — one test executable of every .cpp under the current
# test folder (recursively), run through CTest test by test so `ctest -j` runs them in parallel.
# Under tests/variant/ the executable belongs to the variant build: the variant's test support,
# variant/ first on the include path; its DEPS name the variant libraries (kvv_core).
function(kavron_test target)
    cmake_parse_arguments(KT "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${target} ${srcs})
    target_compile_options(${target} PRIVATE ${KAVRON_WARNINGS})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(support kv_testsupport)
    if(rel MATCHES "^tests/variant(/|$)")
        set(support kvv_testsupport)
        target_include_directories(${target} BEFORE PRIVATE ${KAVRON_VARIANT_DIR})
    endif()
    target_link_libraries(${target} PRIVATE ${support} ${KT_DEPS} GTest::gtest GTest::gmock)
    gtest_discover_tests(${target}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300 ENVIRONMENT "KAVRON_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# kavron_for_each_build(<command> <target> <arguments>...) — runs command (target_sources,
# target_compile_definitions, ...) on a library and on its variant twin where there is one, so a
# folder that adds something to its library adds it in both builds.
function(kavron_for_each_build command target)
    cmake_language(CALL ${command} ${target} ${ARGN})
    string(REGEX REPLACE "^kv_" "kvv_" twin ${target})
    if(NOT twin STREQUAL target AND TARGET ${twin})
        cmake_language(CALL ${command} ${twin} ${ARGN})
    endif()
endfunction()
