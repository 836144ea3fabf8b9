# The tree's floors, checked when the build is configured: a file may
# include our own headers only from its own folder and the folders it is
# allowed to use. The console knows no host, no host knows another, the
# screens and the key loop see only the console operations, and only the
# files named ENTRY (the program's entry point, what it wires) name a host.
# Every checked file is a configure dependency, so an include added later
# is refused by the next build.
#
#   verbos_layer(<folder> [USES <folder>...] [ENTRY <file>... HOSTS <folder>...])
function(verbos_layer folder)
  cmake_parse_arguments(arg "" "" "USES;ENTRY;HOSTS" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h
       ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  foreach(file ${files})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    set(allowed ${folder} ${arg_USES})
    get_filename_component(name ${file} NAME)
    if(name IN_LIST arg_ENTRY)
      list(APPEND allowed ${arg_HOSTS})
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
