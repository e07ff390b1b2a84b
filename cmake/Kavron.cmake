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
# Each library and test executable precompiles the outside headers nearly every file includes
# (cmake/pch/): the standard library, Qt through the form layer, and the test framework. One image
# serves many targets (an image is about 180 MB): GCC takes an image made with the same options
# and a subset of the command line's macros, so there is one for the libraries that see Qt's
# widgets (only the platform layers': system code gets no Qt it did not include), one for those
# that do not, and one for the test executables. clang refuses an image
# whose macros differ from the command line's, so no clang tree (the fuzz targets', the test
# script's clang tree) has one.
option(KAVRON_PCH "Precompile the shared outside headers of each library and test" ON)

# Whether a library list reaches Qt's widgets, through the dependencies known so far.
function(_kavron_sees_widgets out)
    set(result FALSE)
    foreach(dep ${ARGN})
        if(dep MATCHES "^Qt6?::(Widgets|Gui)$")
            set(result TRUE)
        elseif(TARGET ${dep} AND NOT dep MATCHES "::")
            get_target_property(next ${dep} INTERFACE_LINK_LIBRARIES)
            if(next)
                _kavron_sees_widgets(deeper ${next})
                if(deeper)
                    set(result TRUE)
                endif()
            endif()
        endif()
        if(result)
            break()
        endif()
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# The target whose image a target of this kind reuses, made on first use.
function(_kavron_pch_host out kind)
    set(host kavron_pch_${kind})
    if(NOT TARGET ${host})
        set(source ${CMAKE_BINARY_DIR}/pch/${kind}.cpp)
        if(kind STREQUAL "test")
            file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
            add_executable(${host} EXCLUDE_FROM_ALL ${source})
            target_link_libraries(${host} PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
            target_precompile_headers(${host} PRIVATE
                "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/pch/Test.h>")
        else()
            file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled image's own file.\n")
            add_library(${host} STATIC EXCLUDE_FROM_ALL ${source})
            if(kind STREQUAL "widgets")
                target_link_libraries(${host} PRIVATE Qt6::Widgets)
            endif()
            target_precompile_headers(${host} PRIVATE
                "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/pch/Common.h>")
        endif()
        target_compile_options(${host} PRIVATE ${KAVRON_WARNINGS})
    endif()
    set(${out} ${host} PARENT_SCOPE)
endfunction()

# The test script's sanitizer trees compile a library's or a test's files in batches of eight
# (CMake's unity build): the code the files share (the test framework's, the standard library's
# templates) is then made once a batch instead of once a file, which halves a tree's compile
# time. A file whose own names collide with another's in a batch is compiled alone
# (cmake/unity-alone.txt).
# Off by default: each file compiled alone. Neither a batch nor GCC's image (which gives every file
# the standard headers) shows a missing include; the test script's clang tree, each file alone with
# no image, does (docs/DESIGN.md).
option(KAVRON_UNITY "Compile each library's and test's files in batches (the test script's sanitizer trees)" OFF)

function(_kavron_batch target)
    if(NOT KAVRON_UNITY)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/unity-alone.txt alone REGEX "^[^#]")
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${source})
        if(rel IN_LIST alone)
            set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endfunction()

