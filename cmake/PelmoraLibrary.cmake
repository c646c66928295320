# The game's libraries and the layers they stand in.
#
# Each folder of src/ is one library, declared with pelmora_library() in the folder's
# CMakeLists.txt and named by its path below src/: the library ui/ranking is the target
# pelmora_ui_ranking, made of src/ui/ranking/. A library that links it sees that folder's
# headers only, spelt "ui/ranking/File.h", through an include root of its own; nothing else
# of src/ is on the include path. So an include of a library that is not used, directly or
# through another, does not compile: the layers below are kept by the compiler.

# The layers, bottom first: the one place their order is written. A library may use
# libraries of lower layers only: never one of its own layer (the two game modes are
# siblings) and never one above it. The top CMakeLists.txt adds the folders in this order.
set(PELMORA_LAYERS
    "core sdl"
    "platform engine settings files sound input"
    "windowing"
    "scores single duo"
    "ui/info ui/options ui/ranking"
    "ui/single ui/duo"
    "app")

# Every library of the table, bottom first.
set(PELMORA_LIBRARIES)
foreach(layer ${PELMORA_LAYERS})
    string(REPLACE " " ";" members "${layer}")
    list(APPEND PELMORA_LIBRARIES ${members})
endforeach()

function(pelmora_layer_of name result)
    set(index 0)
    foreach(layer ${PELMORA_LAYERS})
        string(REPLACE " " ";" members "${layer}")
        if(name IN_LIST members)
            set(${result} ${index} PARENT_SCOPE)
            return()
        endif()
        math(EXPR index "${index} + 1")
    endforeach()
    message(FATAL_ERROR "Library ${name} has no place in PELMORA_LAYERS")
endfunction()

# The target of a library: pelmora_ and its path with "_" for "/".
function(pelmora_target_of name result)
    string(REPLACE "/" "_" target "pelmora_${name}")
    set(${result} ${target} PARENT_SCOPE)
endfunction()

# pelmora_library(<name> [PLAIN] SOURCES <files of this folder>... [USES <libraries>...]
#                 [LINKS <other targets>...])
# Makes the static library of the folder src/<name>, with the libraries it uses spelt as
# their folders below src/ too. A PLAIN library is plain C++, with nothing for Qt's code
# generators (which would make it depend on them).
function(pelmora_library name)
    cmake_parse_arguments(ARG "PLAIN" "" "SOURCES;USES;LINKS" ${ARGN})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT folder STREQUAL name)
        message(FATAL_ERROR "The library of src/${folder} is named ${folder}, not ${name}")
    endif()

    pelmora_layer_of(${name} layer)
    set(used)
    foreach(use ${ARG_USES})
        pelmora_layer_of(${use} useLayer)
        if(NOT useLayer LESS layer)
            message(FATAL_ERROR "${name} may not use ${use}: it is not on a lower layer")
        endif()
        pelmora_target_of(${use} useTarget)
        list(APPEND used ${useTarget})
    endforeach()

    # The one folder this library shows to others, seen through a link of its own path.
    pelmora_target_of(${name} target)
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    if(NOT EXISTS ${root}/${folder})
        get_filename_component(parent ${root}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    endif()

    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${used} ${ARG_LINKS})
    if(ARG_PLAIN)
        set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    endif()
endfunction()
