# Form descriptions: the text form in a library's resources/ folder
# (<ClassName>.form, named after the form class whose description it is),
# converted at build time to the binary object stream the program embeds.
#
# tesselor_convert_forms(<out-var> <file.form>...)
# adds a build step per file that runs form_converter, and sets <out-var> to
# the converted files (in the calling folder's build folder, forms/, with
# the same names), ready to be embedded in their place.
function(tesselor_convert_forms out_var)
  set(outputs)
  foreach(form IN LISTS ARGN)
    get_filename_component(name "${form}" NAME)
    set(out "${CMAKE_CURRENT_BINARY_DIR}/forms/${name}")
    add_custom_command(
      OUTPUT "${out}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/forms"
      COMMAND form_converter "${form}" "${out}"
      DEPENDS "${form}" form_converter
      COMMENT "Converting form ${name}"
      VERBATIM)
    list(APPEND outputs "${out}")
  endforeach()
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()
