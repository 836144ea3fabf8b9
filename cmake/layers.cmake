# The tree's floors: one library per folder, linked to the libraries of the
# folders it uses, and the includes that those links allow, checked when
# the build is configured. A file may include our own headers only from
# its own folder and the folders it is allowed to use. The console knows
# no host, no host knows another, the screens and the key loop see only the
# console operations, and only the files named ENTRY (a program's entry
# point, what it wires) name a host. Every checked file is a configure
# dependency, so an include added later is refused by the next build.
#
#   verbos_layer(<folder> [USES <folder>...] [SOURCES <file>...]
#                [ENTRY <file>... HOSTS <folder>...])
#
# makes the library verbos_<the folder's last name> of SOURCES (in the
# folder), linked to each used folder's library. A folder with no SOURCES
# in this build (a host of another platform) makes no library, and is
# still checked.
function(verbos_layer folder)
  cmake_parse_arguments(arg "" "" "USES;SOURCES;ENTRY;HOSTS" ${ARGN})
  verbos_check_includes(${folder} "${arg_USES}" "${arg_ENTRY}" "${arg_HOSTS}")
  if(NOT arg_SOURCES)
    return()
  endif()
  list(TRANSFORM arg_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/${folder}/)
  get_filename_component(name ${folder} NAME)
  add_library(verbos_${name} STATIC ${arg_SOURCES})
  target_include_directories(verbos_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(used ${arg_USES})
    get_filename_component(used_name ${used} NAME)
    target_link_libraries(verbos_${name} PUBLIC verbos_${used_name})
  endforeach()
endfunction()

function(verbos_check_includes folder uses entry hosts)
  file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h
       ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  foreach(file ${files})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    set(allowed ${folder} ${uses})
    get_filename_component(name ${file} NAME)
    if(name IN_LIST entry)
      list(APPEND allowed ${hosts})
    endif()
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
      get_filename_component(dir "${header}" DIRECTORY)
      if(NOT dir IN_LIST allowed)
        string(REPLACE ";" "/, " allowed_text "${allowed}/")
        message(FATAL_ERROR "${folder}/${name} includes \"${header}\": files in ${folder}/ "
                            "may include only from ${allowed_text}")
      endif()
    endforeach()
  endforeach()
endfunction()
