# AddressSanitizer + UndefinedBehaviorSanitizer for the test build; any report aborts the run.
if(QUARVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
