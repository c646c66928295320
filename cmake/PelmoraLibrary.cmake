# The game's libraries and the layers they stand in.
#
# Each library is declared with pelmora_library() in its folder's CMakeLists.txt. Those that
# link it see the headers of that folder only, spelt "folder/File.h", and nothing else of
# src/. The declarations are also what the include check reads (cmake/CheckIncludes.cmake).

# The layers, bottom first. A library may use libraries of lower layers only: never one of
# its own layer (the two game modes are siblings) and never one above it.
set(PELMORA_LAYERS
    "core"
    "platform engine settings"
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
# Makes the static library pelmora_<name>. Headers belong in SOURCES too: the include check
# needs to know which library owns each header.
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

    set_property(GLOBAL APPEND PROPERTY PELMORA_LIBRARIES ${name})
    set_property(GLOBAL PROPERTY PELMORA_${name}_FOLDER ${folder})
    set_property(GLOBAL PROPERTY PELMORA_${name}_FILES ${ARG_SOURCES})
    set_property(GLOBAL PROPERTY PELMORA_${name}_USES ${ARG_USES})
endfunction()

# Everything a library may include: its own files and those of every library below it that
# it uses, directly or through another.
function(pelmora_reachable name result)
    set(reached ${name})
    set(queue ${name})
    while(queue)
        list(POP_FRONT queue current)
        get_property(uses GLOBAL PROPERTY PELMORA_${current}_USES)
        foreach(use ${uses})
            if(NOT use IN_LIST reached)
                list(APPEND reached ${use})
                list(APPEND queue ${use})
            endif()
        endforeach()
    endwhile()
    set(${result} ${reached} PARENT_SCOPE)
endfunction()

# Writes what the include check needs to know about every library into one file.
function(pelmora_write_layer_manifest file)
    get_property(libraries GLOBAL PROPERTY PELMORA_LIBRARIES)
    set(text "set(LIBRARIES ${libraries})\n")
    foreach(name ${libraries})
        get_property(folder GLOBAL PROPERTY PELMORA_${name}_FOLDER)
        get_property(files GLOBAL PROPERTY PELMORA_${name}_FILES)
        pelmora_reachable(${name} reachable)
        string(APPEND text "set(${name}_FOLDER ${folder})\n")
        string(APPEND text "set(${name}_FILES ${files})\n")
        string(APPEND text "set(${name}_REACHES ${reachable})\n")
    endforeach()
    file(WRITE ${file} "${text}")
endfunction()
