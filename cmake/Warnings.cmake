# Warnings every Quarvel target compiles with; applied per target so third-party code stays untouched.
function(quarvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor)
  # g++ before 14 also warns when a designated initializer leaves members to their defaults, which is how the
  # graphics layer's descriptions are meant to be filled.
  target_compile_options(${target} PRIVATE
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,14>>:-Wno-missing-field-initializers>)
endfunction()
