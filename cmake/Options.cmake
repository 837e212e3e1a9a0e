# Project-wide compile settings: warnings, sanitizers, symbol visibility.
option(VARNOCK_WERROR "Treat compiler warnings as errors" OFF)
option(VARNOCK_BENCHMARKS "Build the benchmarks under bench/" ON)
set(VARNOCK_SANITIZE "" CACHE STRING "Sanitizers to build with (address;undefined or thread)")

add_library(varnock_warnings INTERFACE)
target_compile_options(varnock_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(VARNOCK_WERROR)
    target_compile_options(varnock_warnings INTERFACE -Werror)
endif()

if(VARNOCK_SANITIZE)
    list(JOIN VARNOCK_SANITIZE "," _san)
    add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${_san})
    if("undefined" IN_LIST VARNOCK_SANITIZE)
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
endif()

# Adds a shared library whose public headers live in include/ next to it.
function(varnock_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE varnock_warnings ${ARG_PRIVATE_DEPS})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# Adds a GoogleTest executable registered with CTest. LABELS tags its tests.
function(varnock_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE varnock_warnings GTest::gtest GTest::gmock GTest::gtest_main ${ARG_DEPS})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()
