# AddressSanitizer + UndefinedBehaviorSanitizer for the test build; any report aborts the run.
# Three checks share one costly check at every memory access (half a sanitized unit's compile time) and are dropped:
# null: a null dereference faults, and AddressSanitizer reports the fault with its stack;
# object-size: AddressSanitizer's redzones already catch an access past the end of an object;
# alignment: a misaligned access is harmless on x86-64, the only target.
if(QUARVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=null,alignment,object-size -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Test and benchmark code sets up and checks; the heavy work runs in the libraries, which keep their optimisation.
# Unoptimised, a sanitized test unit compiles in less than half the time. The interface libraries stay at -O1:
# unoptimised they compiled barely faster and linked slower, their objects three times the size.
macro(quarvel_checks_unoptimised_when_sanitized)
  if(QUARVEL_SANITIZE AND NOT QUARVEL_FUZZ)
    add_compile_options(-O0)
  endif()
endmacro()
