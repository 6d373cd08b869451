# The core library (everything but the exports, linked directly by the tests)
# and the module itself: libkorvo.so / korvo.dll exporting exactly SendString
# and RecvString.

add_library(korvo_core STATIC
  src/commands/argument_syntax.cpp
  src/commands/element_fields.cpp
  src/commands/marker_command.cpp
  src/commands/net_command.cpp
  src/graph/arena.cpp
  src/graph/element_search.cpp
  src/graph/graph.cpp
  src/graph/graph_element.cpp
  src/graph/marker.cpp
  src/graph/net_link.cpp
  src/interface/dispatcher.cpp
  src/interface/graph_registry.cpp
  src/queries/getmarker_query.cpp
  src/queries/getnet_query.cpp
  src/queries/getway_query.cpp
  src/queries/leaving_arcs.cpp
  src/queries/query_answer.cpp
  src/queries/unit_index.cpp
  src/queries/way_search.cpp
)
target_include_directories(korvo_core PUBLIC
  ${PROJECT_SOURCE_DIR}/src
  ${PROJECT_SOURCE_DIR}/include
)
set_target_properties(korvo_core PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
)

add_library(korvo SHARED src/interface/exports.cpp)
target_link_libraries(korvo PRIVATE korvo_core)
target_compile_definitions(korvo PRIVATE KORVO_BUILDING_MODULE)
set_target_properties(korvo PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
)

if(WIN32)
  target_sources(korvo PRIVATE src/interface/dll_main.cpp src/interface/dll_runtime.cpp
                 src/interface/korvo.def)
  # korvo.dll, with libkorvo.dll.a as the import library for mingw hosts; the
  # C++ runtime is linked in so that the DLL needs only system DLLs.
  set_target_properties(korvo PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
  target_link_options(korvo PRIVATE -static -static-libgcc -static-libstdc++
                      -Wl,--kill-at)
  # korvo.lib, the import library for MSVC hosts, made from the same .def by
  # LLVM's dlltool (cdecl names: _SendString binds to the export SendString).
  find_program(KORVO_LLVM_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool PATHS /usr/lib/llvm-14/bin)
  if(KORVO_LLVM_DLLTOOL AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(KORVO_MSVC_IMPORT_LIB ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/korvo.lib)
    add_custom_command(OUTPUT ${KORVO_MSVC_IMPORT_LIB}
      COMMAND ${KORVO_LLVM_DLLTOOL} -m i386 -d ${PROJECT_SOURCE_DIR}/src/interface/korvo.def
              -l ${KORVO_MSVC_IMPORT_LIB}
      DEPENDS ${PROJECT_SOURCE_DIR}/src/interface/korvo.def
      COMMENT "Making the MSVC import library korvo.lib")
    add_custom_target(korvo_msvc_import_lib ALL DEPENDS ${KORVO_MSVC_IMPORT_LIB})
  else()
    message(WARNING "llvm-dlltool (llvm-14) not found: no korvo.lib is made; "
                    "scripts/install-deps --windows installs it")
  endif()
else()
  # Only the two exports are visible; -fno-gnu-unique keeps the module
  # unloadable, so that a host can load it afresh.
  target_compile_options(korvo_core PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
  target_compile_options(korvo PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
  target_link_options(korvo PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/src/interface/korvo.map
    -Wl,--no-undefined)
  set_property(TARGET korvo APPEND PROPERTY LINK_DEPENDS
               ${PROJECT_SOURCE_DIR}/src/interface/korvo.map)
endif()
