# qd_unity_build(TARGETS...): with QD_UNITY each library compiles as one file
# that includes all of its sources, so that the headers they share (Qt's above
# all) are read once: a fifth less time for a whole release build. Names in an
# anonymous namespace must therefore differ between the files of a library,
# and no file may leave a macro or a using-directive behind for the next.
function(qd_unity_build)
  if(QD_UNITY)
    set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endif()
endfunction()

# qd_dev_tools(TARGETS...): programs for developers that no test runs (benchmarks,
# screenshot tools). With QD_DEV_TOOLS off they are built only when named.
function(qd_dev_tools)
  if(NOT QD_DEV_TOOLS)
    set_target_properties(${ARGN} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# qd_fuzz_coverage(LIBS...): the coverage that guides libFuzzer, compiled into
# the code the fuzz targets exercise: LIBS and the object libraries they are
# made of (the core's layers). The rest of the sanitizer tree goes without it,
# which saves a sixth of its compile time.
function(qd_fuzz_coverage)
  foreach(lib ${ARGN})
    if(NOT TARGET ${lib})
      continue()
    endif()
    get_target_property(imported ${lib} IMPORTED)
    get_target_property(type ${lib} TYPE)
    if(imported OR type STREQUAL INTERFACE_LIBRARY)
      continue()
    endif()
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
    get_target_property(parts ${lib} LINK_LIBRARIES)
    foreach(part ${parts})
      if(TARGET ${part})
        get_target_property(part_type ${part} TYPE)
        if(part_type STREQUAL OBJECT_LIBRARY)
          target_compile_options(${part} PRIVATE -fsanitize=fuzzer-no-link)
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# qd_add_fuzzers(DIR LIBS...): one libFuzzer executable per DIR/<name>_fuzz.cpp,
# linking LIBS (compiled with the fuzzers' coverage), registered as a test that
# runs the committed seeds in DIR/corpus/<name> (crash reproducers stay there as
# regression inputs) and new inputs after them, up to QD_FUZZ_RUNS inputs or
# QD_FUZZ_SECONDS, with the dictionary DIR/dict/<name>.dict when there is one.
function(qd_add_fuzzers dir)
  if(NOT QD_FUZZ)
    return()
  endif()
  qd_fuzz_coverage(${ARGN})
  file(GLOB fuzzers CONFIGURE_DEPENDS ${dir}/*_fuzz.cpp)
  foreach(src ${fuzzers})
    get_filename_component(stem ${src} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${stem})
    add_executable(fuzz_${name} ${src})
    target_link_libraries(fuzz_${name} PRIVATE ${ARGN})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
    file(MAKE_DIRECTORY ${work})
    set(seeds ${dir}/corpus/${name})
    if(NOT EXISTS ${seeds})
      set(seeds "")
    endif()
    # Tokens of a text format, when the target has a dictionary.
    set(dict "")
    if(EXISTS ${dir}/dict/${name}.dict)
      set(dict -dict=${dir}/dict/${name}.dict)
    endif()
    add_test(NAME fuzz_${name}
             COMMAND fuzz_${name} -runs=${QD_FUZZ_RUNS} -max_total_time=${QD_FUZZ_SECONDS} -timeout=10
                     -rss_limit_mb=2048 -print_final_stats=1 ${dict} ${work} ${seeds})
    # Among the longest tests: started first, so that the others fill in beside them.
    set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz COST ${QD_FUZZ_SECONDS})
  endforeach()
endfunction()

# qd_add_gtest(TARGET SOURCES... LIBS ... [COST N]): a GoogleTest executable whose
# tests CTest lists when it runs them. A program with long tests gives them a
# COST, so that CTest starts them first and the short ones fill in beside them
# instead of one long test ending the run alone.
function(qd_add_gtest target)
  cmake_parse_arguments(T "" "COST" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(NOT T_COST)
    set(T_COST 0)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" COST ${T_COST})
endfunction()

# qd_copy_files(TARGET SOURCE_DIR DEST_DIR PATTERNS...): a target (built by
# default) that copies the files matching PATTERNS below SOURCE_DIR to the
# same places below DEST_DIR, each when its source changes.
function(qd_copy_files target source_dir dest_dir)
  set(globs)
  foreach(pattern ${ARGN})
    list(APPEND globs ${source_dir}/${pattern})
  endforeach()
  file(GLOB_RECURSE files RELATIVE ${source_dir} CONFIGURE_DEPENDS ${globs})
  set(outputs)
  foreach(rel ${files})
    set(out ${dest_dir}/${rel})
    get_filename_component(out_dir ${out} DIRECTORY)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
      COMMAND ${CMAKE_COMMAND} -E copy ${source_dir}/${rel} ${out}
      DEPENDS ${source_dir}/${rel})
    list(APPEND outputs ${out})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

# qd_tests_of_units(VAR UNITS_DIR [EXCEPT FILES...]): the tests of the current
# folder named after a unit of UNITS_DIR (<Unit>_test.cpp for <Unit>.cpp), but
# FILES.
function(qd_tests_of_units var units_dir)
  cmake_parse_arguments(T "" "" "EXCEPT" ${ARGN})
  file(GLOB units CONFIGURE_DEPENDS ${units_dir}/*.cpp)
  set(tests)
  foreach(unit ${units})
    get_filename_component(name ${unit} NAME_WE)
    set(test ${CMAKE_CURRENT_SOURCE_DIR}/${name}_test.cpp)
    if(EXISTS ${test} AND NOT test IN_LIST T_EXCEPT)
      list(APPEND tests ${test})
    endif()
  endforeach()
  set(${var} ${tests} PARENT_SCOPE)
endfunction()

# qd_sources_below(DIR VAR): VAR with the source files, as absolute paths, of
# every target defined in DIR and the directories below it.
function(qd_sources_below dir var)
  set(found ${${var}})
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      if(source MATCHES "^\\$<")
        continue()  # objects of other targets
      endif()
      get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
      list(APPEND found ${source})
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    qd_sources_below(${subdir} found)
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# qd_tests_left_out(FILES...): tests that this build cannot make because an
# optional part is missing (the office's SDK); the check below lets them be.
function(qd_tests_left_out)
  set_property(GLOBAL APPEND PROPERTY QD_TESTS_LEFT_OUT ${ARGN})
endfunction()

# qd_check_tests_built(DIRS...): configuring stops at a test file (*_test.cpp)
# below DIRS that no test program takes, which would otherwise never run.
function(qd_check_tests_built)
  set(globs)
  foreach(dir ${ARGN})
    list(APPEND globs ${CMAKE_SOURCE_DIR}/${dir}/*_test.cpp)
  endforeach()
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${globs})
  get_property(built GLOBAL PROPERTY QD_TESTS_LEFT_OUT)
  qd_sources_below(${CMAKE_SOURCE_DIR} built)
  foreach(test ${tests})
    if(NOT test IN_LIST built)
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${test})
      message(FATAL_ERROR "${rel} is in no test program: name it so that its folder's CMakeLists.txt takes it, "
                          "or add a test program there")
    endif()
  endforeach()
endfunction()
