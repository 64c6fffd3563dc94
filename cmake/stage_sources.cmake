# Copies what toolbox/build_mex.m compiles into a folder of its own:
#   cmake -DROOT=<repository root> -DDEST=<folder> -P stage_sources.cmake
# plugins.txt, every plug-in's gateway and core sources and the headers they
# may include, at the same paths relative to DEST as to ROOT (the MATLAB
# toolbox of a release carries them in bwtoolbox/src/).
cmake_minimum_required(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/Plugins.cmake")

file(REMOVE_RECURSE "${DEST}")
file(MAKE_DIRECTORY "${DEST}")
file(COPY "${ROOT}/plugins.txt" DESTINATION "${DEST}")
toolbox_plugin_list("${ROOT}/plugins.txt" "${ROOT}" plugin)
set(sources "")
foreach(name IN LISTS plugin_NAMES)
  list(APPEND sources ${plugin_${name}})
endforeach()
list(REMOVE_DUPLICATES sources)
toolbox_plugin_headers("${ROOT}" headers ${sources})
foreach(file IN LISTS sources headers)
  file(RELATIVE_PATH rel "${ROOT}" "${file}")
  get_filename_component(dir "${rel}" DIRECTORY)
  file(COPY "${file}" DESTINATION "${DEST}/${dir}")
endforeach()
