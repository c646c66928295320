include(GoogleTest)

# Every test runs headless: widgets on Qt's offscreen platform, sound on SDL's dummy driver.
set(PELMORA_TEST_ENV
    QT_QPA_PLATFORM=offscreen
    SDL_AUDIODRIVER=dummy
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)

# pelmora_add_test(NAME SOURCES a.cpp b.cpp LIBS lib...)
function(pelmora_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} pelmora_test_support GTest::gtest GTest::gmock)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ENVIRONMENT "${PELMORA_TEST_ENV}")
endfunction()
