# qd_add_fuzzers(DIR LIBS...): one libFuzzer executable per DIR/<name>_fuzz.cpp,
# registered as a test that runs for QD_FUZZ_SECONDS on the committed seeds in
# DIR/corpus/<name> (crash reproducers stay there as regression inputs), with
# the dictionary DIR/dict/<name>.dict when there is one.
function(qd_add_fuzzers dir)
  if(NOT QD_FUZZ)
    return()
  endif()
  file(GLOB fuzzers CONFIGURE_DEPENDS ${dir}/*_fuzz.cpp)
  foreach(src ${fuzzers})
    get_filename_component(stem ${src} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${stem})
    add_executable(fuzz_${name} ${src})
    target_link_libraries(fuzz_${name} PRIVATE ${ARGN})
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
             COMMAND fuzz_${name} -max_total_time=${QD_FUZZ_SECONDS} -timeout=10
                     -rss_limit_mb=2048 -print_final_stats=1 ${dict} ${work} ${seeds})
    set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz)
  endforeach()
endfunction()

# qd_add_gtest(TARGET SOURCES... LIBS ...): a GoogleTest executable whose tests
# CTest lists when it runs them.
function(qd_add_gtest target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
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
