# One static library per subsystem folder, made of every .cpp/.c in it
# (frontend/main.cpp is the program's entry and stays out).
set(VORNA_LIBS "" CACHE INTERNAL "")
function(vorna_subsystem name)
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${name}/*.cpp ${CMAKE_SOURCE_DIR}/${name}/*.c
       ${CMAKE_SOURCE_DIR}/${name}/*/*.cpp ${CMAKE_SOURCE_DIR}/${name}/*/*.c)
  list(FILTER srcs EXCLUDE REGEX "/frontend/main\\.cpp$")
  if(NOT srcs)
    return()
  endif()
  add_library(vorna_${name} STATIC ${srcs})
  target_include_directories(vorna_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(vorna_${name} PUBLIC PkgConfig::GTK3 PkgConfig::MPEG2 ${CMAKE_DL_LIBS})
  set(VORNA_LIBS ${VORNA_LIBS} vorna_${name} CACHE INTERNAL "")
endfunction()

# Link every subsystem library into a target, as one group so that the
# order of the archives does not matter.
function(vorna_link_all target)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE -Wl,--start-group ${VORNA_LIBS} -Wl,--end-group
                        PkgConfig::GTK3 PkgConfig::MPEG2 ${CMAKE_DL_LIBS} pthread)
  if(VORNA_LIBS)
    add_dependencies(${target} ${VORNA_LIBS})
  endif()
endfunction()
