# The game's libraries and the layers they stand in.
#
# Each library is declared with pelmora_library() in its folder's CMakeLists.txt. A library
# that links it sees that folder's headers only, spelt "folder/File.h", through an include
# root of its own; nothing else of src/ is on the include path. So an include of a library
# that is not used, directly or through another, does not compile: the layers below are
# kept by the compiler.

# The layers, bottom first. A library may use libraries of lower layers only: never one of
# its own layer (the two game modes are siblings) and never one above it.
set(PELMORA_LAYERS
    "core"
    "platform engine settings files sound input"
    "windowing"
    "scores settings_ui info single duo"
    "scores_ui"
    "single_ui duo_ui"
    "app")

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

# pelmora_library(<name> SOURCES <files of this folder>... [USES <libraries>...]
#                 [LINKS <other targets>...])
# Makes the static library pelmora_<name>.
function(pelmora_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;USES;LINKS" ${ARGN})
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)

    pelmora_layer_of(${name} layer)
    foreach(use ${ARG_USES})
        pelmora_layer_of(${use} useLayer)
        if(NOT useLayer LESS layer)
            message(FATAL_ERROR "${name} may not use ${use}: it is not on a lower layer")
        endif()
    endforeach()

    # The one folder this library shows to others, seen through a link of its own name.
    set(root ${PROJECT_BINARY_DIR}/include/${folder})
    if(NOT EXISTS ${root}/${folder})
        file(MAKE_DIRECTORY ${root})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    endif()

    add_library(pelmora_${name} STATIC ${ARG_SOURCES})
    target_include_directories(pelmora_${name} PUBLIC ${root})
    list(TRANSFORM ARG_USES PREPEND pelmora_ OUTPUT_VARIABLE used)
    target_link_libraries(pelmora_${name} PUBLIC ${used} ${ARG_LINKS})
endfunction()
