include(GoogleTest)

# Every test runs headless: widgets on Qt's offscreen platform, sound on SDL's dummy driver.
set(PELMORA_TEST_ENV
    QT_QPA_PLATFORM=offscreen
    SDL_AUDIODRIVER=dummy
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)

# pelmora_add_test(NAME SOURCES a.cpp b.cpp LIBS lib... [ENV VAR=value...]); ENV entries
# come after the common ones, so they win.
function(pelmora_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} pelmora_test_support GTest::gtest GTest::gmock)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ENVIRONMENT "${PELMORA_TEST_ENV};${ARG_ENV}")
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
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endfunction()
