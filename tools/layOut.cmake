# Run as `cmake -DFROM=dir -DTO=dir -DMANIFEST=file -P layOut.cmake`: makes TO hold a copy of
# every file of FROM and removes from TO the files that an earlier lay-out brought from FROM and
# FROM no longer has, so that a data file deleted or renamed in the source does not live on in
# the run directory. Files of TO that came from elsewhere (other generators, the game's own
# log and settings) are never touched. MANIFEST remembers what the last lay-out brought.
# Unchanged files are not copied again, so their times stay and nothing downstream rebuilds.

cmake_minimum_required(VERSION 3.25)

foreach(var FROM TO MANIFEST)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "layOut.cmake needs -D${var}=...")
  endif()
endforeach()

file(GLOB_RECURSE files RELATIVE "${FROM}" LIST_DIRECTORIES false "${FROM}/*")
list(SORT files)

if(EXISTS "${MANIFEST}")
  file(STRINGS "${MANIFEST}" previous)
  foreach(name IN LISTS previous)
    if(NOT name IN_LIST files AND EXISTS "${TO}/${name}")
      file(REMOVE "${TO}/${name}")
      message(STATUS "Removed ${TO}/${name}: it is gone from ${FROM}")
      # A folder that held only such files goes with them.
      get_filename_component(folder "${TO}/${name}" DIRECTORY)
      while(NOT folder STREQUAL TO AND IS_DIRECTORY "${folder}")
        file(GLOB left "${folder}/*")
        if(left)
          break()
        endif()
        file(REMOVE_RECURSE "${folder}")
        get_filename_component(folder "${folder}" DIRECTORY)
      endwhile()
    endif()
  endforeach()
endif()

foreach(name IN LISTS files)
  get_filename_component(folder "${TO}/${name}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${FROM}/${name}" "${TO}/${name}" ONLY_IF_DIFFERENT)
endforeach()

list(JOIN files "\n" text)
file(WRITE "${MANIFEST}" "${text}\n")
