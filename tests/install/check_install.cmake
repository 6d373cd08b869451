# Installs the build tree into a fresh prefix and builds the tiny C host
# against it, once through find_package(Korvo) and once through pkg-config,
# then runs both and the installed shell.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DHOST_DIR=... -DC_COMPILER=...
#         [-DC_FLAGS=...] [-DLINK_FLAGS=...] [-DGENERATOR=...] -P check_install.cmake
foreach(name BUILD_DIR WORK_DIR HOST_DIR C_COMPILER)
  if(NOT ${name})
    message(FATAL_ERROR "check_install.cmake needs -D${name}=...")
  endif()
endforeach()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(file include/korvo/korvo.h lib/libkorvo.so bin/korvo-shell
             lib/cmake/Korvo/KorvoConfig.cmake lib/cmake/Korvo/KorvoConfigVersion.cmake
             lib/pkgconfig/korvo.pc share/doc/Korvo/README.txt share/doc/Korvo/LICENSE
             share/korvo/python/korvo/__init__.py share/korvo/python/korvo/py.typed
             share/korvo/csharp/Korvo.cs)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the installation lacks ${file}")
  endif()
endforeach()
if(EXISTS ${prefix}/README.txt)
  message(FATAL_ERROR "README.txt belongs in the documentation folder, not the prefix root")
endif()
# korvo.pc names its prefix from its own place, so the installation can move.
file(READ ${prefix}/lib/pkgconfig/korvo.pc pc)
if(NOT pc MATCHES "prefix=\\\${pcfiledir}/../..\n")
  message(FATAL_ERROR "korvo.pc does not find its prefix from its own place:\n${pc}")
endif()

set(expected "1\n-,\"road\",>,2\n")

# find_package(Korvo) and the imported target.
set(generator_args)
if(GENERATOR)
  set(generator_args -G ${GENERATOR})
endif()
run("configuring the host with find_package"
    ${CMAKE_COMMAND} -S ${HOST_DIR} -B ${WORK_DIR}/cmake-host ${generator_args}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER}
    "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run("building the host with find_package" ${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-host)
run("running the find_package host" ${WORK_DIR}/cmake-host/korvo_host)
if(NOT last_output STREQUAL expected)
  message(FATAL_ERROR "the find_package host printed:\n${last_output}")
endif()

# pkg-config.
find_program(PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run("pkg-config --cflags" ${PKG_CONFIG} --cflags korvo)
string(STRIP "${last_output}" cflags)
run("pkg-config --libs" ${PKG_CONFIG} --libs korvo)
string(STRIP "${last_output}" libs)
run("pkg-config --variable=libdir" ${PKG_CONFIG} --variable=libdir korvo)
string(STRIP "${last_output}" libdir)
separate_arguments(cflags UNIX_COMMAND "${cflags} ${C_FLAGS}")
separate_arguments(libs UNIX_COMMAND "${libs} ${LINK_FLAGS}")
get_filename_component(libdir "${libdir}" REALPATH)
get_filename_component(real_libdir "${prefix}/lib" REALPATH)
if(NOT libdir STREQUAL real_libdir)
  message(FATAL_ERROR "pkg-config's libdir is ${libdir}, not ${prefix}/lib")
endif()
# No run path of our own: korvo.pc's Libs carry it.
run("building the host with pkg-config"
    ${C_COMPILER} ${cflags} ${HOST_DIR}/host.c -o ${WORK_DIR}/pkg-config-host ${libs})
run("running the pkg-config host" ${WORK_DIR}/pkg-config-host)
if(NOT last_output STREQUAL expected)
  message(FATAL_ERROR "the pkg-config host printed:\n${last_output}")
endif()

# The installed shell finds the installed module without --module.
file(WRITE ${WORK_DIR}/session.korvo "new\nNET(1,-,road,>,2)\nGETNET(1,,,,)\n")
run("running the installed shell" ${prefix}/bin/korvo-shell ${WORK_DIR}/session.korvo)
if(NOT last_output STREQUAL "1\n  -,\"road\",>,2\n")
  message(FATAL_ERROR "the installed shell printed:\n${last_output}")
endif()
message(STATUS "installation in ${prefix}: find_package, pkg-config and korvo-shell work")
