# Guest test programs: real MIPS code built with Debian's mipsel cross
# toolchain. Every tests/guest/<cpu>/<name>.c or .S (or folder <name>/ of
# such files) becomes ${CMAKE_BINARY_DIR}/guest/<cpu>/<name>.elf, linked
# with our crt0 and linker script for that processor.
find_program(MIPSEL_GCC mipsel-linux-gnu-gcc REQUIRED)

set(VORNA_GUEST_DIR ${CMAKE_BINARY_DIR}/guest)
set(GUEST_LIB ${CMAKE_SOURCE_DIR}/tests/guest/lib)
set(GUEST_COMMON -mabi=32 -nostdlib -static -ffreestanding -fno-builtin -fno-pic
    -mno-abicalls -G0 -O2 -Wall -Wextra -I${GUEST_LIB} -Wl,--build-id=none)
set(GUEST_EE_FLAGS  -DVORNA_GUEST_EE -march=r5900 -msingle-float -mno-check-zero-division ${GUEST_COMMON}
    -T ${GUEST_LIB}/ee.ld ${GUEST_LIB}/crt0.S)
set(GUEST_IOP_FLAGS -DVORNA_GUEST_IOP -march=r3000 -msoft-float ${GUEST_COMMON}
    -T ${GUEST_LIB}/iop.ld ${GUEST_LIB}/crt0.S)

function(vorna_guest_programs)
  set(outputs "")
  foreach(cpu ee iop)
    string(TOUPPER ${cpu} CPU)
    set(flags ${GUEST_${CPU}_FLAGS})
    file(GLOB entries CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/guest/${cpu}/*)
    # The headers the programs of this processor share.
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/guest/${cpu}/*.h)
    foreach(entry ${entries})
      get_filename_component(name ${entry} NAME_WE)
      if(IS_DIRECTORY ${entry})
        file(GLOB srcs CONFIGURE_DEPENDS ${entry}/*.c ${entry}/*.S)
      elseif(entry MATCHES "\\.(c|S)$")
        set(srcs ${entry})
      else()
        continue()
      endif()
      set(out ${VORNA_GUEST_DIR}/${cpu}/${name}.elf)
      add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${VORNA_GUEST_DIR}/${cpu}
        COMMAND ${MIPSEL_GCC} ${flags} -o ${out} ${srcs}
        DEPENDS ${srcs} ${GUEST_LIB}/crt0.S ${GUEST_LIB}/${cpu}.ld ${GUEST_LIB}/guest.h ${GUEST_LIB}/guest_asm.h ${GUEST_LIB}/vu_micro.h ${headers}
        COMMENT "Guest ${cpu} program ${name}"
        VERBATIM)
      list(APPEND outputs ${out})
    endforeach()
  endforeach()
  add_custom_target(guest_programs ALL DEPENDS ${outputs})
endfunction()