function(_kavron_precompile target kind)
    if(NOT KAVRON_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    _kavron_pch_host(host ${kind})
    target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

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
    _kavron_batch(${target})
    # Only the platform layers, which give the class library on Qt, get the image with Qt's
    # headers: a file of the system's code that uses Qt without including the form layer's
    # headers must fail to compile here too, as in a tree without the images.
    _kavron_sees_widgets(widgets ${deps})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(widgets AND rel MATCHES "^platform(/|$)")
        _kavron_precompile(${target} widgets)
    else()
        _kavron_precompile(${target} plain)
    endif()
endfunction()

# kavron_library(<target> [DEPS <targets>...] [PRIMARY_DEPS <targets>...] [SOURCES_DIR <dir>])
# A static library of every .cpp directly in the current folder (or SOURCES_DIR). Public include
# root is the project root, so includes are written "platform/rtl/Text.h". Outside the platform
# layers and the simulators it also makes the variant build's twin (kv_core gives kvv_core), which
# links the twins of DEPS; PRIMARY_DEPS only the primary's library links (what the variant's
# files of the folder do not use).
function(kavron_library target)
    cmake_parse_arguments(KL "" "SOURCES_DIR" "DEPS;PRIMARY_DEPS" ${ARGN})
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
    set(primary_deps ${KL_PRIMARY_DEPS} ${KL_DEPS})
    _kavron_add_library(${target} "${srcs}" "${hdrs}" "${primary_deps}" "${roots}")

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
    _kavron_variant_deps(deps ${KL_DEPS})
    string(REGEX REPLACE "^kv_" "kvv_" twin ${target})
    _kavron_overlay("${rel}" "*.cpp" vsrcs)
    _kavron_overlay("${rel}" "*.h" vhdrs)
    _kavron_add_library(${twin} "${vsrcs}" "${vhdrs}" "${deps}"
                        "${KAVRON_VARIANT_DIR};${CMAKE_SOURCE_DIR}")
    if(vsrcs)
        set_target_properties(${twin} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endif()
endfunction()


# The variant's twin of a library dependency list: every kv_ library made twice becomes its kvv_
# twin; libraries made once and anything else stay as given.
function(_kavron_variant_deps out)
    get_property(once_libraries GLOBAL PROPERTY KAVRON_ONCE_LIBRARIES)
    set(deps)
    foreach(dep ${ARGN})
        if(dep MATCHES "^kv_" AND NOT dep IN_LIST once_libraries)
            string(REGEX REPLACE "^kv_" "kvv_" dep ${dep})
        endif()
        list(APPEND deps ${dep})
    endforeach()
    set(${out} ${deps} PARENT_SCOPE)
endfunction()

# One test executable of sources, registered in CTest test by test (under prefix) so `ctest -j`
# runs them in parallel.
function(_kavron_add_test target srcs support deps prefix)
    add_executable(${target} ${srcs})
    target_compile_options(${target} PRIVATE ${KAVRON_WARNINGS})
    target_link_libraries(${target} PRIVATE ${support} ${deps} GTest::gtest GTest::gmock)
    _kavron_precompile(${target} test)
    _kavron_batch(${target})
    gtest_discover_tests(${target}
        TEST_PREFIX "${prefix}"
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300 ENVIRONMENT "KAVRON_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# kavron_test(<target> [DEPS <targets>...] [PRIMARY_ONLY <reason>]) — one test executable of every
# .cpp under the current test folder (recursively), run through CTest test by test.
# Under tests/variant/ the executable belongs to the variant build: the variant's test support,
# variant/ first on the include path; its DEPS name the variant libraries (kvv_core).
# A folder tests/<folder> whose subject the variant changes (variant/<folder> holds files) is also
# built in the variant build, the same way as a library: variant_<target> from the same sources,
# a file tests/variant/<folder>/<path> in place of tests/<folder>/<path> and the variant's own
# tests of that folder added, linked to the kvv_ twins of DEPS; its tests are named "variant/" and
# the primary's name. A folder whose subject differs but whose tests are of the primary program
# alone says why in PRIMARY_ONLY; one with its own tests/variant/<folder>/CMakeLists.txt makes
# its variant executable there instead. kavron_for_each_build applies a folder's extra lines to
# both.
function(kavron_test target)
    cmake_parse_arguments(KT "" "PRIMARY_ONLY" "DEPS" ${ARGN})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(rel MATCHES "^tests/variant(/|$)")
        _kavron_add_test(${target} "${srcs}" kvv_testsupport "${KT_DEPS}" "variant/")
        target_include_directories(${target} BEFORE PRIVATE ${KAVRON_VARIANT_DIR})
        return()
    endif()
    _kavron_add_test(${target} "${srcs}" kv_testsupport "${KT_DEPS}" "")

    string(REGEX REPLACE "^tests/?" "" subject "${rel}")
    if(NOT KAVRON_VARIANT OR KT_PRIMARY_ONLY OR subject STREQUAL "")
        return()
    endif()
    file(GLOB_RECURSE changed CONFIGURE_DEPENDS ${KAVRON_VARIANT_DIR}/${subject}/*.cpp
         ${KAVRON_VARIANT_DIR}/${subject}/*.h ${KAVRON_VARIANT_DIR}/${subject}/*.def)
    set(overlay_dir ${CMAKE_SOURCE_DIR}/tests/variant/${subject})
    # A folder under tests/variant/ with a CMakeLists.txt of its own makes its variant executable
    # itself (its variant tests differ throughout).
    if(NOT changed OR EXISTS ${overlay_dir}/CMakeLists.txt)
        return()
    endif()
    set(vsrcs)
    foreach(file ${srcs})
        file(RELATIVE_PATH name ${CMAKE_CURRENT_SOURCE_DIR} ${file})
        if(EXISTS ${overlay_dir}/${name})
            list(APPEND vsrcs ${overlay_dir}/${name})
        else()
            list(APPEND vsrcs ${file})
        endif()
    endforeach()
    file(GLOB_RECURSE own CONFIGURE_DEPENDS ${overlay_dir}/*.cpp)
    foreach(file ${own})
        file(RELATIVE_PATH name ${overlay_dir} ${file})
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name})
            list(APPEND vsrcs ${file})
        endif()
    endforeach()
    _kavron_variant_deps(vdeps ${KT_DEPS})
    set(twin variant_${target})
    _kavron_add_test(${twin} "${vsrcs}" kvv_testsupport "${vdeps}" "variant/")
    target_include_directories(${twin} BEFORE PRIVATE ${KAVRON_VARIANT_DIR})
    set_target_properties(${target} PROPERTIES KAVRON_TWIN ${twin})
endfunction()

# kavron_for_each_build(<command> <target> <arguments>...) — runs command (target_sources,
# target_compile_definitions, add_dependencies, ...) on a library or test executable and on its
# variant twin where there is one, so a folder that adds something to its target adds it in both
# builds; the twin gets the variant's twins of the libraries named.
function(kavron_for_each_build command target)
    cmake_language(CALL ${command} ${target} ${ARGN})
    get_target_property(twin ${target} KAVRON_TWIN)
    if(NOT twin)
        string(REGEX REPLACE "^kv_" "kvv_" twin ${target})
    endif()
    if(NOT twin STREQUAL target AND TARGET ${twin})
        _kavron_variant_deps(arguments ${ARGN})
        cmake_language(CALL ${command} ${twin} ${arguments})
    endif()
endfunction()
