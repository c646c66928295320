# Checks every #include "..." of the game's sources against the layers: a file may include
# the headers of its own library and of the libraries its library uses, each spelt
# "folder/File.h"; the forms made by uic are the one exception.
#
#   cmake -DMANIFEST=<layers.cmake> -DSOURCE_ROOT=<src> -P CheckIncludes.cmake
cmake_minimum_required(VERSION 3.25)
include(${MANIFEST})

# Which library owns each file, as "folder/File".
foreach(name ${LIBRARIES})
    foreach(file ${${name}_FILES})
        set(OWNER_${${name}_FOLDER}/${file} ${name})
    endforeach()
endforeach()

set(faults 0)
foreach(name ${LIBRARIES})
    foreach(file ${${name}_FILES})
        if(NOT file MATCHES "\\.(h|cpp)$")
            continue()
        endif()
        set(path ${${name}_FOLDER}/${file})
        file(STRINGS ${SOURCE_ROOT}/${path} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line ${lines})
            string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
            if(included MATCHES "^ui_[A-Za-z0-9]+\\.h$")
                continue()
            endif()
            if(NOT included MATCHES "^[a-z]+/[A-Za-z0-9]+\\.h$")
                message(NOTICE "${path} includes \"${included}\": write it as \"folder/File.h\"")
                math(EXPR faults "${faults} + 1")
                continue()
            endif()
            set(owner "${OWNER_${included}}")
            if(owner STREQUAL "")
                message(NOTICE "${path} includes ${included}, which no library holds")
                math(EXPR faults "${faults} + 1")
            elseif(NOT owner IN_LIST ${name}_REACHES)
                message(NOTICE
                    "${path} (${name}) includes ${included} (${owner}): an upward or sideways include")
                math(EXPR faults "${faults} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()

if(faults GREATER 0)
    message(FATAL_ERROR "${faults} include(s) break the layers")
endif()
list(LENGTH LIBRARIES count)
message(STATUS "The includes of ${count} libraries keep to their layers")
