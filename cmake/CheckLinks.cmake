# Checks the link graph of the game's libraries, as CMake itself computes it: the rules of
# the game (core, engine, settings) and the game cycles (single, duo) link no Qt at all,
# directly or through another library; the game cycles own no timer and no window.
#
#   cmake -DSOURCE_ROOT=<project> -DWORK=<scratch folder> -P CheckLinks.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_ROOT} -B ${WORK} -G Ninja -DBUILD_TESTING=OFF
            -DPELMORA_BUILD_BENCHMARKS=OFF --graphviz=${WORK}/graph/links.dot
    OUTPUT_QUIET
    RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "The project does not configure")
endif()

file(READ ${WORK}/graph/links.dot graph)

# Every edge of the graph, as "from -> to" in the comments CMake writes beside each.
file(STRINGS ${WORK}/graph/links.dot edges REGEX "// .+ -> .+$")
foreach(edge ${edges})
    string(REGEX REPLACE "^.*// (.+) -> (.+)$" "\\1;\\2" pair "${edge}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    string(MAKE_C_IDENTIFIER "${from}" key)
    list(APPEND LINKS_${key} ${to})
endforeach()

# Everything a target links, directly or through another.
function(reached_from target result)
    set(reached)
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue current)
        string(MAKE_C_IDENTIFIER "${current}" key)
        foreach(next ${LINKS_${key}})
            if(NOT next IN_LIST reached)
                list(APPEND reached ${next})
                list(APPEND queue ${next})
            endif()
        endforeach()
    endwhile()
    set(${result} ${reached} PARENT_SCOPE)
endfunction()

set(faults 0)
function(forbid target pattern)
    reached_from(${target} reached)
    if(NOT graph MATCHES "label = \"${target}\"")
        message(NOTICE "${target} is not in the link graph")
        math(EXPR faults "${faults} + 1")
        set(faults ${faults} PARENT_SCOPE)
        return()
    endif()
    foreach(library ${reached})
        if(library MATCHES "${pattern}")
            message(NOTICE "${target} links ${library}")
            math(EXPR faults "${faults} + 1")
        endif()
    endforeach()
    string(REPLACE ";" " " shown "${reached}")
    message(STATUS "${target} links: ${shown}")
    set(faults ${faults} PARENT_SCOPE)
endfunction()

forbid(pelmora_core "^Qt6::")
forbid(pelmora_engine "^Qt6::")
forbid(pelmora_settings "^Qt6::")
forbid(pelmora_single "^Qt6::|^pelmora_(platform|windowing|ui_.*)$")
forbid(pelmora_duo "^Qt6::|^pelmora_(platform|windowing|ui_.*)$")

if(faults GREATER 0)
    message(FATAL_ERROR "${faults} link(s) break the rule")
endif()
