include(GoogleTest)

# Every test runs headless: widgets on Qt's offscreen platform, sound on SDL's dummy driver.
# Leaks are looked for everywhere; the PulseAudio client library's own are let be.
set(PELMORA_TEST_ENV
    QT_QPA_PLATFORM=offscreen
    SDL_AUDIODRIVER=dummy
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)

# pelmora_add_test(NAME [SERIAL] SOURCES a.cpp b.cpp LIBS lib...); SERIAL tests run while
# no other test runs, for those that keep real time, such as sound on a real server.
function(pelmora_add_test name)
    cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} pelmora_test_support GTest::gtest GTest::gmock)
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
                         "\"${PELMORA_TEST_ENV}\"${serial})\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# pelmora_add_fuzzer(NAME SOURCES a.cpp... LIBS lib...): a libFuzzer target, with clang only
# (gcc has no fuzzer run-time). The sources under test are listed again in SOURCES, so that
# they are built with the fuzzer's coverage. CTest runs a short bounded campaign; `make fuzz`
# runs every target for a minute.
add_custom_target(pelmora_fuzzers)
function(pelmora_add_fuzzer name)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    add_dependencies(pelmora_fuzzers ${name})
    add_test(NAME ${name} COMMAND ${name} -runs=5000 -seed=1 -malloc_limit_mb=4100
             ${CMAKE_CURRENT_SOURCE_DIR}/fuzz-regressions/${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1")
endfunction()
