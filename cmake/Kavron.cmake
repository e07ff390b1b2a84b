# kavron_library(<target> [DEPS <targets>...] [SOURCES_DIR <dir>])
# A static library of every .cpp directly in the current folder (or SOURCES_DIR). Public include
# root is the project root, so includes are written "platform/rtl/Text.h".
function(kavron_library target)
    cmake_parse_arguments(KL "" "SOURCES_DIR" "DEPS" ${ARGN})
    if(NOT KL_SOURCES_DIR)
        set(KL_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    file(GLOB srcs CONFIGURE_DEPENDS ${KL_SOURCES_DIR}/*.cpp)
    file(GLOB hdrs CONFIGURE_DEPENDS ${KL_SOURCES_DIR}/*.h)
    if(NOT srcs)
        # Header-only (or not yet written) layer.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${KL_DEPS})
        return()
    endif()
    add_library(${target} STATIC ${srcs} ${hdrs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${target} PRIVATE ${KAVRON_WARNINGS})
    target_link_libraries(${target} PUBLIC ${KL_DEPS})
endfunction()

# kavron_test(<target> [DEPS <targets>...]) — one test executable of every .cpp under the current
# test folder (recursively), run through CTest test by test so `ctest -j` runs them in parallel.
function(kavron_test target)
    cmake_parse_arguments(KT "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${target} ${srcs})
    target_compile_options(${target} PRIVATE ${KAVRON_WARNINGS})
    target_link_libraries(${target} PRIVATE kv_testsupport ${KT_DEPS} GTest::gtest GTest::gmock)
    gtest_discover_tests(${target}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300 ENVIRONMENT "KAVRON_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
