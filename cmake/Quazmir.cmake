# Warnings for our own code, errors with QUAZMIR_WERROR.
# (The fuzz build, made with clang, keeps the warnings but does not stop on
# them: the normal build is the one that guards them.)
function(quazmir_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast
                                           -Wimplicit-fallthrough -Wconversion)
  # clang's -Wconversion also takes in sign changes, which GCC's does not;
  # the two compilers keep one set of warnings.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wno-sign-conversion)
  endif()
  if(QUAZMIR_WERROR AND NOT QUAZMIR_FUZZ)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 at -O2 and above reports string concatenations that prepend to a
  # std::string as overlapping copies (a false report from inlined
  # char_traits::copy).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  # With the sanitizers and optimisation, GCC 12 reports a destroyed local
  # vector as freeing a non-heap object (a false report of its inliner).
  if(QUAZMIR_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-free-nonheap-object)
  endif()
endfunction()

# One static library per layer: every .cpp under src/NAME/, so a file's
# folder names its library and a new file joins the right one.
function(quazmir_layer name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  add_library(quazmir_${name} STATIC ${sources})
  target_include_directories(quazmir_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(quazmir_${name} PUBLIC ${ARG_LINK})
  quazmir_warnings(quazmir_${name})
endfunction()

# A cartridge assembled from 6502 sources with ca65 and linked with ld65:
#   quazmir_cartridge(NAME SOURCES a.s ... CONFIG file.cfg
#                     [INCLUDES files it depends on] [INCLUDE_DIRS dirs])
# writes ${QUAZMIR_ROM_DIR}/NAME.nes and adds the target cartridge_NAME.
# INCLUDE_DIRS are searched by .include and .incbin, after the source's own
# directory.
set(QUAZMIR_ROM_DIR ${CMAKE_BINARY_DIR}/roms)
function(quazmir_cartridge name)
  cmake_parse_arguments(ARG "" "CONFIG" "SOURCES;INCLUDES;INCLUDE_DIRS" ${ARGN})
  file(MAKE_DIRECTORY ${QUAZMIR_ROM_DIR}/obj)
  set(objects)
  set(search)
  foreach(dir ${ARG_INCLUDE_DIRS})
    list(APPEND search -I ${dir} --bin-include-dir ${dir})
  endforeach()
  foreach(source ${ARG_SOURCES})
    get_filename_component(base ${source} NAME_WE)
    get_filename_component(absolute ${source} ABSOLUTE)
    get_filename_component(dir ${absolute} DIRECTORY)
    set(object ${QUAZMIR_ROM_DIR}/obj/${name}_${base}.o)
    add_custom_command(OUTPUT ${object}
      COMMAND ${CA65} -I ${dir} --bin-include-dir ${dir} ${search} -o ${object} ${absolute}
      DEPENDS ${absolute} ${ARG_INCLUDES}
      COMMENT "Assembling ${source}")
    list(APPEND objects ${object})
  endforeach()
  get_filename_component(config ${ARG_CONFIG} ABSOLUTE)
  add_custom_command(OUTPUT ${QUAZMIR_ROM_DIR}/${name}.nes
    COMMAND ${LD65} -C ${config} -o ${QUAZMIR_ROM_DIR}/${name}.nes ${objects}
    DEPENDS ${objects} ${config}
    COMMENT "Linking cartridge ${name}.nes")
  add_custom_target(cartridge_${name} ALL DEPENDS ${QUAZMIR_ROM_DIR}/${name}.nes)
endfunction()
