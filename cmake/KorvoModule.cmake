# The module, one static library per layer, each in the folder of its name:
#
#   korvo_graph     src/graph      graphs, elements, the pattern searches
#   korvo_registry  src/registry   the numbered graphs, the reply and the pending texts
#   korvo_syntax    src/syntax     the argument syntax, the element fields, the pattern head
#   korvo_commands  src/commands   new, getActivNumber, getNewUnitNumber, NET, MARKER
#   korvo_search    src/search     the GETWAY path search (on the graph alone)
#   korvo_queries   src/queries    GETNET, GETMARKER and GETWAY
#   korvo_core      src/interface  the dispatcher: the whole module but its exports
#   korvo           src/interface  libkorvo.so / korvo.dll, exporting exactly
#                                  SendString and RecvString
#
# Each library links only the ones below it, and sees only their headers (see
# korvo_layer_include_root); src/layers.txt is the order, checked by the test
# layer_includes. Tests and benchmarks that drive the core directly link
# korvo_core.

# Compiler warnings for the project's own code. Every target defined under
# the source tree links this (see korvo_add_warnings), so that GoogleTest's
# sources, which a cross build compiles alongside, keep their own flags.
add_library(korvo_warnings INTERFACE)
target_compile_options(korvo_warnings INTERFACE -Wall -Wextra -Wpedantic)

# korvo_module_code(<target>)
# Compiles <target> as the module's own code: position-independent, its
# symbols hidden, and (gcc on Linux) no unique global symbols, which would
# keep the module from being unloaded. Loops start on 32-byte boundaries:
# the link scans are loops of a few instructions, and where the linker
# happened to place them moved GETNET's speed by a third from one build to
# the next.
function(korvo_module_code target)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang>:-falign-loops=32>)
  if(NOT WIN32)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
  endif()
endfunction()

# korvo_layer_include_root(<target> <scope>)
# Gives <target> the include root of the layer whose folder is being read: a
# folder in the build tree that holds a link named after the layer's folder
# and nothing else. Headers are included as "<layer>/<file>.h", and a layer's
# headers are found only by the targets that link its library, so that a
# file which includes a layer above its own does not compile.
function(korvo_layer_include_root target scope)
  cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME layer)
  set(root ${CMAKE_BINARY_DIR}/layers/${layer})
  set(link ${root}/${layer})
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} linked)
    if(NOT linked STREQUAL CMAKE_CURRENT_SOURCE_DIR)
      file(REMOVE ${link})  # the source tree has moved
    endif()
  endif()
  if(NOT IS_SYMLINK ${link})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${link} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# korvo_module_library(<name> [HEADERS <file>...] SOURCES <file>... [DEPENDS <target>...])
# A static piece of the module: the layer of the folder it is defined in,
# linking (and seeing the headers of) the pieces it builds on.
function(korvo_module_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;SOURCES;DEPENDS")
  add_library(${name} STATIC ${arg_HEADERS} ${arg_SOURCES})
  korvo_layer_include_root(${name} PUBLIC)
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS})
  korvo_module_code(${name})
endfunction()

add_subdirectory(src/graph)
add_subdirectory(src/registry)
add_subdirectory(src/syntax)
add_subdirectory(src/commands)
add_subdirectory(src/search)
add_subdirectory(src/queries)
add_subdirectory(src/interface)

if(WIN32)
  # korvo.lib, the import library for MSVC hosts, made from the .def file by
  # LLVM's dlltool (cdecl names: _SendString binds to the export SendString).
  # Debian installs it under the versioned LLVM folders only.
  file(GLOB korvo_llvm_bin_dirs LIST_DIRECTORIES true /usr/lib/llvm-*/bin)
  find_program(KORVO_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 HINTS ${korvo_llvm_bin_dirs})
  if(KORVO_LLVM_DLLTOOL AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(KORVO_MSVC_IMPORT_LIB ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/korvo.lib)
    add_custom_command(OUTPUT ${KORVO_MSVC_IMPORT_LIB}
      COMMAND ${KORVO_LLVM_DLLTOOL} -m i386 -d ${PROJECT_SOURCE_DIR}/src/interface/korvo.def
              -l ${KORVO_MSVC_IMPORT_LIB}
      DEPENDS ${PROJECT_SOURCE_DIR}/src/interface/korvo.def
      COMMENT "Making the MSVC import library korvo.lib")
    add_custom_target(korvo_msvc_import_lib ALL DEPENDS ${KORVO_MSVC_IMPORT_LIB})
  else()
    message(WARNING "llvm-dlltool not found: no korvo.lib is made; "
                    "scripts/install-deps --windows installs it")
  endif()
endif()

# korvo_add_warnings(<directory>)
# Links korvo_warnings into every target built in <directory> and in the
# directories added below it that lie in the source tree (GoogleTest's, added
# from its own source folder, is left out). Called once all are added.
function(korvo_add_warnings dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_link_libraries(${target} PRIVATE korvo_warnings)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${subdir} NORMALIZE inside)
    if(inside)
      korvo_add_warnings(${subdir})
    endif()
  endforeach()
endfunction()
