# Tries includes across the layers with the very compile commands of a fresh configuration:
# a library's sources see the headers of the libraries it uses, and an include of any other
# library's header (a window from the rules, a sibling, a higher layer) does not compile.
#
#   cmake -DSOURCE_ROOT=<project> -DWORK=<scratch folder> -P CheckIncludes.cmake
cmake_minimum_required(VERSION 3.25)

# Each case: the library whose compile command is tried, the header it includes, and
# whether that compiles.
set(cases
    "scores ui/ranking/LockWaitBox.h refused"
    "single ui/single/Block1.h refused"
    "duo ui/duo/Block2.h refused"
    "duo single/SingleGame.h refused"
    "engine windowing/GameWindow.h refused"
    "ui/options ui/ranking/FrmPhb.h refused"
    "ui/ranking ui/single/Block1.h refused"
    "scores files/RecordFile.h compiles"
    "ui/ranking scores/HighScores.h compiles"
    "ui/single ui/ranking/FrmPhb.h compiles"
    "app ui/duo/Block2.h compiles")

file(REMOVE_RECURSE ${WORK})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_ROOT} -B ${WORK} -G Ninja -DBUILD_TESTING=OFF
            -DPELMORA_BUILD_BENCHMARKS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    OUTPUT_QUIET
    RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "The project does not configure")
endif()
file(READ ${WORK}/compile_commands.json commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")

# The compile command of the library's first source file, as a list, with the source, the
# object and the dependency file taken out.
function(command_of library result)
    foreach(index RANGE ${last})
        string(JSON file GET "${commands}" ${index} file)
        get_filename_component(folder ${file} DIRECTORY)
        if(folder STREQUAL "${SOURCE_ROOT}/src/${library}" AND file MATCHES "\\.cpp$")
            string(JSON command GET "${commands}" ${index} command)
            separate_arguments(arguments UNIX_COMMAND "${command}")
            set(kept)
            set(skip FALSE)
            foreach(argument ${arguments})
                if(skip)
                    set(skip FALSE)
                elseif(argument MATCHES "^-(o|c|MT|MF|MQ)$")
                    set(skip TRUE)
                elseif(NOT argument STREQUAL "-MD")
                    list(APPEND kept ${argument})
                endif()
            endforeach()
            set(${result} ${kept} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "No source of ${library} in the compile commands")
endfunction()

set(faults 0)
set(number 0)
foreach(case ${cases})
    string(REPLACE " " ";" case "${case}")
    list(GET case 0 library)
    list(GET case 1 header)
    list(GET case 2 expected)
    math(EXPR number "${number} + 1")
    set(probe ${WORK}/probes/probe${number}.cpp)
    file(WRITE ${probe} "#include \"${header}\"\n")
    command_of(${library} command)
    execute_process(COMMAND ${command} -fsyntax-only ${probe}
                    WORKING_DIRECTORY ${WORK}
                    RESULT_VARIABLE status
                    OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    string(REGEX REPLACE "([.+])" "\\\\\\1" pattern "${header}")
    if(expected STREQUAL "compiles" AND NOT status EQUAL 0)
        message(NOTICE "${library} cannot include ${header}:\n${output}")
        math(EXPR faults "${faults} + 1")
    elseif(expected STREQUAL "refused" AND status EQUAL 0)
        message(NOTICE "${library} can include ${header}, which is not below it")
        math(EXPR faults "${faults} + 1")
    elseif(expected STREQUAL "refused"
           AND NOT output MATCHES "${pattern}'?:? (No such file or directory|file not found)")
        message(NOTICE "${library} including ${header} fails, but not for want of it:\n${output}")
        math(EXPR faults "${faults} + 1")
    else()
        message(STATUS "${library} + ${header}: ${expected}")
    endif()
endforeach()

if(faults GREATER 0)
    message(FATAL_ERROR "${faults} include(s) break the layers")
endif()
