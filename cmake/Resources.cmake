# Embedding a library's resources/ folder.
#
# tesselor_embed_resources(<target> FUNCTION <qualified name> [DIR <folder>])
# compiles every file of <folder> (default: resources, beside the calling
# CMakeLists.txt) into <target> as static data, and defines
#   void <qualified name>();
# which hands them to win::RegisterEmbeddedResources. The library's unit
# start-up declares and calls it. A file's kind follows its extension (.bmp,
# .ico, .cur, .strings; anything else is RCDATA) and its name is the file
# name without extension. Form descriptions (.form) are converted to the
# binary form first (Forms.cmake) and embedded as RCDATA. Python scripts
# (.py) that draw a folder's pictures stay beside them, not embedded.
set(TESSELOR_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/Forms.cmake")

function(tesselor_embed_resources target)
  cmake_parse_arguments(ARG "" "FUNCTION;DIR" "" ${ARGN})
  if(NOT ARG_FUNCTION)
    message(FATAL_ERROR "tesselor_embed_resources: FUNCTION is required")
  endif()
  if(NOT ARG_DIR)
    set(ARG_DIR resources)
  endif()
  get_filename_component(dir "${ARG_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  file(GLOB files CONFIGURE_DEPENDS "${dir}/*")
  list(FILTER files EXCLUDE REGEX "\\.py$")
  list(SORT files)
  set(forms ${files})
  list(FILTER forms INCLUDE REGEX "\\.form$")
  if(forms)
    list(FILTER files EXCLUDE REGEX "\\.form$")
    tesselor_convert_forms(converted ${forms})
    list(APPEND files ${converted})
  endif()
  string(MAKE_C_IDENTIFIER "${ARG_FUNCTION}" stem)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${stem}_resources.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${out}" "-DFUNCTION=${ARG_FUNCTION}" "-DINPUTS=${files}"
            -P "${TESSELOR_EMBED_SCRIPT}"
    DEPENDS ${files} "${TESSELOR_EMBED_SCRIPT}"
    COMMENT "Embedding resources for ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
