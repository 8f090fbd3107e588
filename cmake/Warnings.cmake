# The warnings of the project's own code; DIVOVIVAZEZO_WERROR makes them errors
# (every preset does, a project that adds this one need not).
add_library(divovivazezo_warnings INTERFACE)
if(MSVC)
  target_compile_options(divovivazezo_warnings INTERFACE /W4 /permissive- $<$<BOOL:${DIVOVIVAZEZO_WERROR}>:/WX>)
else()
  target_compile_options(divovivazezo_warnings INTERFACE -Wall -Wextra -Wpedantic
                                                         $<$<BOOL:${DIVOVIVAZEZO_WERROR}>:-Werror>)
endif()
