# xh_warnings(TARGET...): the warnings our own code is built with, as errors under XH_WERROR.
# Given per target, so that nothing we do not compile ourselves inherits them; the
# sanitizer and fuzzing flags stay global, as everything must be built with them alike.
function(xh_warnings)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers
                                             $<$<BOOL:${XH_WERROR}>:-Werror>)
  endforeach()
endfunction()
