# The whole program is a 32-bit x86 process: generated code uses absolute
# 32-bit addresses and cdecl calls. Floats use SSE so that no value is
# computed in x87 extended precision; generated code may call us with only a
# 4-byte aligned stack.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # clang (the fuzz build) has no -mincoming-stack-boundary; realign instead.
  set(VORNA_ARCH_FLAGS -m32 -msse2 -mfpmath=sse -mstackrealign)
else()
  set(VORNA_ARCH_FLAGS -m32 -msse2 -mfpmath=sse -mincoming-stack-boundary=2)
endif()
add_compile_options(${VORNA_ARCH_FLAGS} -Wall -Wextra)
# No merging of neighbouring scalar stores into one vector store: the
# register files are written a field at a time and read back at once as
# single fields (the interpreter frame's pc and code, for one), and a load
# that must be forwarded from part of a vector store stalls on the hosts we
# run on. How often the vectorizer did so moved with code layout and made
# the interpreter's speed differ by a third between builds.
# The MMI handlers keep it: their lanes are computed, stored and read back
# together, and the recompiler's fall-backs to them lose 4 % without it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fno-tree-slp-vectorize)
  file(GLOB VORNA_LANE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/core/r5900/mmi*.cpp)
  set_source_files_properties(${VORNA_LANE_SOURCES} PROPERTIES COMPILE_OPTIONS -ftree-slp-vectorize)
endif()
add_link_options(-m32 -no-pie)
add_compile_options(-fno-pie)
if(VORNA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
set(CMAKE_ASM_FLAGS "${CMAKE_ASM_FLAGS} -m32")
# Fuzz build (clang, tests/fuzz): every library gets coverage and ASan; only
# the fuzz targets link libFuzzer itself.
option(VORNA_FUZZ "Build the libFuzzer targets of tests/fuzz (needs clang)" OFF)
if(VORNA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
endif()
