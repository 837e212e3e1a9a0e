# Project-wide build settings: warnings, sanitizers, and what besides the library gets built.
option(VARNOCK_WERROR "Treat compiler warnings as errors" OFF)
option(VARNOCK_BUILD_TESTS "Build the tests under tests/" ${PROJECT_IS_TOP_LEVEL})
option(VARNOCK_BUILD_EXAMPLES "Build the examples under examples/" ${PROJECT_IS_TOP_LEVEL})
option(VARNOCK_BENCHMARKS "Build the benchmarks under bench/" ${PROJECT_IS_TOP_LEVEL})
set(VARNOCK_SANITIZE "" CACHE STRING "Sanitizers to build with (address;undefined or thread)")
option(VARNOCK_FUZZ "Build only the libFuzzer targets (clang), with coverage for libFuzzer" OFF)

# Compile flags every target of this project takes, linked PRIVATE so that nothing reaches an
# outside consumer: warnings, and the sanitizers when asked for.
add_library(varnock_build INTERFACE)
target_compile_options(varnock_build INTERFACE -Wall -Wextra -Wpedantic)
if(VARNOCK_WERROR)
    target_compile_options(varnock_build INTERFACE -Werror)
endif()
if(VARNOCK_SANITIZE)
    list(JOIN VARNOCK_SANITIZE "," _san)
    target_compile_options(varnock_build INTERFACE -fsanitize=${_san} -fno-omit-frame-pointer)
    target_link_options(varnock_build INTERFACE -fsanitize=${_san})
    if("undefined" IN_LIST VARNOCK_SANITIZE)
        # A double that does not fit the integer it is converted to is undefined too; the
        # undefined group leaves that check out.
        target_compile_options(varnock_build INTERFACE -fsanitize=float-cast-overflow
                               -fno-sanitize-recover=undefined,float-cast-overflow)
        target_link_options(varnock_build INTERFACE -fsanitize=float-cast-overflow)
    endif()
endif()
if(VARNOCK_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Versioned shared library of the installed package, exported as varnock::<EXPORT_NAME>.
function(varnock_set_library_properties name export_name)
    set_target_properties(${name} PROPERTIES
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR}
        EXPORT_NAME ${export_name}
        INSTALL_RPATH "$ORIGIN")
    # The public headers need C++20, so a consumer that sets no standard of its own gets it.
    target_compile_features(${name} PUBLIC cxx_std_20)
    add_library(varnock::${export_name} ALIAS ${name})
    set_property(GLOBAL APPEND PROPERTY VARNOCK_INSTALLED_TARGETS ${name})
endfunction()

# Adds a platform stand-in: a shared library whose public headers live in include/ next to it and
# whose private headers in src/ are hidden. INSTALL puts it into the package.
function(varnock_add_library name)
    cmake_parse_arguments(ARG "INSTALL" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC
        $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE varnock_build ${ARG_PRIVATE_DEPS})
    set_target_properties(${name} PROPERTIES VISIBILITY_INLINES_HIDDEN ON)
    if(ARG_INSTALL)
        varnock_set_library_properties(${name} ${name})
        set_property(GLOBAL APPEND PROPERTY VARNOCK_INSTALLED_INCLUDE_DIRS
                     ${CMAKE_CURRENT_SOURCE_DIR}/include)
    endif()
endfunction()

# Adds a GoogleTest executable registered with CTest. LABELS tags its tests.
function(varnock_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE varnock_build GTest::gtest GTest::gmock GTest::gtest_main ${ARG_DEPS})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# Checks that each header compiles on its own: one translation unit per header, holding only its
# #include, compiled against TARGET's usage requirements.
function(varnock_check_headers_compile_alone check_name)
    cmake_parse_arguments(ARG "" "BASE_DIR;TARGET" "HEADERS" ${ARGN})
    set(_units)
    foreach(_header ${ARG_HEADERS})
        file(RELATIVE_PATH _rel ${ARG_BASE_DIR} ${_header})
        string(MAKE_C_IDENTIFIER ${_rel} _id)
        set(_unit ${CMAKE_CURRENT_BINARY_DIR}/${check_name}/${_id}.cpp)
        file(CONFIGURE OUTPUT ${_unit} CONTENT "#include \"${_rel}\"\n")
        list(APPEND _units ${_unit})
    endforeach()
    add_library(${check_name} OBJECT ${_units})
    target_link_libraries(${check_name} PRIVATE ${ARG_TARGET} varnock_build)
endfunction()
