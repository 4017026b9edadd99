# AddressSanitizer and UndefinedBehaviorSanitizer for every library, test and
# tool (TESSELOR_SANITIZE, and always in the fuzz build). Any report stops the
# program, so a test cannot pass over it.
#
# gcc: address and undefined.
# clang (scripts/sanitize.sh, the fuzz build): float division by zero and
# float-to-integer overflow as well, which gcc's undefined leaves out of
# what this build has always checked and clang's leaves out altogether.
set(tesselor_sanitizers address,undefined)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  string(APPEND tesselor_sanitizers ",float-divide-by-zero,float-cast-overflow")
endif()
add_compile_options(-fsanitize=${tesselor_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=${tesselor_sanitizers})

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Line tables are all a sanitizer's report needs for its file:line stacks;
  # full debug information made the largest units a fifth slower to build.
  add_compile_options(-gline-tables-only)
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # lld links the sanitized programs in under half the time of the default
  # linker; the stage links some forty of them.
  find_program(TESSELOR_LLD ld.lld)
  if(TESSELOR_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
