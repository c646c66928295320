include(GoogleTest)

# Every test runs headless: widgets on Qt's offscreen platform, sound on SDL's dummy driver.
# Leaks are looked for everywhere; the PulseAudio client library's own are let be.
set(PELMORA_TEST_ENV
    QT_QPA_PLATFORM=offscreen
    SDL_AUDIODRIVER=dummy
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)

# Every test has one label, so that a part of the suite runs alone (`ctest -L unit`):
#   unit      in-process tests that keep no real time; `make check` runs them, in seconds
#   realtime  tests that keep real time: sound on SDL's drivers and on a real server, timers
#   e2e       the real executable on a virtual display
#   package   the installed files and the Debian package
set(PELMORA_TEST_LABELS unit realtime e2e package)

function(pelmora_check_label label)
    if(NOT label IN_LIST PELMORA_TEST_LABELS)
        message(FATAL_ERROR "Test label ${label} is none of ${PELMORA_TEST_LABELS}")
    endif()
endfunction()

# pelmora_discover_tests(TARGET [SERIAL] [LABEL label] [ENVIRONMENT VAR=value...]): the
# GoogleTest cases of a test executable as CTest tests, each with the test environment (where
# ENVIRONMENT names a variable, its value there instead) and the label (unit unless told).
# SERIAL tests run while no other test runs, for those that keep real time, such as sound on
# a real server.
function(pelmora_discover_tests name)
    cmake_parse_arguments(ARG "SERIAL" "LABEL" "ENVIRONMENT" ${ARGN})
    set(environment ${PELMORA_TEST_ENV})
    foreach(setting ${ARG_ENVIRONMENT})
        string(REGEX REPLACE "=.*" "" variable "${setting}")
        list(FILTER environment EXCLUDE REGEX "^${variable}=")
        list(APPEND environment "${setting}")
    endforeach()
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    pelmora_check_label(${ARG_LABEL})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        TEST_LIST ${name}_TESTS)
    # The properties are set on the discovered tests afterwards: gtest_discover_tests of
    # CMake 3.25 splits a property's list, so all but its first entry were lost.
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
    set(serial "")
    if(ARG_SERIAL)
        set(serial " RUN_SERIAL TRUE")
    endif()
    file(WRITE ${script} "set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT "
                         "\"${environment}\" LABELS ${ARG_LABEL}${serial})\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# pelmora_add_test(NAME [SERIAL] [LABEL label] [ENVIRONMENT VAR=value...] SOURCES a.cpp b.cpp
# LIBS lib...): a test executable with the test helpers, its cases discovered as above.
function(pelmora_add_test name)
    cmake_parse_arguments(ARG "SERIAL" "LABEL" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} pelmora_test_support GTest::gtest GTest::gmock)
    # The tests' own code is built without optimisation in every build type: GoogleTest's and
    # Qt's templates make it most of the build's work, and its speed matters to no test. The
    # game's libraries it links keep the build's flags. (Fortified functions need the
    # optimiser, so the test code goes without them.)
    target_compile_options(${name} PRIVATE -O0 -U_FORTIFY_SOURCE)
    set(options "")
    if(ARG_SERIAL)
        list(APPEND options SERIAL)
    endif()
    if(ARG_LABEL)
        list(APPEND options LABEL ${ARG_LABEL})
    endif()
    if(ARG_ENVIRONMENT)
        list(APPEND options ENVIRONMENT ${ARG_ENVIRONMENT})
    endif()
    pelmora_discover_tests(${name} ${options})
endfunction()

# pelmora_add_fuzzer(NAME [LABEL label] [RUNS n] SOURCES a.cpp... LIBS lib...): a libFuzzer
# target, with clang only (gcc has no fuzzer run-time). The sources under test are listed again
# in SOURCES, so that they are built with the fuzzer's coverage; undefined behaviour stops a run
# as a crash does. CTest runs its regression inputs from fuzz-regressions/NAME and a short
# campaign from them with a fixed seed (n runs, 5000 unless told; label unit unless told), and
# keeps what the campaign learns in a fresh folder of the build, never among the regressions.
# tools/run-fuzzers.sh runs longer campaigns (`make fuzz`: a minute each).
add_custom_target(pelmora_fuzzers)
function(pelmora_add_fuzzer name)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        return()
    endif()
    cmake_parse_arguments(ARG "" "LABEL;RUNS" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    if(NOT DEFINED ARG_RUNS)
        set(ARG_RUNS 5000)
    endif()
    pelmora_check_label(${ARG_LABEL})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    set(sanitizers -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
    target_compile_options(${name} PRIVATE ${sanitizers})
    target_link_options(${name} PRIVATE ${sanitizers})
    add_dependencies(pelmora_fuzzers ${name})
    add_test(NAME ${name}
             COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && exec \"$1\" -runs=${ARG_RUNS} -seed=1 -malloc_limit_mb=4100 \"$2\" \"$3\""
                     sh $<TARGET_FILE:${name}> ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus
                     ${CMAKE_CURRENT_SOURCE_DIR}/fuzz-regressions/${name})
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL}
        ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1")
endfunction()
