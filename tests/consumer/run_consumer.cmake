# Installs the built package under WORK_DIR and builds the consumers (C++ on
# Velumor, C on the stream library) against it twice: through
# find_package(Velumor) and through pkg-config.
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${VELUMOR_BUILD_DIR} --prefix ${prefix})

# find_package
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR} -B ${WORK_DIR}/cmake-build
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
    -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-build)
run(${WORK_DIR}/cmake-build/consumer)
run(${WORK_DIR}/cmake-build/stream_consumer)

# pkg-config, run the two ways the README gives for a private prefix: the
# library path from pkg-config's libdir in the program (-Wl,-rpath) or in
# LD_LIBRARY_PATH.
file(GLOB_RECURSE pc_files ${prefix}/velumor.pc)
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})

function(pkg_config out)
  execute_process(COMMAND pkg-config ${ARGN}
    OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config ${ARGN} failed")
  endif()
  separate_arguments(text UNIX_COMMAND "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

pkg_config(libdir --variable=libdir velumor)

pkg_config(flags --cflags --libs velumor)
run(${CMAKE_CXX_COMPILER} ${CONSUMER_SOURCE_DIR}/main.cpp ${flags} -Wl,-rpath,${libdir}
    -o ${WORK_DIR}/consumer-pkg-config)
run(${WORK_DIR}/consumer-pkg-config)

pkg_config(flags --cflags --libs velumor-stream)
run(${CMAKE_C_COMPILER} -std=c99 ${CONSUMER_SOURCE_DIR}/stream_main.c ${flags}
    -o ${WORK_DIR}/stream-consumer-pkg-config)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${WORK_DIR}/stream-consumer-pkg-config)
